#include "foundation/BlockCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

const uint32_t kWork = BlockCodec::kFileWork;

// Small reproducible generator (xorshift32).
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
};

Bytes Text(uint32_t size, uint32_t seed) {
  static const char* const kWords[] = {
      "the", "return", "income", "deduction", "schedule", "partnership", "total", "line",
      "of", "and", "amount", "corporation", "tax", "credit", "basis", "depreciation",
      "for", "year", "enter", "from", "form", "attach", "statement", "net"};
  Rng r(seed);
  std::string s;
  while (s.size() < size) {
    s += kWords[r.Next() % (sizeof kWords / sizeof kWords[0])];
    s += (r.Next() % 11 == 0) ? ".\r\n" : " ";
  }
  s.resize(size);
  return Bytes(s.begin(), s.end());
}

Bytes Records(uint32_t size, uint32_t seed) {
  Rng r(seed);
  std::string s;
  char line[96];
  for (uint32_t i = 0; s.size() < size; ++i) {
    std::snprintf(line, sizeof line, "%06u,F1120S,L%02u,%10u.%02u,%s\n", i, r.Next() % 40,
                  r.Next() % 100000, r.Next() % 100, (r.Next() & 1) ? "Y" : "N");
    s += line;
  }
  s.resize(size);
  return Bytes(s.begin(), s.end());
}

Bytes Table(uint32_t size, uint32_t seed) {
  Rng r(seed);
  Bytes b;
  uint32_t v = 1000;
  while (b.size() < size) {
    v += r.Next() % 17;
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  b.resize(size);
  return b;
}

Bytes Random(uint32_t size, uint32_t seed) {
  Rng r(seed);
  Bytes b(size);
  for (uint8_t& x : b) x = static_cast<uint8_t>(r.Next() >> 11);
  return b;
}

Bytes Runs(uint32_t size, uint32_t seed) {
  Rng r(seed);
  Bytes b;
  while (b.size() < size) b.insert(b.end(), 1 + r.Next() % 300, static_cast<uint8_t>(r.Next()));
  b.resize(size);
  return b;
}

struct Packed {
  uint16_t result;
  Bytes out;  // the whole output area (capacity + slack)
};

Packed Pack(int mode, const Bytes& in, uint32_t capacity = BlockCodec::kMaxBlock,
            uint32_t workSize = kWork) {
  Packed p;
  p.out.assign(capacity + BlockCodec::kOutputSlack, 0);
  Bytes work(workSize);
  p.result = BlockCodec::Compress(mode, p.out.data(), capacity, in.data(),
                                  static_cast<uint32_t>(in.size()), work.data(), workSize);
  return p;
}

// Expands into an area of exactly `capacity` bytes; returns the result and the
// bytes produced.
std::pair<uint16_t, Bytes> Unpack(const uint8_t* in, uint32_t length, uint32_t capacity,
                                  uint32_t workSize = kWork) {
  Bytes out(capacity);
  Bytes work(workSize);
  uint16_t n = BlockCodec::Expand(out.data(), capacity, in, length, work.data(), workSize);
  if (n <= capacity) out.resize(n);
  return {n, out};
}

std::pair<uint16_t, Bytes> Unpack(const Bytes& in, uint32_t capacity = BlockCodec::kMaxBlock) {
  return Unpack(in.data(), static_cast<uint32_t>(in.size()), capacity);
}

// Bit stream written least significant bit first, as the codec reads it.
class Bits {
public:
  Bits& Put(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if (v >> i & 1) bytes_.back() = static_cast<uint8_t>(bytes_.back() | 1u << (used_ % 8));
      ++used_;
    }
    return *this;
  }
  // The fixed code of v: l zeros, a one, the l low bits of v + 1.
  Bits& Gamma(uint32_t v) {
    uint32_t x = v + 1;
    int l = 0;
    while ((x >> (l + 1)) != 0) ++l;
    return Put(0, l).Put(1, 1).Put(x - (1u << l), l);
  }
  const Bytes& bytes() const { return bytes_; }

private:
  Bytes bytes_;
  int used_ = 0;
};

// An older-format model written from the format's description: symbols in
// descending weight order, a grown symbol moving before every lighter one.
class OldModelRef {
public:
  OldModelRef() {
    for (uint32_t s = 0; s < 257; ++s) order_.push_back({s, 1});
  }
  void Update(size_t pos) {
    auto e = order_[pos];
    ++e.second;
    order_.erase(order_.begin() + static_cast<long>(pos));
    size_t to = 0;
    while (to < order_.size() && order_[to].second >= e.second) ++to;
    order_.insert(order_.begin() + static_cast<long>(to), e);
  }
  void Code(Bits& b, uint32_t sym) {
    size_t p = 0;
    while (order_[p].first != sym) ++p;
    size_t start = 0;
    uint32_t a = 0;
    for (const auto& e : order_) a += e.second;
    while (order_[start].second < a) {
      uint32_t sum = 0;
      size_t cut = start;
      while (sum < a / 2) sum += order_[cut++].second;
      if (p < cut) {
        b.Put(0, 1);
        a = sum;
      } else {
        b.Put(1, 1);
        start = cut;
        a -= sum;
      }
    }
    Update(p);
  }

private:
  std::vector<std::pair<uint32_t, uint32_t>> order_;  // (symbol, weight) by position
};

// Writes an older-format block with header value k and keeps the bytes it
// stands for.
class OldStream {
public:
  explicit OldStream(uint32_t k) : k_(k) {
    bits_.Put(k, 3);
    if (k == 1) {
      for (size_t pos : {1, 1, 1, 1, 2, 2, 2, 3, 3}) a_.Update(pos);
    } else if (k >= 2) {
      for (int i = 0; i < 64; ++i) a_.Update(0);
      for (size_t pos = 0; pos < 4; ++pos) {
        for (int i = 0; i < 4; ++i) b_.Update(pos);
      }
    }
  }
  void Literal(uint8_t v) {
    bits_.Put(0, 1);
    if (k_ == 3) {
      c_.Code(bits_, v);
    } else {
      bits_.Put(v, 8);
    }
    expect_.push_back(v);
  }
  // record: false writes a match the expected bytes cannot follow.
  void Match(uint32_t length, uint32_t distance, bool record = true) {
    bits_.Put(1, 1);
    uint32_t high = distance >> 8;
    if (k_ == 0) {
      if (high) bits_.Put(1, 1).Put(high, 8); else bits_.Put(0, 1);
    } else if (k_ == 1) {
      if (high) {
        bits_.Put(1, 1);
        a_.Code(bits_, high);
      } else {
        bits_.Put(0, 1);
      }
    } else {
      a_.Code(bits_, high);
    }
    if (k_ <= 1) {
      if (length - 2 < 7) {
        bits_.Put(length - 2, 3);
      } else {
        bits_.Put(7, 3);
        if (k_ == 0) bits_.Put(length - 2, 8); else b_.Code(bits_, length - 2);
      }
    } else {
      b_.Code(bits_, length - 2);
    }
    bits_.Put(distance & 0xFF, 8);
    for (uint32_t i = 0; record && i < length; ++i) {
      expect_.push_back(expect_[expect_.size() - distance]);
    }
  }
  const Bytes& End() {
    bits_.Put(1, 1);
    if (k_ == 0) {
      bits_.Put(1, 1).Put(0, 8);
    } else {
      if (k_ == 1) bits_.Put(1, 1);
      a_.Code(bits_, 256);
    }
    return bits_.bytes();
  }
  const Bytes& expect() const { return expect_; }

private:
  uint32_t k_;
  Bits bits_;
  OldModelRef a_, b_, c_;
  Bytes expect_;
};

struct Sample {
  const char* name;
  Bytes data;
};

std::vector<Sample> Corpus() {
  std::vector<Sample> c;
  c.push_back({"text", Text(65000, 1)});
  c.push_back({"records", Records(65000, 2)});
  c.push_back({"table", Table(65000, 3)});
  c.push_back({"runs", Runs(65000, 4)});
  c.push_back({"equal", Bytes(65000, 'z')});
  c.push_back({"text 3", Text(3, 5)});
  c.push_back({"text 5", Text(5, 5)});
  c.push_back({"equal 4", Bytes(4, 0)});
  c.push_back({"text 257", Text(257, 6)});
  c.push_back({"records 4099", Records(4099, 7)});
  c.push_back({"text 64999", Text(64999, 8)});
  Bytes mixed = Text(20000, 9);
  Bytes noise = Random(5000, 10);
  mixed.insert(mixed.end(), noise.begin(), noise.end());
  Bytes tail = Records(40000, 11);
  mixed.insert(mixed.end(), tail.begin(), tail.end());
  c.push_back({"mixed", mixed});
  return c;
}

TEST(BlockCodec, EveryModeRoundTripsTheCorpus) {
  const std::vector<Sample> corpus = Corpus();
  for (int mode = 1; mode <= 5; ++mode) {
    for (const Sample& s : corpus) {
      SCOPED_TRACE(std::string(s.name) + " mode " + std::to_string(mode));
      Packed p = Pack(mode, s.data);
      if (s.data.size() < 100 && p.result == s.data.size()) continue;
      ASSERT_LT(p.result, s.data.size()) << "the block did not shrink";
      auto r = Unpack(p.out.data(), p.result, BlockCodec::kMaxBlock);
      ASSERT_EQ(r.first, s.data.size());
      EXPECT_TRUE(r.second == s.data);
    }
  }
}

// Faster match finding must find the same matches: every mode's output on
// the corpus, at three work sizes and a capacity the packed text passes,
// hashes as it did before the coder was tuned (FNV-1a 64 over each result
// and the packed bytes).
TEST(BlockCodec, OutputIsAsRecorded) {
  static const uint64_t kRecorded[5] = {0xe169af2e705884b4ull, 0x6766cc384c392055ull, 0x150ec10ada9e5668ull,
                                        0xcdba354dcc070354ull, 0x5f57f738ec5ac887ull};
  const std::vector<Sample> corpus = Corpus();
  for (int mode = 1; mode <= 5; ++mode) {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    for (const Sample& s : corpus) {
      for (uint32_t work : {uint32_t{BlockCodec::kMinCompressWork}, kWork, uint32_t{BlockCodec::kMaxCompressWork}}) {
        for (uint32_t capacity : {uint32_t{BlockCodec::kMaxBlock}, uint32_t{4000}}) {
          Packed p = Pack(mode, s.data, capacity, work);
          mix(static_cast<uint8_t>(p.result));
          mix(static_cast<uint8_t>(p.result >> 8));
          if (p.result < s.data.size())
            for (uint32_t i = 0; i < p.result; ++i) mix(p.out[i]);
        }
      }
    }
    EXPECT_EQ(h, kRecorded[mode - 1]) << "mode " << mode << " output changed: 0x" << std::hex << h;
  }
}

// The same for the fixed-code modes at every number of candidates a mode-4
// bucket can keep (one to six), on work areas at odd addresses, and with
// capacities either side of the packed size, where the coder's capacity test
// decides the result.
TEST(BlockCodec, OutputIsAsRecordedAtEveryBucketDepth) {
  static const std::pair<int, uint64_t> kRecorded[] = {{4, 0xea064bec0c2a65bbull}, {5, 0x3904ab06e52b7b41ull}};
  // Smallest work area with 1 to 6 candidates per mode-4 bucket, and the
  // largest with 6.
  static const uint32_t kWorkSizes[] = {BlockCodec::kMinCompressWork, 26126, 34152, 42178, 50204,
                                        58230, BlockCodec::kMaxCompressWork};
  const std::vector<Sample> corpus = Corpus();
  for (const auto& recorded : kRecorded) {
    const int mode = recorded.first;
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    auto record = [&](uint16_t result, const uint8_t* out, size_t size) {
      mix(static_cast<uint8_t>(result));
      mix(static_cast<uint8_t>(result >> 8));
      if (result < size)
        for (uint32_t i = 0; i < result; ++i) mix(out[i]);
    };
    for (const Sample& s : corpus) {
      const uint32_t size = static_cast<uint32_t>(s.data.size());
      for (uint32_t work : kWorkSizes) {
        Packed p = Pack(mode, s.data, BlockCodec::kMaxBlock, work);
        record(p.result, p.out.data(), size);
        if (p.result >= size) continue;
        for (uint32_t capacity : {p.result - 1u, uint32_t{p.result}}) {
          Packed q = Pack(mode, s.data, capacity, work);
          record(q.result, q.out.data(), size);
        }
      }
      for (uint32_t skew = 1; skew < 4; ++skew) {
        Bytes out(BlockCodec::kMaxBlock + BlockCodec::kOutputSlack);
        Bytes work(kWork + skew);
        const uint16_t n = BlockCodec::Compress(mode, out.data(), BlockCodec::kMaxBlock, s.data.data(), size,
                                                work.data() + skew, kWork);
        record(n, out.data(), size);
      }
    }
    EXPECT_EQ(h, recorded.second) << "mode " << mode << " output changed: 0x" << std::hex << h;
  }
}

TEST(BlockCodec, WorkSizeChangesCandidatesNotTheFormat) {
  const Bytes text = Text(65000, 12);
  for (int mode = 1; mode <= 5; ++mode) {
    for (uint32_t work : {uint32_t{BlockCodec::kMinCompressWork}, kWork,
                          uint32_t{BlockCodec::kMaxCompressWork}}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " work " + std::to_string(work));
      Packed p = Pack(mode, text, BlockCodec::kMaxBlock, work);
      ASSERT_LT(p.result, text.size());
      auto r = Unpack(p.out.data(), p.result, BlockCodec::kMaxBlock);
      EXPECT_TRUE(r.second == text) << "result " << r.first;
    }
  }
}

TEST(BlockCodec, MisalignedWorkAreaStillWorks) {
  const Bytes text = Text(30000, 13);
  for (int mode = 1; mode <= 5; ++mode) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    Bytes out(text.size() + BlockCodec::kOutputSlack);
    Bytes work(kWork + 1);
    uint16_t n = BlockCodec::Compress(mode, out.data(), static_cast<uint32_t>(text.size()),
                                      text.data(), static_cast<uint32_t>(text.size()),
                                      work.data() + 1, kWork);
    ASSERT_LT(n, text.size());
    Bytes back(text.size());
    EXPECT_EQ(BlockCodec::Expand(back.data(), static_cast<uint32_t>(back.size()), out.data(), n,
                                 work.data() + 1, kWork),
              text.size());
    EXPECT_TRUE(back == text);
  }
}

TEST(BlockCodec, TwoBytesGiveHeaderTwoLiteralsAndEndMarker) {
  const Bytes ab = {'A', 'B'};
  Packed p = Pack(4, ab);
  EXPECT_EQ(p.result, 2) << "two bytes never shrink";
  // Header 4 (0 0 1), 0 + 'A', 0 + 'B', 1 + the fixed code of 256.
  const Bytes expect = {0x14, 0x44, 0x28, 0xC0, 0x00};
  EXPECT_TRUE(Bytes(p.out.begin(), p.out.begin() + 5) == expect);
  for (int mode = 1; mode <= 5; ++mode) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    Packed q = Pack(mode, ab);
    EXPECT_EQ(q.result, 2);
    auto r = Unpack(q.out.data(), 8, 2);
    EXPECT_EQ(r.first, 2);
    EXPECT_TRUE(r.second == ab);
  }
}

TEST(BlockCodec, ZeroAndOneByteReturnTheirLength) {
  Packed p0 = Pack(4, Bytes());
  EXPECT_EQ(p0.result, 0);
  Packed p1 = Pack(4, Bytes{7});
  EXPECT_EQ(p1.result, 1);
}

TEST(BlockCodec, EqualBytesPackIntoAFewHundredBytes) {
  const Bytes same(65000, 0x2A);
  Packed p = Pack(4, same);
  EXPECT_LT(p.result, 1000);
  auto r = Unpack(p.out.data(), p.result, BlockCodec::kMaxBlock);
  EXPECT_EQ(r.first, 65000);
  EXPECT_TRUE(r.second == same);
}

TEST(BlockCodec, RandomBytesDoNotShrink) {
  for (uint32_t size : {100u, 4096u, 65000u}) {
    const Bytes noise = Random(size, size);
    for (int mode = 1; mode <= 5; ++mode) {
      SCOPED_TRACE("size " + std::to_string(size) + " mode " + std::to_string(mode));
      EXPECT_EQ(Pack(mode, noise).result, size);
    }
  }
}

TEST(BlockCodec, CapacityBelowThePackedSizeMeansNotShrunk) {
  const Bytes text = Text(20000, 14);
  for (uint32_t capacity : {0u, 1u, 100u, 1000u}) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    EXPECT_EQ(Pack(4, text, capacity).result, text.size());
  }
}

TEST(BlockCodec, ExpandStopsAtASmallerCapacity) {
  const Bytes text = Text(65000, 15);
  for (int mode = 1; mode <= 5; ++mode) {
    Packed p = Pack(mode, text);
    for (uint32_t capacity : {0u, 1u, 2u, 333u, 40000u, 64999u}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " capacity " + std::to_string(capacity));
      auto r = Unpack(p.out.data(), p.result, capacity);
      ASSERT_EQ(r.first, capacity);
      EXPECT_TRUE(r.second == Bytes(text.begin(), text.begin() + capacity));
    }
  }
}

TEST(BlockCodec, ArgumentsOutsideTheLimits) {
  const Bytes text = Text(1000, 16);
  Bytes out(70000);
  struct Case {
    const char* name;
    int mode;
    uint32_t capacity, length, work;
    uint16_t expect;
  };
  const Case cases[] = {
      {"work below 0x4800", 4, 65000, 1000, 0x47FF, BlockCodec::kBadWork},
      {"work 47069 above 0x4800", 4, 65000, 1000, 0x4800 + 47069, BlockCodec::kBadWork},
      {"input above 65000", 4, 65000, 65001, kWork, BlockCodec::kBadLength},
      {"capacity above 65000", 4, 65001, 1000, kWork, BlockCodec::kBadLength},
      {"mode 0", 0, 65000, 1000, kWork, BlockCodec::kBadMode},
      {"mode 6", 6, 65000, 1000, kWork, BlockCodec::kBadMode},
  };
  Bytes big(65001, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes work(c.work);
    const uint8_t* in = c.length > text.size() ? big.data() : text.data();
    EXPECT_EQ(BlockCodec::Compress(c.mode, out.data(), c.capacity, in, c.length, work.data(),
                                   c.work),
              c.expect);
  }
  Packed ok = Pack(4, text, 65000, 0x4800 + 47068);
  EXPECT_LT(ok.result, text.size()) << "the largest work area is accepted";
}

TEST(BlockCodec, ExpandRejectsSmallWorkAndLongInput) {
  Packed p = Pack(4, Text(1000, 17));
  Bytes old = OldStream(0).End();
  EXPECT_EQ(Unpack(p.out.data(), p.result, 65000, 7167).first, BlockCodec::kBadWork);
  EXPECT_EQ(Unpack(old.data(), static_cast<uint32_t>(old.size()), 65000, 7000).first,
            BlockCodec::kBadWork);
  EXPECT_EQ(Unpack(p.out.data(), p.result, 65000, 7168).first, 1000);
  Bytes padded(p.out.begin(), p.out.begin() + p.result);
  padded.resize(65001, 0);
  EXPECT_EQ(Unpack(padded).first, BlockCodec::kBadLength);
}

TEST(BlockCodec, DamagedCurrentFormatStreams) {
  struct Case {
    const char* name;
    Bytes data;
    uint16_t expect;
  };
  std::vector<Case> cases;
  cases.push_back({"distance before the start",
                   Bits().Put(4, 3).Put(0, 1).Put('x', 8).Put(1, 1).Gamma(1).Gamma(0).Put(5, 8)
                       .Put(1, 1).Gamma(256).bytes(), BlockCodec::kDamaged});
  cases.push_back({"distance 0", Bits().Put(4, 3).Put(0, 1).Put('x', 8).Put(1, 1).Gamma(0)
                                    .Put(0, 8).Put(1, 1).Gamma(256).bytes(),
                   BlockCodec::kDamaged});
  cases.push_back({"length code beyond the end marker",
                   Bits().Put(4, 3).Put(0, 1).Put('x', 8).Put(1, 1).Gamma(257).Put(1, 8).bytes(),
                   BlockCodec::kDamaged});
  cases.push_back({"no end marker", Bits().Put(4, 3).Put(0, 1).Put('x', 8).bytes(),
                   BlockCodec::kDamaged});
  cases.push_back({"long run of zeros", Bits().Put(4, 3).Put(1, 1).Put(0, 24).Put(0, 24).bytes(),
                   BlockCodec::kDamaged});
  cases.push_back({"empty input", Bytes(), BlockCodec::kDamaged});
  cases.push_back({"high byte too large",
                   Bits().Put(4, 3).Put(0, 1).Put('x', 8).Put(1, 1).Gamma(1).Gamma(300).Put(1, 8)
                       .Put(1, 1).Gamma(256).bytes(), BlockCodec::kDamaged});
  // The encoder never overlaps source and destination; the decoder copies
  // forward, so an overlapping match repeats its source.
  cases.push_back({"overlapping match",
                   Bits().Put(4, 3).Put(0, 1).Put('a', 8).Put(1, 1).Gamma(3).Gamma(0).Put(1, 8)
                       .Put(1, 1).Gamma(256).bytes(), 6});
  // Mode 1 counts a position above 256 as position 0 (the length symbol 0).
  cases.push_back({"position above 256",
                   Bits().Put(5, 3).Put(0, 1).Put('a', 8).Put(0, 1).Put('b', 8).Put(1, 1)
                       .Gamma(300).Put(2, 8).Put(1, 1).Gamma(256).bytes(), 4});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Unpack(c.data).first, c.expect);
  }
  EXPECT_TRUE(Unpack(cases[7].data).second == Bytes(6, 'a'));
  EXPECT_TRUE(Unpack(cases[8].data).second == (Bytes{'a', 'b', 'a', 'b'}));
}

TEST(BlockCodec, CutPackedBlocksAreDamaged) {
  const Bytes text = Text(65000, 18);
  for (int mode = 1; mode <= 5; ++mode) {
    Packed p = Pack(mode, text);
    for (uint32_t cut : {1u, 2u, 100u, p.result / 2u, p.result - 1u}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " cut to " + std::to_string(cut));
      auto r = Unpack(p.out.data(), cut, BlockCodec::kMaxBlock);
      EXPECT_EQ(r.first, BlockCodec::kDamaged);
    }
  }
}

TEST(BlockCodec, OlderFormatHandBuilt) {
  // Header 0, 'A', 'B', a match of 2 from distance 2, the end (1 1 00000000).
  const Bytes abab = {0x10, 0x44, 0x28, 0x08, 0x0C, 0x00};
  auto r = Unpack(abab);
  EXPECT_EQ(r.first, 4);
  EXPECT_TRUE(r.second == (Bytes{'A', 'B', 'A', 'B'}));

  const Bytes text = Text(700, 19);
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE("header " + std::to_string(k));
    OldStream s(k);
    for (uint8_t b : text) s.Literal(b);
    s.Match(2, 1);
    s.Match(8, 2);      // length above 8: the long length form
    s.Match(9, 7);
    s.Match(40, 300);   // distance with a high byte
    s.Match(k == 0 ? 257 : 258, 600);  // the longest length
    s.Literal(0);
    s.Match(5, 1);      // overlapping
    s.Match(3, 513);
    for (int i = 0; i < 50; ++i) s.Match(2 + i % 20, 1 + (i * 37) % 700);
    const Bytes& data = s.End();
    auto out = Unpack(data);
    ASSERT_EQ(out.first, s.expect().size());
    EXPECT_TRUE(out.second == s.expect());
    auto part = Unpack(data.data(), static_cast<uint32_t>(data.size()), 701);
    EXPECT_EQ(part.first, 701) << "a match passing the capacity is cut";
    auto cut = Unpack(data.data(), static_cast<uint32_t>(data.size()) - 1, 65000);
    EXPECT_EQ(cut.first, BlockCodec::kDamaged);
  }
}

TEST(BlockCodec, OlderFormatDistanceBeforeStart) {
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE("header " + std::to_string(k));
    OldStream s(k);
    s.Literal('q');
    s.Literal('r');
    s.Match(3, 3, false);
    EXPECT_EQ(Unpack(s.End()).first, BlockCodec::kDamaged);
  }
}

}  // namespace
