/*
 * Exercises the settings component through a save and reload, a hand-built version 1 body and a
 * null file, then checks TextString::ReadFrom against a false length. The round trip writes
 * through both the object and the static setters, then reads from the reloaded file alone, so a
 * value left only in memory would fail.
 */
#include <gtest/gtest.h>

#include "document/SettingsComponent.h"
#include "document/tests/ComponentFixture.h"

namespace {

TEST(SettingsComponent, RoundTripsEveryField) {
  DocFixture fx(ScratchPath());
  StatusCode st = kStatusOk;
  SettingsComponent10005* s = SettingsComponent10005::GetOrCreate(st, fx.file);
  ASSERT_EQ(st, kStatusOk);
  // A second call must hand back the same object, not add another component to the file.
  EXPECT_EQ(SettingsComponent10005::GetOrCreate(st, fx.file), s);
  s->SetMode(3);
  ASSERT_EQ(s->SetName("Payables"), kStatusOk);
  SettingsComponent10005::SetFirstValue(-5, fx.file);
  SettingsComponent10005::SetSecondValue(700, fx.file);
  Reloaded back(fx);
  ASSERT_EQ(back.loadStatus, kStatusOk);
  DocumentFile* f = back.to.file;
  EXPECT_EQ(SettingsComponent10005::GetMode(f), 3u);
  TextString name;
  SettingsComponent10005::GetName(name, f);
  EXPECT_STREQ(name.Text(), "Payables");
  EXPECT_EQ(SettingsComponent10005::GetFirstValue(f), -5);
  EXPECT_EQ(SettingsComponent10005::GetSecondValue(f), 700);
  EXPECT_EQ(SettingsComponent10005::Find(f)->GetVersion(), 2);
}

TEST(SettingsComponent, VersionOneKeepsItsVersionAndTheSecondDefault) {
  DocFixture fx(ScratchPath());
  // Big-endian words: version 1, then 0 and 2 as one 32-bit text length, then "AB", mode 2 and
  // first value 9. The body ends there, so the second value has to come from its default, 1.
  std::vector<uint8_t> body = Be16({1, 0, 2});
  body.push_back('A');
  body.push_back('B');
  std::vector<uint8_t> rest = Be16({2, 9});
  body.insert(body.end(), rest.begin(), rest.end());
  std::vector<uint8_t> image = ImageWithComponents(ComponentBlock({ComponentRecord("SettingsComponent10005", body)}));
  ASSERT_EQ(fx.file->ParseImage(image.data(), image.size(), true), kStatusOk);
  SettingsComponent10005* s = SettingsComponent10005::Find(fx.file);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetVersion(), 1);
  EXPECT_STREQ(s->Name().Text(), "AB");
  EXPECT_EQ(s->Mode(), 2u);
  EXPECT_EQ(s->FirstValue(), 9);
  EXPECT_EQ(s->SecondValue(), 1);
  ByteWriter out;
  s->Write(out);
  // The body read had 12 bytes; 14 are expected here, two more for the second value.
  EXPECT_EQ(out.Size(), 2u + 4 + 2 + 2 + 2 + 2);
}

TEST(SettingsComponent, WithoutAComponentAnswersTheDefaults) {
  EXPECT_EQ(SettingsComponent10005::GetMode(nullptr), 0u);
  TextString name;
  SettingsComponent10005::GetName(name, nullptr);
  EXPECT_STREQ(name.Text(), kSettingsDefaultName);
  StatusCode st = kStatusOk;
  EXPECT_EQ(SettingsComponent10005::GetOrCreate(st, nullptr), nullptr);
  // Unlike the getters, which fall back to defaults, creation needs a file and reports its absence
  // through st.
  EXPECT_EQ(st, 10250);
}

TEST(TextStringInBytes, ALengthPastTheDataIsRefusedBeforeTheTextGrows) {
  ByteWriter w;
  TextString t;
  t.AssignText("abc");
  t.WriteTo(w);
  TextString back;
  ByteReader r(w.Data(), w.Size());
  EXPECT_EQ(back.ReadFrom(r), kStatusOk);
  EXPECT_STREQ(back.Text(), "abc");
  // The length field claims 0xFFFFFFF0 bytes while two follow. The string still holds "abc" from
  // the read before, so the empty result also shows that a refused read drops the old text.
  const uint8_t huge[6] = {0xFF, 0xFF, 0xFF, 0xF0, 'x', 'y'};
  ByteReader h(huge, sizeof huge);
  EXPECT_EQ(back.ReadFrom(h), kStatusTextShort);
  EXPECT_STREQ(back.Text(), "");
}

}  // namespace
