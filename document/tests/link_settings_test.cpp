// The link settings' static accessors: each finds or makes the return's
// component; without a return they answer nothing.
#include <gtest/gtest.h>

#include "document/LinkSettings.h"
#include "document/tests/ComponentFixture.h"

namespace {

TEST(LinkSettingsAccessors, MakeTheComponentOnFirstUse) {
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  EXPECT_EQ(d->FindComponent(LinkSettings::kKey), nullptr);
  EXPECT_EQ(LinkSettings::GetKind(nullptr), 0);
  EXPECT_EQ(LinkSettings::GetKind(d), 0);
  ASSERT_NE(d->FindComponent(LinkSettings::kKey), nullptr);
  StatusCode st = kStatusOk;
  LinkDate start, end;
  LinkSettings::GetPeriodStart(start, st, d);
  LinkSettings::GetPeriodEnd(end, st, d);
  EXPECT_EQ(start, (LinkDate{1, 1, 1997}));
  EXPECT_EQ(end, (LinkDate{31, 12, 1997}));

  FormDocument* other = d;
  LinkSettings::SetLastImport(st, 1735689600u, other);
  EXPECT_EQ(st, kStatusOk);
  EXPECT_EQ(LinkSettings::GetLastImport(st, other), 1735689600u);
  LinkSettings::SetDataFileName(st, "C:\\BOOKS\\ACME.ZCF", other);
  LinkSettings::SetKind(st, LinkSettings::kKindAccounting, other);
  LinkSettings::SetPeriodStart(st, LinkDate{1, 1, 2025}, other);
  LinkSettings::SetPeriodEnd(st, LinkDate{31, 12, 2025}, other);
  LinkSettings::SetBasis(st, 1, other);
  LinkSettings::SetPersonalFinanceVersion(st, 6, other);
  TextString name;
  EXPECT_EQ(LinkSettings::GetDataFileName(name, other), kStatusOk);
  EXPECT_STREQ(name.Text(), "C:\\BOOKS\\ACME.ZCF");
  EXPECT_EQ(LinkSettings::GetBasis(st, other), 1);
  EXPECT_EQ(LinkSettings::GetPersonalFinanceVersion(other), 6);

  // Kind, file, time and period survive a save; version and basis are not stored.
  Reloaded back(fx);
  ASSERT_EQ(back.loadStatus, kStatusOk);
  int linked = 0;
  for (FormDocument* r : back.to.file->GetReturnList()) {
    auto* s = static_cast<LinkSettings*>(r->FindComponent(LinkSettings::kKey));
    if (!s || s->kind != LinkSettings::kKindAccounting) continue;
    ++linked;
    EXPECT_EQ(s->lastImport, 1735689600u);
    EXPECT_STREQ(s->dataFileName.Text(), "C:\\BOOKS\\ACME.ZCF");
    EXPECT_EQ(s->periodStart, (LinkDate{1, 1, 2025}));
    EXPECT_EQ(s->periodEnd, (LinkDate{31, 12, 2025}));
    EXPECT_EQ(s->basis, 0);
  }
  EXPECT_EQ(linked, 1);
}

TEST(LinkSettingsAccessors, WithoutAReturn) {
  StatusCode st = 77;
  EXPECT_EQ(LinkSettings::GetKind(nullptr), 0);
  EXPECT_EQ(LinkSettings::GetLastImport(st, nullptr), 0u);
  EXPECT_EQ(st, kStatusOk);
  LinkSettings::SetKind(st, 4, nullptr);
  TextString name;
  EXPECT_EQ(LinkSettings::GetDataFileName(name, nullptr), kStatusOk);
  EXPECT_STREQ(name.Text(), "");
}

}  // namespace
