// The request and answer files of a return transfer: the request's twelve
// items by settings mode, the files' round trips, and the answer reader's
// refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "service/core/TransferFiles.h"

using namespace transfer;

namespace {

// Checks the request and answer formats, the classes of status codes, the export names and the
// merging of list answers, mostly by running tables of inputs against expected results. The format
// tests build a text with the writer or by hand and pass it to the reader. Those that use a real
// file put it under TD_TEST_OUT, remove it at the end and read once more to see kNoFile. The
// request tests share this helper, which fixes all inputs but the settings mode and name.
RequestInputs Inputs(uint32_t mode, const std::string& settingsName) {
  RequestInputs in;
  in.programText = "TAXDESK";
  in.programNumber = 2401;
  in.returnName = "F1120";
  in.returnLibrary = 1120;
  in.returnText1 = "R1";
  in.returnText2 = "R2";
  in.settingsMode = mode;
  in.settingsName = settingsName;
  in.settingsLibrary = 1065;
  in.settingsText1 = "S1";
  in.settingsText2 = "S2";
  return in;
}

}  // namespace

// Mode 1 ignores the settings name and library and writes ALL in items 7, 8 and 12, yet keeps the
// texts S1 and S2. Modes 2 and 3 differ in item 11 alone, 0 against 1. Item 12 is the name without
// its first five characters, so ItemsF1065 gives F1065.
TEST(RequestItems, FollowTheSettingsMode) {
  struct Case {
    uint32_t mode;
    std::string name;
    std::vector<std::string> items;
  } cases[] = {
      {1, "ItemsF1065", {"TAXDESK", "2401", "F1120", "1120", "R1", "R2", "ALL", "ALL", "S1", "S2", "1", "ALL"}},
      {2, "ItemsF1065", {"TAXDESK", "2401", "F1120", "1120", "R1", "R2", "ItemsF1065", "1065", "S1", "S2", "0", "F1065"}},
      {3, "ItemsF1065", {"TAXDESK", "2401", "F1120", "1120", "R1", "R2", "ItemsF1065", "1065", "S1", "S2", "1", "F1065"}},
      // A name of five characters or fewer leaves item 12 empty.
      {3, "Items", {"TAXDESK", "2401", "F1120", "1120", "R1", "R2", "Items", "1065", "S1", "S2", "1", ""}},
      {2, "Abc", {"TAXDESK", "2401", "F1120", "1120", "R1", "R2", "Abc", "1065", "S1", "S2", "0", ""}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> items = BuildRequestItems(Inputs(c.mode, c.name));
    EXPECT_EQ(items, c.items) << "mode " << c.mode << " name " << c.name;
    EXPECT_EQ(items.size(), kRequestItems);
  }
}

TEST(RequestFile, RoundTripsWithAndWithoutItsPackFile) {
  std::vector<std::string> items = BuildRequestItems(Inputs(2, "ItemsF1065"));
  items[4] = "two\r\nlines";  // a line break cannot split an item
  const std::string path = std::string(TD_TEST_OUT) + "/request.txt";
  // Both passes write to the same path, so the second also shows that an existing file is
  // replaced.
  for (const std::string& pack : {std::string(), std::string("C:\\temp\\PK1.tmp")}) {
    ASSERT_EQ(kOk, WriteRequestFile(path, items, pack));
    std::vector<std::string> back;
    // Starting from "x" proves that the reader clears the pack name when the file has none.
    std::string packBack = "x";
    ASSERT_EQ(kOk, ReadRequestFile(path, back, packBack));
    std::vector<std::string> expected = items;
    // CR and LF each become one space, hence the two spaces. The change is made on writing and is
    // not undone on reading.
    expected[4] = "two  lines";
    EXPECT_EQ(back, expected);
    EXPECT_EQ(packBack, pack);
  }
  std::remove(path.c_str());
  std::vector<std::string> back;
  std::string pack;
  EXPECT_EQ(kNoFile, ReadRequestFile(path, back, pack));
}

TEST(RequestFile, RefusesOtherTexts) {
  const std::string good = RequestFileText(BuildRequestItems(Inputs(3, "ItemsX")), "");
  std::vector<std::string> items;
  std::string pack;
  EXPECT_EQ(kOk, ParseRequestText(good, items, pack));
  // The new header line is 13 characters long: nine letters, a space, a digit, CR and LF.
  // substr(13) cuts the same length from the good text, so the items that follow stay as they
  // were. The other cases are an empty text, one that lost its last three characters and one with
  // a line too many.
  for (const std::string& bad : {std::string(), std::string("TDREQUEST 2\r\n") + good.substr(13),
                                good.substr(0, good.size() - 3), good + "extra\r\n"})
    EXPECT_EQ(kDamaged, ParseRequestText(bad, items, pack)) << bad;
}

TEST(AnswerFile, RoundTripsEveryRecord) {
  AnswerEntry a;
  a.library = "F1120";
  a.name = "Acknowledgement";
  a.value = "A-1001";
  a.kind = 0;
  a.first = "first";
  a.second = "second";
  a.remark = "accepted";
  a.statuses = {{55, "Library accepted"}, {300, "Line 3 is out of range"}};
  // Tabs separate the texts of a record, so the comma in 1,000 needs no special care. A field
  // record carries four texts; the refusal test below shows that three are not enough.
  a.fields = {{{"L1A", "Gross receipts", "1,000", "entered twice"}}};
  // The second entry has the least an entry may have: a library, an empty name and no records. Its
  // kind 5 is the highest one accepted.
  AnswerEntry b;
  b.library = "F1065";
  b.name = "";
  b.kind = 5;
  const std::string text = AnswerFileText({a, b});
  std::vector<AnswerEntry> back;
  ASSERT_EQ(kOk, ParseAnswerText(text, back));
  // This has to stop the test on failure, because the lines below index into the list.
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].library, "F1120");
  EXPECT_EQ(back[0].name, "Acknowledgement");
  EXPECT_EQ(back[0].value, "A-1001");
  EXPECT_EQ(back[0].first, "first");
  EXPECT_EQ(back[0].second, "second");
  EXPECT_EQ(back[0].remark, "accepted");
  ASSERT_EQ(back[0].statuses.size(), 2u);
  EXPECT_EQ(back[0].statuses[1].code, 300);
  EXPECT_EQ(back[0].statuses[1].text, "Line 3 is out of range");
  ASSERT_EQ(back[0].fields.size(), 1u);
  EXPECT_EQ(back[0].fields[0].texts[3], "entered twice");
  EXPECT_EQ(back[1].kind, 5);
  EXPECT_TRUE(back[1].statuses.empty());
}

TEST(AnswerFile, RefusesDamageAndLeavesTheListAlone) {
  const std::string head = "TDANSWER 1\n";
  // An empty text is damaged because the header is missing, while a header followed by nothing or
  // by blank lines is kEmpty. Status codes must fit 16 bits, so 70000 and -1 are refused. The last
  // line exceeds kAnswerMaxLine by the six characters of "value ".
  struct Case {
    std::string text;
    Status status;
  } cases[] = {
      {"", kDamaged},
      {"TDANSWER 2\nentry F1120\tx\t0\n", kDamaged},
      {head, kEmpty},
      {head + "\n\n", kEmpty},
      {head + "value orphan\n", kDamaged},           // a record before any entry
      {head + "entry F1120\tx\t6\n", kDamaged},      // kinds are 0 to 5
      {head + "entry \tx\t0\n", kDamaged},           // no library
      {head + "entry F1120\tx\n", kDamaged},         // a field missing
      {head + "entry F1120\tx\t0\nstatus 70000\tt\n", kDamaged},
      {head + "entry F1120\tx\t0\nstatus -1\tt\n", kDamaged},
      {head + "entry F1120\tx\t0\nfield a\tb\tc\n", kDamaged},
      {head + "entry F1120\tx\t0\nnoise here\n", kDamaged},
      {head + "entry F1120\tx\t0\nvalue " + std::string(kAnswerMaxLine, 'v') + "\n", kDamaged},
  };
  for (const Case& c : cases) {
    // The list starts with one entry so that a reader which clears it, or leaves half-read entries
    // in it, changes the size and is caught.
    std::vector<AnswerEntry> entries(1);
    EXPECT_EQ(c.status, ParseAnswerText(c.text, entries)) << c.text.substr(0, 60);
    EXPECT_EQ(entries.size(), 1u) << "a refused answer adds nothing";
  }
  std::string many = head;
  // The loop includes the bound itself, so it writes kAnswerMaxEntries + 1 entries, the smallest
  // count that must be refused. The status records below are counted the same way.
  for (size_t i = 0; i <= kAnswerMaxEntries; ++i) many += "entry F1120\tx\t0\n";
  std::vector<AnswerEntry> entries;
  EXPECT_EQ(kDamaged, ParseAnswerText(many, entries));
  std::string manyStatuses = head + "entry F1120\tx\t0\n";
  for (size_t i = 0; i <= kAnswerMaxRecords; ++i) manyStatuses += "status 1\tt\n";
  EXPECT_EQ(kDamaged, ParseAnswerText(manyStatuses, entries));
  EXPECT_TRUE(entries.empty());
}

TEST(AnswerFile, AFileBeyondTheBoundIsRefused) {
  const std::string path = std::string(TD_TEST_OUT) + "/large_answer.txt";
  // Binary mode keeps each "\n" as one byte, so the file is as long as the text measured below.
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  // Header and entry are well formed, and the loop adds remark lines of 108 characters until the
  // text has just passed kAnswerMaxBytes.
  std::string text = "TDANSWER 1\nentry F1120\tx\t0\n";
  while (text.size() <= kAnswerMaxBytes) text += "remark " + std::string(100, 'r') + "\n";
  std::fwrite(text.data(), 1, text.size(), f);
  // Closing flushes the buffered bytes; the reader must find the whole file on disk.
  std::fclose(f);
  std::vector<AnswerEntry> entries;
  EXPECT_EQ(kDamaged, ReadAnswerFile(path, entries));
  std::remove(path.c_str());
  EXPECT_EQ(kNoFile, ReadAnswerFile(path, entries));
}

// The codes sit at the edges where the class changes: 99 is None and 100 Text, 204 None and 205
// Notice, 249 Notice and 250 Text, 702 Notice and 703 Text. Single codes break a run too, such as
// 251, which is None between two Text codes.
TEST(StatusLines, ClassesOfCodes) {
  struct Case {
    uint16_t code;
    StatusLine line;
  } cases[] = {
      {0, StatusLine::Text},     {1, StatusLine::None},     {50, StatusLine::None},    {99, StatusLine::None},
      {100, StatusLine::Text},   {200, StatusLine::Text},   {201, StatusLine::None},   {202, StatusLine::None},
      {204, StatusLine::None},   {205, StatusLine::Notice}, {210, StatusLine::Notice}, {249, StatusLine::Notice},
      {250, StatusLine::Text},   {251, StatusLine::None},   {252, StatusLine::Text},   {300, StatusLine::Text},
      {600, StatusLine::Text},   {601, StatusLine::Notice}, {650, StatusLine::Notice}, {699, StatusLine::Notice},
      {700, StatusLine::Text},   {701, StatusLine::Notice}, {702, StatusLine::Notice}, {703, StatusLine::Text},
      {65535, StatusLine::Text},
  };
  for (const Case& c : cases) EXPECT_EQ(c.line, ClassifyStatus(c.code)) << c.code;
}

// AB.DOC has its dot at index 2 and loses the extension; A.DOC has it at index 1 and stays whole.
// NAME.OLD.DOC loses just the part after its last dot. X.Y.Z, whose first dot is at index 1, is
// kept as it is.
TEST(ExportName, CutsOnlyAnExtensionAfterTheSecondCharacter) {
  const char* cases[][2] = {
      {"AB.DOC", "AB"},  {"A.DOC", "A.DOC"},     {"RETURN", "RETURN"}, {"SMITH.TDX", "SMITH"},
      {"X.Y.Z", "X.Y.Z"}, {"XY.Z", "XY"},  {"LONGNAME.TX", "LONGNAME"}, {"", ""},       {"NAME.OLD.DOC", "NAME.OLD"},
  };
  for (const auto& c : cases) EXPECT_EQ(c[1], ExportBaseName(c[0])) << c[0];
}

TEST(ListAnswers, AreKeptByKindAndMergedPerKey) {
  auto entry = [](const char* library, const char* name, uint16_t kind) {
    AnswerEntry e;
    e.library = library;
    e.name = name;
    e.kind = kind;
    return e;
  };
  // held and key are carried from call to call: MergeListAnswer compares the key it is given with
  // the stored one to decide between merging and starting again.
  std::vector<AnswerEntry> held;
  std::string key;
  AnswerEntry list = entry("F1120", "Due dates", 2);
  list.fields.push_back({{"Filing", "", "2027-03-15", ""}});
  list.fields.push_back({{"", "Extension", "", ""}});
  AnswerEntry pair = entry("F1120", "Acme Corp", 1);
  pair.remark = "Accepted";
  MergeListAnswer(held, key, {entry("F1120", "State", 0), pair, list, entry("F1120", "Other", 4)}, "12-3456789");
  ASSERT_EQ(held.size(), 4u);
  // The same library, name and kind replace; another key starts again.
  pair.remark = "Rejected";
  // The pair matches a held entry in library, name and kind and replaces it. F1120S with the name
  // State differs in its library and is added, which takes the list from 4 to 5.
  MergeListAnswer(held, key, {pair, entry("F1120S", "State", 0)}, "12-3456789");
  ASSERT_EQ(held.size(), 5u);
  // The split goes by kind: the two entries of kind 0 are gathered, kind 1 goes to the pairs and
  // kind 2 to the entries. The entry of kind 4 is held but appears in none of the three, so the
  // parts add up to 4 of 5.
  HeldLists lists = SplitLists(held);
  ASSERT_EQ(lists.gathered.size(), 2u);
  ASSERT_EQ(lists.pairs.size(), 1u);
  EXPECT_EQ(lists.pairs[0].remark, "Rejected");
  ASSERT_EQ(lists.entries.size(), 1u);
  EXPECT_EQ(lists.entries[0].name, "Due dates");
  // The texts of all field records are joined in order and the empty ones dropped, so two records
  // of four texts leave three.
  EXPECT_EQ(lists.entries[0].texts, (std::vector<std::string>{"Filing", "2027-03-15", "Extension"}));
  // A different key drops the five held entries before the new one is added, and the stored key
  // changes with it.
  MergeListAnswer(held, key, {entry("F1120", "State", 0)}, "98-7654321");
  EXPECT_EQ(held.size(), 1u);
  EXPECT_EQ(key, "98-7654321");
}
