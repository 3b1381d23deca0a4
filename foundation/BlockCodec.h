#pragma once
// Block compression codec: an LZ77 coder over one block of at most 65000 bytes.
// A match of 2 to 256 bytes refers back into the block by a distance, every
// other byte is a literal. Numbers are written with a fixed variable-length
// code (mode 1 and modes 4, 5) or with adaptive models of frequency-sorted
// symbols coded by halving splits, which freeze into static codes after a fixed
// number of symbols (modes 2 and 3). The bit-stream layout is described in
// BlockCodec.md beside this file.
//
// All tables live in the caller's work area; the codec allocates nothing and
// keeps no state between calls.
#include <cstdint>

class BlockCodec {
public:
  enum : uint32_t {
    kMaxBlock = 65000,           // largest block, input or capacity
    kOutputSlack = 300,          // room the coder may use past the capacity
    kMinCompressWork = 0x4800,   // smallest work area for Compress
    kMaxCompressWork = 0x4800 + 47068,
    kMinExpandWork = 7168,       // smallest work area for Expand
    kFileWork = 0x9000,          // the work area the compressed files use
  };

  // Results above any length.
  enum : uint16_t {
    kBadWork = 0xFFFC,     // work area too small (or, for Compress, too large)
    kBadLength = 0xFFFD,   // an input length or capacity above 65000
    kBadMode = 0xFFFE,     // Compress: mode outside 1 to 5
    kDamaged = 0xFFFF,     // Expand: the packed data is damaged
  };

  // Compresses in[0, inLength) with mode 1 to 5 (mode 4 is the compressed
  // files' mode) into out. Returns the packed length, which is below inLength
  // and at most outCapacity; or inLength when the block did not shrink (the
  // caller then stores it unpacked; out holds nothing useful); or kBadWork
  // (workSize below kMinCompressWork or above kMaxCompressWork), kBadLength
  // (inLength or outCapacity above 65000), kBadMode. An input of 0 or 1 byte
  // returns its length at once.
  //
  // out must hold outCapacity + kOutputSlack bytes: the capacity is tested
  // between tokens only, and the token under way, the block's last two bytes
  // and the end marker are finished past it. work is scratch of workSize
  // bytes; a larger area gives more hash candidates per bucket.
  static uint16_t Compress(int mode, uint8_t* out, uint32_t outCapacity, const uint8_t* in,
                           uint32_t inLength, void* work, uint32_t workSize);

  // Expands one packed block (current or older format, told apart by the
  // first byte) into out, producing at most outCapacity bytes (a capacity
  // above 65000 counts as 65000). Returns the number of bytes produced: the
  // whole block when its end marker is reached, or outCapacity when the output
  // fills first. Otherwise kBadWork (workSize below kMinExpandWork),
  // kBadLength (current format with inLength above 65000) or kDamaged (a
  // distance of 0 or beyond the bytes produced, a length code beyond the end
  // marker, the input used up without an end marker). Never reads in past
  // inLength nor writes out past outCapacity; after an error out holds
  // unspecified bytes up to outCapacity.
  static uint16_t Expand(uint8_t* out, uint32_t outCapacity, const uint8_t* in, uint32_t inLength,
                         void* work, uint32_t workSize);
};
