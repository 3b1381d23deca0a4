#pragma once
// Data files of the VESK32 stand-in (format in FORMAT.md): the personal-finance
// program's accounts, categories, classes, securities and transactions as
// TAB-separated text lines.
#include <cstdint>
#include <string>
#include <vector>

struct PfAccount {
  unsigned id = 0;  // id word: high byte the account kind (5 investment)
  unsigned flags = 0;
  unsigned taxLine1 = 0, taxLine2 = 0;
  std::string name, secondText;
};
struct PfCategory {
  long key = 0, group = 0;
  unsigned kind = 0, flags = 0, taxLine = 0;
  std::string name;
};
struct PfClass {
  long id = 0;
  unsigned value = 0, flags = 0;
  std::string name;
};
struct PfSecurity {
  long id = 0;
  unsigned flags = 0;
  std::string name;
};
struct PfTransaction {
  long id = 0;
  unsigned split = 0;
  int32_t date = 0;  // packed: day, month, year << 16
  unsigned account = 0;
  long amount = 0;  // cents
  long category = 0, classId = 0;
  unsigned action = 0, flags = 0;
  int32_t date2 = 0;
  long amount2 = 0, amount3 = 0;
  long security = 0;
  std::string payee;
};
struct PfData {
  std::vector<PfAccount> accounts;
  std::vector<PfCategory> categories;
  std::vector<PfClass> classes;
  std::vector<PfSecurity> securities;
  std::vector<PfTransaction> transactions;
};

// False with a message naming the line when the file cannot be read or a
// line is malformed; out is then left empty.
bool LoadPfData(const char* path, PfData& out, std::string& error);
// The same over the file's content.
bool ParsePfData(const std::string& text, PfData& out, std::string& error);
// Writes the whole file through a temporary file replaced in one step.
bool SavePfData(const char* path, const PfData& data);
// Puts the written temporary file in place of path in one step, or removes
// it (DataFile_win.cpp, DataFile_posix.cpp).
bool ReplacePfDataFile(const std::string& temp, const char* path);
// "1997-03-15" packed, "0" for none; false for anything else.
bool ParsePackedDate(const std::string& text, int32_t& packed);
