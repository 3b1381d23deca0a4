// Feeds arbitrary bytes to BlockCodec::Expand (both formats) with an output
// area of exactly the capacity, and round-trips the same bytes through
// BlockCodec::Compress in the mode the first byte picks (up to 16 KB).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/BlockCodec.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t select = data[0];
  const uint8_t* in = data + 1;
  const uint32_t length = static_cast<uint32_t>(size - 1 > 70000 ? 70000 : size - 1);
  static const uint32_t kCapacities[4] = {0, 7, 1000, BlockCodec::kMaxBlock};
  const uint32_t capacity = kCapacities[select & 3];

  std::vector<uint8_t> work(BlockCodec::kFileWork);
  {
    std::vector<uint8_t> out(capacity);
    uint16_t n = BlockCodec::Expand(out.data(), capacity, in, length, work.data(),
                                    static_cast<uint32_t>(work.size()));
    Check(n <= capacity || n == BlockCodec::kDamaged || n == BlockCodec::kBadLength);
  }

  // The round trip of a large block costs milliseconds: blocks up to 16 KB
  // keep the run fast, and the unit tests cover the largest block.
  if (length > 16384) return 0;
  const int mode = 1 + (select >> 2) % 5;
  std::vector<uint8_t> packed(length + BlockCodec::kOutputSlack);
  uint16_t n = BlockCodec::Compress(mode, packed.data(), length, in, length, work.data(),
                                    static_cast<uint32_t>(work.size()));
  Check(n <= length);
  if (n < length) {
    std::vector<uint8_t> back(length);
    uint16_t m = BlockCodec::Expand(back.data(), length, packed.data(), n, work.data(),
                                    static_cast<uint32_t>(work.size()));
    Check(m == length && std::memcmp(back.data(), in, length) == 0);
  }
  return 0;
}
