/*
 * Checks a decimal number held as a sign, a 96-bit magnitude in three 32-bit words and a scale
 * that counts the digits after the point. The value is the magnitude divided by ten to the scale,
 * so 12.50 is 1250 with scale 2. Parsing, arithmetic and rescaling can turn a value into an error
 * state, which later operations pass on and which has no text. Much of the checking reads the raw
 * words, because two amounts may be equal in value while their magnitude and scale differ.
 */
#include "finmsg/core/DecimalAmount.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "finmsg/core/DiagnosticLog.h"

namespace {

// Starts from an empty log, as the parse tests count records and a leftover one would upset them.
class Decimal : public ::testing::Test {
protected:
  void SetUp() override { DiagnosticLog::Instance().Clear(); }
  void TearDown() override { DiagnosticLog::Instance().Clear(); }
  static uint32_t Logged() { return DiagnosticLog::Instance().Count(); }
};

// "+" / "-", the magnitude's digits and the scale, read from the fixed text.
std::string Form(const DecimalAmount& d) {
  // The error state is tested first because its Text is null as well. Without this order an error
  // and a valid amount too wide for the text form would look the same in a failure message.
  if (d.IsError()) return "error";
  const char* t = d.Text();
  if (!t) return "no text";
  std::string s(t);
  return s;
}

TEST_F(Decimal, Parse) {
  // A stray character never makes an error here: it is logged once and the digits read so far or
  // after it may still count. "1-2" gives -12, "1a2b" gives 12, and in "1.2.34" the scale follows
  // the last point. A zero has sign 1 even when written with a minus. The low word holds the
  // magnitude modulo 2^32, so 4294967296 shows 0 here.
  struct Case { const char* text; uint32_t low; int16_t sign; uint16_t scale; uint32_t logged; };
  const Case cases[] = {
      {"-12.50", 1250, -1, 2, 0}, {"1-2", 12, -1, 0, 1},   {"1.5x", 15, 1, 2, 1},
      {"1a2b", 12, 1, 0, 1},      {"", 0, 1, 0, 0},        {"-0", 0, 1, 0, 0},
      {"-0.00", 0, 1, 2, 0},      {"007", 7, 1, 0, 0},     {"1.2.34", 1234, 1, 2, 0},
      {"  5", 5, 1, 0, 1},        {"4294967296", 0, 1, 0, 0},
      // Both sides of nine digits, with and without sign and point.
      {"999999999", 999999999, 1, 0, 0},      {"9999999999", 1410065407, 1, 0, 0},
      {"-99999999.9", 999999999, -1, 1, 0},   {"-999999999.9", 1410065407, -1, 1, 0},
      {"1000000000", 1000000000, 1, 0, 0},    {"-.5", 5, -1, 1, 0},
      {"5.", 5, 1, 0, 0},                     {".", 0, 1, 0, 0},
      {"-", 0, 1, 0, 0},                      {"0000000001.25", 125, 1, 2, 0},
      {"-0.000000001", 1, -1, 9, 0},          {"12.3456789012", 3197704724u, 1, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DiagnosticLog::Instance().Clear();
    DecimalAmount d(c.text);
    EXPECT_FALSE(d.IsError());
    EXPECT_EQ(d.LowWord(), c.low);
    EXPECT_EQ(d.Sign(), c.sign);
    EXPECT_EQ(d.Scale(), c.scale);
    EXPECT_EQ(Logged(), c.logged);
    // Record 0 exists only if something was logged, so the details are read behind this condition.
    if (c.logged) {
      EXPECT_EQ(DiagnosticLog::Instance().At(0)->code, 4u);
      EXPECT_STREQ(DiagnosticLog::Instance().At(0)->tagText.Text(), c.text);
      EXPECT_EQ(DiagnosticLog::Instance().At(0)->elementId, 371u);
    }
  }
  // Checks the carry into the second word: 9999999999 is 2 * 4294967296 + 1410065407, the low word
  // listed above. 999999999 still fits in one word.
  const std::pair<const char*, uint32_t> wide[] = {
      {"4294967296", 1}, {"9999999999", 2}, {"-999999999.9", 2}, {"12.3456789012", 28}, {"999999999", 0}};
  for (const auto& w : wide) {
    DecimalAmount d(w.first);
    EXPECT_EQ(d.MidWord(), w.second) << w.first;
    EXPECT_EQ(d.HighWord(), 0u) << w.first;
  }
}

TEST_F(Decimal, ParseOverAnotherValue) {
  // A value read over another keeps nothing of it.
  DecimalAmount d("79228162514264337593543950335");
  // The old value has all bits set in all three words, so a word that was not reset would show up.
  d.Parse("-1.5");
  EXPECT_EQ(d.HighWord(), 0u);
  EXPECT_EQ(d.MidWord(), 0u);
  EXPECT_EQ(d.LowWord(), 15u);
  EXPECT_EQ(d.Sign(), -1);
}

TEST_F(Decimal, ParseOverflowIsAnError) {
  DecimalAmount max("79228162514264337593543950335");  // 2^96 - 1
  EXPECT_FALSE(max.IsError());
  EXPECT_EQ(max.HighWord(), 0xFFFFFFFFu);
  EXPECT_EQ(Logged(), 0u);
  // One more than the largest magnitude needs a 97th bit. The result is an error with one record,
  // not a wrapped zero.
  DecimalAmount over("79228162514264337593543950336");
  EXPECT_TRUE(over.IsError());
  EXPECT_EQ(over.Text(), nullptr);
  EXPECT_EQ(Logged(), 1u);
}

// The form is a sign, 28 digits and a point, with the point placed by the scale. 12345 with scale
// 2 leaves 26 digits before it. Scale 28 puts the point right after the sign, and scale 0 puts it
// at the end.
TEST_F(Decimal, TextForm) {
  EXPECT_EQ(Form(DecimalAmount(12345, 2)), "+00000000000000000000000123.45");
  EXPECT_EQ(Form(DecimalAmount(-7, 0)), "-0000000000000000000000000007.");
  EXPECT_EQ(Form(DecimalAmount(1, 28)), "+.0000000000000000000000000001");
  EXPECT_EQ(Form(DecimalAmount(0, 0)), "+0000000000000000000000000000.");
  // Magnitudes of one word and of more, at the ends of the scale.
  EXPECT_EQ(Form(DecimalAmount("4294967295")), "+0000000000000000004294967295.");
  EXPECT_EQ(Form(DecimalAmount("4294967296")), "+0000000000000000004294967296.");
  EXPECT_EQ(Form(DecimalAmount("-42949672.96")), "-00000000000000000042949672.96");
  EXPECT_EQ(Form(DecimalAmount(".4294967296123456789012345678")), "+.4294967296123456789012345678");
  // Scale 29 has no place for its point among 28 digits.
  EXPECT_EQ(DecimalAmount(1, 29).Text(), nullptr);
  // This number has 29 digits but is below 2^96, so it is a valid amount that simply has no text.
  // A null Text therefore doesn't prove an error.
  EXPECT_EQ(DecimalAmount("10000000000000000000000000000").Text(), nullptr);
  EXPECT_EQ(Form(DecimalAmount("9999999999999999999999999999")), "+9999999999999999999999999999.");
}

// Amounts compare by value across scales, so 1.50 equals 1.5. The last case needs 10 raised to 27
// decimal places before the magnitudes can be compared.
TEST_F(Decimal, Comparisons) {
  struct Case { const char* a; const char* b; bool equal, greater; };
  const Case cases[] = {
      {"1.50", "1.5", true, false},   {"-0.01", "0", false, false}, {"0", "-0", true, false},
      {"2", "1.999", false, true},    {"-2", "-1.999", false, false}, {"-1.5", "-2", false, true},
      {"0.00", "0", true, false},     {"10", "9.999999999999999999999999999", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    DecimalAmount a(c.a), b(c.b);
    EXPECT_EQ(a.Equals(b), c.equal);
    EXPECT_EQ(a.NotEquals(b), !c.equal);
    EXPECT_EQ(a.Greater(b), c.greater);
    EXPECT_EQ(a.GreaterOrEqual(b), c.greater || c.equal);
    EXPECT_EQ(a.Less(b), !c.greater && !c.equal);
    EXPECT_EQ(a.LessOrEqual(b), !c.greater);
  }
  // An error is unordered, much like a floating-point NaN: it is neither equal, less nor greater,
  // and only NotEquals holds.
  DecimalAmount error = DecimalAmount::ErrorValue(), zero;
  EXPECT_EQ(error.Equals(zero), 0);
  EXPECT_EQ(error.Less(zero), 0);
  EXPECT_EQ(error.Greater(zero), 0);
  EXPECT_EQ(error.NotEquals(zero), 1);
}

TEST_F(Decimal, AddAndSubtract) {
  struct Case { const char* a; const char* b; bool subtract; const char* result; };
  const Case cases[] = {
      {"1.25", "0.005", false, "1.25"}, {"0.005", "1.25", false, "1.255"},
      {"5", "-5", false, "0"},          {"-5", "5", false, "0"},
      {"10.00", "2.5", true, "7.50"},   {"2", "5", true, "-3"},
      {"-2", "-5", true, "3"},          {"-1.1", "-2.2", false, "-3.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + (c.subtract ? " - " : " + ") + c.b);
    DecimalAmount a(c.a), b(c.b);
    DecimalAmount r = c.subtract ? a.Subtract(b) : a.Add(b);
    DecimalAmount expected(c.result);
    EXPECT_TRUE(r.Equals(expected)) << Form(r);
    EXPECT_EQ(r.Scale(), a.Scale());
  }
  // Zero has one sign whichever operand comes first.
  DecimalAmount a("-5"), b("5");
  DecimalAmount r = a.Add(b);
  // -5 + 5 must not keep the minus of the first operand.
  EXPECT_EQ(r.Sign(), 1);
  EXPECT_TRUE(r.Equals(DecimalAmount()));
}

TEST_F(Decimal, OverflowAndErrorsPropagate) {
  DecimalAmount max("79228162514264337593543950335");
  EXPECT_TRUE(max.Add(DecimalAmount("1")).IsError());
  EXPECT_FALSE(max.Subtract(DecimalAmount("1")).IsError());
  EXPECT_TRUE(max.Multiply(DecimalAmount("2")).IsError());
  DecimalAmount tenth("0.1");
  // Adding at scale 1 first multiplies the other magnitude by ten, and the largest one has no room
  // for that, although the sum itself looks harmless.
  EXPECT_TRUE(tenth.Add(max).IsError()) << "other brought to this scale overflows";
  DecimalAmount scaled(max);
  scaled.SetScale(1);
  EXPECT_TRUE(scaled.IsError());
  // An error on either side makes the result an error, so a chain of operations can be checked
  // once at its end.
  DecimalAmount e = DecimalAmount::ErrorValue();
  EXPECT_TRUE(e.Add(tenth).IsError());
  EXPECT_TRUE(tenth.Multiply(e).IsError());
  EXPECT_TRUE(tenth.Divide(e).IsError());
}

TEST_F(Decimal, MultiplyAndDivide) {
  // Multiplication works on the magnitudes and adds the scales: 15 * 225 = 3375 with scale 1 + 2 =
  // 3, or 3.375.
  DecimalAmount p = DecimalAmount("1.5").Multiply(DecimalAmount("2.25"));
  EXPECT_EQ(p.LowWord(), 3375u);
  EXPECT_EQ(p.Scale(), 3);
  EXPECT_EQ(DecimalAmount("-2").Multiply(DecimalAmount("3")).Sign(), -1);
  EXPECT_EQ(DecimalAmount("-2").Multiply(DecimalAmount("-3")).Sign(), 1);
  EXPECT_EQ(DecimalAmount("-2").Multiply(DecimalAmount("0")).Sign(), 1);

  // The quotient has the dividend's scale and is cut toward zero: 10.00 / 3 is 333 at scale 2, or
  // 3.33, and -7 / 2 is -3. For -1 / 3 nothing is left, and that zero takes the positive sign.
  struct Case { const char* a; const char* b; uint32_t low; uint16_t scale; int16_t sign; };
  const Case cases[] = {
      {"10.00", "3", 333, 2, 1}, {"10", "2.5", 4, 0, 1}, {"-7", "2", 3, 0, -1},
      {"1", "3.00", 0, 0, 1},    {"-1", "3", 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    DecimalAmount q = DecimalAmount(c.a).Divide(DecimalAmount(c.b));
    EXPECT_FALSE(q.IsError());
    EXPECT_EQ(q.LowWord(), c.low);
    EXPECT_EQ(q.Scale(), c.scale);
    EXPECT_EQ(q.Sign(), c.sign);
  }
  // Dividing by zero returned the dividend as if it had succeeded.
  DecimalAmount byZero = DecimalAmount("7").Divide(DecimalAmount("0.00"));
  EXPECT_TRUE(byZero.IsError());
  EXPECT_EQ(byZero.Text(), nullptr);
}

TEST_F(Decimal, ScaleAndSmallQueries) {
  DecimalAmount a("1.25");
  // Raising the scale by two multiplies the magnitude by 100 and leaves the value as it was.
  a.SetScale(4);
  EXPECT_EQ(a.LowWord(), 12500u);
  EXPECT_EQ(a.Scale(), 4);
  DecimalAmount b("1.29");
  // Lowering the scale drops digits without rounding, so 1.29 becomes 1.2 and not 1.3.
  b.SetScale(1);
  EXPECT_EQ(b.LowWord(), 12u);
  DecimalAmount c("-0.01");
  c.SetScale(1);
  EXPECT_EQ(c.Sign(), 1) << "a zero left by truncation has one sign";

  // The limits are tested from both sides: 2^31 - 1 and 2^32 - 1 fit, and one more does not.
  EXPECT_EQ(DecimalAmount("2147483647").FitsInt31(), 1);
  EXPECT_EQ(DecimalAmount("2147483648").FitsInt31(), 0);
  EXPECT_EQ(DecimalAmount("4294967295").FitsUInt32(), 1);
  EXPECT_EQ(DecimalAmount("4294967296").FitsUInt32(), 0);
  EXPECT_EQ(DecimalAmount("-123").ToInt(), -123);
  // The magnitude 2^31 is one more than the largest int, so only the negative value can be
  // returned. The constant is written as a subtraction because 2147483648 does not fit in an int.
  EXPECT_EQ(DecimalAmount(-2147483647 - 1, 0).ToInt(), -2147483647 - 1);
  EXPECT_EQ(DecimalAmount("-1.5").Abs().Sign(), 1);

  DecimalAmount s("3");
  // Shifts act on the magnitude's bits: 3 becomes 12, and 12 shifted right by 3 loses its low bits
  // and becomes 1.
  s.ShiftLeft(2);
  EXPECT_EQ(s.LowWord(), 12u);
  s.ShiftRight(3);
  EXPECT_EQ(s.LowWord(), 1u);
  DecimalAmount top("39614081257132168796771975168");  // 2^95
  // The top bit leaves the 96-bit magnitude and is lost, so the magnitude ends as zero.
  top.ShiftLeft(1);
  EXPECT_TRUE(top.IsZero());
}

}  // namespace
