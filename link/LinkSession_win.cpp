#include "link/LinkSession.h"

#include <cstring>
#include <new>

const char LinkSession::kPersonalLinesFile[] = "PFLINES.TXT";
const char LinkSession::kPersonalDescriptionsFile[] = "PFDESC.TXT";
const char LinkSession::kAccountingLinesFile[] = "ACLINES.TXT";
const char LinkSession::kAccountingDescriptionsFile[] = "ACDESC.TXT";
const char LinkSession::kCatalogueMessage[] =
    "The list of tax lines could not be read from %1. Reinstall the program to restore these "
    "files.";
const char LinkSession::kAccountingLabel[] = "Account";
const LinkDate LinkSession::kDefaultStart = {1, 1, 2025};
const LinkDate LinkSession::kDefaultEnd = {31, 12, 2025};

namespace {

void BoxNotice(HWND owner, const char* text, UINT style) { MessageBoxA(owner, text, "taxdesk", style); }

LinkSession::Notice g_notice = &BoxNotice;

std::string FieldText(const char* field, size_t width) {
  size_t n = 0;
  while (n < width && field[n]) ++n;
  return std::string(field, n);
}

}  // namespace

void LinkSession::SetNotice(Notice notice) { g_notice = notice ? notice : &BoxNotice; }

LinkCategory::LinkCategory(const CategoryRecord& record, int32_t kind)
    : groupKey(static_cast<uint16_t>(record.groupKey)),
      key(static_cast<uint16_t>(record.key)),
      taxLine(static_cast<uint16_t>(record.taxLine)),
      name(FieldText(record.name, sizeof record.name)) {
  if (kind != LinkSession::kAccounting) taxLine = static_cast<uint16_t>(taxLine >> 4);
}

LinkClass::LinkClass(const ClassRecord& record)
    : id_(static_cast<uint16_t>(record.id)),
      value_(static_cast<uint16_t>(record.value)),
      name_(FieldText(record.name, sizeof record.name)) {}

LinkSession::LinkSession(int32_t kind, const std::string& formCode, uint16_t programVersion)
    : CategoryTotals(kind == kAccounting ? 1 : 0),
      owner_(GetActiveWindow()),
      kind_(kind),
      formCode_(formCode),
      programVersion_(programVersion) {
  bridge_.reset(new (std::nothrow) BridgeLibrary());
  if (bridge_) modificationTime_ = static_cast<uint32_t>(bridge_->GetModificationTime(97));
  if (kind != kNoDefaultPeriod) {
    start_ = kDefaultStart;
    end_ = kDefaultEnd;
  }
}

LinkSession::~LinkSession() = default;

StatusCode LinkSession::Open() {
  if (!bridge_) return kStatusNoSession;
  if (bridge_->VerifyTaxSession()) return kStatusOk;
  long opened = bridge_->OpenTaxSession(kind_, programVersion_,
                                        reinterpret_cast<long>(GetModuleHandleA(nullptr)),
                                        reinterpret_cast<long>(GetActiveWindow()));
  return opened ? StatusCode(kStatusOk) : StatusCode(kStatusNoSession);
}

StatusCode LinkSession::OpenApplication(const std::string& dataFileName) {
  StatusCode status = Open();
  if (status) return status;
  if (bridge_ && !bridge_->VerifyApplicationSession()) {
    const char* name = dataFileName.empty() ? nullptr : dataFileName.c_str();
    if (!bridge_->OpenApplicationSession(owner_, name)) return kStatusNoSession;
  }
  return kStatusOk;
}

void LinkSession::CloseApplication() {
  if (!bridge_) return;
  for (int i = 0; i < 2 && bridge_->VerifyApplicationSession(); ++i) {
    bridge_->CloseApplicationSession();
  }
}

void LinkSession::Close() {
  if (!bridge_ || !bridge_->VerifyTaxSession()) return;
  CloseApplication();
  bridge_->CloseTaxSession();
}

int LinkSession::Import() {
  if (!LoadTaxLineTable() || !LoadCategories()) return 0;
  if (kind_ == kPersonal && !LoadClasses()) return 0;
  return LoadTransactions();
}

int LinkSession::Reload() {
  categories_.clear();
  classes_.clear();
  Clear();
  if (!table_ && !LoadTaxLineTable()) return 0;
  if (!LoadCategories()) return 0;
  if (kind_ == kPersonal && !LoadClasses()) return 0;
  return LoadTransactions();
}

std::string LinkSession::ProgramFolder() {
  char path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n < MAX_PATH ? n : MAX_PATH);
  size_t slash = folder.find_last_of('\\');
  folder.resize(slash == std::string::npos ? 0 : slash + 1);
  return folder;
}

int LinkSession::LoadTaxLineTable() {
  if (!bridge_) return 0;
  table_.reset();
  const char* first = kind_ == kPersonal ? kPersonalLinesFile : kAccountingLinesFile;
  const char* second = kind_ == kPersonal ? kPersonalDescriptionsFile : kAccountingDescriptionsFile;
  std::string folder = ProgramFolder();
  StatusCode status = 0;
  if (kind_ == kPersonal) {
    table_.reset(new (std::nothrow) TaxLineTable(&status, folder + first, folder + second));
  } else {
    table_.reset(
        new (std::nothrow) TaxLineTable(&status, folder + first, folder + second, formCode_));
    if (table_) table_->SetLabel(kAccountingLabel);
  }
  if (table_ && !status) return 1;
  std::string names = std::string(first) + " and " + second;
  std::string text = kCatalogueMessage;
  size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, names);
  g_notice(owner_, text.c_str(), MB_ICONEXCLAMATION);
  return 0;
}

int LinkSession::LoadCategories() {
  if (!bridge_) return 0;
  const unsigned char* data = static_cast<const unsigned char*>(bridge_->GetCategoryData());
  if (!data) return 0;
  long n = bridge_->GetCategoryCount();
  for (long i = 0; i < n; ++i) {
    CategoryRecord record;
    std::memcpy(&record, data + i * sizeof(CategoryRecord), sizeof record);
    categories_.emplace_back(record, kind_);
  }
  return 1;
}

int LinkSession::LoadClasses() {
  if (!bridge_) return 0;
  const unsigned char* data = static_cast<const unsigned char*>(bridge_->GetClassData());
  long n = bridge_->GetClassCount();
  if (!data) return n < 0 ? 0 : 1;
  for (long i = 0; i < n; ++i) {
    ClassRecord record;
    std::memcpy(&record, data + i * sizeof(ClassRecord), sizeof record);
    classes_.emplace_back(record);
  }
  return 1;
}

const DataRecord* LinkSession::FetchData() {
  if (!bridge_) return nullptr;
  long offset = kind_ == kAccounting ? 1900 : 0;
  auto word = [](long v) { return static_cast<long>(static_cast<int16_t>(v)); };
  return static_cast<const DataRecord*>(bridge_->GetApplicationData(
      word(start_.day), word(start_.month), word(start_.year - offset), word(end_.day),
      word(end_.month), word(end_.year - offset)));
}

int LinkSession::LoadTransactions() {
  if (!bridge_) return 0;
  const unsigned char* data = reinterpret_cast<const unsigned char*>(FetchData());
  if (!data || !table_) return 0;
  long n = bridge_->GetTransactionCount();
  int32_t recordKind = kind_ == kAccounting ? ImportedRecord::kKindAccounting
                                            : ImportedRecord::kKindPersonal;
  for (long i = 0; i < n; ++i) {
    DataRecord raw;
    std::memcpy(&raw, data + i * sizeof(DataRecord), sizeof raw);
    if (kind_ != kAccounting && raw.kind == 0) continue;
    ImportedRecord record(raw, FindClassName(static_cast<uint16_t>(raw.classId)), recordKind,
                          table_.get());
    table_->SectionName(record.taxLine, record.sectionName);
    table_->LineName(record.taxLine, record.lineName);
    Add(record);
  }
  return 1;
}

long LinkSession::SetTaxLineForCategory(uint16_t category, uint16_t taxLine) {
  if (!bridge_) return 0;
  if (kind_ == kAccounting) return bridge_->SetSCDNumForCategory(category, taxLine);
  if (taxLine >= ImportedRecord::kPersonalLineLimit) return 0;
  return bridge_->SetSCDNumForCategory(category, static_cast<uint16_t>(taxLine << 4));
}

long LinkSession::ReMapTaxLine(uint16_t line) {
  if (!bridge_) return 0;
  long passed = kind_ == kAccounting ? line : static_cast<long>(line) << 4;
  return bridge_->ReMapSCD(passed, 0);
}

long LinkSession::ReMapSCD(long oldLine, long newLine) {
  return bridge_ ? bridge_->ReMapSCD(oldLine, newLine) : 0;
}

long LinkSession::SetCategoryForTransaction(uint16_t transaction, uint16_t category,
                                            uint16_t splitIndex, const char* accountName) {
  return bridge_ ? bridge_->SetCategoryForTransaction(transaction, category, splitIndex,
                                                      accountName)
                 : 0;
}

long LinkSession::SetClassForTransaction(uint16_t transaction, long classId, long splitIndex,
                                         const char* accountName) {
  return bridge_ ? bridge_->SetClassForTransaction(transaction, classId, splitIndex, accountName)
                 : 0;
}

int16_t LinkSession::AddCategory(const std::string& name, uint16_t value, long parent) {
  if (!bridge_ || name.size() >= kCategoryNameBytes) return 0;
  char buffer[kCategoryNameBytes] = {};
  std::memcpy(buffer, name.data(), name.size());
  return static_cast<int16_t>(
      bridge_->AddCategory(buffer, static_cast<uint16_t>(value << 4), parent));
}

int16_t LinkSession::AddClass(const std::string& name, long value) {
  if (!bridge_ || name.size() >= kClassNameBytes) return 0;
  char buffer[kClassNameBytes] = {};
  std::memcpy(buffer, name.data(), name.size());
  return static_cast<int16_t>(bridge_->AddClass(buffer, value));
}

long LinkSession::GetCashOrAccrual() { return bridge_ ? bridge_->GetCashOrAccrual() : 0; }

long LinkSession::SetCashOrAccrual(long flag) {
  accrual_ = flag;
  return bridge_ ? bridge_->SetCashOrAccrual(flag) : 0;
}

StatusCode LinkSession::GetApplicationFileName(std::string& name) {
  if (!bridge_) return kStatusNoFileName;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kFileNameBytes + 1]);
  if (!buffer) return 0;
  std::memset(buffer.get(), 0, kFileNameBytes + 1);
  if (!bridge_->GetApplicationFileName(buffer.get())) return kStatusNoFileName;
  name.assign(buffer.get(), strnlen(buffer.get(), kFileNameBytes));
  return kStatusOk;
}

const char* LinkSession::FindClassName(uint16_t classId) const {
  if (!classId) return nullptr;
  for (const LinkClass& c : classes_) {
    if (c.Id() == classId) return c.Name().c_str();
  }
  return nullptr;
}

int LinkSession::CompareClassNames(const LinkClass& item, const std::string& key) {
  if (item.Name() == key) return 0;
  return CompareStringA(LOCALE_USER_DEFAULT, 0, item.Name().c_str(), -1, key.c_str(), -1) ==
                 CSTR_GREATER_THAN
             ? -1
             : 1;
}
