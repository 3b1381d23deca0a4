// Reads arbitrary bytes through a binary archive: the first byte picks the
// byte order and the number of operations, the next ones the operations (the
// typed reads and blocks), the rest is the stream's content. Every value read
// whole, written through an archive of the same order, gives back the bytes
// it was read from; a read never leaves the content.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/BinaryArchive.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

constexpr uint32_t kIn = StreamBase::kBinary | StreamBase::kReadable;
constexpr uint32_t kOut = StreamBase::kBinary | StreamBase::kWritable;

struct Run {
  const std::vector<char>& content;
  StreamBase in;
  BinaryArchive reader;
  uint16_t order;
  uint32_t at = 0;  // bytes taken so far (the stream's position returns to 0 at the end)

  Run(std::vector<char>& bytes, uint16_t byteOrder)
      : content(bytes), in(bytes.data(), static_cast<uint32_t>(bytes.size()), kIn), order(byteOrder) {
    StatusCode s = kStatusOk;
    reader.Attach(&s, &in);
    Check(s == kStatusOk);
    reader.SetByteOrder(byteOrder);
  }

  // Reads one value; when it was read whole, writes it back and compares.
  template <typename T> void Value() {
    T value{};
    reader >> value;
    if (!in.LastReadComplete()) return;
    Check(at + sizeof(T) <= content.size());
    // A signalling NaN becomes quiet on its way through the x87 registers of
    // the 32-bit build: NaNs are not compared.
    if (value != value) {
      at += sizeof(T);
      return;
    }
    char buffer[16];
    StreamBase out(buffer, sizeof buffer, kOut);
    StatusCode s = kStatusOk;
    BinaryArchive writer(&s, &out, order);
    writer << value;
    Check(writer.Status() == kStatusOk && out.Tell() == sizeof(T));
    Check(std::memcmp(buffer, content.data() + at, sizeof(T)) == 0);
    at += sizeof(T);
  }

  void Block(uint32_t wanted) {
    std::vector<char> target(wanted + 1, 'x');
    ByteBlock block{wanted, target.data()};
    reader.ReadBlock(block);
    Check(block.count <= wanted && target[wanted] == 'x' && at + block.count <= content.size());
    Check(block.count == 0 || std::memcmp(target.data(), content.data() + at, block.count) == 0);
    at += block.count;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  const uint16_t order = data[0] & 1;
  const size_t opCount = (data[0] >> 1) % 32;
  if (size < 1 + opCount) return 0;
  const uint8_t* ops = data + 1;
  std::vector<char> content(data + 1 + opCount, data + size);
  Run run(content, order);
  for (int round = 0; round < 96 && run.in.GetError() == kStatusOk; ++round) {
    switch (opCount ? ops[round % opCount] % 12 : round % 12) {
      case 0: run.Value<char>(); break;
      case 1: run.Value<unsigned char>(); break;
      case 2: run.Value<short>(); break;
      case 3: run.Value<unsigned short>(); break;
      case 4: run.Value<int>(); break;
      case 5: run.Value<unsigned>(); break;
      case 6: run.Value<long>(); break;
      case 7: run.Value<unsigned long>(); break;
      case 8: run.Value<float>(); break;
      case 9: run.Value<double>(); break;
      case 10: run.Block(opCount ? ops[(round + 1) % opCount] : 7); break;
      default: run.Block(3000); break;
    }
  }
  const StatusCode e = run.reader.Status();
  Check(e == kStatusOk || e == kStatusEndOfFile);
  if (e == kStatusOk) Check(run.in.Tell() == run.at);
  return 0;
}
