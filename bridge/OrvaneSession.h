#pragma once
// The accounting program's session (kind 1): the interface library, the link
// to the running program with its hidden agent window, the trial balance and
// chart of accounts, and the link file with the tax-line mapping.
#include <windows.h>

#include <cstdint>

#include "bridge/BridgeRecords.h"
#include "bridge/BridgeSupport.h"
#include "bridge/TaxSession.h"
#include "bridge/OrvaneRows.h"
#include "bridge/ZelInterface.h"

// The interface library's functions, resolved by name.
struct ZelApi {
#define ZEL_POINTER(result, name, params) result(ZEL_CALL* name) params = nullptr;
  ZEL_FUNCTIONS(ZEL_POINTER)
#undef ZEL_POINTER
};

// Process-wide state of the accounting link (one link per process).
struct OrvaneLink {
  HMODULE module = nullptr;
  ZelApi api;
  HWND owner = nullptr;             // owner of every error box
  bool programWasRunning = false;
  bool quitOnShutdown = false;      // the link started the program
  bool linkOpen = false;
  bool interfaceStarted = false;
  bool callbackRegistered = false;
  UINT notifyMessage = 0;
  HWND agent = nullptr;
  char companyName[MAX_PATH] = {};
  DWORD programVersion = 0;         // from ZEL_GetVersion, major in the high byte
  // Where exported account rows go while GetAccountData runs.
  OrvaneAccountRecord* exportTarget = nullptr;
  unsigned exportCapacity = 0;
  unsigned exportRow = 0;
};
OrvaneLink& TheOrvaneLink();

unsigned OrvaneMajorVersion();

// The agent window's class and notification handling.
extern const char kAgentClassName[];
bool CreateAgentWindow();
void DestroyAgentWindow();
LRESULT HandleOrvaneNotification(WPARAM wParam, LPARAM lParam);


// Shows the system message box "Orvane Connection" with the stop icon, owned
// by the link's owner window. Returns 0.
long ReportOrvaneError(const char* text);

class OrvaneSession : public TaxSession {
 public:
  OrvaneSession() = default;
  ~OrvaneSession() override;

  long OpenTaxSession(long programVersion, long, long) override;
  void CloseTaxSession() override;
  long OpenApplicationSession(HWND owner, const char* dataFile) override;
  long CloseApplicationSession() override;
  long GetStatus() override { return 1; }
  long GetModificationTime(long value) override;
  long GetCreateTime() override { return 0; }
  long GetApplicationFileName(char* buffer) override;
  void* GetApplicationData(long day1, long month1, long year1, long day2, long month2,
                           long year2) override;
  void* GetAccountData() override;
  void* GetCategoryData() override;
  void* GetClassData() override { return nullptr; }
  long SetSCDNumForCategory(long key, long taxLine) override;
  long SetCategoryForTransaction(long, long, long, const char*) override { return 0; }
  long SetClassForTransaction(long, long, long, const char*) override { return 0; }
  long AddCategory(const char*, long, long) override { return 0; }
  long AddClass(const char*, long) override { return 0; }
  long ApplicationIsStillRunning() override;
  long VerifyTaxSession() override { return loaded_ ? 1 : 0; }
  long VerifyApplicationSession() override;
  long VerifyApplicationSessionWithData() override;
  long GetTransactionCount() override { return static_cast<long>(dataCount_); }
  long GetAccountCount() override { return static_cast<long>(accountCount_); }
  long GetCategoryCount() override { return static_cast<long>(categoryCount_); }
  long GetClassCount() override { return 0; }
  long ZoomToItem(long, long, const char*) override { return 0; }
  long GetCashOrAccrual() override;
  long SetCashOrAccrual(long accrual) override;
  long UpdateMaps(const char* mapFile) override;
  long DidImportIn1994() override;
  long MergeAndUpdate() override;
  long ReMapSCD(long oldLine, long newLine) override;
  long VerifyFormSetInfo(const char* formCode, char* text, long length) override;

 private:
  // Undoes what the link set up; harmless when called again.
  void Shutdown();
  bool ProgramRuns() const;
  bool VersionCheck() const;
  void FreeArrays();
  // The link file's path: the company file's path with its extension
  // replaced by ".PMK". False when no company file is known.
  bool LinkFilePath(char* path, size_t size) const;
  int32_t LinkedTaxLine(const char* linkFile, int type, int ref) const;

  long callerVersion_ = 0;
  bool loaded_ = false;
  bool dataFileOpen_ = false;
  RecordBlock work_;
  RecordBlock data_;
  RecordBlock accounts_;
  RecordBlock categories_;
  unsigned long dataCount_ = 0;
  unsigned long accountCount_ = 0;
  unsigned long categoryCount_ = 0;
};
