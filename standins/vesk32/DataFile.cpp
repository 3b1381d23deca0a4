#include "standins/vesk32/DataFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "standins/common/TabFields.h"

namespace {

const char kHeader[] = "MERROW DATA 1";


// A whole decimal (or 0x hexadecimal) number within min..max.
bool Number(const std::string& text, long min, long max, long& value, int base = 0) {
  if (text.empty() || text.size() > 12) return false;
  char* end = nullptr;
  errno = 0;
  long v = strtol(text.c_str(), &end, base);
  if (errno || *end != '\0' || v < min || v > max) return false;
  value = v;
  return true;
}

bool Unsigned(const std::string& text, unsigned max, unsigned& value) {
  long v = 0;
  if (!Number(text, 0, static_cast<long>(max), v)) return false;
  value = static_cast<unsigned>(v);
  return true;
}

std::string DateText(int32_t packed) {
  if (packed == 0) return "0";
  char text[16];
  uint32_t d = static_cast<uint32_t>(packed);
  snprintf(text, sizeof text, "%04u-%02u-%02u", d >> 16, (d >> 8) & 0xFF, d & 0xFF);
  return text;
}

}  // namespace

bool ParsePackedDate(const std::string& text, int32_t& packed) {
  if (text == "0") {
    packed = 0;
    return true;
  }
  long y, m, d;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
      !Number(text.substr(0, 4), 1900, 9999, y, 10) || !Number(text.substr(5, 2), 1, 12, m, 10) ||
      !Number(text.substr(8, 2), 1, 31, d, 10))
    return false;
  packed = static_cast<int32_t>((y << 16) | (m << 8) | d);
  return true;
}

bool LoadPfData(const char* path, PfData& out, std::string& error) {
  out = PfData();
  std::string text;
  if (!path || !standin::ReadWholeText(path, text)) {
    error = "cannot read the data file";
    return false;
  }
  return ParsePfData(text, out, error);
}

bool ParsePfData(const std::string& text, PfData& out, std::string& error) {
  out = PfData();
  const std::vector<std::string> lines = standin::SplitLines(text);
  if (lines.empty() || lines[0] != kHeader) {
    error = "line 1: not a data file";
    return false;
  }
  PfData data;
  for (size_t n = 1; n < lines.size(); ++n) {
    if (lines[n].empty() || lines[n][0] == '#') continue;
    std::vector<std::string> f = standin::SplitTabs(lines[n]);
    bool ok = false;
    if (f[0] == "ACCOUNT" && f.size() == 7) {
      PfAccount a;
      ok = Unsigned(f[1], 0xFFFF, a.id) && a.id != 0 && (a.id & 0xFFF) <= 4094 &&
           Unsigned(f[2], 0xFFFF, a.flags) && Unsigned(f[3], 0xFFFF, a.taxLine1) &&
           Unsigned(f[4], 0xFFFF, a.taxLine2) && !f[5].empty();
      a.name = f[5];
      a.secondText = f[6];
      if (ok) data.accounts.push_back(a);
    } else if (f[0] == "CATEGORY" && f.size() == 7) {
      PfCategory k;
      ok = Number(f[1], 4095, 0x7FFFFFFF, k.key) && Number(f[2], 0, 0x7FFFFFFF, k.group) &&
           Unsigned(f[3], 255, k.kind) && Unsigned(f[4], 0xFFFF, k.flags) &&
           Unsigned(f[5], 0xFFFF, k.taxLine) && !f[6].empty();
      k.name = f[6];
      if (ok) data.categories.push_back(k);
    } else if (f[0] == "CLASS" && f.size() == 5) {
      PfClass k;
      ok = Number(f[1], 1, 0x7FFFFFFF, k.id) && Unsigned(f[2], 0xFFFF, k.value) &&
           Unsigned(f[3], 0xFFFF, k.flags) && !f[4].empty();
      k.name = f[4];
      if (ok) data.classes.push_back(k);
    } else if (f[0] == "SECURITY" && f.size() == 4) {
      PfSecurity s;
      ok = Number(f[1], 1, 0x7FFFFFFF, s.id) && Unsigned(f[2], 0xFFFF, s.flags) && !f[3].empty();
      s.name = f[3];
      if (ok) data.securities.push_back(s);
    } else if (f[0] == "TX" && f.size() == 15) {
      PfTransaction t;
      ok = Number(f[1], 1, 0x7FFFFFFF, t.id) && Unsigned(f[2], 29, t.split) &&
           ParsePackedDate(f[3], t.date) && t.date != 0 && Unsigned(f[4], 0xFFFF, t.account) &&
           Number(f[5], -0x7FFFFFFF, 0x7FFFFFFF, t.amount) &&
           Number(f[6], 0, 0x7FFFFFFF, t.category) && Number(f[7], 0, 0x7FFFFFFF, t.classId) &&
           Unsigned(f[8], 0xFFFF, t.action) && Unsigned(f[9], 0xFFFF, t.flags) &&
           ParsePackedDate(f[10], t.date2) &&
           Number(f[11], -0x7FFFFFFF, 0x7FFFFFFF, t.amount2) &&
           Number(f[12], -0x7FFFFFFF, 0x7FFFFFFF, t.amount3) &&
           Number(f[13], 0, 0x7FFFFFFF, t.security);
      t.payee = f[14];
      if (ok) data.transactions.push_back(t);
    }
    if (!ok) {
      error = "line " + std::to_string(n + 1) + ": malformed";
      return false;
    }
  }
  out = data;
  return true;
}

bool SavePfData(const char* path, const PfData& data) {
  std::string text = std::string(kHeader) + "\r\n";
  auto add = [&](std::initializer_list<std::string> fields) {
    bool first = true;
    for (const std::string& f : fields) {
      if (!first) text += '\t';
      text += f;
      first = false;
    }
    text += "\r\n";
  };
  using std::to_string;
  for (const PfAccount& a : data.accounts)
    add({"ACCOUNT", to_string(a.id), to_string(a.flags), to_string(a.taxLine1),
         to_string(a.taxLine2), a.name, a.secondText});
  for (const PfCategory& k : data.categories)
    add({"CATEGORY", to_string(k.key), to_string(k.group), to_string(k.kind), to_string(k.flags),
         to_string(k.taxLine), k.name});
  for (const PfClass& k : data.classes)
    add({"CLASS", to_string(k.id), to_string(k.value), to_string(k.flags), k.name});
  for (const PfSecurity& s : data.securities)
    add({"SECURITY", to_string(s.id), to_string(s.flags), s.name});
  for (const PfTransaction& t : data.transactions)
    add({"TX", to_string(t.id), to_string(t.split), DateText(t.date), to_string(t.account),
         to_string(t.amount), to_string(t.category), to_string(t.classId), to_string(t.action),
         to_string(t.flags), DateText(t.date2), to_string(t.amount2), to_string(t.amount3),
         to_string(t.security), t.payee});
  std::string temp = std::string(path) + ".tmp";
  FILE* file = fopen(temp.c_str(), "wb");
  if (!file) return false;
  bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = fflush(file) == 0 && ok;
  ok = fclose(file) == 0 && ok;
  return ok ? ReplacePfDataFile(temp, path) : (std::remove(temp.c_str()), false);
}
