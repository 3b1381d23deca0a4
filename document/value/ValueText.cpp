/*
 * Turns typed or canonical text into the payload of a ValueRecord and back. ParseValueText empties
 * the record, trims the text and hands it to one parser chosen by the storage of the record's
 * type; the parser stores units or digits and answers a warning, which decides whether the record
 * is emptied again. FormatValueText makes the same choice in reverse. The two sides share the
 * encodings: scaled integers for amounts, day numbers for dates, year times 100 plus month, and
 * bare digits for masked types. A change to one side needs the matching change on the other.
 */
#include "document/value/ValueText.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/value/IdNumbers.h"
#include "document/value/ValueRecord.h"
#include "foundation/JulianDate.h"

namespace {

// The cast matters: a plain char can be negative, and isdigit is undefined for such values.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A null text is read as an empty one.
std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

int64_t Pow10(int n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Stores a value in each case, the limit itself when v lies outside, so the record is not empty
// afterwards even with a warning.
uint16_t Clamp(int64_t v, int64_t lo, int64_t hi, ValueRecord& out) {
  if (v < lo) {
    out.SetUnits(lo);
    return kWarnBelowMin;
  }
  if (v > hi) {
    out.SetUnits(hi);
    return kWarnAboveMax;
  }
  out.SetUnits(v);
  return kWarnNone;
}

// A number as typed: separators, blanks, '$' and '%' dropped; the sign from a
// leading or trailing '-' or from parentheses; extra decimals rounded half
// away from zero.
uint16_t ParseNumber(const std::string& s, const ValueTypeInfo& t, const NumberStyle& style,
                     const int64_t* min, const int64_t* max, ValueRecord& out) {
  std::string body;
  bool negative = false;
  for (char c : s) {
    // Separators are dropped wherever they stand, without checking groups of three: with ',' as
    // the group, 1,23 reads as 123.
    if (c == style.group || c == ' ' || c == '$' || c == '%') continue;
    body.push_back(c);
  }
  if (body.size() >= 2 && body.front() == '(' && body.back() == ')') {
    negative = true;
    body = body.substr(1, body.size() - 2);
  }
  if (!body.empty() && (body.front() == '-' || body.front() == '+')) {
    // Signs combine instead of overriding each other, so (-5) is read as 5.
    negative = negative != (body.front() == '-');
    body.erase(0, 1);
  } else if (!body.empty() && body.back() == '-') {
    negative = !negative;
    body.pop_back();
  }
  std::string whole, fraction;
  bool point = false;
  for (char c : body) {
    if (IsDigit(c)) {
      (point ? fraction : whole).push_back(c);
    } else if (c == style.decimal && !point) {
      point = true;
    } else {
      return kWarnNotNumber;
    }
  }
  if (whole.empty() && fraction.empty()) return kWarnNotNumber;
  // Leading zeros go first so that the length test below counts significant digits only.
  size_t lead = whole.find_first_not_of('0');
  whole = lead == std::string::npos ? "" : whole.substr(lead);
  int scale = t.scale;
  int64_t typeMin = t.min, typeMax = t.max;
  // Fourteen digits times 10000, the largest scale in the catalogue, stay below 10^18 and fit in
  // 64 bits. Longer numbers are not computed: a value just past the type's limit is passed
  // instead, which stores the limit and gives its warning.
  if (whole.size() > 14) return Clamp(negative ? typeMin - 1 : typeMax + 1, typeMin, typeMax, out);
  int64_t units = 0;
  for (char c : whole) units = units * 10 + (c - '0');
  units *= Pow10(scale);
  bool adjusted = false;
  // With scale 2, 12.345 starts at 1200, gains 30 and 4, and the 5 in the first dropped place adds
  // 1, giving 1235 with adjusted set. Dropped zeros change nothing, so 12.340 brings no warning.
  for (int i = 0; i < static_cast<int>(fraction.size()); ++i) {
    int digit = fraction[i] - '0';
    if (i < scale) {
      units += digit * Pow10(scale - 1 - i);
    } else {
      if (digit != 0) adjusted = true;
      if (i == scale && digit >= 5) ++units;
    }
  }
  // The sign is applied after rounding, which is what makes halves go away from zero: -12.345
  // becomes -1235.
  if (negative) units = -units;
  uint16_t warning = Clamp(units, typeMin, typeMax, out);
  // The field's limits are tested only when the type's own limits held. Each call leaves the other
  // side open with an INT64 extreme, so just one bound can fire. A limit warning takes precedence
  // over kWarnAdjusted.
  if (warning == kWarnNone && min && units < *min) warning = Clamp(units, *min, INT64_MAX, out);
  if (warning == kWarnNone && max && units > *max) warning = Clamp(units, INT64_MIN, *max, out);
  if (warning == kWarnNone && adjusted) warning = kWarnAdjusted;
  return warning;
}

// Cuts the text into one to three groups of digits and leaves their meaning to the caller.
// Separators may be mixed. An empty group, as in 4//2025 or after a trailing slash, fails, and so
// does a third separator, which keeps the writes inside groups[3].
bool SplitDate(const std::string& s, std::string groups[3], int& count) {
  count = 0;
  std::string current;
  for (char c : s) {
    if (IsDigit(c)) {
      current.push_back(c);
    } else if (c == '/' || c == '-' || c == '.') {
      if (current.empty() || count == 2) return false;
      groups[count++] = current;
      current.clear();
    } else {
      return false;
    }
  }
  if (current.empty()) return false;
  groups[count++] = current;
  return true;
}

int ToInt(const std::string& s) {
  // The large result fails the callers' range tests, and long digit strings cannot overflow n.
  if (s.size() > 4) return 99999;  // no date part has more digits
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

// A year as typed: two digits in the window, four as they are.
bool ReadYear(const std::string& g, int& year) {
  // The length decides, not the value: 25 becomes 2025, but 0025 stays 25 and is refused by the
  // callers' range tests.
  if (g.size() != 2 && g.size() != 4) return false;
  year = WindowYear(ToInt(g), static_cast<int>(g.size()));
  return true;
}

// The number of groups and their lengths select the layout; month comes before day except when a
// four-digit year leads. Nothing is stored until the complete date has passed its checks.
uint16_t ParseDate(const std::string& s, const ValueContext& context, ValueRecord& out) {
  std::string g[3];
  int count = 0;
  if (!SplitDate(s, g, count)) return kWarnBadDate;
  int month = 0, day = 0, year = 0;
  bool supplied = false;
  // A leading four-digit group is the canonical order, 2025-04-15.
  if (count == 3 && g[0].size() == 4) {
    year = ToInt(g[0]);
    month = ToInt(g[1]);
    day = ToInt(g[2]);
  } else if (count == 3) {
    if (g[0].size() > 2 || g[1].size() > 2 || !ReadYear(g[2], year)) return kWarnBadDate;
    month = ToInt(g[0]);
    day = ToInt(g[1]);
  } else if (count == 2) {
    if (g[0].size() > 2 || g[1].size() > 2) return kWarnBadDate;
    month = ToInt(g[0]);
    day = ToInt(g[1]);
    supplied = true;
  } else if (g[0].size() == 6 || g[0].size() == 8) {
    month = ToInt(g[0].substr(0, 2));
    day = ToInt(g[0].substr(2, 2));
    if (!ReadYear(g[0].substr(4), year)) return kWarnBadDate;
  } else if (g[0].size() == 4) {
    month = ToInt(g[0].substr(0, 2));
    day = ToInt(g[0].substr(2, 2));
    supplied = true;
  } else {
    return kWarnBadDate;
  }
  if (supplied) {
    // Tax year 0 means none is known. With 2024, 4/15 becomes April 15, 2024 and is reported as
    // adjusted, so the user sees that a year was added.
    if (context.taxYear == 0) return kWarnBadDate;
    year = context.taxYear;
  }
  // The upper bound of the day depends on the month and is left to IsValidDate.
  if (year < 1900 || year > 2099 || month < 1 || month > 12 || day < 1 ||
      !IsValidDate(static_cast<uint16_t>(month), static_cast<uint16_t>(day), static_cast<uint16_t>(year)))
    return kWarnBadDate;
  out.SetUnits(DayNumberOfDate(year, month, day));
  return supplied ? kWarnAdjusted : kWarnNone;
}

// Works like ParseDate but never supplies a year. A single group starts with the month, so 0724
// and 072024 both mean July 2024, while 2024 alone fails as month 20.
uint16_t ParseMonthYear(const std::string& s, ValueRecord& out) {
  std::string g[3];
  int count = 0;
  if (!SplitDate(s, g, count) || count == 3) return kWarnBadDate;
  int month = 0, year = 0;
  if (count == 2 && g[0].size() == 4) {
    year = ToInt(g[0]);
    if (g[1].size() > 2) return kWarnBadDate;
    month = ToInt(g[1]);
  } else if (count == 2) {
    if (g[0].size() > 2 || !ReadYear(g[1], year)) return kWarnBadDate;
    month = ToInt(g[0]);
  } else if (g[0].size() == 4 || g[0].size() == 6) {
    month = ToInt(g[0].substr(0, 2));
    if (!ReadYear(g[0].substr(2), year)) return kWarnBadDate;
  } else {
    return kWarnBadDate;
  }
  if (year < 1900 || year > 2099 || month < 1 || month > 12) return kWarnBadDate;
  // July 2024 is stored as 202407, so comparing units compares dates in time order.
  out.SetUnits(year * 100 + month);
  return kWarnNone;
}

// Years outside 1900 to 2099 are refused as bad dates here, not clamped to the nearest limit.
uint16_t ParseYear(const std::string& s, ValueRecord& out) {
  for (char c : s)
    if (!IsDigit(c)) return kWarnBadDate;
  int year = 0;
  if (!ReadYear(s, year) || year < 1900 || year > 2099) return kWarnBadDate;
  out.SetUnits(year);
  return kWarnNone;
}

uint16_t ParseCheck(const std::string& s, ValueRecord& out) {
  std::string u;
  // Upper-casing first lets x, y and yes count as well.
  for (char c : s) u.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (u == "X" || u == "1" || u == "Y" || u == "YES") {
    out.SetUnits(1);
    return kWarnNone;
  }
  if (u == "0" || u == "N" || u == "NO") {
    out.SetEmpty();  // an unchecked box holds no value
    return kWarnNone;
  }
  return kWarnInvalid;
}

// Letters match in either case, so a typed p is accepted for the P in a mask.
bool IsMaskLiteral(const char* mask, char c) {
  for (; *mask; ++mask)
    if (*mask != '#' && std::toupper(static_cast<unsigned char>(*mask)) ==
                            std::toupper(static_cast<unsigned char>(c)))
      return true;
  return false;
}

// Keeps only the digits: 123-45-6789 is stored as 123456789. Blanks and the mask's literals are
// accepted in any position, because only the number of digits is checked against the mask.
uint16_t ParseMasked(const std::string& s, const ValueTypeInfo& t, ValueRecord& out) {
  std::string digits;
  for (char c : s) {
    if (IsDigit(c)) digits.push_back(c);
    else if (c != ' ' && !IsMaskLiteral(t.mask, c)) return t.code == 8 ? kWarnBadSsn : t.code == 9 ? kWarnBadEin : kWarnInvalid;
  }
  int slots = MaskSlots(t.mask);
  // Code 21 kind 2 also takes five digits, leaving the last four slots of its mask unfilled.
  bool zip5 = t.code == 21 && t.kind == 2 && digits.size() == 5;
  if (static_cast<int>(digits.size()) != slots && !zip5)
    return t.code == 8 ? kWarnBadSsn : t.code == 9 ? kWarnBadEin : kWarnInvalid;
  // The number checks run after the count test, so they receive exactly as many digits as the mask
  // has slots.
  if (t.code == 8 && !IsValidSsnOrItin(digits.c_str())) return kWarnBadSsn;
  if (t.code == 9 && !IsValidEin(digits.c_str())) return kWarnBadEin;
  return out.SetText(digits.c_str()) == kStatusOk ? kWarnNone : kWarnInvalid;
}

}  // namespace

bool IsNameLineChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == ' ' || c == '&' || c == '-' || c == '\'' || c == '(' ||
         c == ')' || c == '.' || c == ',' || c == '/' || c == '#' || c == '%';
}

// One style is shared by the whole program and handed out by reference, so a change affects each
// later ToText in display form. Canonical text does not depend on it.
NumberStyle& CurrentNumberStyle() {
  static NumberStyle style;
  return style;
}

int WindowYear(int year, int digits) {
  // The year 29 becomes 2029 and 30 becomes 1930.
  if (digits != 2) return year;
  return year < 30 ? 2000 + year : 1900 + year;
}

// The argument order changes here from year, month, day to month, day, year.
int64_t DayNumberOfDate(int y, int m, int d) {
  return DayNumberFromDate(static_cast<uint16_t>(m), static_cast<uint16_t>(d), static_cast<uint16_t>(y));
}

void DateOfDayNumber(int64_t dayNumber, int& year, int& month, int& day) {
  JulianDate date(static_cast<uint32_t>(dayNumber));
  uint16_t m = 0, d = 0, y = 0;
  date.GetParts(&m, &d, &y);
  year = y;
  month = m;
  day = d;
}

int MaskSlots(const char* mask) {
  int n = 0;
  for (; mask && *mask; ++mask)
    if (*mask == '#') ++n;
  return n;
}

// Stops with the last digit, so no literal trails: (###) ###-#### turns 555 into (555 and 5551
// into (555) 1. Digits beyond the slots are dropped. The mask must not be null.
void MaskDigits(const char* mask, const char* digits, TextString& out) {
  std::string s;
  size_t given = std::strlen(digits), used = 0;
  for (const char* m = mask; *m && used < given; ++m) {
    if (*m == '#') s.push_back(digits[used++]);
    else s.push_back(*m);
  }
  if (given == 0) s.clear();
  out.AssignText(s.c_str());
}

uint16_t ParseValueText(const char* text, const ValueContext& context, const NumberStyle& style,
                        const int64_t* min, const int64_t* max, ValueRecord& out) {
  // Emptying first ensures that a refused or blank text leaves no earlier value behind.
  out.SetEmpty();
  std::string s = Trimmed(text);
  if (s.empty()) return kWarnNone;
  const ValueTypeInfo& t = out.Type();
  uint16_t warning = kWarnInvalid;
  switch (t.storage) {
    case Storage::Amount:
      warning = ParseNumber(s, t, style, min, max, out);
      break;
    case Storage::Integer:
      // Code 6 needs its own parser: ParseNumber would take 25 as a number below 1900 and clamp it
      // instead of reading 2025.
      warning = t.code == 6 ? ParseYear(s, out) : ParseNumber(s, t, style, min, max, out);
      break;
    case Storage::Check: warning = ParseCheck(s, out); break;
    case Storage::Date: warning = ParseDate(s, context, out); break;
    case Storage::MonthYear: warning = ParseMonthYear(s, out); break;
    case Storage::Masked: warning = ParseMasked(s, t, out); break;
    case Storage::Text: {
      std::string v = s;
      for (char& c : v) {
        // The unsigned cast keeps bytes from 0x80 up from looking negative and being refused as
        // control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return kWarnInvalid;
        if (t.kind == 1) {
          c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
          if (!IsNameLineChar(c)) return kWarnInvalid;
        }
      }
      // A text that SetText could not store whole is refused, not kept shortened.
      warning = out.SetText(v.c_str()) == kStatusOk ? kWarnNone : kWarnInvalid;
      break;
    }
    case Storage::None: warning = kWarnInvalid; break;
  }
  // Clamped values stay in the record so that the caller can use the limit; other refusals empty
  // it, even if a parser had already stored something.
  if (warning != kWarnNone && warning != kWarnAdjusted && warning != kWarnBelowMin &&
      warning != kWarnAboveMax)
    out.SetEmpty();
  return warning;
}

namespace {
// A separator goes before a digit when the digits left, itself included, are a multiple of three:
// 1234567 gets one with 6 and with 3 left, giving 1,234,567. A zero group character turns grouping
// off.
std::string Grouped(const std::string& digits, char group) {
  std::string s;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0 && group) s.push_back(group);
    s.push_back(digits[i]);
  }
  return s;
}

std::string AmountText(int64_t units, int scale, bool display, bool groups, const NumberStyle& style) {
  bool negative = units < 0;
  // Negating as unsigned is defined even for the lowest 64-bit value, where a signed negation
  // would overflow.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  uint64_t p = static_cast<uint64_t>(Pow10(scale));
  std::string whole = std::to_string(magnitude / p);
  std::string fraction;
  if (scale > 0) {
    fraction = std::to_string(magnitude % p);
    // Restores lost leading zeros: 1205 at scale 2 leaves remainder 5, which must read 05 to give
    // 12.05.
    fraction.insert(0, scale - fraction.size(), '0');
    // Amounts with scale 4 lose trailing zeros, so 125000 reads 12.5 and 120000 reads 12 without a
    // point; scale 2 keeps both decimals.
    if (scale > 2)
      while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  }
  char decimal = display ? style.decimal : '.';
  std::string s = display && groups ? Grouped(whole, style.group) : whole;
  if (!fraction.empty()) s += decimal + fraction;
  // At scale 2, -123456 is shown as (1,234.56) and written canonically as -1234.56; ParseNumber
  // reads either form.
  if (negative) s = display ? "(" + s + ")" : "-" + s;
  return s;
}

std::string TwoDigits(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}
}  // namespace

StatusCode FormatValueText(const ValueRecord& v, uint16_t display, uint16_t widthChars,
                           const NumberStyle& style, TextString& out) {
  if (v.IsEmpty()) return out.AssignText("");
  const ValueTypeInfo& t = v.Type();
  bool shown = display != kCanonicalText;
  std::string s;
  switch (t.storage) {
    case Storage::Amount:
      s = AmountText(v.Units(), t.scale, shown, true, style);
      // The width only decides about the separators: (1,234.56) needs 10 places, so a width of 9
      // gives (1234.56). A text that is still too wide is returned whole.
      if (shown && widthChars && s.size() > widthChars)
        s = AmountText(v.Units(), t.scale, shown, false, style);
      break;
    case Storage::Integer: s = std::to_string(v.Units()); break;
    // The units are not looked at, since an unchecked box is an empty record and has already
    // returned.
    case Storage::Check: s = shown ? "X" : "1"; break;
    case Storage::Date: {
      int y, m, d;
      DateOfDayNumber(v.Units(), y, m, d);
      s = shown ? TwoDigits(m) + "/" + TwoDigits(d) + "/" + std::to_string(y)
                : std::to_string(y) + "-" + TwoDigits(m) + "-" + TwoDigits(d);
      break;
    }
    case Storage::MonthYear: {
      int y = static_cast<int>(v.Units() / 100), m = static_cast<int>(v.Units() % 100);
      s = shown ? TwoDigits(m) + "/" + std::to_string(y) : std::to_string(y) + "-" + TwoDigits(m);
      break;
    }
    case Storage::Masked:
      if (!shown || (t.code == 21 && t.kind == 2 && v.Text().Length() == 5)) {
        s = v.Text().Text();
      } else {
        TextString masked;
        MaskDigits(t.mask, v.Text().Text(), masked);
        s = masked.Text();
      }
      break;
    case Storage::Text: s = v.Text().Text(); break;
    case Storage::None: break;
  }
  return out.AssignText(s.c_str());
}
