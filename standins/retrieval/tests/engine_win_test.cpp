// The engine DLL through its import library, under Wine: collections, queries,
// hit sets and a view painted into a 32-bit DIB from a hidden host window.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "standins/retrieval/RetrievalEngine.h"
#include "standins/retrieval/core/Collection.h"
#include "standins/retrieval/core/Errors.h"
#include "standins/retrieval/core/tests/Fixture.h"

namespace {

// Replaces any file of the same name in the test output directory. The stream closes when the
// function returns, so the file is complete before a caller opens the path.
std::string WriteFixture(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = std::string(TD_TEST_OUT) + "\\" + name;
  // Binary mode matters on Windows: text mode would write each 0x0A byte as two bytes and corrupt
  // the collection.
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// Takes ownership of the block: the text is copied while it is locked, then the block is freed, so
// a caller must not use the handle again. A null handle gives a visible marker, which makes a
// failed comparison readable.
std::string TextOf(HGLOBAL g) {
  if (!g) return "<null>";
  std::string s(static_cast<const char*>(GlobalLock(g)));
  GlobalUnlock(g);
  GlobalFree(g);
  return s;
}

// The shipped collection, compiled from its sources.
std::string ShippedCollection() {
  // The compiler asks for its sources by name through this function. Returning false tells it that
  // the file could not be opened.
  auto read = [](const std::string& n, std::string* t) {
    std::ifstream f(std::string(TD_REFERENCE_SOURCE) + "\\" + n, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    *t = s.str();
    return true;
  };
  ret::SourceCompiler sc;
  ret::CollectionData d;
  std::vector<ret::FieldMapEntry> fields;
  // An empty path stands for a failed compile; ViewTest::SetUp asserts on it before opening
  // anything.
  if (!sc.Compile("collection.txt", read, &d, &fields)) return "";
  return WriteFixture("i1120.rcl", ret::WriteCollection(d));
}

// Gives each test a freshly written and opened small collection, so a test may close it or leave
// lists behind without affecting the next one.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = WriteFixture("small.rcl", rettest::CompileSources(rettest::SmallSources()));
    c_ = RetrievalEngine::OpenCollection(path_.c_str(), nullptr, 0);
    ASSERT_NE(c_, 0);
  }
  void TearDown() override {
    // A test may have closed the collection itself, as BadAndStaleHandlesFail does, so the handle
    // is checked before it is closed.
    if (RetrievalEngine::IsCollectionOpen(c_)) RetrievalEngine::CloseCollection(c_);
  }
  std::string path_;
  LONG c_ = 0;
};

TEST_F(EngineTest, ExportsExactlyTheEngineFunctions) {
  // A module handle is the address at which the image is mapped. The export table can therefore be
  // read straight from memory by adding the relative addresses in the headers to that base.
  HMODULE m = GetModuleHandleA("RETENG32.DLL");
  ASSERT_TRUE(m);
  auto base = reinterpret_cast<const BYTE*>(m);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  auto exp = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  // Counts the exports that have names. Adding or removing an exported function means changing
  // this number.
  EXPECT_EQ(exp->NumberOfNames, 58u);
  auto names = reinterpret_cast<const DWORD*>(base + exp->AddressOfNames);
  for (DWORD i = 0; i < exp->NumberOfNames; ++i) {
    std::string n = reinterpret_cast<const char*>(base + names[i]);
    EXPECT_EQ(n.compare(0, 3, "Ret"), 0) << n;
    // An @ would be the argument-size suffix of a decorated 32-bit stdcall name. Callers that look
    // functions up by plain name would then not find them.
    EXPECT_EQ(n.find('@'), std::string::npos) << n;
  }
}

TEST_F(EngineTest, CollectionInfoAndItems) {
  char buf[300];
  // The third argument is the buffer size here, and the result is the length without the
  // terminator: "Test library" has 12 characters.
  EXPECT_EQ(RetrievalEngine::GetInfo(c_, 1, 259, buf), 12);
  EXPECT_STREQ(buf, "Test library");
  EXPECT_EQ(RetrievalEngine::GetInfo(c_, 1, 5, buf), 4);  // cut to the buffer
  EXPECT_STREQ(buf, "Test");
  // Requests 13 and 14 pack two values into one argument: an index in the high word and the buffer
  // size, 256, in the low word. For 13, indexes 0 and 1 succeed and 2 fails, so the collection has
  // two volumes.
  EXPECT_EQ(RetrievalEngine::GetInfo(c_, 13, 0 * 65536 + 256, buf), 0);
  EXPECT_STREQ(buf, "a.rtx \"Test volume\"");
  EXPECT_EQ(RetrievalEngine::GetInfo(c_, 13, 1 * 65536 + 256, buf), 0);
  EXPECT_EQ(RetrievalEngine::GetInfo(c_, 13, 2 * 65536 + 256, buf), -1);
  EXPECT_EQ(RetrievalEngine::GetInfo(c_, 14, 0 * 65536 + 256, buf), 1);
  EXPECT_STREQ(buf, "Body");
  // An index out of range gives 0 for request 14, where request 13 gives -1.
  EXPECT_EQ(RetrievalEngine::GetInfo(c_, 14, 999 * 65536 + 256, buf), 0);
  // For request 102 the argument is an item index or a pointer to a name, which leaves no room for
  // a buffer size. The caller's buffer has to be large enough for the title.
  EXPECT_GE(RetrievalEngine::GetInfo(c_, 102, 2, buf), 0);
  EXPECT_STREQ(buf, "Line 1b. Returns");
  // The pointer travels in a LONG, so this calling style needs a 32-bit build. The name is found
  // although its case differs from that of l1a, so lookup ignores case.
  EXPECT_GE(RetrievalEngine::GetInfo(c_, 102, LONG(reinterpret_cast<INT_PTR>("L1A")), buf), 0);
  EXPECT_STREQ(buf, "Line 1a. Gross receipts");
  EXPECT_EQ(RetrievalEngine::GetInfo(c_, 102, LONG(reinterpret_cast<INT_PTR>("nothing")), buf), -1);
  EXPECT_EQ(RetrievalEngine::GetInfo(c_, 77, 0, buf), -1);
  // An item by index or name: title and index.
  EXPECT_EQ(RetrievalEngine::GetInfo(c_, 104, 2, buf), 2);
  EXPECT_STREQ(buf, "Line 1b. Returns");
  EXPECT_EQ(RetrievalEngine::GetInfo(c_, 104, LONG(reinterpret_cast<INT_PTR>("L1A")), buf), 1);
  EXPECT_STREQ(buf, "Line 1a. Gross receipts");
  EXPECT_EQ(RetrievalEngine::GetInfo(c_, 104, LONG(reinterpret_cast<INT_PTR>("nothing")), buf), -1);
  EXPECT_EQ(RetrievalEngine::GetInfo(c_, 104, 9999, buf), -1);
  // An item by id: title and index.
  EXPECT_EQ(RetrievalEngine::GetInfo(c_, 103, LONG(ret::ItemIdOfName("l1b")), buf), 2);
  EXPECT_STREQ(buf, "Line 1b. Returns");
  // A marker that a write to the buffer would replace.
  buf[0] = 'x';
  EXPECT_EQ(RetrievalEngine::GetInfo(c_, 103, 12345, buf), -1);
  EXPECT_EQ(buf[0], 'x') << "an unknown id leaves the buffer";

  LONG start = RetrievalEngine::GetStartItem(c_);
  // Item handles are the ids computed from item names, so they can be compared with ItemIdOfName
  // directly. Index 0 and the names home and start all lead to the same start item.
  EXPECT_EQ(start, LONG(ret::ItemIdOfName("root")));
  EXPECT_EQ(RetrievalEngine::GetItemHandle(c_, 0), start);
  EXPECT_EQ(RetrievalEngine::GetItemHandle(c_, LONG(reinterpret_cast<INT_PTR>("home"))), start);
  EXPECT_EQ(RetrievalEngine::GetItemHandle(c_, LONG(reinterpret_cast<INT_PTR>("start"))), start);
  // GetItemHandle takes an index or a name, while FindItem takes an id and returns it unchanged if
  // it exists. Both answer -1 for a miss.
  EXPECT_EQ(RetrievalEngine::GetItemHandle(c_, 99), -1);
  EXPECT_EQ(RetrievalEngine::FindItem(c_, start), start);
  EXPECT_EQ(RetrievalEngine::FindItem(c_, 12345), -1);
  EXPECT_EQ(RetrievalEngine::GetItemAtIndex(c_, 1), LONG(ret::ItemIdOfName("l1a")));
}

TEST_F(EngineTest, BadAndStaleHandlesFail) {
  char buf[16];
  // Zero, a negative number and an arbitrary value that was never handed out. The failure value
  // depends on the function: GetInfo gives -1, while GetResultCount and CreateView give 0.
  for (LONG h : {LONG(0), LONG(-1), LONG(0x12345678)}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(RetrievalEngine::IsCollectionOpen(h), 0);
    EXPECT_EQ(RetrievalEngine::GetInfo(h, 1, 16, buf), -1);
    EXPECT_EQ(RetrievalEngine::GetResultCount(h), 0);
    WORD e = 0;
    EXPECT_EQ(RetrievalEngine::CreateView(h, &e), 0);
    EXPECT_EQ(e, ret::kErrBadHandle);
  }
  // A list handle is not a collection handle.
  LONG q = 0, msg = 0;
  // The list is also kept for the second half of the test, where it outlives its collection.
  LONG list = RetrievalEngine::RunQuery(c_, 1, "receipts", 0, 0, &q, &msg);
  ASSERT_NE(list, 0);
  EXPECT_EQ(RetrievalEngine::GetStartItem(list), -1);
  // Closing the collection under a live list and view makes them fail cleanly.
  WORD e = 0;
  LONG v = RetrievalEngine::CreateView(c_, &e);
  ASSERT_NE(v, 0);
  // The order is the point of the test: the list and the view are still open at this moment.
  // Afterwards their calls must report failure, yet both handles can still be released.
  EXPECT_EQ(RetrievalEngine::CloseCollection(c_), 1);
  EXPECT_EQ(RetrievalEngine::IsCollectionOpen(c_), 0);
  EXPECT_EQ(RetrievalEngine::GetResult(list, 0), -1);
  EXPECT_EQ(RetrievalEngine::GetItemIndex(v), -1);
  EXPECT_EQ(RetrievalEngine::SetPosition(v, 1, 1, 0, &e), 0);
  EXPECT_EQ(e, ret::kErrBadHandle);
  EXPECT_EQ(RetrievalEngine::ReleaseList(list), 1);
  EXPECT_EQ(RetrievalEngine::ReleaseList(list), 0);  // stale now
  EXPECT_EQ(RetrievalEngine::DestroyView(v), 1);
}

TEST_F(EngineTest, MalformedFilesAreRefused) {
  auto bytes = rettest::CompileSources(rettest::SmallSources());
  // Changes one byte in the middle and keeps the length, so a check of the file size or the first
  // bytes alone would not notice it.
  bytes[bytes.size() / 2] ^= 0x55;
  std::string bad = WriteFixture("bad.rcl", bytes);
  EXPECT_EQ(RetrievalEngine::OpenCollection(bad.c_str(), nullptr, 0), 0);
  std::string junk = WriteFixture("junk.rcl", std::vector<uint8_t>(100, 'x'));
  EXPECT_EQ(RetrievalEngine::OpenCollection(junk.c_str(), nullptr, 0), 0);
  EXPECT_EQ(RetrievalEngine::OpenCollection("Z:\\no\\such\\file.rcl", nullptr, 0), 0);
}

TEST_F(EngineTest, QueriesScopesAndRefines) {
  LONG q = 0, msg = 0;
  // The small collection has receipts in four items, so the valid result indexes are 0 to 3 and
  // index 4 must fail.
  LONG list = RetrievalEngine::RunQuery(c_, 1, "receipts", 0, 0, &q, &msg);
  ASSERT_NE(list, 0);
  EXPECT_NE(q, 0);
  EXPECT_EQ(msg, 0);
  EXPECT_EQ(RetrievalEngine::GetResultCount(list), 4);
  EXPECT_EQ(RetrievalEngine::GetResult(list, 4), -1);
  for (LONG i = 0; i < 4; ++i) EXPECT_NE(RetrievalEngine::GetResult(list, i), 0);
  // Refined inside the list.
  LONG q2 = 0;
  // The fourth argument limits the search. It accepts an earlier result list, as here, or a handle
  // from OpenScope, as below. Of the four items with receipts, three also contain gross.
  LONG refined = RetrievalEngine::RunQuery(c_, 1, "gross", list, 0, &q2, &msg);
  EXPECT_EQ(RetrievalEngine::GetResultCount(refined), 3);
  // Scoped to the root's subtree.
  LONG scope = RetrievalEngine::OpenScope(c_, 1);
  LONG scoped = RetrievalEngine::RunQuery(c_, 1, "receipts", scope, 0, &q2, &msg);
  EXPECT_EQ(RetrievalEngine::GetResultCount(scoped), 1);
  EXPECT_EQ(RetrievalEngine::GetResult(scoped, 0), LONG(ret::ItemIdOfName("l1a")));
  for (LONG l : {refined, scope, scoped, list}) EXPECT_EQ(RetrievalEngine::ReleaseList(l), 1);
  // Messages: a warning still runs, an error gives no list.
  EXPECT_NE(RetrievalEngine::RunQuery(c_, 1, "\"gross receipts", 0, 0, &q, &msg), 0);
  EXPECT_EQ(msg, ret::kMsgUnclosedQuote);
  // When nothing can run, the query handle is set to 0 along with the list, so a value left from
  // the previous call does not survive.
  EXPECT_EQ(RetrievalEngine::RunQuery(c_, 1, "NOT gross", 0, 0, &q, &msg), 0);
  EXPECT_EQ(msg, ret::kMsgOnlyExcluded);
  EXPECT_EQ(q, 0);
  // Literal mode: operators are words.
  LONG lit = RetrievalEngine::RunQuery(c_, 0, "gross OR", 0, 0, &q, &msg);
  EXPECT_EQ(RetrievalEngine::GetResultCount(lit), 1);
  EXPECT_EQ(RetrievalEngine::GetResult(lit, 0), LONG(ret::ItemIdOfName("l1a")));
}

TEST(EngineCounts, FiftyAndFiftyOneHits) {
  std::map<std::string, std::string> src = {
      {"collection.txt", "@collection Count test\n@volumes a.rtx\n"},
      {"a.rtx", "@volume Counts\n= Top {#top}\nnothing here\n"}};
  // Items 0 to 49 contain both words and item 50 contains alpha alone, which gives 51 and 50
  // matches. The Top item has neither.
  for (int i = 0; i < 51; ++i)
    src["a.rtx"] += "== Item " + std::to_string(i) + "\nalpha" + (i < 50 ? " beta" : "") + "\n";
  std::string path = WriteFixture("counts.rcl", rettest::CompileSources(src));
  LONG c = RetrievalEngine::OpenCollection(path.c_str(), nullptr, 0);
  ASSERT_NE(c, 0);
  LONG q, msg;
  LONG a = RetrievalEngine::RunQuery(c, 1, "alpha", 0, 0, &q, &msg);
  LONG b = RetrievalEngine::RunQuery(c, 1, "beta", 0, 0, &q, &msg);
  EXPECT_EQ(RetrievalEngine::GetResultCount(a), 51);
  EXPECT_EQ(RetrievalEngine::GetResultCount(b), 50);
  RetrievalEngine::CloseCollection(c);
}

// The cancel callback may close the collection the search is using.
LONG g_collection = 0;
// Counts the calls with op 2. It is global because the callbacks have no other way to share state
// with the test, and it must be reset before each use.
int g_calls = 0;
// Closes the collection on the second call but returns 0, so if the search ends as cancelled, the
// closing caused it and not the return value.
LONG RETAPI CloseInside(LONG op, LONG) {
  if (op == 2 && ++g_calls == 2) RetrievalEngine::CloseCollection(g_collection);
  return 0;
}
// Returns 1 on the third call with op 2 and 0 on the others, so the search has to act on a single
// request to stop.
LONG RETAPI StopAtThird(LONG op, LONG) { return op == 2 && ++g_calls == 3; }

TEST(EngineCancel, StopAndCloseInsideTheCallback) {
  std::map<std::string, std::string> src = {{"collection.txt", "@collection Big\n@volumes a.rtx\n"},
                                            {"a.rtx", "@volume Big\n= Top {#top}\nalpha\n"}};
  // The evaluator does not ask its callback in runs below 4096 steps, so the collection must be
  // big enough for at least three calls during one search.
  for (int i = 0; i < 20000; ++i) src["a.rtx"] += "== Item " + std::to_string(i) + "\nalpha gamma\n";
  std::string path = WriteFixture("big.rcl", rettest::CompileSources(src));
  for (auto cb : {&StopAtThird, &CloseInside}) {
    g_calls = 0;
    g_collection = RetrievalEngine::OpenCollection(path.c_str(), cb, 0);
    ASSERT_NE(g_collection, 0);
    // Opening the collection must not make op 2 calls, or the counts in the callbacks would be off
    // before the search starts.
    EXPECT_EQ(g_calls, 0);
    // The 7 is there to be overwritten: a cancelled search must set the query handle to 0, not
    // leave it alone.
    LONG q = 7, msg = 0;
    EXPECT_EQ(RetrievalEngine::RunQuery(g_collection, 1, "alpha gamma", 0, 0, &q, &msg), 0);
    EXPECT_EQ(msg, ret::kMsgCancelled);
    EXPECT_EQ(q, 0);
    // CloseInside acts on call 2 and StopAtThird on call 3, so two is the least that holds for
    // both.
    EXPECT_GE(g_calls, 2);
    // After CloseInside the handle is already closed, so this call also passes a stale handle.
    RetrievalEngine::CloseCollection(g_collection);
  }
}

// Runs a view on the shipped collection and paints it into a bitmap that the tests can read pixel
// by pixel. The host window, the view rectangle and the bitmap are all 400 by 300, so view
// coordinates are also bitmap coordinates.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string path = ShippedCollection();
    ASSERT_FALSE(path.empty());
    c_ = RetrievalEngine::OpenCollection(path.c_str(), nullptr, 0);
    ASSERT_NE(c_, 0);
    // The window has no WS_VISIBLE style and is never shown. WS_POPUP gives it no border, so its
    // client area is the full 400 by 300.
    host_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(host_);
    WORD e = 0;
    v_ = RetrievalEngine::CreateView(c_, &e);
    ASSERT_NE(v_, 0);
    RetrievalEngine::SetViewOptionA(v_, 1);
    RetrievalEngine::SetViewOptionB(v_, 1);  // the whole item: header, then body
    RetrievalEngine::SetViewOptionC(v_, 1, 0xFFFFFF, 0);
    RetrievalEngine::SetViewOptionD(v_, 999);
    ASSERT_EQ(RetrievalEngine::OpenDocument(v_, host_, &e), 1);
    RECT r = {0, 0, 400, 300};
    RetrievalEngine::SetRect(v_, &r);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 400;
    // A negative height makes the bitmap top-down. With 32 bits per pixel there is no row padding
    // either, so pixel (x, y) is bits_[y * 400 + x].
    bi.bmiHeader.biHeight = -300;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    dib_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    ASSERT_TRUE(dib_);
    // The previous bitmap is kept because it has to be selected back before dib_ can be deleted.
    old_ = SelectObject(dc_, dib_);
  }
  void TearDown() override {
    // ClearHits hands the block back to the caller, who must free it. This comes first because it
    // needs a live view.
    HGLOBAL held = RetrievalEngine::ClearHits(v_);
    if (held) GlobalFree(held);
    RetrievalEngine::DestroyView(v_);
    RetrievalEngine::CloseCollection(c_);
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first. The view is already gone by now, and its host window is destroyed last.
    SelectObject(dc_, old_);
    DeleteObject(dib_);
    DeleteDC(dc_);
    DestroyWindow(host_);
  }
  // A failed assertion in this helper or in GoTo marks the test as failed but returns only from
  // the helper; the test itself goes on.
  void PaintAll() {
    RECT r = {0, 0, 400, 300};
    ASSERT_EQ(RetrievalEngine::Paint(v_, dc_, &r), 1);
    // GDI may queue drawing calls. Without the flush the tests could read the bitmap before the
    // painting has reached it.
    GdiFlush();
  }
  // Counts the pixels of one colour, given as 0x00RRGGBB. The rectangle is cut to the bitmap, so
  // one that reaches outside is allowed, and its right and bottom edges are exclusive. The mask
  // drops the unused top byte.
  int Count(RECT r, DWORD rgb) {
    int n = 0;
    for (int y = std::max(0L, r.top); y < std::min(300L, r.bottom); ++y)
      for (int x = std::max(0L, r.left); x < std::min(400L, r.right); ++x)
        if ((bits_[y * 400 + x] & 0xFFFFFF) == rgb) ++n;
    return n;
  }
  // Moves the view to the start of the named item: part 0, offset 0.
  void GoTo(const char* name) {
    WORD e = 0;
    LONG id = RetrievalEngine::GetItemHandle(c_, LONG(reinterpret_cast<INT_PTR>(name)));
    ASSERT_NE(id, -1) << name;
    ASSERT_EQ(RetrievalEngine::SetPosition(v_, id, 0, 0, &e), 1);
  }
  LONG c_ = 0, v_ = 0;
  HWND host_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP dib_ = nullptr;
  HGDIOBJ old_ = nullptr;
  DWORD* bits_ = nullptr;
};

// Option B off: the header pane's view holds the header alone and the main
// pane's the body alone; on, the body view starts with the header.
TEST_F(ViewTest, HeaderInBodyOptionSplitsPanes) {
  WORD e = 0;
  LONG id = RetrievalEngine::GetItemHandle(c_, LONG(reinterpret_cast<INT_PTR>("i1120.l1a")));
  ASSERT_NE(id, -1);
  struct Case {
    const char* name;
    LONG headerInBody, part;
  } cases[] = {{"header pane", 0, 0}, {"main pane", 0, 1}, {"main pane with header", 1, 1}};
  // The heights of the three layouts, kept so they can be compared after the loop.
  LONG cy[3] = {};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].name);
    // The same view is switched between layouts. The option is set before SetPosition, so the item
    // is laid out with the new setting.
    ASSERT_EQ(RetrievalEngine::SetViewOptionB(v_, cases[i].headerInBody), 1);
    ASSERT_EQ(RetrievalEngine::SetPosition(v_, id, cases[i].part, 0, &e), 1);
    LONG cx = 0;
    ASSERT_EQ(RetrievalEngine::GetPairB(v_, &cx, &cy[i]), 1);
    EXPECT_GT(cy[i], 0);
    LONG pos = 0, part = -1, off = -1;
    RetrievalEngine::GetPosition(v_, &pos, &part, &off);
    // With the option on, part 1 was asked for but part 0 is reported, because the header is then
    // the first thing in the view.
    EXPECT_EQ(part, cases[i].headerInBody ? 0 : cases[i].part);
  }
  EXPECT_LT(cy[0], cy[2]) << "header pane " << cy[0] << ", whole item " << cy[2];
  EXPECT_LT(cy[1], cy[2]) << "body " << cy[1] << ", whole item " << cy[2];
  // Header and body together should come to about the height of the whole item; a difference of up
  // to 40 pixels is accepted.
  EXPECT_NEAR(cy[0] + cy[1], cy[2], 40);
}

TEST_F(ViewTest, FieldItemsTitlesAndLocation) {
  GoTo("i1120.l1a");
  LONG pos = 0, part = 0, off = 0;
  EXPECT_EQ(RetrievalEngine::GetPosition(v_, &pos, &part, &off), LONG(ret::ItemIdOfName("i1120.l1a")));
  EXPECT_EQ(part, 0);
  EXPECT_EQ(off, 0);
  EXPECT_EQ(TextOf(RetrievalEngine::GetTitleText(v_)), "Line 1a. Gross receipts or sales");
  EXPECT_EQ(TextOf(RetrievalEngine::GetLocationText(v_)),
            "Volume: `Instructions for Form 1120 (2024)' Location: `Instructions for Form 1120, page 1 (2024) > "
            "Income > Line 1a. Gross receipts or sales'");
  LONG index = RetrievalEngine::GetItemIndex(v_);
  // Next and previous are given as item indexes, not as item handles.
  EXPECT_EQ(RetrievalEngine::GetNextItem(v_), index + 1);
  EXPECT_EQ(RetrievalEngine::GetPreviousItem(v_), index - 1);
  // Each field of the map resolves.
  for (const char* key : {"start", "contents", "home", "i1120.l37", "g.gross"})
    EXPECT_NE(RetrievalEngine::GetItemHandle(c_, LONG(reinterpret_cast<INT_PTR>(key))), -1) << key;
}

TEST_F(ViewTest, HitsPaintYellowThenRed) {
  GoTo("i1120.l1a");
  LONG q = 0, msg = 0;
  LONG list = RetrievalEngine::RunQuery(c_, 1, "gross receipts", 0, 0, &q, &msg);
  ASSERT_NE(list, 0);
  // A hit set belongs to one query and one item. It takes the query handle, not the list, and the
  // item's index.
  HGLOBAL set = RetrievalEngine::GetHitSet(q, RetrievalEngine::GetItemIndex(v_));
  ASSERT_TRUE(set);
  EXPECT_GE(RetrievalEngine::GetHitCount(set), 2);
  WORD e = 0;
  // From here on the view owns the block. The test must not free it until ClearHits returns it.
  ASSERT_EQ(RetrievalEngine::ShowHits(v_, set, 1, &e), 1);
  RECT hit;
  ASSERT_EQ(RetrievalEngine::GetHitRect(v_, 0, &hit), 1);
  PaintAll();
  // A minimum is enough here, because the letters of the hit share the rectangle with the mark.
  EXPECT_GT(Count(hit, 0xFFFF00), 20);  // yellow marks (BGR in the DIB: 0x00RRGGBB)
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  ASSERT_EQ(RetrievalEngine::SetPalette(v_, red, 15, &e), 1);
  // The refused call must leave the earlier setting in place, since the next paint is still
  // expected to be red with no yellow left.
  EXPECT_EQ(RetrievalEngine::SetPalette(v_, red, 3, &e), 0);
  EXPECT_EQ(e, ret::kErrBadArgument);
  PaintAll();
  EXPECT_GT(Count(hit, 0xFF0000), 20);
  EXPECT_EQ(Count(hit, 0xFFFF00), 0);
  // Next-hit: the first hit is on the first line, already in view.
  EXPECT_EQ(RetrievalEngine::GoToHit(v_, 0, &e), 0);
  EXPECT_EQ(e, ret::kErrHitNotMoved);
  EXPECT_EQ(RetrievalEngine::GoToHit(v_, 999, &e), 0);
  EXPECT_EQ(e, ret::kErrNoSuchHit);
  // A block that is not a hit set is refused but kept (the set it replaces is
  // freed), and returned by ClearHits.
  HGLOBAL junk = GlobalAlloc(GMEM_MOVEABLE, 8);
  EXPECT_EQ(RetrievalEngine::ShowHits(v_, junk, 1, &e), 0);
  EXPECT_EQ(e, ret::kErrBadArgument);
  EXPECT_EQ(RetrievalEngine::ClearHits(v_), junk);
  GlobalFree(junk);
  // The first set was freed when junk replaced it, so a new one is needed to show that ClearHits
  // returns a valid set as well.
  set = RetrievalEngine::GetHitSet(q, RetrievalEngine::GetItemIndex(v_));
  ASSERT_EQ(RetrievalEngine::ShowHits(v_, set, 1, &e), 1);
  HGLOBAL back = RetrievalEngine::ClearHits(v_);
  EXPECT_EQ(back, set);
  GlobalFree(back);
  DeleteObject(red);
  RetrievalEngine::ReleaseList(list);
}

TEST_F(ViewTest, ZoomScrollAndExtent) {
  GoTo("i1120");
  LONG cx100, cy100, cx, cy;
  RetrievalEngine::GetPairB(v_, &cx100, &cy100);
  WORD e = 0;
  // Just below the smallest accepted zoom. The view keeps its old zoom, and 200 is then set
  // normally.
  EXPECT_EQ(RetrievalEngine::SetZoom(v_, 49, &e), 0);
  ASSERT_EQ(RetrievalEngine::SetZoom(v_, 200, &e), 1);
  EXPECT_EQ(RetrievalEngine::ViewActionC(v_), 200);
  RetrievalEngine::GetPairB(v_, &cx, &cy);
  // Doubling the zoom should roughly double the height. The test asks for more than one and a half
  // times, which leaves room for rounding and different wrapping.
  EXPECT_GT(cy, cy100 * 3 / 2);
  LONG h, vr;
  RetrievalEngine::GetPairA(v_, &h, &vr);
  EXPECT_GT(vr, 0);
  LONG delta, top, bottom;
  // Code 0 is a line up. At the top there is nowhere to go, so the result is -1 and the error says
  // why.
  EXPECT_EQ(RetrievalEngine::ScrollInRange(v_, 0, 0, &delta, &top, &bottom, &e), -1);
  EXPECT_EQ(e, ret::kErrAtEnd);
  // Code 1 is a line down and returns the new position, which GetRangeB must then report too. Code
  // 7 below goes to the end of the range.
  LONG pos = RetrievalEngine::ScrollInRange(v_, 1, 0, &delta, &top, &bottom, &e);
  EXPECT_GT(pos, 0);
  EXPECT_EQ(RetrievalEngine::GetRangeB(v_), pos);
  EXPECT_EQ(bottom, pos);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(RetrievalEngine::ScrollInRange(v_, 7, 0, &delta, &top, &bottom, &e), vr);
  // The position triple survives a zoom change (in a short host, so both
  // zooms can scroll there).
  RECT shortRect = {0, 0, 400, 80};
  RetrievalEngine::SetRect(v_, &shortRect);
  // Code 6 returns to the top, so the two line-down steps start from a known place.
  RetrievalEngine::ScrollInRange(v_, 6, 0, &delta, &top, &bottom, &e);
  RetrievalEngine::ScrollInRange(v_, 1, 0, &delta, &top, &bottom, &e);
  RetrievalEngine::ScrollInRange(v_, 1, 0, &delta, &top, &bottom, &e);
  LONG p, part, off;
  RetrievalEngine::GetPosition(v_, &p, &part, &off);
  ASSERT_EQ(RetrievalEngine::SetZoom(v_, 100, &e), 1);
  ASSERT_EQ(RetrievalEngine::SetPosition(v_, p, part, off, &e), 1);
  LONG p2, part2, off2;
  RetrievalEngine::GetPosition(v_, &p2, &part2, &off2);
  EXPECT_EQ(p2, p);
  EXPECT_EQ(part2, part);
  // The position is that of the top line, and lines hold more text at 100 than at 200. The saved
  // offset may therefore fall inside a line that starts earlier, so the new offset can be smaller
  // but not larger.
  EXPECT_LE(off2, off);
}

TEST_F(ViewTest, LinksSelectionAndClipboard) {
  GoTo("i1120.l1a");
  PaintAll();
  // Find the popup link by scanning the body for a link point.
  RetPointInfo pi = {};
  RetLinkInfo li = {};
  char text[256];
  bool foundPopup = false, foundText = false;
  // Looking at every third pixel in each direction keeps the scan short. It ends once a link of
  // each wanted kind has been found.
  for (int y = 0; y < 300 && !(foundPopup && foundText); y += 3)
    for (int x = 0; x < 400; x += 3) {
      // The structure is filled anew for each point, because HitTest writes to it and needs the
      // size and buffer fields set beforehand.
      li = RetLinkInfo{};
      li.cb = sizeof li;
      li.bufferSize = sizeof text;
      li.text = text;
      WORD e = 0;
      if (!RetrievalEngine::HitTest(v_, x, y, &pi, &li, &e)) continue;
      EXPECT_EQ(pi.flags & 1, 1u);
      if (li.kind == 2 && !foundPopup) {
        foundPopup = true;
        LONG fmt = RetrievalEngine::GetFormat(v_), popupStyle = -1;
        LOGFONTA lf;
        // An id of -1 asks for a lookup by style name and receives the number of that style, which
        // must match the style reported at the link.
        RetrievalEngine::GetFont(fmt, &popupStyle, "Popup", &lf, nullptr, 0, 0, 0, nullptr);
        EXPECT_EQ(pi.styleId, popupStyle);
        EXPECT_STREQ(text, "gross receipts");
        // The length includes the terminator: "gross receipts" has 14 characters, which gives 15.
        EXPECT_EQ(li.length, 15u);
        EXPECT_EQ(DWORD(li.targetId), ret::ItemIdOfName("g.gross"));
        EXPECT_EQ(RetrievalEngine::ResolveItemId(c_, li.targetId), li.targetId);
      }
      if (li.kind == 0 && !foundText) {
        foundText = true;
        EXPECT_EQ(text[0], '!');
      }
    }
  EXPECT_TRUE(foundPopup);
  EXPECT_TRUE(foundText);
  // No link lies at this point, and the three output pointers may be null.
  EXPECT_EQ(RetrievalEngine::HitTest(v_, 2, 2, nullptr, nullptr, nullptr), 0);

  // Double click on the title's first word, extend to the line end, copy.
  WORD e = 0;
  EXPECT_EQ(RetrievalEngine::ViewActionB(v_), 0);
  // Searches down the column at x = 12 for the first row that is in area 0 and not on a link, so
  // the test does not depend on the height of the font.
  int titleY = -1;
  for (int y = 0; y < 60 && titleY < 0; ++y)
    if (RetrievalEngine::HitTest(v_, 12, y, &pi, nullptr, nullptr) == 0 && pi.area == 0) titleY = y;
  ASSERT_GE(titleY, 0);
  RetrievalEngine::MouseEvent(v_, 2, 12, titleY, 0, &e);
  RetrievalEngine::MouseEvent(v_, 2, 12, titleY, 1, &e);
  // ViewActionB tells whether there is a selection: 0 before the double click and 1 after it.
  ASSERT_EQ(RetrievalEngine::ViewActionB(v_), 1);
  RetrievalEngine::Navigate(v_, 7, 1, &e);
  HGLOBAL g = RetrievalEngine::CopySelection(v_, &e);
  ASSERT_TRUE(g);
  // The clipboard needs an owner window here. If it is opened without one, EmptyClipboard leaves
  // it without an owner and SetClipboardData fails.
  ASSERT_TRUE(OpenClipboard(RetrievalEngine::GetWindow(v_)));
  EmptyClipboard();
  // On success the system owns the block, so it must not be freed here.
  ASSERT_TRUE(SetClipboardData(CF_TEXT, g));
  CloseClipboard();
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE got = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(got);
  // The handle belongs to the clipboard. Its text is copied before CloseClipboard and the block is
  // not freed.
  std::string clip(static_cast<const char*>(GlobalLock(got)));
  GlobalUnlock(got);
  CloseClipboard();
  EXPECT_EQ(clip, "Line 1a. Gross receipts or sales");
  // Selected text paints in highlight colours.
  PaintAll();
  COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
  // A COLORREF stores red in the lowest byte, while the bitmap's pixels have blue there, so the
  // components are put together in the opposite order.
  DWORD dibHl = GetRValue(hl) << 16 | GetGValue(hl) << 8 | GetBValue(hl);
  EXPECT_GT(Count(RECT{0, 0, 400, 40}, dibHl), 50);
}

TEST_F(ViewTest, DrawToDCMovesTheRestBelow) {
  GoTo("i1120.l2");
  RECT area = {10, 20, 390, 290};
  // Input and output are the same rectangle, so the function must be done reading the area before
  // it writes the remainder. On return the top has moved down past the drawn text and the left
  // edge is unchanged.
  ASSERT_EQ(RetrievalEngine::DrawToDC(v_, dc_, &area, &area), 1);  // aliased
  EXPECT_GT(area.top, 20);
  EXPECT_LE(area.top, 290);
  EXPECT_EQ(area.left, 10);
  // The check below expects the columns left of x = 10 to be zero still. This relies on a new DIB
  // section starting out zeroed and on nothing having been painted into it before.
  GdiFlush();
  // Nothing drawn outside the area.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(bits_[y * 400 + x] & 0xFFFFFF, 0u) << x << "," << y;
}

TEST_F(ViewTest, FontsByStyleName) {
  LONG fmt = RetrievalEngine::GetFormat(v_);
  LONG id = -1;
  LOGFONTA lf;
  BYTE rgb[3];
  WORD e = 0;
  // With an id of -1 the style is found by name and its number is written back to id. The later
  // calls pass that number and no name.
  ASSERT_EQ(RetrievalEngine::GetFont(fmt, &id, "Jump", &lf, rgb, 0, 0, 0, &e), 1);
  EXPECT_GE(id, 1);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(rgb[2], 192);
  lf.lfUnderline = 0;
  BYTE red[3] = {255, 0, 0};
  ASSERT_EQ(RetrievalEngine::SetFont(fmt, id, nullptr, &lf, red, 0, 0, 0, &e), 1);
  LONG id2 = id;
  // Reads the style back into the same variables, so the red and the missing underline come from
  // the engine's stored style.
  RetrievalEngine::GetFont(fmt, &id2, nullptr, &lf, rgb, 0, 0, 0, &e);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(lf.lfUnderline, 0);
  id = -1;
  EXPECT_EQ(RetrievalEngine::GetFont(fmt, &id, "NoSuchStyle", &lf, rgb, 0, 0, 0, &e), 0);
  EXPECT_EQ(e, ret::kErrNoSuchItem);
}

}  // namespace

namespace {

// A search made from inside the callback of another search works, and the
// outer one still completes.
LONG g_nestedCollection = 0;
// Raised before the inner search starts. That search can call this function again, and the count
// keeps it from starting another one.
int g_nestedCalls = 0;
// The start value cannot be a real count, so 9000 at the end proves that the inner search ran.
LONG g_nestedCount = -1;
LONG RETAPI NestedSearch(LONG op, LONG) {
  if (op == 2 && ++g_nestedCalls == 1) {
    LONG q, msg;
    LONG inner = RetrievalEngine::RunQuery(g_nestedCollection, 1, "gamma", 0, 0, &q, &msg);
    g_nestedCount = RetrievalEngine::GetResultCount(inner);
    RetrievalEngine::ReleaseList(inner);
  }
  return 0;
}

TEST(EngineCancel, NestedSearchInsideTheCallback) {
  std::map<std::string, std::string> src = {{"collection.txt", "@collection Big\n@volumes a.rtx\n"},
                                            {"a.rtx", "@volume Big\n= Top {#top}\nalpha\n"}};
  // The outer word is in these 9000 items and in Top, which gives 9001; the inner word is in the
  // 9000 alone. The size also makes the search long enough for the callback to be asked.
  for (int i = 0; i < 9000; ++i) src["a.rtx"] += "== Item " + std::to_string(i) + "\nalpha gamma\n";
  std::string path = WriteFixture("nested.rcl", rettest::CompileSources(src));
  g_nestedCollection = RetrievalEngine::OpenCollection(path.c_str(), &NestedSearch, 0);
  ASSERT_NE(g_nestedCollection, 0);
  LONG q, msg;
  LONG outer = RetrievalEngine::RunQuery(g_nestedCollection, 1, "alpha", 0, 0, &q, &msg);
  EXPECT_EQ(RetrievalEngine::GetResultCount(outer), 9001);
  EXPECT_EQ(g_nestedCount, 9000);
  RetrievalEngine::ReleaseList(outer);
  RetrievalEngine::CloseCollection(g_nestedCollection);
}

TEST_F(ViewTest, ViewValueZeroKeepsThePicture) {
  GoTo("i1120.l3");
  // Fills the bitmap with a colour the view does not use for its background, so any fill over it
  // can be seen.
  for (int i = 0; i < 400 * 300; ++i) bits_[i] = 0x00123456;
  RetrievalEngine::SetViewValue(v_, 0);
  PaintAll();
  // The last pixel of the bitmap. With the value 0 painting leaves it as it was, and with 1 the
  // background is filled in white.
  EXPECT_EQ(bits_[299 * 400 + 399] & 0xFFFFFF, 0x123456u);
  RetrievalEngine::SetViewValue(v_, 1);
  PaintAll();
  EXPECT_EQ(bits_[299 * 400 + 399] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ViewTest, JumpLinksAndTheFitsRule) {
  GoTo("i1120");
  RetLinkInfo li = {};
  char text[256];
  bool found = false;
  for (int y = 0; y < 300 && !found; y += 2)
    for (int x = 0; x < 400 && !found; x += 3) {
      li = RetLinkInfo{};
      li.cb = sizeof li;
      li.bufferSize = 5;  // too small: length is reported, nothing copied
      text[0] = 0;
      li.text = text;
      // The scan stops at the first link of kind 1. The zero put into the text before each call
      // shows that the short buffer was left alone.
      if (RetrievalEngine::HitTest(v_, x, y, nullptr, &li, nullptr) && li.kind == 1) {
        found = true;
        EXPECT_GT(li.length, 5u);
        EXPECT_EQ(text[0], 0);
        // The same point is asked again with enough room. The whole text must now arrive, and the
        // reported length is its length plus the terminator.
        li.bufferSize = sizeof text;
        ASSERT_EQ(RetrievalEngine::HitTest(v_, x, y, nullptr, &li, nullptr), 1);
        EXPECT_EQ(strlen(text) + 1, li.length);
        EXPECT_EQ(RetrievalEngine::FindItem(c_, li.targetId), li.targetId);
        EXPECT_LT(li.rect.left, li.rect.right);
      }
    }
  EXPECT_TRUE(found);
  // Tab focus moves through the links and paints a focus rectangle.
  EXPECT_EQ(RetrievalEngine::SetViewFlag(v_, 1), 1);
}

TEST_F(ViewTest, GoToHitScrollsAHitBelowIntoView) {
  GoTo("i1120.l1a");
  // The view is made only 60 pixels high so that the single hit for worksheet starts out below it.
  RECT small = {0, 0, 400, 60};
  RetrievalEngine::SetRect(v_, &small);
  LONG q, msg;
  LONG list = RetrievalEngine::RunQuery(c_, 1, "worksheet", 0, 0, &q, &msg);
  ASSERT_NE(list, 0);
  HGLOBAL set = RetrievalEngine::GetHitSet(q, RetrievalEngine::GetItemIndex(v_));
  ASSERT_EQ(RetrievalEngine::GetHitCount(set), 1);
  WORD e = 0;
  ASSERT_EQ(RetrievalEngine::ShowHits(v_, set, 1, &e), 1);
  RECT r;
  EXPECT_EQ(RetrievalEngine::GetHitRect(v_, 0, &r), 0);  // below the view
  EXPECT_EQ(RetrievalEngine::GoToHit(v_, 0, &e), 1);
  EXPECT_GT(RetrievalEngine::GetRangeB(v_), 0);
  // Once the view has scrolled, the hit has a rectangle again. A second move to the same hit then
  // reports that nothing had to move.
  EXPECT_EQ(RetrievalEngine::GetHitRect(v_, 0, &r), 1);
  EXPECT_EQ(RetrievalEngine::GoToHit(v_, 0, &e), 0);  // already there
  EXPECT_EQ(e, ret::kErrHitNotMoved);
  RetrievalEngine::SetViewOptionD(v_, 0);  // beyond the most hits marked
  EXPECT_EQ(RetrievalEngine::GoToHit(v_, 0, &e), 0);
  EXPECT_EQ(e, ret::kErrHitNotMoved);
  RetrievalEngine::ReleaseList(list);
}

}  // namespace

namespace {

// Scroll messages carry a thumb position in 16 bits, so the range of a long item must not exceed
// 32767 even when the item is taller than that in pixels.
TEST(EngineScroll, LongItemsScrollInUnitsThatFitTheThumb) {
  std::map<std::string, std::string> src = {{"collection.txt", "@collection Long\n@volumes a.rtx\n"},
                                            {"a.rtx", "@volume Long\n= Top {#top}\n"}};
  for (int i = 0; i < 3000; ++i) src["a.rtx"] += "Paragraph " + std::to_string(i) + "\n\n";
  std::string path = WriteFixture("long.rcl", rettest::CompileSources(src));
  LONG c = RetrievalEngine::OpenCollection(path.c_str(), nullptr, 0);
  ASSERT_NE(c, 0);
  HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  WORD e = 0;
  LONG v = RetrievalEngine::CreateView(c, &e);
  RetrievalEngine::SetViewOptionB(v, 1);  // the whole item in one view
  ASSERT_EQ(RetrievalEngine::OpenDocument(v, host, &e), 1);
  LONG cx, cy, h, range;
  RetrievalEngine::GetPairB(v, &cx, &cy);
  // Without this the item would fit into pixel units and the rest would prove nothing.
  ASSERT_GT(cy, 32767);
  RetrievalEngine::GetPairA(v, &h, &range);
  EXPECT_LE(range, 32767);
  // The lower bound keeps the units from being coarser than needed, since that would make
  // scrolling jump.
  EXPECT_GT(range, 16000);
  LONG delta, top, bottom;
  EXPECT_EQ(RetrievalEngine::ScrollInRange(v, 7, 0, &delta, &top, &bottom, &e), range);
  EXPECT_EQ(RetrievalEngine::GetRangeB(v), range);
  EXPECT_LT(delta, -32767);  // the delta stays in pixels
  // A thumb position is given and returned in the same units as the range, so it must come back
  // exactly, with no rounding through pixels.
  EXPECT_EQ(RetrievalEngine::ScrollInRange(v, 4, range / 2, &delta, &top, &bottom, &e), range / 2);
  RetrievalEngine::DestroyView(v);
  DestroyWindow(host);
  RetrievalEngine::CloseCollection(c);
}

}  // namespace
