#include "standins/zel32/CompanyFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standins/common/TabFields.h"

namespace {


bool ParseUnsigned(const std::string& text, unsigned long max, unsigned long& value) {
  if (text.empty() || text.size() > 10) return false;
  unsigned long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned long>(c - '0');
  }
  if (v > max) return false;
  value = v;
  return true;
}

bool ParseSigned(const std::string& text, long& value) {
  if (text.empty()) return false;
  bool negative = text[0] == '-';
  unsigned long v = 0;
  if (!ParseUnsigned(negative ? text.substr(1) : text, 0x7FFFFFFFUL, v)) return false;
  value = negative ? -static_cast<long>(v) : static_cast<long>(v);
  return true;
}

bool ParseDate(const std::string& text, int32_t& date) {
  unsigned long y, m, d;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  if (!ParseUnsigned(text.substr(0, 4), 9999, y) || !ParseUnsigned(text.substr(5, 2), 12, m) ||
      !ParseUnsigned(text.substr(8, 2), 31, d))
    return false;
  date = DateValue(d, m, y);
  return date != 0;
}

bool ReadLines(const char* path, std::vector<std::string>& lines) {
  std::string text;
  if (!standin::ReadWholeText(path, text)) return false;
  lines = standin::SplitLines(text);
  return true;
}

}  // namespace

unsigned Company::MaxRef() const {
  unsigned max = 0;
  for (const CompanyAccount& a : accounts) max = a.ref > max ? a.ref : max;
  return max;
}

int32_t DateValue(unsigned day, unsigned month, unsigned year) {
  static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1) return 0;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  unsigned last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day > last) return 0;
  return static_cast<int32_t>(year * 10000 + month * 100 + day);
}

bool ParseAmount(const std::string& text, int64_t& cents) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  int64_t units = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    if (digits >= 13) return false;
    units = units * 10 + (text[i] - '0');
  }
  if (digits == 0) return false;
  int64_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    size_t places = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++places) {
      if (places >= 2) return false;
      fraction = fraction * 10 + (text[i] - '0');
    }
    if (places == 0) return false;
    if (places == 1) fraction *= 10;
  }
  if (i != text.size()) return false;
  cents = units * 100 + fraction;
  if (negative) cents = -cents;
  return true;
}

bool LoadCompany(const char* path, Company& out, std::string& error) {
  out = Company();
  std::string text;
  if (!path || !standin::ReadWholeText(path, text)) {
    error = "cannot read the company file";
    return false;
  }
  return ParseCompany(text, out, error);
}

bool ParseCompany(const std::string& text, Company& out, std::string& error) {
  out = Company();
  const std::vector<std::string> lines = standin::SplitLines(text);
  if (lines.empty() || lines[0] != "ORVANE COMPANY 1") {
    error = "line 1: not a company file";
    return false;
  }
  Company company;
  for (size_t n = 1; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = standin::SplitTabs(line);
    bool ok = false;
    if (f[0] == "COMPANY" && f.size() == 2) {
      company.name = f[1];
      ok = true;
    } else if (f[0] == "TAXFORM" && f.size() == 2) {
      unsigned long form = 0;
      ok = ParseUnsigned(f[1], 9999, form);
      company.taxForm = static_cast<int>(form);
    } else if (f[0] == "ACCOUNT" && f.size() == 5) {
      CompanyAccount a;
      unsigned long ref = 0;
      ok = ParseUnsigned(f[1], 65535, ref) && ref > 0 && !f[2].empty() &&
           ParseSigned(f[3], a.taxLine) && !f[4].empty();
      a.ref = static_cast<unsigned>(ref);
      a.keyword = f[2];
      a.name = f[4];
      for (const CompanyAccount& other : company.accounts) ok = ok && other.ref != a.ref;
      if (ok) company.accounts.push_back(a);
    } else if (f[0] == "TX" && (f.size() == 5 || f.size() == 6)) {
      CompanyTransaction t;
      unsigned long ref = 0;
      ok = ParseDate(f[1], t.date) && f[2].size() == 1 &&
           (f[2][0] == 'B' || f[2][0] == 'A' || f[2][0] == 'C') &&
           ParseUnsigned(f[3], 65535, ref) && ParseAmount(f[4], t.cents);
      t.basis = f[2].empty() ? 'B' : f[2][0];
      t.ref = static_cast<unsigned>(ref);
      if (ok) company.transactions.push_back(t);
    }
    if (!ok) {
      error = "line " + std::to_string(n + 1) + ": malformed";
      return false;
    }
  }
  for (const CompanyTransaction& t : company.transactions) {
    bool known = false;
    for (const CompanyAccount& a : company.accounts) known = known || a.ref == t.ref;
    if (!known) {
      error = "transaction of unknown account " + std::to_string(t.ref);
      return false;
    }
  }
  out = company;
  return true;
}

bool SaveAccountTaxLine(const char* path, unsigned ref, long taxLine) {
  std::vector<std::string> lines;
  if (!path || !ReadLines(path, lines)) return false;
  bool found = false;
  for (std::string& line : lines) {
    std::vector<std::string> f = standin::SplitTabs(line);
    if (f.size() == 5 && f[0] == "ACCOUNT" && f[1] == std::to_string(ref)) {
      line = "ACCOUNT\t" + f[1] + "\t" + f[2] + "\t" + std::to_string(taxLine) + "\t" + f[4];
      found = true;
    }
  }
  if (!found) return false;
  std::string temp = std::string(path) + ".tmp";
  FILE* file = fopen(temp.c_str(), "wb");
  if (!file) return false;
  bool ok = true;
  for (const std::string& line : lines) {
    ok = ok && fwrite(line.data(), 1, line.size(), file) == line.size() &&
         fwrite("\r\n", 1, 2, file) == 2;
  }
  ok = fflush(file) == 0 && ok;
  ok = fclose(file) == 0 && ok;
  return ok ? ReplaceCompanyFile(temp, path) : (std::remove(temp.c_str()), false);
}
