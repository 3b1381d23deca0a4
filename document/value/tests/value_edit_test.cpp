#include <gtest/gtest.h>

#include <string>

#include "document/value/ValueFormat.h"

namespace {

TextString T(const char* s) {
  StatusCode st = kStatusOk;
  return TextString(&st, s);
}

// Applies an action to a text as the edit control does.
std::string Applied(const std::string& text, const EditAction& a) {
  if (!a.hasReplacement) return text;
  return text.substr(0, a.from) + a.text.Text() + text.substr(a.to);
}

struct CharCase {
  const char* name;
  uint8_t code, kind;
  const char* text;
  uint16_t selStart, selEnd;
  char ch;
  bool beep;
  const char* result;
  int caret;  // -1: no caret
};

TEST(ValueEdit, TypedCharacters) {
  const CharCase cases[] = {
      {"digit appended", 10, 0, "12", 2, 2, '3', false, "123", 3},
      {"digit replaces selection", 10, 0, "1299", 2, 4, '3', false, "123", 3},
      {"letter refused", 10, 0, "12", 2, 2, 'a', true, "12", -1},
      {"minus on signed", 10, 0, "12", 0, 0, '-', false, "-12", 1},
      {"minus on unsigned", 11, 0, "12", 0, 0, '-', true, "12", -1},
      {"parenthesis on signed", 12, 0, "5", 0, 0, '(', false, "(5", 1},
      {"group separator", 10, 0, "1", 1, 1, ',', false, "1,", 2},
      {"decimal on cents", 12, 0, "1", 1, 1, '.', false, "1.", 2},
      {"decimal on a count", 14, 0, "1", 1, 1, '.', true, "1", -1},
      {"fourteenth digit", 10, 0, "1234567890123", 13, 13, '4', true, "1234567890123", -1},
      {"ssn re-masked", 8, 0, "123-4", 5, 5, '5', false, "123-45", 6},
      {"ssn digit after dash", 8, 0, "123-45", 6, 6, '6', false, "123-45-6", 8},
      {"ssn full", 8, 0, "123-45-6789", 11, 11, '1', true, "123-45-6789", -1},
      {"ssn literal typed", 8, 0, "123", 3, 3, '-', false, "123", -1},
      {"ssn letter", 8, 0, "123", 3, 3, 'q', true, "123", -1},
      {"ein auto-mask", 9, 0, "1", 1, 1, '2', false, "12", 2},
      {"ein third digit", 9, 0, "12", 2, 2, '3', false, "12-3", 4},
      {"ssn insert in middle", 8, 0, "123-45-678", 1, 1, '9', false, "192-34-5678", 2},
      {"phone first digit", 21, 1, "", 0, 0, '5', false, "(5", 2},
      {"check X", 3, 0, "", 0, 0, 'x', false, "X", 1},
      {"check space clears", 3, 0, "X", 0, 0, ' ', false, "", 0},
      {"check other", 3, 0, "", 0, 0, 'q', true, "", -1},
      {"date slash", 4, 0, "4", 1, 1, '/', false, "4/", 2},
      {"date letter", 4, 0, "4", 1, 1, 'a', true, "4", -1},
      {"name line upper-cases", 7, 1, "AC", 2, 2, 'm', false, "ACM", 3},
      {"name line refuses ;", 7, 1, "AC", 2, 2, ';', true, "AC", -1},
      {"text control char", 7, 0, "a", 1, 1, '\t', true, "a", -1},
      {"label takes nothing", 22, 0, "", 0, 0, 'a', true, "", -1},
      {"selection past end", 10, 0, "12", 5, 9, '3', false, "123", 3},
  };
  for (const CharCase& c : cases) {
    SCOPED_TRACE(c.name);
    StatusCode st = kStatusOk;
    ValueFormat format(&st, c.code, c.kind);
    EditAction a;
    ASSERT_EQ(format.ApplyChar(T(c.text), c.selStart, c.selEnd, c.ch, &a), kStatusOk);
    EXPECT_EQ(a.beep, c.beep);
    EXPECT_EQ(Applied(c.text, a), c.result);
    EXPECT_EQ(a.hasCaret ? int(a.caret) : -1, c.caret);
  }
}

TEST(ValueEdit, MaximumLengthBeeps) {
  StatusCode st = kStatusOk;
  ValueFormat format(&st, 7, 0);
  format.SetMaxLength(3);
  EditAction a;
  format.ApplyChar(T("abc"), 3, 3, 'd', &a);
  EXPECT_TRUE(a.beep);
  EditAction b;
  format.ApplyChar(T("abc"), 1, 2, 'd', &b);
  EXPECT_FALSE(b.beep);
  EXPECT_EQ(Applied("abc", b), "adc");
}

struct PasteCase {
  const char* name;
  uint8_t code, kind;
  const char* text;
  uint16_t selStart, selEnd;
  const char* paste;
  bool beep;
  const char* result;
};

TEST(ValueEdit, PastedTextIsFilteredAndNormalised) {
  const PasteCase cases[] = {
      {"amount with junk", 10, 0, "", 0, 0, "$1,2x34", true, "1,234"},
      {"clean amount", 12, 0, "", 0, 0, "-1234.56", false, "-1234.56"},
      {"ssn bare digits", 8, 0, "", 0, 0, "123456789", false, "123-45-6789"},
      {"ssn with blanks", 8, 0, "", 0, 0, "123 45 6789", false, "123-45-6789"},
      {"ein too long", 9, 0, "", 0, 0, "1234567890", true, "12-3456789"},
      {"into selection", 10, 0, "1999", 1, 3, "23", false, "1239"},
      {"name line", 7, 1, "", 0, 0, "acme; inc", true, "ACME INC"},
      {"self-normalise", 8, 0, "123456789", 0, 9, "123456789", false, "123-45-6789"},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.name);
    StatusCode st = kStatusOk;
    ValueFormat format(&st, c.code, c.kind);
    TextString text = T(c.text);
    EditAction a;
    ASSERT_EQ(format.ApplyText(text, c.selStart, c.selEnd, T(c.paste), &a), kStatusOk);
    EXPECT_EQ(a.beep, c.beep);
    EXPECT_EQ(Applied(c.text, a), c.result);
    EXPECT_STREQ(text.Text(), c.result) << "the text argument is rewritten";
  }
}

TEST(ValueEdit, FormatFlagsAndDirty) {
  StatusCode st = kStatusOk;
  ValueFormat format(&st, 12, 0);
  EXPECT_EQ(format.GetTypeCode(), 12);
  EXPECT_EQ(format.GetKind(), 0);
  format.SetFlag(1);
  EXPECT_EQ(format.IsFlagSet(), 0) << "the base format keeps no flag";
  EXPECT_EQ(format.IsDirty(), 0);
  format.SetDirty(1);
  EXPECT_EQ(format.IsDirty(), 1);
  TextString out;
  ASSERT_EQ(format.Format(nullptr, out, 0), kStatusOk);
  EXPECT_STREQ(out.Text(), "");
}

}  // namespace
