// Font codes: their compiled form and the text it is compiled from.
#include "render/FontCodeList.h"

#include <cstdlib>
#include <map>
#include <sstream>

#include "render/PageRecords.h"

namespace {
constexpr StatusCode kBadList = 204;
}

StatusCode FontCodeList::Decode(const uint8_t* data, uint32_t size) {
  codes_.clear();
  records_.clear();
  families_.clear();
  if (!data || size < 2) return kBadList;
  const uint16_t n = pagerec::Get16(data);
  uint32_t at = 2;
  if (size < at + 2u * n + kRecordSize * n + 2) return kBadList;
  for (uint16_t i = 0; i < n; ++i) codes_.push_back(pagerec::Get16(data + at + 2u * i));
  at += 2u * n;
  records_.assign(data + at, data + at + kRecordSize * n);
  at += kRecordSize * n;
  const uint16_t families = pagerec::Get16(data + at);
  at += 2;
  for (uint16_t f = 0; f < families; ++f) {
    FontFamily family;
    for (int k = 0; k < 5; ++k) {
      if (at >= size || at + 1u + data[at] > size) return kBadList;
      std::string s(reinterpret_cast<const char*>(data + at + 1), data[at]);
      at += 1u + data[at];
      (k == 0 ? family.face : family.fullNames[k - 1]) = s;
    }
    families_.push_back(family);
  }
  for (uint16_t i = 0; i < n; ++i)
    if (records_[kRecordSize * i] >= families_.size()) return kBadList;
  return kStatusOk;
}

const uint8_t* FontCodeList::Record(uint16_t code) const {
  for (size_t i = 0; i < codes_.size(); ++i)
    if (codes_[i] == code) return records_.data() + kRecordSize * i;
  return nullptr;
}

uint8_t FontCodeList::GetPointSize(uint16_t code) const {
  const uint8_t* r = Record(code);
  return r ? r[2] : 10;
}

bool FontCodeList::FaceOf(uint16_t code, std::string* face, std::string* fullName) const {
  const uint8_t* r = Record(code);
  const FontFamily* f = r ? Family(r[0]) : nullptr;
  if (!f) return false;
  *face = f->face;
  *fullName = f->fullNames[r[1] & 3];
  return true;
}

bool FontCodeList::Compile(const std::string& text, std::vector<uint8_t>* out, std::string* error) {
  std::map<uint16_t, std::vector<uint8_t>> codes;
  std::map<int, FontFamily> families;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::vector<std::pair<std::string, bool>> t;  // word, quoted
    for (size_t i = 0; i < line.size();) {
      char c = line[i];
      if (c == '#') break;
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (c == '"') {
        size_t end = line.find('"', i + 1);
        if (end == std::string::npos) {
          *error = std::to_string(number) + ": unterminated text";
          return false;
        }
        t.push_back({line.substr(i + 1, end - i - 1), true});
        i = end + 1;
      } else {
        size_t end = line.find_first_of(" \t\r#\"", i);
        if (end == std::string::npos) end = line.size();
        t.push_back({line.substr(i, end - i), false});
        i = end;
      }
    }
    if (t.empty()) continue;
    auto fail = [&](const std::string& m) {
      *error = std::to_string(number) + ": " + m;
      return false;
    };
    auto num = [](const std::string& s, long lo, long hi, long* v) {
      char* end = nullptr;
      *v = std::strtol(s.c_str(), &end, 0);
      return !s.empty() && !*end && *v >= lo && *v <= hi;
    };
    long v = 0;
    if (t[0].first == "family") {
      if (t.size() != 7 || !num(t[1].first, 0, 255, &v)) return fail("expected family N \"face\" and four full names");
      FontFamily f;
      f.face = t[2].first;
      for (int k = 0; k < 4; ++k) f.fullNames[k] = t[3 + k].first;
      for (size_t k = 2; k < 7; ++k)
        if (!t[k].second || t[k].first.size() > 255) return fail("a family's names are quoted texts");
      families[static_cast<int>(v)] = f;
    } else if (t[0].first == "code") {
      if (t.size() < 2 || !num(t[1].first, 1, 65535, &v)) return fail("expected code N");
      const uint16_t code = static_cast<uint16_t>(v);
      if (codes.count(code)) return fail("code " + std::to_string(code) + " given twice");
      std::vector<uint8_t> r(kRecordSize, 0);
      r[2] = 10;
      r[5] = ' ';
      for (size_t i = 2; i < t.size(); ++i) {
        const std::string& w = t[i].first;
        const std::string value = i + 1 < t.size() ? t[i + 1].first : "";
        if (w == "bold") r[1] |= kBold;
        else if (w == "italic") r[1] |= kItalic;
        else if (w == "family" && num(value, 0, 255, &v) && families.count(static_cast<int>(v))) { r[0] = static_cast<uint8_t>(v); ++i; }
        else if (w == "size" && num(value, 4, 72, &v)) { r[2] = static_cast<uint8_t>(v); ++i; }
        else if (w == "tenths" && num(value, 0, 9, &v)) { r[3] = static_cast<uint8_t>(v); ++i; }
        else if (w == "break" && num(value, 1, 255, &v)) { r[5] = static_cast<uint8_t>(v); ++i; }
        else if (w == "spacing" && num(value, 0, 65535, &v)) { pagerec::Put16(&r[6], static_cast<uint16_t>(v)); ++i; }
        else if (w == "colour" && num(value, 0, 0xFFFFFF, &v)) {
          uint32_t c = static_cast<uint32_t>(v);  // 0xRRGGBB to COLORREF
          r[8] = static_cast<uint8_t>(c >> 16);
          r[9] = static_cast<uint8_t>(c >> 8);
          r[10] = static_cast<uint8_t>(c);
          ++i;
        } else {
          return fail("unknown or bad word '" + w + "'");
        }
      }
      codes[code] = r;
    } else {
      return fail("unknown statement '" + t[0].first + "'");
    }
  }
  if (families.empty() || families.rbegin()->first != static_cast<int>(families.size()) - 1) {
    *error = "0: families are numbered 0, 1, ... without gaps";
    return false;
  }
  out->assign(2, 0);
  pagerec::Put16(out->data(), static_cast<uint16_t>(codes.size()));
  for (const auto& c : codes) {
    out->push_back(static_cast<uint8_t>(c.first));
    out->push_back(static_cast<uint8_t>(c.first >> 8));
  }
  for (const auto& c : codes) out->insert(out->end(), c.second.begin(), c.second.end());
  out->push_back(static_cast<uint8_t>(families.size()));
  out->push_back(static_cast<uint8_t>(families.size() >> 8));
  for (const auto& f : families) {
    for (int k = 0; k < 5; ++k) {
      const std::string& s = k == 0 ? f.second.face : f.second.fullNames[k - 1];
      out->push_back(static_cast<uint8_t>(s.size()));
      out->insert(out->end(), s.begin(), s.end());
    }
  }
  return true;
}
