/*
 * Tests the component that remembers a user's place in a document file: three screen and name
 * pairs, a bit mask, switches, a tab id and visited names. Context stands in for the program
 * around it and supplies the file, the library names and a flag that steers SetScreen. The first
 * tests set fields and read them back, directly, after a save and reload, or from bodies built by
 * hand in older layouts. The later ones register a counting factory and follow the helper that the
 * component makes for the active return, with all counts kept in one global log.
 */
#include <gtest/gtest.h>

#include <functional>

#include "document/NavigationState.h"
#include "document/InterviewHelper.h"
#include "document/tests/ComponentFixture.h"

namespace {

// The two name calls give different answers, F1120 for the resolved library and F1065 for the
// active one, so a test can tell from a stored name which call supplied it.
class Context : public NavigationContext {
public:
  explicit Context(DocumentFile* f) : file(f) {}
  DocumentFile* GetFile() override { return file; }
  bool LibraryHasFlag10000() override { return flag; }
  StatusCode ResolveLibraryName(TextString& out) override { return out.AssignText("F1120"); }
  StatusCode ActiveLibraryName(TextString& out) override {
    // A non-zero activeFails is returned without touching out, which lets a test make just this
    // look-up fail.
    return activeFails ? activeFails : out.AssignText("F1065");
  }
  DocumentFile* file;
  bool flag = true;
  StatusCode activeFails = kStatusOk;
};

void Text(ByteWriter& w, const char* s) {
  TextString t;
  t.AssignText(s);
  t.WriteTo(w);
}

// A layout 13 body with the given layout marker.
std::vector<uint8_t> Layout13(uint16_t marker) {
  // The values differ from one another so that a reader taking a field from the wrong place shows
  // up: 200, 400 and 300 come back as the first, second and third screens, and the closing 9 as
  // the tab id. The second screen lies after the 32-bit mask, apart from the other two.
  ByteWriter w;
  Text(w, "A");
  Text(w, "C");
  for (uint16_t v : {13, 200, 300, 0xFFFF, 0}) w.U16(v);
  w.U32(0x80000001u);
  for (uint16_t v : {4, 5, 2, 400}) w.U16(v);
  Text(w, "B");
  Text(w, "L");
  w.U16(marker);
  Text(w, "X;");
  w.U16(9);
  return std::vector<uint8_t>(w.Data(), w.Data() + w.Size());
}

// Wraps the body in an image holding this single component record and has the file parse it, so
// the bytes take the reader's normal path. The component returned belongs to the file and is good
// only while fx lives.
NavigationState* ReadBody(DocFixture& fx, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> image = ImageWithComponents(ComponentBlock({ComponentRecord("NavigationState", body)}));
  EXPECT_EQ(fx.file->ParseImage(image.data(), image.size(), true), kStatusOk);
  EXPECT_EQ(fx.file->GetComponentStatus(), kStatusOk);
  return static_cast<NavigationState*>(fx.file->FindComponent(NavigationState::kKey));
}

TEST(NavigationState, RoundTripsEveryFieldAsLayout13) {
  DocFixture fx(ScratchPath());
  Context ctx(fx.file);
  StatusCode st = kStatusOk;
  NavigationState* n = NavigationState::GetOrCreate(st, &ctx);
  ASSERT_EQ(st, kStatusOk);
  // A second call must find the component made by the first, not add another.
  EXPECT_EQ(NavigationState::GetOrCreate(st, &ctx), n);
  n->SetScreen(ctx, 210, nullptr);  // flag set: first pair, the active return's name
  n->SetSecondScreen(220, "F1065");
  n->SetThirdScreen(230, "F990");
  // Bits are numbered from 1: bit 32 is 0x80000000 and bit 1 is 0x00000001, which together give
  // the mask 0x80000001 expected below.
  n->SetBit(32, true);
  n->SetBit(1, true);
  // False selects the second switch and true the first. The negative value shows that the sign
  // survives the file.
  n->SetSwitch(false, -3);
  n->SetFirstSwitch(5);
  n->SetTabId(4);
  n->SetFactoryWord1(7);
  n->AppendVisited("MAIN");
  // The same name is added twice on purpose; one look-up must still find it after the reload.
  n->AppendVisited("MAIN");
  Reloaded back(fx);
  ASSERT_EQ(back.loadStatus, kStatusOk);
  auto* r = static_cast<NavigationState*>(back.to.file->FindComponent(NavigationState::kKey));
  ASSERT_NE(r, nullptr);
  TextString name;
  uint16_t code = 0;
  r->GetFirstScreen(code, name);
  EXPECT_EQ(code, 210);
  EXPECT_STREQ(name.Text(), "F1065");
  r->GetSecondScreen(code, name);
  EXPECT_EQ(code, 220);
  r->GetThirdScreen(code, name);
  EXPECT_EQ(code, 230);
  EXPECT_STREQ(name.Text(), "F990");
  EXPECT_EQ(r->GetMask(), 0x80000001u);
  EXPECT_TRUE(r->TestBit(1));
  EXPECT_EQ(r->GetSecondSwitch(), -3);
  EXPECT_EQ(r->GetFirstSwitch(), 5);
  EXPECT_EQ(r->GetSwitch(true), 5);
  EXPECT_EQ(r->GetTabId(), 4);
  EXPECT_EQ(r->GetFactoryWord1(), 7u);
  EXPECT_TRUE(r->IsVisited("MAIN"));
  // A mere prefix of a visited name must not match, so the look-up has to compare whole entries.
  EXPECT_FALSE(r->IsVisited("MAI"));
}

TEST(NavigationState, ScreenSettersPickTheirPairAndName) {
  DocFixture fx(ScratchPath());
  Context ctx(fx.file);
  ctx.flag = false;
  StatusCode st = kStatusOk;
  NavigationState* n = NavigationState::GetOrCreate(st, &ctx);
  ASSERT_NE(n, nullptr);
  struct Case {
    // The flag is off here, so SetScreen picks the pair by name: the resolved library's name goes
    // to the first pair, a different or null name to the second.
    const char* name;
    std::function<StatusCode()> set;
    int pair;  // 0 first, 1 second, 2 third
    uint16_t code;
    const char* library;
  } cases[] = {
      {"a null name on a plain library: second pair, active name",
       [&] { return n->SetScreen(ctx, 11, nullptr); }, 1, 11, "F1065"},
      {"the resolved name: first pair", [&] { return n->SetScreen(ctx, 12, "F1120"); }, 0, 12, "F1120"},
      {"another name: second pair", [&] { return n->SetScreen(ctx, 13, "F990"); }, 1, 13, "F990"},
      {"third pair, null name", [&] { return n->SetThirdScreen(14, nullptr, &ctx); }, 2, 14, "F1065"},
      {"first pair by name", [&] { return n->SetFirstScreen(15, "SCHED"); }, 0, 15, "SCHED"},
  };
  // The rows share one component and run in order. The third row leaves 13 and F990 in the second
  // pair, and the check after the loop relies on that.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.set(), kStatusOk);
    uint16_t code = 0;
    TextString name;
    if (c.pair == 0) n->GetFirstScreen(code, name);
    if (c.pair == 1) n->GetSecondScreen(code, name);
    if (c.pair == 2) n->GetThirdScreen(code, name);
    EXPECT_EQ(code, c.code);
    EXPECT_STREQ(name.Text(), c.library);
  }

  // A failed look-up of the active return's name stores nothing.
  ctx.activeFails = kStatusNoMemory;
  // The name must be fetched before anything is stored; storing the code first would leave 99
  // beside the old name F990.
  EXPECT_EQ(n->SetSecondScreen(99, nullptr, &ctx), kStatusNoMemory);
  uint16_t code = 0;
  TextString name;
  n->GetSecondScreen(code, name);
  EXPECT_EQ(code, 13);
  EXPECT_STREQ(name.Text(), "F990");
}

TEST(NavigationState, OlderLayoutsAndMarkers) {
  struct Case {
    const char* name;
    std::vector<uint8_t> body;
    uint16_t first, second, third, tab;
  } cases[] = {
      {"layout 13 with marker 3 keeps its screens", Layout13(3), 200, 400, 300, 9},
      {"layout 13 with marker 2 resets them", Layout13(2), 10100, 10100, 300, 9},
      {"layout without version", [] {
         // No layout number follows the two texts, and the body ends after the 32-bit word. There
         // are no bytes for a tab id, so 0xFFFF is expected for it.
         ByteWriter w;
         Text(w, "A");
         Text(w, "C");
         for (uint16_t v : {10100, 300, 1, 0}) w.U16(v);
         w.U32(2);
         return std::vector<uint8_t>(w.Data(), w.Data() + w.Size());
       }(), 10100, 10100, 300, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocFixture fx(ScratchPath());
    NavigationState* n = ReadBody(fx, c.body);
    ASSERT_NE(n, nullptr);
    TextString name;
    uint16_t first = 0, second = 0, third = 0;
    n->GetFirstScreen(first, name);
    n->GetSecondScreen(second, name);
    n->GetThirdScreen(third, name);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    EXPECT_EQ(third, c.third);
    EXPECT_EQ(n->GetTabId(), c.tab);
    // Whatever layout was read, the component counts as layout 13 afterwards.
    EXPECT_EQ(n->GetVersion(), 13);
  }
}

// A helper that counts its lives; the factory notes what it was given.
struct HelperLog {
  // This has to be global because the factory and the release function are plain functions with no
  // object to carry the counts. Deletions and release calls are counted apart, since a release can
  // run with no helper to delete.
  int made = 0, deleted = 0, released = 0;
  FormDocument* document = nullptr;
  FormCatalog* library = nullptr;
  StatusCode failWith = kStatusOk;
  bool returnNone = false;
};
HelperLog helperLog;

class CountingHelper : public InterviewHelper {
public:
  ~CountingHelper() override { ++helperLog.deleted; }
};

InterviewHelper* MakeCounting(StatusCode* status, FormDocument* document, FormCatalog* library) {
  helperLog.document = document;
  helperLog.library = library;
  if (helperLog.returnNone) return nullptr;
  ++helperLog.made;
  // The helper is still returned along with the failing status, so that a test can see whether the
  // caller deletes it.
  if (helperLog.failWith) *status = helperLog.failWith;
  return new CountingHelper();
}

void ReleaseCounting() { ++helperLog.released; }

class NavigationHelperTest : public ::testing::Test {
protected:
  NavigationHelperTest() : fx(ScratchPath()), ctx(fx.file) {}
  void SetUp() override {
    // The log outlives each test, so it is reset before the factory that writes to it is
    // registered.
    helperLog = HelperLog();
    InterviewHelper::Register(MakeCounting, ReleaseCounting);
    // Two libraries whose returns use the helper.
    for (const char* name : {"PAGES1", "PAGES2"}) {
      MemoryLibrary* lib = fx.catalog->Add(new MemoryLibrary(name, "MAIN", NavigationState::kLibraryHasHelper));
      lib->Add(new MemoryForm("MAIN", 0, 1, kFormInDocumentFile))->AddField("X", 10);
    }
    StatusCode st = kStatusOk;
    nav = NavigationState::GetOrCreate(st, &ctx);
    ASSERT_EQ(st, kStatusOk);
  }
  // TearDown runs before the fixture's members are destroyed, so the file and its components go
  // after the functions are unregistered.
  void TearDown() override { InterviewHelper::Register(nullptr, nullptr); }

  // The file must be declared before ctx, which copies the file pointer in the constructor's
  // initializer list.
  DocFixture fx;
  Context ctx;
  NavigationState* nav = nullptr;
};

TEST_F(NavigationHelperTest, OneHelperLivesFromFirstUseUntilReleased) {
  FormDocument* paged = fx.NewReturn("PAGES1");
  fx.file->SetActiveDocument(paged);
  InterviewHelper* h = nav->GetHelper();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(helperLog.document, paged);
  EXPECT_EQ(helperLog.library, paged->GetFormLibrary());
  EXPECT_EQ(nav->GetHelper(), h);
  EXPECT_EQ(helperLog.made, 1);
  // True keeps the helper and false lets it go; only the second call may change the counts.
  nav->ReleaseHelper(true);
  EXPECT_TRUE(nav->HasHelper());
  EXPECT_EQ(helperLog.deleted, 0);
  nav->ReleaseHelper(false);
  EXPECT_FALSE(nav->HasHelper());
  EXPECT_EQ(helperLog.deleted, 1);
  EXPECT_EQ(helperLog.released, 1);
  // Released without a helper: the release step still runs.
  nav->ReleaseHelper(false);
  EXPECT_EQ(helperLog.released, 2);
  ASSERT_NE(nav->GetHelper(), nullptr);
  EXPECT_EQ(helperLog.made, 2);
  // The component takes its helper with it.
  delete nav;
  // The second helper is deleted, and the release step runs a third time: once for each
  // ReleaseHelper(false) and once here.
  EXPECT_EQ(helperLog.deleted, 2);
  EXPECT_EQ(helperLog.released, 3);
}

// A helper made for one return was handed out for whichever return was
// active later.
TEST_F(NavigationHelperTest, AnotherActiveReturnGetsAHelperOfItsOwn) {
  FormDocument* first = fx.NewReturn("PAGES1");
  FormDocument* second = fx.NewReturn("PAGES2");
  FormDocument* plain = fx.NewReturn();
  fx.file->SetActiveDocument(first);
  ASSERT_NE(nav->GetHelper(), nullptr);
  fx.file->SetActiveDocument(second);
  ASSERT_NE(nav->GetHelper(), nullptr);
  // Switching returns must drop the old helper before or while making the new one: two made, one
  // deleted, one released. Going on to the plain return deletes the second and makes none, so made
  // stays at 2 to the end.
  EXPECT_EQ(helperLog.document, second);
  EXPECT_EQ(helperLog.made, 2);
  EXPECT_EQ(helperLog.deleted, 1);
  EXPECT_EQ(helperLog.released, 1);
  fx.file->SetActiveDocument(plain);
  EXPECT_EQ(nav->GetHelper(), nullptr);
  EXPECT_EQ(helperLog.deleted, 2);
  fx.file->SetActiveDocument(nullptr);
  EXPECT_EQ(nav->GetHelper(), nullptr);
  EXPECT_EQ(helperLog.made, 2);
}

TEST_F(NavigationHelperTest, NoHelperWithoutTheFlagAFactoryOrSuccess) {
  fx.file->SetActiveDocument(fx.NewReturn());
  EXPECT_EQ(nav->GetHelper(), nullptr) << "library without flag 1";
  EXPECT_EQ(helperLog.made, 0);
  fx.file->SetActiveDocument(fx.NewReturn("PAGES1"));
  struct Case {
    const char* name;
    StatusCode failWith;
    bool returnNone;
    StatusCode status;
  };
  for (const Case& c : {Case{"the factory fails", 77, false, 77}, Case{"the factory makes nothing", 0, true, 3}}) {
    SCOPED_TRACE(c.name);
    helperLog.failWith = c.failWith;
    helperLog.returnNone = c.returnNone;
    // The log keeps counting across the rows, so the check uses the difference. The failing
    // factory has made a helper that must be deleted, giving 1; the factory that returns null
    // gives 0.
    int deleted = helperLog.deleted;
    StatusCode st = kStatusOk;
    EXPECT_EQ(nav->GetHelper(&st), nullptr);
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(helperLog.deleted - deleted, c.returnNone ? 0 : 1) << "a failing helper is deleted";
    EXPECT_FALSE(nav->HasHelper());
  }
  // Clears the failures set by the loop, so the null result below can only come from having no
  // factory. That case is not an error, and the status stays kStatusOk.
  helperLog = HelperLog();
  InterviewHelper::Register(nullptr, nullptr);
  StatusCode st = kStatusOk;
  EXPECT_EQ(nav->GetHelper(&st), nullptr);
  EXPECT_EQ(st, kStatusOk);
}

}  // namespace
