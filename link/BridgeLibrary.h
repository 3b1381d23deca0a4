#pragma once
// Win32 only. BridgeLibrary: acctbridge.dll loaded by full path from the
// program folder, with one pass-through operation per export. Each call
// resolves its export by decorated name ("_Name@bytes") afresh and returns
// the export's result, or 0 when the library or the export is missing.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "foundation/DllModule.h"

// One export of the bridge: its name and the bytes of its arguments.
struct BridgeExport {
  const char* name;
  int argumentBytes;
  const char* decorated;
};

class BridgeLibrary : public DllModule {
public:
  // The library's file name (string 24376).
  static const char kFileName[];
  // The 33 exports, in export order.
  static const BridgeExport kExports[];
  static const size_t kExportCount;

  BridgeLibrary();
  // A library file of another name (tests).
  explicit BridgeLibrary(const char* fileName);

  long OpenTaxSession(long kind, long version, long instance, long window);
  long CloseTaxSession();
  long OpenApplicationSession(HWND owner, const char* dataFile);
  long CloseApplicationSession();
  long GetStatus();
  long GetModificationTime(long value);
  long GetCreateTime();
  long GetApplicationFileName(char* buffer);
  void* GetApplicationData(long day1, long month1, long year1, long day2, long month2,
                           long year2);
  void* GetAccountData();
  void* GetCategoryData();
  void* GetClassData();
  long SetSCDNumForCategory(long category, long taxLine);
  long SetCategoryForTransaction(long transaction, long category, long third, const char* data);
  long SetClassForTransaction(long transaction, long classId, long third, const char* data);
  long AddCategory(const char* name, long value, long parent);
  long AddClass(const char* name, long value);
  long ApplicationIsStillRunning();
  long VerifyTaxSession();
  long VerifyApplicationSession();
  long VerifyApplicationSessionWithData();
  long GetTransactionCount();
  long GetAccountCount();
  long GetCategoryCount();
  long GetClassCount();
  long ZoomToItem(long transaction, long second, const char* data);
  long GetCashOrAccrual();
  long SetCashOrAccrual(long accrual);
  long UpdateMaps(const char* mapFile);
  long DidImportIn1994();
  long MergeAndUpdate();
  long ReMapSCD(long oldLine, long newLine);
  long VerifyFormSetInfo(const char* formCode, char* buffer, long length);

private:
  FARPROC Export(int index) const;
};
