// The screen-code tables: list codes and controller kinds, the resolution
// rules over recorded conditions, the screen table, the standard button
// widths and screen records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workspace/RowLayoutList.h"
#include "workspace/ScreenCodes.h"
#include "workspace/ScreenRecord.h"

namespace {

// Checks how a requested screen code becomes a screen: rules first replace the code according to
// conditions about the return, then a table picks the screen class and the code given to it. The
// conditions come from a struct of settable answers, so the rules run without a document. The
// remaining tests cover two kinds of resource data used beside the codes, the row layouts and the
// screen records, including what is left after bad or absent data.
TEST(ScreenCodes, ListCodesAndKinds) {
  // The pairs 10517/10518 and 10542/10543 mark the ends of the list codes, and 10524 and 10526 are
  // gaps between them. The list codes tried have kind 7; the plain codes without a kind of their
  // own, 0 among them, have kind 1.
  struct Case {
    ScreenCode code;
    int list, kind;
  } cases[] = {
      {10517, 0, 1}, {10518, 1, 7}, {10523, 1, 7}, {10524, 0, 1}, {10525, 1, 7}, {10526, 0, 1},
      {10527, 1, 7}, {10542, 1, 7}, {10543, 0, 1}, {93, 0, 4},    {94, 0, 5},    {95, 0, 6},
      {96, 0, 1},    {98, 0, 2},    {99, 0, 3},    {10100, 0, 1}, {0, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsListScreenCode(c.code), c.list) << c.code;
    EXPECT_EQ(ControllerKindOf(c.code), c.kind) << c.code;
  }
}

// Conditions set by the case; the calls the rules make are logged.
struct Conditions : ScreenCodeConditions {
  // The defaults describe an ordinary return that passes the work test, so a case sets only what
  // differs.
  int passes = 1, listed = 0, special = 0, flag2 = 0, exporter = 0, named = 0, kind2 = 0, saved = 0, start = 0;
  ScreenCode link = 10205, work = 10520;
  std::vector<std::string> log;
  int PassesWorkTest() override { return passes; }
  int ListedFilesExist() override { return listed; }
  ScreenCode ResolveLinkScreenCode(ScreenCode) override { return link; }
  int IsSpecialReturn() override { return special; }
  int LibraryHasFlag2() override { return flag2; }
  int ExporterCheckFails() override { return exporter; }
  int RecordedIsNamedReturnOnly() override { return named; }
  int CountReturnsOfKind2() override { return kind2; }
  // Of the callbacks, this one and PrepareWorkCode write to the log, since they act instead of
  // just answering.
  void SetModes(int a, int b) override { log.push_back("modes " + std::to_string(a) + " " + std::to_string(b)); }
  ScreenCode PrepareWorkCode(ScreenCode) override {
    log.push_back("work");
    return work;
  }
  int SavedListCount() override { return saved; }
  int HasStartForm() override { return start; }
};

// The order of the checks matters where several apply. For 10515 the kind-2 count comes first:
// without such a return the answer is 10506, and with one the missing flag 2 gives 10508. For
// 10701 a start form gives 10703, otherwise an ordinary return gives 10702 and a special one keeps
// the code.
TEST(ScreenCodes, ResolutionRules) {
  struct Case {
    const char* what;
    ScreenCode code;
    // A lambda without captures converts to this plain function pointer, so a case carries its own
    // setup.
    void (*set)(Conditions&);
    ScreenCode answer;
  } cases[] = {
      {"passing return keeps 10112", 10112, [](Conditions&) {}, 10112},
      {"failing return, no files", 10112, [](Conditions& c) { c.passes = 0; }, 10113},
      {"failing return, files", 10112, [](Conditions& c) { c.passes = 0, c.listed = 1; }, 10115},
      {"10113 with files", 10113, [](Conditions& c) { c.listed = 1; }, 10115},
      {"10113 without", 10113, [](Conditions&) {}, 10113},
      {"10201 by the link resolver", 10201, [](Conditions&) {}, 10205},
      {"10300 ordinary", 10300, [](Conditions&) {}, 98},
      {"10301 special", 10301, [](Conditions& c) { c.special = 1; }, 10301},
      {"10401 without flag 2", 10401, [](Conditions&) {}, 10402},
      {"10401 with flag 2", 10401, [](Conditions& c) { c.flag2 = 1; }, 10401},
      {"10501 without flag 2", 10501, [](Conditions&) {}, 10508},
      {"10501 ordinary with flag 2", 10501, [](Conditions& c) { c.flag2 = 1; }, 10506},
      {"10501 special with flag 2", 10501, [](Conditions& c) { c.flag2 = 1, c.special = 1; }, 10501},
      {"10504 failing check", 10504, [](Conditions& c) { c.exporter = 1; }, 10503},
      {"10507 named return", 10507, [](Conditions& c) { c.named = 1; }, 10511},
      {"10515 no kind-2 return", 10515, [](Conditions&) {}, 10506},
      {"10515 kind 2 without flag 2", 10515, [](Conditions& c) { c.kind2 = 1; }, 10508},
      {"10515 kind 2 with flag 2", 10515, [](Conditions& c) { c.kind2 = 1, c.flag2 = 1; }, 10515},
      {"10523 prepared", 10523, [](Conditions&) {}, 10520},
      {"10628 saved list of two", 10628, [](Conditions& c) { c.saved = 2; }, 10629},
      {"10628 saved list of one", 10628, [](Conditions& c) { c.saved = 1; }, 10609},
      {"10701 start form", 10701, [](Conditions& c) { c.start = 1; }, 10703},
      {"10701 ordinary", 10701, [](Conditions&) {}, 10702},
      {"10701 special", 10701, [](Conditions& c) { c.special = 1; }, 10701},
      {"10505 unchanged", 10505, [](Conditions&) {}, 10505},
      {"10100 unchanged", 10100, [](Conditions&) {}, 10100},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so no setting carries over to the next.
    Conditions conditions;
    c.set(conditions);
    EXPECT_EQ(ApplyScreenCodeRules(c.code, conditions), c.answer) << c.what;
  }
}

// One object serves all five calls, so the log gathers them in order. Three entries from five
// calls show that at least two of the calls had no side effect.
TEST(ScreenCodes, SideEffectsRunOnlyForTheirCodes) {
  Conditions c;
  ApplyScreenCodeRules(10515, c);
  ApplyScreenCodeRules(10506, c);
  c.kind2 = 1, c.flag2 = 1;
  ApplyScreenCodeRules(10515, c);
  ApplyScreenCodeRules(10542, c);
  ApplyScreenCodeRules(10520, c);
  EXPECT_EQ(c.log, (std::vector<std::string>{"modes 0 1", "modes 0 0", "work"}));
}

// The code given to the screen can differ from the one asked for. An ordinary return turns 10106
// into 10116 and a special one turns 10116 back into 10106, with the same class. Flag 2 decides in
// the same way between 10605 and 10606.
TEST(ScreenCodes, ScreenTable) {
  struct Case {
    ScreenCode code;
    int special, flag2;
    const char* screenClass;
    ScreenCode given;
  } cases[] = {
      {10101, 0, 0, "CodeScreen10104", 10104}, {10104, 1, 0, "CodeScreen10104", 10117},
      {10105, 0, 0, "CodeScreen10105", 10105}, {10106, 0, 0, "ItemTypeListScreen", 10116},
      {10116, 1, 0, "ItemTypeListScreen", 10106}, {10205, 0, 0, "CodeScreen10201", 10205},
      {10300, 0, 0, "none", 10300},            {10300, 1, 0, "CodeScreen10301", 10301},
      {10402, 1, 0, "CodeScreen10402", 10403}, {10501, 1, 0, "CodeScreen10501", 10502},
      {10506, 0, 0, "HandlerScreen", 10506},   {10520, 0, 0, "HandlerScreen", 10520},
      {10601, 0, 1, "CodeScreen10601", 10601}, {10603, 0, 0, "CodeScreen10601", 10603},
      {10602, 1, 1, "CodeScreen10602", 10602}, {10604, 1, 0, "CodeScreen10602", 10604},
      {10606, 0, 1, "CodeScreen10605", 10605}, {10605, 0, 0, "CodeScreen10605", 10606},
      {10609, 0, 0, "ScreenBase", 10610},      {10632, 0, 0, "CodeScreen10625", 10625},
      {10703, 0, 0, "CodeScreen10703", 10703}, {10539, 0, 0, "ScreenBase", 10539},
      {96, 0, 0, "ScreenBase", 96},            {10100, 0, 0, "ScreenBase", 10100},
  };
  for (const Case& c : cases) {
    ScreenChoice choice = ChooseScreen(c.code, c.special, c.flag2);
    // Compares the characters of the names, not their addresses.
    EXPECT_STREQ(ScreenClassName(choice.screenClass), c.screenClass) << c.code;
    EXPECT_EQ(choice.code, c.given) << c.code;
  }
}

// Row resource bytes: the count, then per row two words and a 0-ended
// rectangle text of 16-bit characters.
std::vector<uint8_t> Rows(uint16_t count, const std::vector<std::string>& texts, bool terminate = true) {
  // The count is written low byte first and apart from the texts, so a case can claim more rows
  // than it holds.
  std::vector<uint8_t> b = {uint8_t(count), uint8_t(count >> 8)};
  for (size_t i = 0; i < texts.size(); ++i) {
    // The first word is the row's number from 1, which lets a test tell which row was found; the
    // second word is 0.
    b.insert(b.end(), {uint8_t(i + 1), 0, 0, 0});
    // The zero high byte makes each character 16 bits wide. One row of "0,0,80,24" comes to 2 + 4
    // + 18 + 2 = 26 bytes.
    for (char ch : texts[i]) b.insert(b.end(), {uint8_t(ch), 0});
    // Without terminate only the last row loses its end mark, so the parser runs out of data
    // inside that text.
    if (terminate || i + 1 < texts.size()) b.insert(b.end(), {0, 0});
  }
  return b;
}

// A row fits when its width is at least the number asked for: 100 passes over 80 and takes 120, 80
// matches exactly, and 161 exceeds the widest row and finds none.
TEST(RowLayoutList, FindsTheFirstRowWideEnough) {
  RowLayoutList list;
  auto b = Rows(3, {"0,0,80,24", "0,0,120,24", "0,0,160,24"});
  ASSERT_EQ(list.Parse(b.data(), b.size()), 0);
  struct Case {
    uint16_t n;
    int width;  // 0: none
  } cases[] = {{100, 120}, {80, 80}, {0, 80}, {160, 160}, {161, 0}};
  for (const Case& c : cases) {
    const RowLayoutRow* row = list.FindRowByWidth(c.n);
    EXPECT_EQ(row ? row->GetWidth() : 0, c.width) << c.n;
  }
  EXPECT_EQ(list.GetLastRow()->GetWidth(), 160);
  // All three rows are 24 high, so the first word 1 shows that the search stops at the first
  // match.
  EXPECT_EQ(list.FindRowByHeight(24)->GetFirstWord(), 1u);
  EXPECT_EQ(list.FindRowByHeight(25), nullptr);
}

// The search takes the first row that fits in stored order, so 50 gives the 200 wide row although
// 80 would be closer. The order in the resource therefore decides the answer.
TEST(RowLayoutList, NeverSorts) {
  RowLayoutList list;
  auto b = Rows(2, {"0,0,200,24", "0,0,80,24"});
  ASSERT_EQ(list.Parse(b.data(), b.size()), 0);
  EXPECT_EQ(list.FindRowByWidth(50)->GetWidth(), 200);
}

// Parsing stops at the first bad row with status 10250 and keeps the rows before it. "10,20,300"
// is as long as a good text and fails for its missing fourth number. A count of 0 is valid, but
// data too short to hold a count is an error.
TEST(RowLayoutList, BadRowsStopTheLoadAndKeepEarlierRows) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    StatusCode status;
    size_t rows;
  } cases[] = {
      {"empty list", Rows(0, {}), 0, 0},
      {"six-character text", Rows(2, {"0,0,80,24", "0,0,80"}), 10250, 1},
      {"three numbers", Rows(2, {"0,0,80,24", "10,20,300"}), 10250, 1},
      {"count past the data", Rows(3, {"0,0,80,24"}), 10250, 1},
      {"unterminated text", Rows(1, {"0,0,80,24"}, false), 10250, 0},
      {"no count", {}, 10250, 0},
  };
  for (const Case& c : cases) {
    RowLayoutList list;
    EXPECT_EQ(list.Parse(c.bytes.data(), c.bytes.size()), c.status) << c.what;
    EXPECT_EQ(list.GetCount(), c.rows) << c.what;
  }
}

TEST(RowLayoutList, LoadsTheModulesResource) {
  RowLayoutList list;
  // Resource 51 has to be linked into the test program itself, since that is the module searched;
  // 52 must stay absent for the 149 below.
  EXPECT_EQ(list.Load(51, ::GetModuleHandleA(nullptr)), 0);
  EXPECT_EQ(list.GetCount(), 3u);
  EXPECT_EQ(list.FindRowByWidth(100)->GetWidth(), 120);
  RowLayoutList missing;
  EXPECT_EQ(missing.Load(52, ::GetModuleHandleA(nullptr)), 149);
}

TEST(ScreenRecord, WordsAndDefaults) {
  HMODULE self = ::GetModuleHandleA(nullptr);
  StatusCode st = 0;
  ScreenRecord r(&st, 10104, self);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(r.GetNextCode(), 10201);
  EXPECT_EQ(r.GetContinueCommand(), 0xFFFF);
  EXPECT_EQ(r.GetBackCode(), 10539);
  EXPECT_EQ(r.GetTopic(), 7);
  // 10401 has a record that cannot be used and 10999 has none; the statuses differ, but both leave
  // the same defaults. The second turn starts with 10250 still in st, so the constructor must
  // replace an earlier error with its own.
  for (uint16_t code : {uint16_t(10401), uint16_t(10999)}) {
    ScreenRecord d(&st, code, self);
    EXPECT_EQ(st, code == 10401 ? 10250 : 149);
    EXPECT_EQ(d.GetNextCode(), 10100);
    EXPECT_EQ(d.GetContinueCommand(), 0xFFFF);
    EXPECT_EQ(d.GetBackCode(), 10100);
    EXPECT_EQ(d.GetTopic(), 0);
  }
}

}  // namespace
