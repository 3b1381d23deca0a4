// The bridge's readers of the outside programs' records. The first byte picks:
//   0, 1: exported account rows of the accounting program, one a line, read
//      for a program of major version 3 or 4, then their parent accounts marked;
//   2: the personal-finance program's items: four counts, then account,
//      category, class, security and transaction records as they cross the
//      connection; every transaction is checked, matched and made a data record;
//   3: sum entries of the accounting program, 8 bytes each, as cents and text.
// Every text a record receives stays terminated inside its field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/MerrowRecords.h"
#include "bridge/OrvaneRows.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

template <size_t N> void CheckText(const char (&field)[N]) { Check(std::memchr(field, 0, N) != nullptr); }

void AccountRows(const uint8_t* data, size_t size, unsigned major) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<OrvaneAccountRecord> records;
  size_t at = 0;
  while (at <= text.size() && records.size() < 256) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string row = text.substr(at, end - at);
    OrvaneAccountRecord record{};
    ParseAccountRow(row.c_str(), record, major);
    CheckText(record.name);
    Check(record.type <= 16);
    records.push_back(record);
    at = end + 1;
  }
  MarkParentAccounts(records.data(), static_cast<unsigned>(records.size()));
  for (const OrvaneAccountRecord& r : records) CheckText(r.name);
}

// Takes count records of T from the input, as copies of exact size.
template <typename T> std::vector<T> Take(const uint8_t*& p, const uint8_t* end, size_t count) {
  std::vector<T> out;
  while (count-- && static_cast<size_t>(end - p) >= sizeof(T)) {
    T item;
    std::memcpy(&item, p, sizeof(T));
    p += sizeof(T);
    out.push_back(item);
  }
  return out;
}

void PersonalFinanceItems(const uint8_t* data, size_t size) {
  if (size < 4) return;
  const uint8_t* p = data + 4;
  const uint8_t* end = data + size;
  std::vector<PfAccountRecord> accounts = Take<PfAccountRecord>(p, end, data[0] % 8);
  std::vector<CategoryRecord> categories = Take<CategoryRecord>(p, end, data[1] % 8);
  std::vector<ClassRecord> classes = Take<ClassRecord>(p, end, data[2] % 8);
  std::vector<VeskSecurityItem> securities = Take<VeskSecurityItem>(p, end, data[3] % 8);
  std::vector<VeskTransactionItem> transactions = Take<VeskTransactionItem>(p, end, 64);
  MerrowLists lists;
  lists.accounts = accounts.data();
  lists.accountCount = accounts.size();
  lists.categories = categories.data();
  lists.categoryCount = categories.size();
  lists.classes = classes.data();
  lists.classCount = classes.size();
  lists.securities = securities.data();
  lists.securityCount = securities.size();
  for (const VeskTransactionItem& item : transactions) {
    if (SkipTransaction(item, lists)) continue;
    const int32_t purchase = MatchingPurchaseDate(item, transactions.data(), transactions.size());
    DataRecord record{};
    FillDataRecord(item, purchase, lists, record);
    CheckText(record.name);
    CheckText(record.classText);
    CheckText(record.accountName);
    Check(record.taxRelated == (record.taxLine != 0 ? 1 : 0));
  }
}

void SumEntries(const uint8_t* data, size_t size) {
  for (size_t at = 0; at + sizeof(ZelSumEntry) <= size && at < 4096; at += sizeof(ZelSumEntry)) {
    ZelSumEntry entry;
    std::memcpy(&entry, data + at, sizeof entry);
    int64_t cents = 0;
    if (!SumEntryCents(entry, cents)) {
      Check(entry.cents > 99);
      continue;
    }
    char text[40];
    FormatCents(cents, 14, text, sizeof text);
    Check(std::strlen(text) >= 4 && text[std::strlen(text) - 3] == '.');
    char small[6];
    FormatCents(cents, 14, small, sizeof small);
    Check(std::strlen(small) < sizeof small);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  switch (data[0] % 4) {
    case 0: AccountRows(data + 1, size - 1, 3); break;
    case 1: AccountRows(data + 1, size - 1, 4); break;
    case 2: PersonalFinanceItems(data + 1, size - 1); break;
    default: SumEntries(data + 1, size - 1); break;
  }
  return 0;
}
