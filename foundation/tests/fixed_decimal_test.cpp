#include "foundation/FixedDecimal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<int32_t> g_codes;
void RecordCode(int32_t code) { g_codes.push_back(code); }

class FixedDecimalTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_codes.clear();
    FixedDecimal::SetOverflowHandler(RecordCode);
  }
  void TearDown() override { FixedDecimal::SetOverflowHandler(nullptr); }
  // The handler's last code, or 0 when it was not called.
  static int32_t LastCode() { return g_codes.empty() ? 0 : g_codes.back(); }
};

::testing::AssertionResult Is(const FixedDecimal& d, int32_t m, int32_t s) {
  if (d.Mantissa() == m && d.Scale() == s) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << d.Mantissa() << ", " << d.Scale()
                                       << "), want (" << m << ", " << s << ")";
}

FixedDecimal D(int32_t m, uint16_t s) { return FixedDecimal(m, s); }

// Runs every line of an oracle file (see oracles/fixed_decimal_oracle.py);
// the number of lines read.
int32_t LastCode() { return g_codes.empty() ? 0 : g_codes.back(); }

int CheckOracleFile(const char* name) {
  std::string path = std::string(TD_TEST_DATA) + "/" + name;
  FILE* f = std::fopen(path.c_str(), "r");
  EXPECT_NE(f, nullptr) << path;
  if (!f) return 0;
  char op[16];
  long am, as, bm, bs, rm, rs, code, dir;
  int lines = 0;
  while (std::fscanf(f, "%15s %ld %ld %ld %ld -> %ld %ld %ld %ld", op, &am, &as, &bm, &bs, &rm,
                     &rs, &code, &dir) == 9) {
    ++lines;
    SCOPED_TRACE(std::string(op) + " " + std::to_string(am) + "e-" + std::to_string(as) + " " +
                 std::to_string(bm) + "e-" + std::to_string(bs));
    g_codes.clear();
    FixedDecimal a(static_cast<int32_t>(am), static_cast<uint16_t>(as));
    FixedDecimal b(static_cast<int32_t>(bm), static_cast<uint16_t>(bs));
    FixedDecimal out(12345, 3);
    uint16_t places = static_cast<uint16_t>(bm);
    uint16_t direction = 77;
    int32_t mantissa = 0;
    if (!std::strcmp(op, "add")) {
      a.Add(b, out);
    } else if (!std::strcmp(op, "sub")) {
      a.Subtract(b, out);
    } else if (!std::strcmp(op, "mul")) {
      a.Multiply(b, out);
    } else if (!std::strcmp(op, "div")) {
      a.Divide(b, out);
    } else if (!std::strcmp(op, "abs")) {
      a.Abs(out);
    } else if (!std::strcmp(op, "up")) {
      a.RoundUp(out, places);
    } else if (!std::strcmp(op, "down")) {
      a.RoundDown(out, places);
    } else if (!std::strcmp(op, "near")) {
      a.RoundNearest(out, places);
    } else if (!std::strcmp(op, "report")) {
      a.RoundReport(out, &direction, places);
      EXPECT_EQ(direction, dir);
    } else if (!std::strcmp(op, "at")) {
      mantissa = a.MantissaAt(places, &direction);
      EXPECT_EQ(mantissa, rm);
      EXPECT_EQ(direction, dir);
      EXPECT_EQ(LastCode(), code);
      continue;
    } else {
      ADD_FAILURE() << "unknown operation";
      continue;
    }
    EXPECT_TRUE(Is(out, rm, rs));
    EXPECT_EQ(LastCode(), code);
    EXPECT_LE(g_codes.size(), 1u);
  }
  std::fclose(f);
  return lines;
}

TEST_F(FixedDecimalTest, AgreesWithTheDecimalOracle) {
  EXPECT_GT(CheckOracleFile("fixed_decimal_cases.txt"), 8000);
}

// Broke: std::abs of -2^31 in Add (undefined; -2147483648 without the
// handler in the optimised build), and Subtract of a -2^31 operand rounding
// twice or reporting an overflow for a difference that fits.
TEST_F(FixedDecimalTest, SumsAtMinusTwoToTheThirtyFirst) {
  struct Case {
    const char* name;
    bool subtract;
    FixedDecimal a, b;
    int32_t m;
    uint16_t s;
    int32_t code;
  };
  const Case cases[] = {
      {"-2147483647 + -1.5 passes the range", false, D(-2147483647, 0), D(-15, 1), -2147483647, 0, 9},
      {"-2147483647 + -0.5 passes the range", false, D(-2147483647, 0), D(-5, 1), -2147483647, 0, 9},
      {"-2147483647 + -0.4 fits", false, D(-2147483647, 0), D(-4, 1), -2147483647, 0, 0},
      {"-2147483647 + -1 is -2^31", false, D(-2147483647, 0), D(-1, 0), -2147483647, 0, 9},
      {"6688231.06 - -2147483.648 rounds once", true, D(668823106, 2), D(INT32_MIN, 3), 883571471, 2, 0},
      {"0 - -2147483.648 fits at two places", true, D(0, 0), D(INT32_MIN, 3), 214748365, 2, 0},
      {"0 - -2147483648 passes the range", true, D(0, 0), D(INT32_MIN, 0), 2147483647, 0, 9},
      {"-1 - -2147483648 fits", true, D(-1, 0), D(INT32_MIN, 0), 2147483647, 0, 0},
      {"-2^31 + 0.7 rounds into the range", false, D(INT32_MIN, 0), D(7, 1), -2147483647, 0, 0},
      {"-2^31 + 0 is out of range", false, D(INT32_MIN, 0), D(0, 0), -2147483647, 0, 9},
      {"overflow value + -1 is an ordinary number", false, D(2147483647, 0), D(-1, 0), 2147483646, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_codes.clear();
    FixedDecimal out(12345, 3);
    if (c.subtract) {
      c.a.Subtract(c.b, out);
    } else {
      c.a.Add(c.b, out);
    }
    EXPECT_TRUE(Is(out, c.m, c.s));
    EXPECT_EQ(LastCode(), c.code);
  }
  // AppendDigit took std::abs of the mantissa too.
  FixedDecimal min(INT32_MIN, 0);
  EXPECT_FALSE(min.AppendDigit(1));
  EXPECT_TRUE(Is(min, INT32_MIN, 0));
}

// The same sums with each mantissa's neighbours and mirrored signs at every
// pair of scales, and every operation on a -2^31 operand, against the oracle.
TEST_F(FixedDecimalTest, EdgesAgreeWithTheDecimalOracle) {
  EXPECT_GT(CheckOracleFile("fixed_decimal_edges.txt"), 4000);
}

struct SumCase { const char* name; FixedDecimal a, b; int32_t m; uint16_t s; };

template <size_t N>
void ExpectSums(const SumCase (&cases)[N]) {
  for (const SumCase& c : cases) {
    SCOPED_TRACE(c.name);
    FixedDecimal out;
    c.a.Add(c.b, out);
    EXPECT_TRUE(Is(out, c.m, c.s));
  }
  EXPECT_TRUE(g_codes.empty());
}

TEST_F(FixedDecimalTest, AdditionExamples) {
  const SumCase cases[] = {
      {"1.5 + -2", D(15, 1), D(-2, 0), -5, 1},
      {"-1.5 + 2", D(-15, 1), D(2, 0), 5, 1},
      {"0.05 + 1", D(5, 2), D(1, 0), 105, 2},
      {"1 + 0.05", D(1, 0), D(5, 2), 105, 2},
      {"-1.5 + 1", D(-15, 1), D(1, 0), -5, 1},
      {"0.25 + -0.3", D(25, 2), D(-3, 1), -5, 2},
  };
  ExpectSums(cases);
}

// Broke: a dropped part of the other sign than the kept sum rounded it away
// from zero (-0.5 + 300000000 gave 300000001).
TEST_F(FixedDecimalTest, AdditionThatDropsPlacesRoundsTheExactSum) {
  const SumCase cases[] = {
      {"-0.5 + 300000000", D(-5, 1), D(300000000, 0), 300000000, 0},
      {"-0.6 + 300000000", D(-6, 1), D(300000000, 0), 299999999, 0},
      {"0.5 + 300000000", D(5, 1), D(300000000, 0), 300000001, 0},
      {"0.4 + 300000000", D(4, 1), D(300000000, 0), 300000000, 0},
      {"-0.51 + 300000000", D(-51, 2), D(300000000, 0), 299999999, 0},
      {"0.5 + -300000000", D(5, 1), D(-300000000, 0), -300000000, 0},
      {"-0.5 + -300000000", D(-5, 1), D(-300000000, 0), -300000001, 0},
      {"-0.05 + 30000000.0", D(-5, 2), D(300000000, 1), 300000000, 1},
      {"-0.6 + 2147483647", D(-6, 1), D(2147483647, 0), 2147483646, 0},
  };
  ExpectSums(cases);
}

TEST_F(FixedDecimalTest, OverflowAndDivisionByZeroReachTheHandler) {
  FixedDecimal out;
  D(2147483647, 0).Add(D(1, 0), out);
  EXPECT_TRUE(Is(out, 2147483647, 0));
  EXPECT_EQ(LastCode(), 9);
  D(-2147483647, 0).Subtract(D(5, 0), out);
  EXPECT_TRUE(Is(out, -2147483647, 0));
  D(123456789, 3).Multiply(D(1000000, 0), out);
  EXPECT_TRUE(Is(out, 2147483647, 0));
  EXPECT_EQ(LastCode(), 9);
  g_codes.clear();
  D(2, 0).Divide(D(0, 0), out);
  EXPECT_TRUE(Is(out, 2147483647, 0));
  EXPECT_EQ(LastCode(), 8);
  g_codes.clear();
  FixedDecimal bad(5, 10);
  EXPECT_TRUE(Is(bad, 2147483647, 0));
  EXPECT_EQ(LastCode(), 9);
  FixedDecimal relabel(5, 2);
  g_codes.clear();
  relabel.SetScale(12);
  EXPECT_TRUE(relabel.IsOverflow());
  EXPECT_EQ(LastCode(), 9);

  FixedDecimal::SetOverflowHandler(nullptr);
  D(1, 0).Divide(D(0, 3), out);
  EXPECT_TRUE(out.IsOverflow()) << "without a handler the value is the only sign";
}

TEST_F(FixedDecimalTest, MultiplyAndDivideExamples) {
  FixedDecimal out;
  D(5, 1).Multiply(D(5, 1), out);
  EXPECT_TRUE(Is(out, 25, 2));
  D(12345678, 4).Multiply(D(10005, 1), out);
  EXPECT_TRUE(Is(out, 1235185083, 3));
  D(1, 0).Divide(D(3, 0), out);
  EXPECT_TRUE(Is(out, 333333333, 9));
  D(-7, 0).Divide(D(2, 0), out);
  EXPECT_TRUE(Is(out, -350000000, 8));
  D(0, 4).Divide(D(3, 0), out);
  EXPECT_TRUE(Is(out, 0, 0));
  EXPECT_TRUE(g_codes.empty());
}

TEST_F(FixedDecimalTest, RoundingModes) {
  struct Case { const char* name; int mode; FixedDecimal in; uint16_t places; int32_t m; uint16_t s; };
  const Case cases[] = {
      {"nearest 2.345", 0, D(2345, 3), 2, 235, 2},  {"nearest -2.345", 0, D(-2345, 3), 2, -235, 2},
      {"nearest 2.344", 0, D(2344, 3), 2, 234, 2},  {"up -2.341", 1, D(-2341, 3), 2, -234, 2},
      {"up 2.341", 1, D(2341, 3), 2, 235, 2},       {"down 2.349", 2, D(2349, 3), 2, 234, 2},
      {"down -2.341", 2, D(-2341, 3), 2, -235, 2},  {"up 1.5 to 3", 1, D(15, 1), 3, 1500, 3},
      {"nearest same", 0, D(15, 1), 1, 15, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedDecimal n = c.in;
    FixedDecimal out;
    if (c.mode == 0) n.RoundNearest(out, c.places);
    if (c.mode == 1) n.RoundUp(out, c.places);
    if (c.mode == 2) n.RoundDown(out, c.places);
    EXPECT_TRUE(Is(out, c.m, c.s));
    EXPECT_TRUE(Is(n, c.m, c.s)) << "the number itself changes";
  }
}

TEST_F(FixedDecimalTest, RoundReportGivesTheDirection) {
  struct Case { FixedDecimal in; int32_t m; uint16_t dir; };
  const Case cases[] = {{D(2344, 3), 234, 1}, {D(2345, 3), 235, 2}, {D(234, 2), 234, 0},
                        {D(-2344, 3), -234, 2}, {D(-2346, 3), -235, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.Mantissa());
    FixedDecimal out;
    uint16_t dir = 9;
    c.in.RoundReport(out, &dir, 2);
    EXPECT_TRUE(Is(out, c.m, 2));
    EXPECT_EQ(dir, c.dir);
  }
  FixedDecimal n(2345, 3);
  FixedDecimal out;
  uint16_t dir = 9;
  n.RoundReport(out, &dir, 2);
  EXPECT_TRUE(Is(n, 2345, 3)) << "RoundReport leaves the number alone";
}

TEST_F(FixedDecimalTest, AppendDigit) {
  FixedDecimal n(21474836, 0);
  EXPECT_TRUE(n.AppendDigit(4));
  EXPECT_TRUE(Is(n, 214748364, 1));
  EXPECT_TRUE(n.AppendDigit(7));
  EXPECT_TRUE(Is(n, 2147483647, 2));
  EXPECT_FALSE(n.AppendDigit(0)) << "|mantissa| above 214748364";
  FixedDecimal edge(214748364, 0);
  EXPECT_FALSE(edge.AppendDigit(8)) << "would pass 2147483647";
  EXPECT_TRUE(Is(edge, 214748364, 0));
  FixedDecimal full(1, 9);
  EXPECT_FALSE(full.AppendDigit(1)) << "no tenth place";
  FixedDecimal negative(-3, 0);
  EXPECT_TRUE(negative.AppendDigit(-4));
  EXPECT_TRUE(Is(negative, -34, 1));
}

TEST_F(FixedDecimalTest, DigitsRatiosAndBands) {
  FixedDecimal out;
  struct DigitCase { int32_t m; uint16_t pos; int32_t digit; };
  const DigitCase digits[] = {{1234, 2, 3}, {1234, 1, 4}, {1234, 5, 0}, {-1234, 4, -1},
                              {2147483647, 10, 2}, {1234, 11, 0}, {1234, 0, 0}};
  for (const DigitCase& c : digits) {
    SCOPED_TRACE(c.pos);
    D(c.m, 2).Digit(out, c.pos);
    EXPECT_TRUE(Is(out, c.digit, 0));
  }
  D(3, 0).Ratio(D(2, 0), out);
  EXPECT_TRUE(Is(out, 1, 0));
  D(-1, 0).Ratio(D(2, 0), out);
  EXPECT_TRUE(Is(out, 0, 0));
  D(1, 0).Ratio(D(4, 0), out);
  EXPECT_EQ(out, D(25, 2));

  D(2345678, 2).BracketMidpoint(out, D(50, 0));
  EXPECT_TRUE(Is(out, 2347500, 2));
  D(-2345678, 2).BracketMidpoint(out, D(-50, 0));
  EXPECT_TRUE(Is(out, -2347500, 2));
  D(2345678, 2).BracketMidpoint(out, D(0, 0));
  EXPECT_TRUE(Is(out, 0, 0));

  D(-1234, 1).Abs(out);
  EXPECT_TRUE(Is(out, 1234, 1));
  D(75, 1).Remainder(D(2, 0), out);
  EXPECT_EQ(out, D(15, 1));
  D(-75, 1).Remainder(D(2, 0), out);
  EXPECT_EQ(out, D(-15, 1));
  EXPECT_TRUE(g_codes.empty());
}

TEST_F(FixedDecimalTest, ComparesValuesExactly) {
  EXPECT_TRUE(D(150, 2) == D(15, 1));
  EXPECT_TRUE(D(149, 2) < D(15, 1));
  EXPECT_TRUE(D(-1, 9) < D(0, 0));
  EXPECT_TRUE(D(2147483647, 0) > D(-2147483647, 0));
  EXPECT_TRUE(D(-2147483647, 0) <= D(2147483647, 0));
  EXPECT_TRUE(D(300000000, 0) != D(300000001, 1));
  EXPECT_TRUE(g_codes.empty()) << "comparing reports no overflow";
  EXPECT_DOUBLE_EQ(D(12345, 2).ToDouble(), 123.45);
}

}  // namespace
