// The search query's terms and matches, the hit list, the cancel flag of a
// running search, and the phrase file's reader on good and damaged files.
#include "search/SearchQuery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The expected order is that of extraction, not of the text: cutting the quoted phrase out of the
// third non-blank-only kind of input leaves LINE and SOLD to follow COST OF GOODS. A lone quote is
// no delimiter, so it stays on its word, and an empty pair of quotes gives an empty term.
TEST(SearchQuery, TermsFromQuotesThenWords) {
  struct Case {
    const char* text;
    std::vector<std::string> terms;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"gross receipts", {"GROSS", "RECEIPTS"}},
      {"line \"cost of goods\" sold", {"COST OF GOODS", "LINE", "SOLD"}},
      {"\"a b\" \"c d\" e", {"A B", "C D", "E"}},
      {"rent \"unmatched quote", {"RENT", "\"UNMATCHED", "QUOTE"}},
      {"\"\" tax", {"", "TAX"}},
      {"deductions, (other); net.", {"DEDUCTIONS", "OTHER", "NET"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SearchQuery q;
    EXPECT_EQ(q.Parse(c.text), 0);
    EXPECT_EQ(q.Terms(), c.terms);
  }
}

// Words of a query are looked up one by one, so GROSS and SALES match with other words between
// them, while a quoted phrase must appear unbroken.
TEST(SearchQuery, TermsMatchAtTheStartOfWords) {
  struct Case {
    const char* query;
    const char* text;
    int match;
  };
  const Case cases[] = {
      {"rec", "Gross receipts or sales", 1},
      {"ceipts", "Gross receipts or sales", 0},  // inside a word only
      {"gross", "gross receipts", 1},            // at the start
      {"gross sales", "Gross receipts or sales", 1},
      {"gross rent", "Gross receipts or sales", 0},
      {"\"receipts or\"", "Gross receipts or sales", 1},
      {"\"receipts sales\"", "Gross receipts (or sales)", 0},
      {"sales", "Gross receipts (sales)", 1},   // after an opening parenthesis
      {"", "anything", 0},
      {"tax", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.query) + " in " + c.text);
    SearchQuery q;
    q.Parse(c.query);
    EXPECT_EQ(q.Matches(c.text), c.match);
  }
}

TEST(HitList, OwnsItsHitsAndAnswersEmptyAndPastTheEnd) {
  HitList hits;
  StatusCode st = 0;
  EXPECT_EQ(hits.GetAt(&st, 0), nullptr);
  EXPECT_EQ(st, kStatusHitListEmpty);
  EXPECT_EQ(hits.Add(nullptr), 10250);
  SearchHit* hit = new SearchHit;
  hit->text = "Line 1a";
  EXPECT_EQ(hits.Add(hit), 0);
  // GetAt does not write the status on success, so it is reset here to drop the 25076 of the empty
  // list.
  st = 0;
  EXPECT_EQ(hits.GetAt(&st, 0), hit);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(hit->GoTo(), 0);
  EXPECT_EQ(hits.GetAt(&st, 1), nullptr);
  EXPECT_EQ(st, 10250);
  hits.DeleteAll();
  EXPECT_EQ(hits.Count(), 0);
}

// The counters reach the sink's callbacks through the context pointer, because plain function
// pointers can carry no captures.
struct Progress {
  int reports = 0;
  int pumps = 0;
  // The pump number at which to cancel; pumps counts up from 0, so -1 is not reached.
  int cancelAt = -1;
};

TEST(SearchState, ACancelledSearchDoesNotEmptyTheNext) {
  std::vector<PhraseRecord> records;
  for (int i = 0; i < 450; ++i) records.push_back({"Rent paid " + std::to_string(i), "F1120", "L16"});
  SearchQuery q;
  q.Parse("rent");
  Progress p;
  SetSearchProgressSink(
      [](void* c) {
        Progress* p = static_cast<Progress*>(c);
        if (++p->pumps == p->cancelAt) SetSearchCancelled(1);
      },
      [](void* c, int total, int done) {
        EXPECT_EQ(total, 100);
        EXPECT_EQ(done, 0);
        ++static_cast<Progress*>(c)->reports;
      },
      &p);
  p.cancelAt = 10;
  BeginSearch();
  // The tenth pump sets the flag before record 9 is compared, so records 0 to 8 are the nine
  // found.
  EXPECT_EQ(MatchPhrases(records, q).size(), 9u);
  EXPECT_EQ(IsSearchCancelled(), 1);
  // The next search starts with the flag cleared and finds everything.
  p.cancelAt = -1;
  p.reports = 0;
  BeginSearch();
  EXPECT_EQ(MatchPhrases(records, q).size(), 450u);
  EXPECT_EQ(p.reports, 3);  // records 0, 200 and 400
  // The sink holds the address of the local p, so it must be removed before the test returns.
  SetSearchProgressSink(nullptr, nullptr, nullptr);
}

TEST(PhraseFile, ReadsWhatWasWrittenAndRefusesDamage) {
  // The third record is too long on purpose: 60 characters of phrase and 12 of form must be cut to
  // 45 and 9.
  const std::vector<PhraseRecord> records = {{"Gross receipts", "F1120", "L1A"},
                                             {"Cost of goods sold", "F1120", "L2"},
                                             {std::string(60, 'x'), "LONGFORMNAME", "F"}};
  std::vector<uint8_t> bytes = WritePhraseFile("F1120", records);
  // Name, its zero, one byte, the count and three records of 66 bytes: 5 + 1 + 1 + 2 + 198 = 207.
  ASSERT_EQ(bytes.size(), 5u + 1 + 1 + 2 + 3 * kPhraseRecordSize);
  std::vector<PhraseRecord> read;
  ASSERT_TRUE(ReadPhraseFile(bytes.data(), bytes.size(), "F1120", read));
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[1].phrase, "Cost of goods sold");
  EXPECT_EQ(read[1].field, "L2");
  EXPECT_EQ(read[2].phrase, std::string(45, 'x'));  // cut to its field
  EXPECT_EQ(read[2].form, "LONGFORMN");

  struct Damage {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* library;
  };
  // One byte less leaves 197 after the 9 header bytes, room for two whole records where the count
  // asks for three.
  std::vector<uint8_t> shortened(bytes.begin(), bytes.end() - 1);
  std::vector<uint8_t> counted = bytes;
  // The count's low byte is at 7 and still holds 3; this changes the high byte.
  counted[8] = 0xFF;  // 0xFF03 records asked of a file that holds 3
  std::vector<uint8_t> unterminated(600, 'A');
  // The same 600 letters as the file, so the refusal comes from the missing terminator and not
  // from a different name. The damage table keeps a pointer into this string, which must outlive
  // it.
  const std::string longName(600, 'A');
  const Damage damages[] = {
      {"another library", bytes, "F1120S"},
      {"case differs", bytes, "f1120"},
      {"a record cut short", shortened, "F1120"},
      {"a count past the end", counted, "F1120"},
      {"no name in the first 512 bytes", unterminated, longName.c_str()},
      {"empty", {}, ""},
      {"header only", {'F', 0, 0}, "F"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    // The first case starts with the three records read above still in place, so the emptiness
    // check also shows that a refusal clears them.
    EXPECT_FALSE(ReadPhraseFile(d.bytes.data(), d.bytes.size(), d.library, read));
    EXPECT_TRUE(read.empty());
  }
}

}  // namespace
