/*
 * Finds tag names by id and pairs by name, and tells which characters are written as entities. The
 * constructor sorts the named pairs into an index, drops repeated names and then hashes what is
 * left; that order matters because the hash slots hold index positions. When memory for one of
 * these parts is missing, the name lookups fall back or give null, while NameOf works from the
 * table alone.
 */
#include "finmsg/core/TagDictionary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "finmsg/core/FmMemory.h"

namespace {
struct NamedEntity {
  const char* name;
  char ch;
};

const NamedEntity kEntities[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}};

}  // namespace

bool TagDictionary::SameName(const IndexEntry& a, const IndexEntry& b) {
  return a.length == b.length && std::memcmp(a.pair->name, b.pair->name, a.length) == 0;
}

// Length counts before bytes, so "ZZ" sorts before "AAA"; FindName's halving search depends on
// this same order. The last step is needed because qsort may swap equal elements, and the
// constructor keeps the first of two equal names.
int TagDictionary::CompareIndex(const void* a, const void* b) {
  const IndexEntry* x = static_cast<const IndexEntry*>(a);
  const IndexEntry* y = static_cast<const IndexEntry*>(b);
  if (x->length != y->length) return int(x->length) - int(y->length);
  const int order = std::memcmp(x->pair->name, y->pair->name, x->length);
  if (order != 0) return order;
  // One name twice: the earlier pair of the table first.
  return x->pair < y->pair ? -1 : (x->pair > y->pair ? 1 : 0);
}

const TagDictionary& TagDictionary::Instance() {
  static const TagDictionary dictionary(kTagTable, kTagTableCount);
  return dictionary;
}

TagDictionary::TagDictionary(const TagPair* pairs, uint16_t count) : pairs_(pairs), count_(count) {
  if (!pairs || count == 0) return;
  index_ = static_cast<IndexEntry*>(FmAlloc(sizeof(IndexEntry) * count));
  lengths_ = static_cast<uint16_t*>(FmAlloc(sizeof(uint16_t) * count));
  // Without an index indexCount_ stays 0 and FindName gives null. Missing lengths_ only turns
  // PairIfNamed off.
  if (!index_) return;
  for (uint16_t i = 0; i < count; ++i) {
    if (lengths_) lengths_[i] = pairs[i].name ? uint16_t(std::strlen(pairs[i].name)) : 0;
    if (!pairs[i].name) continue;
    index_[indexCount_].pair = &pairs[i];
    index_[indexCount_].length = uint16_t(std::strlen(pairs[i].name));
    ++indexCount_;
  }
  std::qsort(index_, indexCount_, sizeof(IndexEntry), CompareIndex);
  // A name belongs to one pair: the first of the table that has it. A later
  // pair of that name keeps its id for writing but is never read back.
  uint16_t kept = 0;
  // Equal names are neighbours after the sort, so a look at the last kept entry is enough. kept
  // never passes i, so no unread entry is overwritten.
  for (uint16_t i = 0; i < indexCount_; ++i) {
    if (kept > 0 && SameName(index_[kept - 1], index_[i])) continue;
    index_[kept++] = index_[i];
  }
  indexCount_ = kept;
  BuildHash();
}

TagDictionary::~TagDictionary() {
  FmFree(hash_);
  FmFree(lengths_);
  FmFree(index_);
}

// The words are read in the machine's byte order, so a hash is good within the process but not for
// storing.
uint32_t TagDictionary::Hash(const char* name, uint32_t length) {
  // Four bytes a step, then the rest one by one.
  uint32_t h = 2166136261u ^ length;
  uint32_t i = 0;
  for (; i + 4 <= length; i += 4) {
    uint32_t word;
    std::memcpy(&word, name + i, 4);
    h = (h ^ word) * 16777619u;
    h ^= h >> 13;
  }
  for (; i < length; ++i) h = (h ^ static_cast<unsigned char>(name[i])) * 16777619u;
  return h ^ (h >> 15);
}

void TagDictionary::BuildHash() {
  // A power of two lets hashMask_ stand in for a division, and at most half the slots fill, so
  // each probe reaches an empty one and ends. For 1,000 names the doubling from 16 stops at 2,048,
  // the first size not below 2,000.
  uint32_t size = 16;
  while (size < 2u * indexCount_) size *= 2;
  hash_ = static_cast<uint16_t*>(FmAlloc(sizeof(uint16_t) * size));
  if (!hash_) return;
  std::memset(hash_, 0, sizeof(uint16_t) * size);
  hashMask_ = size - 1;
  for (uint16_t i = 0; i < indexCount_; ++i) {
    const IndexEntry& e = index_[i];
    uint32_t slot = Hash(e.pair->name, e.length) & hashMask_;
    while (hash_[slot]) slot = (slot + 1) & hashMask_;
    hash_[slot] = uint16_t(i + 1);
  }
}

const char* TagDictionary::NameOf(uint32_t id) const {
  if (!pairs_) return nullptr;
  // Ids are dense from 1, so the pair of id is normally at id - 1.
  if (id >= 1 && id <= count_ && pairs_[id - 1].id == id) return pairs_[id - 1].name;
  for (uint16_t i = 0; i < count_; ++i)
    if (pairs_[i].id == id) return pairs_[i].name;
  return nullptr;
}

const TagPair* TagDictionary::FindName(const char* name, uint32_t length) const {
  if (!name || !index_) return nullptr;
  if (hash_) {
    for (uint32_t slot = Hash(name, length) & hashMask_; hash_[slot]; slot = (slot + 1) & hashMask_) {
      const IndexEntry& e = index_[hash_[slot] - 1];
      if (e.length == length && SameTagBytes(e.pair->name, name, length)) return e.pair;
    }
    return nullptr;
  }
  uint32_t lo = 0, hi = indexCount_;
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    const IndexEntry& e = index_[mid];
    int order = e.length != length ? (e.length < length ? -1 : 1)
                                   : std::memcmp(e.pair->name, name, length);
    if (order == 0) return e.pair;
    if (order < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return nullptr;
}

const TagPair* TagDictionary::PairIfNamed(uint32_t id, const char* name, uint32_t length) const {
  // Only while names are unique (the hash table exists) is id's pair the one
  // FindName finds.
  if (!hash_ || !lengths_ || !name || id < 1 || id > count_) return nullptr;
  const TagPair& pair = pairs_[id - 1];
  // The id check covers tables whose ids do not match their positions. The lengths must agree
  // before SameTagBytes runs, as it reads that many bytes of both names.
  if (pair.id != id || !pair.name || lengths_[id - 1] != length) return nullptr;
  return SameTagBytes(pair.name, name, length) ? &pair : nullptr;
}

const TagPair* TagDictionary::IndexAt(uint16_t position) const {
  return position < indexCount_ ? index_[position].pair : nullptr;
}

namespace {
// 1 for the characters written as entities (< > & " and bytes of 160 or
// more), and for the terminator.
struct SpecialTable {
  uint8_t stop[256] = {};
  constexpr SpecialTable() {
    stop[0] = stop[uint8_t('<')] = stop[uint8_t('>')] = stop[uint8_t('&')] = stop[uint8_t('"')] = 1;
    for (int c = 160; c < 256; ++c) stop[c] = 1;
  }
};
constexpr SpecialTable kSpecial;
}  // namespace

const uint8_t* const kEntityStops = kSpecial.stop;

const char* FindSpecialChar(const char* text) {
  if (!text) return nullptr;
  // The bytes are read as unsigned, since a char of 160 or more may be negative and would index
  // before the table. The terminator is a stop in the table as well, so the loop needs no separate
  // test for the end.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (!kSpecial.stop[*p]) ++p;
  return *p ? reinterpret_cast<const char*>(p) : nullptr;
}

const char* EntityText(char ch) {
  static char numeric[8];
  unsigned char byte = static_cast<unsigned char>(ch);
  if (byte >= 160) {
    // The longest text is "#255", 4 characters and the terminator, so it fits the buffer.
    std::snprintf(numeric, sizeof numeric, "#%u", unsigned(byte));
    return numeric;
  }
  if (ch == 0) return nullptr;
  for (const NamedEntity& e : kEntities)
    if (e.ch == ch) return e.name;
  return nullptr;
}
