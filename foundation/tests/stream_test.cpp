#include "foundation/StreamBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/FilePath.h"
#include "foundation/Memory.h"
#include "foundation/SystemError.h"
#include "file_test_util.h"

namespace {

using filetest::ReadBytes;
using filetest::WriteBytes;

constexpr uint32_t kBinaryIn = StreamBase::kBinary | StreamBase::kReadable;
constexpr uint32_t kBinaryOut = StreamBase::kBinary | StreamBase::kWritable;
constexpr uint32_t kTextIn = StreamBase::kText | StreamBase::kReadable;
constexpr uint32_t kTextOut = StreamBase::kText | StreamBase::kWritable;

using filetest::Hex;

// Bytes written into a caller's buffer.
template <typename Write>
std::string Written(uint32_t flags, Write write) {
  char buffer[256];
  StreamBase out(buffer, sizeof buffer, flags);
  write(out);
  EXPECT_EQ(out.GetError(), kStatusOk);
  return std::string(buffer, out.Tell());
}

class StreamTest : public ::testing::Test {
protected:
  void SetUp() override { folder_ = filetest::ScratchFolder("streams"); }
  std::string In(const char* name) const { return folder_ + "\\" + name; }

  std::string folder_;
};

TEST(Stream, BinaryIntegersAreBigEndian) {
  EXPECT_EQ(Hex(Written(kBinaryOut, [](StreamBase& s) { s << static_cast<short>(0x1234); })), "12 34");
  EXPECT_EQ(Hex(Written(kBinaryOut, [](StreamBase& s) { s << 1L; })), "00 00 00 01");
  EXPECT_EQ(Hex(Written(kBinaryOut, [](StreamBase& s) { s << 0x11223344UL; })), "11 22 33 44");
  EXPECT_EQ(Hex(Written(kBinaryOut, [](StreamBase& s) { s << -2; })), "FF FF FF FE");
  EXPECT_EQ(Hex(Written(kBinaryOut, [](StreamBase& s) { s << 1.0f; })), "3F 80 00 00");
  EXPECT_EQ(Hex(Written(kBinaryOut, [](StreamBase& s) { s << -2.0; })), "C0 00 00 00 00 00 00 00");
  EXPECT_EQ(Written(kBinaryOut, [](StreamBase& s) { s << 'A' << static_cast<unsigned char>('B') << "cd"; }),
            "ABcd");
}

TEST(Stream, BinaryRoundTrip) {
  char buffer[256];
  StreamBase out(buffer, sizeof buffer, kBinaryOut);
  out << 'x' << static_cast<unsigned char>(0xE9) << static_cast<short>(-300)
      << static_cast<unsigned short>(65000) << -70000 << 4000000000u << -5L << 0xFFFFFFFFUL
      << 0.1f << 1e300;
  ASSERT_EQ(out.GetError(), kStatusOk);
  StreamBase in(buffer, out.Tell(), kBinaryIn);
  char c = 0;
  unsigned char uc = 0;
  short s = 0;
  unsigned short us = 0;
  int i = 0;
  unsigned u = 0;
  long l = 0;
  unsigned long ul = 0;
  float f = 0;
  double d = 0;
  in >> c >> uc >> s >> us >> i >> u >> l >> ul >> f >> d;
  EXPECT_EQ(c, 'x');
  EXPECT_EQ(uc, 0xE9);
  EXPECT_EQ(s, -300);
  EXPECT_EQ(us, 65000);
  EXPECT_EQ(i, -70000);
  EXPECT_EQ(u, 4000000000u);
  EXPECT_EQ(l, -5L);
  EXPECT_EQ(ul, 0xFFFFFFFFUL);
  EXPECT_EQ(f, 0.1f);
  EXPECT_EQ(d, 1e300);
  EXPECT_EQ(in.GetError(), kStatusEndOfFile) << "the last byte was taken";
}

TEST(Stream, TextNumbersRoundTripWithSeparators) {
  const double doubles[] = {0.0, 0.1, -2.5, 1.0 / 3.0, 123456789.125, 1e300, -2.5e-300,
                            DBL_MAX, DBL_MIN, 4.9e-324, 1e21, 100.0};
  const float floats[] = {0.0f, 1.1f, -3.75f, 1.0f / 3.0f, FLT_MAX, FLT_MIN, 16777216.0f};
  char buffer[2048];
  StreamBase out(buffer, sizeof buffer, kTextOut);
  out << -32768 << ' ' << 4294967295UL << ' ' << static_cast<short>(-7) << ' ';
  for (double d : doubles) out << d << ';';
  for (float f : floats) out << f << ';';
  ASSERT_EQ(out.GetError(), kStatusOk);
  std::string text(buffer, out.Tell());
  EXPECT_EQ(text.substr(0, 25), "-32768 4294967295 -7 0;0.") << text;

  StreamBase in(buffer, out.Tell(), kTextIn);
  int i = 0;
  unsigned long ul = 0;
  short s = 0;
  char separator = 0;
  in >> i >> separator >> ul >> separator >> s >> separator;
  EXPECT_EQ(i, -32768);
  EXPECT_EQ(ul, 4294967295UL);
  EXPECT_EQ(s, -7);
  for (double expected : doubles) {
    SCOPED_TRACE(expected);
    double d = -1;
    in >> d >> separator;
    EXPECT_EQ(d, expected);
    EXPECT_EQ(separator, ';');
  }
  for (float expected : floats) {
    SCOPED_TRACE(expected);
    float f = -1;
    in >> f >> separator;
    EXPECT_EQ(f, expected);
    EXPECT_EQ(separator, ';');
  }
  EXPECT_EQ(in.GetError(), kStatusEndOfFile);
}

TEST(Stream, ShortestTextForDoubles) {
  struct Case { double value; const char* text; };
  const Case cases[] = {{0.1, "0.1"}, {-2.5, "-2.5"}, {100.0, "100"}, {1e300, "1e+300"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Written(kTextOut, [&](StreamBase& s) { s << c.value; }), c.text);
  }
  EXPECT_EQ(Written(kTextOut, [](StreamBase& s) { s << 1.1f; }), "1.1");
}

TEST(Stream, TextNumberTokens) {
  struct Case { std::string input; const char* what; StatusCode error; long value; char next; };
  const std::string longDigits(100, '7');
  const Case cases[] = {
      {"-12x", "short", kStatusOk, -12, 'x'},
      {"-12", "unsigned short", kStatusBadNumber, 99, '-'},
      {" 5", "int", kStatusBadNumber, 99, ' '},
      {"x", "int", kStatusBadNumber, 99, 'x'},
      {"-", "int", kStatusBadNumber, 99, 0},
      {"42", "int", kStatusEndOfFile, 42, 0},
      {longDigits, "int", kStatusNumberTooLong, 99, '7'},
      {"3.5.1", "double", kStatusOk, 35, '.'},
      {"7e", "double", kStatusEndOfFile, 70, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " as " + c.what);
    std::vector<char> bytes(c.input.begin(), c.input.end());
    StreamBase in(bytes.data(), static_cast<uint32_t>(bytes.size()), kTextIn);
    long value = 99;
    std::string what = c.what;
    if (what == "short") {
      short v = 99;
      in >> v;
      value = v;
    } else if (what == "unsigned short") {
      unsigned short v = 99;
      in >> v;
      value = v;
    } else if (what == "double") {
      double v = 9.9;
      in >> v;
      value = static_cast<long>(v * 10);
    } else {
      int v = 99;
      in >> v;
      value = v;
    }
    EXPECT_EQ(in.GetError(), c.error);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(in.PeekChar(), c.next);
  }
}

TEST(Stream, ReadLineCutsAndConsumesTheLine) {
  char text[] = "ABCDEFG\nHI\n\nlast";
  StreamBase in(text, sizeof text - 1, kTextIn);
  char line[5];
  EXPECT_EQ(in.ReadLine(line, 5), 4);
  EXPECT_STREQ(line, "ABCD");
  EXPECT_EQ(in.ReadLine(line, 5), 2);
  EXPECT_STREQ(line, "HI");
  EXPECT_EQ(in.ReadLine(line, 5), 0);
  EXPECT_STREQ(line, "");
  EXPECT_EQ(in.GetLine(line, 5), 4);
  EXPECT_STREQ(line, "last");
  EXPECT_EQ(in.GetError(), kStatusEndOfFile);
  EXPECT_EQ(in.ReadLine(line, 5), 0);
}

TEST(Stream, BinaryCarriageReturnLineFeedIsTwoLineEnds) {
  char text[] = "AB\r\nC\n";
  StreamBase in(text, sizeof text - 1, kBinaryIn);
  char line[10];
  EXPECT_EQ(in.ReadLine(line, sizeof line), 2);
  EXPECT_EQ(in.ReadLine(line, sizeof line), 0);
  in.SkipLine();
  EXPECT_EQ(in.GetError(), kStatusEndOfFile);
}

TEST(Stream, BlocksNeedBinaryMode) {
  char buffer[16];
  char bytes[4] = {1, 2, 3, 4};
  StreamBase out(buffer, sizeof buffer, kTextOut);
  out.WriteBlock(ByteBlock{4, bytes});
  EXPECT_EQ(out.GetError(), kStatusBadMode);
  StreamBase in(buffer, sizeof buffer, kTextIn);
  ByteBlock block{4, bytes};
  in.ReadBlock(block);
  EXPECT_EQ(in.GetError(), kStatusBadMode);
  EXPECT_EQ(block.count, 0u);
}

TEST(Stream, ErrorIsSticky) {
  char text[] = "x12";
  StreamBase in(text, 3, kTextIn);
  int value = 5;
  in >> value;
  ASSERT_EQ(in.GetError(), kStatusBadNumber);
  char c = 'q';
  in >> c;
  EXPECT_EQ(c, 'q') << "reads leave their targets unchanged";
  EXPECT_EQ(in.GetChar(), 0);

  char small[4];
  StreamBase out(small, sizeof small, kBinaryOut);
  out << 1L << 'x';
  EXPECT_EQ(out.GetError(), kStatusWriteFailed) << "a caller's full buffer has no device";
}

TEST(Stream, OperatorsNeedAMode) {
  char buffer[8] = "123";
  StreamBase none(buffer, 3, StreamBase::kReadable);
  int value = 9;
  none >> value;
  EXPECT_EQ(value, 9);
  StreamBase readOnly(buffer, sizeof buffer, kBinaryIn);
  readOnly << 'z';
  EXPECT_EQ(buffer[0], '1');
}

TEST(Stream, OutOfMemoryForTheBuffer) {
  StatusCode status = kStatusOk;
  {
    AllocFailScope fail(0);
    StreamBase stream(&status, kBinaryOut);
    EXPECT_EQ(stream.GetError(), kStatusNoMemory);
    stream << 1L;
  }
  EXPECT_EQ(status, kStatusNoMemory);
}

TEST_F(StreamTest, ThreeByteFileByteByByte) {
  WriteBytes(In("THREE.DAT"), "abc");
  StatusCode status = kStatusOk;
  FileInputStream in(&status, In("THREE.DAT").c_str(), kBinaryIn);
  ASSERT_EQ(status, kStatusOk);
  EXPECT_FALSE(in.IsReadOnly());
  EXPECT_EQ(in.Size(), 3u);
  EXPECT_EQ(in.GetChar(), 'a');
  EXPECT_EQ(in.GetChar(), 'b');
  EXPECT_EQ(in.GetError(), kStatusOk);
  EXPECT_EQ(in.GetChar(), 'c');
  EXPECT_EQ(in.GetError(), kStatusEndOfFile) << "set as soon as the last byte is taken";
  EXPECT_EQ(in.GetChar(), 0);
  EXPECT_EQ(static_cast<unsigned char>(in.PeekChar()), 0xFF);

  ASSERT_EQ(in.Seek(1), kStatusOk);
  EXPECT_EQ(in.GetError(), kStatusOk) << "a seek clears the end of input";
  EXPECT_EQ(in.Tell(), 1u);
  EXPECT_EQ(in.PeekChar(), 'b');
  EXPECT_EQ(in.GetChar(), 'b');
  EXPECT_EQ(in.Tell(), 2u);
}

TEST_F(StreamTest, MissingInputFile) {
  StatusCode status = kStatusOk;
  FileInputStream in(&status, In("NONE.DAT").c_str(), kBinaryIn);
  EXPECT_EQ(status, kStatusFileNotFound);
  EXPECT_EQ(in.GetError(), kStatusFileNotFound);
  long value = 3;
  in >> value;
  EXPECT_EQ(value, 3);

  StatusCode empty = kStatusOk;
  WriteBytes(In("EMPTY.DAT"), "");
  FileInputStream nothing(&empty, In("EMPTY.DAT").c_str(), kBinaryIn);
  EXPECT_EQ(empty, kStatusOk);
  EXPECT_EQ(nothing.GetError(), kStatusEndOfFile);
}

// The destructor used to drop the bytes still in the buffer.
TEST_F(StreamTest, DestroyingWithoutFlushKeepsTheBufferedBytes) {
  {
    StatusCode status = kStatusOk;
    FileOutputStream out(&status, In("KEPT.DAT").c_str(), kBinaryOut);
    ASSERT_EQ(status, kStatusOk);
    out << 0x01020304L << "tail";
  }
  EXPECT_EQ(Hex(ReadBytes(In("KEPT.DAT"))), "01 02 03 04 74 61 69 6C");
}

TEST_F(StreamTest, BigBlockAfterBufferedBytesKeepsTheOrder) {
  std::vector<char> block(65000);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7);
  {
    StatusCode status = kStatusOk;
    FileOutputStream out(&status, In("BLOCK.DAT").c_str(), kBinaryOut);
    ASSERT_EQ(status, kStatusOk);
    out << "0123456789";
    out.WriteBlock(ByteBlock{static_cast<uint32_t>(block.size()), block.data()});
    out.WriteBlock(ByteBlock{3, const_cast<char*>("xyz")});
    EXPECT_EQ(out.Tell(), 65013u);
    EXPECT_EQ(out.Close(), kStatusOk);
  }
  std::string bytes = ReadBytes(In("BLOCK.DAT"));
  ASSERT_EQ(bytes.size(), 65013u);
  EXPECT_EQ(bytes.substr(0, 10), "0123456789");
  EXPECT_EQ(0, std::memcmp(bytes.data() + 10, block.data(), block.size()));
  EXPECT_EQ(bytes.substr(65010), "xyz");

  StatusCode status = kStatusOk;
  FileInputStream in(&status, In("BLOCK.DAT").c_str(), kBinaryIn);
  char head[4];
  ByteBlock small{4, head};
  in.ReadBlock(small);
  EXPECT_EQ(small.count, 4u);
  EXPECT_EQ(std::string(head, 4), "0123");
  std::vector<char> back(70000);
  ByteBlock big{70000, back.data()};
  in.ReadBlock(big);
  EXPECT_EQ(big.count, 65009u) << "a short block at the end of the file";
  EXPECT_EQ(in.GetError(), kStatusOk);
  EXPECT_EQ(0, std::memcmp(back.data() + 6, block.data(), block.size()));
  EXPECT_EQ(in.GetChar(), 0);
  EXPECT_EQ(in.GetError(), kStatusEndOfFile) << "reading past the end";
}

TEST_F(StreamTest, OutputSeekAndTell) {
  StatusCode status = kStatusOk;
  FileOutputStream out(&status, In("SEEK.DAT").c_str(), kBinaryOut);
  out << "abcdef";
  EXPECT_EQ(out.Tell(), 6u);
  ASSERT_EQ(out.Seek(2), kStatusOk);
  out << "XY";
  EXPECT_EQ(out.Flush(), kStatusOk);
  EXPECT_EQ(ReadBytes(In("SEEK.DAT")), "abXYef");
  TextString name;
  ASSERT_EQ(out.FileName(name), kStatusOk);
  EXPECT_EQ(filetest::Text(name), In("SEEK.DAT"));
  EXPECT_EQ(out.Close(), kStatusOk);
}

TEST_F(StreamTest, TextFileRoundTrip) {
  {
    StatusCode status = kStatusOk;
    FileOutputStream out(&status, In("TEXT.TXT").c_str(), kTextOut);
    out << "total " << 1234567L << '\n' << 0.25 << '\n';
    ASSERT_EQ(out.Close(), kStatusOk);
  }
  StatusCode status = kStatusOk;
  FileInputStream in(&status, In("TEXT.TXT").c_str(), kTextIn);
  char word[16];
  long total = 0;
  double quarter = 0;
  char c = 0;
  in >> c;
  EXPECT_EQ(c, 't');
  in.ReadLine(word, 0);
  StatusCode again = in.Seek(0);
  ASSERT_EQ(again, kStatusOk);
  for (int i = 0; i < 6; ++i) in.GetChar();
  in >> total;
  in.SkipLine();
  in >> quarter;
  EXPECT_EQ(total, 1234567L);
  EXPECT_EQ(quarter, 0.25);
  EXPECT_EQ(in.ReadLine(word, sizeof word), 0);
  EXPECT_EQ(in.GetError(), kStatusEndOfFile);
}

// Flush and Close of a stream whose writes fail report the failure.
TEST_F(StreamTest, FailedWritesAreReported) {
  WriteBytes(In("RO.DAT"), "x");
  StatusCode status = kStatusOk;
  FileOutputStream out(&status, In("RO.DAT").c_str(), kBinaryOut, StdioFile::kOpenRead);
  ASSERT_EQ(status, kStatusOk);
  out << "more bytes";
  EXPECT_EQ(out.Flush(), kStatusWriteFailed);
  EXPECT_EQ(out.Close(), kStatusWriteFailed);
  EXPECT_EQ(ReadBytes(In("RO.DAT")), "x");
}

TEST_F(StreamTest, OutputToAMissingFolderFails) {
  StatusCode status = kStatusOk;
  FileOutputStream out(&status, In("NOFOLDER\\X.DAT").c_str(), kBinaryOut);
  EXPECT_EQ(status, kStatusOpenFailed);
  EXPECT_EQ(out.GetError(), kStatusOpenFailed);
  EXPECT_EQ(out.Flush(), kStatusOpenFailed);
}

// A stream whose device records each call, to show what reaches it.
class RecordingStream : public StreamBase {
public:
  RecordingStream(StatusCode* status, uint32_t flags, std::vector<char> input = {})
      : StreamBase(status, flags), input_(std::move(input)) {}
  uint32_t DeviceRead(void* buffer, uint32_t count) override {
    uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(input_.size() - at_));
    std::memcpy(buffer, input_.data() + at_, n);
    at_ += n;
    calls.push_back(n);
    return n;
  }
  StatusCode DeviceWrite(const void* buffer, uint32_t count) override {
    const char* bytes = static_cast<const char*>(buffer);
    written.insert(written.end(), bytes, bytes + count);
    calls.push_back(count);
    return kStatusOk;
  }
  std::vector<uint32_t> calls;
  std::vector<char> written;

private:
  std::vector<char> input_;
  size_t at_ = 0;
};

TEST(Stream, BigBlocksBypassTheBuffer) {
  std::vector<char> block(65000, 'b');
  StatusCode status = kStatusOk;
  RecordingStream out(&status, kBinaryOut);
  out << "0123456789";
  out.WriteBlock(ByteBlock{65000, block.data()});
  EXPECT_EQ(out.calls, (std::vector<uint32_t>{10, 65000})) << "one device call for the block";
  EXPECT_EQ(std::string(out.written.begin(), out.written.begin() + 10), "0123456789");

  std::vector<char> input(70000, 'i');
  RecordingStream in(&status, kBinaryIn, input);
  in.Refill();
  ByteBlock wanted{65000, block.data()};
  in.ReadBlock(wanted);
  EXPECT_EQ(wanted.count, 65000u);
  EXPECT_EQ(in.calls, (std::vector<uint32_t>{2048, 65000 - 2048}));
}

TEST(Stream, PathsAsText) {
  char buffer[64];
  StreamBase out(buffer, sizeof buffer, kTextOut);
  StatusCode status = kStatusOk;
  FilePath path(&status, "C:\\TAX\\F1120.DAT");
  out << path << '\n';
  ASSERT_EQ(std::string(buffer, out.Tell()), "C:\\TAX\\F1120.DAT\n");
  StreamBase in(buffer, out.Tell(), kTextIn);
  FilePath back;
  in >> back;
  EXPECT_TRUE(back.Equals(path));
}

}  // namespace
