// Block codec benchmark: every mode of BlockCodec against zlib level 1 (raw
// deflate) and LZ4's default compressor on the same 65000-byte blocks of a
// reproducible corpus. Prints the corpus recipe and its SHA-256, a table, and
// ends with `benchmark,metric,value` CSV lines.
//
// A block that does not shrink counts at its own size for every codec (a
// container stores it), and restoring it is a copy. Every mode's output is
// checked against digests recorded before the codec was made faster, on these
// blocks and on the codec's fuzz corpus: faster code must find the same matches.
#include <dirent.h>
#include <lz4.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Sha256.h"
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

struct Spread {
  double median = 0, min = 0, max = 0;
};
Spread SpreadOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return Spread{v[v.size() / 2], v.front(), v.back()};
}

struct Result {
  std::string name;
  std::vector<double> compress, expand;  // MB/s, one per round
  double ratio = 0;
  bool ok = true;
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// MB/s of passes over the corpus for at least 0.1 s.
template <class F>
double MBs(const Corpus& c, F run) {
  auto t0 = std::chrono::steady_clock::now();
  size_t bytes = 0;
  double elapsed;
  do {
    run();
    bytes += c.bytes.size();
    elapsed = Seconds(t0, std::chrono::steady_clock::now());
  } while (elapsed < 0.1);
  return bytes / elapsed / 1e6;
}

// A codec with its packed blocks.
struct Subject {
  Codec* codec;
  Result res;
  std::vector<Bytes> packed;
  std::vector<uint32_t> sizes;
};

const uint32_t kRoom = kBlock + 1024;

void Prepare(Subject& s, const Corpus& c) {
  s.res.name = s.codec->Name();
  s.packed.assign(c.blocks.size(), Bytes(kRoom + BlockCodec::kOutputSlack));
  s.sizes.assign(c.blocks.size(), 0);
  size_t total = 0;
  for (size_t i = 0; i < c.blocks.size(); ++i) {
    s.sizes[i] = s.codec->Pack(c.blocks[i].first, c.blocks[i].second, s.packed[i].data(), kRoom);
    total += std::min(s.sizes[i], c.blocks[i].second);
  }
  s.res.ratio = static_cast<double>(c.bytes.size()) / static_cast<double>(total);
  Bytes out(kBlock);
  for (size_t i = 0; i < c.blocks.size(); ++i) {
    const auto& b = c.blocks[i];
    if (s.sizes[i] >= b.second) continue;
    if (!s.codec->Unpack(s.packed[i].data(), s.sizes[i], out.data(), b.second) ||
        std::memcmp(out.data(), b.first, b.second) != 0) {
      std::printf("%s: block %zu does not round-trip\n", s.codec->Name(), i);
      s.res.ok = false;
    }
  }
}

void Round(Subject& s, const Corpus& c) {
  Bytes out(kBlock);
  s.res.compress.push_back(MBs(c, [&] {
    for (size_t i = 0; i < c.blocks.size(); ++i)
      s.codec->Pack(c.blocks[i].first, c.blocks[i].second, s.packed[i].data(), kRoom);
  }));
  s.res.expand.push_back(MBs(c, [&] {
    for (size_t i = 0; i < c.blocks.size(); ++i) {
      const auto& b = c.blocks[i];
      if (s.sizes[i] >= b.second) std::memcpy(out.data(), b.first, b.second);
      else s.codec->Unpack(s.packed[i].data(), s.sizes[i], out.data(), b.second);
    }
  }));
}

// ------------------------------------------------------------ identical output
// SHA-256 of every block packed by one mode (result as u16 LE, then the packed
// bytes when it shrank), recorded from the codec before it was made faster.
typedef std::vector<std::pair<const uint8_t*, uint32_t>> Blocks;

std::string PackedDigest(int mode, const Blocks& blocks) {
  Bytes work(BlockCodec::kFileWork), out(kBlock + BlockCodec::kOutputSlack), image;
  for (const auto& b : blocks) {
    const uint16_t n = BlockCodec::Compress(mode, out.data(), b.second, b.first, b.second, work.data(),
                                            BlockCodec::kFileWork);
    image.push_back(static_cast<uint8_t>(n));
    image.push_back(static_cast<uint8_t>(n >> 8));
    if (n < b.second) image.insert(image.end(), out.begin(), out.begin() + n);
  }
  return Sha256Hex(image.data(), image.size());
}

const char* const kRecordedBenchDigest[5] = {
    "2f65472872ea207f88a8cc6d5afbbb046d4e4dcccdc47c680b4d9755211a6035",
    "a9d6658db201e8cca0f43ac66521f0c6fe8bcc3a39af10754b300cf1d98a767d",
    "dd26e3e128c000d9efc1ccd0738772ce13d16c8f8821d08c11d6fbd2a497d16b",
    "c4ea1a2a8080f22c008ea3867521c7b3171fbfadf37b54738a949b67b1f95045",
    "9512d7c04573856eb50b6bd52190adb2929ddc51f53d4a817977f3929e2dc7d8"};
// The fuzz corpus was minimised again (627 files); its digests were recorded
// anew by the same codec the first ones came from (commit 07f10d9b).
const char* const kRecordedFuzzDigest[5] = {
    "d0b5c88287b592d26ae902be7280e50a0895242e31d9296739d804e9d52ca9be",
    "c54c06fd83a7c206e236cee9462d83482b217a9466fc80cec06055f4cbf9d133",
    "b248897a3bfc468de60bcfe048602384bc901178eb750fb5e494fd96dc29ca29",
    "37ffecf6129f47f8be7197eda8d85227c53ac75b2c85f0376b27279328ac15a5",
    "8d8f8daa36608139ba7ae3d090d73b5450580df178e309b690cc3fe646cdb7e0"};

// The block codec's fuzz corpus, every file in name order (its first 65000
// bytes as one block).
bool FuzzCorpus(std::vector<Bytes>& files) {
  DIR* d = opendir(TD_CODEC_FUZZ_CORPUS);
  if (!d) return false;
  std::vector<std::string> names;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    Bytes b;
    if (!ReadWhole((std::string(TD_CODEC_FUZZ_CORPUS) + "/" + n).c_str(), b)) return false;
    if (b.size() > kBlock) b.resize(kBlock);
    files.push_back(std::move(b));
  }
  return !files.empty();
}

// `--passes N MODE`: packs and then expands every block N times with one mode,
// untimed and without the output check, so that an instruction-counting
// profiler sees the same work on every run.
int Passes(const Corpus& corpus, int passes, int mode) {
  OwnCodec codec(mode);
  std::vector<Bytes> packed(corpus.blocks.size(), Bytes(kRoom + BlockCodec::kOutputSlack));
  std::vector<uint32_t> sizes(corpus.blocks.size());
  for (int pass = 0; pass < passes; ++pass)
    for (size_t i = 0; i < corpus.blocks.size(); ++i)
      sizes[i] = codec.Pack(corpus.blocks[i].first, corpus.blocks[i].second, packed[i].data(), kRoom);
  Bytes out(kBlock);
  bool ok = true;
  for (int pass = 0; pass < passes; ++pass)
    for (size_t i = 0; i < corpus.blocks.size(); ++i) {
      const auto& b = corpus.blocks[i];
      if (sizes[i] < b.second) ok = codec.Unpack(packed[i].data(), sizes[i], out.data(), b.second) && ok;
    }
  std::printf("mode %d: %d passes %s\n", mode, passes, ok ? "round-trip" : "DO NOT ROUND-TRIP");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--passes") == 0) {
    Corpus corpus = BuildCorpus();
    return Passes(corpus, std::atoi(argv[2]), std::atoi(argv[3]));
  }
  // A codec name as argument measures that codec only (for profiling).
  const std::string only = argc > 1 ? argv[1] : "";
  Corpus corpus = BuildCorpus();
  std::printf("%zu blocks\n\n", corpus.blocks.size());

  // Every mode's output against the recorded digests: the benchmark's blocks
  // and the fuzz corpus.
  std::vector<Bytes> fuzzFiles;
  const bool haveFuzz = FuzzCorpus(fuzzFiles);
  Blocks fuzzBlocks;
  for (const Bytes& b : fuzzFiles) fuzzBlocks.push_back({b.data(), static_cast<uint32_t>(b.size())});
  bool identical = haveFuzz;
  for (int mode = 1; mode <= 5; ++mode) {
    const std::string bench = PackedDigest(mode, corpus.blocks);
    const std::string fuzz = haveFuzz ? PackedDigest(mode, fuzzBlocks) : std::string("no corpus");
    const bool same = bench == kRecordedBenchDigest[mode - 1] && fuzz == kRecordedFuzzDigest[mode - 1];
    identical = identical && same;
    std::printf("mode %d output: benchmark blocks %s, fuzz corpus (%zu files) %s: %s\n", mode, bench.c_str(),
                fuzzFiles.size(), fuzz.c_str(), same ? "identical to the recorded" : "DIFFERS FROM THE RECORDED");
  }
  std::printf("\n");

  std::vector<std::unique_ptr<Codec>> codecs;
  if (!only.empty()) {
    codecs.emplace_back(new OwnCodec(only.back() - '0'));
  } else {
    for (int mode = 1; mode <= 5; ++mode) codecs.emplace_back(new OwnCodec(mode));
    codecs.emplace_back(new ZlibCodec);
    codecs.emplace_back(new Lz4Codec);
  }
  std::vector<Subject> subjects(codecs.size());
  for (size_t i = 0; i < codecs.size(); ++i) {
    subjects[i].codec = codecs[i].get();
    Prepare(subjects[i], corpus);
  }
  // Rounds over every codec in turn, so load on the machine falls on each alike.
  const int kRounds = 7;
  for (int round = 0; round < kRounds; ++round)
    for (Subject& s : subjects) Round(s, corpus);

  std::printf("%-14s %28s %28s %8s\n", "codec", "compress MB/s med (min-max)", "expand MB/s med (min-max)", "ratio");
  for (const Subject& s : subjects) {
    const Spread c = SpreadOf(s.res.compress), e = SpreadOf(s.res.expand);
    std::printf("%-14s %10.1f (%6.1f-%6.1f) %10.1f (%6.1f-%6.1f) %8.3f%s\n", s.res.name.c_str(), c.median, c.min,
                c.max, e.median, e.min, e.max, s.res.ratio, s.res.ok ? "" : "  ROUND TRIP FAILED");
  }
  bool allOk = identical;
  for (const Subject& s : subjects) allOk = allOk && s.res.ok;
  if (!only.empty()) return allOk ? 0 : 1;

  const Result& m4 = subjects[3].res;
  const Result& zlib = subjects[5].res;
  const Result& lz4 = subjects[6].res;
  const double compressOverZlib = SpreadOf(m4.compress).median / SpreadOf(zlib.compress).median;
  const double expandOverInflate = SpreadOf(m4.expand).median / SpreadOf(zlib.expand).median;
  const bool compressGoal = compressOverZlib >= 2, expandGoal = expandOverInflate >= 2;
  std::printf("\nmode 4: compress %.2fx zlib level 1, expand %.2fx inflate, ratio %.3fx lz4's\n", compressOverZlib,
              expandOverInflate, m4.ratio / lz4.ratio);
  std::printf("goal mode 4 compress >= 2x zlib level 1   %s\n", compressGoal ? "holds" : "DOES NOT HOLD");
  std::printf("goal mode 4 expand >= 2x inflate          %s\n", expandGoal ? "holds" : "DOES NOT HOLD");
  std::printf("goal every mode's output as recorded      %s\n", identical ? "holds" : "DOES NOT HOLD");

  std::printf("\nbenchmark,metric,value\n");
  std::printf("corpus,bytes,%zu\n", corpus.bytes.size());
  std::printf("corpus,blocks,%zu\n", corpus.blocks.size());
  std::printf("corpus,sha256_as_recorded,%d\n",
              Sha256Hex(corpus.bytes.data(), corpus.bytes.size()) == kExpectedSha256 ? 1 : 0);
  std::printf("corpus,fuzz_files,%zu\n", fuzzFiles.size());
  for (const Subject& s : subjects) {
    const Spread c = SpreadOf(s.res.compress), e = SpreadOf(s.res.expand);
    const char* n = s.res.name.c_str();
    std::printf("%s,compress_mb_s_median,%.1f\n%s,compress_mb_s_min,%.1f\n%s,compress_mb_s_max,%.1f\n", n, c.median, n,
                c.min, n, c.max);
    std::printf("%s,expand_mb_s_median,%.1f\n%s,expand_mb_s_min,%.1f\n%s,expand_mb_s_max,%.1f\n", n, e.median, n, e.min,
                n, e.max);
    std::printf("%s,ratio,%.4f\n", n, s.res.ratio);
    std::printf("%s,round_trip_ok,%d\n", n, s.res.ok ? 1 : 0);
  }
  std::printf("mode4,compress_over_zlib1,%.3f\n", compressOverZlib);
  std::printf("mode4,expand_over_inflate,%.3f\n", expandOverInflate);
  std::printf("mode4,ratio_over_lz4,%.4f\n", m4.ratio / lz4.ratio);
  std::printf("mode4_goals,compress_at_least_2x_zlib1,%d\n", compressGoal ? 1 : 0);
  std::printf("mode4_goals,expand_at_least_2x_inflate,%d\n", expandGoal ? 1 : 0);
  std::printf("codec_goals,output_as_recorded,%d\n", identical ? 1 : 0);
  return allOk ? 0 : 1;
}
