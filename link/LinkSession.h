#pragma once
// Win32 only. LinkSession: one working session with an outside program
// through the bridge: opens the bridge's session and the data file, loads the
// tax-line catalogue, the categories, classes and a period's data records,
// sums the records into its totals and forwards mapping changes.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/BridgeRecords.h"
#include "document/LinkSettings.h"
#include "foundation/Status.h"
#include "link/BridgeLibrary.h"
#include "link/CategoryTotals.h"
#include "link/TaxLineTable.h"

class LinkCategory {
public:
  LinkCategory() = default;
  // Personal-finance lines arrive multiplied by 16 and are divided here.
  LinkCategory(const CategoryRecord& record, int32_t kind);
  uint16_t groupKey = 0;
  uint16_t key = 0;
  uint16_t taxLine = 0;
  std::string name;
  uint16_t TaxLine() const { return taxLine; }
};

class LinkClass {
public:
  LinkClass() = default;
  explicit LinkClass(const ClassRecord& record);
  uint16_t Id() const { return id_; }
  uint16_t Value() const { return value_; }
  const std::string& Name() const { return name_; }

private:
  uint16_t id_ = 0;
  uint16_t value_ = 0;
  std::string name_;
};

class LinkSession : public CategoryTotals {
public:
  enum : int32_t { kPersonal = 0, kAccounting = 1, kNoDefaultPeriod = 2 };
  enum : StatusCode { kStatusNoSession = 25412, kStatusNoFileName = 25416 };
  enum : size_t { kCategoryNameBytes = 28, kClassNameBytes = 16, kFileNameBytes = 255 };
  // Texts of the string table the session reads.
  static const char kPersonalLinesFile[];      // 24310
  static const char kPersonalDescriptionsFile[];  // 24311
  static const char kAccountingLinesFile[];    // 24390
  static const char kAccountingDescriptionsFile[];  // 24391
  static const char kCatalogueMessage[];       // 24312, %1 the two file names
  static const char kAccountingLabel[];        // 24465
  static const LinkDate kDefaultStart;         // 24392
  static const LinkDate kDefaultEnd;           // 24393

  // How a catalogue failure reaches the user (a message box by default).
  using Notice = void (*)(HWND owner, const char* text, UINT style);
  static void SetNotice(Notice notice);

  LinkSession(int32_t kind, const std::string& formCode, uint16_t programVersion);
  ~LinkSession();
  LinkSession(const LinkSession&) = delete;
  LinkSession& operator=(const LinkSession&) = delete;

  StatusCode Open();
  StatusCode OpenApplication(const std::string& dataFileName);
  void CloseApplication();
  void Close();

  int Import();
  int Reload();
  int LoadTaxLineTable();
  int LoadCategories();
  int LoadClasses();
  int LoadTransactions();
  const DataRecord* FetchData();

  long SetTaxLineForCategory(uint16_t category, uint16_t taxLine);
  long ReMapTaxLine(uint16_t line);
  long ReMapSCD(long oldLine, long newLine);
  long SetCategoryForTransaction(uint16_t transaction, uint16_t category, uint16_t splitIndex,
                                 const char* accountName);
  long SetClassForTransaction(uint16_t transaction, long classId, long splitIndex,
                              const char* accountName);
  // 0 without calling the bridge when the name does not fit the buffer.
  int16_t AddCategory(const std::string& name, uint16_t value, long parent);
  int16_t AddClass(const std::string& name, long value);
  long GetCashOrAccrual();
  long SetCashOrAccrual(long flag);

  StatusCode GetApplicationFileName(std::string& name);
  int32_t GetKind() const { return kind_; }
  uint16_t ProgramVersion() const { return programVersion_; }
  const TaxLineTable* GetTaxLineTable() const { return table_.get(); }
  TaxLineTable* GetTaxLineTable() { return table_.get(); }
  const std::vector<LinkCategory>& Categories() const { return categories_; }
  const std::vector<LinkClass>& Classes() const { return classes_; }
  CategoryTotals& Totals() { return *this; }
  const void* CategoryData() { return bridge_ ? bridge_->GetCategoryData() : nullptr; }
  const void* ClassData() { return bridge_ ? bridge_->GetClassData() : nullptr; }
  BridgeLibrary* Bridge() { return bridge_.get(); }
  uint32_t ModificationTime() const { return modificationTime_; }
  const std::string& FormCode() const { return formCode_; }

  void SetPeriod(const LinkDate& start, const LinkDate& end) {
    start_ = start;
    end_ = end;
  }
  void GetPeriod(LinkDate& start, LinkDate& end) const {
    start = start_;
    end = end_;
  }
  const char* FindClassName(uint16_t classId) const;
  int Validate() const { return 1; }
  // -1 when the class's name sorts after key, 0 when equal, 1 otherwise.
  static int CompareClassNames(const LinkClass& item, const std::string& key);

  // The program folder with its closing backslash.
  static std::string ProgramFolder();

private:
  std::unique_ptr<BridgeLibrary> bridge_;
  std::unique_ptr<TaxLineTable> table_;
  HWND owner_ = nullptr;
  int32_t kind_ = kPersonal;
  LinkDate start_, end_;
  long accrual_ = 0;
  std::vector<LinkCategory> categories_;
  std::vector<LinkClass> classes_;
  uint32_t modificationTime_ = 0;
  std::string formCode_;
  uint16_t programVersion_ = 0;
};
