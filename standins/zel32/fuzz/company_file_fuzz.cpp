// Feeds arbitrary text to the stand-in's company-file reader: it reads a
// company whose references are unique and whose transactions name its
// accounts, or refuses with a message naming the line; amounts read back
// from their cents.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "standins/zel32/CompanyFile.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

std::string CentsText(int64_t cents) {
  const bool negative = cents < 0;
  const uint64_t m = negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  std::string fraction = std::to_string(m % 100);
  if (fraction.size() < 2) fraction.insert(0, "0");
  return (negative ? "-" : "") + std::to_string(m / 100) + "." + fraction;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Company company;
  std::string error;
  if (!ParseCompany(text, company, error)) {
    Check(!error.empty() && company.accounts.empty() && company.transactions.empty());
    return 0;
  }
  std::set<unsigned> refs;
  for (const CompanyAccount& a : company.accounts) {
    Check(a.ref >= 1 && a.ref <= 65535 && refs.insert(a.ref).second);
    Check(!a.keyword.empty() && !a.name.empty());
  }
  for (const CompanyTransaction& t : company.transactions) {
    Check(refs.count(t.ref) == 1);
    Check(t.basis == 'A' || t.basis == 'B' || t.basis == 'C');
    Check(t.date >= 19000101 && t.date <= 99991231);
    int64_t back = 0;
    Check(ParseAmount(CentsText(t.cents), back) && back == t.cents);
  }
  return 0;
}
