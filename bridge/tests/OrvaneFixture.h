#pragma once
// A test fixture with the accounting program installed in the Wine prefix:
// WIN.INI [Brennick] PranvelW names a folder of the test's own holding the
// ZEL32 stand-in, PLVIN.DLL, PLV.INI and a copy of the sample company file;
// acctbridge.dll is loaded afresh for every test, so its process-wide state
// starts empty; every message box is caught and answered.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "bridge/BridgeRecords.h"
#include "bridge/tests/BridgeLibrary.h"
#include "bridge/tests/BridgeTestSupport.h"

namespace bridge_test {

class OrvaneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(boxes_.Installed());
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string root = std::string(TD_TEST_OUT) + "\\orvane";
    CreateDirectoryA(root.c_str(), nullptr);
    install_ = root + "\\" + info->test_suite_name() + "." + info->name();
    for (char& c : install_) {
      if (c == '/') c = '_';
    }
    CreateDirectoryA(install_.c_str(), nullptr);
    install_ += "\\";
    books_ = install_ + "BOOKS\\";
    CreateDirectoryA(books_.c_str(), nullptr);
    company_ = books_ + "ACME.ZCF";
    pmk_ = books_ + "ACME.PMK";
    plvIni_ = install_ + "PLV.INI";
    DeleteFileA(pmk_.c_str());
    DeleteFileA(plvIni_.c_str());
    ASSERT_TRUE(CopyFileA((std::string(TD_ZEL32_DATA) + "\\ACME.ZCF").c_str(), company_.c_str(),
                          FALSE));
    ASSERT_TRUE(CopyFileA(TD_ZEL32_DLL, (install_ + "ZEL32.DLL").c_str(), FALSE))
        << TD_ZEL32_DLL;
    ASSERT_TRUE(WriteTextFile(install_ + "PLVIN.DLL", "program library"));
    ASSERT_TRUE(SetFileDate(install_ + "PLVIN.DLL", 1995, 6, 1));
    Setting("ZEL", "Version", "4.0");
    Setting("PREFS", "DataFile", "ACME.ZCF");
    Setting("PREFS", "LastDataDrive", books_.substr(0, 2).c_str());
    Setting("PREFS", "LastDataDirectory", books_.substr(2).c_str());
    ASSERT_TRUE(WriteProfileStringA("Brennick", "PranvelW", (install_ + "PLVW.EXE").c_str()));
    WritePrivateProfileStringA("Calvaro", "PellmarkLog", nullptr, "DORVLWIN.INI");
    ASSERT_TRUE(bridge_.Load(TD_ACCTBRIDGE_DLL)) << "error " << GetLastError();
  }

  void TearDown() override {
    if (bridge_.CloseTaxSession) bridge_.CloseTaxSession();
    bridge_.Unload();
    while (HWND w = FindWindowA("OrvaneMainWindow", nullptr)) {
      if (!DestroyWindow(w)) break;
    }
    WriteProfileStringA("Brennick", "PranvelW", nullptr);
    WritePrivateProfileStringA("Calvaro", "PellmarkLog", nullptr, "DORVLWIN.INI");
  }

  void Setting(const char* section, const char* key, const char* value) {
    WritePrivateProfileStringA(section, key, value, plvIni_.c_str());
  }

  // Stands for a program the user started, with file open (empty: none).
  HWND StartProgram(const std::string& file) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "OrvaneMainWindow";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "OrvaneMainWindow", file.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 100,
                           100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }

  bool ProgramRuns() const { return FindWindowA("OrvaneMainWindow", nullptr) != nullptr; }

  // A session of kind 1 with the company file open.
  void OpenCompany(long version = 4) {
    ASSERT_EQ(bridge_.OpenTaxSession(1, version, 0, 0), 1) << boxes_.Texts();
    ASSERT_EQ(bridge_.OpenApplicationSession(nullptr, company_.c_str()), 1) << boxes_.Texts();
  }

  const DataRecord* TrialBalance1997() {
    return static_cast<const DataRecord*>(bridge_.GetApplicationData(1, 1, 97, 31, 12, 97));
  }

  // Index of the data record named name, or -1.
  long RecordIndex(const DataRecord* records, const char* name) {
    for (long i = 0; records && i < bridge_.GetTransactionCount(); ++i) {
      if (strcmp(records[i].name, name) == 0) return i;
    }
    return -1;
  }

  std::string CompanyText() const { return ReadTextFile(company_); }

  BoxCatcher boxes_;
  BridgeLibrary bridge_;
  std::string install_, books_, company_, pmk_, plvIni_;
};

}  // namespace bridge_test
