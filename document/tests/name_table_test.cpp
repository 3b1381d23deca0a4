/*
 * Tests the name table that a document file keeps as a component, both through static calls that
 * take the file and through the component itself. Names prepares the table: it gets or creates the
 * component and adds the given names in order, so the first one has index 0. One test looks names
 * up with and without a table, and with no file at all. The other cuts or clears a three-name
 * table, then adds a name to see which index it gets.
 */
#include <gtest/gtest.h>

#include "document/ItemTable.h"
#include "document/NameIndexComponent.h"
#include "document/tests/ComponentFixture.h"

namespace {

// An empty list adds nothing and hands back the file's component, which the first test uses to
// compare table addresses.
NameIndexComponent* Names(DocFixture& fx, std::initializer_list<const char*> names) {
  StatusCode st = kStatusOk;
  NameIndexComponent* c = NameIndexComponent::GetOrCreate(st, fx.file);
  EXPECT_EQ(st, kStatusOk);
  for (const char* n : names) c->IndexOfNameAdding(st, n);
  EXPECT_EQ(st, kStatusOk);
  return c;
}

TEST(NameIndexComponent, LookUpsWorkOnTheFilesTableAndNeverMakeOne) {
  DocFixture fx(ScratchPath());
  StatusCode st = kStatusOk;
  EXPECT_EQ(NameIndexComponent::IndexOfName(st, "F1120", fx.file), 0xFFFF);
  EXPECT_EQ(st, kStatusOk);
  // This has to come before the call to Names, which creates the component itself.
  EXPECT_EQ(fx.file->FindComponent(NameIndexComponent::kKey), nullptr);
  Names(fx, {"F1120", "F1065"});
  EXPECT_EQ(NameIndexComponent::IndexOfName(st, "F1065", fx.file), 1);
  EXPECT_EQ(NameIndexComponent::IndexOfName(st, "F990", fx.file), 0xFFFF);
  EXPECT_STREQ(NameIndexComponent::NameAt(st, 0, fx.file), "F1120");
  EXPECT_EQ(st, kStatusOk);
  EXPECT_EQ(NameIndexComponent::NameAt(st, 2, fx.file), nullptr);
  EXPECT_EQ(st, kStatusItemNotFound);
  st = kStatusOk;
  EXPECT_EQ(NameIndexComponent::IndexOfName(st, "F1120", nullptr), 0xFFFF);
  EXPECT_EQ(st, kStatusItemTable);
  EXPECT_EQ(NameIndexComponent::GetTable(fx.file), &Names(fx, {})->Table());
  EXPECT_EQ(NameIndexComponent::GetTable(nullptr), nullptr);
}

TEST(NameIndexComponent, ChangesKeepTheIndexesOfTheNamesLeftAndMarkTheFile) {
  struct Case {
    const char* name;
    bool clear;
    uint16_t value;
    uint16_t result;
    StatusCode status;
    uint16_t left;
  } cases[] = {
      {"keep the first two", false, 2, 2, kStatusOk, 2},
      {"keep them all", false, 3, 3, kStatusOk, 3},
      {"keep more than there are", false, 4, 3, kStatusItemTable, 3},
      {"clear", true, 0, 3, kStatusOk, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocFixture fx(ScratchPath());
    NameIndexComponent* names = Names(fx, {"A", "B", "C"});
    // Clears the mark first, so that the mark checked below can only come from the change under
    // test.
    fx.file->MarkComponentsModified(false);
    StatusCode st = kStatusOk;
    // The result is the count left when cutting but the count before when clearing: 2 with A and B
    // kept, 3 with all three names cleared.
    uint16_t result = c.clear ? NameIndexComponent::Change(fx.file)
                              : NameIndexComponent::ChangeWithValue(st, c.value, fx.file);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(names->Table().Count(), c.left);
    EXPECT_TRUE(fx.file->ComponentsModified());
    // With no names left there is nothing to compare, and c.left - 1 would wrap to 65535 in the
    // cast.
    if (c.left) {
      EXPECT_STREQ(names->Table().NameAt(0), "A");
      EXPECT_STREQ(names->Table().NameAt(static_cast<uint16_t>(c.left - 1)), c.left == 2 ? "B" : "C");
    }
    // A name recorded after the change takes the next index.
    EXPECT_EQ(names->IndexOfNameAdding(st, "D"), c.left);
  }
  StatusCode st = kStatusOk;
  EXPECT_EQ(NameIndexComponent::ChangeWithValue(st, 0, nullptr), 0xFFFF);
  EXPECT_EQ(st, kStatusItemTable);
  EXPECT_EQ(NameIndexComponent::Change(nullptr), 0xFFFF);
}

}  // namespace
