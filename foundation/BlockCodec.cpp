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
  // The byte the next bits go into.
  const uint8_t* Next() const { return p_; }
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
  // Bits taken so far.
  uint32_t Position() const { return next_ * 8 - count_; }
  // Goes on from bit `bit` of the input.
  void Seek(uint32_t bit) {
    next_ = bit >> 3;
    acc_ = 0;
    count_ = 0;
    Get(bit & 7);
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

// Fields of the fixed codes, as width << 24 | bits: a match's flag and length
// code by length symbol (0 to 256), and the code of a distance's high byte.
struct FixedFields {
  uint32_t head[kSymbols];
  uint32_t high[256];
  constexpr FixedFields() : head(), high() {
    for (uint32_t v = 0; v < kSymbols; ++v) {
      uint32_t l = 0;
      while ((v + 1) >> (l + 1)) ++l;
      const uint32_t code = 1u << l | (v + 1 - (1u << l)) << (l + 1);
      head[v] = (2 * l + 2) << 24 | (1 | code << 1);
      if (v < 256) high[v] = (2 * l + 1) << 24 | code;
    }
  }
};
constexpr FixedFields kFixedFields{};
const uint32_t kFieldBits = 0xFFFFFF;

// Modes 4 and 5: fixed codes.
struct FixedCoder {
  BitWriter bw;
  explicit FixedCoder(uint8_t* out) : bw(out) { bw.Put(4, 3); }
  void Literal(uint32_t b) { bw.Put(b << 1, 9); }
  // The flag and length code (at most 18 bits), then the distance's codes
  // (at most 25 bits): one field where the format lists four when they fit
  // in one store.
  void Match(uint32_t length, uint32_t distance) {
    const uint32_t head = kFixedFields.head[length - 2];
    uint32_t rest, restWidth;
    if (length > 2) {
      const uint32_t high = kFixedFields.high[distance >> 8];
      restWidth = high >> 24;
      rest = (high & kFieldBits) | (distance & 0xFF) << restWidth;
      restWidth += 8;
    } else {
      rest = distance & 0xFF;
      restWidth = 8;
    }
    const uint32_t headWidth = head >> 24;
    if (headWidth + restWidth <= 24) {
      bw.Put((head & kFieldBits) | rest << headWidth, headWidth + restWidth);
    } else {
      bw.Put(head & kFieldBits, headWidth);
      bw.Put(rest, restWidth);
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

// v mod 4013 (mode 4's buckets) for v below 2^16, the quotient by a multiplication.
inline uint32_t Mode4Bucket(uint32_t v) { return v - (v * 16723 >> 26) * 4013; }

// The most candidates a mode-4 bucket keeps within the work limits.
const uint32_t kMode4MaxSlots = (BlockCodec::kMaxCompressWork - 2 * kPairEntries) / (2 * 4013) - 1;
static_assert(kMode4MaxSlots == 6, "EncodeMode4 is instantiated for 1 to 6 slots");

inline uint32_t Load16(const uint8_t* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }

// Mode 4 with S slots per bucket: Encode's matches, found with less work. A
// bucket keeps its positions most recent first (the heads stay unused), so
// the search reads them in order and entering a position shifts the older ones
// back: the same candidates in the same order as the ring of the other modes.
// A position's three bytes come from one load, and a candidate is measured
// only when it starts with the same three bytes, since a shorter match never
// becomes the token. Kept out of line, so that the loop has the registers.
template <uint32_t S>
__attribute__((noinline)) uint32_t EncodeMode4(uint8_t* out, const MatchTables t,
                                               const uint8_t* in, uint32_t n,
                                               uint32_t capacity) {
  FixedCoder c(out);
  const uint32_t limit = n - 2;  // V: the last two bytes always go as literals
  // Below `end` a match of 3 fits before V and four bytes load. Once the
  // output reaches `stop` the block cannot shrink to the capacity (the last two
  // literals and the end marker add 36 bits), so the coder stops there.
  const uint32_t end = limit > 2 ? limit - 2 : 0;
  const uint8_t* const stop = out + (capacity > 3 ? capacity - 3 : 0);
  uint32_t pos = 0;
  while (pos < end && c.bw.Next() < stop) {
    const uint8_t* here = in + pos;
    const uint32_t w = Load32(here);
    uint16_t* const bucket = t.slots + Mode4Bucket((w & 0xFFFF) ^ ((w >> 12) & 0xFF0)) * S;
    uint32_t best = 0, bestPos = 0;
    // An empty slot (only after the filled ones) and a candidate less than 3
    // bytes back are skipped like one that starts with other bytes, in the
    // same branch: such a slot loads from `here` instead (always in the
    // input) and its mask rejects it. Once a match has 256 bytes no other is
    // longer.
    auto visit = [&](uint32_t cand) {
      const uint32_t skip = 0u - static_cast<uint32_t>(cand + 3 > pos);
      const uint8_t* from = in + cand;
      const uint32_t x = Load32(in + (cand ^ ((cand ^ pos) & skip))) ^ w;
      if (((x << 8) | skip) != 0 || from[best] != here[best]) return;
      uint32_t most = pos - cand;
      if (most > limit - pos) most = limit - pos;
      if (most > kMaxMatch) most = kMaxMatch;
      const uint32_t len = x || most == 3 ? 3 : 4 + MatchLength(from + 4, here + 4, most - 4);
      if (len > best) {
        best = len;
        bestPos = cand;
      }
    };
    visit(bucket[0]);
    if (S > 1) visit(bucket[1]);
    if (S > 2) visit(bucket[2]);
    if (S > 3) visit(bucket[3]);
    if (S > 4) visit(bucket[4]);
    if (S > 5) visit(bucket[5]);
    const uint32_t pair = (w & 0xFF) << 2 ^ ((w >> 8) & 0xFF);
    const uint32_t q = t.pairs[pair];
    for (uint32_t i = S - 1; i > 0; --i) bucket[i] = bucket[i - 1];
    bucket[0] = static_cast<uint16_t>(pos);
    t.pairs[pair] = static_cast<uint16_t>(pos);
    if (best >= 3) {
      c.Match(best, pos - bestPos);
    } else if ((q + 2 <= pos) & (pos - q <= 255) & (Load16(in + q) == (w & 0xFFFF))) {
      best = 2;
      c.Match(2, pos - q);
    } else {
      best = 1;
      c.Literal(w & 0xFF);
    }
    pos += best;
  }
  // The last two positions before V: a pair at most, and nothing entered is
  // searched again.
  while (pos < limit && c.bw.Next() < stop) {
    const uint8_t* here = in + pos;
    const uint32_t q = t.pairs[PairIndex(here)];
    if (pos + 1 < limit && q + 2 <= pos && pos - q <= 255 && in[q] == here[0] &&
        in[q + 1] == here[1]) {
      c.Match(2, pos - q);
      pos += 2;
    } else {
      c.Literal(here[0]);
      ++pos;
    }
  }
  c.Literal(in[n - 2]);
  c.Literal(in[n - 1]);
  c.End();
  return c.bw.Finish();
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

// The value of a fixed code in the low bits of w with l leading zeros.
inline uint32_t GammaValue(uint32_t w, uint32_t l) {
  return (1u << l) - 1 + ((w >> (l + 1)) & ((1u << l) - 1));
}

// Eight bytes from src to dst.
inline void Copy8(uint8_t* dst, const uint8_t* src) {
  Store32(dst, Load32(src));
  Store32(dst + 4, Load32(src + 4));
}

// Mode 4 far from both ends of the input and output: the input is read at a
// bit position, where a four-byte load holds at least 25 bits; a token (at most
// 43 bits) takes two loads and cannot run past the input, and a match may copy
// 16 bytes at a time past its own end. Returns the end of block's count or
// kDamaged, or kUnfinished with bit and op where the general loop goes on.
// Kept out of line, so that the loop has the registers.
const uint32_t kUnfinished = 0xFFFFFFFF;
const uint32_t kInputRoom = 10, kOutputRoom = 257 + 16;

__attribute__((noinline)) uint32_t DecodeFixedFast(const uint8_t* in, uint32_t inLength,
                                                   uint8_t* out, uint32_t capacity,
                                                   uint32_t& bitAt, uint8_t*& opAt) {
  const uint32_t bitEnd = (inLength - kInputRoom + 1) * 8;
  uint8_t* op = out;
  uint8_t* const opEnd = out + (capacity - kOutputRoom);
  uint32_t bit = bitAt;
  while (bit < bitEnd && op <= opEnd) {
    uint32_t w = Load32(in + (bit >> 3)) >> (bit & 7);
    if (!(w & 1)) {
      // A literal, and a second one when the next flag is 0 too (the byte
      // written for a match in its place is overwritten).
      const uint32_t second = (~w >> 9) & 1;
      op[0] = static_cast<uint8_t>(w >> 1);
      op[1] = static_cast<uint8_t>(w >> 10);
      op += 1 + second;
      bit += 9 + 9 * second;
      continue;
    }
    // A length code of more than 17 bits is a symbol above 510.
    w >>= 1;
    if (!(w & 0x1FF)) return BlockCodec::kDamaged;
    uint32_t l = static_cast<uint32_t>(__builtin_ctz(w));
    const uint32_t sym = GammaValue(w, l);
    bit += 2 * l + 2;
    if (sym >= kEndSymbol) {
      return sym == kEndSymbol ? static_cast<uint32_t>(op - out) : uint32_t{BlockCodec::kDamaged};
    }
    w = Load32(in + (bit >> 3)) >> (bit & 7);
    uint32_t distance;
    if (sym == 0) {
      distance = w & 0xFF;
      bit += 8;
    } else {
      // The high byte's code (at most 17 bits) and the low byte.
      if (!(w & 0x1FF)) return BlockCodec::kDamaged;
      l = static_cast<uint32_t>(__builtin_ctz(w));
      const uint32_t high = GammaValue(w, l);
      if (high > 255) return BlockCodec::kDamaged;
      distance = high << 8 | ((w >> (2 * l + 1)) & 0xFF);
      bit += 2 * l + 9;
    }
    if (distance - 1 >= static_cast<uint32_t>(op - out)) return BlockCodec::kDamaged;
    const uint32_t length = sym + 2;
    const uint8_t* src = op - distance;
    if (distance >= 16) {
      Copy8(op, src);
      Copy8(op + 8, src + 8);
      for (uint32_t i = 16; i < length; i += 16) {
        Copy8(op + i, src + i);
        Copy8(op + i + 8, src + i + 8);
      }
    } else if (distance >= 8) {
      Copy8(op, src);
      for (uint32_t i = 8; i < length; i += 8) Copy8(op + i, src + i);
    } else {
      for (uint32_t i = 0; i < length; ++i) op[i] = src[i];
    }
    op += length;
  }
  bitAt = bit;
  opAt = op;
  return kUnfinished;
}

// Current format with 0 or 1 models: a flag bit, then a literal byte or a
// length code, distance high byte (fixed code) and low byte.
uint32_t DecodeFixed(BitReader br, const uint8_t* in, uint32_t inLength, uint8_t* out,
                     uint32_t capacity, Model* lengths) {
  uint32_t produced = 0;
  if (!lengths && inLength >= kInputRoom && capacity >= kOutputRoom) {
    uint32_t bit = br.Position();
    uint8_t* op = out;
    const uint32_t r = DecodeFixedFast(in, inLength, out, capacity, bit, op);
    if (r != kUnfinished) return r;
    produced = static_cast<uint32_t>(op - out);
    br.Seek(bit);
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
      switch (t.perBucket) {
        case 1: length = EncodeMode4<1>(out, t, in, inLength, outCapacity); break;
        case 2: length = EncodeMode4<2>(out, t, in, inLength, outCapacity); break;
        case 3: length = EncodeMode4<3>(out, t, in, inLength, outCapacity); break;
        case 4: length = EncodeMode4<4>(out, t, in, inLength, outCapacity); break;
        case 5: length = EncodeMode4<5>(out, t, in, inLength, outCapacity); break;
        default: length = EncodeMode4<kMode4MaxSlots>(out, t, in, inLength, outCapacity); break;
      }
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
    return static_cast<uint16_t>(
        DecodeFixed(br, in, inLength, out, outCapacity, count ? models : nullptr));
  }
  return static_cast<uint16_t>(DecodeAdaptive(br, out, outCapacity, models, count));
}
