// The export layer: one current session, created by kind, and 33 plain
// functions that pass their arguments to it or answer their no-session value.
#include <new>

#include "bridge/BridgeApi.h"
#include "bridge/BridgeSupport.h"
#include "bridge/MerrowSession.h"
#include "bridge/OrvaneSession.h"
#include "bridge/TaxSession.h"

namespace {

TaxSession* g_session = nullptr;

void EndSession() {
  if (!g_session) return;
  g_session->CloseTaxSession();
  delete g_session;
  g_session = nullptr;
}

TaxSession* MakeSession(long kind) {
  switch (kind) {
    case 0:
      return new (std::nothrow) MerrowSession();
    case 1:
      return new (std::nothrow) OrvaneSession();
    default:
      return nullptr;
  }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    SetBridgeInstance(instance);
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    // Unloaded while a link was open: its window procedure lives here.
    DestroyAgentWindow();
  }
  return TRUE;
}

#define WITH_SESSION(fallback, call) return g_session ? g_session->call : (fallback)

long BRIDGE_CALL OpenTaxSession(long kind, long a, long b, long c) {
  EndSession();
  TaxSession* session = MakeSession(kind);
  if (!session) return 0;
  if (!session->OpenTaxSession(a, b, c)) {
    delete session;
    return 0;
  }
  g_session = session;
  return 1;
}

void BRIDGE_CALL CloseTaxSession(void) {
  EndSession();
}

long BRIDGE_CALL OpenApplicationSession(HWND owner, const char* dataFile) {
  WITH_SESSION(0, OpenApplicationSession(owner, dataFile));
}
long BRIDGE_CALL CloseApplicationSession(void) {
  WITH_SESSION(0, CloseApplicationSession());
}
long BRIDGE_CALL GetStatus(void) {
  WITH_SESSION(0, GetStatus());
}
long BRIDGE_CALL GetModificationTime(long value) {
  WITH_SESSION(0, GetModificationTime(value));
}
long BRIDGE_CALL GetCreateTime(void) {
  WITH_SESSION(0, GetCreateTime());
}
long BRIDGE_CALL GetApplicationFileName(char* buffer) {
  if (!g_session) {
    if (buffer) buffer[0] = '\0';
    return 0;
  }
  return g_session->GetApplicationFileName(buffer);
}
void* BRIDGE_CALL GetApplicationData(long day1, long month1, long year1, long day2, long month2,
                                     long year2) {
  WITH_SESSION(nullptr, GetApplicationData(day1, month1, year1, day2, month2, year2));
}
void* BRIDGE_CALL GetAccountData(void) {
  WITH_SESSION(nullptr, GetAccountData());
}
void* BRIDGE_CALL GetCategoryData(void) {
  WITH_SESSION(nullptr, GetCategoryData());
}
void* BRIDGE_CALL GetClassData(void) {
  WITH_SESSION(nullptr, GetClassData());
}
long BRIDGE_CALL SetSCDNumForCategory(long key, long taxLine) {
  WITH_SESSION(0, SetSCDNumForCategory(key, taxLine & 0xFFFF));
}
long BRIDGE_CALL SetCategoryForTransaction(long transaction, long category, long value,
                                           const char* accountName) {
  WITH_SESSION(0, SetCategoryForTransaction(transaction, category, value, accountName));
}
long BRIDGE_CALL SetClassForTransaction(long transaction, long classId, long value,
                                        const char* accountName) {
  WITH_SESSION(0, SetClassForTransaction(transaction, classId & 0xFFFF, value, accountName));
}
long BRIDGE_CALL AddCategory(const char* name, long taxLine, long parentKey) {
  WITH_SESSION(0, AddCategory(name, taxLine, parentKey));
}
long BRIDGE_CALL AddClass(const char* name, long value) {
  WITH_SESSION(0, AddClass(name, value));
}
long BRIDGE_CALL ApplicationIsStillRunning(void) {
  WITH_SESSION(0, ApplicationIsStillRunning());
}
long BRIDGE_CALL VerifyTaxSession(void) {
  WITH_SESSION(0, VerifyTaxSession());
}
long BRIDGE_CALL VerifyApplicationSession(void) {
  WITH_SESSION(0, VerifyApplicationSession());
}
long BRIDGE_CALL VerifyApplicationSessionWithData(void) {
  WITH_SESSION(0, VerifyApplicationSessionWithData());
}
long BRIDGE_CALL GetTransactionCount(void) {
  WITH_SESSION(0, GetTransactionCount());
}
long BRIDGE_CALL GetAccountCount(void) {
  WITH_SESSION(0, GetAccountCount());
}
long BRIDGE_CALL GetCategoryCount(void) {
  WITH_SESSION(0, GetCategoryCount());
}
long BRIDGE_CALL GetClassCount(void) {
  WITH_SESSION(0, GetClassCount());
}
long BRIDGE_CALL ZoomToItem(long transaction, long value, const char* accountName) {
  WITH_SESSION(0, ZoomToItem(transaction, value, accountName));
}
long BRIDGE_CALL GetCashOrAccrual(void) {
  WITH_SESSION(1, GetCashOrAccrual());
}
long BRIDGE_CALL SetCashOrAccrual(long accrual) {
  WITH_SESSION(0, SetCashOrAccrual(accrual));
}
long BRIDGE_CALL UpdateMaps(const char* mapFile) {
  WITH_SESSION(0, UpdateMaps(mapFile));
}
long BRIDGE_CALL DidImportIn1994(void) {
  WITH_SESSION(0, DidImportIn1994());
}
long BRIDGE_CALL MergeAndUpdate(void) {
  WITH_SESSION(0, MergeAndUpdate());
}
long BRIDGE_CALL ReMapSCD(long oldLine, long newLine) {
  WITH_SESSION(0, ReMapSCD(oldLine, newLine));
}
long BRIDGE_CALL VerifyFormSetInfo(const char* formCode, char* text, long length) {
  WITH_SESSION(0, VerifyFormSetInfo(formCode, text, length));
}
