// The imported-rows component: lines kept by tax line, its stored form saved
// with the return, and the checked reader refusing damaged bodies.
#include <gtest/gtest.h>

#include <vector>

#include "document/DocumentBytes.h"
#include "document/DocumentStatus.h"
#include "document/ImportedRows.h"
#include "document/tests/ComponentFixture.h"

namespace {

void Fill(ImportedRows& rows) {
  ImportedRows::Line& sales = rows.LineFor(1001);
  sales.rows.push_back({"Invoice 1001", 40029, (2025u << 16) | (3u << 8) | 10u, 1});
  sales.rows.push_back({"Refund", -1234, 0, 2});
  sales.places.push_back({"F1120", 12, 0, 38795});
  ImportedRows::Line& other = rows.LineFor(1260);
  other.places.push_back({"OTHDED", 3, 1, -100});
}

TEST(ImportedRows, LinesByTaxLine) {
  ImportedRows rows;
  Fill(rows);
  EXPECT_EQ(&rows.LineFor(1001), rows.FindLine(1001)) << "one entry per line";
  EXPECT_EQ(rows.Lines().size(), 2u);
  EXPECT_EQ(rows.FindLine(1002), nullptr);
  EXPECT_EQ(rows.RemoveLine(1260), 1);
  EXPECT_EQ(rows.RemoveLine(1260), 0);
  EXPECT_EQ(rows.Lines().size(), 1u);
}

TEST(ImportedRows, SavedWithTheReturn) {
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  StatusCode st = kStatusOk;
  ImportedRows* rows = ImportedRows::GetOrCreate(st, d);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(ImportedRows::GetOrCreate(st, d), rows);
  EXPECT_EQ(ImportedRows::GetOrCreate(st, nullptr), nullptr);
  Fill(*rows);
  Reloaded back(fx);
  ASSERT_EQ(back.loadStatus, kStatusOk);
  ASSERT_EQ(back.to.file->GetReturnList().size(), 1u);
  auto* read = static_cast<ImportedRows*>(
      back.to.file->GetReturnList()[0]->FindComponent(ImportedRows::kKey));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Lines().size(), 2u);
  const ImportedRows::Line* sales = read->FindLine(1001);
  ASSERT_NE(sales, nullptr);
  EXPECT_EQ(sales->rows, rows->FindLine(1001)->rows);
  EXPECT_EQ(sales->places, rows->FindLine(1001)->places);
  EXPECT_EQ(read->FindLine(1260)->places[0].units, -100);
}

TEST(ImportedRows, DamagedBodiesAreRefused) {
  ImportedRows rows;
  Fill(rows);
  ByteWriter out;
  rows.WriteBody(out);
  std::vector<uint8_t> good(out.Data(), out.Data() + out.Size());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"other version", {0, 2, 0, 0}},
      {"count beyond the bytes", {0, 1, 0xFF, 0xFF}},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"trailing bytes", [&] { auto b = good; b.push_back(0); return b; }()},
      {"a line twice", {0, 1, 0, 2, 0, 7, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImportedRows r;
    ByteReader in(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(r.ReadBody(in), kStatusDocCorrupt);
    EXPECT_TRUE(r.Lines().empty());
  }
  ImportedRows r;
  ByteReader in(good.data(), good.size());
  EXPECT_EQ(r.ReadBody(in), kStatusOk);
  EXPECT_EQ(r.Lines().size(), 2u);
}

}  // namespace
