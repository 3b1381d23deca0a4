#include "foundation/BinaryArchive.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/SystemError.h"
#include "file_test_util.h"

namespace {

constexpr uint32_t kBinaryIn = StreamBase::kBinary | StreamBase::kReadable;
constexpr uint32_t kBinaryOut = StreamBase::kBinary | StreamBase::kWritable;

using filetest::Hex;

// Bytes that a value written through an archive of the given byte order gives.
template <typename T>
std::string Through(uint16_t byteOrder, T value) {
  char buffer[16];
  StreamBase stream(buffer, sizeof buffer, kBinaryOut);
  StatusCode status = kStatusOk;
  BinaryArchive archive(&status, &stream, byteOrder);
  EXPECT_EQ(status, kStatusOk);
  archive << value;
  EXPECT_EQ(archive.Status(), kStatusOk);
  return Hex(buffer, stream.Tell());
}

template <typename T>
T ReadBack(uint16_t byteOrder, const char* bytes, uint32_t n) {
  StreamBase stream(const_cast<char*>(bytes), n, kBinaryIn);
  StatusCode status = kStatusOk;
  BinaryArchive archive(&status, &stream, byteOrder);
  T value{};
  archive >> value;
  return value;
}

TEST(BinaryArchive, ByteOrderOnTheMedium) {
  struct Case { uint16_t order; const char* ulong; const char* ushort; };
  const Case cases[] = {
      {0, "11 22 33 44", "12 34"},
      {1, "44 33 22 11", "34 12"},
      {2, "11 22 33 44", "12 34"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    EXPECT_EQ(Through(c.order, 0x11223344UL), c.ulong);
    EXPECT_EQ(Through(c.order, 0x11223344u), c.ulong);
    EXPECT_EQ(Through(c.order, 0x11223344L), c.ulong);
    EXPECT_EQ(Through(c.order, static_cast<unsigned short>(0x1234)), c.ushort);
    EXPECT_EQ(Through(c.order, static_cast<short>(0x1234)), c.ushort);
    EXPECT_EQ(Through(c.order, 1.0f), "3F 80 00 00") << "floats are never reversed";
    EXPECT_EQ(Through(c.order, 2.0), "40 00 00 00 00 00 00 00");
    EXPECT_EQ(Through(c.order, 'A'), "41");
  }
  StreamBase none(nullptr, 0, kBinaryOut);
  StatusCode status = kStatusOk;
  BinaryArchive archive(&status, &none, 2);
  EXPECT_EQ(archive.ByteOrder(), 0);
  archive.SetByteOrder(1);
  EXPECT_EQ(archive.ByteOrder(), 1);
}

TEST(BinaryArchive, MinusTwoInEitherOrder) {
  EXPECT_EQ(Through(1, -2), "FE FF FF FF");
  const char little[] = {'\xFE', '\xFF', '\xFF', '\xFF'};
  EXPECT_EQ(ReadBack<int>(1, little, 4), -2);
  EXPECT_NE(ReadBack<int>(0, little, 4), -2);
  EXPECT_EQ(ReadBack<int>(0, little, 4), static_cast<int>(0xFEFFFFFF));
  const char big[] = {'\xFF', '\xFE'};
  EXPECT_EQ(ReadBack<short>(0, big, 2), -2);
  EXPECT_EQ(ReadBack<short>(1, big, 2), static_cast<short>(0xFEFF));
}

// The last value of a file, whose read sets the end of input at once, used
// to skip the byte-order hook.
TEST(BinaryArchive, LastValueOfTheInputIsReversedToo) {
  const char bytes[] = {'\x44', '\x33', '\x22', '\x11'};
  StreamBase stream(const_cast<char*>(bytes), 4, kBinaryIn);
  StatusCode status = kStatusOk;
  BinaryArchive archive(&status, &stream, 1);
  unsigned long value = 0;
  archive >> value;
  EXPECT_EQ(value, 0x11223344UL);
  EXPECT_EQ(archive.Status(), kStatusEndOfFile);
}

TEST(BinaryArchive, AfterAnInputErrorTheTargetIsLeftAlone) {
  const char bytes[] = {'\x01', '\x02'};
  StreamBase stream(const_cast<char*>(bytes), 2, kBinaryIn);
  StatusCode status = kStatusOk;
  BinaryArchive archive(&status, &stream, 1);
  long value = 77;
  archive >> value;
  EXPECT_EQ(value, 77);
  EXPECT_EQ(archive.Status(), kStatusEndOfFile);
}

TEST(BinaryArchive, BlocksAndTextPassUnchanged) {
  char buffer[16];
  StreamBase out(buffer, sizeof buffer, kBinaryOut);
  StatusCode status = kStatusOk;
  BinaryArchive archive(&status, &out, 1);
  char block[] = {1, 2, 3, 4};
  archive.WriteBlock(ByteBlock{4, block});
  archive << "ab";
  EXPECT_EQ(Hex(buffer, out.Tell()), "01 02 03 04 61 62");

  StreamBase in(buffer, out.Tell(), kBinaryIn);
  BinaryArchive reader(&status, &in, 1);
  char back[4] = {};
  ByteBlock readBlock{4, back};
  reader.ReadBlock(readBlock);
  EXPECT_EQ(readBlock.count, 4u);
  EXPECT_EQ(Hex(back, 4), "01 02 03 04");
  EXPECT_EQ(reader.HookStatus(), kStatusOk);
}

TEST(ArchiveBase, AttachAndStatusWithoutAStream) {
  char buffer[4];
  StreamBase text(buffer, sizeof buffer, StreamBase::kText | StreamBase::kWritable);
  StatusCode status = kStatusOk;
  ArchiveBase archive(&status, &text);
  EXPECT_EQ(status, kStatusNotBinary);
  EXPECT_FALSE(archive.HasStream());
  EXPECT_EQ(archive.Status(), kStatusNoStream);
  EXPECT_EQ(archive.StatusAlias(), kStatusNoStream);
  EXPECT_EQ(archive.SeekStream(0), kStatusNoStream);
  EXPECT_EQ(archive.TellStream(), 0u);
  EXPECT_EQ(archive.StreamFlags(), 0u);
  archive << 5L;
  long value = 3;
  archive >> value;
  EXPECT_EQ(value, 3);

  StreamBase binary(buffer, sizeof buffer, kBinaryOut);
  StatusCode failed = kStatusFileNotFound;
  archive.Attach(&failed, &binary);
  EXPECT_FALSE(archive.HasStream()) << "a failed status attaches nothing";
  status = kStatusOk;
  archive.Attach(&status, &binary);
  EXPECT_EQ(status, kStatusOk);
  EXPECT_TRUE(archive.HasStream());
  EXPECT_EQ(archive.Stream(), &binary);
  EXPECT_EQ(archive.StreamFlags() & StreamBase::kBinary, StreamBase::kBinary);
  EXPECT_EQ(archive.ByteOrder(), 0);
  archive << static_cast<short>(0x1234);
  EXPECT_EQ(Hex(buffer, binary.Tell()), "12 34");
}

TEST(BinaryArchive, FileRoundTripInBothOrders) {
  std::string folder = filetest::ScratchFolder("archives");
  for (uint16_t order : {0, 1}) {
    SCOPED_TRACE(order);
    std::string path = folder + "\\ORDER" + std::to_string(order) + ".DAT";
    {
      StatusCode status = kStatusOk;
      FileOutputStream out(&status, path.c_str(), kBinaryOut);
      BinaryArchive archive(&status, &out, order);
      ASSERT_EQ(status, kStatusOk);
      archive << static_cast<short>(-300) << 70000u << -2 << 2.5 << 0.5f << 'z';
      EXPECT_EQ(out.Close(), kStatusOk);
    }
    StatusCode status = kStatusOk;
    FileInputStream in(&status, path.c_str(), kBinaryIn);
    BinaryArchive archive(&status, &in, order);
    ASSERT_EQ(status, kStatusOk);
    short s = 0;
    unsigned u = 0;
    int i = 0;
    double d = 0;
    float f = 0;
    char c = 0;
    archive >> s >> u >> i >> d >> f >> c;
    EXPECT_EQ(s, -300);
    EXPECT_EQ(u, 70000u);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(c, 'z');
    EXPECT_EQ(archive.SeekStream(2), kStatusOk);
    EXPECT_EQ(archive.TellStream(), 2u);
    archive >> u;
    EXPECT_EQ(u, 70000u);
  }
}

TEST(ByteReversal, Utilities) {
  const unsigned char bytes[] = {0x11, 0x22, 0x33, 0x44};
  uint16_t half = ReverseBytes16Ptr(bytes);
  uint32_t whole = ReverseBytes32(bytes);
  const unsigned char* h = reinterpret_cast<const unsigned char*>(&half);
  const unsigned char* w = reinterpret_cast<const unsigned char*>(&whole);
  EXPECT_EQ(Hex(reinterpret_cast<const char*>(h), 2), "22 11");
  EXPECT_EQ(Hex(reinterpret_cast<const char*>(w), 4), "44 33 22 11");
  EXPECT_EQ(ReverseBytes32Copy(bytes), whole);
}

}  // namespace
