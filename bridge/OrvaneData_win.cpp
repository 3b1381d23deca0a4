// Chart of accounts, account types and the trial balance of the accounting
// session.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/BridgeLog.h"
#include "bridge/OrvaneSession.h"

namespace {

const int kNetIncomeType = 10;
const int kNetIncomeRef = 999;

// One trial-balance work entry per account, in whole cents.
struct WorkEntry {
  int64_t amount;     // signed amount
  int64_t period;     // raw period total (types above 10)
  int64_t balance;    // balance at the period end (types above 10)
};
static_assert(sizeof(WorkEntry) == 24, "work entry is 24 bytes");

}  // namespace

void* OrvaneSession::GetAccountData() {
  accounts_.Free();
  accountCount_ = 0;
  OrvaneLink& link = TheOrvaneLink();
  if (!loaded_ || !link.linkOpen) return nullptr;
  HINSTANCE inst = BridgeInstance();
  WORD list = link.api.ZEL_GetEdListID(inst, "Accounts");
  unsigned n = link.api.ZEL_GetEdListItemCount(inst, list, 0);
  if (!accounts_.Allocate(n + 2, sizeof(OrvaneAccountRecord))) return nullptr;
  OrvaneAccountRecord* records = accounts_.As<OrvaneAccountRecord>();
  link.exportTarget = records;
  link.exportCapacity = n;
  link.exportRow = 0;
  link.api.ZEL_ExportOne(inst, "ACCNT", 0, 0);
  link.exportTarget = nullptr;
  link.exportCapacity = 0;
  OrvaneAccountRecord& net = records[n];
  CopyText(net.name, sizeof net.name, "Net Income");
  net.type = kNetIncomeType;
  net.ref = kNetIncomeRef;
  accountCount_ = n + 1;
  return records;
}

void* OrvaneSession::GetCategoryData() {
  categories_.Free();
  categoryCount_ = 0;
  if (!categories_.Allocate(17, sizeof(CategoryRecord))) return nullptr;
  CategoryRecord* records = categories_.As<CategoryRecord>();
  for (int i = 0; i < 16; ++i) {
    records[i].key = i + 1;
    CopyText(records[i].name, sizeof records[i].name, AccountTypeName(static_cast<int>(i) + 1));
  }
  categoryCount_ = 17;
  return records;
}

void* OrvaneSession::GetApplicationData(long day1, long month1, long year1, long day2,
                                        long month2, long year2) {
  if (!VerifyApplicationSession()) return nullptr;
  // Years arrive as full years or as years minus 1900.
  if (year1 < 1900) year1 += 1900;
  if (year2 < 1900) year2 += 1900;
  work_.Free();
  data_.Free();
  dataCount_ = 0;
  if (!GetAccountData()) return nullptr;
  OrvaneLink& link = TheOrvaneLink();
  const ZelApi& api = link.api;
  HINSTANCE inst = BridgeInstance();
  DWORD base = api.ZEL_CreateDate(inst, 1, 1, 1900);
  DWORD start = api.ZEL_CreateDate(inst, day1, month1, year1);
  DWORD end = api.ZEL_CreateDate(inst, day2, month2, year2);
  WORD list = api.ZEL_GetEdListID(inst, "Accounts");
  DWORD n = static_cast<DWORD>(api.ZEL_GetEdListMaxRef(inst, list)) + 1;
  ZelSumEntry* period = static_cast<ZelSumEntry*>(api.ZEL_Alloc(inst, n * sizeof(ZelSumEntry)));
  ZelSumEntry* balance = static_cast<ZelSumEntry*>(api.ZEL_Alloc(inst, n * sizeof(ZelSumEntry)));
  auto freeSums = [&]() {
    if (period) api.ZEL_Free(inst, period);
    if (balance) api.ZEL_Free(inst, balance);
  };
  if (!period || !balance) {
    freeSums();
    ReportOrvaneError("Error: Allocating working storage.");
    return nullptr;
  }
  DWORD cash = GetCashOrAccrual() == 1 ? 0 : 1;
  if (!api.ZEL_SumTxByAccnt(inst, start, end, cash, n, period)) {
    freeSums();
    ReportOrvaneError("Error: Assembling internal report 1.");
    return nullptr;
  }
  if (!api.ZEL_SumTxByAccnt(inst, base, end, cash, n, balance)) {
    freeSums();
    ReportOrvaneError("Error: Assembling internal report 2.");
    return nullptr;
  }
  unsigned count = accountCount_;
  OrvaneAccountRecord* accounts = accounts_.As<OrvaneAccountRecord>();
  if (!work_.Allocate(count, sizeof(WorkEntry))) {
    freeSums();
    return nullptr;
  }
  WorkEntry* work = work_.As<WorkEntry>();
  for (unsigned i = 0; i + 1 < count; ++i) {
    const OrvaneAccountRecord& account = accounts[i];
    int64_t periodCents = 0, balanceCents = 0;
    if (account.ref < n) {
      if (!SumEntryCents(period[account.ref], periodCents)) {
        freeSums();
        work_.Free();
        ReportOrvaneError("Error: Assembling internal report 1.");
        return nullptr;
      }
      if (!SumEntryCents(balance[account.ref], balanceCents)) {
        freeSums();
        work_.Free();
        ReportOrvaneError("Error: Assembling internal report 2.");
        return nullptr;
      }
    } else {
      WriteLogF(kLogTrace, "Refnum %u above the highest reference %lu: no sums",
                account.ref, static_cast<unsigned long>(n - 1));
    }
    if (account.type > 10) {
      work[i].amount = periodCents;
      work[i].period = periodCents;
      work[i].balance = balanceCents;
    } else {
      work[i].amount = balanceCents;
    }
    work[i].amount *= AccountTypeSign(account.type);
  }
  freeSums();
  MarkParentAccounts(accounts, count);
  int64_t totalPeriod = 0;
  for (unsigned i = 0; i + 1 < count; ++i) totalPeriod += work[i].period;
  work[count - 1].amount = -totalPeriod;

  if (!data_.Allocate(count, sizeof(DataRecord))) {
    work_.Free();
    return nullptr;
  }
  char linkFile[MAX_PATH];
  bool haveLinkFile = LinkFilePath(linkFile, sizeof linkFile);
  DataRecord* records = data_.As<DataRecord>();
  unsigned major = OrvaneMajorVersion();
  for (unsigned i = 0; i < count; ++i) {
    const OrvaneAccountRecord& account = accounts[i];
    DataRecord& record = records[i];
    record.amountCents = static_cast<double>(work[i].amount);
    CopyText(record.name, sizeof record.name, account.name);
    if (major < 4 || account.ref == kNetIncomeRef)
      record.taxLine = haveLinkFile ? LinkedTaxLine(linkFile, account.type, account.ref) : 0;
    else
      record.taxLine = account.taxLine;
    record.category = account.type;
    record.index = static_cast<int32_t>(i);
    char amount[32];
    FormatCents(work[i].amount, 10, amount, sizeof amount);
    WriteLogF(kLogTrace, "Refnum: %2d Type: %2d Balance: %s SCD: %5d Account: %s", account.ref,
              account.type, amount, static_cast<int>(record.taxLine), account.name);
  }
  dataCount_ = count;
  return records;
}
