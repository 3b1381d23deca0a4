// The document's parts maker: the list filler (a run with no entries shows
// no panel and answers no choice, without a status) and the two status
// dialogs, each a new ItemStatusDialog over the caller's owner and item.
#include "commands/DocumentPartsFactory.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Owner : public StatusOwner {
 public:
  bool FirstTest() const override { return true; }
  bool SecondTest() const override { return false; }
  void Link(FormInstance*) override {}
};

TEST(DocumentPartsFactory, MakesAnEmptyListFillerAndBothStatusDialogs) {
  DocumentPartsFactory factory;
  std::unique_ptr<ListFillerPanel> filler(factory.CreateListFiller());
  ASSERT_NE(nullptr, filler);
  StatusCode status = 0;
  EXPECT_EQ(nullptr, filler->GetChoice(status));
  EXPECT_EQ(0, status);
  EXPECT_EQ(nullptr, filler->GetShownPanel());
  EXPECT_EQ(0, filler->ShowChoices(status)) << "nothing to confirm";

  Owner owner;
  std::unique_ptr<ItemStatusDialog> first(factory.CreateStatusDialog(&owner, nullptr, 12214, 7));
  std::unique_ptr<ItemStatusDialog> second(factory.CreateOtherStatusDialog(&owner, nullptr, 12215, 8));
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_TRUE(first->IsKindOf(RUNTIME_CLASS(ItemStatusDialog)));
  EXPECT_TRUE(second->IsKindOf(RUNTIME_CLASS(ItemStatusDialog)));
}

}  // namespace
