// The script's stored form (one line per malformed resource), its checks
// against the library, and the compiler's diagnostics with their lines.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/FormShape.h"
#include "pages/interview/InterviewEngine.h"
#include "pages/interview/InterviewScript.h"
#include "tools/formlib/FormLibSource.h"
#include "tools/formlib/InterviewSource.h"

#ifndef TD_IVW_DATA
#define TD_IVW_DATA ""
#endif

namespace {

// The fixture script is compiled once for the whole suite, and the tests share library_ and blob_.
// They must not change either one: a test that needs a damaged script copies blob_ first.
class ScriptTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    library_ = new LibrarySource;
    ASSERT_TRUE(ParseLibraryFolder(std::string(TD_IVW_DATA) + "/FIXT", library_, &error)) << error;
    ASSERT_FALSE(library_->interviewText.empty());
    ASSERT_TRUE(CompileInterview("fixture.ivw", library_->interviewText, *library_, &blob_, &error)) << error;
  }
  static void TearDownTestSuite() { delete library_; }
  // Compiles a script of the header lines and `body`; the diagnostics, or "ok".
  static std::string Compile(const std::string& body) {
    // The two header lines put the first line of body at t.ivw:3, which is where the line numbers
    // expected from the diagnostics come from.
    std::vector<uint8_t> out;
    std::string error;
    if (CompileInterview("t.ivw", "interview FIXT 1\nvariables VARS\n" + body, *library_, &out, &error)) return "ok";
    return error;
  }
  static LibrarySource* library_;
  static std::vector<uint8_t> blob_;
};
LibrarySource* ScriptTest::library_ = nullptr;
std::vector<uint8_t> ScriptTest::blob_;

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is widened to unsigned before the shift, since a value of 0x80 or more moved up
  // by 24 bits does not fit an int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
// Header offsets of the tables (refs, topics, pages, entries, actions, guards, texts, code).
size_t Table(const std::vector<uint8_t>& b, int t) { return Get32(b, 40 + 4 * static_cast<size_t>(t)); }
// The counts are 16 bits wide and follow the eight 4-byte offsets, 40 + 8 * 4 = 72; Count(1) is
// 74, the number of topics.
size_t Count(int t) { return 72 + 2 * static_cast<size_t>(t); }

// Comparing the bytes catches what the field checks leave out: a value that Decode drops or Encode
// puts in another place makes the two differ.
TEST_F(ScriptTest, StoredFormRoundTrips) {
  InterviewScript s;
  ASSERT_EQ(s.Decode(blob_.data(), blob_.size()), kStatusOk);
  EXPECT_EQ(s.version, 1);
  EXPECT_EQ(s.variablesForm, NameKey("VARS"));
  EXPECT_EQ(s.topics.size(), 5u);
  EXPECT_EQ(s.pages.size(), 10u);
  EXPECT_EQ(s.pages[0].key, "ID");
  EXPECT_EQ(s.pages[0].markup, "Enter the <b>name</b> of {MAIN.NAME}.");
  EXPECT_EQ(s.Encode(), blob_) << "encoding the decoded script gives the same bytes";
}

TEST_F(ScriptTest, MalformedResourcesAreRefusedWhole) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // The records are reached by fixed strides: a page takes 56 bytes and has its topic at 28, an
  // entry takes 28 bytes with a ref at 12, and a topic keeps its pages at 24. So 56 * 4 + 28 is
  // the topic of the fifth page. A change of layout has to be carried into these numbers. The
  // cases that cut the resource also rewrite the size at 8, so that the plain size check does not
  // refuse them before the later checks are reached.
  const Case cases[] = {
      {"bad magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
      {"another format", [](std::vector<uint8_t>& b) { Put16(b, 4, 2); }},
      {"size not the resource's", [](std::vector<uint8_t>& b) { Put32(b, 8, static_cast<uint32_t>(b.size() + 1)); }},
      {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); Put32(b, 8, static_cast<uint32_t>(b.size())); }},
      {"shorter than the header", [](std::vector<uint8_t>& b) { b.resize(40); Put32(b, 8, 40); }},
      {"a count past the size", [](std::vector<uint8_t>& b) { Put16(b, Count(1), 0xFFFF); }},
      {"a table past the end", [](std::vector<uint8_t>& b) { Put32(b, 40 + 4 * 2, static_cast<uint32_t>(b.size() - 2)); }},
      {"a table inside the header", [](std::vector<uint8_t>& b) { Put32(b, 40, 10); }},
      {"pool past the end", [](std::vector<uint8_t>& b) { Put32(b, 32, Get32(b, 32) + 100); }},
      {"a text past the pool", [](std::vector<uint8_t>& b) { Put32(b, Table(b, 1), Get32(b, 32) + 8); }},
      {"a text longer than the pool", [](std::vector<uint8_t>& b) {
         // The pool's start plus the first topic's text offset is where that text begins. Its
         // leading 16 bits are its length, and 0xFFF0 runs past the pool.
         size_t key = Get32(b, 28) + Get32(b, Table(b, 1));
         Put16(b, key, 0xFFF0);
       }},
      {"bad stack use", [](std::vector<uint8_t>& b) { Put16(b, Table(b, 7), kOpAnd); }},
      {"a condition past the code", [](std::vector<uint8_t>& b) { Put16(b, Table(b, 5) + 2, 0x7FFF); }},
      {"an unknown compare", [](std::vector<uint8_t>& b) { Put16(b, Table(b, 7) + 2, 0x0901); }},
      {"an unknown action", [](std::vector<uint8_t>& b) { b[Table(b, 4)] = 99; }},
      {"an unknown entry kind", [](std::vector<uint8_t>& b) { b[Table(b, 3)] = 9; }},
      {"an entry's ref out of range", [](std::vector<uint8_t>& b) { Put16(b, Table(b, 3) + 28 + 12, 0x7000); }},
      {"a page's topic out of range", [](std::vector<uint8_t>& b) { Put16(b, Table(b, 2) + 28, 40); }},
      {"a topic's pages out of range", [](std::vector<uint8_t>& b) { Put16(b, Table(b, 1) + 24, 200); }},
      {"a page outside its topic", [](std::vector<uint8_t>& b) { Put16(b, Table(b, 2) + 56 * 4 + 28, 0); }},
      {"a loop without its hub", [](std::vector<uint8_t>& b) { Put16(b, Table(b, 2) + 56 * 4 + 52, 0); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = blob_;
    c.damage(b);
    InterviewScript s;
    // Old content is put in first, since a new script is empty anyway and would not show whether a
    // failed Decode clears it.
    s.pages.resize(3);
    EXPECT_EQ(s.Decode(b.data(), b.size()), kStatusBadScript) << c.name;
    EXPECT_TRUE(s.pages.empty() && s.topics.empty() && s.code.empty()) << c.name << ": nothing of it is kept";
  }
}

TEST_F(ScriptTest, ConditionsAreVerifiedForStackAndOperands) {
  // Words: term = kOpTerm, kind | cmp << 8, ref, literal.
  const uint16_t t = kOpTerm, eq = kOperandField | (kCompareEqual << 8), st = kOperandField | (kCompareSet << 8);
  // The last two arguments given to VerifyCondition below stand for one ref and one literal, so
  // index 0 is in range while ref 5 and literal 3 are not. A copies test carries the count itself
  // as its last word, which is why its 1 passes where a literal index of 1 would not.
  struct Case {
    std::vector<uint16_t> code;
    bool ok;
  } cases[] = {
      {{t, eq, 0, 0}, true},
      {{t, st, 0, kNoRef}, true},
      {{t, st, 0, 0}, false},                   // set takes no literal
      {{t, eq, 0, kNoRef}, false},              // = needs one
      {{t, eq, 5, 0}, false},                   // ref out of range
      {{t, eq, 0, 3}, false},                   // literal out of range
      {{t, eq, 0, 0, t, st, 0, kNoRef, kOpAnd}, true},
      {{t, eq, 0, 0, kOpAnd}, false},           // and needs two
      {{t, eq, 0, 0, t, eq, 0, 0}, false},      // two results
      {{t, eq, 0, 0, kOpNot, kOpNot}, true},
      {{kOpCopies, kCompareGreater, 0, 1}, true},
      {{kOpCopies, kCompareSet, 0, 1}, false},  // copies compare counts
      {{t, eq, 0}, false},                      // cut short
      {{77}, false},
  };
  for (const Case& c : cases) {
    ScriptCondition cond{0, static_cast<uint16_t>(c.code.size())};
    EXPECT_EQ(VerifyCondition(c.code, cond, 1, 1), c.ok) << ::testing::PrintToString(c.code);
  }
  // Nine terms wait on the stack before the first and, and eight ands bring them down to one
  // result. The sequence is balanced, so the depth alone is what gets it refused.
  std::vector<uint16_t> deep;
  for (int i = 0; i < 9; ++i) deep.insert(deep.end(), {t, st, 0, kNoRef});
  for (int i = 0; i < 8; ++i) deep.push_back(kOpAnd);
  EXPECT_FALSE(VerifyCondition(deep, {0, static_cast<uint16_t>(deep.size())}, 1, 1)) << "nine deep";
}

TEST_F(ScriptTest, ResolvingAgainstALibraryWithoutTheFormsIsAMismatch) {
  InterviewScript s;
  ASSERT_EQ(s.Decode(blob_.data(), blob_.size()), kStatusOk);
  MemoryLibrary lib("FIXT", "MAIN", 1);
  MemoryForm* main = lib.Add(new MemoryForm("MAIN"));
  // MAIN.NAME is in the library, so the mismatch has to come from something else that the script
  // refers to.
  main->AddField("NAME", 7);
  EXPECT_EQ(s.Resolve(&lib), kStatusScriptMismatch);

  // The engine reports the script's faults as its problem.
  StatusCode st = kStatusOk;
  InterviewEngine none(&st, nullptr, &lib);
  EXPECT_EQ(none.GetProblem(), kStatusNoScript);
  // Sixty bytes stop short of the counts at 72, so the header itself is incomplete. FindFieldEntry
  // has to give 0 and pass on the same status that Decode gives.
  lib.SetTypedResource(kScriptResourceType, std::vector<uint8_t>(blob_.begin(), blob_.begin() + 60));
  InterviewScript probe;
  EXPECT_EQ(probe.Decode(blob_.data(), 60), kStatusBadScript);
  EXPECT_EQ(InterviewEngine::FindFieldEntry(&st, &lib, NameKey("MAIN"), NameKey("NAME"), nullptr, nullptr), 0);
  EXPECT_EQ(st, kStatusBadScript);
  // The whole script now decodes but does not resolve, so the status must change from bad script
  // to mismatch. st is set back in between so that the second check does not read a leftover.
  lib.SetTypedResource(kScriptResourceType, blob_);
  st = kStatusOk;
  EXPECT_EQ(InterviewEngine::FindFieldEntry(&st, &lib, NameKey("MAIN"), NameKey("NAME"), nullptr, nullptr), 0);
  EXPECT_EQ(st, kStatusScriptMismatch);
  // lib is a local of this test, so what the engine shares is let go before lib is destroyed.
  InterviewEngine::ReleaseShared();
}

TEST_F(ScriptTest, CompilerNamesTheLineOfEachFault) {
  struct Case {
    const char* body;
    const char* error;
  };
  const Case cases[] = {
      {"topic A \"a\" form NOPE\npage P \"p\"\n", "t.ivw:3: unknown form NOPE"},
      {"topic A \"a\" form MAIN\npage P \"p\"\nedit field NOPE \"x\"\n", "t.ivw:5: form MAIN has no field NOPE"},
      {"topic A \"a\" form MAIN\npage P \"p\"\ncheck field L1 \"x\"\n",
       "t.ivw:5: a check entry needs a check field (L1 is not one)"},
      {"topic A \"a\" form MAIN\npage P \"p\"\nradio field METHOD \"m\" choices \"a\" \"b\" \"c\" \"d\"\n",
       "t.ivw:5: group METHOD has 3 options for 4 choices"},
      {"topic A \"a\" form MAIN\npage P \"p\"\nedit field PNAME#4 \"x\"\n",
       "t.ivw:5: field MAIN.PNAME has no sub-position 4"},
      {"topic A \"a\" form MAIN\npage P \"p\"\nedit field NAME#1 \"x\"\n",
       "t.ivw:5: field MAIN.NAME has no sub-position 1"},
      {"topic A \"a\"\npage P \"p\"\npage P \"q\"\n", "t.ivw:5: page P given twice"},
      {"topic A \"a\"\npage P \"p\"\nbutton \"Go\"\nbutton \"Go\" place right\n",
       "t.ivw:6: button \"Go\" given twice on the page"},
      {"topic A \"a\"\npage P \"p\"\nbutton \"Go\" set $NOPE 1\n",
       "t.ivw:5: unknown variable $NOPE (no field NOPE on form VARS)"},
      {"topic A \"a\"\npage P \"p\" if .L1 set\n", "t.ivw:4: '.L1': the topic has no form"},
      {"topic A \"a\"\npage P \"p\"\nbutton \"Go\" add\n", "t.ivw:5: add belongs to the pages of a loop topic"},
      {"topic A \"a\"\npage P \"p\"\nbutton \"Go\" yes\n", "t.ivw:5: yes belongs to a confirm page"},
      {"topic A \"a\" loop copies ASSET name DESC\npage H \"h\" hub\nbutton \"Add\" add\n",
       "t.ivw:4: a hub page lists its loop (list loop)"},
      {"topic A \"a\" loop copies ASSET name DESC\npage H \"h\"\nlist loop \"x\"\n",
       "t.ivw:5: a loop list belongs to the hub page\nt.ivw:3: loop topic A opens with its hub page"},
      {"topic A \"a\"\npage P \"p\"\nintro \"<b>open\"\n", "t.ivw:5: the intro's markup is not well formed"},
      {"topic A \"a\"\npage P \"p\"\nedit var $STYLE \"x\" sideways\n", "t.ivw:5: unknown word 'sideways'"},
      {"topic A \"a\"\npage P \"p\"\ndrop var $STYLE \"x\" choices NOLIST\n", "t.ivw:5: unknown choice list NOLIST"},
      {"topic A \"a\"\npage P \"p\"\ntext \"unclosed\n", "t.ivw:5: a quoted text without its closing quote"},
      {"topic A \"a\"\npage P \"p\"\ntext \"\xE2\x86\x92\"\n", "t.ivw:5: a character that Windows-1252 does not have"},
      {"topic A \"a\" if $HASINV = 1 and ($HASINV = 2 and ($HASINV = 3 and ($HASINV = 4 and ($HASINV = 5 and "
       "($HASINV = 6 and ($HASINV = 7 and ($HASINV = 8 and $HASINV = 9)))))))\npage P \"p\"\n",
       "t.ivw:3: condition nested too deeply"},
      {"topic A \"a\"\n", "t.ivw:3: topic A has no page"},
      {"edit var $STYLE \"x\"\n", "t.ivw:3: 'edit' belongs to a page"},
  };
  for (const Case& c : cases) EXPECT_EQ(Compile(c.body), c.error) << c.body;
  // CompileInterview is called directly because Compile writes a header for FIXT, and this fault
  // is in the header.
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(CompileInterview("t.ivw", "interview F1120 1\n", *library_, &out, &error));
  EXPECT_EQ(error, "t.ivw:1: the script is for library F1120, not FIXT");
  // An accepted script shows that the compiler does not simply refuse whatever it is given: a
  // choice list, a count of copies and not with empty pass when they are well formed.
  EXPECT_EQ(Compile("topic A \"a\" form MAIN\npage P \"p\"\ndrop field STATE \"s\" choices STLIST\n"
                    "check field E1 \"e\" if copies ASSET >= 1 and not MAIN.L1 empty\n"),
            "ok");
}

}  // namespace
