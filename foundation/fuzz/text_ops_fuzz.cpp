// Drives TextString through a byte-coded series of edits and checks each
// result against a std::string model of the same text.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>

#include "foundation/TextString.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

// Compares by length and bytes: a text can reach the maximum length, and a
// strlen per check would dominate the run.
bool Same(const std::string& model, const TextString& text) {
  return model.size() == text.Length() && std::memcmp(model.data(), text.Text(), model.size()) == 0;
}

std::string Piece(const uint8_t*& p, const uint8_t* end) {
  size_t n = p < end ? (*p++ % 24) : 0;
  std::string s;
  while (n-- && p < end) {
    char c = static_cast<char>(*p++);
    s.push_back(c ? c : 'z');
  }
  return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  TextString text;
  TextString shared;
  std::string model;
  // A text past 4 KB costs each edit and check its whole length: at most
  // eight operations run on one, enough to reach the length limit's cuts.
  int large = 0;
  while (p < end) {
    if (model.size() > 4096 && ++large > 8) break;
    uint8_t op = *p++ % 10;
    switch (op) {
      case 0: {
        std::string s = Piece(p, end);
        size_t room = TextString::kMaxLength - model.size();
        Check(text.AppendText(s.c_str()) == (s.size() > room ? kStatusTextCut : kStatusOk));
        model += s.substr(0, room);
        break;
      }
      case 1: { std::string s = Piece(p, end); Check(text.AssignText(s.c_str()) == 0); model = s; break; }
      case 2: {
        uint16_t at = p < end ? *p++ : 0;
        std::string s = Piece(p, end);
        size_t room = TextString::kMaxLength - model.size();
        bool inside = at <= model.size();
        Check(text.InsertText(s.c_str(), at, 0xFFFF) ==
              (inside && s.size() > room ? kStatusTextCut : kStatusOk));
        if (inside) model.insert(at, s.substr(0, room));
        break;
      }
      case 3: {
        uint16_t f = p < end ? *p++ : 0, l = p < end ? *p++ : 0;
        StatusCode st = text.RemoveRange(f, l);
        if (l < f) { Check(st == 5); break; }
        Check(st == 0);
        if (f < model.size()) model.erase(f, l - f + 1);
        break;
      }
      case 4: text.ToUpper(); for (char& c : model) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); break;
      case 5: shared = text; break;
      case 6: text.TrimRight(); while (!model.empty() && std::isspace(static_cast<unsigned char>(model.back()))) model.pop_back(); break;
      case 7: { uint16_t t = p < end ? *p++ : 0; text.PadLeft(t, '*'); if (model.size() < t) model.insert(0, t - model.size(), '*'); break; }
      case 8: {
        // The sanitizer's strstr measures the whole rest of the text at each
        // hit: a long text with many hits is left out to keep runs fast.
        std::string s = Piece(p, end);
        std::string m;
        size_t at = 0, hit, hits = 0;
        if (!s.empty()) {
          while ((hit = model.find(s, at)) != std::string::npos) { m += model.substr(at, hit - at) + "ab"; at = hit + s.size(); ++hits; }
          m += model.substr(at);
          m.resize(std::min(m.size(), size_t{TextString::kMaxLength}));
        }
        if (model.size() > 4096 && hits > 16) break;
        TextString out;
        text.Replace(s.c_str(), "ab", out);
        if (!s.empty()) Check(Same(m, out));
        break;
      }
      default: text.AppendBytes(text.Text(), text.Length()); model += model; break;
    }
    if (model.size() > TextString::kMaxLength) model.resize(TextString::kMaxLength);
    Check(Same(model, text));
  }
  return 0;
}
