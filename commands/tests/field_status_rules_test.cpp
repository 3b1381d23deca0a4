// The field-status texts: the base rules in their order, the type table, and
// the return wording with its three texts of one id.
#include "commands/FieldStatusRules.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  uint32_t type, kind, flags, flags2;
  int editable, override;
  uint16_t base, wording;
};

TEST(FieldStatusRules, FirstRuleThatAppliesWins) {
  const Case cases[] = {
      {7, 0, 0xFFFF, 0x10, 1, 1, 10560, 20521},  // second flags first of all
      {7, 0, 0x80 | 0x200 | 0x04, 0, 1, 0, 10561, 20522},
      {7, 0, 0x200 | 0x400 | 0x20, 0, 1, 0, 10603, 10603},
      {7, 0, 0x400 | 0x20, 0, 1, 0, 10604, 10604},
      {7, 0, 0x20 | 0x04, 0, 1, 0, 10562, 20523},
      {7, 0, 0x04 | 0x08, 0, 1, 0, 10563, 20524},
      {10, 0, 0x08 | 0x10, 0, 1, 0, 10564, 20527},  // a locked line
      {10, 0, 0x10, 0, 1, 0, 10565, 20528},         // a calculated line
      {22, 0, 0, 0, 0, 1, 10566, 20529},            // a label, whatever the override
      {22, 0, 0x08, 0, 1, 0, 10564, 20527},         // a flag bit comes before the label
      {10, 0, 0, 0, 0, 1, 10547, 20508},            // override before not editable
      {10, 0, 0x02, 0, 1, 0, 10559, 20520},
      {4, 0, 0, 0, 0, 0, 10559, 20520},
      {0x101, 0, 0, 0x100, 1, 0, 10548, 20509},  // only the low 8 bits of type and second flags
      {7, 0, 0x10000, 0, 1, 0, 10552, 20513},    // flags beyond 16 bits count for nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " flags " << std::hex << c.flags);
    const uint16_t base = BaseFieldStatusText(c.type, c.kind, c.flags, c.flags2, c.editable, c.override);
    EXPECT_EQ(c.base, base);
    EXPECT_EQ(c.wording, ReturnFieldStatusText(base, 0));
  }
}

TEST(FieldStatusRules, TypeTableForAnEditableField) {
  const struct {
    uint32_t type, kind;
    uint16_t id;
  } cases[] = {{1, 0, 10548}, {2, 0, 10548}, {3, 0, 10548}, {4, 0, 10551}, {5, 0, 10549}, {6, 0, 10550},
               {7, 1, 10552}, {8, 0, 10553}, {9, 0, 10554}, {10, 0, 10555}, {20, 0, 10555}, {21, 1, 10556},
               {21, 2, 10557}, {21, 3, 10558}, {21, 4, 10568}, {0, 0, 10568}, {23, 0, 10568}, {255, 0, 10568}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.id, BaseFieldStatusText(c.type, c.kind, 0, 0, 1, 0)) << "type " << c.type << " kind " << c.kind;
  }
  EXPECT_EQ(10568, ReturnFieldStatusText(10568, 2)) << "no text stays no text";
}

TEST(FieldStatusRules, ReturnStateChoosesTheWordingOfOneText) {
  EXPECT_EQ(20524, ReturnFieldStatusText(10563, 0));
  EXPECT_EQ(20525, ReturnFieldStatusText(10563, 1));
  EXPECT_EQ(20526, ReturnFieldStatusText(10563, 2));
  // A library with 0x40000, then one with none of the flags: the state stays 2.
  int32_t state = ReturnStateOfLibrary(0x40000, 0);
  EXPECT_EQ(2, state);
  state = ReturnStateOfLibrary(0x1, state);
  EXPECT_EQ(20526, ReturnFieldStatusText(10563, state));
  EXPECT_EQ(1, ReturnStateOfLibrary(0x10000 | 0x20000, 2)) << "a later flag overrides an earlier one";
}

}  // namespace
