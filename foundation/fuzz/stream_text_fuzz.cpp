// Reads arbitrary bytes through a memory stream: the first bytes choose the
// mode and a series of reads (numbers, characters, lines, blocks), the rest is
// the stream's content. Every read must stay inside its target and the stream
// must end in a known state.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/StreamBase.h"
#include "foundation/SystemError.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t opCount = data[0] % 16;
  if (size < 2 + opCount) return 0;
  const uint8_t* ops = data + 2;
  std::vector<char> content(data + 2 + opCount, data + size);
  uint32_t flags = StreamBase::kReadable | ((data[1] & 1) ? StreamBase::kBinary : StreamBase::kText);
  StreamBase in(content.data(), static_cast<uint32_t>(content.size()), flags);
  for (int round = 0; round < 64 && in.GetError() == kStatusOk; ++round) {
    switch (opCount ? ops[round % opCount] % 9 : round % 9) {
      case 0: { int v; in >> v; break; }
      case 1: { unsigned long v; in >> v; break; }
      case 2: { double v; in >> v; break; }
      case 3: { float v; in >> v; break; }
      case 4: { short v; in >> v; break; }
      case 5: { char v; in >> v; break; }
      case 6: {
        char line[9];
        std::memset(line, 'x', sizeof line);
        uint16_t got = in.ReadLine(line, 8);
        Check(got < 8 && line[got] == 0);
        break;
      }
      case 7: {
        char block[40];
        ByteBlock b{sizeof block, block};
        in.ReadBlock(b);
        Check(b.count <= sizeof block);
        break;
      }
      default: in.SkipLine(); break;
    }
  }
  StatusCode e = in.GetError();
  Check(e == kStatusOk || e == kStatusEndOfFile || e == kStatusBadNumber ||
        e == kStatusNumberTooLong || e == kStatusBadMode);
  return 0;
}
