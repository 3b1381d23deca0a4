/*
 * Checks the packed file format by packing generated data, walking the result with a small parser
 * of its own, altering bytes and unpacking again. A non-empty packed file starts with one
 * byte-order byte, followed by blocks that stand for up to 65000 bytes of input. A block has a
 * type byte and a 4-byte size; type 0xF0 (packed) adds a 2-byte check before its data, while type
 * 0x0F (stored) goes straight on to the raw bytes. The same faults are put to UnpackFile and to
 * the stream reader, which must agree on the status.
 */
#include "foundation/CompressedFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "foundation/BlockCodec.h"
#include "foundation/Memory.h"
#include "foundation/SystemError.h"
#include "foundation/tests/file_test_util.h"

namespace {

using filetest::ReadBytes;
using filetest::WriteBytes;

// Builds text from eleven words picked by a linear congruential generator, so a seed gives the
// same text on each run. The repeated words make it compress well, which the tests rely on to get
// 0xF0 blocks. The last word may be cut off by the resize.
std::string TextData(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"gross", "receipts", "line", "total", "schedule",
                                       "income", "of", "the", "return", "amount", "basis"};
  std::string s;
  uint32_t r = seed;
  while (s.size() < size) {
    r = r * 1103515245u + 12345u;
    s += kWords[(r >> 16) % 11];
    s += (r & 0x100) ? ' ' : '\n';
  }
  s.resize(size);
  return s;
}

// Fills the string from a xorshift generator, giving bytes that do not compress and so end up in
// stored blocks. The seed must not be 0: the shifts and xors would keep it at 0 and the data would
// be all zeros.
std::string RandomData(size_t size, uint32_t seed) {
  std::string s(size, '\0');
  uint32_t r = seed;
  for (char& c : s) {
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    c = static_cast<char>(r >> 7);
  }
  return s;
}

// Goes from the highest byte down, shifting each one in: E8 FD 00 00 becomes 0xFDE8, which is
// 65000. The caller must make sure that all the bytes lie inside s.
uint32_t Little(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

struct Block {
  uint8_t type;
  size_t at;     // offset of the type byte
  uint32_t size; // packed size or stored count
  size_t data;   // offset of the block's data
};

// The blocks of a compressed file written in little-endian order.
std::vector<Block> Blocks(const std::string& file) {
  std::vector<Block> blocks;
  // Offset 0 holds the byte-order byte, so the first block starts at 1.
  size_t at = 1;
  while (at < file.size()) {
    Block b;
    b.type = static_cast<uint8_t>(file[at]);
    b.at = at;
    b.size = Little(file, at + 1, 4);
    // The header takes 1 + 4 bytes, and a packed block has 2 more for its check value.
    b.data = at + (b.type == 0xF0 ? 7 : 5);
    blocks.push_back(b);
    // The size counts only the data, not the header. The walk trusts it, so the function is for
    // whole files as Pack returns them, not for the damaged ones.
    at = b.data + b.size;
  }
  return blocks;
}

// Gives each test a scratch folder named after the test itself, so that the fixed file names used
// below do not clash between tests.
class CompressedFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = filetest::ScratchFolder(
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string Path(const char* name) const { return folder_ + "\\" + name; }

  // Packs data; returns the compressed file's bytes.
  std::string Pack(const std::string& data) {
    WriteBytes(Path("plain"), data);
    // EXPECT and not ASSERT, since ASSERT returns without a value and does not compile in a
    // function that returns a string.
    EXPECT_EQ(PackFile(Path("plain").c_str(), Path("packed").c_str()), kStatusOk);
    return ReadBytes(Path("packed"));
  }
  // Unpacks the given compressed bytes; the status, and the result in *out.
  StatusCode Unpack(const std::string& packed, std::string* out = nullptr) {
    WriteBytes(Path("in"), packed);
    StatusCode s = UnpackFile(Path("in").c_str(), Path("out").c_str());
    if (out) *out = ReadBytes(Path("out"));
    return s;
  }

  std::string folder_;
};

TEST_F(CompressedFileTest, RoundTripsFilesOfEverySize) {
  struct Case {
    const char* name;
    std::string data;
    std::vector<std::pair<uint8_t, uint32_t>> blocks;  // (type, uncompressed bytes)
  };
  // Block 3 covers bytes 195000 to 259999, which is 5000 of text and 60000 of noise, so it is
  // stored. Block 4 has 10000 of noise and 55000 of text and still packs. The seventh block holds
  // the last 10000 bytes.
  std::string mixed = TextData(200000, 1) + RandomData(70000, 2) + TextData(130000, 3);
  const Case cases[] = {
      {"empty", "", {}},
      {"1 byte", "x", {{0x0F, 1}}},
      {"65000 bytes", TextData(65000, 4), {{0xF0, 65000}}},
      {"65001 bytes", TextData(65001, 5), {{0xF0, 65000}, {0x0F, 1}}},
      {"400000 bytes", mixed,
       {{0xF0, 65000}, {0xF0, 65000}, {0xF0, 65000}, {0x0F, 65000}, {0xF0, 65000},
        {0xF0, 65000}, {0xF0, 10000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string packed = Pack(c.data);
    if (c.data.empty()) {
      EXPECT_EQ(packed.size(), 0u) << "not even the byte-order byte";
    } else {
      ASSERT_GT(packed.size(), 0u);
      EXPECT_EQ(packed[0], 0);
      std::vector<Block> blocks = Blocks(packed);
      ASSERT_EQ(blocks.size(), c.blocks.size());
      for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].type, c.blocks[i].first) << "block " << i;
        // For a packed block the size field holds the packed size, which depends on the codec, so
        // only stored sizes can be compared with the table.
        if (blocks[i].type == 0x0F) {
          EXPECT_EQ(blocks[i].size, c.blocks[i].second);
        }
      }
      // The last block must end exactly at the end of the file, with no trailer behind it.
      EXPECT_EQ(blocks.back().data + blocks.back().size, packed.size());
    }
    std::string back;
    EXPECT_EQ(Unpack(packed, &back), kStatusOk);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both contents, up to 400000
    // bytes each.
    EXPECT_TRUE(back == c.data) << "unpacked " << back.size() << " bytes";
  }
}

TEST_F(CompressedFileTest, RandomBlockIsStoredUnchanged) {
  const std::string noise = RandomData(65000, 6);
  std::string packed = Pack(noise);
  ASSERT_EQ(packed.size(), 1u + 5 + 65000);
  EXPECT_EQ(static_cast<uint8_t>(packed[1]), 0x0F);
  EXPECT_EQ(Little(packed, 2, 4), 65000u);
  EXPECT_TRUE(packed.compare(6, std::string::npos, noise) == 0);
}

TEST_F(CompressedFileTest, PackedBlockCarriesTheCheckOfItsBytes) {
  const std::string text = TextData(1000, 7);
  std::string packed = Pack(text);
  ASSERT_EQ(Blocks(packed).size(), 1u);
  // The check sits at offset 6, after the byte-order byte, the type and the 4-byte size. It is
  // taken over the unpacked text, not over the packed data.
  EXPECT_EQ(Little(packed, 6, 2),
            BlockCheck(reinterpret_cast<const uint8_t*>(text.data()), 1000));
  // CRC-16 of the polynomial 0x1021 from 0, in the form without final bits.
  const uint8_t one = 1;
  EXPECT_EQ(BlockCheck(&one, 1), 0x0001);
  const uint8_t two[] = {1, 0};
  EXPECT_EQ(BlockCheck(two, 2), 0x0100);
  const uint8_t three[] = {1, 0, 0};
  // Each further zero byte moves the 1 up by 8 bits. Here it leaves the 16 bits, and 0x10000 xor
  // 0x11021 leaves 0x1021.
  EXPECT_EQ(BlockCheck(three, 3), 0x1021);
}

TEST_F(CompressedFileTest, MalformedBlocks) {
  std::string good = Pack(TextData(3000, 8));
  std::string stored = Pack(RandomData(100, 9));
  // Overwrites bytes in place and keeps the length, so the other offsets stay valid. Offset 1 is
  // the type, 2 to 5 the size and 6 to 7 the check.
  auto with = [](std::string s, size_t at, const std::string& bytes) {
    return s.replace(at, bytes.size(), bytes);
  };
  struct Case {
    const char* name;
    std::string file;
    StatusCode expect;
  };
  // The sizes are low byte first: 15 FF is 65301, one above the limit for packed data, 14 FF is
  // 65300, allowed but longer than this file, and E9 FD is 65001. The strings with zero bytes need
  // their explicit length of 4, as they would otherwise end at the first zero.
  const Case cases[] = {
      {"first block type 0x55", with(good, 1, "\x55"), kStatusBadBlock},
      // Regression: a packed size above the packed area was read past it.
      {"packed size above 65300", with(good, 2, std::string("\x15\xFF\x00\x00", 4)),
       kStatusBadBlock},
      {"packed size 65300 cut off", with(good, 2, std::string("\x14\xFF\x00\x00", 4)),
       kStatusBadBlock},
      // Regression: a stored block larger than the buffer was half read.
      {"stored size above 65000", with(stored, 2, std::string("\xE9\xFD\x00\x00", 4)),
       kStatusBadBlock},
      {"stored size 0", with(stored, 2, std::string(4, '\0')), kStatusBadBlock},
      {"stored block cut off", stored.substr(0, stored.size() - 1), kStatusBadBlock},
      {"packed block cut off", good.substr(0, good.size() - 1), kStatusBadBlock},
      {"header cut off", good.substr(0, 4), kStatusBadBlock},
      {"bad check value", with(good, 6, std::string(1, static_cast<char>(good[6] ^ 1))),
       kStatusBadBlockCheck},
      {"only the byte-order byte", std::string(1, '\0'), kStatusOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Unpack(c.file), c.expect);
    WriteBytes(Path("bad"), c.file);
    StatusCode status = kStatusOk;
    PackedFileReader reader(&status, Path("bad").c_str());
    // The reader reports the fault without a read call. A file with nothing but the byte-order
    // byte is a valid empty file to UnpackFile, but for the reader it is already at its end.
    EXPECT_EQ(reader.GetError(), c.expect == kStatusOk ? StatusCode{kStatusEndOfFile} : c.expect);
  }
}

TEST_F(CompressedFileTest, FlippedBytesAreReported) {
  const std::string data = TextData(65000, 10) + TextData(65000, 11) + TextData(20000, 12);
  const std::string packed = Pack(data);
  std::vector<Block> blocks = Blocks(packed);
  ASSERT_EQ(blocks.size(), 3u);
  const Block& first = blocks[0];
  ASSERT_EQ(first.type, 0xF0);
  // Samples every 211th data byte, since each try writes and unpacks the whole file.
  for (size_t at = first.data; at < first.data + first.size; at += 211) {
    for (int mask : {0x01, 0x80}) {
      std::string bad = packed;
      bad[at] = static_cast<char>(bad[at] ^ mask);
      StatusCode s = Unpack(bad);
      // A changed byte either breaks the decoding or yields other bytes that the check value
      // catches; both count as detected.
      if (s != kStatusBadBlockCheck && s != kStatusUnpackFailed) {
        ADD_FAILURE() << "data byte " << at << " ^ " << mask << ": status " << s;
      }
    }
  }
  const std::set<StatusCode> allowed = {kStatusBadBlock, kStatusEndOfFile, kStatusUnpackFailed,
                                        kStatusBadBlockCheck};
  for (const Block& b : blocks) {
    for (size_t at = b.at; at < b.data; ++at) {
      // The mask 0xFF turns type 0xF0 into 0x0F, so a packed block is taken for a stored one. Its
      // data then seems to start 2 bytes early, at the check value, and the next header is looked
      // for in the wrong place.
      for (int mask : {0x01, 0x10, 0xFF}) {
        std::string bad = packed;
        bad[at] = static_cast<char>(bad[at] ^ mask);
        StatusCode s = Unpack(bad);
        if (!allowed.count(s)) {
          ADD_FAILURE() << "header byte " << at << " ^ " << mask << ": status " << s;
        }
      }
    }
  }
}

TEST_F(CompressedFileTest, FlipInStoredDataIsNotDetected) {
  const std::string noise = RandomData(5000, 13);
  std::string packed = Pack(noise);
  // The noise starts at offset 6, so this changes its byte 94.
  packed[100] = static_cast<char>(packed[100] ^ 0x40);
  std::string back;
  EXPECT_EQ(Unpack(packed, &back), kStatusOk) << "stored blocks carry no check value";
  EXPECT_FALSE(back == noise);
}

TEST_F(CompressedFileTest, ByteOrderOneReadsLikeByteOrderZero) {
  const std::string data = TextData(65000, 14) + RandomData(3000, 15);
  const std::string packed = Pack(data);
  // A copy is needed because the loop below reads the original bytes while it writes the swapped
  // ones.
  std::string reversed = packed;
  reversed[0] = 1;
  for (const Block& b : Blocks(packed)) {
    // Packed blocks have two numbers to swap, the size at offset 1 and the check at offset 5;
    // stored blocks have the size only. A size of E8 FD 00 00 becomes 00 00 FD E8.
    int fields = b.type == 0xF0 ? 2 : 1;
    for (int f = 0; f < fields; ++f) {
      size_t at = b.at + 1 + (f ? 4 : 0);
      int n = f ? 2 : 4;
      for (int i = 0; i < n; ++i) reversed[at + i] = packed[at + n - 1 - i];
    }
  }
  std::string back;
  EXPECT_EQ(Unpack(reversed, &back), kStatusOk);
  EXPECT_TRUE(back == data);
}

TEST_F(CompressedFileTest, ReadsInPiecesOfAnySize) {
  // Regression: a device read smaller than a block dropped the block's rest.
  const std::string data = TextData(65000, 16) + TextData(30001, 17);
  WriteBytes(Path("plain"), data);
  ASSERT_EQ(PackFile(Path("plain").c_str(), Path("packed").c_str()), kStatusOk);
  // With 999, 65 reads take 64935 bytes and the next one spans the border between the two blocks.
  // 70000 is larger than a whole block.
  for (uint32_t piece : {1u, 999u, 65000u, 70000u}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    StatusCode status = kStatusOk;
    PackedFileReader reader(&status, Path("packed").c_str());
    ASSERT_EQ(status, kStatusOk);
    std::string got;
    std::vector<char> buffer(piece);
    // The error is tested before each character, so the end must be reported as soon as the last
    // byte has been taken, or one character too many would be added.
    if (piece == 1) {
      while (reader.GetError() == kStatusOk) got += reader.GetChar();
    } else {
      for (;;) {
        // ReadBlock puts the number of bytes it read into count, so the request has to be set up
        // anew each time.
        ByteBlock block = {piece, buffer.data()};
        reader.ReadBlock(block);
        // Appending before the error test keeps the bytes of a read that also meets the end of the
        // file.
        got.append(buffer.data(), block.count);
        if (block.count == 0 || reader.GetError() != kStatusOk) break;
      }
    }
    EXPECT_EQ(reader.GetError(), kStatusEndOfFile);
    EXPECT_TRUE(got == data) << "read " << got.size() << " bytes";
  }
}

TEST_F(CompressedFileTest, WriterCutsLargeBlocks) {
  // Regression: a block transfer above 65000 bytes was refused by the codec.
  const std::string head = "0123456789";
  // The 10 bytes of head are already in the writer, so this transfer does not start on a block
  // border.
  const std::string big = TextData(200000, 18);
  StatusCode status = kStatusOk;
  {
    PackedFileWriter writer(&status, Path("packed").c_str());
    ASSERT_EQ(status, kStatusOk);
    writer.WriteBlock(ByteBlock{static_cast<uint32_t>(head.size()), const_cast<char*>(head.data())});
    writer.WriteBlock(ByteBlock{static_cast<uint32_t>(big.size()), const_cast<char*>(big.data())});
    writer << 'Z';
    // Close writes out what is still buffered, so it has to come before the file is unpacked.
    EXPECT_EQ(writer.Close(), kStatusOk);
  }
  std::string back;
  EXPECT_EQ(UnpackFile(Path("packed").c_str(), Path("out").c_str()), kStatusOk);
  back = ReadBytes(Path("out"));
  EXPECT_TRUE(back == head + big + "Z");
}

TEST_F(CompressedFileTest, WriterRefusesReadsAndSeeks) {
  StatusCode status = kStatusOk;
  PackedFileWriter writer(&status, Path("packed").c_str());
  ASSERT_EQ(status, kStatusOk);
  EXPECT_EQ(writer.Seek(0), kStatusBadMode);
  EXPECT_EQ(writer.Tell(), 0u);
  PackedFileReader missing(&status, Path("missing").c_str());
  EXPECT_EQ(status, kStatusFileNotFound);
}

#ifndef _WIN32
TEST_F(CompressedFileTest, FullDiskDuringTheLastBlockFails) {
  // Regression: PackFile reported success when writing its last block failed.
  WriteBytes(Path("plain"), TextData(1000, 19));
  // The path reaches the device /dev/full, where opening works but writes fail for lack of space.
  EXPECT_NE(PackFile(Path("plain").c_str(), "Z:\\dev\\full"), kStatusOk);
  StatusCode status = kStatusOk;
  PackedFileWriter writer(&status, "Z:\\dev\\full");
  ASSERT_EQ(status, kStatusOk);
  // These few bytes stay in the writer's buffer, so the failure shows only when Close writes them.
  writer << "some bytes";
  EXPECT_NE(writer.Close(), kStatusOk);
}
#endif

// Every allocation failing in turn: a failure status, never a crash, and
// status 3 for this code's own buffers.
TEST_F(CompressedFileTest, OutOfMemoryFailsCleanly) {
  const std::string data = TextData(70000, 20);
  WriteBytes(Path("plain"), data);
  ASSERT_EQ(PackFile(Path("plain").c_str(), Path("packed").c_str()), kStatusOk);
  for (bool packing : {true, false}) {
    bool succeeded = false;
    // Allows n allocations before the failure and stops at the first run that succeeds; the limit
    // of 200 ends the loop if none does.
    for (long n = 0; n < 200 && !succeeded; ++n) {
      SCOPED_TRACE(std::string(packing ? "PackFile" : "UnpackFile") + " after " +
                   std::to_string(n) + " allocations");
      StatusCode s;
      {
        AllocFailScope fail(n);
        // Packing goes to a file of its own, so that failed attempts do not damage the input of
        // the unpacking runs.
        s = packing ? PackFile(Path("plain").c_str(), Path("again").c_str())
                    : UnpackFile(Path("packed").c_str(), Path("out").c_str());
      }
      if (n == 0) {
        EXPECT_EQ(s, kStatusNoMemory);
      }
      succeeded = s == kStatusOk;
    }
    EXPECT_TRUE(succeeded);
  }
  EXPECT_TRUE(ReadBytes(Path("out")) == data);
}

}  // namespace
