/*
 * Checks the form of taxpayer numbers by cutting nine digits into number groups and comparing
 * these with fixed ranges; nothing is looked up.
 */
#include "document/value/IdNumbers.h"

#include <cctype>
#include <cstring>

namespace {
// Must come before Number, which indexes the text without checking. The cast is needed because
// isdigit is undefined for negative char values.
bool NineDigits(const char* d) {
  if (!d || std::strlen(d) != 9) return false;
  for (int i = 0; i < 9; ++i)
    if (!std::isdigit(static_cast<unsigned char>(d[i]))) return false;
  return true;
}

int Number(const char* d, int from, int count) {
  int n = 0;
  for (int i = from; i < from + count; ++i) n = n * 10 + (d[i] - '0');
  return n;
}

// Both ends of a range belong to it, and count must equal the table's number of rows.
bool InRanges(int v, const int (*ranges)[2], int count) {
  for (int i = 0; i < count; ++i)
    if (v >= ranges[i][0] && v <= ranges[i][1]) return true;
  return false;
}
}  // namespace

bool IsValidSsn(const char* d) {
  if (!NineDigits(d)) return false;
  int area = Number(d, 0, 3), group = Number(d, 3, 2), serial = Number(d, 5, 4);
  return area != 0 && area != 666 && area < 900 && group != 0 && serial != 0;
}

bool IsValidItin(const char* d) {
  if (!NineDigits(d)) return false;
  static const int groups[][2] = {{50, 65}, {70, 88}, {90, 92}, {94, 99}};
  // 912701234 gives area 912 and group 70, which falls in the second range, so it passes.
  return Number(d, 0, 3) >= 900 && InRanges(Number(d, 3, 2), groups, 4);
}

bool IsValidSsnOrItin(const char* d) { return IsValidSsn(d) || IsValidItin(d); }

bool IsValidEin(const char* d) {
  if (!NineDigits(d)) return false;
  static const int prefixes[][2] = {{1, 6},   {10, 16}, {20, 27}, {30, 48}, {50, 68},
                                    {71, 77}, {80, 88}, {90, 95}, {98, 99}};
  return InRanges(Number(d, 0, 2), prefixes, 9);
}
