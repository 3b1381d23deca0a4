#pragma once
// The value-type catalogue: one 8-bit code for every typed field, with the
// sub-kind of byte 9 of a field directory entry. The form-library sources, the
// form engine and the page engine name fields' types by these codes.
//
//  code    meaning                                  storage (scale)  display
//  1, 2    option head: one-of / counting            Integer          2
//  3       check box, option                         Check 1 or none  X / empty
//  4       date                                      Date (day no.)   04/15/2025
//  5       month and year                            MonthYear        07/2024
//  6       year 1900-2099                            Integer          2024
//  7       text; kind 1 = IRS name line, upper case  Text             as typed
//  8       SSN or ITIN                               Masked           123-45-6789
//  9       EIN                                       Masked           12-3456789
//  10, 11  whole dollars: signed / not negative      Amount (0)       12,345 (1,234)
//  12, 13  dollars and cents: signed / not negative  Amount (2)       1,234.56
//  14, 15  count >= 0 / whole number                 Integer          12
//  16      percentage 0-100                          Amount (4)       33.3333
//  17-20   decimal number                            Amount (4)       0.125
//  21      kind 1 phone, 2 ZIP, 3 PTIN               Masked           (555) 123-4567
//  22      label (draws its field text)              None
//  23      no value, not drawn                       None
//
// Amounts are signed 64-bit units at the type's scale, limited to 10^13 units.
#include <cstdint>

enum class Storage : uint8_t { None, Integer, Check, Amount, Date, MonthYear, Text, Masked };

struct ValueTypeInfo {
  uint8_t code;
  uint8_t kind;         // 0 matches every sub-kind without an entry of its own
  Storage storage;
  uint8_t scale;        // decimal places of Amount units
  uint8_t align;        // 0 left, 1 right, 2 centre
  uint8_t formatClass;  // 4 and above allow the first side button
  uint8_t itemClass;    // value type of list items
  const char* mask;     // '#' a digit slot, anything else a literal; null: none
  int64_t min, max;     // in storage units
  bool hasSign;         // negatives may be typed
};

// The entry for (code, kind); an unknown code answers the text type.
const ValueTypeInfo* FindValueType(uint8_t code, uint8_t kind);

constexpr int64_t kAmountLimit = 10000000000000LL;  // 10^13 units
