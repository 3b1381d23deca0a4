// Block codec benchmark: every mode of BlockCodec against zlib level 1 (raw
// deflate) and LZ4's default compressor on the same 65000-byte blocks of a
// reproducible corpus. Prints the corpus recipe and its SHA-256, a table, and
// ends with `benchmark,metric,value` CSV lines.
//
// A block that does not shrink counts at its own size for every codec (a
// container stores it), and restoring it is a copy.
#include <lz4.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/codec/Sha256.h"
#include "foundation/BlockCodec.h"

namespace {

typedef std::vector<uint8_t> Bytes;

const uint32_t kBlock = BlockCodec::kMaxBlock;
const uint32_t kSeed = 20261221;

// SHA-256 of the corpus this benchmark was calibrated on; another value means
// the numbers do not compare with earlier runs.
const char kExpectedSha256[] =
    "ee5fd91bf450be6fbe4dfb93b6d2ff6ba4d1db28950c1cc363957faf238cd1ee";

// Files of packages that tools/setup.sh installs.
const char* const kFiles[] = {
    "/usr/src/googletest/googletest/include/gtest/gtest.h",       // googletest
    "/usr/share/cmake-3.25/Modules/FindBoost.cmake",              // cmake
    "/usr/lib/python3.11/difflib.py",                             // python3
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",  // fonts-liberation
    "/usr/bin/ninja",                                             // ninja-build
};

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

// Return-like text: keyed lines with amounts and words.
Bytes GeneratedText(Rng& r, size_t size) {
  static const char* const kWords[] = {
      "gross", "receipts", "returns", "allowances", "cost", "of", "goods", "sold",
      "depreciation", "officers", "compensation", "rents", "taxes", "licenses", "interest",
      "partnership", "ordinary", "business", "income", "schedule", "K-1", "line", "total"};
  std::string s;
  char line[160];
  while (s.size() < size) {
    int n = std::snprintf(line, sizeof line, "F%04u L%02u %-12s %11u.%02u ",
                          1120 + r.Next() % 4 * 5, r.Next() % 30,
                          kWords[r.Next() % (sizeof kWords / sizeof kWords[0])],
                          r.Next() % 2000000, r.Next() % 100);
    s.append(line, static_cast<size_t>(n));
    for (uint32_t w = r.Next() % 6; w; --w) {
      s += kWords[r.Next() % (sizeof kWords / sizeof kWords[0])];
      s += ' ';
    }
    s += "\r\n";
  }
  s.resize(size);
  return Bytes(s.begin(), s.end());
}

// Record-structured binary: 30-byte records with ids, small counters, amounts.
Bytes GeneratedRecords(Rng& r, size_t size) {
  Bytes b;
  uint32_t id = 1000;
  while (b.size() < size) {
    id += 1 + r.Next() % 3;
    uint8_t rec[30] = {};
    std::memcpy(rec, &id, 4);
    rec[4] = static_cast<uint8_t>(r.Next() % 8);
    uint32_t amount = r.Next() % 50000;
    std::memcpy(rec + 8, &amount, 4);
    std::memcpy(rec + 12, "SCHED", 5);
    rec[17] = static_cast<uint8_t>('A' + r.Next() % 4);
    b.insert(b.end(), rec, rec + sizeof rec);
  }
  b.resize(size);
  return b;
}

Bytes GeneratedNoise(Rng& r, size_t size) {
  Bytes b(size);
  for (uint8_t& x : b) x = static_cast<uint8_t>(r.Next() >> 13);
  return b;
}

bool ReadWhole(const char* path, Bytes& out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

struct Corpus {
  Bytes bytes;
  std::vector<std::pair<const uint8_t*, uint32_t>> blocks;
};

Corpus BuildCorpus() {
  Corpus c;
  std::printf("corpus recipe (each source appended in this order, then cut into %u-byte blocks):\n",
              kBlock);
  Rng r(kSeed);
  struct Generated {
    const char* name;
    Bytes (*make)(Rng&, size_t);
    size_t size;
  };
  const Generated generated[] = {{"generated text", GeneratedText, 260000},
                                 {"generated records", GeneratedRecords, 195000},
                                 {"generated noise", GeneratedNoise, 32500}};
  for (const Generated& g : generated) {
    Bytes b = g.make(r, g.size);
    std::printf("  %-18s seed %u, %zu bytes, sha256 %s\n", g.name, kSeed, b.size(),
                Sha256Hex(b.data(), b.size()).c_str());
    c.bytes.insert(c.bytes.end(), b.begin(), b.end());
  }
  for (const char* path : kFiles) {
    Bytes b;
    if (!ReadWhole(path, b)) {
      std::printf("  %s: MISSING (run tools/setup.sh)\n", path);
      continue;
    }
    std::printf("  %s, %zu bytes, sha256 %s\n", path, b.size(),
                Sha256Hex(b.data(), b.size()).c_str());
    c.bytes.insert(c.bytes.end(), b.begin(), b.end());
  }
  std::string hash = Sha256Hex(c.bytes.data(), c.bytes.size());
  std::printf("corpus: %zu bytes, sha256 %s\n", c.bytes.size(), hash.c_str());
  if (hash != kExpectedSha256) {
    std::printf("NOTE: the corpus hash differs from the recorded %s; numbers are not comparable "
                "with runs on the recorded corpus\n", kExpectedSha256);
  }
  for (size_t at = 0; at < c.bytes.size(); at += kBlock) {
    c.blocks.push_back({c.bytes.data() + at,
                        static_cast<uint32_t>(std::min<size_t>(kBlock, c.bytes.size() - at))});
  }
  return c;
}

// One codec: packs a block into out (returns the size; a size not below the
// input means stored) and restores it.
struct Codec {
  virtual ~Codec() = default;
  virtual const char* Name() const = 0;
  virtual uint32_t Pack(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t room) = 0;
  virtual bool Unpack(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t size) = 0;
};

struct OwnCodec : Codec {
  int mode;
  std::string name;
  Bytes work = Bytes(BlockCodec::kFileWork);
  explicit OwnCodec(int m) : mode(m), name("codec_mode" + std::to_string(m)) {}
  const char* Name() const override { return name.c_str(); }
  uint32_t Pack(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t) override {
    return BlockCodec::Compress(mode, out, n, in, n, work.data(), BlockCodec::kFileWork);
  }
  bool Unpack(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t size) override {
    return BlockCodec::Expand(out, size, in, n, work.data(), BlockCodec::kFileWork) == size;
  }
};

struct ZlibCodec : Codec {
  z_stream def{}, inf{};
  ZlibCodec() {
    deflateInit2(&def, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    inflateInit2(&inf, -15);
  }
  ~ZlibCodec() override {
    deflateEnd(&def);
    inflateEnd(&inf);
  }
  const char* Name() const override { return "zlib_level1"; }
  uint32_t Pack(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t room) override {
    deflateReset(&def);
    def.next_in = const_cast<uint8_t*>(in);
    def.avail_in = n;
    def.next_out = out;
    def.avail_out = room;
    if (deflate(&def, Z_FINISH) != Z_STREAM_END) return n;
    return room - def.avail_out;
  }
  bool Unpack(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t size) override {
    inflateReset(&inf);
    inf.next_in = const_cast<uint8_t*>(in);
    inf.avail_in = n;
    inf.next_out = out;
    inf.avail_out = size;
    return inflate(&inf, Z_FINISH) == Z_STREAM_END && inf.avail_out == 0;
  }
};

struct Lz4Codec : Codec {
  const char* Name() const override { return "lz4_default"; }
  uint32_t Pack(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t room) override {
    int r = LZ4_compress_default(reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out),
                                 static_cast<int>(n), static_cast<int>(room));
    return r > 0 ? static_cast<uint32_t>(r) : n;
  }
  bool Unpack(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t size) override {
    return LZ4_decompress_safe(reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out),
                               static_cast<int>(n), static_cast<int>(size)) ==
           static_cast<int>(size);
  }
};

struct Result {
  std::string name;
  double compressMBs = 0, expandMBs = 0, ratio = 0;
  bool ok = true;
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Best of several timed rounds, each at least 0.2 s.
template <class F>
double BestMBs(const Corpus& c, F run) {
  double best = 0;
  for (int round = 0; round < 5; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    size_t bytes = 0;
    double elapsed;
    do {
      run();
      bytes += c.bytes.size();
      elapsed = Seconds(t0, std::chrono::steady_clock::now());
    } while (elapsed < 0.2);
    best = std::max(best, bytes / elapsed / 1e6);
  }
  return best;
}

Result Measure(Codec& codec, const Corpus& c) {
  Result res;
  res.name = codec.Name();
  const uint32_t room = kBlock + 1024;
  std::vector<Bytes> packed(c.blocks.size(), Bytes(room + BlockCodec::kOutputSlack));
  std::vector<uint32_t> sizes(c.blocks.size());
  size_t total = 0;
  for (size_t i = 0; i < c.blocks.size(); ++i) {
    sizes[i] = codec.Pack(c.blocks[i].first, c.blocks[i].second, packed[i].data(), room);
    total += std::min(sizes[i], c.blocks[i].second);
  }
  res.ratio = static_cast<double>(c.bytes.size()) / static_cast<double>(total);

  Bytes out(kBlock);
  for (size_t i = 0; i < c.blocks.size(); ++i) {
    const auto& b = c.blocks[i];
    if (sizes[i] >= b.second) continue;
    if (!codec.Unpack(packed[i].data(), sizes[i], out.data(), b.second) ||
        std::memcmp(out.data(), b.first, b.second) != 0) {
      std::printf("%s: block %zu does not round-trip\n", codec.Name(), i);
      res.ok = false;
    }
  }

  res.compressMBs = BestMBs(c, [&] {
    for (size_t i = 0; i < c.blocks.size(); ++i) {
      codec.Pack(c.blocks[i].first, c.blocks[i].second, packed[i].data(), room);
    }
  });
  res.expandMBs = BestMBs(c, [&] {
    for (size_t i = 0; i < c.blocks.size(); ++i) {
      const auto& b = c.blocks[i];
      if (sizes[i] >= b.second) {
        std::memcpy(out.data(), b.first, b.second);
      } else {
        codec.Unpack(packed[i].data(), sizes[i], out.data(), b.second);
      }
    }
  });
  return res;
}

}  // namespace

int main(int argc, char** argv) {
  // A codec name as argument measures that codec only (for profiling).
  const std::string only = argc > 1 ? argv[1] : "";
  Corpus corpus = BuildCorpus();
  std::printf("%zu blocks\n\n", corpus.blocks.size());

  std::vector<Result> results;
  if (!only.empty()) {
    OwnCodec codec(only.back() - '0');
    Result r = Measure(codec, corpus);
    std::printf("%s: compress %.1f MB/s, expand %.1f MB/s, ratio %.3f\n", r.name.c_str(),
                r.compressMBs, r.expandMBs, r.ratio);
    return r.ok ? 0 : 1;
  }
  for (int mode = 1; mode <= 5; ++mode) {
    OwnCodec codec(mode);
    results.push_back(Measure(codec, corpus));
  }
  {
    ZlibCodec z;
    results.push_back(Measure(z, corpus));
  }
  {
    Lz4Codec l;
    results.push_back(Measure(l, corpus));
  }

  std::printf("%-14s %14s %14s %8s\n", "codec", "compress MB/s", "expand MB/s", "ratio");
  for (const Result& r : results) {
    std::printf("%-14s %14.1f %14.1f %8.3f%s\n", r.name.c_str(), r.compressMBs, r.expandMBs,
                r.ratio, r.ok ? "" : "  ROUND TRIP FAILED");
  }
  const Result& m4 = results[3];
  const Result& zlib = results[5];
  const Result& lz4 = results[6];
  bool ratioGoal = m4.ratio >= lz4.ratio;
  bool compressGoal = m4.compressMBs >= zlib.compressMBs;
  bool expandGoal = m4.expandMBs >= zlib.expandMBs;
  std::printf("\nmode 4 goals: ratio >= lz4 %s, compress >= zlib level 1 %s, expand >= inflate %s\n",
              ratioGoal ? "met" : "NOT met", compressGoal ? "met" : "NOT met",
              expandGoal ? "met" : "NOT met");

  std::printf("\nbenchmark,metric,value\n");
  std::printf("corpus,bytes,%zu\n", corpus.bytes.size());
  std::printf("corpus,blocks,%zu\n", corpus.blocks.size());
  std::printf("corpus,sha256_as_recorded,%d\n",
              Sha256Hex(corpus.bytes.data(), corpus.bytes.size()) == kExpectedSha256 ? 1 : 0);
  for (const Result& r : results) {
    std::printf("%s,compress_mb_s,%.1f\n", r.name.c_str(), r.compressMBs);
    std::printf("%s,expand_mb_s,%.1f\n", r.name.c_str(), r.expandMBs);
    std::printf("%s,ratio,%.4f\n", r.name.c_str(), r.ratio);
    std::printf("%s,round_trip_ok,%d\n", r.name.c_str(), r.ok ? 1 : 0);
  }
  std::printf("mode4_goals,ratio_at_least_lz4,%d\n", ratioGoal ? 1 : 0);
  std::printf("mode4_goals,compress_at_least_zlib1,%d\n", compressGoal ? 1 : 0);
  std::printf("mode4_goals,expand_at_least_inflate,%d\n", expandGoal ? 1 : 0);
  bool allOk = std::all_of(results.begin(), results.end(), [](const Result& r) { return r.ok; });
  return allOk ? 0 : 1;
}
