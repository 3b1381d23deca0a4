#pragma once
// Element ids and their tag names, and the characters of a text value that
// are written as entities.
//
// The tag table holds 1,041 (id, name) pairs for ids 1 to 1041. From 375
// upward the ids number OFX tag names in alphabetical order; 282 to 374 are
// the library's private block, in which 371 means no element (it has no
// name), 372 to 374 are the message documents and 747 is the message root.
// Ids 1-374 and 659-665 carry names of the library's own that the OFX DTD
// does not know (the "X." and "INTX." names).
#include <cstdint>
#include <cstring>

// What follows a start tag, as the OFX DTD declares it.
enum TagContent : uint8_t {
  kContentUnknown = 0,    // not in the DTD: the reader decides by what follows
  kContentAggregate = 1,  // children, then an end tag
  kContentLeaf = 2,       // a value without end tag
  kContentText = 3,       // a text that runs over lines to its end tag
};

struct TagPair {
  uint32_t id;
  const char* name;  // null for 371
  uint8_t content;   // a TagContent
};

extern const TagPair kTagTable[];
extern const uint16_t kTagTableCount;

// The `n` bytes at a and b are the same. Tag names are short: a name of 4 to
// 8 bytes is two (overlapping) four-byte words, a longer one four bytes a step
// and its last word; this beats a call to memcmp.
inline bool SameTagBytes(const char* a, const char* b, uint32_t n) {
  uint32_t x, y;
  if (n < 4) {
    for (uint32_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  for (uint32_t i = 0; i + 4 < n; i += 4) {
    std::memcpy(&x, a + i, 4);
    std::memcpy(&y, b + i, 4);
    if (x != y) return false;
  }
  std::memcpy(&x, a + n - 4, 4);
  std::memcpy(&y, b + n - 4, 4);
  return x == y;
}

class TagDictionary {
public:
  // The process-wide dictionary over kTagTable, built on first use.
  static const TagDictionary& Instance();

  TagDictionary(const TagPair* pairs, uint16_t count);
  virtual ~TagDictionary();
  TagDictionary(const TagDictionary&) = delete;
  TagDictionary& operator=(const TagDictionary&) = delete;

  // The tag name of id; null for an id without a name or not in the table.
  const char* NameOf(uint32_t id) const;
  // The pair whose name is exactly the `length` bytes at name, found through
  // a hash table over the index (by a halving search of the index when the
  // table could not be made); null when there is none.
  const TagPair* FindName(const char* name, uint32_t length) const;
  // The pair of id, when FindName(name, length) finds it (its name is
  // exactly those bytes); else null. Cheaper than FindName when the id is
  // expected.
  const TagPair* PairIfNamed(uint32_t id, const char* name, uint32_t length) const;
  uint16_t Count() const { return count_; }
  // The index, ordered by name length, then by the name bytes; only pairs
  // with a name are in it, and of two pairs of one name only the first of
  // the table.
  uint16_t IndexCount() const { return indexCount_; }
  const TagPair* IndexAt(uint16_t position) const;

private:
  struct IndexEntry {
    const TagPair* pair;
    uint16_t length;
  };
  static int CompareIndex(const void* a, const void* b);
  static bool SameName(const IndexEntry& a, const IndexEntry& b);
  static uint32_t Hash(const char* name, uint32_t length);
  void BuildHash();

  const TagPair* pairs_;
  uint16_t count_;
  IndexEntry* index_ = nullptr;
  uint16_t* lengths_ = nullptr;  // of each pair's name, by position in pairs_
  uint16_t indexCount_ = 0;
  // Open addressing over the index: position + 1 per slot, 0 for an empty one.
  uint16_t* hash_ = nullptr;
  uint32_t hashMask_ = 0;
};

// 1 for each character that is written as an entity (as FindSpecialChar
// finds them) and for the terminator, 0 for the others.
extern const uint8_t* const kEntityStops;

// The first character of text that must be written as an entity (one of the
// four named characters, or a byte of 160 or more); null when there is none.
const char* FindSpecialChar(const char* text);
// The entity name of a character: for a byte of 160 or more its numeric form
// ("#" and the decimal value, in one static buffer valid until the next such
// call); else the named entity; null for a character that needs none.
const char* EntityText(char ch);

// Written around an entity name.
constexpr const char* kEntityOpen = "&";
constexpr const char* kEntityClose = ";";
