#pragma once
// The personal-finance program's session (kind 0): the connection library
// bound by ordinal and opened with a challenge and its response, the
// program's lists as records, the write-backs, and the period's transactions
// as data records.
#include <windows.h>

#include <vector>

#include "bridge/BridgeRecords.h"
#include "bridge/BridgeSupport.h"
#include "bridge/MerrowRecords.h"
#include "bridge/TaxSession.h"
#include "bridge/VeskInterface.h"

// The connection library's functions, resolved by ordinal.
struct VeskApi {
#define VESK_POINTER(ordinal, name, params) WORD(VESK_CALL* name) params = nullptr;
  VESK_FUNCTIONS(VESK_POINTER)
#undef VESK_POINTER
};

// Where the personal-finance program is installed: WIN.INI [Merrow]
// ProgramPath holds the full path of its main file; VESK32.DLL is loaded from
// that file's folder by full path. False when the setting is missing or not
// an absolute path.
bool MerrowInstallFile(const char* name, char* path, size_t size);

class MerrowSession : public TaxSession {
 public:
  MerrowSession() = default;
  ~MerrowSession() override;

  long OpenTaxSession(long version, long instance, long window) override;
  void CloseTaxSession() override;
  long OpenApplicationSession(HWND owner, const char* dataFile) override;
  long CloseApplicationSession() override;
  long GetStatus() override { return 1; }
  long GetModificationTime(long value) override;
  long GetCreateTime() override;
  long GetApplicationFileName(char* buffer) override;
  void* GetApplicationData(long day1, long month1, long year1, long day2, long month2,
                           long year2) override;
  void* GetAccountData() override;
  void* GetCategoryData() override;
  void* GetClassData() override;
  long SetSCDNumForCategory(long key, long taxLine) override;
  long SetCategoryForTransaction(long transaction, long category, long split,
                                 const char* accountName) override;
  long SetClassForTransaction(long transaction, long classId, long split,
                              const char* accountName) override;
  long AddCategory(const char* name, long taxLine, long parentKey) override;
  long AddClass(const char* name, long value) override;
  long ApplicationIsStillRunning() override;
  long VerifyTaxSession() override { return open_ ? 1 : 0; }
  long VerifyApplicationSession() override;
  long VerifyApplicationSessionWithData() override;
  long GetTransactionCount() override { return static_cast<long>(dataCount_); }
  long GetAccountCount() override { return static_cast<long>(accountCount_); }
  long GetCategoryCount() override { return static_cast<long>(categoryCount_); }
  long GetClassCount() override { return classCount_; }
  long ZoomToItem(long transaction, long split, const char* accountName) override;
  long GetCashOrAccrual() override { return 0; }
  long SetCashOrAccrual(long) override { return 0; }
  long UpdateMaps(const char*) override { return 0; }
  long DidImportIn1994() override { return 0; }
  long MergeAndUpdate() override { return 0; }
  long ReMapSCD(long oldLine, long newLine) override;
  long VerifyFormSetInfo(const char*, char*, long) override { return 1; }

 private:
  // Copies the items of a list the connection opens; false on a failed status
  // (status then holds it).
  template <class Item>
  bool ReadList(WORD(VESK_CALL* open)(DWORD, DWORD*), std::vector<Item>& items, WORD& status);
  void FreeTransactionList();
  void FreeArrays();
  MerrowLists Lists() const;
  // Steps through the open transaction list for transaction t, split s, of the
  // account named name.
  bool FindTransaction(long t, long s, const char* name, VeskTransactionItem& item);

  DWORD session_ = 0;
  long version_ = 0;
  bool open_ = false;
  bool dataFileOpen_ = false;
  RecordBlock data_, accounts_, categories_, classes_;
  unsigned long dataCount_ = 0, accountCount_ = 0, categoryCount_ = 0;
  long classCount_ = -1;
  std::vector<VeskSecurityItem> securities_;
  DWORD transactionList_ = 0;
  bool haveTransactionList_ = false;
  unsigned long transactionCount_ = 0;
};
