#pragma once
// acctbridge.dll loaded by full path with every export resolved by its
// decorated name.
#include <windows.h>

#include <gtest/gtest.h>

#define BRIDGE_TEST_EXPORTS(X)                                                    \
  X(long, OpenTaxSession, "_OpenTaxSession@16", (long, long, long, long))         \
  X(void, CloseTaxSession, "_CloseTaxSession@0", ())                              \
  X(long, OpenApplicationSession, "_OpenApplicationSession@8", (HWND, const char*)) \
  X(long, CloseApplicationSession, "_CloseApplicationSession@0", ())              \
  X(long, GetStatus, "_GetStatus@0", ())                                          \
  X(long, GetModificationTime, "_GetModificationTime@4", (long))                  \
  X(long, GetCreateTime, "_GetCreateTime@0", ())                                  \
  X(long, GetApplicationFileName, "_GetApplicationFileName@4", (char*))           \
  X(void*, GetApplicationData, "_GetApplicationData@24",                          \
    (long, long, long, long, long, long))                                         \
  X(void*, GetAccountData, "_GetAccountData@0", ())                               \
  X(void*, GetCategoryData, "_GetCategoryData@0", ())                             \
  X(void*, GetClassData, "_GetClassData@0", ())                                   \
  X(long, SetSCDNumForCategory, "_SetSCDNumForCategory@8", (long, long))          \
  X(long, SetCategoryForTransaction, "_SetCategoryForTransaction@16",                \
    (long, long, long, const char*))                                              \
  X(long, SetClassForTransaction, "_SetClassForTransaction@16",                      \
    (long, long, long, const char*))                                              \
  X(long, AddCategory, "_AddCategory@12", (const char*, long, long))              \
  X(long, AddClass, "_AddClass@8", (const char*, long))                           \
  X(long, ZoomToItem, "_ZoomToItem@12", (long, long, const char*))                \
  X(long, ApplicationIsStillRunning, "_ApplicationIsStillRunning@0", ())          \
  X(long, VerifyTaxSession, "_VerifyTaxSession@0", ())                            \
  X(long, VerifyApplicationSession, "_VerifyApplicationSession@0", ())            \
  X(long, VerifyApplicationSessionWithData, "_VerifyApplicationSessionWithData@0", ()) \
  X(long, GetTransactionCount, "_GetTransactionCount@0", ())                      \
  X(long, GetAccountCount, "_GetAccountCount@0", ())                              \
  X(long, GetCategoryCount, "_GetCategoryCount@0", ())                            \
  X(long, GetClassCount, "_GetClassCount@0", ())                                  \
  X(long, GetCashOrAccrual, "_GetCashOrAccrual@0", ())                            \
  X(long, SetCashOrAccrual, "_SetCashOrAccrual@4", (long))                        \
  X(long, UpdateMaps, "_UpdateMaps@4", (const char*))                             \
  X(long, DidImportIn1994, "_DidImportIn1994@0", ())                              \
  X(long, MergeAndUpdate, "_MergeAndUpdate@0", ())                                \
  X(long, ReMapSCD, "_ReMapSCD@8", (long, long))                                  \
  X(long, VerifyFormSetInfo, "_VerifyFormSetInfo@12", (const char*, char*, long))

namespace bridge_test {

struct BridgeLibrary {
#define BRIDGE_MEMBER(result, name, decorated, params) result(__stdcall* name) params = nullptr;
  BRIDGE_TEST_EXPORTS(BRIDGE_MEMBER)
#undef BRIDGE_MEMBER
  HMODULE module = nullptr;

  // Loads the library and resolves every export; false when anything is missing.
  bool Load(const char* path) {
    module = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return false;
#define BRIDGE_RESOLVE(result, name, decorated, params)                                     \
  name = reinterpret_cast<result(__stdcall*) params>(                                       \
      reinterpret_cast<void*>(GetProcAddress(module, decorated)));                          \
  if (!name) return false;
    BRIDGE_TEST_EXPORTS(BRIDGE_RESOLVE)
#undef BRIDGE_RESOLVE
    return true;
  }
  void Unload() {
    if (module) FreeLibrary(module);
    module = nullptr;
  }
};

}  // namespace bridge_test
