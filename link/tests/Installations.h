#pragma once
// The two outside programs installed for a test in one folder, the way the
// link finds them: WIN.INI's entries naming the main files, the stand-in
// DLLs beside them, the settings files and a copy of the 2025 sample data.
// The installations live in the prefix's WIN.INI: the tests that use them
// run alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

struct Installations {
  std::string folder;   // ends with a backslash
  std::string data;     // the personal-finance data file
  std::string books;    // the accounting program's company folder
  std::string company;  // the company file in it

  static void Uninstall() {
    WriteProfileStringA("Merrow", nullptr, nullptr);
    WriteProfileStringA("Brennick", nullptr, nullptr);
  }
  static void Touch(const std::string& path) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "program";
  }

  // The personal-finance program with the sample data file; version text
  // as given (null: no version entry); the stand-in refuses nothing.
  void InstallPersonal(const char* version = "6.0") {
    data = folder + "HARBOR.MDF";
    ASSERT_TRUE(CopyFileA((std::string(TD_LINK_SAMPLES) + "\\SAMPLE25.MDF").c_str(), data.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(TD_VESK32_DLL, (folder + "VESK32.DLL").c_str(), FALSE));
    const std::string settings = folder + "MERROW.INI";
    WritePrivateProfileStringA("PREFS", "DataFile", data.c_str(), settings.c_str());
    WritePrivateProfileStringA("STANDIN", "RefuseTaxLine", nullptr, settings.c_str());
    Touch(folder + "MERROW.EXE");
    ASSERT_TRUE(WriteProfileStringA("Merrow", "ProgramPath", (folder + "MERROW.EXE").c_str()));
    if (version) WriteProfileStringA("Merrow", "Version", version);
  }

  // The accounting program with the sample company as its open company
  // file; version as given (null: the settings file has no version entry).
  void InstallAccounting(const char* version = "4.0") {
    books = folder + "BOOKS\\";
    CreateDirectoryA(books.c_str(), nullptr);
    const std::string settings = folder + "PLV.INI";
    DeleteFileA(settings.c_str());
    DeleteFileA((books + "HARBOR.PMK").c_str());
    company = books + "HARBOR.ZCF";
    ASSERT_TRUE(CopyFileA((std::string(TD_LINK_SAMPLES) + "\\SAMPLE25.ZCF").c_str(), company.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(TD_ZEL32_DLL, (folder + "ZEL32.DLL").c_str(), FALSE));
    // The program library, dated after the oldest version the bridge takes.
    HANDLE f = CreateFileA((folder + "PLVIN.DLL").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(f, "program library", 15, &written, nullptr);
    SYSTEMTIME st = {1995, 6, 0, 1, 0, 0, 0, 0};
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    SetFileTime(f, &ft, &ft, &ft);
    CloseHandle(f);
    if (version) WritePrivateProfileStringA("ZEL", "Version", version, settings.c_str());
    WritePrivateProfileStringA("PREFS", "DataFile", "HARBOR.ZCF", settings.c_str());
    WritePrivateProfileStringA("PREFS", "LastDataDrive", books.substr(0, 2).c_str(), settings.c_str());
    WritePrivateProfileStringA("PREFS", "LastDataDirectory", books.substr(2).c_str(), settings.c_str());
    Touch(folder + "PLVW.EXE");
    ASSERT_TRUE(WriteProfileStringA("Brennick", "PranvelW", (folder + "PLVW.EXE").c_str()));
  }
};
