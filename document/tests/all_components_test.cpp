#include <gtest/gtest.h>

#include "document/FieldRefList.h"
#include "document/ItemTable.h"
#include "document/NavigationState.h"
#include "document/ReferenceComponent.h"
#include "document/ScreenHistory.h"
#include "document/SettingsComponent.h"
#include "document/tests/ComponentFixture.h"

namespace {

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
  EXPECT_EQ(c->Write(w), kStatusOk);
  return std::vector<uint8_t>(w.Data(), w.Data() + w.Size());
}

TEST(AllComponents, ADocumentWithEveryComponentReloadsWithEveryComponentEqual) {
  FieldRefQueue queue;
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
  uint8_t record[30] = {5, 0, 1, 2};
  items->Table().Insert(st, record);
  items->Table().SetEntryValue(1, 11);
  new FieldRefList(&st, d);
  queue.AddTextItem(1, main, 2, 0, "see");
  auto* sel = new SelectionRecord(&st, d);
  sel->SetMask(0x80000001u);
  sel->SetCurrent(31);
  ReferenceComponent* ref = ReferenceComponent::GetOrCreate(st, d);
  const uint8_t list[6] = {0, 1, 'a', 'b', 'c', 'd'};
  ref->SetListBytes(list, sizeof list);
  StatusCode ns = kStatusOk;
  auto* nav = new NavigationState(&ns, fx.file);
  nav->SetScreen(2, 44, "F1120");
  nav->SetBit(5, true);
  nav->AppendVisited("SCHED");
  ASSERT_EQ(st, kStatusOk);
  ASSERT_EQ(ns, kStatusOk);

  Reloaded back(fx);
  ASSERT_EQ(back.loadStatus, kStatusOk);
  EXPECT_FALSE(back.to.file->IsReadOnly());
  FormDocument* r = back.to.file->FindDocumentByName("F1120");
  ASSERT_NE(r, nullptr);
  struct Pair {
    const char* name;
    const DocumentComponent* before;
    const DocumentComponent* after;
  } pairs[] = {
      {"navigation", nav, back.to.file->FindComponent(NavigationState::kKey)},
      {"screen history", h, back.to.file->FindComponent(ScreenHistory::kKey)},
      {"settings", s, back.to.file->FindComponent(SettingsComponent10005::kKey)},
      {"item table", items, back.to.file->FindComponent(ItemTableComponent::kKey)},
      {"selection", sel, r->FindComponent(SelectionRecord::kKey)},
      {"references", ref, r->FindComponent(ReferenceComponent::kKey)},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    ASSERT_NE(p.after, nullptr);
    EXPECT_EQ(Stored(p.before), Stored(p.after));
  }
  ASSERT_NE(r->FindComponent(FieldRefList::kKey), nullptr);
  EXPECT_EQ(queue.ItemsOf(r).size(), 1u);
  FieldRefQueue::SetSession(nullptr);
}

TEST(ReferenceComponent, AnotherVersionLeavesTheListEmpty) {
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  StatusCode st = kStatusOk;
  ReferenceComponent* c = ReferenceComponent::GetOrCreate(st, d);
  EXPECT_EQ(Stored(c), (std::vector<uint8_t>{0, 1, 0, 0}));
  const uint8_t other[6] = {0, 2, 0, 1, 9, 9};
  ByteReader in(other, sizeof other);
  int keep = 0;
  EXPECT_EQ(c->Read(in, keep), kStatusOk);
  EXPECT_EQ(keep, 1);
  EXPECT_TRUE(c->GetListBytes().empty());
}

}  // namespace
