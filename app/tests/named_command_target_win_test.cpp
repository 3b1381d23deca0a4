// Named command targets in a handler list: the signed name hash, lookups by
// any copy of a name, and commands reaching the first target that maps them.
#include <gtest/gtest.h>

#include <string>

#include "app/NamedCommandTarget.h"
#include "document/HandlerList.h"
#include "framework/CmdTarget.h"

namespace {

int gHandledBy = 0;

class CountingTarget : public NamedCommandTarget {
public:
  CountingTarget(const char* name, int tag) : NamedCommandTarget(name), tag_(tag) {}
  void OnCommand() { gHandledBy = tag_; }
  DECLARE_MESSAGE_MAP()

private:
  int tag_;
};

BEGIN_MESSAGE_MAP(CountingTarget, NamedCommandTarget)
  ON_COMMAND(4100, OnCommand)
END_MESSAGE_MAP()

TEST(NamedCommandTarget, HashSumsSignedCharacters) {
  EXPECT_EQ(0, NamedCommandTarget::HashName(nullptr));
  EXPECT_EQ('A' + 'B', NamedCommandTarget::HashName("AB"));
  // A character above 127 counts negative.
  EXPECT_EQ('A' - 23, NamedCommandTarget::HashName("A\xE9"));
  EXPECT_EQ(static_cast<uint32_t>(NamedCommandTarget::HashName("A\xE9")), NamedHandler::HashOf("A\xE9"));
}

TEST(NamedCommandTarget, ListFindsByNameAndRoutesToTheFirstAdded) {
  HandlerList list;
  auto* first = new CountingTarget("Alpha", 1);
  auto* second = new CountingTarget("ahplA", 2);  // same characters, same hash
  ASSERT_EQ(0, list.Add(first));
  ASSERT_EQ(0, list.Add(second));
  const std::string copy = "Alpha";
  EXPECT_EQ(first, list.Find(copy.c_str()));
  EXPECT_EQ(0, first->Differs(*second));
  gHandledBy = 0;
  EXPECT_EQ(1, list.RouteCommand(4100, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(1, gHandledBy);
  EXPECT_EQ(0, list.RouteCommand(4101, CN_COMMAND, nullptr, nullptr));
  list.Remove("Alpha");
  gHandledBy = 0;
  EXPECT_EQ(1, list.RouteCommand(4100, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(2, gHandledBy);
}

}  // namespace
