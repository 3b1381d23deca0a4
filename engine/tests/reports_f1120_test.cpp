// The 1120 library's report entries, named entries and printed error report,
// as the compiled form library declares them.
#include <gtest/gtest.h>

#include "engine/CheckEngine.h"
#include "engine/EntryList.h"
#include "engine/PrintItemReader.h"
#include "engine/tests/FixtureHost.h"
#include "engine/tests/LibraryFixture.h"

namespace {
uint16_t FieldOf(const CalcDirectory& dir, uint16_t form, const char* name) {
  const auto& fields = dir.forms[form].fields;
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return static_cast<uint16_t>(i + 1);
  ADD_FAILURE() << "no field " << name;
  return 1;
}

TEST(Reports1120, ErrorsReportAndNamedEntriesOfTheLibrary) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  CalcLibrary lib;
  CalcDirectory dir;
  {
    LoadedLibrary loaded("reports_f1120");
    ASSERT_TRUE(loaded.Calculations(lib, dir));
  }
  FixtureHost host(lib);
  FormEngine engine(&host);
  ASSERT_EQ(0, engine.UseLibrary(lib));
  host.SetEngine(&engine);
  const ReturnId ret = host.AddReturn();
  host.SetReturnTitle(ret, "Acme Tools Inc.");
  const uint16_t f1120 = lib.FindForm("F1120");
  const InstanceId main = host.Add(ret, f1120);
  host.Add(ret, lib.FindForm("SCHJ"));
  engine.ActivateReturn(ret);
  ASSERT_EQ(0, host.UserStore(main, FieldOf(dir, f1120, "L1A"), true, -5));
  ASSERT_EQ(0, engine.RunAll());

  CheckEngine checks(&engine, &host);
  ASSERT_EQ(5, checks.EntryCount());
  EXPECT_EQ("Errors", checks.Entry(0)->text);
  EXPECT_EQ("Return summary", checks.Entry(4)->text);
  EXPECT_EQ(1, checks.Entry(4)->flag) << "printed with the summary block";

  StatusCode st = 0;
  PrintItemReader reader(&st, ret, &checks, 2, 1, 0, 1);
  ASSERT_EQ(0, st);
  ASSERT_NE(nullptr, reader.PositionOnEntry(&st, 0));
  ASSERT_EQ(0, reader.Start());
  std::vector<std::pair<uint16_t, std::string>> got;
  for (const ReportItem* it = reader.Next(); it; it = reader.Next())
    got.push_back({it->Kind(), it->Kind() == kReportItemBody ? it->Body(&st) : it->Title()});
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ(kReportItemTitle, got[0].first);
  EXPECT_EQ("Errors: Acme Tools Inc.", got[0].second);
  EXPECT_EQ(kReportItemHeading, got[1].first);
  EXPECT_EQ("F1120", got[1].second);
  EXPECT_EQ(kReportItemBody, got[2].first);
  EXPECT_EQ("Gross receipts on line 1a cannot be negative; enter returns and allowances on line 1b.", got[2].second);

  EntryList entries(&st, engine);
  ASSERT_EQ(0, st);
  ASSERT_EQ(14u, entries.Count());
  EXPECT_EQ("Income/Cost of goods sold", entries.At(1)->text);
  uint16_t field = 0;
  EXPECT_EQ(kNoInstance, entries.Resolve(host, ret, 1, &field)) << "no Form 1125-A yet";
  const InstanceId cogs = host.Add(ret, lib.FindForm("F1125A"));
  EXPECT_EQ(cogs, entries.Resolve(host, ret, 1, &field));
  EXPECT_EQ(0, field);
  EXPECT_EQ(main, entries.Resolve(host, ret, 0, &field));
  EXPECT_EQ(FieldOf(dir, f1120, "L1A"), field);
  EXPECT_EQ("Tax and payments/Overpayment credited or refunded", entries.At(8)->text);
  EXPECT_EQ(2, entries.At(8)->level);
}
}  // namespace
