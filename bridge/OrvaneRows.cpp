// The accounting program's exported rows and sums as the bridge's records:
// account rows, account types, sum entries, parent accounts and amounts.
#include "bridge/OrvaneRows.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/BridgeText.h"

namespace {

struct AccountType {
  const char* keyword;
  const char* name;
  int sign;
};

const AccountType kAccountTypes[16] = {
    {"BANK", "Bank", 1},
    {"AR", "Accounts Receivable", 1},
    {"OCASSET", "Other Current Asset", 1},
    {"FIXASSET", "Fixed Asset", 1},
    {"OASSET", "Other Asset", 1},
    {"AP", "Accounts Payable", -1},
    {"CCARD", "Credit Card", -1},
    {"OCLIAB", "Other Current Liability", -1},
    {"LTLIAB", "Long Term Liability", -1},
    {"EQUITY", "Equity", -1},
    {"INC", "Income", -1},
    {"COGS", "Cost of Goods Sold", 1},
    {"EXP", "Expense", 1},
    {"EXINC", "Other Income", -1},
    {"EXEXP", "Other Expense", 1},
    {"NONPOSTING", "Non-Posting", 1},
};

// The column after the next TAB, or null at the end of the row.
const char* NextColumn(const char* p) {
  const char* tab = p ? strchr(p, '\t') : nullptr;
  return tab ? tab + 1 : nullptr;
}

size_t ColumnLength(const char* p) {
  return p ? strcspn(p, "\t\r\n") : 0;
}

// A decimal integer at the start of the column; false when there is none or
// it does not fit min..max.
bool ColumnNumber(const char* p, long min, long max, long& value) {
  if (!p) return false;
  char text[16];
  size_t n = ColumnLength(p);
  if (n == 0 || n >= sizeof text) return false;
  memcpy(text, p, n);
  text[n] = '\0';
  char* end = nullptr;
  long v = strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < min || v > max) return false;
  value = v;
  return true;
}

int CountColons(const char* name, size_t size) {
  int n = 0;
  for (size_t i = 0; i < size && name[i]; ++i) n += name[i] == ':';
  return n;
}

}  // namespace

int AccountTypeOfKeyword(const char* keyword, size_t length) {
  for (int i = 0; i < 16; ++i) {
    if (strlen(kAccountTypes[i].keyword) == length &&
        strncmp(kAccountTypes[i].keyword, keyword, length) == 0)
      return i + 1;
  }
  return 0;
}

const char* AccountTypeName(int type) {
  return type >= 1 && type <= 16 ? kAccountTypes[type - 1].name : "";
}

int AccountTypeSign(int type) {
  return type >= 1 && type <= 16 ? kAccountTypes[type - 1].sign : 0;
}

bool SumEntryCents(const ZelSumEntry& entry, int64_t& cents) {
  if (entry.cents > 99) return false;
  int64_t value = static_cast<int64_t>(entry.units) * 100 + entry.cents;
  cents = (entry.flags & kZelSumNegative) ? -value : value;
  return true;
}

void ParseAccountRow(const char* row, OrvaneAccountRecord& record, unsigned majorVersion) {
  if (!row || strncmp(row, "ACCNT\t", 6) != 0) return;
  const char* p = row + 6;
  size_t out = 0;
  for (; *p && *p != '\t' && *p != '\r' && *p != '\n'; ++p) {
    if (*p == '"') continue;
    if (out + 1 < sizeof record.name) record.name[out++] = *p;
  }
  record.name[out] = '\0';
  const char* column = NextColumn(p);
  long ref = 0;
  if (ColumnNumber(column, 0, 0xFFFF, ref)) record.ref = static_cast<uint16_t>(ref);
  column = NextColumn(NextColumn(column));
  if (column) {
    int type = AccountTypeOfKeyword(column, ColumnLength(column));
    if (type) record.type = static_cast<uint16_t>(type);
  }
  for (int i = 0; i < 4 && column; ++i) column = NextColumn(column);
  long line = 0;
  if (majorVersion >= 4 && ColumnNumber(column, -0x7FFFFFFFL, 0x7FFFFFFFL, line))
    record.taxLine = static_cast<int32_t>(line);
}

void MarkParentAccounts(OrvaneAccountRecord* accounts, unsigned count) {
  if (!accounts || count < 2) return;
  for (int depth = 14; depth >= 0; --depth) {
    for (unsigned i = 0; i + 1 < count; ++i) {
      char* name = accounts[i].name;
      if (CountColons(name, sizeof accounts[i].name) != depth) continue;
      size_t n = strnlen(name, sizeof accounts[i].name);
      const char* next = accounts[i + 1].name;
      if (strncmp(next, name, n) == 0 && next[n] == ':')
        AppendText(name, sizeof accounts[i].name, ":Other");
    }
  }
}

void FormatCents(int64_t cents, int width, char* out, size_t size) {
  uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  char text[32];
  snprintf(text, sizeof text, "%s%" PRIu64 ".%02u", cents < 0 ? "-" : "", magnitude / 100,
           static_cast<unsigned>(magnitude % 100));
  snprintf(out, size, "%*s", width, text);
}
