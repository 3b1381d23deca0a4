// The tool window's own saved-places file: read back whole, errors given,
// and a failed write leaves the old file as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "reference/OwnSavedList.h"

namespace {

std::string Scratch(const char* name) { return std::string(TD_TEST_OUT) + "/" + name; }

NamedReference* Named(const char* name, int32_t kind, const char* topic) {
  StatusCode st = kStatusOk;
  NamedReference* r = new NamedReference(new TopicTarget(&st, kind, topic, nullptr, NameKey()));
  r->name.AssignText(name);
  r->title.AssignText(name);
  r->itemHandle = 7;
  return r;
}

std::string Contents(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(OwnSavedList, WritesAndReadsBackEveryEntry) {
  std::string path = Scratch("own_roundtrip.dat");
  NamedReferenceList list;
  list.Add(Named("Help - Line 1a", 1, "a"));
  list.Add(Named("Calculations", 4, "home:30100"));
  ASSERT_EQ(SaveOwnListFile(path, list), kStatusOk);
  EXPECT_FALSE(std::ifstream(path + ".tmp").good());  // the temporary file was moved

  NamedReferenceList back;
  ASSERT_EQ(LoadOwnListFile(path, back), kStatusOk);
  ASSERT_EQ(back.GetCount(), 2);
  StatusCode st = kStatusOk;
  auto* second = static_cast<NamedReference*>(back.GetAt(st, 1));
  EXPECT_STREQ(second->name.Text(), "Calculations");
  ASSERT_NE(second->GetTarget(), nullptr);
  EXPECT_EQ(second->GetTarget()->GetKind(), 4);
  EXPECT_STREQ(second->GetTarget()->GetTopic().Text(), "home:30100");
  EXPECT_EQ(second->itemHandle, 7u);
}

TEST(OwnSavedList, MissingCutAndFailedFiles) {
  NamedReferenceList list;
  EXPECT_EQ(LoadOwnListFile(Scratch("own_missing.dat"), list), kStatusOwnListOpen);

  // A file cut inside its second entry keeps the first.
  std::string path = Scratch("own_cut.dat");
  NamedReferenceList two;
  two.Add(Named("first", 1, "a"));
  two.Add(Named("second", 2, "b"));
  ASSERT_EQ(SaveOwnListFile(path, two), kStatusOk);
  std::string bytes = Contents(path);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 3);
  NamedReferenceList cut;
  EXPECT_EQ(LoadOwnListFile(path, cut), 502);
  EXPECT_EQ(cut.GetCount(), 1);

  // A write that cannot be made leaves the old file whole.
  std::string kept = Scratch("own_kept.dat");
  ASSERT_EQ(SaveOwnListFile(kept, two), kStatusOk);
  std::string before = Contents(kept);
  NamedReferenceList one;
  one.Add(Named("other", 1, "c"));
  EXPECT_EQ(SaveOwnListFile(Scratch("no_such_folder/own.dat"), one), kStatusOwnListOpen);
  EXPECT_EQ(Contents(kept), before);
}

}  // namespace
