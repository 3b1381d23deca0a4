#include "finmsg/core/TagReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/MessageBuffer.h"
#include "finmsg/core/TagWriter.h"

namespace {

// Takes the aggregates and leaves it is told to, keeps them in reading
// order and writes them back in that order.
class Tree : public Element {
public:
  Tree(std::vector<uint32_t> aggregates, std::vector<uint32_t> leaves)
      : aggregates_(std::move(aggregates)), leaves_(std::move(leaves)) {
    all_ = aggregates_;
    all_.insert(all_.end(), leaves_.begin(), leaves_.end());
  }
  ~Tree() override {
    for (auto& c : items_) delete c.child;
  }
  uint16_t AllChildIds(const uint32_t** ids, uint16_t* count) const override {
    *ids = all_.data();
    *count = uint16_t(all_.size());
    return 1;
  }
  int32_t OnChildStart(const Token& token) override {
    if (std::find(aggregates_.begin(), aggregates_.end(), token.id) == aggregates_.end())
      return Element::OnChildStart(token);
    Tree* child = new Tree(aggregates_, leaves_);
    child->SetKind(token.id);
    items_.push_back({token.id, child, ""});
    MarkPresent(token.id);
    Handler()->Attach(child);
    return 0;
  }
  int32_t OnLeaf(const Token& token, const char* value) override {
    if (std::find(leaves_.begin(), leaves_.end(), token.id) == leaves_.end())
      return Element::OnLeaf(token, value);
    items_.push_back({token.id, nullptr, value});
    MarkPresent(token.id);
    return 0;
  }
  int32_t WriteContent(TagWriter& w) override {
    for (auto& c : items_) {
      int32_t r = c.child ? c.child->WriteSelf(w) : w.WriteLeafText(c.id, TagString(c.value.c_str()));
      if (r) return r;
    }
    return 0;
  }
  struct Item {
    uint32_t id;
    Tree* child;
    std::string value;
  };
  std::vector<Item> items_;

private:
  std::vector<uint32_t> aggregates_, leaves_, all_;
};

// OFX, SIGNONMSGSRQV1, SONRQ, BANKMSGSRQV1, STMTTRNRQ, STMTRQ, BANKACCTFROM, MAIL
const std::vector<uint32_t> kAggregates = {747, 922, 932, 427, 948, 945, 415, 712};
// DTCLIENT, USERID, LANGUAGE, TRNUID, BANKID, ACCTID, NAME, MSGBODY
const std::vector<uint32_t> kLeaves = {549, 1009, 703, 996, 418, 376, 741, 738};

class TagReaderTest : public ::testing::Test {
protected:
  void SetUp() override { DiagnosticLog::Instance().Clear(); }
  void TearDown() override { DiagnosticLog::Instance().Clear(); }

  static uint32_t Count(uint32_t code) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < DiagnosticLog::Instance().Count(); ++i)
      n += DiagnosticLog::Instance().At(i)->code == code;
    return n;
  }
  // Reads text into a fresh tree and writes the tree back.
  static std::string RoundTrip(const std::string& text, int32_t* readResult = nullptr) {
    Tree top(kAggregates, kLeaves);
    TagReader reader;
    int32_t r = reader.ReadBody(text.data(), uint32_t(text.size()), &top);
    if (readResult) *readResult = r;
    EXPECT_EQ(reader.Depth(), 0);
    EXPECT_EQ(top.Handler(), nullptr);
    MessageBuffer b;
    TagWriter w;
    EXPECT_EQ(w.Write(&b, &top), 0);
    return std::string(b.Data(), b.Length());
  }
};

TEST_F(TagReaderTest, WrittenTextReadsBackToTheSameText) {
  const std::string text =
      "<OFX>\r\n<SIGNONMSGSRQV1>\r\n<SONRQ>\r\n<DTCLIENT>19981231\r\n<USERID>a&amp;b &lt;c&gt;\r\n"
      "<LANGUAGE>ENG\r\n</SONRQ>\r\n</SIGNONMSGSRQV1>\r\n<BANKMSGSRQV1>\r\n<STMTTRNRQ>\r\n"
      "<TRNUID>1001\r\n<STMTRQ>\r\n<BANKACCTFROM>\r\n<BANKID>121000248\r\n<ACCTID>999\r\n"
      "</BANKACCTFROM>\r\n</STMTRQ>\r\n</STMTTRNRQ>\r\n</BANKMSGSRQV1>\r\n</OFX>\r\n";
  int32_t r = -1;
  EXPECT_EQ(RoundTrip(text, &r), text);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(DiagnosticLog::Instance().Count(), 0u);
}

// The reader tries the tag that followed the previous one last time before
// the dictionary: a different tag of the same length, and an unknown one, in
// that place are still read as themselves.
TEST_F(TagReaderTest, RepeatedSequencesWithOtherTags) {
  const std::string text =
      "<OFX>\r\n<BANKMSGSRQV1>\r\n<STMTTRNRQ>\r\n<TRNUID>1\r\n<STMTRQ>\r\n"
      "<BANKACCTFROM>\r\n<BANKID>1\r\n<ACCTID>2\r\n</BANKACCTFROM>\r\n"
      "<BANKACCTFROM>\r\n<BANKID>3\r\n<ACCTID>4\r\n</BANKACCTFROM>\r\n"
      "<BANKACCTFROM>\r\n<ACCTID>5\r\n<BANKID>6\r\n</BANKACCTFROM>\r\n"
      "<BANKACCTFROM>\r\n<BANKID>7\r\n<BANKIX>8\r\n<ACCTID>9\r\n</BANKACCTFROM>\r\n"
      "</STMTRQ>\r\n</STMTTRNRQ>\r\n</BANKMSGSRQV1>\r\n</OFX>\r\n";
  Tree top(kAggregates, kLeaves);
  TagReader reader;
  reader.ReadBody(text.data(), uint32_t(text.size()), &top);
  std::string seen;
  std::function<void(const Tree&)> walk = [&](const Tree& t) {
    for (const auto& item : t.items_) {
      if (item.child) {
        walk(*item.child);
      } else {
        seen += std::to_string(item.id) + "=" + item.value + " ";
      }
    }
  };
  walk(top);
  EXPECT_EQ(seen, "996=1 418=1 376=2 418=3 376=4 376=5 418=6 418=7 376=9 ");
  EXPECT_EQ(Count(kDiagUnexpectedLeaf), 1u) << "BANKIX";
}

// A tag that only begins like the one expected in its place (longer, shorter,
// with white space or an end tag behind its name, cut by the end of the data)
// is read as it is read where nothing is expected: the same items and
// diagnostics after two records that set up the expectation as alone.
TEST_F(TagReaderTest, TagThatBeginsLikeTheExpectedOneIsReadAsItself) {
  const std::string head = "<OFX>\r\n<BANKMSGSRQV1>\r\n<STMTTRNRQ>\r\n<STMTRQ>\r\n";
  const std::string record = "<BANKACCTFROM>\r\n<BANKID>1\r\n<ACCTID>2\r\n</BANKACCTFROM>\r\n";
  const std::string variants[] = {
      "<BANKACCTFROM>\r\n<BANKID >7\r\n<ACCTID>8\r\n</BANKACCTFROM>\r\n",
      "<BANKACCTFROM>\r\n<BANKIDX>7\r\n<ACCTID>8\r\n</BANKACCTFROM>\r\n",
      "<BANKACCTFROM>\r\n<BANKI>7\r\n<ACCTID>8\r\n</BANKACCTFROM>\r\n",
      "<BANKACCTFROM>\r\n<BANKID/>7\r\n<ACCTID>8\r\n</BANKACCTFROM>\r\n",
      "<BANKACCTFROM>\r\n</BANKID>\r\n<ACCTID>8\r\n</BANKACCTFROM>\r\n",
      "<BANKACCTFROM >\r\n<BANKID>7\r\n</BANKACCTFROMX>\r\n</BANKACCTFROM>\r\n",
      "<BANKACCTFROM>\r\n<BANKID",
      "<BANKACCTFROM>\r\n<BANKID>",
      "<BANKACCTFROM",
  };
  // The result and diagnostics' codes, and the leaves in reading order (from
  // a buffer of exactly the text's size).
  auto read = [](const std::vector<char>& text, std::string* leaves) {
    DiagnosticLog::Instance().Clear();
    Tree top(kAggregates, kLeaves);
    TagReader reader;
    std::string seen = "result " + std::to_string(reader.ReadBody(text.data(), uint32_t(text.size()), &top));
    seen += "; codes";
    for (uint32_t i = 0; i < DiagnosticLog::Instance().Count(); ++i)
      seen += " " + std::to_string(DiagnosticLog::Instance().At(i)->code);
    std::function<void(const Tree&)> walk = [&](const Tree& t) {
      for (const auto& item : t.items_) {
        if (item.child)
          walk(*item.child);
        else
          *leaves += std::to_string(item.id) + "=" + item.value + " ";
      }
    };
    walk(top);
    return seen;
  };
  for (const std::string& variant : variants) {
    SCOPED_TRACE(variant);
    std::vector<char> alone(head.begin(), head.end()), after(alone);
    alone.insert(alone.end(), variant.begin(), variant.end());
    const std::string repeated = record + record + variant;
    after.insert(after.end(), repeated.begin(), repeated.end());
    std::string leavesAfter, leavesAlone;
    EXPECT_EQ(read(after, &leavesAfter), read(alone, &leavesAlone));
    EXPECT_EQ(leavesAfter, "418=1 376=2 418=1 376=2 " + leavesAlone);
  }
}

// Values and names of every short length, ended by a tag, an entity, a zero
// byte or the end of the data (read from a buffer of exactly its size).
TEST_F(TagReaderTest, ValueAndNameEndsAtEveryLength) {
  struct Tail {
    std::string text;
    std::string after;  // what the value gets from the tail
    bool zero;
  };
  const Tail tails[] = {
      {"<LANGUAGE>ENG</SONRQ>", "", false},
      {"\r\n<LANGUAGE>ENG</SONRQ>", "", false},
      {"&amp;x</SONRQ>", "&x", false},
      {std::string("\0zz<LANGUAGE>ENG</SONRQ>", 24), "", true},
      {"", "", false},
  };
  for (size_t n = 0; n <= 9; ++n) {
    const std::string value = std::string("abcdefghi").substr(0, n);
    for (const Tail& tail : tails) {
      SCOPED_TRACE("value of " + std::to_string(n) + " before \"" + tail.text.substr(0, 5) + "\"");
      DiagnosticLog::Instance().Clear();
      const std::string text = "<SONRQ><USERID>" + value + tail.text;
      std::vector<char> exact(text.begin(), text.end());
      Tree top(kAggregates, kLeaves);
      TagReader reader;
      reader.ReadBody(exact.data(), uint32_t(exact.size()), &top);
      ASSERT_EQ(top.items_.size(), 1u);
      const Tree* sonrq = top.items_[0].child;
      ASSERT_GE(sonrq->items_.size(), 1u);
      EXPECT_EQ(sonrq->items_[0].id, 1009u);
      EXPECT_EQ(sonrq->items_[0].value, value + tail.after);
      EXPECT_EQ(Count(kDiagMarkup), tail.zero || tail.text.empty() ? 1u : 0u);
    }
  }
  // Tag names cut by the end of the data.
  const std::string whole = "<SONRQ><LANGUAGE";
  for (size_t cut = 1; cut <= whole.size(); ++cut) {
    SCOPED_TRACE(whole.substr(0, cut));
    DiagnosticLog::Instance().Clear();
    std::vector<char> exact(whole.begin(), whole.begin() + cut);
    Tree top(kAggregates, kLeaves);
    TagReader reader;
    EXPECT_EQ(reader.ReadBody(exact.data(), uint32_t(exact.size()), &top), 1);
    EXPECT_GE(DiagnosticLog::Instance().Count(), 1u);
  }
}

TEST_F(TagReaderTest, LooseLayoutAndLeafEndTags) {
  std::string loose = "  <OFX><SONRQ><USERID>  me  </USERID><LANGUAGE>ENG</SONRQ>\n</OFX>";
  EXPECT_EQ(RoundTrip(loose),
            "<OFX>\r\n<SONRQ>\r\n<USERID>me\r\n<LANGUAGE>ENG\r\n</SONRQ>\r\n</OFX>\r\n");
  EXPECT_EQ(DiagnosticLog::Instance().Count(), 0u);
}

TEST_F(TagReaderTest, TextLeavesRunToTheirEndTag) {
  std::string text = "<MAIL>\r\n<MSGBODY>line one\r\n<b>two</b> &amp; three\r\n</MSGBODY>\r\n<NAME>n\r\n</MAIL>\r\n";
  Tree top(kAggregates, kLeaves);
  TagReader reader;
  EXPECT_EQ(reader.ReadBody(text.data(), uint32_t(text.size()), &top), 0);
  ASSERT_EQ(top.items_.size(), 1u);
  Tree* mail = top.items_[0].child;
  ASSERT_EQ(mail->items_.size(), 2u);
  EXPECT_EQ(mail->items_[0].value, "line one\r\n<b>two</b> & three");
  EXPECT_EQ(mail->items_[1].value, "n");
}

TEST_F(TagReaderTest, EntitiesAndBadEntities) {
  std::string text = "<SONRQ><USERID>&lt;&#200;&quot;&bogus;&#999;&\r\n</SONRQ>";
  Tree top(kAggregates, kLeaves);
  TagReader reader;
  reader.ReadBody(text.data(), uint32_t(text.size()), &top);
  ASSERT_EQ(top.items_.size(), 1u);
  ASSERT_EQ(top.items_[0].child->items_.size(), 1u);
  EXPECT_EQ(top.items_[0].child->items_[0].value, "<\xC8\"&bogus;&#999;&");
  EXPECT_EQ(Count(4), 1u);
}

TEST_F(TagReaderTest, UnacceptedAggregateIsSkippedWithItsContent) {
  // An unknown aggregate's leaves reached its parent and overwrote the parent's own.
  std::string text =
      "<SONRQ><FOO><USERID>inner<BAR><USERID>deeper</BAR></FOO><USERID>outer</SONRQ>";
  EXPECT_EQ(RoundTrip(text), "<SONRQ>\r\n<USERID>outer\r\n</SONRQ>\r\n");
  ASSERT_EQ(Count(2), 1u) << "FOO is reported once; its content is skipped";
  EXPECT_STREQ(DiagnosticLog::Instance().At(0)->tagText.Text(), "FOO");
}

TEST_F(TagReaderTest, SkippedAggregateEndsAtAnOpenElementsEndTag) {
  std::string text = "<SONRQ><FOO><USERID>lost</SONRQ><SONRQ><USERID>kept</SONRQ>";
  EXPECT_EQ(RoundTrip(text), "<SONRQ>\r\n</SONRQ>\r\n<SONRQ>\r\n<USERID>kept\r\n</SONRQ>\r\n");
}

TEST_F(TagReaderTest, MalformedMarkupIsLoggedAndReadingGoesOn) {
  struct Case { const char* name; const char* text; const char* written; };
  const Case cases[] = {
      {"unclosed aggregate", "<SONRQ><USERID>u", "<SONRQ>\r\n<USERID>u\r\n</SONRQ>\r\n"},
      {"stray end tag", "</SONRQ><SONRQ></SONRQ>", "<SONRQ>\r\n</SONRQ>\r\n"},
      {"tag without end", "<SONRQ><USERID", "<SONRQ>\r\n</SONRQ>\r\n"},
      {"text outside a leaf", "junk<SONRQ>more junk<USERID>u</SONRQ>", "<SONRQ>\r\n<USERID>u\r\n</SONRQ>\r\n"},
      {"bad tag name", "<SONRQ><US ER=1><<>< /x></SONRQ>", "<SONRQ>\r\n</SONRQ>\r\n"},
      {"missing end of inner", "<OFX><SONRQ><USERID>u</OFX><SONRQ></SONRQ>",
       "<OFX>\r\n<SONRQ>\r\n<USERID>u\r\n</SONRQ>\r\n</OFX>\r\n<SONRQ>\r\n</SONRQ>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiagnosticLog::Instance().Clear();
    int32_t r = 0;
    EXPECT_EQ(RoundTrip(c.text, &r), c.written);
    EXPECT_EQ(r, 1);
    EXPECT_GE(Count(kDiagMarkup), 1u);
  }
}

TEST_F(TagReaderTest, NestingIsLimited) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "<SONRQ>";
  text += "<USERID>deep";
  for (int i = 0; i < 200; ++i) text += "</SONRQ>";
  Tree top(kAggregates, kLeaves);
  TagReader reader;
  EXPECT_EQ(reader.ReadBody(text.data(), uint32_t(text.size()), &top), 1);
  EXPECT_EQ(reader.Depth(), 0);
  int depth = 0;
  for (Tree* t = &top; !t->items_.empty() && t->items_[0].child; t = t->items_[0].child) ++depth;
  EXPECT_LE(depth, TagReader::kMaxDepth);
  EXPECT_GE(depth, TagReader::kMaxDepth - 2);
}

// At the nesting limit the refused aggregate had no frame to skip in: its
// end tag closed the innermost open element and its content reached that
// element's parent.
TEST_F(TagReaderTest, AggregateRefusedAtTheLimitIsSkippedWhole) {
  // The top element and 63 SONRQ fill the frames.
  const int open = TagReader::kMaxDepth - 1;
  std::string text;
  for (int i = 0; i < open; ++i) text += "<SONRQ>";
  text += "<SONRQ><SONRQ><SONRQ></SONRQ><USERID>lost</SONRQ><USERID>lost too</SONRQ><USERID>kept";
  for (int i = 0; i < open; ++i) text += "</SONRQ><USERID>outer";

  Tree top(kAggregates, kLeaves);
  TagReader reader;
  EXPECT_EQ(reader.ReadBody(text.data(), uint32_t(text.size()), &top), 1);
  EXPECT_EQ(reader.Depth(), 0);
  std::vector<Tree*> chain;
  for (Tree* t = &top; t; t = t->items_.empty() ? nullptr : t->items_[0].child) chain.push_back(t);
  // The refused SONRQ stays as its element left it (empty); the deepest
  // attached one holds only "kept", each one above it "outer" and no more.
  ASSERT_EQ(chain.size(), size_t(open) + 2);
  EXPECT_TRUE(chain.back()->items_.empty());
  Tree* deepest = chain[chain.size() - 2];
  ASSERT_EQ(deepest->items_.size(), 2u);
  EXPECT_EQ(deepest->items_[1].value, "kept");
  for (size_t i = 0; i + 2 < chain.size(); ++i) {
    ASSERT_EQ(chain[i]->items_.size(), 2u) << "level " << i;
    EXPECT_EQ(chain[i]->items_[1].value, "outer");
  }

  MessageBuffer b;
  TagWriter w;
  ASSERT_EQ(w.Write(&b, &top), 0);
  const std::string written(b.Data(), b.Length());
  EXPECT_EQ(RoundTrip(written), written);
}

// Deep content inside a skipped aggregate ends at the end tags it holds.
TEST_F(TagReaderTest, SkippedContentNestsWithoutBound) {
  std::string text = "<SONRQ><FOO>";
  for (int i = 0; i < 300; ++i) text += "<BAR><USERID>x";
  for (int i = 0; i < 300; ++i) text += "</BAR></USERID>";
  text += "</FOO><USERID>kept</SONRQ>";
  EXPECT_EQ(RoundTrip(text), "<SONRQ>\r\n<USERID>kept\r\n</SONRQ>\r\n");
}

class Headers : public HeaderSink {
public:
  void OnHeader(const TagString& name, const TagString& value) override {
    lines.push_back(std::string(name.Text()) + "=" + value.Text());
  }
  std::vector<std::string> lines;
};

TEST_F(TagReaderTest, HeaderBlock) {
  std::string text = "\r\nOFXHEADER:100\r\nDATA:OFXSGML\r\nBROKEN LINE\r\nVERSION:102\r\n\r\n<OFX>";
  Headers h;
  uint32_t body = TagReader::ReadHeaderBlock(text.data(), uint32_t(text.size()), &h);
  EXPECT_EQ(text.substr(body), "<OFX>");
  ASSERT_EQ(h.lines.size(), 3u);
  EXPECT_EQ(h.lines[0], "OFXHEADER=100");
  EXPECT_EQ(h.lines[2], "VERSION=102");
  EXPECT_EQ(Count(kDiagMarkup), 1u);

  std::string noBlank = "OFXHEADER:100\n<OFX>";
  EXPECT_EQ(noBlank.substr(TagReader::ReadHeaderBlock(noBlank.data(), uint32_t(noBlank.size()), nullptr)), "<OFX>");
  std::string truncated = "OFXHEADER:1";
  EXPECT_EQ(TagReader::ReadHeaderBlock(truncated.data(), uint32_t(truncated.size()), &h), truncated.size());
}

}  // namespace
