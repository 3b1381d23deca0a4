/*
 * Builds small module files byte by byte and checks what the loader makes of them: files of
 * unknown form give no handle, and compiled resource files give access to their string tables. The
 * helpers write numbers low byte first, as resource files hold them. Texts that are missing or
 * damaged must come back empty without making the load fail.
 */
#include "foundation/DataModule.h"

#include <gtest/gtest.h>

#include <string>

#include "file_test_util.h"

namespace {

std::string U16(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }

// An entry without data; its header is 4 + 4 + 2 + 2 + 2 + 2 + 16 = 32 bytes, the header size it
// states.
const std::string kEmptyEntry = U32(0) + U32(32) + U16(0xFFFF) + U16(0) + U16(0xFFFF) + U16(0) +
                                std::string(16, '\0');

TEST(DataModule, FilesOfNoKnownFormLoadNothing) {
  std::string folder = filetest::ScratchFolder("datamodule");
  struct Case { const char* name; std::string bytes; };
  const Case cases[] = {
      {"empty", ""},
      {"text", "Some notes, not a module at all.\r\n"},
      {"indexed file", std::string("XPRF\0\1\x10\x0c\x0a\0\0\0\0\0\0\0", 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder + "\\module.bin";
    filetest::WriteBytes(path, c.bytes);
    DataModuleHandle m = DataModuleLoad(path.c_str());
    EXPECT_EQ(m, nullptr);
    // The handle is null here, so this also checks that freeing null is accepted.
    DataModuleFree(m);
  }
  EXPECT_EQ(DataModuleLoad((folder + "\\missing.dll").c_str()), nullptr);
}

#ifndef _WIN32
// A string-table entry of a compiled resource file, its data as given.
std::string StringBlock(uint16_t block, const std::string& data, uint32_t claimedSize) {
  // The stated size is separate from the data's real length, so that a case can claim more than
  // the file holds. Entries are padded to a multiple of 4 bytes.
  std::string e = U32(claimedSize) + U32(32) + U16(0xFFFF) + U16(6) + U16(0xFFFF) + U16(block) +
                  U32(0) + U16(0x1030) + U16(0x409) + U32(0) + U32(0) + data;
  while (e.size() % 4) e += '\0';
  return e;
}

// Ids 16..31: id 16 "Hi", id 17 empty, the rest missing.
std::string Texts() { return U16(2) + U16('H') + U16('i') + U16(0); }

TEST(DataModule, StringTablesOfACompiledResourceFile) {
  std::string folder = filetest::ScratchFolder("datamodule-res");
  struct Case { const char* name; std::string bytes; uint16_t id; const char* text; };
  // A block holds 16 texts and its number is id / 16 + 1: id 16 is the first text of block 2,
  // while id 1 belongs to block 1, which is absent.
  const Case cases[] = {
      {"text", kEmptyEntry + StringBlock(2, Texts(), 8), 16, "Hi"},
      {"empty text", kEmptyEntry + StringBlock(2, Texts(), 8), 17, ""},
      {"past the block's texts", kEmptyEntry + StringBlock(2, Texts(), 8), 20, ""},
      {"other block", kEmptyEntry + StringBlock(2, Texts(), 8), 1, ""},
      {"length past the data", kEmptyEntry + StringBlock(2, U16(50) + U16('H'), 4), 16, ""},
      {"data past the file", kEmptyEntry + StringBlock(2, Texts(), 4000), 16, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder + "\\module.res";
    filetest::WriteBytes(path, c.bytes);
    DataModuleHandle m = DataModuleLoad(path.c_str());
    ASSERT_NE(m, nullptr);
    // Filled beforehand, so that an empty result proves the call wrote the terminating zero.
    char buffer[8] = "junk";
    EXPECT_EQ(DataModuleLoadText(m, c.id, buffer, sizeof buffer),
              static_cast<int>(std::string(c.text).size()));
    EXPECT_STREQ(buffer, c.text);
    DataModuleFree(m);
  }
}
#endif

}  // namespace
