// The export table of acctbridge.dll and the answers of every export while no
// session exists.
#include <gtest/gtest.h>

#include <algorithm>

#include "bridge/tests/BridgeTestSupport.h"

namespace {

using bridge_test::ExportEntry;

// Pins the binary interface of the DLL to one table, whose rows hold a decorated name, an argument
// count and the result expected without a session. One test compares the table with the export
// directory read from the file. The fixture tests load the DLL, look names up and call them
// through casts to stdcall function types. Row order matters, because a row's index plus one is
// its expected ordinal.
const long kNoResult = -12345;  // the export returns nothing

struct Export {
  const char* name;  // decorated
  // Agrees with the name's suffix, which counts bytes: @24 is six arguments of 4 bytes.
  int args;
  long noSession;
};

// In alphabetical order: the ordinals are 1 to 33 in this order.
const Export kExports[] = {
    {"_AddCategory@12", 3, 0},
    {"_AddClass@8", 2, 0},
    {"_ApplicationIsStillRunning@0", 0, 0},
    {"_CloseApplicationSession@0", 0, 0},
    {"_CloseTaxSession@0", 0, kNoResult},
    {"_DidImportIn1994@0", 0, 0},
    {"_GetAccountCount@0", 0, 0},
    {"_GetAccountData@0", 0, 0},
    {"_GetApplicationData@24", 6, 0},
    {"_GetApplicationFileName@4", 1, 0},
    {"_GetCashOrAccrual@0", 0, 1},
    {"_GetCategoryCount@0", 0, 0},
    {"_GetCategoryData@0", 0, 0},
    {"_GetClassCount@0", 0, 0},
    {"_GetClassData@0", 0, 0},
    {"_GetCreateTime@0", 0, 0},
    {"_GetModificationTime@4", 1, 0},
    {"_GetStatus@0", 0, 0},
    {"_GetTransactionCount@0", 0, 0},
    {"_MergeAndUpdate@0", 0, 0},
    {"_OpenApplicationSession@8", 2, 0},
    {"_OpenTaxSession@16", 4, 0},
    {"_ReMapSCD@8", 2, 0},
    {"_SetCashOrAccrual@4", 1, 0},
    {"_SetCategoryForTransaction@16", 4, 0},
    {"_SetClassForTransaction@16", 4, 0},
    {"_SetSCDNumForCategory@8", 2, 0},
    {"_UpdateMaps@4", 1, 0},
    {"_VerifyApplicationSession@0", 0, 0},
    {"_VerifyApplicationSessionWithData@0", 0, 0},
    {"_VerifyFormSetInfo@12", 3, 0},
    {"_VerifyTaxSession@0", 0, 0},
    {"_ZoomToItem@12", 3, 0},
};

// Calls a stdcall export with args 32-bit arguments, each arg.
long CallWith(FARPROC f, int args, long arg) {
  // A stdcall function removes its own arguments from the stack, so the cast must have exactly the
  // export's argument count or the stack pointer is wrong after the call. No row has five
  // arguments, hence no such case.
  switch (args) {
    case 0: return reinterpret_cast<long(__stdcall*)()>(reinterpret_cast<void*>(f))();
    case 1: return reinterpret_cast<long(__stdcall*)(long)>(reinterpret_cast<void*>(f))(arg);
    case 2: return reinterpret_cast<long(__stdcall*)(long, long)>(reinterpret_cast<void*>(f))(arg, arg);
    case 3: return reinterpret_cast<long(__stdcall*)(long, long, long)>(reinterpret_cast<void*>(f))(arg, arg, arg);
    case 4:
      return reinterpret_cast<long(__stdcall*)(long, long, long, long)>(reinterpret_cast<void*>(f))(arg, arg, arg, arg);
    case 6:
      return reinterpret_cast<long(__stdcall*)(long, long, long, long, long, long)>(reinterpret_cast<void*>(f))(
          arg, arg, arg, arg, arg, arg);
    default: ADD_FAILURE() << "no call form for " << args << " arguments"; return -1;
  }
}

class ExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With this flag Windows looks for the DLL's own dependencies in the DLL's folder instead of
    // the test program's.
    module_ = LoadLibraryExA(TD_ACCTBRIDGE_DLL, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module_, nullptr) << TD_ACCTBRIDGE_DLL << " error " << GetLastError();
  }
  void TearDown() override {
    // TearDown runs even after a failed SetUp, when the handle is still null.
    if (module_) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
};

TEST(ExportTable, ListsExactlyTheDecoratedNamesWithAlphabeticalOrdinals) {
  std::vector<ExportEntry> table;
  unsigned functions = 0;
  ASSERT_TRUE(bridge_test::ReadExportTable(TD_ACCTBRIDGE_DLL, table, functions));
  EXPECT_EQ(functions, 33u);
  // Must stop the test on a mismatch, since the loop uses the same index for both tables.
  ASSERT_EQ(table.size(), 33u);
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(kExports[i].name);
    EXPECT_EQ(table[i].name, kExports[i].name);
    EXPECT_EQ(table[i].ordinal, i + 1);
  }
  auto open = std::find_if(table.begin(), table.end(),
                           [](const ExportEntry& e) { return e.name == "_OpenTaxSession@16"; });
  ASSERT_NE(open, table.end());
  // Written as a number so that this ordinal does not depend on the row order above.
  EXPECT_EQ(open->ordinal, 22u);
}

TEST_F(ExportsTest, EveryDecoratedNameResolvesAndNoOtherFormDoes) {
  for (const Export& e : kExports) {
    SCOPED_TRACE(e.name);
    EXPECT_NE(GetProcAddress(module_, e.name), nullptr);
    // Strips the name in two steps: _AddClass@8 is tried as AddClass@8 and then as AddClass, and
    // neither may resolve.
    std::string plain(e.name + 1);
    EXPECT_EQ(GetProcAddress(module_, plain.c_str()), nullptr) << plain;
    plain = plain.substr(0, plain.find('@'));
    EXPECT_EQ(GetProcAddress(module_, plain.c_str()), nullptr) << plain;
  }
}

TEST_F(ExportsTest, WithoutASessionEachExportGivesItsDefault) {
  for (const Export& e : kExports) {
    std::string name = e.name;
    // Zero is a valid session kind, so calling the first with zeros could open a session; the
    // second fills a caller's buffer and has its own test.
    if (name == "_OpenTaxSession@16" || name == "_GetApplicationFileName@4") continue;
    SCOPED_TRACE(e.name);
    FARPROC f = GetProcAddress(module_, e.name);
    ASSERT_NE(f, nullptr);
    long result = CallWith(f, e.args, 0);
    // An export without a result leaves an arbitrary value in the return register, so it is called
    // but not compared.
    if (e.noSession != kNoResult) {
      EXPECT_EQ(result, e.noSession);
    }
  }
}

TEST_F(ExportsTest, FileNameWithoutASessionIsEmpty) {
  auto getName = reinterpret_cast<long(__stdcall*)(char*)>(reinterpret_cast<void*>(GetProcAddress(module_, "_GetApplicationFileName@4")));
  ASSERT_NE(getName, nullptr);
  char buffer[255];
  // The old text shows that the export itself writes the empty string, even though it answers 0.
  strcpy(buffer, "stale text");
  EXPECT_EQ(getName(buffer), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(ExportsTest, UnknownKindOpensNoSession) {
  auto open = reinterpret_cast<long(__stdcall*)(long, long, long, long)>(reinterpret_cast<void*>(GetProcAddress(module_, "_OpenTaxSession@16")));
  auto verify =
      reinterpret_cast<long(__stdcall*)()>(reinterpret_cast<void*>(GetProcAddress(module_, "_VerifyTaxSession@0")));
  auto basis =
      reinterpret_cast<long(__stdcall*)()>(reinterpret_cast<void*>(GetProcAddress(module_, "_GetCashOrAccrual@0")));
  ASSERT_TRUE(open && verify && basis);
  // Kinds 0 and 1 are the ones other tests open, so 2 is the first value past them. The basis
  // stays at its default of 1 after the refused call.
  for (long kind : {2L, -1L, 99L}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(open(kind, 4, 0, 0), 0);
    EXPECT_EQ(verify(), 0);
    EXPECT_EQ(basis(), 1);
  }
}

}  // namespace
