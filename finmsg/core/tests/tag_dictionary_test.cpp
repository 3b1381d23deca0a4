#include "finmsg/core/TagDictionary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The (id, tag) pairs that the message format's element classes and
// containers use, one "id TAG" line each.
std::map<uint32_t, std::string> CitedPairs() {
  std::map<uint32_t, std::string> pairs;
  std::string path = std::string(TD_TEST_DATA) + (TD_TEST_DATA[0] == 'Z' ? "\\" : "/") + "cited_tags.txt";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return pairs;
  unsigned id;
  char tag[64];
  while (std::fscanf(f, "%u %63s", &id, tag) == 2) pairs[id] = tag;
  std::fclose(f);
  return pairs;
}

TEST(TagDictionary, EveryCitedIdMapsToItsTag) {
  const TagDictionary& d = TagDictionary::Instance();
  auto pairs = CitedPairs();
  ASSERT_GT(pairs.size(), 590u);
  for (const auto& p : pairs) {
    const char* name = d.NameOf(p.first);
    ASSERT_NE(name, nullptr) << p.first;
    EXPECT_STREQ(name, p.second.c_str()) << "id " << p.first;
  }
}

TEST(TagDictionary, TableShape) {
  const TagDictionary& d = TagDictionary::Instance();
  ASSERT_EQ(d.Count(), 1041);
  for (uint16_t i = 0; i < kTagTableCount; ++i) EXPECT_EQ(kTagTable[i].id, i + 1u);
  EXPECT_EQ(d.NameOf(371), nullptr);
  EXPECT_EQ(d.NameOf(0), nullptr);
  EXPECT_EQ(d.NameOf(1042), nullptr);
  EXPECT_STREQ(d.NameOf(747), "OFX");
  EXPECT_STREQ(d.NameOf(925), "SIGNUPMSGSET");
  EXPECT_STREQ(d.NameOf(762), "OOSWITCHMF");
  EXPECT_STREQ(d.NameOf(927), "SIGNUPMSGSETV2");
  EXPECT_STREQ(d.NameOf(923), "SIGNONMSGSRSV1");
  EXPECT_STREQ(d.NameOf(930), "SIGNUPMSGSRSV1");

  // From 375 the names are in alphabetical order, except where a used pair
  // (FID 602 before FICERTID 603) breaks it.
  for (uint32_t id = 375; id < 1041; ++id) {
    if (id == 602) continue;
    EXPECT_LT(std::strcmp(d.NameOf(id), d.NameOf(id + 1)), 0) << id;
  }
  // Names are unique.
  std::map<std::string, uint32_t> seen;
  for (uint16_t i = 0; i < kTagTableCount; ++i)
    if (kTagTable[i].name) {
      EXPECT_TRUE(seen.emplace(kTagTable[i].name, kTagTable[i].id).second) << kTagTable[i].name;
    }
}

TEST(TagDictionary, IndexIsOrderedByLengthThenBytesAndFindsEveryName) {
  const TagDictionary& d = TagDictionary::Instance();
  ASSERT_EQ(d.IndexCount(), 1040);
  for (uint16_t i = 1; i < d.IndexCount(); ++i) {
    const char* a = d.IndexAt(i - 1)->name;
    const char* b = d.IndexAt(i)->name;
    size_t la = std::strlen(a), lb = std::strlen(b);
    ASSERT_TRUE(la < lb || (la == lb && std::memcmp(a, b, la) < 0)) << a << " / " << b;
  }
  for (uint16_t i = 0; i < kTagTableCount; ++i) {
    const char* name = kTagTable[i].name;
    if (!name) continue;
    const TagPair* found = d.FindName(name, uint32_t(std::strlen(name)));
    ASSERT_NE(found, nullptr) << name;
    EXPECT_EQ(found->id, kTagTable[i].id);
  }
  EXPECT_EQ(d.FindName("STMTTRNX", 8), nullptr);
  EXPECT_EQ(d.FindName("STMTTRN", 6), nullptr);
  EXPECT_EQ(d.FindName("", 0), nullptr);
  EXPECT_EQ(d.FindName("STMTTRN", 7)->id, 947u);
}

TEST(TagDictionary, SmallTableIndexOrder) {
  const TagPair pairs[] = {{1, "BB", 0}, {2, "A", 0}, {3, "AB", 0}, {4, "C", 0}, {5, "AAA", 0}};
  TagDictionary d(pairs, 5);
  const char* expected[] = {"A", "C", "AB", "BB", "AAA"};
  for (uint16_t i = 0; i < 5; ++i) EXPECT_STREQ(d.IndexAt(i)->name, expected[i]) << i;
  EXPECT_EQ(d.NameOf(9), nullptr);
  TagDictionary empty(pairs, 0);
  EXPECT_EQ(empty.NameOf(1), nullptr);
}

// A name given to two pairs reads back as the first of them, whichever way
// it is looked up; the later pair keeps its name for writing.
TEST(TagDictionary, ANameOfTwoPairsFindsTheFirst) {
  struct Case {
    const char* label;
    std::vector<TagPair> pairs;
    const char* name;
    uint32_t id;
    uint16_t indexed;
  };
  const Case cases[] = {
      {"two alone", {{1, "B", 0}, {2, "B", 0}}, "B", 1, 1},
      {"among others", {{1, "AA", 0}, {2, "C", 0}, {3, "AA", 0}, {4, "D", 0}, {5, "AA", 0}}, "AA", 1, 3},
      {"after a nameless pair", {{1, nullptr, 0}, {2, "XY", 0}, {3, "Z", 0}, {4, "XY", 0}}, "XY", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TagDictionary d(c.pairs.data(), uint16_t(c.pairs.size()));
    EXPECT_EQ(d.IndexCount(), c.indexed);
    const TagPair* found = d.FindName(c.name, uint32_t(std::strlen(c.name)));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, c.id);
    for (uint16_t i = 1; i < d.IndexCount(); ++i) EXPECT_STRNE(d.IndexAt(i - 1)->name, d.IndexAt(i)->name);
    EXPECT_STREQ(d.NameOf(c.pairs.back().id), c.pairs.back().name);
  }
}

TEST(SpecialChars, FindsTheFirstCharacterNeedingAnEntity) {
  struct Case { const char* text; int position; };
  const Case cases[] = {
      {"plain text", -1}, {"", -1}, {"a<b", 1}, {"x&y>z", 1}, {"say \"hi\"", 4},
      {"caf\xC8 & co", 3}, {"\x9F is below 160", -1}, {"\xA0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* found = FindSpecialChar(c.text);
    if (c.position < 0)
      EXPECT_EQ(found, nullptr);
    else
      EXPECT_EQ(found, c.text + c.position);
  }
  EXPECT_EQ(FindSpecialChar(nullptr), nullptr);
}

TEST(SpecialChars, EntityTexts) {
  EXPECT_STREQ(EntityText('<'), "lt");
  EXPECT_STREQ(EntityText('>'), "gt");
  EXPECT_STREQ(EntityText('&'), "amp");
  EXPECT_STREQ(EntityText('"'), "quot");
  EXPECT_STREQ(EntityText('\xC8'), "#200");
  EXPECT_STREQ(EntityText('\xFF'), "#255");
  EXPECT_EQ(EntityText('a'), nullptr);
  EXPECT_EQ(EntityText('\0'), nullptr);
}

}  // namespace
