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
const char kSpecialSet[] = "<>&\"";

}  // namespace

int TagDictionary::CompareIndex(const void* a, const void* b) {
  const IndexEntry* x = static_cast<const IndexEntry*>(a);
  const IndexEntry* y = static_cast<const IndexEntry*>(b);
  if (x->length != y->length) return int(x->length) - int(y->length);
  return std::memcmp(x->pair->name, y->pair->name, x->length);
}

const TagDictionary& TagDictionary::Instance() {
  static const TagDictionary dictionary(kTagTable, kTagTableCount);
  return dictionary;
}

TagDictionary::TagDictionary(const TagPair* pairs, uint16_t count) : pairs_(pairs), count_(count) {
  if (!pairs || count == 0) return;
  index_ = static_cast<IndexEntry*>(FmAlloc(sizeof(IndexEntry) * count));
  if (!index_) return;
  for (uint16_t i = 0; i < count; ++i) {
    if (!pairs[i].name) continue;
    index_[indexCount_].pair = &pairs[i];
    index_[indexCount_].length = uint16_t(std::strlen(pairs[i].name));
    ++indexCount_;
  }
  std::qsort(index_, indexCount_, sizeof(IndexEntry), CompareIndex);
}

TagDictionary::~TagDictionary() { FmFree(index_); }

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

const TagPair* TagDictionary::IndexAt(uint16_t position) const {
  return position < indexCount_ ? index_[position].pair : nullptr;
}

const char* FindSpecialChar(const char* text) {
  if (!text) return nullptr;
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 160 || c == kSpecialSet[0] || c == kSpecialSet[1] || c == kSpecialSet[2] || c == kSpecialSet[3]) return p;
  }
  return nullptr;
}

const char* EntityText(char ch) {
  static char numeric[8];
  unsigned char byte = static_cast<unsigned char>(ch);
  if (byte >= 160) {
    std::snprintf(numeric, sizeof numeric, "#%u", unsigned(byte));
    return numeric;
  }
  if (ch == 0) return nullptr;
  for (const NamedEntity& e : kEntities)
    if (e.ch == ch) return e.name;
  return nullptr;
}
