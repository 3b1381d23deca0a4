// Marked-up text into runs: styles, links, paragraph breaks, blanks and
// the texts that are not well formed.
#include <gtest/gtest.h>

#include <string>

#include "render/FormattedText.h"

namespace {

// Runs as "flags:text" pieces, a break as "|", a link as "flags:text->kind:target".
std::string Dump(const FormattedText& t) {
  std::string out;
  for (const FormattedText::Piece& p : t.Pieces()) {
    if (!out.empty()) out += ' ';
    if (p.paragraphBreak) {
      out += '|';
      continue;
    }
    out += std::to_string(p.flags) + ":[" + p.text + "]";
    if (p.linkKind != kLinkNone) out += "->" + std::to_string(p.linkKind) + ":" + p.linkTarget;
  }
  return out;
}

struct Case {
  const char* name;
  const char* markup;
  const char* dump;
};

TEST(FormattedText, ParsesMarkup) {
  const Case cases[] = {
      {"plain", "Did the corporation sell products?", "0:[Did the corporation sell products?]"},
      {"blank runs fold", "  a \t b\nc  ", "0:[a b c]"},
      {"bold and italic", "a <b>bold</b> <i>it</i>", "0:[a ] 1:[bold] 0:[ ] 2:[it]"},
      {"nested", "<b>x <i>y</i></b>", "1:[x ] 3:[y]"},
      {"same style merges", "<b>a</b><b>b</b>", "1:[ab]"},
      {"text link", "See <a INVENT>inventory</a>.", "0:[See ] 4:[inventory]->1259:INVENT 0:[.]"},
      {"form link", "<a form=F1125A>Form 1125-A</a>", "4:[Form 1125-A]->1258:F1125A"},
      {"bold link", "<b><a K>k</a></b>", "5:[k]->1259:K"},
      {"paragraph tag", "one<p>two", "0:[one] | 0:[two]"},
      {"empty line", "one\n  \ntwo", "0:[one] | 0:[two]"},
      {"leading breaks dropped", "<p><p>x<p>", "0:[x]"},
      {"entities", "&lt;a&gt; &amp; b", "0:[<a> & b]"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    FormattedText t;
    EXPECT_EQ(ParseMarkup(c.markup, &t), kStatusOk) << c.name;
    EXPECT_EQ(Dump(t), c.dump) << c.name;
  }
}

TEST(FormattedText, RefusesMalformedMarkupAndKeepsTheText) {
  const char* bad[] = {
      "<b>open", "close</b>", "<u>x</u>", "<a K>x<a L>y</a></a>", "<a >x</a>", "<a K></a>",
      "x </i>", "a < b", "a > b", "&nbsp;", "<b", "<i>x</b></i>",
  };
  for (const char* markup : bad) {
    FormattedText t;
    t.AddRun("kept");
    EXPECT_EQ(ParseMarkup(markup, &t), kStatusMarkupInvalid) << markup;
    EXPECT_EQ(Dump(t), "0:[kept]") << markup;
  }
}

TEST(FormattedText, PlainTextJoinsRunsAndBreaks) {
  FormattedText t;
  ASSERT_EQ(ParseMarkup("<b>Line</b> 1c<p>is figured", &t), kStatusOk);
  EXPECT_EQ(t.PlainText(), "Line 1c\nis figured");
}

}  // namespace
