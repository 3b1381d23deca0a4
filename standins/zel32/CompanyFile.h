#pragma once
// Company files of the ZEL32 stand-in (format in FORMAT.md): a text file of
// TAB-separated lines holding the company's name, its tax form, its accounts
// with reference numbers, types and tax lines, and its transactions.
#include <cstdint>
#include <string>
#include <vector>

struct CompanyAccount {
  unsigned ref = 0;        // 1 to 65535, unique
  std::string keyword;     // account type keyword, exported as it stands
  long taxLine = 0;
  std::string name;
};

struct CompanyTransaction {
  int32_t date = 0;        // DateValue
  char basis = 'B';        // 'B' both bases, 'A' accrual only, 'C' cash only
  unsigned ref = 0;
  int64_t cents = 0;
};

struct Company {
  std::string name;
  int taxForm = 0;
  std::vector<CompanyAccount> accounts;  // in the file's order
  std::vector<CompanyTransaction> transactions;
  unsigned MaxRef() const;
};

// Reads a company file. False with a message naming the line when the file
// cannot be read or a line is malformed; out is then left empty.
bool LoadCompany(const char* path, Company& out, std::string& error);
// The same over the file's content.
bool ParseCompany(const std::string& text, Company& out, std::string& error);

// Sets the tax line of the account with reference ref, rewriting the file
// through a temporary file in the same folder. False when the file cannot be
// read or written or has no such account.
bool SaveAccountTaxLine(const char* path, unsigned ref, long taxLine);

// Puts the written temporary file in place of path in one step, or removes
// it (CompanyFile_win.cpp, CompanyFile_posix.cpp).
bool ReplaceCompanyFile(const std::string& temp, const char* path);

// yyyymmdd of a valid date of the years 1900 to 9999, else 0.
int32_t DateValue(unsigned day, unsigned month, unsigned year);

// "-1250.50", "12", "0.5": whole cents; false for anything else or beyond
// 10^13 units.
bool ParseAmount(const std::string& text, int64_t& cents);
