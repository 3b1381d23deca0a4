#pragma once
// Parsing and formatting of typed value texts, shared by ValueRecord and
// ValueFormat. Texts are parsed as a preparer types them and as the canonical
// form writes them, so parse(format(v)) == v for both forms.
#include <cstdint>

#include "document/value/ValueType.h"
#include "foundation/TextString.h"

class ValueRecord;

// Separators of the user's number style (set from Windows at start-up).
struct NumberStyle {
  char decimal = '.';
  char group = ',';
};
NumberStyle& CurrentNumberStyle();

// What a parse needs of the return: the tax year for a date typed without one.
struct ValueContext {
  uint16_t taxYear = 0;
};

// Warnings of a parse, the codes the field editors show.
enum ParseWarning : uint16_t {
  kWarnNone = 0,
  kWarnNotNumber = 1,
  kWarnInvalid = 2,
  kWarnBelowMin = 3,
  kWarnAboveMax = 4,
  kWarnAdjusted = 5,  // stored, but changed (rounded, year supplied)
  kWarnBadDate = 6,
  kWarnBadSsn = 7,
  kWarnBadEin = 8,
};

// Parses text (trimmed first; empty makes the record empty) into `out`, which
// keeps its code. Limits are the type's; `min`/`max`, when not null, narrow
// them. Returns the warning; on warnings other than 0 and 5 `out` is left
// empty, except 3 and 4, where it holds the value clamped to the limit.
uint16_t ParseValueText(const char* text, const ValueContext& context, const NumberStyle& style,
                        const int64_t* min, const int64_t* max, ValueRecord& out);

// Display (1) or canonical (0) text of a non-empty record.
StatusCode FormatValueText(const ValueRecord& value, uint16_t display, uint16_t widthChars,
                           const NumberStyle& style, TextString& out);

// Julian day numbers of the dates fields hold.
int64_t DayNumberOfDate(int year, int month, int day);
void DateOfDayNumber(int64_t dayNumber, int& year, int& month, int& day);
// A two-digit year in the 1930-2029 window; other years unchanged.
int WindowYear(int year, int digits);

// Applies a mask ('#' digit slots) to digits: literals are written up to the
// last digit given (and a leading literal before the first digit).
void MaskDigits(const char* mask, const char* digits, TextString& out);
int MaskSlots(const char* mask);

// Characters an IRS name line takes (letters, digits, blank, & - ' ( ) . , / # %).
bool IsNameLineChar(char c);
