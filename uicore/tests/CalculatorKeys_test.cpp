// The calculator's keys as sequences: the display, the state and the beeps
// after each sequence, with '.' and ',' as the user's separator.
#include "uicore/CalculatorKeys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both texts are handed to the calculator by the tests, which then expect them back unchanged on
// the display.
const char kOverflow[] = "Too large";
const char kDivide[] = "Cannot divide by zero";

// Keys: digits, 's' the separator key, 'b' backspace, 'n' change of sign,
// 'e' clear entry, 'c' clear all, '+' '-' '*' '/' '=' the operations, 't'
// the transfer.
void Press(CalculatorKeys& k, const std::string& keys) {
  // Characters without a case of their own go to Digit, so a mistyped key in a sequence is not
  // reported here. The result of BeginTransfer is dropped; its effect shows in the display and the
  // beeps.
  for (char c : keys) {
    switch (c) {
      case 's': k.Separator(); break;
      case 'b': k.Backspace(); break;
      case 'n': k.ChangeSign(); break;
      case 'e': k.ClearEntry(); break;
      case 'c': k.ClearAll(); break;
      case '+': k.Apply(CalculatorKeys::kAdd); break;
      case '-': k.Apply(CalculatorKeys::kSubtract); break;
      case '*': k.Apply(CalculatorKeys::kMultiply); break;
      case '/': k.Apply(CalculatorKeys::kDivide); break;
      case '=': k.Apply(CalculatorKeys::kEquals); break;
      case 't': k.BeginTransfer(); break;
      default: k.Digit(c); break;
    }
  }
}

// In the cases below, state 0 follows a result or a fresh start, 1 a number being typed, 2 a
// pending operation and 3 an error.
struct Case {
  const char* keys;
  char separator;
  const char* display;
  int state;
  int beeps;
};

TEST(CalculatorKeys, SequencesShowTheirTexts) {
  // Results show two decimals when they have a fraction, or up to four: 12.5 + 3 gives "15.50", 1
  // / 3 gives "0.3333", while 2.5 * 2 gives a bare "5,". "7/0=45+" counts four beeps: one for the
  // division and one for each of the three keys after it.
  const Case cases[] = {
      {"", '.', "0.", 0, 0},
      {"12s5+3=", '.', "15.50", 0, 0},
      {"12s5+3=", ',', "15,50", 0, 0},
      {"2s5*2=", ',', "5,", 0, 0},
      {"7/0=", '.', kDivide, 3, 1},
      {"7/0=45+", '.', kDivide, 3, 4},  // digits and operations beep in error
      {"7/0=e4", '.', "4.", 1, 1},
      {"7/0=c4", '.', "4.", 1, 1},
      {"n4", '.', "-4.", 1, 0},
      {"nn4", '.', "4.", 1, 0},
      {"1234567890123", '.', "1234567890123.", 1, 0},
      {"12345678901234", '.', kOverflow, 3, 1},
      {"s12345", '.', "0.1234", 1, 1},  // a fifth decimal
      {"12b", '.', "1.", 1, 0},
      {"1b", '.', "0.", 1, 0},
      {"1s25bb", '.', "1.", 1, 0},
      {"1s25bbb", '.', "0.", 1, 0},
      {"-12b", '.', "1.", 1, 0},  // '-' first: the pending none takes 0
      {"5++", '.', "5.", 2, 1},
      {"1s5*1s5=", '.', "2.25", 0, 0},
      {"1s2*1=", '.', "1.20", 0, 0},
      {"1/3=", '.', "0.3333", 0, 0},
      {"12n", '.', "-12.", 1, 0},
      {"12nn", '.', "12.", 1, 0},
      {"9999999*9999999=", '.', kOverflow, 3, 1},
      {"5+3=2", '.', "2.", 1, 0},  // a digit after equals starts a new number
      {"5+3=+2=", '.', "10.", 0, 0},
      {"4t7", '.', "7.", 1, 0},
      {"7/0=t", '.', kDivide, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " with " + c.separator);
    CalculatorKeys k(c.separator, kOverflow, kDivide);
    Press(k, c.keys);
    EXPECT_EQ(k.Display(), c.display);
    EXPECT_EQ(k.GetState(), c.state);
    // Taken once after the whole sequence, so the count covers all its keys.
    EXPECT_EQ(k.TakeBeeps(), c.beeps);
  }
}

TEST(CalculatorKeys, HugeResultsAreRefusedUnformatted) {
  struct Number {
    double value;
    const char* text;
  };
  // An empty text means the number is refused. The sign counts towards the room: thirteen nines
  // fit, but with a minus only twelve digits do. A tiny negative value rounds to "0." without a
  // sign.
  const Number numbers[] = {
      {12.34, "12.34"}, {12.5, "12.50"}, {12.0, "12."}, {-0.00001, "0."}, {-3.25, "-3.25"},
      {9999999999999.0, "9999999999999."}, {10000000000000.0, ""}, {-1000000000000.0, ""}, {-999999999999.0, "-999999999999."},
      {-10000000000000.0, ""}, {1e300, ""}, {-1e300, ""},
  };
  for (const Number& n : numbers) {
    SCOPED_TRACE(n.text);
    EXPECT_EQ(CalculatorKeys::FormatNumber(n.value, '.'), n.text);
  }
  CalculatorKeys k('.', kOverflow, kDivide);
  // A refused number puts the calculator in the same display as an overflow by keys, with one
  // beep.
  EXPECT_FALSE(k.ShowNumber(1e300));
  EXPECT_EQ(k.Display(), kOverflow);
  EXPECT_EQ(k.TakeBeeps(), 1);
}

TEST(CalculatorKeys, TransferTextUsesThePointAndDropsATrailingSeparator) {
  struct Transfer {
    const char* keys;
    char separator;
    const char* text;
  };
  // The user's ',' becomes '.', and a whole number loses the separator the display ends with:
  // "15," is transferred as "15".
  const Transfer transfers[] = {
      {"1234s5", ',', "1234.5"}, {"1234s5", '.', "1234.5"}, {"15", ',', "15"}, {"n4", '.', "-4"},
      {"1s5*1s5=", ',', "2.25"}, {"", '.', "0"},
  };
  for (const Transfer& t : transfers) {
    SCOPED_TRACE(t.keys);
    CalculatorKeys k(t.separator, kOverflow, kDivide);
    Press(k, t.keys);
    // None of these sequences ends in an error; the transfer key after a division by zero is
    // covered by the sequences above, where it beeps.
    EXPECT_TRUE(k.BeginTransfer());
    EXPECT_EQ(k.TransferText(), t.text);
  }
}

}  // namespace
