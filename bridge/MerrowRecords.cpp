// The personal-finance program's transactions as data records.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bridge/BridgeText.h"
#include "bridge/MerrowRecords.h"

namespace {

const PfAccountRecord* FindAccount(const MerrowLists& l, int32_t id) {
  for (unsigned long i = 0; l.accounts && i < l.accountCount; ++i) {
    if (l.accounts[i].id == id) return &l.accounts[i];
  }
  return nullptr;
}

const CategoryRecord* FindCategory(const MerrowLists& l, int32_t key) {
  for (unsigned long i = 0; l.categories && i < l.categoryCount; ++i) {
    if (l.categories[i].key == key) return &l.categories[i];
  }
  return nullptr;
}

const ClassRecord* FindClass(const MerrowLists& l, int32_t id) {
  for (unsigned long i = 0; l.classes && i < l.classCount; ++i) {
    if (l.classes[i].id == id) return &l.classes[i];
  }
  return nullptr;
}

const VeskSecurityItem* FindSecurity(const MerrowLists& l, int32_t id) {
  for (unsigned long i = 0; l.securities && i < l.securityCount; ++i) {
    if (l.securities[i].id == id) return &l.securities[i];
  }
  return nullptr;
}

void DateText(int32_t packed, char* out, size_t size) {
  uint32_t d = static_cast<uint32_t>(packed);
  snprintf(out, size, "%u/%u/%u", (d >> 8) & 0xFF, d & 0xFF, d >> 16);
}

// a + b, held at the int32 limits when the sum does not fit.
int32_t ClampedSum(int32_t a, int32_t b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}

bool IsSale(uint16_t action) {
  return action == 1 || action == 2;
}

bool IsPurchase(uint16_t action) {
  return action == 17 || action == 18;
}

}  // namespace

bool SkipTransaction(const VeskTransactionItem& item, const MerrowLists& lists) {
  if (IsSale(item.action) && item.category == 0) return true;
  if (VeskAccountKind(item.accountId) == kVeskInvestmentAccount) {
    const PfAccountRecord* account = FindAccount(lists, item.accountId);
    const VeskSecurityItem* security = FindSecurity(lists, item.securityId);
    if ((account && account->flagged) ||
        (security && (security->flags & kVeskSecurityNotTaxRelated)))
      return true;
  }
  return IsPurchase(item.action) && item.amount2 == 0;
}

int32_t MatchingPurchaseDate(const VeskTransactionItem& sale, const VeskTransactionItem* items,
                             unsigned long count) {
  // Whole packed dates compare in calendar order (year, then month, then day).
  uint32_t saleDate = static_cast<uint32_t>(sale.date);
  for (unsigned long i = 0; items && i < count; ++i) {
    const VeskTransactionItem& p = items[i];
    if (IsPurchase(p.action) && p.amount2 == 0 && p.securityId == sale.securityId &&
        static_cast<uint32_t>(p.date) <= saleDate)
      return p.date;
  }
  return 0;
}

void FillDataRecord(const VeskTransactionItem& item, int32_t purchaseDate,
                    const MerrowLists& lists, DataRecord& record) {
  CopyField(record.name, sizeof record.name, item.payee, sizeof item.payee);
  for (size_t n = strlen(record.name);
       n > 0 && (record.name[n - 1] == ' ' || record.name[n - 1] == '\t' ||
                 record.name[n - 1] == '\r' || record.name[n - 1] == '\n');
       --n)
    record.name[n - 1] = '\0';
  const CategoryRecord* category = FindCategory(lists, item.category);
  int32_t taxLine = category ? category->taxLine : 0;
  int32_t kind;
  if (item.flags & kVeskTxCategoryLocked) {
    record.secondAmount = item.amount2;
    kind = 2;
  } else {
    record.secondAmount = 0;
    kind = item.category == static_cast<int32_t>(item.accountId) ? 0 : 1;
    if (kind == 1 && item.category >= 1 && item.category <= 4094) {
      const PfAccountRecord* other = FindAccount(lists, item.category);
      taxLine = !other ? 0 : item.amount <= 0 ? other->taxLine1 : other->taxLine2;
      AppendText(record.name, sizeof record.name, " (Transfer)");
    }
  }
  if (item.action == 20) kind = 3;
  double amount = item.amount;
  if (VeskAccountKind(item.accountId) == kVeskInvestmentAccount) {
    const VeskSecurityItem* security = FindSecurity(lists, item.securityId);
    char name[sizeof security->name + 1] = {};
    if (security) CopyField(name, sizeof name, security->name, sizeof security->name);
    CopyText(record.name, sizeof record.name, name);
    if (security && (security->flags & kVeskSecurityNotTaxRelated))
      AppendText(record.name, sizeof record.name, " (non-tax)");
    char first[24], second[24];
    if (IsSale(item.action)) {
      record.secondAmount = ClampedSum(item.amount3, item.amount);
      amount = -static_cast<double>(item.amount3);
      kind = 2;
      DateText(item.date, first, sizeof first);
      DateText(purchaseDate, second, sizeof second);
      snprintf(record.name, sizeof record.name, "%s %s %s", first, second, name);
    } else if (IsPurchase(item.action)) {
      DateText(item.date2, first, sizeof first);
      DateText(item.date, second, sizeof second);
      snprintf(record.name, sizeof record.name, "%s %s %s", first, second, name);
    }
  }
  record.taxLine = taxLine;
  record.kind = kind;
  record.taxRelated = taxLine != 0 ? 1 : 0;
  record.category = item.category;
  record.classId = item.classId;
  record.amountCents = amount;
  if (const PfAccountRecord* account = FindAccount(lists, item.accountId))
    CopyText(record.accountName, sizeof record.accountName, account->name);
  if (const ClassRecord* cls = FindClass(lists, item.classId)) {
    if (cls->value != 0)
      snprintf(record.classText, sizeof record.classText, "%d", static_cast<int>(cls->value));
    else
      CopyText(record.classText, sizeof record.classText, cls->name);
  }
  record.index = item.transactionId;
  record.date = item.date;
  record.splitIndex = item.splitIndex;
  record.splitFlag = (item.flags & kVeskTxSplit) ? 1 : 0;
}
