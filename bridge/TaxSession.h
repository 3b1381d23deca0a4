#pragma once
// The one abstract session behind the exports: 33 operations in the order of
// the export table (OpenTaxSession first, VerifyFormSetInfo last). The export
// layer closes a session before deleting it, except one whose open failed.
#include <windows.h>

class TaxSession {
 public:
  virtual ~TaxSession() {}
  virtual long OpenTaxSession(long a, long b, long c) = 0;
  virtual void CloseTaxSession() = 0;
  virtual long OpenApplicationSession(HWND owner, const char* dataFile) = 0;
  virtual long CloseApplicationSession() = 0;
  virtual long GetStatus() = 0;
  virtual long GetModificationTime(long value) = 0;
  virtual long GetCreateTime() = 0;
  virtual long GetApplicationFileName(char* buffer) = 0;
  virtual void* GetApplicationData(long day1, long month1, long year1, long day2, long month2,
                                   long year2) = 0;
  virtual void* GetAccountData() = 0;
  virtual void* GetCategoryData() = 0;
  virtual void* GetClassData() = 0;
  virtual long SetSCDNumForCategory(long key, long taxLine) = 0;
  virtual long SetCategoryForTransaction(long transaction, long category, long value,
                                         const char* accountName) = 0;
  virtual long SetClassForTransaction(long transaction, long classId, long value,
                                      const char* accountName) = 0;
  virtual long AddCategory(const char* name, long taxLine, long parentKey) = 0;
  virtual long AddClass(const char* name, long value) = 0;
  virtual long ApplicationIsStillRunning() = 0;
  virtual long VerifyTaxSession() = 0;
  virtual long VerifyApplicationSession() = 0;
  virtual long VerifyApplicationSessionWithData() = 0;
  virtual long GetTransactionCount() = 0;
  virtual long GetAccountCount() = 0;
  virtual long GetCategoryCount() = 0;
  virtual long GetClassCount() = 0;
  virtual long ZoomToItem(long transaction, long value, const char* accountName) = 0;
  virtual long GetCashOrAccrual() = 0;
  virtual long SetCashOrAccrual(long accrual) = 0;
  virtual long UpdateMaps(const char* mapFile) = 0;
  virtual long DidImportIn1994() = 0;
  virtual long MergeAndUpdate() = 0;
  virtual long ReMapSCD(long oldLine, long newLine) = 0;
  virtual long VerifyFormSetInfo(const char* formCode, char* text, long length) = 0;
};
