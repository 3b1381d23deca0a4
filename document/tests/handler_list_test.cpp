#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/HandlerList.h"

namespace {

std::vector<std::string> deleted;

class Module : public NamedHandler {
public:
  Module(const char* n, uint32_t handles) : name(n), handled(handles) {}
  ~Module() override { deleted.push_back(name); }
  uint32_t NameHash() const override { return HashOf(name.c_str()); }
  int RouteCommand(uint32_t id, int, void*, void*) override {
    ++offered;
    return id == handled;
  }
  std::string name;
  uint32_t handled;
  int offered = 0;
};

TEST(HandlerList, RoutesInOrderAndTheFirstHandlerWins) {
  HandlerList list;
  EXPECT_EQ(list.Add(nullptr), kStatusOk);
  EXPECT_EQ(list.Count(), 0u);
  auto* a = new Module("Alpha", 5);
  auto* b = new Module("Beta", 5);
  list.Add(a);
  list.Add(b);
  EXPECT_EQ(list.RouteCommand(5, 0, nullptr, nullptr), 1);
  EXPECT_EQ(a->offered, 1);
  EXPECT_EQ(b->offered, 0);
  EXPECT_EQ(list.RouteCommand(6, 0, nullptr, nullptr), 0);
  EXPECT_EQ(b->offered, 1);
}

TEST(HandlerList, NamesWithEqualSumsAreOneModule) {
  deleted.clear();
  {
    HandlerList list;
    auto* ab = new Module("ab", 1);
    auto* ba = new Module("ba", 2);  // same character sum
    list.Add(ab);
    list.Add(ba);
    EXPECT_EQ(list.Find("ba"), ab);
    list.Remove("nothing");
    EXPECT_EQ(list.Count(), 2u);
    list.Remove("ba");
    EXPECT_EQ(deleted, (std::vector<std::string>{"ab"}));
    list.Add(new Module("c", 3));
  }
  // The list deletes what it still holds, in list order.
  EXPECT_EQ(deleted, (std::vector<std::string>{"ab", "ba", "c"}));
}

}  // namespace
