#include <gtest/gtest.h>

#include "document/ScreenHistory.h"
#include "document/tests/ComponentFixture.h"

namespace {

// A workspace that indexes names in the order it first sees them.
class Names : public ScreenHistoryWorkspace {
public:
  explicit Names(FormDocument* d) : document(d) {}
  FormDocument* GetFormDocument() override { return document; }
  uint16_t FindOrAddName(StatusCode& status, const char* name) override {
    if (fail) {
      status = kStatusNoMemory;
      return 0xFFFF;
    }
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return static_cast<uint16_t>(i);
    }
    names.push_back(name);
    return static_cast<uint16_t>(names.size() - 1);
  }
  FormDocument* document;
  std::vector<std::string> names;
  bool fail = false;
};

struct HistoryFixture : ::testing::Test {
  HistoryFixture() : fx(ScratchPath()), names(fx.NewReturn()) {
    StatusCode st = kStatusOk;
    history = ScreenHistory::GetOrCreate(st, fx.file);
    EXPECT_EQ(st, kStatusOk);
  }
  DocFixture fx;
  Names names;
  ScreenHistory* history = nullptr;
};

TEST_F(HistoryFixture, PushStoresOneEntryPerScreenAndReturn) {
  EXPECT_EQ(history->Push(&names, 7, nullptr, 1), kStatusOk);
  EXPECT_EQ(history->Push(&names, 7, nullptr, 2), kStatusOk);
  EXPECT_EQ(history->GetCount(), 1);
  EXPECT_EQ(history->GetCurrent()->value, 1);
  EXPECT_EQ(history->Push(nullptr, 8, nullptr, 0), kStatusNoWorkspace);
  names.fail = true;
  EXPECT_EQ(history->Push(&names, 9, nullptr, 0), kStatusNoMemory);
  EXPECT_EQ(history->GetCount(), 1);
  EXPECT_TRUE(fx.file->ComponentsModified());
}

TEST_F(HistoryFixture, GoBackStopsAtTheFirstEntryAndCountsLongRuns) {
  for (uint16_t s : {1, 2, 3}) history->Push(&names, s, nullptr, 0);
  EXPECT_EQ(history->GoBack()->screen, 2);
  EXPECT_EQ(history->GoBack()->screen, 1);
  EXPECT_EQ(history->GoBack(), nullptr);
  EXPECT_EQ(history->GetCount(), 1);
  ScreenHistory::SetMark(0);
  for (int i = 0; i < 5; ++i) {
    history->Push(&names, static_cast<uint16_t>(10 + i), nullptr, 0);
    history->Push(&names, static_cast<uint16_t>(20 + i), nullptr, 0);
    history->GoBack();
    if (i == 3) {
      EXPECT_FALSE(ScreenHistory::IsLongBackRun());
    }
  }
  // Each Push resets the counter: five backs are only a run without pushes.
  EXPECT_FALSE(ScreenHistory::IsLongBackRun());
  for (uint16_t s = 30; s < 37; ++s) history->Push(&names, s, nullptr, 0);
  for (int i = 0; i < 5; ++i) history->GoBack();
  EXPECT_TRUE(ScreenHistory::IsLongBackRun());
  history->Push(&names, 99, nullptr, 0);
  EXPECT_FALSE(ScreenHistory::IsLongBackRun());
}

TEST_F(HistoryFixture, GrowsByTwentyFive) {
  for (uint16_t s = 1; s <= 25; ++s) history->Push(&names, s, nullptr, 0);
  EXPECT_EQ(history->GetCapacity(), 25);
  history->Push(&names, 26, nullptr, 0);
  EXPECT_EQ(history->GetCapacity(), 50);
}

TEST_F(HistoryFixture, RoundTripsThroughTheDocumentFile) {
  history->Push(&names, 0x0102, nullptr, 0xA0B0);
  history->Push(&names, 0x0304, nullptr, 3);
  Reloaded back(fx);
  ASSERT_EQ(back.loadStatus, kStatusOk);
  auto* read = static_cast<ScreenHistory*>(back.to.file->FindComponent(ScreenHistory::kKey));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetCount(), 2);
  EXPECT_EQ(read->GetEntry(0)->screen, 0x0102);
  EXPECT_EQ(read->GetEntry(0)->value, 0xA0B0);
  EXPECT_EQ(read->GetEntry(1)->screen, 0x0304);
  EXPECT_EQ(read->GetCapacity(), 27);
}

TEST(ScreenHistoryStored, OlderAndDamagedForms) {
  struct Case {
    const char* name;
    std::vector<uint8_t> body;
    StatusCode status;
    bool present;
    uint16_t count;
    uint16_t capacity;
  } cases[] = {
      {"version 1 reads as empty", {0, 1, 0, 3, 1, 0, 2, 0, 3, 0}, kStatusOk, true, 0, 0},
      {"version 2 with three entries",
       {0, 2, 0, 3, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0},
       kStatusOk,
       true,
       3,
       28},
      {"count past the record", {0, 2, 0, 4, 1, 0, 2, 0, 3, 0}, kStatusRecordSkipped, false, 0, 0},
      {"count whose grow would wrap", {0, 2, 0xFF, 0xF0}, kStatusRecordSkipped, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocFixture fx(ScratchPath());
    std::vector<uint8_t> image = ImageWithComponents(ComponentBlock({ComponentRecord("ScreenHistory", c.body)}));
    EXPECT_EQ(fx.file->ParseImage(image.data(), image.size(), true), kStatusOk);
    EXPECT_EQ(fx.file->GetComponentStatus(), c.status);
    auto* h = static_cast<ScreenHistory*>(fx.file->FindComponent(ScreenHistory::kKey));
    ASSERT_EQ(h != nullptr, c.present);
    if (!h) continue;
    EXPECT_EQ(h->GetCount(), c.count);
    EXPECT_EQ(h->GetCapacity(), c.capacity);
    EXPECT_EQ(h->GetVersion(), 2);
    if (c.count == 3) {
      EXPECT_EQ(h->GetEntry(2)->value, 9);
    }
  }
}

}  // namespace
