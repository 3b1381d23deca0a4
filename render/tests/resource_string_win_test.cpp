// String-table texts, mnemonic stripping, private-INI values and the clipboard.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "render/ResourceString.h"
#include "render/tests/RenderTestUtil.h"

RENDER_TEST_ENVIRONMENT();

namespace {

std::string IniPath(const char* name) { return std::string(TD_TEST_OUT) + "\\" + name; }

TextString T(const char* s) {
  StatusCode st = 0;
  return TextString(&st, s);
}

TEST(ResourceString, Load) {
  ResourceString s(uint16_t(300));
  EXPECT_STREQ(s.Text(), "255,0,128");
  EXPECT_EQ(s.Load(0xFFFF), 0);
  EXPECT_EQ(s.Length(), 0);
  EXPECT_EQ(s.Load(4321), 0);  // no entry: empty, not an error
  EXPECT_EQ(s.Length(), 0);
  StatusCode st = 0;
  ResourceString n(&st, int32_t(-42));
  EXPECT_STREQ(n.Text(), "-42");
  ResourceString copy = n;
  EXPECT_EQ(copy.ShareCount(), 2);
}

TEST(ResourceString, StripMnemonic) {
  struct { const char* in; const char* out; } cases[] = {
      {"&File", "File"}, {"Save && Exit", "Save & Exit"}, {"&A&B", "A&B"}, {"Total&", "Total&"}};
  for (const auto& c : cases) {
    StatusCode st = 0;
    ResourceString s(&st, c.in);
    EXPECT_EQ(s.StripMnemonic(), 0);
    EXPECT_STREQ(s.Text(), c.out) << c.in;
    CString framework(c.in);
    StripMnemonic(framework);
    EXPECT_STREQ(framework, c.out) << c.in;
  }
  StatusCode st = 0;
  ResourceString same(&st, "a&b");
  EXPECT_EQ(same.ReplaceFixedA(), 0);
  EXPECT_EQ(same.ReplaceFixedB(), 0);
  EXPECT_STREQ(same.Text(), "a&b");
}

TEST(ProfileString, ReadsDefaultsAndCuts) {
  std::string path = IniPath("profile.ini");
  std::remove(path.c_str());
  std::string longValue(300, 'v');
  ASSERT_TRUE(::WritePrivateProfileStringA("Main", "Long", longValue.c_str(), path.c_str()));
  ProfileString cut(T(path.c_str()), T("Main"), T("Long"), 0xFFFF);
  EXPECT_EQ(cut.Length(), 254);
  ProfileString missing(T(path.c_str()), T("Main"), T("Nothing"), 310);
  EXPECT_STREQ(missing.Text(), "default text");
  ProfileString empty(T(path.c_str()), T("Main"), T("Nothing"), 0xFFFF);
  EXPECT_EQ(empty.Length(), 0);
  // An empty file name is the program's INI file, string 9042.
  ProfileString program(TextString(), T("Main"), T("Key"), 0xFFFF);
  EXPECT_STREQ(program.FileName().Text(), "tdrender.ini");
}

TEST(ProfileString, WritesUnderCurrentOrNewNames) {
  std::string path = IniPath("write.ini");
  std::remove(path.c_str());
  ProfileString p(T(path.c_str()), T("Section1"), T("Key1"), 0xFFFF);
  p.AssignText("first");
  EXPECT_EQ(p.Write(0xFFFF, 0xFFFF), 1);
  char buf[64];
  ::GetPrivateProfileStringA("Section1", "Key1", "", buf, sizeof buf, path.c_str());
  EXPECT_STREQ(buf, "first");
  p.AssignText("second");
  EXPECT_EQ(p.Write(311, 312), 1);
  ::GetPrivateProfileStringA("Section2", "Key2", "", buf, sizeof buf, path.c_str());
  EXPECT_STREQ(buf, "second");
  EXPECT_STREQ(p.Key().Text(), "Key2");
  EXPECT_EQ(p.Reload(0xFFFF, 0xFFFF), 0);  // reads Section2/Key2 now
  EXPECT_STREQ(p.Text(), "second");
  EXPECT_EQ(p.Reload(311, 0xFFFF), 0);
  EXPECT_STREQ(p.Text(), "second");
}

TEST(ProfileString, Numbers) {
  ProfileString p(T(IniPath("n.ini").c_str()), T("S"), T("K"), 0xFFFF);
  EXPECT_EQ(p.SetU16(0x12345), 0x2345);
  EXPECT_STREQ(p.Text(), "9029");
  EXPECT_EQ(p.SetShort(0xFFFF), -1);
  EXPECT_STREQ(p.Text(), "-1");
  EXPECT_EQ(p.SetLong(-70000), -70000);
  EXPECT_EQ(p.SetInt(12), 12);
  p.AssignText("12abc");
  EXPECT_EQ(p.GetLong(), 12);
  p.AssignText("");
  EXPECT_EQ(p.GetLong(), 0);
  EXPECT_EQ(p.GetU16(), 0);
  EXPECT_EQ(p.GetShort(), 0);
}

TEST(ResourceString, Clipboard) {
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  ::CloseClipboard();
  StatusCode st = 0;
  ResourceString s(&st, "kept");
  EXPECT_EQ(s.PasteFromClipboard(), 25006);  // no text: unchanged
  EXPECT_STREQ(s.Text(), "kept");

  // Copying empties the clipboard first: no stale text of another format stays.
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HGLOBAL stale = ::GlobalAlloc(GMEM_MOVEABLE, 8);
  std::memcpy(::GlobalLock(stale), "stale", 6);
  ::GlobalUnlock(stale);
  ::SetClipboardData(CF_OEMTEXT, stale);
  ::CloseClipboard();
  ResourceString copy(&st, "Schedule C");
  ASSERT_EQ(copy.CopyToClipboard(), 0);
  ResourceString pasted;
  ASSERT_EQ(pasted.PasteFromClipboard(), 0);
  EXPECT_STREQ(pasted.Text(), "Schedule C");
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE oem = ::GetClipboardData(CF_OEMTEXT);
  std::string oemText = oem ? static_cast<const char*>(::GlobalLock(oem)) : "";
  if (oem) ::GlobalUnlock(oem);
  ::CloseClipboard();
  EXPECT_EQ(oemText.find("stale"), std::string::npos);

  // The clipboard held open by another thread: 25008 to copy (the memory
  // freed), 25006 to paste although text is there.
  HANDLE opened = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    HWND owner = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                   nullptr);
    ::OpenClipboard(owner);
    ::SetEvent(opened);
    ::WaitForSingleObject(release, 10000);
    ::CloseClipboard();
    ::DestroyWindow(owner);
  });
  ::WaitForSingleObject(opened, 10000);
  EXPECT_EQ(copy.CopyToClipboard(), 25008);
  ResourceString refused(&st, "unchanged");
  EXPECT_EQ(refused.PasteFromClipboard(), 25006);
  EXPECT_STREQ(refused.Text(), "unchanged");
  ::SetEvent(release);
  holder.join();
  ::CloseHandle(opened);
  ::CloseHandle(release);
}

}  // namespace
