/*
 * Takes document components through a save and reload, and feeds hand-built bytes to some of their
 * readers and to the name table. The large round trip fills components at file and return scope,
 * reloads the document into a second file and compares what Write produces on both sides. The
 * field reference queue is session-wide state, so the test that installs one takes it out again at
 * its end. The smaller tests call Read directly and look at both of its answers, the status and
 * the keep flag.
 */
#include <gtest/gtest.h>

#include "document/FieldRefList.h"
#include "document/ItemTable.h"
#include "document/NameIndexComponent.h"
#include "document/LinkSettings.h"
#include "document/NavigationState.h"
#include "document/ReferenceComponent.h"
#include "document/ScreenHistory.h"
#include "document/SettingsComponent.h"
#include "document/tests/ComponentFixture.h"

namespace {

// Gives ScreenHistory::Push a workspace with one document, and answers name number 3 whatever name
// is asked for.
class OneName : public ScreenHistoryWorkspace {
public:
  explicit OneName(FormDocument* d) : document(d) {}
  FormDocument* GetFormDocument() override { return document; }
  uint16_t FindOrAddName(StatusCode&, const char*) override { return 3; }
  FormDocument* document;
};

// The stored bytes of one component.
std::vector<uint8_t> Stored(const DocumentComponent* c) {
  ByteWriter w;
  // An EXPECT, because ASSERT cannot be used in a function that returns a value; after a failed
  // write the bytes gathered so far are still returned.
  EXPECT_EQ(c->Write(w), kStatusOk);
  return std::vector<uint8_t>(w.Data(), w.Data() + w.Size());
}

TEST(AllComponents, ADocumentWithEveryComponentReloadsWithEveryComponentEqual) {
  FieldRefQueue queue;
  // The queue is a local of this test, so the session pointer must be cleared before the test
  // ends. Items read during the reload land here too, which lets the last check ask for them.
  FieldRefQueue::SetSession(&queue);
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  StatusCode st = kStatusOk;
  FormInstance* main = Make(d, "MAIN", 0, &st);
  ScreenHistory* h = ScreenHistory::GetOrCreate(st, fx.file);
  OneName ws(d);
  h->Push(&ws, 12, nullptr, 5);
  SettingsComponent10005* s = SettingsComponent10005::GetOrCreate(st, fx.file);
  s->SetMode(2);
  auto* items = new ItemTableComponent(&st, fx.file);
  // The bytes not listed are zero.
  uint8_t record[30] = {5, 0, 1, 2};
  items->Table().Insert(st, record);
  items->Table().SetEntryValue(1, 11);
  new FieldRefList(&st, d);
  queue.AddTextItem(1, main, 2, 0, "see");
  auto* sel = new SelectionRecord(&st, d);
  // Bits 31 and 0: the two ends of the 32-entry mask, with the current entry at the top end.
  sel->SetMask(0x80000001u);
  sel->SetCurrent(31);
  ReferenceComponent* ref = ReferenceComponent::GetOrCreate(st, d);
  const uint8_t list[6] = {0, 1, 'a', 'b', 'c', 'd'};
  ref->SetListBytes(list, sizeof list);
  LinkSettings* link = LinkSettings::For(st, d);
  link->lastImport = 1700000000u;
  link->dataFileName.AssignText("Z:\\books\\company.dat");
  link->kind = LinkSettings::kKindAccounting;
  // Day, month, year, so the period runs from 1 March 2024 to 28 February 2025.
  link->periodStart = LinkDate{1, 3, 2024};
  link->periodEnd = LinkDate{28, 2, 2025};
  NameIndexComponent* names = NameIndexComponent::GetOrCreate(st, fx.file);
  // The first name gets index 0 and the next new one 1; asking for a name already held answers its
  // old index and adds nothing.
  names->IndexOfNameAdding(st, "F1120");
  EXPECT_EQ(names->IndexOfNameAdding(st, "F1065"), 1);
  EXPECT_EQ(names->IndexOfNameAdding(st, "F1120"), 0);
  StatusCode ns = kStatusOk;
  auto* nav = new NavigationState(&ns, fx.file);
  nav->SetThirdScreen(44, "F1120");
  nav->SetBit(5, true);
  nav->AppendVisited("SCHED");
  ASSERT_EQ(st, kStatusOk);
  ASSERT_EQ(ns, kStatusOk);

  // Loads into a file of its own, so the components before and after exist side by side.
  Reloaded back(fx);
  ASSERT_EQ(back.loadStatus, kStatusOk);
  EXPECT_FALSE(back.to.file->IsReadOnly());
  FormDocument* r = back.to.file->FindDocumentByName("F1120");
  ASSERT_NE(r, nullptr);
  // File-scope components are looked up on the file, return-scope ones on the reloaded return.
  struct Pair {
    const char* name;
    const DocumentComponent* before;
    const DocumentComponent* after;
  } pairs[] = {
      {"navigation", nav, back.to.file->FindComponent(NavigationState::kKey)},
      {"screen history", h, back.to.file->FindComponent(ScreenHistory::kKey)},
      {"settings", s, back.to.file->FindComponent(SettingsComponent10005::kKey)},
      {"item table", items, back.to.file->FindComponent(ItemTableComponent::kKey)},
      {"name index", names, back.to.file->FindComponent(NameIndexComponent::kKey)},
      {"link settings", link, r->FindComponent(LinkSettings::kKey)},
      {"selection", sel, r->FindComponent(SelectionRecord::kKey)},
      {"references", ref, r->FindComponent(ReferenceComponent::kKey)},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    ASSERT_NE(p.after, nullptr);
    EXPECT_EQ(Stored(p.before), Stored(p.after));
  }
  auto* linkBack = static_cast<LinkSettings*>(r->FindComponent(LinkSettings::kKey));
  ASSERT_NE(linkBack, nullptr);
  // Equal stored bytes do not prove the years: a form holding 24 for both 2024 and 1924 would
  // compare equal, so the years are checked by value.
  EXPECT_EQ(linkBack->periodStart.year, 2024);
  EXPECT_EQ(linkBack->periodEnd.year, 2025);
  ASSERT_NE(r->FindComponent(FieldRefList::kKey), nullptr);
  // The original return d has its own item in this queue; r must have got one as well.
  EXPECT_EQ(queue.ItemsOf(r).size(), 1u);
  FieldRefQueue::SetSession(nullptr);
}

TEST(ReferenceComponent, AnotherVersionLeavesTheListEmpty) {
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  StatusCode st = kStatusOk;
  ReferenceComponent* c = ReferenceComponent::GetOrCreate(st, d);
  // The body starts with a big-endian u16 version, 1, followed by nothing but zeros for an empty
  // list.
  EXPECT_EQ(Stored(c), (std::vector<uint8_t>{0, 1, 0, 0}));
  const uint8_t other[6] = {0, 2, 0, 1, 9, 9};
  ByteReader in(other, sizeof other);
  // Starts at 0 so that the 1 expected below must come from Read: a body of version 2 loses its
  // list, but the component stays.
  int keep = 0;
  EXPECT_EQ(c->Read(in, keep), kStatusOk);
  EXPECT_EQ(keep, 1);
  EXPECT_TRUE(c->GetListBytes().empty());
}

// A new record chose no entry, so a return's first report showed nothing.
// It chooses every entry; a stored record reads back as it was written.
TEST(SelectionRecord, ANewRecordChoosesEveryEntryAndStoresItsChoice) {
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  StatusCode st = kStatusOk;
  SelectionRecord* r = SelectionRecord::FindOrCreate(&st, d);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(st, kStatusOk);
  // The second call finds the record the first one made.
  EXPECT_EQ(SelectionRecord::FindOrCreate(&st, d), r);
  EXPECT_EQ(r->GetMask(), 0xFFFFFFFFu);
  EXPECT_EQ(r->GetCurrent(), 0);
  // IsChosen answers 0 or 1, so both ends of the mask add up to 2. Entry 32 has no bit and answers
  // 0.
  EXPECT_EQ(r->IsChosen(0) + r->IsChosen(31), 2);
  EXPECT_EQ(r->IsChosen(32), 0);

  r->ClearAll();
  r->Choose(2);
  r->Choose(32);  // past the mask: nothing
  EXPECT_EQ(r->GetMask(), 0x00000004u);
  EXPECT_EQ(r->IsChosen(2), 1);
  EXPECT_EQ(r->IsChosen(1), 0);
  EXPECT_TRUE(d->IsModified());

  r->SetMask(5);
  r->SetCurrent(2);
  // The mask as a big-endian u32, then the current entry as a u16: 5 and 2 give 0, 0, 0, 5, 0, 2.
  EXPECT_EQ(Stored(r), (std::vector<uint8_t>{0, 0, 0, 5, 0, 2}));
  const uint8_t stored[6] = {0x80, 0, 0, 1, 0, 31};
  ByteReader in(stored, sizeof stored);
  int keep = 0;
  EXPECT_EQ(r->Read(in, keep), kStatusOk);
  EXPECT_EQ(r->GetMask(), 0x80000001u);
  EXPECT_EQ(r->GetCurrent(), 31);
  // Three bytes cannot fill the four-byte mask, so the read must report a failure.
  const uint8_t shortForm[3] = {0, 0, 1};
  ByteReader cut(shortForm, sizeof shortForm);
  EXPECT_NE(r->Read(cut, keep), kStatusOk);
}

TEST(SelectionRecord, NoRecordWithoutAReturnOrAfterAFailure) {
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  StatusCode st = kStatusOk;
  EXPECT_EQ(SelectionRecord::FindOrCreate(&st, nullptr), nullptr);
  EXPECT_EQ(SelectionRecord::FindOrCreate(nullptr, d), nullptr);
  // A failure already in the status stops the call. The lookup below shows that none of the three
  // refused calls attached a record.
  st = kStatusNoMemory;
  EXPECT_EQ(SelectionRecord::FindOrCreate(&st, d), nullptr);
  EXPECT_EQ(d->FindComponent(SelectionRecord::kKey), nullptr);
}

// The period's year was stored modulo 100 and read back as 19xx, so a 2024
// period came back as 1924. Two-digit years of older stored forms still read as 19xx.
TEST(LinkSettings, PeriodYearsSurviveTheCentury) {
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  StatusCode st = kStatusOk;
  LinkSettings* link = LinkSettings::For(st, d);
  EXPECT_EQ(link->periodStart, (LinkDate{1, 1, 1997}));
  // An older body: after four bytes come a length-prefixed name (1, 'Q'), the kind (2), and two
  // dates of u16 day, u16 month and u32 year. The year 96 lies below 100 and reads as 1996.
  std::vector<uint8_t> old = {0, 0, 0, 5, 1, 'Q', 2, 0, 1, 0, 3, 0, 0, 0, 96, 0, 28, 0, 2, 0, 0, 0, 97};
  ByteReader in(old.data(), old.size());
  int keep = 0;
  EXPECT_EQ(link->Read(in, keep), kStatusOk);
  EXPECT_EQ(link->periodStart, (LinkDate{1, 3, 1996}));
  EXPECT_EQ(link->periodEnd, (LinkDate{28, 2, 1997}));
  EXPECT_STREQ(link->dataFileName.Text(), "Q");
  EXPECT_EQ(link->kind, 2);
}

}  // namespace

namespace {

TEST(NameTable, StoredCountsPastTheRecordAreRefused) {
  // A body is a u16 count, then a u16 length and the bytes of each name. The first case holds "A"
  // and an empty name; in the last, the length bytes 1, 0 mean 256, one above the limit.
  struct Case {
    const char* name;
    std::vector<uint8_t> body;
    StatusCode status;
  } cases[] = {
      {"two names", {0, 2, 0, 1, 'A', 0, 0}, kStatusOk},
      {"count past the record", {0, 9, 0, 1, 'A'}, kStatusDocCorrupt},
      {"name past the record", {0, 1, 0, 5, 'A'}, kStatusDocCorrupt},
      {"name above 255", {0, 1, 1, 0}, kStatusDocCorrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NameTable t;
    ByteReader in(c.body.data(), c.body.size());
    EXPECT_EQ(t.Read(in), c.status);
  }
}

}  // namespace
