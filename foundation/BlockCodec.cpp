#include "foundation/BlockCodec.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace {

const uint32_t kSymbols = 257;       // 0..255, and 256 (end of block)
const uint32_t kEndSymbol = 256;
const uint32_t kLiteralSymbol = 255;  // model 0 of modes 2 and 3: a literal follows
const uint32_t kModelBytes = 2080;    // room of one model in the work area
const uint32_t kPairEntries = 1024;
const uint32_t kMaxMatch = 256;
const uint32_t kMaxCodeBits = 16;     // longest static code of a frozen model
const uint16_t kEmptySlot = 0xFFFF;
const uint32_t kTooLong = 0xFFFFFFFF;  // a fixed code with too many leading zeros

// Model limits: lengths and markers, distance high bytes, literals.
const uint16_t kFreezeLimit[3] = {3000, 5000, 3000};

// ---------------------------------------------------------------- bit streams
// Bits fill bytes from the least significant bit up; a field goes least
// significant bit first.

// Four bytes, least significant first, at any alignment.
inline void Store32(uint8_t* p, uint32_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(p, &v, 4);
#else
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
#endif
}

inline uint32_t Load32(const uint8_t* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
#else
  return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
#endif
}

class BitWriter {
public:
  explicit BitWriter(uint8_t* out) : start_(out), p_(out) {}
  // bits <= 24. Stores four bytes each time (the output area has room past
  // the capacity) and keeps fewer than 8 bits pending.
  void Put(uint32_t value, uint32_t bits) {
    acc_ |= value << count_;
    count_ += bits;
    Store32(p_, acc_);
    p_ += count_ >> 3;
    acc_ >>= count_ & ~7u;
    count_ &= 7;
  }
  // The fixed code of v (v < 2^12): the Elias gamma code of v + 1.
  void PutGamma(uint32_t v) {
    uint32_t bits;
    const uint32_t code = Gamma(v, &bits);
    Put(code, bits);
  }
  // The fixed code of v as a field value and its width.
  static uint32_t Gamma(uint32_t v, uint32_t* bits) {
    uint32_t x = v + 1;
    uint32_t l = 31 - static_cast<uint32_t>(__builtin_clz(x));
    *bits = 2 * l + 1;
    return (1u << l) | ((x - (1u << l)) << (l + 1));
  }
  // Bytes written so far, a partly filled byte counting as whole.
  uint32_t Length() const { return static_cast<uint32_t>(p_ - start_) + (count_ ? 1 : 0); }
  uint32_t Finish() {
    if (count_) {
      *p_++ = static_cast<uint8_t>(acc_);
      acc_ = 0;
      count_ = 0;
    }
    return static_cast<uint32_t>(p_ - start_);
  }

private:
  uint8_t* start_;
  uint8_t* p_;
  uint32_t acc_ = 0;
  uint32_t count_ = 0;
};

// Reads past the end as zero bits and keeps count, so that a caller checks
// Overrun() once per token instead of once per bit.
class BitReader {
public:
  BitReader(const uint8_t* in, uint32_t length) : in_(in), length_(length) {}
  // At least 25 bits pending afterwards. Bits above the count already hold
  // the next input bits, so loading them again changes nothing.
  void Fill() {
    if (count_ > 24) return;
    if (next_ + 4 <= length_) {
      uint32_t w = Load32(in_ + next_);
      acc_ |= w << count_;
      uint32_t take = (32 - count_) >> 3;
      next_ += take;
      count_ += take * 8;
      return;
    }
    while (count_ <= 24) {
      uint32_t b = next_ < length_ ? in_[next_] : 0;
      acc_ |= b << count_;
      ++next_;
      count_ += 8;
    }
  }
  // Lowest bits without taking them; Fill() first. bits <= 25.
  uint32_t Peek() const { return acc_; }
  void Drop(uint32_t bits) {
    acc_ >>= bits;
    count_ -= bits;
  }
  // bits <= 24
  uint32_t Get(uint32_t bits) {
    Fill();
    uint32_t v = acc_ & ((1u << bits) - 1);
    Drop(bits);
    return v;
  }
  uint32_t GetGamma() {
    Fill();
    if (acc_ & 0xFFFF) {
      uint32_t l = static_cast<uint32_t>(__builtin_ctz(acc_));
      Drop(l + 1);
      return (1u << l) + Get(l) - 1;
    }
    uint32_t l = 0;
    while (Get(1) == 0) {
      if (++l > 24 || Overrun()) return kTooLong;
    }
    return (1u << l) + Get(l) - 1;
  }
  // Input bytes not yet loaded.
  uint32_t BytesLeft() const { return next_ < length_ ? length_ - next_ : 0; }
  // True once more bits were taken than the input holds.
  bool Overrun() const { return next_ > length_ && (next_ - length_) * 8 > count_; }

private:
  const uint8_t* in_;
  uint32_t length_;
  uint32_t next_ = 0;
  uint32_t acc_ = 0;
  uint32_t count_ = 0;
};

// ------------------------------------------------------------ sorted symbols
// A model keeps its 257 symbols sorted by descending weight. A symbol is coded
// by its sorted position with halving splits: the range of positions is cut
// where the running weight from its start first reaches half the range's
// weight; 0 keeps the left part, 1 the right part, until one symbol is left.

// Cuts [start, start + n) of weight a: returns the split point and the left
// part's weight. The right part keeps at least one position.
template <typename W>
inline uint32_t Split(const W* weight, uint32_t start, uint32_t n, uint32_t a, uint32_t& left) {
  uint32_t half = a >> 1;
  uint32_t last = start + n - 1;
  uint32_t sum = 0;
  uint32_t i = start;
  do {
    sum += weight[i++];
  } while (sum < half && i < last);
  left = sum;
  return i;
}

template <typename W>
void PutSplits(BitWriter& bw, const W* weight, uint32_t total, uint32_t pos) {
  uint32_t start = 0, n = kSymbols, a = total;
  while (n > 1) {
    uint32_t left;
    uint32_t cut = Split(weight, start, n, a, left);
    if (pos < cut) {
      bw.Put(0, 1);
      n = cut - start;
      a = left;
    } else {
      bw.Put(1, 1);
      n = start + n - cut;
      start = cut;
      a -= left;
    }
  }
}

template <typename W>
uint32_t GetSplits(BitReader& br, const W* weight, uint32_t total) {
  uint32_t start = 0, n = kSymbols, a = total;
  while (n > 1) {
    uint32_t left;
    uint32_t cut = Split(weight, start, n, a, left);
    if (br.Get(1) == 0) {
      n = cut - start;
      a = left;
    } else {
      n = start + n - cut;
      start = cut;
      a -= left;
    }
  }
  return start;
}

// The symbol at pos, whose weight just grew, moves before every symbol of
// smaller weight; the others keep their order.
template <typename W>
void MoveUp(W* weight, uint16_t* posOf, uint16_t* symAt, uint32_t pos) {
  W w = weight[pos];
  uint16_t sym = symAt[pos];
  uint32_t q = pos;
  while (q > 0 && weight[q - 1] < w) {
    weight[q] = weight[q - 1];
    symAt[q] = symAt[q - 1];
    posOf[symAt[q]] = static_cast<uint16_t>(q);
    --q;
  }
  weight[q] = w;
  symAt[q] = sym;
  posOf[sym] = static_cast<uint16_t>(q);
}

template <typename W>
void InitSorted(W* weight, uint16_t* posOf, uint16_t* symAt) {
  for (uint32_t i = 0; i < kSymbols; ++i) {
    weight[i] = 1;
    posOf[i] = static_cast<uint16_t>(i);
    symAt[i] = static_cast<uint16_t>(i);
  }
}

// Current-format model. After freezing the encoder keeps each symbol's code in
// posOf and its length in aux; the decoder keeps its tree in aux (left
// children) and weight (right children).
struct Model {
  uint16_t total;
  uint16_t weight[kSymbols];
  uint16_t posOf[kSymbols];
  uint16_t symAt[kSymbols];
  uint16_t limit;
  uint16_t count;
  uint16_t adaptive;
  uint16_t root;
  uint16_t aux[kSymbols];
  uint16_t unused[7];
};
static_assert(sizeof(Model) == kModelBytes, "a model fills its room in the work area");

const uint16_t kLeaf = 0x8000;   // tree cell: a symbol
const uint16_t kUnset = 0xFFFF;  // tree cell not yet filled

void InitModel(Model& m, uint16_t limit) {
  InitSorted(m.weight, m.posOf, m.symAt);
  m.total = kSymbols;
  m.limit = limit;
  m.count = 0;
  m.adaptive = 1;
  m.root = 0;
}

// The first n models (limits in order) at the start of the work area.
Model* MakeModels(uint8_t* area, uint32_t n) {
  Model* models = reinterpret_cast<Model*>(area);
  for (uint32_t i = 0; i < n; ++i) {
    new (&models[i]) Model;
    InitModel(models[i], kFreezeLimit[i]);
  }
  return models;
}

void HalveWeights(Model& m) {
  uint32_t total = 0;
  for (uint32_t i = 0; i < kSymbols; ++i) {
    m.weight[i] = static_cast<uint16_t>((m.weight[i] + 1) >> 1);
    total += m.weight[i];
  }
  m.total = static_cast<uint16_t>(total);
}

// Update of modes 2 and 3.
void UpdateModel32(Model& m, uint32_t pos) {
  m.total = static_cast<uint16_t>(m.total + 32);
  if (m.total > 65501) {
    HalveWeights(m);
    m.total = static_cast<uint16_t>(m.total + 32);
  }
  m.weight[pos] = static_cast<uint16_t>(m.weight[pos] + 32);
  MoveUp(m.weight, m.posOf, m.symAt, pos);
}

// Update of mode 1's length model.
void UpdateModel(Model& m, uint32_t pos) {
  ++m.total;
  ++m.weight[pos];
  MoveUp(m.weight, m.posOf, m.symAt, pos);
}

// Static codes by sorted position from the splits of the current weights;
// false when a code would pass kMaxCodeBits.
bool SplitCodes(const uint16_t* weight, uint32_t start, uint32_t n, uint32_t a, uint32_t bits,
                uint32_t depth, uint16_t* code, uint8_t* length) {
  if (n == 1) {
    code[start] = static_cast<uint16_t>(bits);
    length[start] = static_cast<uint8_t>(depth);
    return true;
  }
  if (depth == kMaxCodeBits) return false;
  uint32_t left;
  uint32_t cut = Split(weight, start, n, a, left);
  return SplitCodes(weight, start, cut - start, left, bits, depth + 1, code, length) &&
         SplitCodes(weight, cut, start + n - cut, a - left, bits | (1u << depth), depth + 1, code,
                    length);
}

void StaticCodes(Model& m, uint16_t* code, uint8_t* length) {
  while (!SplitCodes(m.weight, 0, kSymbols, m.total, 0, 0, code, length)) HalveWeights(m);
  m.adaptive = 0;
}

void FreezeCodes(Model& m) {
  uint16_t code[kSymbols];
  uint8_t length[kSymbols];
  StaticCodes(m, code, length);
  for (uint32_t p = 0; p < kSymbols; ++p) {
    m.posOf[m.symAt[p]] = code[p];
    m.aux[m.symAt[p]] = length[p];
  }
}

void FreezeTree(Model& m) {
  uint16_t code[kSymbols];
  uint8_t length[kSymbols];
  StaticCodes(m, code, length);
  uint16_t* left = m.aux;
  uint16_t* right = m.weight;
  left[0] = right[0] = kUnset;
  uint32_t nodes = 1;
  for (uint32_t p = 0; p < kSymbols; ++p) {
    uint32_t node = 0;
    for (uint32_t i = 0; i + 1 < length[p]; ++i) {
      uint16_t& child = (code[p] >> i & 1) ? right[node] : left[node];
      if (child == kUnset) {
        child = static_cast<uint16_t>(nodes);
        left[nodes] = right[nodes] = kUnset;
        ++nodes;
      }
      node = child;
    }
    ((code[p] >> (length[p] - 1) & 1) ? right[node] : left[node]) =
        static_cast<uint16_t>(kLeaf | m.symAt[p]);
  }
  m.root = 0;
}

void PutSymbol(BitWriter& bw, Model& m, uint32_t sym) {
  if (!m.adaptive) {
    bw.Put(m.posOf[sym], m.aux[sym]);
    return;
  }
  uint32_t pos = m.posOf[sym];
  PutSplits(bw, m.weight, m.total, pos);
  if (m.count < m.limit) {
    UpdateModel32(m, pos);
  } else {
    FreezeCodes(m);
  }
  ++m.count;
}

uint32_t GetSymbol(BitReader& br, Model& m) {
  if (!m.adaptive) {
    uint32_t node = m.root;
    for (;;) {
      uint16_t v = br.Get(1) ? m.weight[node] : m.aux[node];
      if (v & kLeaf) return v & ~kLeaf;
      node = v;
    }
  }
  uint32_t pos = GetSplits(br, m.weight, m.total);
  uint32_t sym = m.symAt[pos];
  if (m.count < m.limit) {
    UpdateModel32(m, pos);
  } else {
    FreezeTree(m);
  }
  ++m.count;
  return sym;
}

// Older-format model: adaptive for the whole block, never halved or frozen.
struct OldModel {
  uint32_t total;
  uint32_t weight[kSymbols];
  uint16_t posOf[kSymbols];
  uint16_t symAt[kSymbols];
};

void InitOld(OldModel& m) {
  InitSorted(m.weight, m.posOf, m.symAt);
  m.total = kSymbols;
}

void UpdateOld(OldModel& m, uint32_t pos) {
  ++m.total;
  ++m.weight[pos];
  MoveUp(m.weight, m.posOf, m.symAt, pos);
}

uint32_t GetOld(BitReader& br, OldModel& m) {
  uint32_t pos = GetSplits(br, m.weight, m.total);
  uint32_t sym = m.symAt[pos];
  UpdateOld(m, pos);
  return sym;
}

// ------------------------------------------------------------------ encoding
// Token writers: literal, match (length 2..256, distance), end of block.

// Modes 4 and 5: fixed codes.
struct FixedCoder {
  BitWriter bw;
  explicit FixedCoder(uint8_t* out) : bw(out) { bw.Put(4, 3); }
  void Literal(uint32_t b) { bw.Put(b << 1, 9); }
  // The flag and length code (at most 18 bits), then the distance's codes
  // (at most 23 bits): two fields where the format lists four.
  void Match(uint32_t length, uint32_t distance) {
    uint32_t bits;
    const uint32_t code = BitWriter::Gamma(length - 2, &bits);
    bw.Put(1 | code << 1, bits + 1);
    if (length > 2) {
      const uint32_t high = BitWriter::Gamma(distance >> 8, &bits);
      bw.Put(high | (distance & 0xFF) << bits, bits + 8);
    } else {
      bw.Put(distance & 0xFF, 8);
    }
  }
  void End() {
    bw.Put(1, 1);
    bw.PutGamma(kEndSymbol);
  }
};

// Mode 1: the fixed code of the length symbol's sorted position.
struct PositionCoder {
  BitWriter bw;
  Model* lengths;
  PositionCoder(uint8_t* out, Model* m) : bw(out), lengths(m) { bw.Put(5, 3); }
  void Length(uint32_t sym) {
    Model& m = *lengths;
    uint32_t pos = m.posOf[sym];
    bw.PutGamma(pos);
    if (m.count < m.limit) {
      UpdateModel(m, pos);
      ++m.count;
    }
  }
  void Literal(uint32_t b) { bw.Put(b << 1, 9); }
  void Match(uint32_t length, uint32_t distance) {
    bw.Put(1, 1);
    Length(length - 2);
    if (length > 2) bw.PutGamma(distance >> 8);
    bw.Put(distance & 0xFF, 8);
  }
  void End() {
    bw.Put(1, 1);
    Length(kEndSymbol);
  }
};

// Modes 2 and 3: every token opens with a symbol of model 0.
struct AdaptiveCoder {
  BitWriter bw;
  Model* models;
  uint32_t count;
  AdaptiveCoder(uint8_t* out, Model* m, uint32_t n) : bw(out), models(m), count(n) {
    bw.Put(4 + n, 3);
  }
  void Literal(uint32_t b) {
    PutSymbol(bw, models[0], kLiteralSymbol);
    if (count == 3) {
      PutSymbol(bw, models[2], b);
    } else {
      bw.Put(b, 8);
    }
  }
  void Match(uint32_t length, uint32_t distance) {
    PutSymbol(bw, models[0], length - 2);
    if (length > 2) PutSymbol(bw, models[1], distance >> 8);
    bw.Put(distance & 0xFF, 8);
  }
  void End() { PutSymbol(bw, models[0], kEndSymbol); }
};

struct MatchTables {
  uint16_t* pairs;  // kPairEntries most recent positions of a byte pair
  uint16_t* heads;  // per bucket: the ring slot written next
  uint16_t* slots;  // per bucket: S positions
  uint32_t perBucket;
};

template <uint32_t kBuckets>
inline uint32_t Hash(const uint8_t* p) {
  return ((static_cast<uint32_t>(p[1]) << 8 | p[0]) ^ (static_cast<uint32_t>(p[2]) << 4)) %
         kBuckets;
}

// Equal bytes at a and b, at most `most`.
inline uint32_t MatchLength(const uint8_t* a, const uint8_t* b, uint32_t most) {
  uint32_t len = 0;
  while (len + 4 <= most) {
    uint32_t x = Load32(a + len) ^ Load32(b + len);
    if (x) return len + (static_cast<uint32_t>(__builtin_ctz(x)) >> 3);
    len += 4;
  }
  while (len < most && a[len] == b[len]) ++len;
  return len;
}

inline uint32_t PairIndex(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 2 ^ p[1]; }

template <uint32_t kBuckets>
inline void Enter(const MatchTables& t, const uint8_t* in, uint32_t pos, uint32_t h) {
  uint32_t head = t.heads[h];
  t.slots[h * t.perBucket + head] = static_cast<uint16_t>(pos);
  t.heads[h] = static_cast<uint16_t>(head + 1 == t.perBucket ? 0 : head + 1);
  t.pairs[PairIndex(in + pos)] = static_cast<uint16_t>(pos);
}

// The match search and token loop; returns the coded length, a partly filled
// last byte counting as whole.
// Coder and tables come by value: local copies let their fields stay in
// registers across the byte stores, which may alias anything.
template <uint32_t kBuckets, bool kIndexInside, class Coder>
uint32_t Encode(Coder coder, const MatchTables t, const uint8_t* in, uint32_t n,
                uint32_t capacity) {
  const uint32_t limit = n - 2;  // V: the last two bytes always go as literals
  const uint32_t S = t.perBucket;
  uint32_t pos = 0;
  while (pos < limit && coder.bw.Length() < capacity) {
    const uint8_t* here = in + pos;
    uint32_t h = Hash<kBuckets>(here);
    const uint16_t* bucket = t.slots + h * S;
    uint32_t best = 0, bestPos = 0;
    uint32_t slot = t.heads[h];
    for (uint32_t i = 0; i < S; ++i) {
      slot = slot == 0 ? S - 1 : slot - 1;
      uint32_t cand = bucket[slot];
      if (cand == kEmptySlot) break;
      if (in[cand + best] != here[best]) continue;
      uint32_t most = pos - cand;  // the match's source ends before here
      if (most > limit - pos) most = limit - pos;
      if (most > kMaxMatch) most = kMaxMatch;
      uint32_t len = MatchLength(in + cand, here, most);
      if (len > best) {
        best = len;
        bestPos = cand;
        if (best == kMaxMatch) break;
      }
    }
    uint32_t length = 1, distance = 0;
    if (best >= 3) {
      length = best;
      distance = pos - bestPos;
    } else {
      uint32_t q = t.pairs[PairIndex(here)];
      if (q + 2 <= pos && pos - q <= 255 && in[q] == here[0] && in[q + 1] == here[1] &&
          pos + 1 < limit) {
        length = 2;
        distance = pos - q;
      }
    }
    if (length == 1) {
      coder.Literal(here[0]);
    } else {
      coder.Match(length, distance);
    }
    Enter<kBuckets>(t, in, pos, h);
    if (kIndexInside) {
      for (uint32_t p = pos + 1; p < pos + length; ++p) Enter<kBuckets>(t, in, p, Hash<kBuckets>(in + p));
    }
    pos += length;
  }
  coder.Literal(in[n - 2]);
  coder.Literal(in[n - 1]);
  coder.End();
  return coder.bw.Finish();
}

// Work area start rounded up for the tables; the size shrinks by the same.
uint8_t* AlignWork(void* work, uint32_t& size) {
  uintptr_t a = reinterpret_cast<uintptr_t>(work);
  uint32_t skip = static_cast<uint32_t>((4 - (a & 3)) & 3);
  size = size > skip ? size - skip : 0;
  return static_cast<uint8_t*>(work) + skip;
}

// ------------------------------------------------------------------ decoding

inline uint32_t EndOfBlock(BitReader& br, uint32_t produced) {
  return br.Overrun() ? uint32_t{BlockCodec::kDamaged} : produced;
}

// Copies a match of length bytes from distance back, cut at the capacity.
// Returns false for a distance of 0 or beyond the bytes produced.
inline bool CopyMatch(uint8_t* out, uint32_t& produced, uint32_t capacity, uint32_t length,
                      uint32_t distance) {
  if (distance == 0 || distance > produced) return false;
  if (length > capacity - produced) length = capacity - produced;
  uint8_t* dst = out + produced;
  const uint8_t* src = dst - distance;
  uint32_t i = 0;
  if (distance >= 4) {
    // Four bytes at a time never read a byte before it is written.
    for (; i + 4 <= length; i += 4) std::memcpy(dst + i, src + i, 4);
  }
  for (; i < length; ++i) dst[i] = src[i];
  produced += length;
  return true;
}

// Current format with 0 or 1 models: a flag bit, then a literal byte or a
// length code, distance high byte (fixed code) and low byte.
uint32_t DecodeFixed(BitReader br, uint8_t* out, uint32_t capacity, Model* lengths) {
  uint32_t produced = 0;
  if (!lengths) {
    // Far from both ends a token (at most 71 bits) cannot run past the input,
    // and a match may copy 8 bytes at a time past its own end.
    const uint32_t kInputRoom = 10, kOutputRoom = 257 + 8;
    while (br.BytesLeft() >= kInputRoom && capacity - produced >= kOutputRoom) {
      // One fill holds a literal, or a flag and a length code of up to 23 bits.
      br.Fill();
      uint32_t bits = br.Peek();
      if (!(bits & 1)) {
        // A fill holds two literals.
        out[produced++] = static_cast<uint8_t>(bits >> 1);
        if (bits & 0x200) {
          br.Drop(9);
        } else {
          out[produced++] = static_cast<uint8_t>(bits >> 10);
          br.Drop(18);
        }
        continue;
      }
      uint32_t sym;
      uint32_t code = bits >> 1;
      if (code & 0x7FF) {
        uint32_t l = static_cast<uint32_t>(__builtin_ctz(code));
        sym = (1u << l) - 1 + ((code >> (l + 1)) & ((1u << l) - 1));
        br.Drop(2 * l + 2);
      } else {
        br.Drop(1);
        sym = br.GetGamma();
      }
      if (sym >= kEndSymbol) {
        return sym == kEndSymbol ? EndOfBlock(br, produced) : uint32_t{BlockCodec::kDamaged};
      }
      uint32_t length = sym + 2;
      uint32_t distance;
      if (length == 2) {
        distance = br.Get(8);
      } else {
        // One fill holds a high-byte code of up to 15 bits and the low byte.
        br.Fill();
        code = br.Peek();
        if (code & 0xFF) {
          uint32_t l = static_cast<uint32_t>(__builtin_ctz(code));
          uint32_t high = (1u << l) - 1 + ((code >> (l + 1)) & ((1u << l) - 1));
          distance = high << 8 | ((code >> (2 * l + 1)) & 0xFF);
          br.Drop(2 * l + 9);
        } else {
          uint32_t high = br.GetGamma();
          if (high > 255) return BlockCodec::kDamaged;
          distance = high << 8 | br.Get(8);
        }
      }
      if (distance == 0 || distance > produced) return BlockCodec::kDamaged;
      uint8_t* dst = out + produced;
      const uint8_t* src = dst - distance;
      if (distance >= 8) {
        for (uint32_t i = 0; i < length; i += 8) std::memcpy(dst + i, src + i, 8);
      } else {
        for (uint32_t i = 0; i < length; ++i) dst[i] = src[i];
      }
      produced += length;
    }
  }
  for (;;) {
    br.Fill();
    uint32_t bits = br.Peek();
    if (!(bits & 1)) {
      br.Drop(9);
      if (br.Overrun()) return BlockCodec::kDamaged;
      if (produced == capacity) return produced;
      out[produced++] = static_cast<uint8_t>(bits >> 1);
      continue;
    }
    br.Drop(1);
    uint32_t sym = br.GetGamma();
    if (lengths) {
      Model& m = *lengths;
      uint32_t pos = sym > kEndSymbol ? 0 : sym;
      sym = m.symAt[pos];
      if (m.count < m.limit) {
        UpdateModel(m, pos);
        ++m.count;
      }
    }
    if (sym == kEndSymbol) return EndOfBlock(br, produced);
    if (sym > kEndSymbol) return BlockCodec::kDamaged;
    uint32_t length = sym + 2;
    uint32_t distance;
    if (length > 2) {
      uint32_t high = br.GetGamma();
      if (high > 255) return BlockCodec::kDamaged;
      distance = high << 8 | br.Get(8);
    } else {
      distance = br.Get(8);
    }
    if (br.Overrun() || !CopyMatch(out, produced, capacity, length, distance)) {
      return BlockCodec::kDamaged;
    }
    if (produced == capacity) return produced;
  }
}

// Current format with 2 or 3 models.
uint32_t DecodeAdaptive(BitReader br, uint8_t* out, uint32_t capacity, Model* models,
                        uint32_t count) {
  uint32_t produced = 0;
  for (;;) {
    uint32_t sym = GetSymbol(br, models[0]);
    if (sym == kEndSymbol) return EndOfBlock(br, produced);
    if (sym == kLiteralSymbol) {
      uint32_t b = count == 3 ? GetSymbol(br, models[2]) : br.Get(8);
      if (br.Overrun() || b > 255) return BlockCodec::kDamaged;
      if (produced == capacity) return produced;
      out[produced++] = static_cast<uint8_t>(b);
      continue;
    }
    uint32_t length = sym + 2;
    uint32_t high = length > 2 ? GetSymbol(br, models[1]) : 0;
    uint32_t distance = high << 8 | br.Get(8);
    if (br.Overrun() || !CopyMatch(out, produced, capacity, length, distance)) {
      return BlockCodec::kDamaged;
    }
    if (produced == capacity) return produced;
  }
}

// Older format, header value k = 0..3: a flag bit per token; model A holds
// distance high bytes and the end marker, B lengths, C literals.
uint32_t DecodeOld(BitReader br, uint8_t* out, uint32_t capacity, uint8_t* work, uint32_t k) {
  OldModel* a = new (work) OldModel;
  OldModel* b = new (work + sizeof(OldModel)) OldModel;
  OldModel* c = new (work + 2 * sizeof(OldModel)) OldModel;
  if (k > 0) {
    InitOld(*a);
    InitOld(*b);
    if (k == 1) {
      static const uint8_t kTraining[] = {1, 1, 1, 1, 2, 2, 2, 3, 3};
      for (uint8_t pos : kTraining) UpdateOld(*a, pos);
    } else {
      for (int i = 0; i < 64; ++i) UpdateOld(*a, 0);
      for (uint32_t pos = 0; pos < 4; ++pos) {
        for (int i = 0; i < 4; ++i) UpdateOld(*b, pos);
      }
    }
  }
  if (k == 3) InitOld(*c);

  uint32_t produced = 0;
  for (;;) {
    if (br.Get(1) == 0) {
      uint32_t v = k == 3 ? GetOld(br, *c) : br.Get(8);
      if (br.Overrun() || v > 255) return BlockCodec::kDamaged;
      if (produced == capacity) return produced;
      out[produced++] = static_cast<uint8_t>(v);
      continue;
    }
    uint32_t high = 0;
    if (k == 0) {
      if (br.Get(1)) {
        high = br.Get(8);
        if (high == 0) return EndOfBlock(br, produced);
      }
    } else if (k == 1 && br.Get(1) == 0) {
      high = 0;
    } else {
      high = GetOld(br, *a);
      if (high == kEndSymbol) return EndOfBlock(br, produced);
    }
    uint32_t length;
    if (k <= 1) {
      length = br.Get(3);
      if (length == 7) length = k == 0 ? br.Get(8) : GetOld(br, *b);
      length += 2;
    } else {
      length = GetOld(br, *b) + 2;
    }
    uint32_t distance = high << 8 | br.Get(8);
    if (br.Overrun() || !CopyMatch(out, produced, capacity, length, distance)) {
      return BlockCodec::kDamaged;
    }
    if (produced == capacity) return produced;
  }
}

}  // namespace

uint16_t BlockCodec::Compress(int mode, uint8_t* out, uint32_t outCapacity, const uint8_t* in,
                              uint32_t inLength, void* work, uint32_t workSize) {
  if (!work || workSize < kMinCompressWork || workSize > kMaxCompressWork) return kBadWork;
  if (inLength > kMaxBlock || outCapacity > kMaxBlock) return kBadLength;
  if (mode < 1 || mode > 5) return kBadMode;
  if (inLength < 2) return static_cast<uint16_t>(inLength);

  struct ModeInfo {
    uint32_t buckets;
    uint32_t models;
  };
  static const ModeInfo kModes[5] = {{1487, 1}, {911, 2}, {711, 3}, {4013, 0}, {711, 0}};
  const ModeInfo& info = kModes[mode - 1];

  uint32_t size = workSize;
  uint8_t* area = AlignWork(work, size);
  Model* models = MakeModels(area, info.models);
  uint32_t modelBytes = info.models * kModelBytes;
  MatchTables t;
  t.perBucket = (size - modelBytes - 2 * kPairEntries) / (2 * info.buckets) - 1;
  t.pairs = reinterpret_cast<uint16_t*>(area + modelBytes);
  t.heads = t.pairs + kPairEntries;
  t.slots = t.heads + info.buckets;
  std::memset(t.pairs, 0, (kPairEntries + info.buckets) * sizeof(uint16_t));
  std::memset(t.slots, 0xFF, info.buckets * t.perBucket * sizeof(uint16_t));

  uint32_t length;
  switch (mode) {
    case 1: {
      PositionCoder coder(out, models);
      length = Encode<1487, true>(coder, t, in, inLength, outCapacity);
      break;
    }
    case 2: {
      AdaptiveCoder coder(out, models, 2);
      length = Encode<911, true>(coder, t, in, inLength, outCapacity);
      break;
    }
    case 3: {
      AdaptiveCoder coder(out, models, 3);
      length = Encode<711, true>(coder, t, in, inLength, outCapacity);
      break;
    }
    case 4: {
      FixedCoder coder(out);
      length = Encode<4013, false>(coder, t, in, inLength, outCapacity);
      break;
    }
    default: {
      FixedCoder coder(out);
      length = Encode<711, true>(coder, t, in, inLength, outCapacity);
      break;
    }
  }
  return static_cast<uint16_t>(length <= outCapacity && length < inLength ? length : inLength);
}

uint16_t BlockCodec::Expand(uint8_t* out, uint32_t outCapacity, const uint8_t* in,
                            uint32_t inLength, void* work, uint32_t workSize) {
  if (!work || workSize < kMinExpandWork) return kBadWork;
  if (outCapacity > kMaxBlock) outCapacity = kMaxBlock;
  if (inLength == 0) return kDamaged;
  uint32_t size = workSize;
  uint8_t* area = AlignWork(work, size);

  BitReader br(in, inLength);
  uint32_t header = br.Get(3);
  if (!(header & 4)) {
    static_assert(3 * sizeof(OldModel) + 3 <= kMinExpandWork, "older models fit the work area");
    return static_cast<uint16_t>(DecodeOld(br, out, outCapacity, area, header));
  }
  if (inLength > kMaxBlock) return kBadLength;
  uint32_t count = header - 4;
  static_assert(3 * kModelBytes + 3 <= kMinExpandWork, "models fit the work area");
  Model* models = MakeModels(area, count);
  if (count < 2) {
    return static_cast<uint16_t>(DecodeFixed(br, out, outCapacity, count ? models : nullptr));
  }
  return static_cast<uint16_t>(DecodeAdaptive(br, out, outCapacity, models, count));
}
