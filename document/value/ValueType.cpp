/*
 * Holds the fixed table of value types and the lookup that the parser, formatter and records
 * depend on. A row's storage selects how a value is parsed, kept and shown, and its scale, mask
 * and limits steer that work. FindValueType answers with a pointer into this constant table, so
 * callers may keep it and must not delete it.
 */
#include "document/value/ValueType.h"

namespace {
// A short name for the table only. Limits are in scaled units, so the same L allows a hundred
// times fewer whole units at scale 2 than at scale 0.
constexpr int64_t L = kAmountLimit;

// Order matters within a code: its first row also serves kinds that are not listed, so code 21
// with kind 0 gets the row of kind 1. In the code 16 row, 1000000 at scale 4 means 100.0000. Zero
// for both limits marks a type without a numeric range. A scale above 4 would break the overflow
// margin in ParseNumber.
const ValueTypeInfo kCatalogue[] = {
    // code kind storage           scale align fmt item mask              min      max      sign
    {1, 0, Storage::Integer,   0, 2, 1, 3, nullptr,            0,       999,     false},
    {2, 0, Storage::Integer,   0, 2, 1, 3, nullptr,            0,       999,     false},
    {3, 0, Storage::Check,     0, 2, 1, 3, nullptr,            0,       1,       false},
    {4, 0, Storage::Date,      0, 1, 3, 2, nullptr,            0,       0,       false},
    {5, 0, Storage::MonthYear, 0, 1, 3, 2, nullptr,            0,       0,       false},
    {6, 0, Storage::Integer,   0, 1, 3, 2, nullptr,            1900,    2099,    false},
    {7, 0, Storage::Text,      0, 0, 2, 9, nullptr,            0,       0,       false},
    {7, 1, Storage::Text,      0, 0, 2, 9, nullptr,            0,       0,       false},
    {8, 0, Storage::Masked,    0, 0, 3, 10, "###-##-####",     0,       0,       false},
    {9, 0, Storage::Masked,    0, 0, 3, 10, "##-#######",      0,       0,       false},
    {10, 0, Storage::Amount,   0, 1, 5, 1, nullptr,            -L,      L,       true},
    {11, 0, Storage::Amount,   0, 1, 5, 1, nullptr,            0,       L,       false},
    {12, 0, Storage::Amount,   2, 1, 5, 1, nullptr,            -L,      L,       true},
    {13, 0, Storage::Amount,   2, 1, 5, 1, nullptr,            0,       L,       false},
    {14, 0, Storage::Integer,  0, 1, 4, 1, nullptr,            0,       999999999, false},
    {15, 0, Storage::Integer,  0, 1, 4, 1, nullptr,            -999999999, 999999999, true},
    {16, 0, Storage::Amount,   4, 1, 6, 1, nullptr,            0,       1000000, false},
    {17, 0, Storage::Amount,   4, 1, 4, 1, nullptr,            -L,      L,       true},
    {18, 0, Storage::Amount,   4, 1, 4, 1, nullptr,            -L,      L,       true},
    {19, 0, Storage::Amount,   4, 1, 4, 1, nullptr,            -L,      L,       true},
    {20, 0, Storage::Amount,   4, 1, 4, 1, nullptr,            -L,      L,       true},
    {21, 1, Storage::Masked,   0, 1, 3, 10, "(###) ###-####",  0,       0,       false},
    {21, 2, Storage::Masked,   0, 1, 3, 10, "#####-####",      0,       0,       false},
    {21, 3, Storage::Masked,   0, 1, 3, 10, "P########",       0,       0,       false},
    {22, 0, Storage::None,     0, 0, 0, 0, nullptr,            0,       0,       false},
    {23, 0, Storage::None,     0, 1, 0, 0, nullptr,            0,       0,       false},
};
}  // namespace

// Never returns null, and callers such as ValueRecord::Type dereference the result unchecked. An
// exact match wins, then the first row of the code, then plain text: code 99 ends at code 7 kind
// 0. At least one row with code 7 must remain, or the final call would recurse without end.
const ValueTypeInfo* FindValueType(uint8_t code, uint8_t kind) {
  const ValueTypeInfo* fallback = nullptr;
  for (const ValueTypeInfo& t : kCatalogue) {
    if (t.code != code) continue;
    if (t.kind == kind) return &t;
    if (!fallback) fallback = &t;
  }
  if (fallback) return fallback;
  return FindValueType(7, 0);
}
