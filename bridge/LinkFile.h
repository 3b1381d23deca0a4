#pragma once
// The text files of the accounting session, as the bridge reads them
// (portable): the link file beside the company file (<company>.PMK, an INI
// file whose [LINKS] lines are "type,ref=tax line") and the tax-line map
// files ("old new" per line). Its INI values are read and written by the
// system's profile functions (OrvaneLinkFile_win.cpp).
#include <string>
#include <vector>

// The lines of a text of up to 99 characters each, without their line
// breaks; a longer line, or one holding a zero byte, is skipped whole. A
// carriage return before a line feed is part of the break.
std::vector<std::string> ShortLines(const std::string& text);
// ShortLines of a file's content; false when the file cannot be read.
bool ReadShortLines(const char* path, std::vector<std::string>& lines);

// One link line of [LINKS]: a line beginning with a decimal digit, the key
// up to "=", the value after it.
struct LinkLine {
  std::string key;
  bool hasValue = false;
  std::string value;
};
std::vector<LinkLine> LinkLines(const std::vector<std::string>& lines);

// The decimal number a text begins with (strtol's reading), 0 for none.
long LeadingNumber(const char* text);
// A stored tax line: values above 9999 were stored multiplied by 16.
long Unscaled(long line);
// The tax line of a link value: Unscaled(LeadingNumber(value)).
long LinkValueLine(const char* value);
// "type,ref", the key of an account's link line.
std::string LinkKey(int type, int ref);

// A map line: blanks, a decimal number, a blank or tab, a second number;
// false for any other line.
bool ParseMapLine(const char* line, long* from, long* to);

// The link file's answers: [OPTIONS] Basis (1 accrual, 0 cash) and [ZV4]
// 1996Import (2 "No", 1 "Yes", 3 "Merged", 0 anything else).
long BasisIsAccrual(const char* basis);
long ImportState(const char* state);
