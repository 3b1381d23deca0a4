#pragma once
// A compiled reference collection: items in preorder with their head and body
// texts, paragraph blocks, styled runs, links, styles, volumes, aliases and the
// inverted index. CollectionData is the plain model the compiler fills and the
// reader rebuilds; Collection is a validated, immutable, opened collection.
//
// File layout (little-endian, read byte-wise): a 32-byte header ("RCOL",
// version, file size, section count, 16 zero bytes), a table of
// {tag, offset, size, CRC-32} per section, then the sections. Every section is
// an array of fixed-size records except STRS, TEXT and POST (bytes).
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "standins/retrieval/core/Errors.h"

namespace ret {

enum BlockKind : uint8_t { kBlockPara = 0, kBlockBullet = 1, kBlockRow = 2, kBlockRule = 3 };
enum StyleKind : uint8_t { kStylePara = 0, kStyleChar = 1, kStyleLink = 2 };
enum LinkKind : uint8_t { kLinkText = 0, kLinkJump = 1, kLinkPopup = 2 };
enum Part : uint8_t { kPartHead = 0, kPartBody = 1 };

constexpr uint16_t kNoStyle = 0xFFFF;
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kFormatVersion = 1;

struct Style {
  std::string name, face;
  uint8_t kind = kStylePara;
  uint8_t bold = 0, italic = 0, underline = 0;
  uint16_t size10 = 0;  // tenths of a point, 0 = inherit
  uint16_t before = 0, after = 0;  // paragraph spacing in points
  int16_t indent = 0;              // left indent in points
  uint8_t align = 0;               // 0 left, 1 centre
  uint8_t rgb[3] = {0, 0, 0};
  uint8_t hasColour = 0;
};

struct Link {
  uint8_t kind = kLinkJump;
  uint32_t target = 0;  // item id of a jump or popup
  std::string text;     // the text of a text link ("!" kept)
};

struct Run {  // a styled span of a block, offsets relative to the part text
  uint32_t start = 0, length = 0;
  uint16_t style = kNoStyle;
  int32_t link = -1;
};

struct Block {  // one paragraph, offsets relative to the part text
  uint32_t start = 0, length = 0;
  uint16_t style = kNoStyle;
  uint8_t kind = kBlockPara;
  uint8_t widths[4] = {0, 0, 0, 0};  // table cell widths in percent
  uint32_t runFirst = 0, runCount = 0;
};

struct PartRange {
  uint32_t textOffset = 0, textLength = 0;
  uint32_t blockFirst = 0, blockCount = 0;
  uint32_t tokens = 0;  // filled by the writer and the reader
};

struct Item {
  uint32_t id = 0;
  std::string name, title;
  int32_t parent = -1;
  uint16_t level = 1;
  uint16_t volume = 0;
  uint32_t end = 0;  // one past the last item of the subtree
  PartRange part[2];
};

struct Volume {
  std::string name, title;
  uint32_t first = 0;
};

struct Alias {
  std::string name;
  uint32_t item = 0;
};

struct Term {
  std::string text;
  uint32_t df = 0;
  uint32_t postOffset = 0, postSize = 0;
};

struct CollectionData {
  std::string title;
  uint32_t start = kNone;
  uint32_t margin = 6;
  uint64_t totalTokens = 0;
  std::vector<Volume> volumes;
  std::vector<Style> styles;
  std::vector<Item> items;
  std::vector<Block> blocks;
  std::vector<Run> runs;
  std::vector<Link> links;
  std::vector<Alias> aliases;
  std::string text;
  std::vector<Term> terms;   // reader only: the writer builds the index
  std::vector<uint8_t> post;
};

// Item id of a name: FNV-1a-32 of the name lower-cased, never 0 or -1.
uint32_t ItemIdOfName(const std::string& name);

// Serialises data with a freshly built index. Tokens and the item subtree
// ends must already be set (the compiler sets ends; tokens are counted here).
std::vector<uint8_t> WriteCollection(const CollectionData& data);

// Called every 256 KB read or checked; nonzero stops the open.
using ProgressFn = std::function<int(uint32_t done, uint32_t total)>;

// Reads and validates a whole file image. kErrNone, kErrNotCollection (magic
// or version), kErrDamaged (any bound, CRC or structure), kErrCancelled.
EngineError ReadCollection(const uint8_t* bytes, size_t size, CollectionData* out,
                           const ProgressFn& progress = nullptr);

// One posting of a term: an item and its token positions in head and body.
struct Posting {
  uint32_t item;
  std::vector<uint32_t> pos[2];
};

class Collection {
 public:
  // Reads path (a host path) and validates it.
  static EngineError Open(const std::string& path, Collection* out, const ProgressFn& progress = nullptr);
  EngineError Load(const uint8_t* bytes, size_t size, const ProgressFn& progress = nullptr);

  const CollectionData& data() const { return d_; }
  uint32_t itemCount() const { return static_cast<uint32_t>(d_.items.size()); }
  const Item& item(uint32_t i) const { return d_.items[i]; }
  // The text of one part of an item.
  std::string PartText(uint32_t item, int part) const;
  // -1 when no item has that id, or that name (or alias).
  int32_t IndexOfId(uint32_t id) const;
  int32_t IndexOfName(const std::string& name) const;

  // Index of a folded term, -1 when absent; [first, last) of terms with a prefix.
  int32_t FindTerm(const std::string& term) const;
  void PrefixRange(const std::string& prefix, uint32_t* first, uint32_t* last) const;
  // Appends the postings of term t (validated at open, so it cannot fail):
  // per item its index, and into pos its positions as part << 32 | token,
  // head before body; offs gets the end of each item's positions.
  void ReadPostings(uint32_t t, std::vector<uint32_t>* items, std::vector<uint32_t>* offs,
                    std::vector<uint64_t>* pos) const;

 private:
  CollectionData d_;
  std::unordered_map<uint32_t, uint32_t> byId_;
};

}  // namespace ret
