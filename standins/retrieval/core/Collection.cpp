#include "standins/retrieval/core/Collection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "standins/retrieval/core/Crc32.h"
#include "standins/retrieval/core/Tokenizer.h"

namespace ret {
namespace {

constexpr uint32_t Tag(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}

enum Sec { kColl, kStrs, kVols, kStyl, kItem, kText, kBlks, kRuns, kLink, kAlia, kTerm, kPost, kSecCount };
const uint32_t kTags[kSecCount] = {Tag("COLL"), Tag("STRS"), Tag("VOLS"), Tag("STYL"),
                                   Tag("ITEM"), Tag("TEXT"), Tag("BLKS"), Tag("RUNS"),
                                   Tag("LINK"), Tag("ALIA"), Tag("TERM"), Tag("POST")};
// Record sizes; 0 = a byte section.
const uint32_t kRecord[kSecCount] = {32, 0, 20, 36, 72, 0, 24, 16, 16, 12, 20, 0};
constexpr uint32_t kHeaderSize = 32;

// ---- writing ----

class Out {
 public:
  std::vector<uint8_t> b;
  void u8(uint32_t v) { b.push_back(uint8_t(v)); }
  void u16(uint32_t v) { u8(v); u8(v >> 8); }
  void u32(uint32_t v) { u16(v); u16(v >> 16); }
  void varint(uint32_t v) {
    while (v >= 0x80) { u8((v & 0x7F) | 0x80); v >>= 7; }
    u8(v);
  }
};

class Strings {
 public:
  Out pool;
  void put(Out& o, const std::string& s) {
    o.u32(static_cast<uint32_t>(pool.b.size()));
    o.u32(static_cast<uint32_t>(s.size()));
    pool.b.insert(pool.b.end(), s.begin(), s.end());
  }
};

// ---- reading ----

class In {
 public:
  In(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool ok() const { return ok_; }
  size_t pos() const { return at_; }
  bool end() const { return at_ >= n_; }
  uint32_t u8() {
    if (at_ + 1 > n_) { ok_ = false; return 0; }
    return p_[at_++];
  }
  uint32_t u16() { uint32_t a = u8(); return a | u8() << 8; }
  uint32_t u32() { uint32_t a = u16(); return a | u16() << 16; }
  uint32_t varint() {
    uint32_t v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      uint32_t c = u8();
      if (!ok_) return 0;
      if (shift == 28 && (c & 0x70)) { ok_ = false; return 0; }
      v |= (c & 0x7F) << shift;
      if (!(c & 0x80)) return v;
    }
    ok_ = false;
    return 0;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Record vectors are reserved up to this many entries before reading, so a
// damaged count cannot ask for more than a little memory.
constexpr uint32_t kReserveCap = 1u << 18;

// The long form of Varint (two bytes or more).
bool VarintLong(const uint8_t** p, const uint8_t* end, uint32_t* v) {
  const uint8_t* q = *p;
  uint32_t x = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (q >= end) return false;
    uint32_t c = *q++;
    if (shift == 28 && (c & 0x70)) return false;
    x |= (c & 0x7F) << shift;
    if (!(c & 0x80)) {
      *v = x;
      *p = q;
      return true;
    }
  }
  return false;
}

// Reads a varint from [*p, end); false when it runs past end or over 32 bits.
// The one-byte form, by far the commonest in postings, stays inline.
inline bool Varint(const uint8_t** p, const uint8_t* end, uint32_t* v) {
  const uint8_t* q = *p;
  if (q < end && *q < 0x80) {
    *v = *q;
    *p = q + 1;
    return true;
  }
  return VarintLong(p, end, v);
}

struct Reader {
  const uint8_t* file;
  size_t size;
  const uint8_t* sec[kSecCount] = {};
  uint32_t secSize[kSecCount] = {};
  bool ok = true;

  bool str(In& in, std::string* s) {
    uint32_t off = in.u32(), len = in.u32();
    if (!in.ok() || off > secSize[kStrs] || len > secSize[kStrs] - off) return ok = false;
    s->assign(reinterpret_cast<const char*>(sec[kStrs]) + off, len);
    return true;
  }
};

}  // namespace

uint32_t ItemIdOfName(const std::string& name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    h ^= c;
    h *= 16777619u;
  }
  if (h == 0) h = 1;
  if (h == 0xFFFFFFFFu) h = 0xFFFFFFFEu;
  return h;
}

std::vector<uint8_t> WriteCollection(const CollectionData& d) {
  Strings strs;
  Out sec[kSecCount];

  // Index: term -> postings, built from the part texts in item order.
  struct Acc { std::vector<Posting> posts; };
  std::map<std::string, Acc> index;
  std::vector<uint32_t> tokens(d.items.size() * 2, 0);
  uint64_t total = 0;
  for (uint32_t i = 0; i < d.items.size(); ++i) {
    for (int p = 0; p < 2; ++p) {
      const PartRange& r = d.items[i].part[p];
      const char* text = d.text.data() + r.textOffset;
      uint32_t n = 0;
      ForEachToken(text, r.textLength, [&](uint32_t start, uint32_t length) {
        auto& posts = index[FoldToken(text, start, length)].posts;
        if (posts.empty() || posts.back().item != i) posts.push_back(Posting{i, {}});
        posts.back().pos[p].push_back(n++);
      });
      tokens[i * 2 + p] = n;
      total += n;
    }
  }

  Out& coll = sec[kColl];
  strs.put(coll, d.title);
  coll.u32(d.start);
  coll.u32(d.margin);
  coll.u32(static_cast<uint32_t>(total));
  coll.u32(static_cast<uint32_t>(total >> 32));
  coll.u32(0);
  coll.u32(0);

  for (const Volume& v : d.volumes) {
    strs.put(sec[kVols], v.name);
    strs.put(sec[kVols], v.title);
    sec[kVols].u32(v.first);
  }
  for (const Style& s : d.styles) {
    Out& o = sec[kStyl];
    strs.put(o, s.name);
    strs.put(o, s.face);
    o.u8(s.kind); o.u8(s.bold); o.u8(s.italic); o.u8(s.underline);
    o.u16(s.size10); o.u16(s.before); o.u16(s.after); o.u16(static_cast<uint16_t>(s.indent));
    o.u8(s.align); o.u8(s.rgb[0]); o.u8(s.rgb[1]); o.u8(s.rgb[2]);
    o.u8(s.hasColour); o.u8(0); o.u8(0); o.u8(0);
  }
  for (uint32_t i = 0; i < d.items.size(); ++i) {
    const Item& it = d.items[i];
    Out& o = sec[kItem];
    o.u32(it.id);
    strs.put(o, it.name);
    strs.put(o, it.title);
    o.u32(static_cast<uint32_t>(it.parent));
    o.u16(it.level);
    o.u16(it.volume);
    o.u32(it.end);
    for (int p = 0; p < 2; ++p) {
      o.u32(it.part[p].textOffset); o.u32(it.part[p].textLength);
      o.u32(it.part[p].blockFirst); o.u32(it.part[p].blockCount);
      o.u32(tokens[i * 2 + p]);
    }
  }
  sec[kText].b.assign(d.text.begin(), d.text.end());
  for (const Block& b : d.blocks) {
    Out& o = sec[kBlks];
    o.u32(b.start); o.u32(b.length); o.u16(b.style); o.u8(b.kind); o.u8(0);
    for (uint8_t w : b.widths) o.u8(w);
    o.u32(b.runFirst); o.u32(b.runCount);
  }
  for (const Run& r : d.runs) {
    Out& o = sec[kRuns];
    o.u32(r.start); o.u32(r.length); o.u16(r.style); o.u16(0); o.u32(static_cast<uint32_t>(r.link));
  }
  for (const Link& l : d.links) {
    Out& o = sec[kLink];
    o.u8(l.kind); o.u8(0); o.u16(0); o.u32(l.target);
    strs.put(o, l.text);
  }
  std::vector<Alias> aliases = d.aliases;
  std::sort(aliases.begin(), aliases.end(), [](const Alias& a, const Alias& b) { return a.name < b.name; });
  for (const Alias& a : aliases) {
    strs.put(sec[kAlia], a.name);
    sec[kAlia].u32(a.item);
  }
  for (const auto& [term, acc] : index) {
    Out& o = sec[kTerm];
    strs.put(o, term);
    o.u32(static_cast<uint32_t>(acc.posts.size()));
    uint32_t start = static_cast<uint32_t>(sec[kPost].b.size());
    uint32_t prev = 0;
    for (const Posting& p : acc.posts) {
      Out& q = sec[kPost];
      q.varint(p.item - prev);
      prev = p.item;
      q.varint(static_cast<uint32_t>(p.pos[0].size()));
      q.varint(static_cast<uint32_t>(p.pos[1].size()));
      for (int part = 0; part < 2; ++part) {
        uint32_t last = 0;
        for (uint32_t x : p.pos[part]) { q.varint(x - last); last = x; }
      }
    }
    o.u32(start);
    o.u32(static_cast<uint32_t>(sec[kPost].b.size()) - start);
  }
  sec[kStrs].b = std::move(strs.pool.b);

  Out file;
  file.u32(Tag("RCOL"));
  file.u32(kFormatVersion);
  file.u32(0);  // size, patched below
  file.u32(kSecCount);
  for (int i = 0; i < 4; ++i) file.u32(0);
  uint32_t offset = kHeaderSize + kSecCount * 16;
  for (int s = 0; s < kSecCount; ++s) {
    file.u32(kTags[s]);
    file.u32(offset);
    file.u32(static_cast<uint32_t>(sec[s].b.size()));
    file.u32(Crc32(sec[s].b.data(), sec[s].b.size()));
    offset += static_cast<uint32_t>(sec[s].b.size());
  }
  for (int s = 0; s < kSecCount; ++s) file.b.insert(file.b.end(), sec[s].b.begin(), sec[s].b.end());
  uint32_t size = static_cast<uint32_t>(file.b.size());
  for (int i = 0; i < 4; ++i) file.b[8 + i] = uint8_t(size >> (8 * i));
  return std::move(file.b);
}

EngineError ReadCollection(const uint8_t* bytes, size_t size, CollectionData* out,
                           const ProgressFn& progress) {
  *out = CollectionData();
  if (size < kHeaderSize) return kErrNotCollection;
  In head(bytes, size);
  if (head.u32() != Tag("RCOL")) return kErrNotCollection;
  if (head.u32() != kFormatVersion) return kErrNotCollection;
  uint32_t fileSize = head.u32(), count = head.u32();
  if (fileSize != size || count == 0 || count > 64) return kErrDamaged;
  if (kHeaderSize + size_t(count) * 16 > size) return kErrDamaged;

  Reader r{bytes, size};
  bool seen[kSecCount] = {};
  uint32_t done = 0;
  const uint32_t total = static_cast<uint32_t>(size);
  auto tick = [&](uint32_t bytesDone) -> bool {
    uint32_t before = done / (256 * 1024);
    done += bytesDone;
    return progress && done / (256 * 1024) != before && progress(done, total) != 0;
  };
  In table(bytes + kHeaderSize, size_t(count) * 16);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t tag = table.u32(), off = table.u32(), len = table.u32(), crc = table.u32();
    if (off < kHeaderSize + count * 16 || off > size || len > size - off) return kErrDamaged;
    int s = -1;
    for (int k = 0; k < kSecCount; ++k)
      if (kTags[k] == tag) s = k;
    if (s < 0) continue;  // unknown sections are skipped
    if (seen[s]) return kErrDamaged;
    seen[s] = true;
    if (kRecord[s] && len % kRecord[s]) return kErrDamaged;
    if (Crc32(bytes + off, len) != crc) return kErrDamaged;
    if (tick(len)) return kErrCancelled;
    r.sec[s] = bytes + off;
    r.secSize[s] = len;
  }
  for (int s = 0; s < kSecCount; ++s)
    if (!seen[s]) return kErrDamaged;
  if (r.secSize[kColl] != kRecord[kColl]) return kErrDamaged;

  CollectionData& d = *out;
  auto records = [&](int s) { return r.secSize[s] / kRecord[s]; };
  auto in = [&](int s) { return In(r.sec[s], r.secSize[s]); };

  {
    In o = in(kColl);
    if (!r.str(o, &d.title)) return kErrDamaged;
    d.start = o.u32();
    d.margin = o.u32();
    uint32_t lo = o.u32(), hi = o.u32();
    d.totalTokens = uint64_t(hi) << 32 | lo;
  }
  d.text.assign(reinterpret_cast<const char*>(r.sec[kText]), r.secSize[kText]);
  d.post.assign(r.sec[kPost], r.sec[kPost] + r.secSize[kPost]);

  const uint32_t nItems = records(kItem);
  {
    In o = in(kVols);
    d.volumes.reserve(std::min<uint32_t>(records(kVols), kReserveCap));
    for (uint32_t i = 0; i < records(kVols); ++i) {
      Volume v;
      if (!r.str(o, &v.name) || !r.str(o, &v.title)) return kErrDamaged;
      v.first = o.u32();
      if (v.first >= nItems || (i > 0 && v.first <= d.volumes.back().first)) return kErrDamaged;
      d.volumes.push_back(std::move(v));
    }
  }
  {
    In o = in(kStyl);
    d.styles.reserve(std::min<uint32_t>(records(kStyl), kReserveCap));
    for (uint32_t i = 0; i < records(kStyl); ++i) {
      Style s;
      if (!r.str(o, &s.name) || !r.str(o, &s.face)) return kErrDamaged;
      s.kind = uint8_t(o.u8()); s.bold = uint8_t(o.u8()); s.italic = uint8_t(o.u8());
      s.underline = uint8_t(o.u8());
      s.size10 = uint16_t(o.u16()); s.before = uint16_t(o.u16()); s.after = uint16_t(o.u16());
      s.indent = int16_t(o.u16());
      s.align = uint8_t(o.u8());
      for (auto& c : s.rgb) c = uint8_t(o.u8());
      s.hasColour = uint8_t(o.u8());
      o.u8(); o.u8(); o.u8();
      if (s.kind > kStyleLink || s.align > 1 || s.face.size() > 31) return kErrDamaged;
      d.styles.push_back(std::move(s));
    }
  }
  const uint32_t nStyles = static_cast<uint32_t>(d.styles.size());
  auto styleOk = [&](uint32_t s) { return s == kNoStyle || s < nStyles; };
  {
    In o = in(kLink);
    d.links.reserve(std::min<uint32_t>(records(kLink), kReserveCap));
    for (uint32_t i = 0; i < records(kLink); ++i) {
      Link l;
      l.kind = uint8_t(o.u8()); o.u8(); o.u16();
      l.target = o.u32();
      if (!r.str(o, &l.text)) return kErrDamaged;
      if (l.kind > kLinkPopup || l.text.size() > 255) return kErrDamaged;
      d.links.push_back(std::move(l));
    }
  }
  {
    In o = in(kRuns);
    d.runs.reserve(std::min<uint32_t>(records(kRuns), kReserveCap));
    for (uint32_t i = 0; i < records(kRuns); ++i) {
      Run x;
      x.start = o.u32(); x.length = o.u32(); x.style = uint16_t(o.u16()); o.u16();
      x.link = static_cast<int32_t>(o.u32());
      if (!styleOk(x.style) || x.link < -1 || (x.link >= 0 && uint32_t(x.link) >= d.links.size()))
        return kErrDamaged;
      d.runs.push_back(x);
    }
  }
  {
    In o = in(kBlks);
    d.blocks.reserve(std::min<uint32_t>(records(kBlks), kReserveCap));
    for (uint32_t i = 0; i < records(kBlks); ++i) {
      Block b;
      b.start = o.u32(); b.length = o.u32(); b.style = uint16_t(o.u16()); b.kind = uint8_t(o.u8());
      o.u8();
      unsigned widths = 0;
      for (auto& w : b.widths) widths += w = uint8_t(o.u8());
      b.runFirst = o.u32(); b.runCount = o.u32();
      if (!styleOk(b.style) || b.kind > kBlockRule || widths > 100) return kErrDamaged;
      if (b.runFirst > d.runs.size() || b.runCount > d.runs.size() - b.runFirst) return kErrDamaged;
      if (b.length > 0xFFFFFFFFu - b.start) return kErrDamaged;
      uint32_t at = b.start;
      for (uint32_t k = 0; k < b.runCount; ++k) {
        const Run& x = d.runs[b.runFirst + k];
        if (x.start < at || x.start > b.start + b.length || x.length > b.start + b.length - x.start)
          return kErrDamaged;
        at = x.start + x.length;
      }
      d.blocks.push_back(b);
    }
  }
  {
    In o = in(kItem);
    d.items.reserve(std::min<uint32_t>(records(kItem), kReserveCap));
    for (uint32_t i = 0; i < nItems; ++i) {
      Item it;
      it.id = o.u32();
      if (!r.str(o, &it.name) || !r.str(o, &it.title)) return kErrDamaged;
      it.parent = static_cast<int32_t>(o.u32());
      it.level = uint16_t(o.u16());
      it.volume = uint16_t(o.u16());
      it.end = o.u32();
      for (auto& p : it.part) {
        p.textOffset = o.u32(); p.textLength = o.u32();
        p.blockFirst = o.u32(); p.blockCount = o.u32();
        p.tokens = o.u32();
        if (p.textOffset > d.text.size() || p.textLength > d.text.size() - p.textOffset) return kErrDamaged;
        if (p.blockFirst > d.blocks.size() || p.blockCount > d.blocks.size() - p.blockFirst) return kErrDamaged;
        uint32_t at = 0;
        for (uint32_t k = 0; k < p.blockCount; ++k) {
          const Block& b = d.blocks[p.blockFirst + k];
          if (b.start < at || b.start + b.length > p.textLength) return kErrDamaged;
          at = b.start + b.length;
        }
      }
      if (it.id == 0 || it.id == 0xFFFFFFFFu || it.title.size() > 255) return kErrDamaged;
      if (it.end <= i || it.end > nItems) return kErrDamaged;
      if (it.parent == -1) {
        if (it.level != 1) return kErrDamaged;
      } else {
        if (it.parent < 0 || uint32_t(it.parent) >= i) return kErrDamaged;
        const Item& par = d.items[it.parent];
        if (par.level >= it.level || it.end > par.end) return kErrDamaged;
      }
      if (!d.volumes.empty() ? it.volume >= d.volumes.size() : it.volume != 0) return kErrDamaged;
      d.items.push_back(std::move(it));
    }
    // Preorder: an item's parent is the nearest earlier item whose subtree holds it.
    for (uint32_t i = 1; i < nItems; ++i) {
      const Item& it = d.items[i];
      int32_t expect = int32_t(i) - 1;
      while (expect >= 0 && d.items[expect].end <= i) expect = d.items[expect].parent;
      if (expect != it.parent) return kErrDamaged;
    }
    if (nItems && d.items[0].parent != -1) return kErrDamaged;
  }
  if (d.start != kNone && d.start >= nItems) return kErrDamaged;
  {
    In o = in(kAlia);
    d.aliases.reserve(std::min<uint32_t>(records(kAlia), kReserveCap));
    for (uint32_t i = 0; i < records(kAlia); ++i) {
      Alias a;
      if (!r.str(o, &a.name)) return kErrDamaged;
      a.item = o.u32();
      if (a.item >= nItems) return kErrDamaged;
      d.aliases.push_back(std::move(a));
    }
  }
  {
    In o = in(kTerm);
    uint64_t tokenSum = 0;
    for (const Item& it : d.items) tokenSum += uint64_t(it.part[0].tokens) + it.part[1].tokens;
    if (tokenSum != d.totalTokens) return kErrDamaged;
    d.terms.reserve(std::min<uint32_t>(records(kTerm), kReserveCap));
    for (uint32_t i = 0; i < records(kTerm); ++i) {
      Term t;
      if (!r.str(o, &t.text)) return kErrDamaged;
      t.df = o.u32(); t.postOffset = o.u32(); t.postSize = o.u32();
      if (t.text.empty() || (i > 0 && !(d.terms.back().text < t.text))) return kErrDamaged;
      if (t.postOffset > d.post.size() || t.postSize > d.post.size() - t.postOffset) return kErrDamaged;
      if (t.df == 0 || t.df > nItems) return kErrDamaged;
      const uint8_t* p = d.post.data() + t.postOffset;
      const uint8_t* const end = p + t.postSize;
      uint32_t item = 0;
      for (uint32_t k = 0; k < t.df; ++k) {
        uint32_t delta, n[2];
        if (!Varint(&p, end, &delta) || (k > 0 && delta == 0) || delta >= nItems - item) return kErrDamaged;
        item += delta;
        if (!Varint(&p, end, &n[0]) || !Varint(&p, end, &n[1]) || n[0] + uint64_t(n[1]) == 0)
          return kErrDamaged;
        for (int part = 0; part < 2; ++part) {
          const uint32_t limit = d.items[item].part[part].tokens;
          if (n[part] > limit) return kErrDamaged;
          uint32_t pos = 0;
          for (uint32_t j = 0; j < n[part]; ++j) {
            uint32_t dp;
            if (!Varint(&p, end, &dp) || (j > 0 && dp == 0) || dp >= limit - pos) return kErrDamaged;
            pos += dp;
          }
        }
      }
      if (p != end) return kErrDamaged;
      if (tick(t.postSize + 20)) return kErrCancelled;
      d.terms.push_back(std::move(t));
    }
  }
  // Item links must lead to an item.
  std::unordered_map<uint32_t, uint32_t> ids;
  for (uint32_t i = 0; i < nItems; ++i)
    if (!ids.emplace(d.items[i].id, i).second) return kErrDamaged;
  for (const Link& l : d.links)
    if (l.kind != kLinkText && !ids.count(l.target)) return kErrDamaged;
  return kErrNone;
}

EngineError Collection::Open(const std::string& path, Collection* out, const ProgressFn& progress) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return kErrUnreadable;
  std::vector<uint8_t> bytes;
  // One allocation for the whole file when its size is known and allowed.
  if (std::fseek(f, 0, SEEK_END) == 0) {
    long known = std::ftell(f);
    if (known > 0 && known <= (256L << 20)) bytes.reserve(size_t(known));
    std::rewind(f);
  }
  uint8_t buf[65536];
  size_t n;
  bool tooBig = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (bytes.size() + n > (256u << 20)) { tooBig = true; break; }
    bytes.insert(bytes.end(), buf, buf + n);
  }
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return kErrUnreadable;
  if (tooBig) return kErrDamaged;
  return out->Load(bytes.data(), bytes.size(), progress);
}

EngineError Collection::Load(const uint8_t* bytes, size_t size, const ProgressFn& progress) {
  byId_.clear();
  EngineError e = ReadCollection(bytes, size, &d_, progress);
  if (e != kErrNone) {
    d_ = CollectionData();
    return e;
  }
  for (uint32_t i = 0; i < d_.items.size(); ++i) byId_.emplace(d_.items[i].id, i);
  return kErrNone;
}

std::string Collection::PartText(uint32_t item, int part) const {
  const PartRange& r = d_.items[item].part[part];
  return d_.text.substr(r.textOffset, r.textLength);
}

int32_t Collection::IndexOfId(uint32_t id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? -1 : int32_t(it->second);
}

int32_t Collection::IndexOfName(const std::string& name) const {
  std::string folded = name;
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  auto a = std::lower_bound(d_.aliases.begin(), d_.aliases.end(), folded,
                            [](const Alias& x, const std::string& k) { return x.name < k; });
  if (a != d_.aliases.end() && a->name == folded) return int32_t(a->item);
  int32_t i = IndexOfId(ItemIdOfName(name));
  if (i >= 0) {
    const std::string& n = d_.items[i].name;
    if (n.size() != name.size()) return -1;
    for (size_t k = 0; k < n.size(); ++k) {
      char x = n[k], y = folded[k];
      if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
      if (x != y) return -1;
    }
  }
  return i;
}

int32_t Collection::FindTerm(const std::string& term) const {
  auto it = std::lower_bound(d_.terms.begin(), d_.terms.end(), term,
                             [](const Term& t, const std::string& k) { return t.text < k; });
  return it != d_.terms.end() && it->text == term ? int32_t(it - d_.terms.begin()) : -1;
}

void Collection::PrefixRange(const std::string& prefix, uint32_t* first, uint32_t* last) const {
  auto lo = std::lower_bound(d_.terms.begin(), d_.terms.end(), prefix,
                             [](const Term& t, const std::string& k) { return t.text < k; });
  auto hi = lo;
  while (hi != d_.terms.end() && hi->text.compare(0, prefix.size(), prefix) == 0) ++hi;
  *first = uint32_t(lo - d_.terms.begin());
  *last = uint32_t(hi - d_.terms.begin());
}

void Collection::ReadPostings(uint32_t t, std::vector<uint32_t>* items, std::vector<uint32_t>* offs,
                              std::vector<uint64_t>* pos) const {
  const Term& term = d_.terms[t];
  const uint8_t* p = d_.post.data() + term.postOffset;
  const uint8_t* const end = p + term.postSize;
  uint32_t item = 0, v = 0;
  for (uint32_t k = 0; k < term.df; ++k) {
    Varint(&p, end, &v);
    item += v;
    items->push_back(item);
    uint32_t n[2] = {0, 0};
    Varint(&p, end, &n[0]);
    Varint(&p, end, &n[1]);
    for (int part = 0; part < 2; ++part) {
      uint32_t x = 0;
      for (uint32_t j = 0; j < n[part]; ++j) {
        Varint(&p, end, &v);
        pos->push_back(uint64_t(part) << 32 | (x += v));
      }
    }
    offs->push_back(uint32_t(pos->size()));
  }
}

}  // namespace ret
