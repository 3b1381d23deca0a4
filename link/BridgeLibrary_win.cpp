#include "link/BridgeLibrary.h"

#include <utility>

const char BridgeLibrary::kFileName[] = "acctbridge.dll";

#define BRIDGE_EXPORT(name, bytes) {#name, bytes, "_" #name "@" #bytes}
const BridgeExport BridgeLibrary::kExports[] = {
    BRIDGE_EXPORT(OpenTaxSession, 16),
    BRIDGE_EXPORT(CloseTaxSession, 0),
    BRIDGE_EXPORT(OpenApplicationSession, 8),
    BRIDGE_EXPORT(CloseApplicationSession, 0),
    BRIDGE_EXPORT(GetStatus, 0),
    BRIDGE_EXPORT(GetModificationTime, 4),
    BRIDGE_EXPORT(GetCreateTime, 0),
    BRIDGE_EXPORT(GetApplicationFileName, 4),
    BRIDGE_EXPORT(GetApplicationData, 24),
    BRIDGE_EXPORT(GetAccountData, 0),
    BRIDGE_EXPORT(GetCategoryData, 0),
    BRIDGE_EXPORT(GetClassData, 0),
    BRIDGE_EXPORT(SetSCDNumForCategory, 8),
    BRIDGE_EXPORT(SetCategoryForTransaction, 16),
    BRIDGE_EXPORT(SetClassForTransaction, 16),
    BRIDGE_EXPORT(AddCategory, 12),
    BRIDGE_EXPORT(AddClass, 8),
    BRIDGE_EXPORT(ApplicationIsStillRunning, 0),
    BRIDGE_EXPORT(VerifyTaxSession, 0),
    BRIDGE_EXPORT(VerifyApplicationSession, 0),
    BRIDGE_EXPORT(VerifyApplicationSessionWithData, 0),
    BRIDGE_EXPORT(GetTransactionCount, 0),
    BRIDGE_EXPORT(GetAccountCount, 0),
    BRIDGE_EXPORT(GetCategoryCount, 0),
    BRIDGE_EXPORT(GetClassCount, 0),
    BRIDGE_EXPORT(ZoomToItem, 12),
    BRIDGE_EXPORT(GetCashOrAccrual, 0),
    BRIDGE_EXPORT(SetCashOrAccrual, 4),
    BRIDGE_EXPORT(UpdateMaps, 4),
    BRIDGE_EXPORT(DidImportIn1994, 0),
    BRIDGE_EXPORT(MergeAndUpdate, 0),
    BRIDGE_EXPORT(ReMapSCD, 8),
    BRIDGE_EXPORT(VerifyFormSetInfo, 12),
};
#undef BRIDGE_EXPORT
const size_t BridgeLibrary::kExportCount = sizeof kExports / sizeof kExports[0];

namespace {

enum ExportIndex {
  kOpenTaxSession, kCloseTaxSession, kOpenApplicationSession, kCloseApplicationSession,
  kGetStatus, kGetModificationTime, kGetCreateTime, kGetApplicationFileName,
  kGetApplicationData, kGetAccountData, kGetCategoryData, kGetClassData,
  kSetSCDNumForCategory, kSetCategoryForTransaction, kSetClassForTransaction, kAddCategory,
  kAddClass, kApplicationIsStillRunning, kVerifyTaxSession, kVerifyApplicationSession,
  kVerifyApplicationSessionWithData, kGetTransactionCount, kGetAccountCount,
  kGetCategoryCount, kGetClassCount, kZoomToItem, kGetCashOrAccrual, kSetCashOrAccrual,
  kUpdateMaps, kDidImportIn1994, kMergeAndUpdate, kReMapSCD, kVerifyFormSetInfo,
};

TextString NameText(const char* name) {
  StatusCode status = 0;
  return TextString(&status, name);
}

// Calls the export at index as Fn, or answers 0 when it is missing.
template <class Fn, class... Args>
auto Call(FARPROC proc, Args... args) -> decltype(std::declval<Fn>()(args...)) {
  using Result = decltype(std::declval<Fn>()(args...));
  if (!proc) return Result();
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc))(args...);
}

using L0 = long(__stdcall*)();
using L1 = long(__stdcall*)(long);
using L2 = long(__stdcall*)(long, long);
using P0 = void*(__stdcall*)();

}  // namespace

BridgeLibrary::BridgeLibrary() : DllModule(NameText(kFileName), 0) {}

BridgeLibrary::BridgeLibrary(const char* fileName) : DllModule(NameText(fileName), 0) {}

FARPROC BridgeLibrary::Export(int index) const { return ProcAddress(kExports[index].decorated); }

long BridgeLibrary::OpenTaxSession(long kind, long version, long instance, long window) {
  return Call<long(__stdcall*)(long, long, long, long)>(Export(kOpenTaxSession), kind, version,
                                                       instance, window);
}
long BridgeLibrary::CloseTaxSession() {
  FARPROC proc = Export(kCloseTaxSession);
  if (proc) reinterpret_cast<void(__stdcall*)()>(reinterpret_cast<void*>(proc))();
  return 0;
}
long BridgeLibrary::OpenApplicationSession(HWND owner, const char* dataFile) {
  return Call<long(__stdcall*)(HWND, const char*)>(Export(kOpenApplicationSession), owner,
                                                   dataFile);
}
long BridgeLibrary::CloseApplicationSession() { return Call<L0>(Export(kCloseApplicationSession)); }
long BridgeLibrary::GetStatus() { return Call<L0>(Export(kGetStatus)); }
long BridgeLibrary::GetModificationTime(long value) {
  return Call<L1>(Export(kGetModificationTime), value);
}
long BridgeLibrary::GetCreateTime() { return Call<L0>(Export(kGetCreateTime)); }
long BridgeLibrary::GetApplicationFileName(char* buffer) {
  return Call<long(__stdcall*)(char*)>(Export(kGetApplicationFileName), buffer);
}
void* BridgeLibrary::GetApplicationData(long day1, long month1, long year1, long day2,
                                        long month2, long year2) {
  return Call<void*(__stdcall*)(long, long, long, long, long, long)>(
      Export(kGetApplicationData), day1, month1, year1, day2, month2, year2);
}
void* BridgeLibrary::GetAccountData() { return Call<P0>(Export(kGetAccountData)); }
void* BridgeLibrary::GetCategoryData() { return Call<P0>(Export(kGetCategoryData)); }
void* BridgeLibrary::GetClassData() { return Call<P0>(Export(kGetClassData)); }
long BridgeLibrary::SetSCDNumForCategory(long category, long taxLine) {
  return Call<L2>(Export(kSetSCDNumForCategory), category, taxLine);
}
long BridgeLibrary::SetCategoryForTransaction(long transaction, long category, long third,
                                              const char* data) {
  return Call<long(__stdcall*)(long, long, long, const char*)>(
      Export(kSetCategoryForTransaction), transaction, category, third, data);
}
long BridgeLibrary::SetClassForTransaction(long transaction, long classId, long third,
                                           const char* data) {
  return Call<long(__stdcall*)(long, long, long, const char*)>(Export(kSetClassForTransaction),
                                                               transaction, classId, third, data);
}
long BridgeLibrary::AddCategory(const char* name, long value, long parent) {
  return Call<long(__stdcall*)(const char*, long, long)>(Export(kAddCategory), name, value,
                                                         parent);
}
long BridgeLibrary::AddClass(const char* name, long value) {
  return Call<long(__stdcall*)(const char*, long)>(Export(kAddClass), name, value);
}
long BridgeLibrary::ApplicationIsStillRunning() {
  return Call<L0>(Export(kApplicationIsStillRunning));
}
long BridgeLibrary::VerifyTaxSession() { return Call<L0>(Export(kVerifyTaxSession)); }
long BridgeLibrary::VerifyApplicationSession() {
  return Call<L0>(Export(kVerifyApplicationSession));
}
long BridgeLibrary::VerifyApplicationSessionWithData() {
  return Call<L0>(Export(kVerifyApplicationSessionWithData));
}
long BridgeLibrary::GetTransactionCount() { return Call<L0>(Export(kGetTransactionCount)); }
long BridgeLibrary::GetAccountCount() { return Call<L0>(Export(kGetAccountCount)); }
long BridgeLibrary::GetCategoryCount() { return Call<L0>(Export(kGetCategoryCount)); }
long BridgeLibrary::GetClassCount() { return Call<L0>(Export(kGetClassCount)); }
long BridgeLibrary::ZoomToItem(long transaction, long second, const char* data) {
  return Call<long(__stdcall*)(long, long, const char*)>(Export(kZoomToItem), transaction,
                                                         second, data);
}
long BridgeLibrary::GetCashOrAccrual() { return Call<L0>(Export(kGetCashOrAccrual)); }
long BridgeLibrary::SetCashOrAccrual(long accrual) {
  return Call<L1>(Export(kSetCashOrAccrual), accrual);
}
long BridgeLibrary::UpdateMaps(const char* mapFile) {
  return Call<long(__stdcall*)(const char*)>(Export(kUpdateMaps), mapFile);
}
long BridgeLibrary::DidImportIn1994() { return Call<L0>(Export(kDidImportIn1994)); }
long BridgeLibrary::MergeAndUpdate() { return Call<L0>(Export(kMergeAndUpdate)); }
long BridgeLibrary::ReMapSCD(long oldLine, long newLine) {
  return Call<L2>(Export(kReMapSCD), oldLine, newLine);
}
long BridgeLibrary::VerifyFormSetInfo(const char* formCode, char* buffer, long length) {
  return Call<long(__stdcall*)(const char*, char*, long)>(Export(kVerifyFormSetInfo), formCode,
                                                          buffer, length);
}
