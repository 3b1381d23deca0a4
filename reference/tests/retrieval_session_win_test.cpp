// The retrieval session, its views and library sources over the engine's
// DLL, under Wine: the shipped 1120 collection and generated fixtures.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "reference/LibrarySource.h"
#include "reference/ReferenceList.h"
#include "reference/RetrievalSession.h"
#include "reference/RetrievalView.h"
#include "standins/retrieval/core/Collection.h"
#include "standins/retrieval/core/SourceCompiler.h"
#include "standins/retrieval/core/tests/Fixture.h"

namespace {

std::string WriteFixture(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = std::string(TD_TEST_OUT) + "\\" + name;
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

std::string ShippedCollection() {
  static std::string path;
  if (!path.empty()) return path;
  std::map<std::string, std::string> files;
  for (const char* n : {"collection.txt", "glossary.rtx", "i1120.rtx", "i1120s.rtx", "i1120sch.rtx", "iforms.rtx", "toc.rtx"}) {
    std::ifstream f(std::string(TD_REFERENCE_SOURCE) + "\\" + n, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    files[n] = s.str();
  }
  std::string error;
  path = WriteFixture("1120.rcl", rettest::CompileSources(files, &error));
  EXPECT_EQ(error, "");
  return path;
}

// Items 0..n-1, "fifty" in the first 50 items, "fiftyone" in the first 51,
// "common" in all; item 1 holds two text links of 255 characters, the most
// a collection holds (its compiler and reader refuse longer ones).
std::string CountsCollection(int n) {
  std::ostringstream v;
  v << "@volume Counts\n";
  for (int i = 0; i < n; ++i) {
    v << "= Item " << i << " {#i" << i << "}\n";
    if (i < 50) v << "fifty ";
    if (i < 51) v << "fiftyone ";
    v << "common words here.\n";
    if (i == 1) {
      v << "See [[!" << std::string(254, 'a') << "|linkshort]] and [[!" << std::string(254, 'b')
        << "|linklong]]. Again fifty, then fifty once more.\n";
    }
  }
  std::map<std::string, std::string> files = {
      {"collection.txt", "@collection Counts\n@start i0\n@volumes v.rtx\n"}, {"v.rtx", v.str()}};
  ret::SourceCompiler sc;
  ret::CollectionData d;
  std::vector<ret::FieldMapEntry> fields;
  bool ok = sc.Compile("collection.txt", [&](const std::string& name, std::string* text) {
    auto it = files.find(name);
    if (it == files.end()) return false;
    *text = it->second;
    return true;
  }, &d, &fields);
  EXPECT_TRUE(ok) << (sc.errors().empty() ? "" : sc.errors()[0]);
  return WriteFixture("counts" + std::to_string(n) + ".rcl", ret::WriteCollection(d));
}

class Session : public RetrievalSession {
public:
  Session(StatusCode* st, const char* name, bool* deleted = nullptr) : RetrievalSession(st, name), deleted_(deleted) {}
  ~Session() override {
    if (deleted_) *deleted_ = true;
  }
  bool* deleted_;
};

HWND HostWindow() {
  HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 500, 400, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  EXPECT_TRUE(w);
  return w;
}

TEST(CollectionEntry, ListTextsParseIntoNameAndTitle) {
  struct Case {
    const char* text;
    StatusCode want;
    const char* name;
    const char* title;
  } cases[] = {
      {"i1120.rtx \"Instructions for Form 1120\"", kStatusOk, "i1120", "Instructions for Form 1120"},
      {"a.b.rtx \"Say \"hi\" now\"", kStatusOk, "a", "Say \"hi\" now"},
      {"empty.rtx \"\"", kStatusNoListTitle, "", ""},
      {"nodot \"Title\"", kStatusGeneralFailure, "", ""},
      {"noquotes.rtx", kStatusGeneralFailure, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CollectionEntry e;
    EXPECT_EQ(e.Parse(c.text), c.want);
    if (c.want == kStatusOk) {
      EXPECT_STREQ(e.name.CStr(), c.name);
      EXPECT_STREQ(e.title.CStr(), c.title);
    }
  }
  EXPECT_EQ(CollectionEntry().Parse(nullptr), kStatusGeneralFailure);
}

TEST(RetrievalSession, OpensTheShippedCollectionWithItsLists) {
  LibraryFactory factory;
  StatusCode st = kStatusOk;
  LibrarySource source(&st, &factory, ShippedCollection().c_str(), 3);
  ASSERT_EQ(st, kStatusOk);
  RetrievalSession* s = source.GetSession();
  ASSERT_NE(s, nullptr);
  EXPECT_GT(s->GetTitle().Length(), 0);
  EXPECT_EQ(s->GetEntries().Count(), 6) << "one entry per volume";
  EXPECT_GT(s->GetNumberedEntries().Count(), 0);
  EXPECT_EQ(source.GetIndex(), 3u);
  ReferenceItem start;
  ASSERT_EQ(source.GetStartReference(start), kStatusOk);
  EXPECT_NE(start.position, 0xFFFFFFFFu);
  EXPECT_EQ(start.position, start.itemHandle);

  ReferenceItem byName;
  ASSERT_EQ(source.FindReference(byName, LONG(reinterpret_cast<INT_PTR>("start"))), kStatusOk);
  EXPECT_EQ(byName.position, start.position);
  EXPECT_GT(byName.title.Length(), 0);
  // A reference found by name keeps the item's index, not the name's address.
  ReferenceItem byIndex;
  ASSERT_EQ(source.FindReference(byIndex, byName.itemIndex), kStatusOk);
  EXPECT_EQ(byIndex.position, byName.position);
  EXPECT_LT(byName.itemIndex, 0x10000);
  ReferenceItem none;
  EXPECT_EQ(source.FindReference(none, LONG(reinterpret_cast<INT_PTR>("no such item"))), kStatusGeneralFailure);

  StatusCode bad = kStatusOk;
  LibrarySource missing(&bad, &factory, "Z:\\no\\such.rcl", 0);
  EXPECT_EQ(bad, kStatusGeneralFailure);
  EXPECT_EQ(missing.GetSession(), nullptr);
}

TEST(RetrievalSession, FiftyHitsAreAllReferencesAndFiftyOneAreCut) {
  StatusCode st = kStatusOk;
  Session s(&st, CountsCollection(60).c_str());
  ASSERT_EQ(st, kStatusOk);
  struct Case {
    const char* query;
    StatusCode want;
  } cases[] = {{"fifty", kStatusOk}, {"fiftyone", kStatusTooManyHits}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    TextString message;
    EXPECT_EQ(s.Search(message, c.query, 0, 0, nullptr), c.want);
    EXPECT_NE(s.GetQueryHandle(), 0);
    ReferenceList list;
    EXPECT_EQ(s.CollectResults(list), c.want);
    ASSERT_EQ(list.GetCount(), 50);
    for (uint16_t i = 0; i < 50; ++i) {
      StatusCode g;
      ReferenceItem* r = list.GetAt(g, i);
      EXPECT_EQ(std::string(r->title.CStr()).compare(0, 5, "Item "), 0) << "results carry titles";
      EXPECT_EQ(r->position, r->itemHandle);
      EXPECT_GE(r->itemIndex, 0);
    }
  }
  // Nothing found: no list, nothing collected.
  TextString message;
  EXPECT_EQ(s.Search(message, "absentword", 0, 0, nullptr), kStatusOk);
  EXPECT_EQ(s.GetResultList(), 0);
  ReferenceList none;
  EXPECT_EQ(s.CollectResults(none), kStatusOk);
  EXPECT_EQ(none.GetCount(), 0);
  // A refine without a plain search before it runs no query.
  EXPECT_EQ(s.Search(message, "common", 0, 1, nullptr), kStatusOk);
  EXPECT_EQ(s.GetRefinedList(), 0);
  // Refining the results: "fifty" within "fiftyone".
  ASSERT_EQ(s.Search(message, "fiftyone", 0, 0, nullptr), kStatusTooManyHits);
  EXPECT_EQ(s.Search(message, "fifty", 0, 1, nullptr), kStatusOk);
  EXPECT_NE(s.GetRefinedList(), 0);
  EXPECT_EQ(s.GetQueryHandle(), 0) << "a refined search marks no hits";
  // Inside one item.
  ReferenceItem scope;
  scope.itemIndex = 1;
  EXPECT_EQ(s.Search(message, "common", 0, 0, &scope), kStatusOk);
  ReferenceList one;
  EXPECT_EQ(s.CollectResults(one), kStatusOk);
  EXPECT_EQ(one.GetCount(), 1);
}

int hookCalls = 0;
int cancelAt = 0;
RetrievalSession* destroyAtFirst = nullptr;
void CountingHook() {
  ++hookCalls;
  if (hookCalls == cancelAt) SetLibraryCancel(1);
  if (destroyAtFirst && hookCalls == 1) RetrievalSession::Destroy(destroyAtFirst);
}

class Collected : public ReferenceList {};

TEST(RetrievalSession, CancelAtTheKthCallbackLeavesNoResults) {
  StatusCode st = kStatusOk;
  Session s(&st, CountsCollection(20000).c_str());
  ASSERT_EQ(st, kStatusOk);
  SetCancelCallbackHook(CountingHook);
  for (int k : {1, 2}) {
    SCOPED_TRACE(k);
    hookCalls = 0;
    cancelAt = k;
    TextString message;
    EXPECT_EQ(s.Search(message, "common", 0, 0, nullptr), kStatusOk);
    EXPECT_EQ(hookCalls, k) << "the engine stops at the callback that cancels";
    EXPECT_EQ(s.GetResultList(), 0);
    EXPECT_EQ(s.GetQueryHandle(), 0);
    ReferenceList list;
    EXPECT_EQ(s.CollectResults(list), kStatusOk);
    EXPECT_EQ(list.GetCount(), 0);
  }
  // Collecting results asks after each reference: a cancel at the third
  // keeps three and gives no 25080.
  cancelAt = 0;
  TextString message;
  ASSERT_EQ(s.Search(message, "fiftyone", 0, 0, nullptr), kStatusTooManyHits);
  hookCalls = 0;
  cancelAt = 3;
  ReferenceList list;
  EXPECT_EQ(s.CollectResults(list), kStatusOk);
  EXPECT_EQ(list.GetCount(), 3);
  SetCancelCallbackHook(nullptr);
  SetLibraryCancel(0);
}

TEST(RetrievalSession, ADeleteFromInsideTheCallbackHappensAfterTheCall) {
  StatusCode st = kStatusOk;
  bool deleted = false;
  Session* s = new Session(&st, CountsCollection(20000).c_str(), &deleted);
  ASSERT_EQ(st, kStatusOk);
  hookCalls = 0;
  cancelAt = 0;
  destroyAtFirst = s;
  SetCancelCallbackHook(CountingHook);
  TextString message;
  EXPECT_EQ(s->Search(message, "common", 0, 0, nullptr), kStatusTooManyHits);
  EXPECT_GE(hookCalls, 1);
  EXPECT_TRUE(deleted) << "deleted when the search returned";
  SetCancelCallbackHook(nullptr);
  destroyAtFirst = nullptr;

  // A source destroyed meanwhile goes the same way.
  LibraryFactory factory;
  st = kStatusOk;
  LibrarySource* source = new LibrarySource(&st, &factory, CountsCollection(20000).c_str(), 0);
  ASSERT_EQ(st, kStatusOk);
  static LibrarySource* pending;
  pending = source;
  SetCancelCallbackHook([] { LibrarySource::Destroy(pending); pending = nullptr; });
  EXPECT_EQ(source->Search(message, "common", 0, 0, nullptr), kStatusTooManyHits);
  EXPECT_EQ(pending, nullptr);
  SetCancelCallbackHook(nullptr);
}

class ViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    host = HostWindow();
    StatusCode st = kStatusOk;
    session = new Session(&st, CountsCollection(60).c_str());
    ASSERT_EQ(st, kStatusOk);
    view = session->CreateView(&st, host);
    ASSERT_EQ(st, kStatusOk);
    ASSERT_NE(view, nullptr);
    RECT r = {0, 0, 500, 400};
    view->SetRect(r);
  }
  void TearDown() override {
    delete view;
    delete session;
    DestroyWindow(host);
  }
  void GoTo(int index, int reload) {
    ReferenceItem r;
    ASSERT_EQ(session->FillReferenceFromIndex(r, index), kStatusOk);
    StatusCode st = view->GoToReference(r, reload);
    ASSERT_TRUE(st == kStatusOk || st == kStatusNothingToChange) << st;
  }
  HWND host = nullptr;
  Session* session = nullptr;
  RetrievalView* view = nullptr;
};

TEST_F(ViewTest, ZoomLimitsAndTheSameZoom) {
  struct Case {
    LONG percent;
    StatusCode want;
  } cases[] = {{49, 10250}, {201, 10250}, {50, 0}, {200, 0}, {200, 25078}, {120, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(view->SetZoom(c.percent), c.want);
    if (c.want == 0) {
      EXPECT_EQ(view->GetZoom(), c.percent);
    }
  }
}

TEST_F(ViewTest, PlacesBecomeReferencesAndBack) {
  ReferenceItem none;
  EXPECT_EQ(view->GoToReference(none, 0), kStatusGeneralFailure) << "position -1";
  GoTo(2, 0);
  ReferenceItem here;
  ASSERT_EQ(view->GetCurrentReference(here), kStatusOk);
  EXPECT_STREQ(here.title.CStr(), "Item 2");
  EXPECT_EQ(here.itemIndex, 2);
  EXPECT_EQ(view->GoToReference(here, 0), kStatusNothingToChange);
  ReferenceItem next;
  ASSERT_EQ(view->StepItem(next, 0), kStatusOk);
  ASSERT_EQ(view->GoToReference(next, 0), kStatusOk);
  ReferenceItem now;
  ASSERT_EQ(view->GetCurrentReference(now), kStatusOk);
  EXPECT_EQ(now.itemIndex, 3);
  GoTo(0, 0);
  EXPECT_EQ(view->CanStepItem(1), 0);
  ReferenceItem before;
  EXPECT_EQ(view->StepItem(before, 1), kStatusNoFurtherItem);
}

TEST_F(ViewTest, NextHitWrapsAndStopsAtItsStart) {
  TextString message;
  ASSERT_EQ(session->Search(message, "fifty", 0, 0, nullptr), kStatusOk);
  GoTo(1, 1);
  ASSERT_EQ(view->GetHitCount(), 3);
  EXPECT_EQ(view->CanStepHit(1), 1);
  // Every hit shows at the same scroll position: each is visited once and
  // the walk ends back at its start.
  EXPECT_EQ(view->NextHit(0), kStatusOk);
  EXPECT_EQ(view->GetCurrentHit(), 0);
  EXPECT_EQ(view->NextHit(1), kStatusOk);
  EXPECT_EQ(view->GetCurrentHit(), 2) << "backward from 0 wraps to the last";
  std::vector<RECT> rects;
  view->GetHitRects(rects);
  EXPECT_EQ(rects.size(), 3u);
}

TEST_F(ViewTest, TextLinksOfTheLongestLengthAreFollowed) {
  TextString message;
  ASSERT_EQ(session->Search(message, "linkshort OR linklong", 0, 0, nullptr), kStatusOk);
  GoTo(1, 1);
  std::vector<RECT> rects;
  view->GetHitRects(rects);
  ASSERT_EQ(rects.size(), 2u);
  ResultEntry shortLink, longLink;
  POINT a = {(rects[0].left + rects[0].right) / 2, (rects[0].top + rects[0].bottom) / 2};
  POINT b = {(rects[1].left + rects[1].right) / 2, (rects[1].top + rects[1].bottom) / 2};
  EXPECT_EQ(view->IsOverLink(a), 1);
  EXPECT_EQ(view->FollowLinkAt(a, shortLink), 1);
  EXPECT_EQ(shortLink.kind, ResultEntry::kText);
  EXPECT_EQ(shortLink.text.Length(), 254) << "the marker is not part of the text";
  EXPECT_EQ(view->FollowLinkAt(b, longLink), 1);
  EXPECT_EQ(longLink.text.CStr()[0], 'b');
  EXPECT_EQ(view->FollowLinkAt(POINT{490, 390}, longLink), 0) << "no link there";
}

TEST_F(ViewTest, CopyPutsTheSelectionOnTheClipboardAsText) {
  GoTo(2, 0);
  EXPECT_EQ(view->CopySelection(), kStatusOk) << "nothing selected: nothing to do";
  std::vector<RECT> rects;
  TextString message;
  ASSERT_EQ(session->Search(message, "once", 0, 0, nullptr), kStatusOk);
  GoTo(1, 1);
  view->GetHitRects(rects);
  ASSERT_EQ(rects.size(), 1u);
  view->DoubleClick(POINT{(rects[0].left + rects[0].right) / 2, (rects[0].top + rects[0].bottom) / 2});
  ASSERT_EQ(view->HasSelection(), 1);
  ASSERT_EQ(view->CopySelection(), kStatusOk);
  ASSERT_TRUE(OpenClipboard(host));
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(h);
  std::string text(static_cast<const char*>(GlobalLock(h)));
  GlobalUnlock(h);
  CloseClipboard();
  EXPECT_NE(text.find("once"), std::string::npos) << text;
}

TEST_F(ViewTest, KeysTheEngineNavigatesAndScrolling) {
  GoTo(0, 0);
  EXPECT_EQ(view->OnKey(VK_DOWN, 0), 1);
  EXPECT_EQ(view->OnKey(VK_END, 1), 1);
  EXPECT_EQ(view->OnKey('A', 0), 0);
  LONG pos = 1, delta = 1, top = 1, bottom = 1;
  StatusCode st = view->ScrollInRange(&pos, &delta, &top, &bottom, SB_LINEUP, 0);
  EXPECT_EQ(st, kStatusScrollEnd) << "already at the top";
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(delta, 0);
}

}  // namespace
