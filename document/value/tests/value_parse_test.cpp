#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "document/value/IdNumbers.h"
#include "document/value/ValueFormat.h"

namespace {

struct Parsed {
  uint16_t warning;
  bool stored;
  std::string canonical;
  std::string display;
};

Parsed Parse(uint8_t code, uint8_t kind, const char* text, uint16_t taxYear = 2024) {
  StatusCode st = kStatusOk;
  ValueFormat format(&st, code, kind);
  EXPECT_EQ(st, kStatusOk);
  StatusCode parseStatus = kStatusOk;
  TextString input(&parseStatus, text);
  ValueContext context;
  context.taxYear = taxYear;
  ValueRecord* raw = nullptr;
  Parsed p{0, false, "", ""};
  EXPECT_EQ(format.ParseValue(input, context, &raw, p.warning), kStatusOk);
  std::unique_ptr<ValueRecord> value(raw);
  if (value) {
    p.stored = true;
    TextString c, d;
    value->ToText(c, kCanonicalText, 0);
    format.Format(value.get(), d, 0);
    p.canonical = c.Text();
    p.display = d.Text();
  }
  return p;
}

struct Case {
  uint8_t code, kind;
  const char* text;
  uint16_t warning;
  const char* canonical;  // null: nothing stored
  const char* display;
};

void RunCases(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << "type " << int(c.code) << "." << int(c.kind) << " text \""
                                    << c.text << "\"");
    Parsed p = Parse(c.code, c.kind, c.text);
    EXPECT_EQ(p.warning, c.warning);
    EXPECT_EQ(p.stored, c.canonical != nullptr);
    if (c.canonical && p.stored) {
      EXPECT_EQ(p.canonical, c.canonical);
      EXPECT_EQ(p.display, c.display);
    }
  }
}

TEST(ValueParse, Amounts) {
  const Case cases[] = {
      {10, 0, "1234", kWarnNone, "1234", "1,234"},
      {10, 0, "1,234,567", kWarnNone, "1234567", "1,234,567"},
      {10, 0, "$ 12,345", kWarnNone, "12345", "12,345"},
      {10, 0, "-1,234", kWarnNone, "-1234", "(1,234)"},
      {10, 0, "(1,234)", kWarnNone, "-1234", "(1,234)"},
      {10, 0, "1234-", kWarnNone, "-1234", "(1,234)"},
      {10, 0, "1234.50", kWarnAdjusted, "1235", "1,235"},
      {10, 0, "1234.49", kWarnAdjusted, "1234", "1,234"},
      {10, 0, "-0.50", kWarnAdjusted, "-1", "(1)"},
      {10, 0, "0.49", kWarnAdjusted, "0", "0"},
      {10, 0, "1234.00", kWarnNone, "1234", "1,234"},
      {10, 0, "0", kWarnNone, "0", "0"},
      {10, 0, "", kWarnNone, "", ""},
      {10, 0, "abc", kWarnNotNumber, nullptr, ""},
      {10, 0, "12a", kWarnNotNumber, nullptr, ""},
      {10, 0, "-", kWarnNotNumber, nullptr, ""},
      {10, 0, "1.2.3", kWarnNotNumber, nullptr, ""},
      {10, 0, "10000000000000", kWarnNone, "10000000000000", "10,000,000,000,000"},
      {10, 0, "10000000000001", kWarnAboveMax, nullptr, ""},
      {10, 0, "999999999999999999999", kWarnAboveMax, nullptr, ""},
      {11, 0, "-5", kWarnBelowMin, nullptr, ""},
      {11, 0, "5", kWarnNone, "5", "5"},
      {12, 0, "1234.56", kWarnNone, "1234.56", "1,234.56"},
      {12, 0, "-0.05", kWarnNone, "-0.05", "(0.05)"},
      {12, 0, ".5", kWarnNone, "0.50", "0.50"},
      {12, 0, "2.345", kWarnAdjusted, "2.35", "2.35"},
      {12, 0, "-2.345", kWarnAdjusted, "-2.35", "(2.35)"},
      {12, 0, "21474836.48", kWarnNone, "21474836.48", "21,474,836.48"},
      {13, 0, "(3.00)", kWarnBelowMin, nullptr, ""},
      {16, 0, "33.3333", kWarnNone, "33.3333", "33.3333"},
      {16, 0, "50%", kWarnNone, "50", "50"},
      {16, 0, "12.5", kWarnNone, "12.5", "12.5"},
      {16, 0, "100.0001", kWarnAboveMax, nullptr, ""},
      {17, 0, "0.125", kWarnNone, "0.125", "0.125"},
      {17, 0, "-3.00005", kWarnAdjusted, "-3.0001", "(3.0001)"},
      {14, 0, "12", kWarnNone, "12", "12"},
      {14, 0, "-1", kWarnBelowMin, nullptr, ""},
      {14, 0, "2.5", kWarnAdjusted, "3", "3"},
      {15, 0, "-7", kWarnNone, "-7", "-7"},
  };
  RunCases(cases, sizeof cases / sizeof cases[0]);
}

TEST(ValueParse, DatesYearsAndMonths) {
  const Case cases[] = {
      {4, 0, "04/15/2025", kWarnNone, "2025-04-15", "04/15/2025"},
      {4, 0, "4/5/25", kWarnNone, "2025-04-05", "04/05/2025"},
      {4, 0, "4-5-29", kWarnNone, "2029-04-05", "04/05/2029"},
      {4, 0, "4.5.30", kWarnNone, "1930-04-05", "04/05/1930"},
      {4, 0, "12/31/99", kWarnNone, "1999-12-31", "12/31/1999"},
      {4, 0, "1/1/00", kWarnNone, "2000-01-01", "01/01/2000"},
      {4, 0, "041525", kWarnNone, "2025-04-15", "04/15/2025"},
      {4, 0, "04152025", kWarnNone, "2025-04-15", "04/15/2025"},
      {4, 0, "2025-04-15", kWarnNone, "2025-04-15", "04/15/2025"},
      {4, 0, "3/15", kWarnAdjusted, "2024-03-15", "03/15/2024"},
      {4, 0, "0315", kWarnAdjusted, "2024-03-15", "03/15/2024"},
      {4, 0, "2/29/2024", kWarnNone, "2024-02-29", "02/29/2024"},
      {4, 0, "2/29/2023", kWarnBadDate, nullptr, ""},
      {4, 0, "2/29/1900", kWarnBadDate, nullptr, ""},
      {4, 0, "2/29/2000", kWarnNone, "2000-02-29", "02/29/2000"},
      {4, 0, "13/1/2024", kWarnBadDate, nullptr, ""},
      {4, 0, "4/31/2024", kWarnBadDate, nullptr, ""},
      {4, 0, "1/1/1899", kWarnBadDate, nullptr, ""},
      {4, 0, "1/1/2100", kWarnBadDate, nullptr, ""},
      {4, 0, "1/1/202", kWarnBadDate, nullptr, ""},
      {4, 0, "April 1", kWarnBadDate, nullptr, ""},
      {4, 0, "1//2024", kWarnBadDate, nullptr, ""},
      {5, 0, "07/2024", kWarnNone, "2024-07", "07/2024"},
      {5, 0, "7/24", kWarnNone, "2024-07", "07/2024"},
      {5, 0, "0724", kWarnNone, "2024-07", "07/2024"},
      {5, 0, "2024-07", kWarnNone, "2024-07", "07/2024"},
      {5, 0, "13/2024", kWarnBadDate, nullptr, ""},
      {6, 0, "2024", kWarnNone, "2024", "2024"},
      {6, 0, "29", kWarnNone, "2029", "2029"},
      {6, 0, "30", kWarnNone, "1930", "1930"},
      {6, 0, "1899", kWarnBadDate, nullptr, ""},
  };
  RunCases(cases, sizeof cases / sizeof cases[0]);
}

TEST(ValueParse, DateWithoutYearNeedsTheTaxYear) {
  Parsed p = Parse(4, 0, "3/15", 0);
  EXPECT_EQ(p.warning, kWarnBadDate);
  EXPECT_FALSE(p.stored);
}

TEST(ValueParse, IdentificationNumbersChecksAndText) {
  const Case cases[] = {
      {8, 0, "123-45-6789", kWarnNone, "123456789", "123-45-6789"},
      {8, 0, "123456789", kWarnNone, "123456789", "123-45-6789"},
      {8, 0, "000-12-3456", kWarnBadSsn, nullptr, ""},
      {8, 0, "666-12-3456", kWarnBadSsn, nullptr, ""},
      {8, 0, "123-00-4567", kWarnBadSsn, nullptr, ""},
      {8, 0, "123-45-0000", kWarnBadSsn, nullptr, ""},
      {8, 0, "912-70-1234", kWarnNone, "912701234", "912-70-1234"},
      {8, 0, "912-93-1234", kWarnBadSsn, nullptr, ""},
      {8, 0, "12345678", kWarnBadSsn, nullptr, ""},
      {8, 0, "12345678a", kWarnBadSsn, nullptr, ""},
      {9, 0, "12-3456789", kWarnNone, "123456789", "12-3456789"},
      {9, 0, "071234567", kWarnBadEin, nullptr, ""},
      {9, 0, "00-1234567", kWarnBadEin, nullptr, ""},
      {21, 1, "(555) 123-4567", kWarnNone, "5551234567", "(555) 123-4567"},
      {21, 1, "555.123.4567", kWarnInvalid, nullptr, ""},
      {21, 2, "12345", kWarnNone, "12345", "12345"},
      {21, 2, "12345-6789", kWarnNone, "123456789", "12345-6789"},
      {21, 2, "1234", kWarnInvalid, nullptr, ""},
      {21, 3, "P01234567", kWarnNone, "01234567", "P01234567"},
      {3, 0, "X", kWarnNone, "1", "X"},
      {3, 0, "x", kWarnNone, "1", "X"},
      {3, 0, "1", kWarnNone, "1", "X"},
      {3, 0, "0", kWarnNone, "", ""},
      {3, 0, "maybe", kWarnInvalid, nullptr, ""},
      {7, 0, "  Acme Widgets, Inc.  ", kWarnNone, "Acme Widgets, Inc.", "Acme Widgets, Inc."},
      {7, 1, "Acme & Sons", kWarnNone, "ACME & SONS", "ACME & SONS"},
      {7, 1, "Acme; Sons", kWarnInvalid, nullptr, ""},
      {7, 0, "tab\there", kWarnInvalid, nullptr, ""},
      {1, 0, "2", kWarnNone, "2", "2"},
      {22, 0, "anything", kWarnInvalid, nullptr, ""},
  };
  RunCases(cases, sizeof cases / sizeof cases[0]);
}

TEST(ValueParse, EveryEinPrefixAgainstThePublishedList) {
  std::set<int> valid;
  FILE* f = std::fopen(TD_TEST_DATA "/ein_prefixes.txt", "r");
  ASSERT_NE(f, nullptr);
  char line[64];
  while (std::fgets(line, sizeof line, f))
    if (line[0] >= '0' && line[0] <= '9') valid.insert(std::atoi(line));
  std::fclose(f);
  ASSERT_EQ(valid.size(), 83u);
  for (int prefix = 0; prefix < 100; ++prefix) {
    char ein[10];
    std::snprintf(ein, sizeof ein, "%02d1234567", prefix);
    EXPECT_EQ(IsValidEin(ein), valid.count(prefix) == 1) << ein;
  }
}

TEST(ValueParse, ItinGroups) {
  for (int group = 0; group < 100; ++group) {
    char itin[10];
    std::snprintf(itin, sizeof itin, "9%02d%02d1234", 12, group);
    bool expected = (group >= 50 && group <= 65) || (group >= 70 && group <= 88) ||
                    (group >= 90 && group <= 92) || group >= 94;
    EXPECT_EQ(IsValidItin(itin), expected) << itin;
    EXPECT_FALSE(IsValidSsn(itin)) << itin;
  }
}

TEST(ValueParse, FieldLimitsNarrowTheType) {
  StatusCode st = kStatusOk;
  ValueFormat format(&st, 16, 0);
  ASSERT_EQ(format.SetLimits("0", "50"), kStatusOk);
  TextString low, high;
  format.GetLowerLimit().ToText(low, kDisplayText, 0);
  format.GetUpperLimit().ToText(high, kDisplayText, 0);
  EXPECT_STREQ(low.Text(), "0");
  EXPECT_STREQ(high.Text(), "50");
  ValueRecord* v = nullptr;
  uint16_t warning = 0;
  StatusCode s2 = kStatusOk;
  TextString text(&s2, "50.5");
  ASSERT_EQ(format.ParseValue(text, ValueContext{}, &v, warning), kStatusOk);
  EXPECT_EQ(warning, kWarnAboveMax);
  EXPECT_EQ(v, nullptr);
}

TEST(ValueParse, UserNumberStyleWithCommaDecimals) {
  NumberStyle saved = CurrentNumberStyle();
  CurrentNumberStyle() = NumberStyle{',', '.'};
  Parsed p = Parse(12, 0, "1.234,56");
  EXPECT_EQ(p.warning, kWarnNone);
  EXPECT_EQ(p.canonical, "1234.56");
  EXPECT_EQ(p.display, "1.234,56");
  // Canonical texts keep '.' decimals whatever the user's style.
  StatusCode st = kStatusOk;
  std::unique_ptr<ValueRecord> v(ValueRecord::Make(&st, 12, 0, "-1234.56"));
  EXPECT_EQ(st, kStatusOk);
  EXPECT_EQ(v->Units(), -123456);
  CurrentNumberStyle() = saved;
}

TEST(ValueParse, DisplayDropsGroupsWhenTooWide) {
  StatusCode st = kStatusOk;
  std::unique_ptr<ValueRecord> v(ValueRecord::Make(&st, 10, 0, int64_t{1234567}));
  TextString out;
  v->ToText(out, kDisplayText, 9);
  EXPECT_STREQ(out.Text(), "1,234,567");
  v->ToText(out, kDisplayText, 8);
  EXPECT_STREQ(out.Text(), "1234567");
}

TEST(ValueRecord, MakeStatuses) {
  struct MakeCase { uint8_t code; const char* text; StatusCode status; bool empty; };
  const MakeCase cases[] = {
      {10, "12", kStatusOk, false},
      {10, "junk", kStatusValueNotUnderstood, true},
      {11, "-4", kStatusValueClamped, false},
      {7, "", kStatusOk, true},
  };
  for (const MakeCase& c : cases) {
    SCOPED_TRACE(c.text);
    StatusCode st = kStatusOk;
    std::unique_ptr<ValueRecord> v(ValueRecord::Make(&st, c.code, 0, c.text));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(v->IsEmpty(), c.empty);
  }
  std::string huge(70000, 'a');
  StatusCode st = kStatusOk;
  std::unique_ptr<ValueRecord> v(ValueRecord::Make(&st, 7, 0, huge.c_str()));
  EXPECT_EQ(st, kStatusValueCut);
  EXPECT_EQ(v->Text().Length(), TextString::kMaxLength);
}

TEST(ValueRecord, IntegersAndEquality) {
  StatusCode st = kStatusOk;
  std::unique_ptr<ValueRecord> cents(ValueRecord::Make(&st, 12, 0, "1234.50"));
  std::unique_ptr<ValueRecord> negative(ValueRecord::Make(&st, 12, 0, "-2.50"));
  std::unique_ptr<ValueRecord> dollars(ValueRecord::Make(&st, 10, 0, "1235"));
  EXPECT_EQ(cents->ToInteger(), 1235);
  EXPECT_EQ(negative->ToInteger(), -3);
  EXPECT_EQ(cents->Equals(*dollars, 0), 0);
  std::unique_ptr<ValueRecord> same(cents->Clone(&st));
  EXPECT_EQ(cents->Equals(*same, 0), 1);
  std::unique_ptr<ValueRecord> a(ValueRecord::Make(&st, 10, 0, "5"));
  std::unique_ptr<ValueRecord> b(ValueRecord::Make(&st, 11, 0, "5"));
  EXPECT_EQ(a->Equals(*b, 0), 0);
  EXPECT_EQ(a->Equals(*b, 1), 1);
}

// Formatting a value and parsing the text back gives the same value, in both
// the display and the canonical form.
TEST(ValueParse, RoundTripOverRandomValues) {
  std::mt19937 rng(20241231);
  const uint8_t codes[] = {10, 12, 13, 15, 16, 17, 4, 5, 6};
  for (uint8_t code : codes) {
    const ValueTypeInfo* t = FindValueType(code, 0);
    for (int i = 0; i < 400; ++i) {
      int64_t units;
      if (t->storage == Storage::Date) {
        units = DayNumberOfDate(1900, 1, 1) +
                std::uniform_int_distribution<int64_t>(0, 73000)(rng);
      } else if (t->storage == Storage::MonthYear) {
        units = std::uniform_int_distribution<int>(1900, 2099)(rng) * 100 +
                std::uniform_int_distribution<int>(1, 12)(rng);
      } else {
        units = std::uniform_int_distribution<int64_t>(t->min, t->max)(rng);
      }
      StatusCode st = kStatusOk;
      std::unique_ptr<ValueRecord> v(ValueRecord::Make(&st, code, 0, units));
      ASSERT_EQ(st, kStatusOk);
      for (uint16_t display : {kCanonicalText, kDisplayText}) {
        TextString text;
        v->ToText(text, display, 0);
        StatusCode pst = kStatusOk;
        ValueFormat format(&pst, code, 0);
        ValueRecord* back = nullptr;
        uint16_t warning = 99;
        ASSERT_EQ(format.ParseValue(text, ValueContext{2024}, &back, warning), kStatusOk);
        std::unique_ptr<ValueRecord> owned(back);
        ASSERT_NE(back, nullptr) << int(code) << " " << text.Text() << " warning " << warning;
        EXPECT_EQ(warning, kWarnNone) << text.Text();
        EXPECT_EQ(back->Units(), units) << int(code) << " " << text.Text();
      }
    }
  }
}

TEST(DayNumbers, AgreeWithKnownDays) {
  EXPECT_EQ(DayNumberOfDate(2000, 1, 1), 2451545);
  EXPECT_EQ(DayNumberOfDate(1900, 3, 1) - DayNumberOfDate(1900, 2, 28), 1);
  int y, m, d;
  DateOfDayNumber(2460000, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20230224);
}

}  // namespace
