#include "bridge/MerrowSession.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "bridge/OrvaneInstall.h"

namespace {

// Process-wide: the connection library and its functions.
struct MerrowConnection {
  HMODULE module = nullptr;
  VeskApi api;
};
MerrowConnection& Connection() {
  static MerrowConnection connection;
  return connection;
}

bool ResolveAll(HMODULE module, VeskApi& api) {
#define VESK_RESOLVE(ordinal, name, params)                               \
  api.name = reinterpret_cast<WORD(VESK_CALL*) params>(                   \
      reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)))); \
  if (!api.name) return false;
  VESK_FUNCTIONS(VESK_RESOLVE)
#undef VESK_RESOLVE
  return true;
}

const unsigned long kMaxListItems = 65535;

}  // namespace

bool MerrowInstallFile(const char* name, char* path, size_t size) {
  char value[MAX_PATH];
  GetProfileStringA("Merrow", "ProgramPath", "", value, sizeof value);
  return InstallFolderOf(value, path, size) && AppendText(path, size, name);
}

MerrowSession::~MerrowSession() {
  if (open_) CloseTaxSession();
  FreeArrays();
}

long MerrowSession::OpenTaxSession(long version, long instance, long window) {
  if (open_) CloseTaxSession();
  version_ = version;
  MerrowConnection& c = Connection();
  char path[MAX_PATH];
  if (!MerrowInstallFile("VESK32.DLL", path, sizeof path) ||
      GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
    return 0;
  HMODULE module = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return 0;
  VeskApi api;
  DWORD challenge = 0;
  HINSTANCE inst = reinterpret_cast<HINSTANCE>(instance);
  if (!ResolveAll(module, api) || api.GetChallenge(inst, &challenge) != kVeskOk ||
      api.OpenSession(inst, ScrambleChallenge(challenge), reinterpret_cast<HWND>(window),
                      "Pellmark", kVeskClientVersion, &session_) != kVeskOk) {
    FreeLibrary(module);
    return 0;
  }
  c.module = module;
  c.api = api;
  open_ = true;
  return 1;
}

void MerrowSession::CloseTaxSession() {
  MerrowConnection& c = Connection();
  if (dataFileOpen_) CloseApplicationSession();
  if (open_) c.api.CloseSession(session_);
  FreeArrays();
  if (c.module) FreeLibrary(c.module);
  c.module = nullptr;
  c.api = VeskApi();
  open_ = false;
  dataFileOpen_ = false;
}

long MerrowSession::OpenApplicationSession(HWND, const char* dataFile) {
  if (!open_) return 0;
  if (Connection().api.OpenDataFile(session_, 1, 0, dataFile) == kVeskOk) dataFileOpen_ = true;
  return dataFileOpen_ ? 1 : 0;
}

void MerrowSession::FreeTransactionList() {
  if (haveTransactionList_ && open_) Connection().api.FreeList(session_, transactionList_);
  haveTransactionList_ = false;
  transactionList_ = 0;
  transactionCount_ = 0;
}

void MerrowSession::FreeArrays() {
  FreeTransactionList();
  data_.Free();
  accounts_.Free();
  categories_.Free();
  classes_.Free();
  securities_.clear();
  dataCount_ = accountCount_ = categoryCount_ = 0;
}

long MerrowSession::CloseApplicationSession() {
  if (!dataFileOpen_) return 0;
  FreeArrays();
  WORD status = Connection().api.CloseDataFile(session_);
  if (status == kVeskOk) dataFileOpen_ = false;
  return status;
}

long MerrowSession::ApplicationIsStillRunning() {
  return open_ && Connection().api.IsProgramRunning(session_) == 0 ? 1 : 0;
}

long MerrowSession::VerifyApplicationSession() {
  return dataFileOpen_ && ApplicationIsStillRunning() ? 1 : 0;
}

long MerrowSession::VerifyApplicationSessionWithData() {
  return VerifyApplicationSession() && data_.IsValid() ? 1 : 0;
}

long MerrowSession::GetModificationTime(long value) {
  DWORD time = 0;
  if (!open_ || Connection().api.GetModificationTime(session_, value, &time) != kVeskOk) return 0;
  return static_cast<long>(time);
}

long MerrowSession::GetCreateTime() {
  DWORD time = 0;
  if (!open_ || Connection().api.GetCreationTime(session_, &time) != kVeskOk) return 0;
  return static_cast<long>(time);
}

long MerrowSession::GetApplicationFileName(char* buffer) {
  if (!buffer) return 0;
  buffer[0] = '\0';
  char name[MAX_PATH + 1] = {};
  if (!open_ || Connection().api.GetFileName(session_, name) != kVeskOk) return 0;
  name[MAX_PATH] = '\0';
  if (!CopyText(buffer, 255, name)) {
    buffer[0] = '\0';  // a name cut short would name another file
    return 0;
  }
  return 1;
}

template <class Item>
bool MerrowSession::ReadList(WORD(VESK_CALL* open)(DWORD, DWORD*), std::vector<Item>& items,
                             WORD& status) {
  items.clear();
  const VeskApi& api = Connection().api;
  DWORD list = 0, count = 0;
  const void* data = nullptr;
  status = open(session_, &list);
  if (status != kVeskOk) return false;
  WORD countStatus = api.GetListCount(session_, list, &count);
  WORD dataStatus = api.GetListData(session_, list, &data);
  bool ok = countStatus == kVeskOk && count <= kMaxListItems && (count == 0 || data);
  if (!ok) status = countStatus != kVeskOk ? countStatus : static_cast<WORD>(kVeskRefused);
  else if (count > 0 && dataStatus == kVeskOk)
    items.assign(static_cast<const Item*>(data), static_cast<const Item*>(data) + count);
  api.FreeList(session_, list);
  return ok;
}

void* MerrowSession::GetAccountData() {
  if (!VerifyApplicationSession()) return nullptr;
  accounts_.Free();
  accountCount_ = 0;
  std::vector<VeskAccountItem> items;
  WORD status;
  if (!ReadList(Connection().api.OpenAccountList, items, status) ||
      !accounts_.Allocate(items.size() + 1, sizeof(PfAccountRecord)))
    return nullptr;
  PfAccountRecord* records = accounts_.As<PfAccountRecord>();
  for (size_t i = 0; i < items.size(); ++i) {
    const VeskAccountItem& item = items[i];
    PfAccountRecord& r = records[i];
    r.id = item.id;
    CopyField(r.name, sizeof r.name, item.name, sizeof item.name);
    CopyField(r.secondText, sizeof r.secondText, item.secondText, sizeof item.secondText);
    r.flagged = (item.flags & kVeskAccountSkipped) ? 1 : 0;
    r.taxLine1 = item.taxLine1;
    r.taxLine2 = item.taxLine2;
  }
  accountCount_ = items.size();
  return records;
}

void* MerrowSession::GetCategoryData() {
  if (!VerifyApplicationSession()) return nullptr;
  categories_.Free();
  categoryCount_ = 0;
  std::vector<VeskCategoryItem> items;
  WORD status;
  if (!ReadList(Connection().api.OpenCategoryList, items, status) ||
      !categories_.Allocate(items.size() + 1, sizeof(CategoryRecord)))
    return nullptr;
  CategoryRecord* records = categories_.As<CategoryRecord>();
  unsigned long n = 0;
  for (const VeskCategoryItem& item : items) {
    if (item.size != sizeof(VeskCategoryItem)) continue;
    CategoryRecord& r = records[n++];
    r.groupKey = item.groupKey;
    r.kind = item.kind;
    r.flags = item.flags & 0x0F;
    r.key = item.key;
    r.taxLine = item.taxLine;
    CopyField(r.name, sizeof r.name, item.name, sizeof item.name);
  }
  categoryCount_ = n;
  return records;
}

void* MerrowSession::GetClassData() {
  if (!VerifyApplicationSession()) return nullptr;
  classes_.Free();
  classCount_ = -1;
  std::vector<VeskClassItem> items;
  WORD status;
  if (!ReadList(Connection().api.OpenClassList, items, status)) {
    if (status == kVeskNoClasses) classCount_ = 0;
    return nullptr;
  }
  if (!classes_.Allocate(items.size() + 1, sizeof(ClassRecord))) return nullptr;
  ClassRecord* records = classes_.As<ClassRecord>();
  unsigned long n = 0;
  for (const VeskClassItem& item : items) {
    if (item.size != sizeof(VeskClassItem)) continue;
    ClassRecord& r = records[n++];
    r.id = item.id;
    r.value = item.value;
    CopyField(r.name, sizeof r.name, item.name, sizeof item.name);
  }
  classCount_ = static_cast<long>(n);
  return records;
}

MerrowLists MerrowSession::Lists() const {
  MerrowLists l;
  l.accounts = accounts_.As<PfAccountRecord>();
  l.accountCount = accounts_.IsValid() ? accountCount_ : 0;
  l.categories = categories_.As<CategoryRecord>();
  l.categoryCount = categories_.IsValid() ? categoryCount_ : 0;
  l.classes = classes_.As<ClassRecord>();
  l.classCount = classes_.IsValid() && classCount_ > 0 ? classCount_ : 0;
  l.securities = securities_.data();
  l.securityCount = securities_.size();
  return l;
}

void* MerrowSession::GetApplicationData(long day1, long month1, long year1, long day2,
                                        long month2, long year2) {
  if (!VerifyApplicationSession()) return nullptr;
  FreeArrays();
  if (!GetAccountData() || !GetCategoryData()) return nullptr;
  if (!GetClassData() && classCount_ < 0) return nullptr;
  const VeskApi& api = Connection().api;
  WORD status;
  ReadList(api.OpenNamedList, securities_, status);
  DWORD from = static_cast<DWORD>(PackDate(day1, month1, year1));
  DWORD to = static_cast<DWORD>(PackDate(day2, month2, year2));
  DWORD list = 0;
  status = api.OpenTransactionList(session_, from, to, 0xFFFF, &list);
  if (status == kVeskNoTransactions) {
    if (!data_.Allocate(1, sizeof(DataRecord))) return nullptr;
    dataCount_ = 0;
    return data_.Data();
  }
  if (status != kVeskOk) return nullptr;
  transactionList_ = list;
  haveTransactionList_ = true;
  DWORD count = 0;
  const void* data = nullptr;
  if (api.GetListCount(session_, list, &count) != kVeskOk || count > kMaxListItems ||
      api.GetListData(session_, list, &data) != kVeskOk || (count > 0 && !data) ||
      !data_.Allocate(count + 1, sizeof(DataRecord))) {
    FreeTransactionList();
    return nullptr;
  }
  transactionCount_ = count;
  const VeskTransactionItem* items = static_cast<const VeskTransactionItem*>(data);
  MerrowLists lists = Lists();
  DataRecord* records = data_.As<DataRecord>();
  unsigned long n = 0;
  for (DWORD i = 0; i < count; ++i) {
    const VeskTransactionItem& item = items[i];
    if (SkipTransaction(item, lists)) continue;
    int32_t purchase = 0;
    if (VeskAccountKind(item.accountId) == kVeskInvestmentAccount &&
        (item.action == 1 || item.action == 2))
      purchase = MatchingPurchaseDate(item, items, count);
    FillDataRecord(item, purchase, lists, records[n++]);
  }
  dataCount_ = n;
  return records;
}

long MerrowSession::SetSCDNumForCategory(long key, long taxLine) {
  if (!VerifyApplicationSessionWithData() || (key & 0xFFFF) < 4095) return 0;
  if (Connection().api.SetCategoryTaxLine(session_, key, taxLine, 0) == kVeskOk) {
    DataRecord* records = data_.As<DataRecord>();
    for (unsigned long i = 0; i < dataCount_; ++i) {
      if (records[i].category == key) records[i].taxLine = taxLine;
    }
  }
  return 1;
}

long MerrowSession::ReMapSCD(long oldLine, long newLine) {
  if (!open_) return 0;
  const VeskApi& api = Connection().api;
  long from = oldLine & 0xFFFF, to = newLine & 0xFFFF;
  const PfAccountRecord* accounts = accounts_.As<PfAccountRecord>();
  for (unsigned long i = 0; accounts && i < accountCount_; ++i) {
    if (accounts[i].taxLine1 == from) api.SetCategoryTaxLine(session_, accounts[i].id, to, 0);
    if (accounts[i].taxLine2 == from) api.SetCategoryTaxLine(session_, accounts[i].id, to, 1);
  }
  const CategoryRecord* categories = categories_.As<CategoryRecord>();
  for (unsigned long i = 0; categories && i < categoryCount_; ++i) {
    if (categories[i].taxLine == from &&
        api.SetCategoryTaxLine(session_, categories[i].key, to, 0) != kVeskOk)
      return 0;
  }
  DataRecord* records = data_.As<DataRecord>();
  for (unsigned long i = 0; records && i < dataCount_; ++i) {
    if (records[i].taxLine == from) records[i].taxLine = to;
  }
  return 1;
}

bool MerrowSession::FindTransaction(long t, long s, const char* name, VeskTransactionItem& item) {
  if (!data_.IsValid() || !haveTransactionList_ || !name) return false;
  const VeskApi& api = Connection().api;
  if (api.StepTransactionListB(session_, transactionList_, 0) != kVeskOk) return false;
  const PfAccountRecord* accounts = accounts_.As<PfAccountRecord>();
  for (unsigned long step = 0; step <= transactionCount_; ++step) {
    if (api.StepTransactionListA(session_, transactionList_, &item) != kVeskOk) return false;
    if (item.transactionId != t || item.splitIndex != static_cast<WORD>(s)) continue;
    for (unsigned long i = 0; accounts && i < accountCount_; ++i) {
      if (accounts[i].id == item.accountId && strcmp(accounts[i].name, name) == 0) return true;
    }
  }
  return false;
}

long MerrowSession::SetCategoryForTransaction(long t, long category, long s, const char* name) {
  VeskTransactionItem item;
  if (!FindTransaction(t, s, name, item) || (item.flags & kVeskTxCategoryLocked)) return 0;
  if (Connection().api.SetTransactionCategory(session_, item.accountId, t, item.splitIndex,
                                              item.category, category) != kVeskOk)
    return 0;
  int32_t line = 0;
  const CategoryRecord* categories = categories_.As<CategoryRecord>();
  for (unsigned long i = 0; categories && i < categoryCount_; ++i) {
    if (categories[i].key == category) line = categories[i].taxLine;
  }
  DataRecord* records = data_.As<DataRecord>();
  for (unsigned long i = 0; i < dataCount_; ++i) {
    if (records[i].index == t) records[i].taxLine = line;
  }
  return 1;
}

long MerrowSession::SetClassForTransaction(long t, long classId, long s, const char* name) {
  VeskTransactionItem item;
  if (!FindTransaction(t, s, name, item)) return 0;
  const VeskApi& api = Connection().api;
  VeskTransactionRecord* record = new (std::nothrow) VeskTransactionRecord();
  if (!record) return 0;
  record->size = sizeof *record;
  record->account = item.accountId;
  record->transactionId = t;
  record->requestWord = -1;
  record->requestCode = kVeskReadRequest;
  long result = 0;
  if (api.ReadTransaction(session_, record) == kVeskOk) {
    bool placed = true;
    if (item.flags & kVeskTxSplit) {
      unsigned line = item.splitIndex;
      // Only a split line the record holds may be written.
      placed = line < record->splitCount && line < kVeskMaxSplitLines;
      if (placed) record->lines[line].classId = classId;
    } else {
      record->classId = classId;
    }
    record->requestWord = -1;
    record->requestCode = kVeskWriteRequest;
    DWORD value = 0;
    if (placed && api.WriteTransaction(session_, record, &value) == kVeskOk) result = 1;
  }
  delete record;
  return result;
}

long MerrowSession::AddCategory(const char* name, long taxLine, long parentKey) {
  if (!VerifyApplicationSession()) return 0;
  VeskCategoryItem item = {};
  item.size = sizeof item;
  CopyText(item.name, 16, name);
  item.flags = 0x10;
  const CategoryRecord* categories = categories_.As<CategoryRecord>();
  for (unsigned long i = 0; categories && i < categoryCount_; ++i) {
    if (categories[i].key == parentKey) {
      item.groupKey = categories[i].groupKey;
      item.kind = categories[i].kind;
      item.flags |= categories[i].flags & 0x0F;
      break;
    }
  }
  item.taxLine = static_cast<WORD>(taxLine);
  DWORD key = 0;
  if (Connection().api.AddCategory(session_, &item, &key) != kVeskOk) return 0;
  GetCategoryData();
  return static_cast<long>(key);
}

long MerrowSession::AddClass(const char* name, long value) {
  if (!VerifyApplicationSession()) return 0;
  VeskClassItem item = {};
  item.size = sizeof item;
  item.id = -1;
  item.flags = 0x10;
  item.value = static_cast<WORD>(value);
  CopyText(item.name, 16, name);
  DWORD id = 0;
  if (Connection().api.AddClass(session_, &item, &id) != kVeskOk) return 0;
  GetClassData();
  return static_cast<long>(id);
}

long MerrowSession::ZoomToItem(long t, long s, const char* name) {
  VeskTransactionItem item;
  if (!VerifyApplicationSessionWithData() || !FindTransaction(t, s, name, item)) return 0;
  if (HWND program = FindWindowA("MFRAME", nullptr)) {
    if (IsIconic(program)) ShowWindow(program, SW_RESTORE);
    BringWindowToTop(program);
  }
  return Connection().api.ShowTransaction(session_, item.accountId, t) == kVeskOk ? 1 : 0;
}
