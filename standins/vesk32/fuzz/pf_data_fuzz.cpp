// Feeds arbitrary text to the stand-in's data-file reader: it reads the data
// or refuses with a message naming the line. What it reads is saved and read
// again to the same data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "standins/vesk32/DataFile.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

// The whole data as one text of its fields.
std::string Flat(const PfData& d) {
  std::string s;
  auto add = [&s](long long v) { s += std::to_string(v) + '|'; };
  for (const PfAccount& a : d.accounts) {
    add(a.id), add(a.flags), add(a.taxLine1), add(a.taxLine2);
    s += a.name + '|' + a.secondText + '\n';
  }
  for (const PfCategory& k : d.categories) {
    add(k.key), add(k.group), add(k.kind), add(k.flags), add(k.taxLine);
    s += k.name + '\n';
  }
  for (const PfClass& k : d.classes) {
    add(k.id), add(k.value), add(k.flags);
    s += k.name + '\n';
  }
  for (const PfSecurity& k : d.securities) {
    add(k.id), add(k.flags);
    s += k.name + '\n';
  }
  for (const PfTransaction& t : d.transactions) {
    add(t.id), add(t.split), add(t.date), add(t.account), add(t.amount), add(t.category);
    add(t.classId), add(t.action), add(t.flags), add(t.date2), add(t.amount2), add(t.amount3);
    add(t.security);
    s += t.payee + '\n';
  }
  return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  PfData read;
  std::string error;
  if (!ParsePfData(text, read, error)) {
    Check(!error.empty() && read.accounts.empty() && read.transactions.empty());
    return 0;
  }
  static const char kName[] = "pf_data_fuzz.dat";
  Check(SavePfData(kName, read));
  PfData again;
  Check(LoadPfData(kName, again, error));
  Check(Flat(again) == Flat(read));
  std::remove(kName);
  return 0;
}
