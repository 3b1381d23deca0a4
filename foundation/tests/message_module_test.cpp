/*
 * Exercises MessageModule against two kinds of file: a text module, which serves numbered texts
 * with an optional argument, and an indexed file, which serves items found by a pair of numbers.
 * The fixture writes a small indexed file before each test and afterwards checks that closing the
 * unused files empties the registry. The tests cover each form by itself, then one object moved
 * between the two, then a shortage of memory while a text loads.
 */
#include "foundation/MessageModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/Memory.h"
#include "foundation/OpenFileRegistry.h"
#include "foundation/TextString.h"
#include "file_test_util.h"

namespace {

// The test texts (tests/data/test_messages.rc): a DLL in the Win32 build, the
// compiled resource file natively.
std::string TextModulePath() {
#ifdef TD_TEST_MESSAGE_MODULE
  return TD_TEST_MESSAGE_MODULE;
#else
  return filetest::WindowsForm(TD_TEST_DATA) + "\\test_messages.res";
#endif
}

FilePath PathOf(const std::string& text) {
  StatusCode s = kStatusOk;
  FilePath p(&s, text.c_str());
  EXPECT_EQ(s, kStatusOk);
  return p;
}

std::string Loaded(const MessageModule& m, uint16_t id, const char* argument = nullptr) {
  std::unique_ptr<TextString> text(m.LoadText(id, argument));
  return text ? std::string(text->Text()) : std::string("<none>");
}

class MessageModuleTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = filetest::ScratchFolder("messages");
    indexed_ = folder_ + "\\items.res";
    // One item (5, 6) holding "data".
    filetest::WriteBytes(indexed_, std::string("XPRF\0\1\x10\x0c\x0a\0\1\0\1\0\0\0", 16) +
                                       std::string("\5\0\6\0\x1c\0\0\0\x0e\0\0\0", 12) +
                                       std::string("\x0e\0\0\0\4\0\0\0\0\0data", 14));
  }
  // Runs after the modules local to the test body are destroyed, so no indexed file should have a
  // user left. A count above 0 means that a reference was not given back.
  void TearDown() override {
    EXPECT_EQ(MessageModule::CloseUnusedFiles(), kStatusOk);
    EXPECT_EQ(OpenFileRegistry::Count(), 0);
  }

  std::string folder_;
  std::string indexed_;
};

TEST_F(MessageModuleTest, TextsComeFromTheTextModule) {
  StatusCode s = kStatusOk;
  MessageModule m(&s, PathOf(TextModulePath()));
  ASSERT_EQ(s, kStatusOk);
  // A loaded text module shows in the handle alone; IsOpen stays false.
  EXPECT_NE(m.DllHandle(), nullptr);
  EXPECT_FALSE(m.IsOpen());

  struct Case { uint16_t id; const char* argument; std::string text; };
  // Without an argument the %1 marks stay in the text; with one, each mark is replaced. An id that
  // has no text gives an empty string, not null.
  const Case cases[] = {
      {100, nullptr, "Plain message"},
      {101, nullptr, "Copy %1 of form %1 (%1)"},
      {101, "12", "Copy 12 of form 12 (12)"},
      {102, "x", "No placeholder here"},
      {4000, nullptr, "Other block"},
      {999, nullptr, ""},
      {999, "x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + (c.argument ? std::string(" with ") + c.argument : ""));
    EXPECT_EQ(Loaded(m, c.id, c.argument), c.text);
  }
  // The 300-character text is cut to 254.
  std::string longText = Loaded(m, 103);
  ASSERT_EQ(longText.size(), 254u);
  // The text repeats A to Z. The last character kept, at 253 = 9 * 26 + 19, is therefore 'T'.
  for (size_t i = 0; i < longText.size(); ++i) ASSERT_EQ(longText[i], 'A' + static_cast<int>(i % 26));

  // No indexed file behind a text module.
  MemoryBlock block;
  EXPECT_EQ(m.ReadItem(block, 5, 6), kStatusHandleNotOpen);
  EXPECT_FALSE(m.HasItem(5, 6));
}

TEST_F(MessageModuleTest, ItemsComeFromAnIndexedFile) {
  StatusCode s = kStatusOk;
  MessageModule m(&s, PathOf(indexed_));
  ASSERT_EQ(s, kStatusOk);
  EXPECT_EQ(m.DllHandle(), nullptr);
  EXPECT_TRUE(m.HasItem(5, 6));
  EXPECT_FALSE(m.HasItem(5, 7));
  MemoryBlock block;
  ASSERT_EQ(m.ReadItem(block, 5, 6), kStatusOk);
  // The size is that of the data alone, without the 10-byte head stored in front of it.
  ASSERT_EQ(block.Size(), 4u);
  EXPECT_EQ(std::string(static_cast<const char*>(block.Lock()), 4), "data");
  block.Unlock();
  EXPECT_EQ(m.ReadItem(block, 5, 7), kStatusIndexKeyNotFound);
  // Without a text module there are no texts.
  EXPECT_EQ(Loaded(m, 100), "<none>");
}

TEST_F(MessageModuleTest, OpeningMovesBetweenPaths) {
  // A module that was never opened still answers: no text and no item.
  MessageModule m;
  EXPECT_EQ(Loaded(m, 100), "<none>");
  EXPECT_FALSE(m.HasItem(5, 6));

  // A missing file opens neither form.
  EXPECT_EQ(m.Open(PathOf(folder_ + "\\missing.dll")), kStatusFileNotFound);
  EXPECT_EQ(m.DllHandle(), nullptr);
  EXPECT_FALSE(m.IsOpen());

  // A file of neither form keeps the indexed file's status.
  std::string text = folder_ + "\\notes.txt";
  filetest::WriteBytes(text, "just some text, long enough for a header\r\n");
  EXPECT_EQ(m.Open(PathOf(text)), kStatusBadResourceFile);
  EXPECT_EQ(m.DllHandle(), nullptr);
  EXPECT_FALSE(m.IsOpen());
  // Five bytes cannot fill the 16-byte header, so the status is end of file and not a bad format.
  filetest::WriteBytes(text, "short");
  EXPECT_EQ(m.Open(PathOf(text)), kStatusEndOfFile);

  ASSERT_EQ(m.Open(PathOf(indexed_)), kStatusOk);
  // Borrowed, and kept to tell whether opening the same path again reuses the object and leaves
  // its reference count at 1.
  IndexedFile* file = m.File();
  ASSERT_NE(file, nullptr);
  // The same path again keeps the open file.
  ASSERT_EQ(m.Open(PathOf(indexed_)), kStatusOk);
  EXPECT_EQ(m.File(), file);
  EXPECT_EQ(file->ReferenceCount(), 1);

  // Re-pointed at the text module, the indexed file is released to the
  // registry, which keeps it open for later users.
  ASSERT_EQ(m.Open(PathOf(TextModulePath())), kStatusOk);
  EXPECT_FALSE(m.IsOpen());
  // Reading through the old pointer works because the registry still holds the file at count 0. It
  // goes when TearDown closes the unused files.
  EXPECT_EQ(file->ReferenceCount(), 0);
  EXPECT_EQ(OpenFileRegistry::Count(), 1);
  DataModuleHandle module = m.DllHandle();
  ASSERT_NE(module, nullptr);
  // The unchanged handle shows that the module is not loaded a second time for the same path.
  ASSERT_EQ(m.Open(PathOf(TextModulePath())), kStatusOk);
  EXPECT_EQ(m.DllHandle(), module);
  EXPECT_EQ(Loaded(m, 100), "Plain message");
  EXPECT_TRUE(m.Path().Equals(PathOf(TextModulePath())));

  m.Close();
  EXPECT_EQ(m.DllHandle(), nullptr);
  EXPECT_EQ(Loaded(m, 100), "<none>");
}

TEST_F(MessageModuleTest, OutOfMemoryWhileLoadingText) {
  StatusCode s = kStatusOk;
  MessageModule m(&s, PathOf(TextModulePath()));
  ASSERT_EQ(s, kStatusOk);
  {
    AllocFailScope fail(0);
    EXPECT_EQ(m.LoadText(100), nullptr);
  }
  // The string for the replaced text cannot be had: the text comes unreplaced.
  bool sawUnreplaced = false;
  // Each round moves the point of failure further along the allocations. A null text is accepted,
  // and so is a text left wholly unreplaced or wholly replaced; a half-replaced one is not. At
  // least one of the eight rounds must hit the unreplaced case.
  for (long n = 0; n < 8; ++n) {
    std::unique_ptr<TextString> text;
    {
      AllocFailScope fail(n);
      text.reset(m.LoadText(101, "9"));
    }
    if (text && std::string(text->Text()) == "Copy %1 of form %1 (%1)") sawUnreplaced = true;
    if (text) {
      std::string t = text->Text();
      EXPECT_TRUE(t == "Copy %1 of form %1 (%1)" || t == "Copy 9 of form 9 (9)") << n << ": " << t;
    }
  }
  EXPECT_TRUE(sawUnreplaced);
}

#ifdef TD_PROGRAM_MESSAGE_MODULE
TEST_F(MessageModuleTest, TheProgramMessageModuleLoadsAsData) {
  StatusCode s = kStatusOk;
  MessageModule m(&s, PathOf(TD_PROGRAM_MESSAGE_MODULE));
  EXPECT_EQ(s, kStatusOk);
  EXPECT_NE(m.DllHandle(), nullptr);
}
#endif

}  // namespace
