// Imported records (normalisation, copy numbers, cents) and their totals tree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/CategoryTotals.h"
#include "link/TaxLineTable.h"

namespace {

DataRecord Raw(const char* name, double cents, int32_t line, int32_t category, int32_t classId,
               const char* classText, int32_t index, int32_t kind = 1) {
  DataRecord r;
  std::memset(&r, 0, sizeof r);
  std::strncpy(r.name, name, sizeof r.name - 1);
  r.amountCents = cents;
  r.taxLine = line;
  r.category = category;
  r.classId = classId;
  std::strncpy(r.classText, classText, sizeof r.classText - 1);
  r.index = index;
  r.kind = kind;
  r.date = PackDate(5, 3, 2025);
  return r;
}

TEST(ImportedRecord, Normalisation) {
  TaxLineTable table = TaxLineTable::FromTexts("101 LNNNN Sales\n1001 LNNNN Gross\n5 LNNNN Old\n.REN 1001=5\n", "");
  struct Case {
    const char* what;
    int32_t kind, rawLine, recordKind, category;
    const char* classText;
    int line, mapped, copy;
  } cases[] = {
      {"pf line 1616 is 101", 0, 1616, 1, 3, "3", 101, 1, 3},
      {"pf line not in the catalogue", 0, 1632, 1, 3, "", 0, 0, 1},
      {"pf line 62 found", 0, 16 * 5, 1, 3, "", 1001, 1, 1},
      {"pf beyond 16 bits refused", 0, 4096 * 16 + 16 * 101, 1, 3, "", 0, 0, 1},
      {"accounting 9920 unmapped", 1, 9920, 1, 3, "0", 0, 0, 1},
      {"accounting line kept", 1, 1001, 1, 3, "16", 1001, 1, 1},
      {"transfer line", 0, 0, 2, 7, "123", ImportedRecord::kTransferLine, 1, 1},
      {"transfer needs a category", 0, 0, 2, 0, "15", 0, 0, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataRecord raw = Raw("x", 100, c.rawLine, c.category, 0, c.classText, 1, c.recordKind);
    ImportedRecord r(raw, nullptr, c.kind, &table);
    EXPECT_EQ(r.taxLine, c.line);
    EXPECT_EQ(r.mapped, c.mapped);
    EXPECT_EQ(r.CopyNumber(), c.copy);
  }
}

TEST(ImportedRecord, CentsAndRows) {
  EXPECT_EQ(ImportedRecord::CentsOf(40029.0), 40029);
  EXPECT_EQ(ImportedRecord::CentsOf(-1234.0000001), -1234);
  EXPECT_EQ(ImportedRecord::CentsOf(1e300), 0);
  EXPECT_EQ(ImportedRecord::CentsOf(0.0 / 0.0), 0);
  ImportedRecord r(Raw("Invoice 1001", 40029, 1001, 3, 0, "2", 17), nullptr, 1, nullptr);
  ImportedRow row;
  r.ToRow(row);
  EXPECT_EQ(row.flag, 0);
  EXPECT_EQ(row.copyNumber, 2);
  EXPECT_EQ(row.amount, 40029);
  EXPECT_EQ(row.number, 1001u);  // accounting: the tax line
  std::string date;
  r.FormatDate(date);
  EXPECT_EQ(date, "3/5/2025");
  ImportedRecord pf(Raw("p", 5, 16, 3, 0, "", 17), nullptr, 0, nullptr);
  pf.ToRow(row);
  EXPECT_EQ(row.number, 17u);  // personal finance: the record index
  ImportedRecord transfer(Raw("t", 5, 0, 3, 0, "", 18, 2), nullptr, 0, nullptr);
  transfer.ToRow(row);
  EXPECT_EQ(row.flag, 1);
  EXPECT_EQ(row.amount, 0);
}

ImportedRecord Rec(const char* name, int64_t cents, uint16_t line, uint16_t category,
                   const char* sub = "", uint16_t classId = 0, uint16_t index = 1,
                   const char* copy = "1") {
  ImportedRecord r;
  r.name = name;
  r.amount = cents;
  r.taxLine = line;
  r.category = category;
  r.subGroupText = sub;
  r.classId = classId;
  r.recordIndex = index;
  r.classText = copy;
  r.include = 1;
  return r;
}

TEST(CategoryTotals, Totals) {
  CategoryTotals t(0);
  EXPECT_EQ(t.Add(Rec("zero", 0, 10, 1)), 0);
  EXPECT_TRUE(t.TopList().empty());
  EXPECT_EQ(t.Add(Rec("b", -1234, 10, 1, "Client A", 1, 1)), 1);
  EXPECT_EQ(t.Add(Rec("a", -100, 10, 1, "Job 42", 2, 2)), 1);
  EXPECT_EQ(t.Add(Rec("c", 500, 10, 1, "", 0, 3)), 1);
  EXPECT_EQ(t.Add(Rec("d", 7, 5, 2, "", 0, 4)), 1);
  EXPECT_EQ(t.Add(Rec("e", 3, 10, 1, "Client A", 1, 5)), 1);
  ASSERT_EQ(t.TopList().size(), 2u);
  const CategoryTotalsNode& first = *t.TopList()[0];
  EXPECT_EQ(first.record.taxLine, 5);  // sorted by tax line
  const CategoryTotalsNode& group = *t.TopList()[1];
  EXPECT_EQ(group.record.level, ImportedRecord::kLevelGroup);
  EXPECT_EQ(group.record.amount, -1234 - 100 + 500 + 3);
  EXPECT_EQ(group.record.count, 4);
  EXPECT_EQ(group.record.recordIndex, 0xFFFF);
  ASSERT_EQ(group.children->size(), 3u);  // two classes and a record without one
  int subGroups = 0;
  for (auto& child : *group.children) {
    if (child->record.level == ImportedRecord::kLevelSubGroup) {
      ++subGroups;
      if (child->record.classId == 1) {
        EXPECT_EQ(child->record.amount, -1231);
        EXPECT_EQ(child->record.count, 2);
      } else {
        EXPECT_EQ(child->record.amount, -100);
      }
    } else {
      EXPECT_EQ(child->record.name, "c");
    }
  }
  EXPECT_EQ(subGroups, 2);

  EXPECT_EQ(t.FirstTaxLine(), 5);
  EXPECT_EQ(t.NextTaxLine(), 10);
  EXPECT_EQ(t.NextTaxLine(), 9999);

  EXPECT_EQ(t.FindByIndex(5)->record.name, "e");
  EXPECT_EQ(t.RemoveByIndex(5), 1);
  EXPECT_EQ(t.FindByIndex(5), nullptr);
  EXPECT_EQ(t.TopList()[1]->record.count, 3);
  EXPECT_EQ(t.RemoveByIndex(4), 1);
  EXPECT_EQ(t.TopList()[0]->record.count, 0);
  EXPECT_EQ(t.TopList()[0]->children, nullptr);
  EXPECT_EQ(t.RemoveByIndex(99), 0);
}

TEST(CategoryTotals, AccountingGroupsByCategory) {
  CategoryTotals t(1);
  t.Add(Rec("sales", 100, 1001, 7));
  t.Add(Rec("fees", 200, 1100, 7));
  t.Add(Rec("rent", 300, 1160, 8));
  ASSERT_EQ(t.TopList().size(), 2u);
  EXPECT_EQ(t.TopList()[0]->record.taxLine, 1001);  // the line of the record that made it
  EXPECT_EQ(t.TopList()[0]->record.amount, 300);
}

TEST(CategoryTotals, RowsInNameOrderAndSignedSums) {
  CategoryTotals t(0);
  t.Add(Rec("Zeta", -1234, 10, 1, "", 0, 1));
  t.Add(Rec("alpha", -100, 10, 1, "", 0, 2));
  t.Add(Rec("Alpha", 1, 10, 1, "", 0, 3));
  t.Add(Rec("x", 5, 20, 2, "Client", 4, 4));
  t.Add(Rec("y", 6, 20, 2, "Client", 4, 5));
  EXPECT_EQ(t.TopList()[0]->record.amount, -1333);
  ImportedRow row;
  std::string names;
  for (int more = t.FirstRow(row); more; more = t.NextRow(row)) names += row.name + ",";
  EXPECT_EQ(names, "alpha,Alpha,Zeta,x,");  // equal names keep their order; a sub-group is one row
  t.FirstTaxLine();
  t.NextTaxLine();
  names.clear();
  for (int more = t.FirstGroupRow(row); more; more = t.NextGroupRow(row)) names += row.name + ",";
  EXPECT_EQ(names, "x,y,");  // a sub-group yields its records
}

}  // namespace
