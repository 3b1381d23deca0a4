/*
 * Finds field rules and choice lists in the raw bytes of resource items, trusting no count, offset
 * or length before it is checked against the item's size. Both lookups walk an indexed table
 * through TableCount and RowStart and read the row with Bytes. A field rule is copied out, so its
 * item is released at once. ChoiceSource instead keeps pointing into the item, so the lock is held
 * from a successful Open until Close, and rows are readable only in between.
 */
#include "document/value/FieldRules.h"

#include <cstring>
#include <string>

#include "resources/ResourceItem.h"
#include "resources/ResourceSet.h"
#include "resources/ResourceStatus.h"

namespace {

// A bounds-checked little-endian reader over one item's bytes.
struct Bytes {
  const uint8_t* data;
  uint32_t size;
  uint32_t at;
  // Stays set once a read fails: later reads return 0 and do not move, so a caller can read
  // several values in a row and test once at the end.
  bool bad = false;

  // The position is compared first so that size - at cannot wrap below zero; at + n is avoided
  // because it could overflow.
  bool Has(uint32_t n) const { return !bad && at <= size && size - at >= n; }
  uint8_t U8() {
    if (!Has(1)) { bad = true; return 0; }
    return data[at++];
  }
  uint16_t U16() {
    if (!Has(2)) { bad = true; return 0; }
    uint16_t v = static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
    at += 2;
    return v;
  }
  // A counted text: its bytes and length, or bad.
  bool Counted(const uint8_t** text, uint16_t* length) {
    // Lengths up to 254 fit in the one byte; the bytes FF 2C 01 mean 300. The text returned points
    // into the item and has no terminating zero.
    uint16_t n = U8();
    if (n == 255) n = U16();
    if (bad || !Has(n)) { bad = true; return false; }
    *text = data + at;
    *length = n;
    at += n;
    return true;
  }
};

StatusCode AssignBytes(TextString& out, const uint8_t* text, uint16_t length) {
  // AssignText is given a terminated copy, since the bytes in the item run straight on into the
  // next value.
  std::string copy(reinterpret_cast<const char*>(text), length);
  return out.AssignText(copy.c_str()) == kStatusNoMemory ? kStatusNoMemory : kStatusOk;
}

// The start of row `i` of an indexed table, or bad.
bool RowStart(const uint8_t* data, uint32_t size, uint16_t i, uint16_t count, uint32_t* start) {
  Bytes b{data, size, static_cast<uint32_t>(2 + 2 * i)};
  uint16_t offset = b.U16();
  // A row may not start inside the offset table: with 3 rows that table ends at byte 8, so 8 is
  // the lowest offset accepted. An offset equal to size passes here, but the first read of the row
  // then fails.
  if (b.bad || offset < 2u + 2u * count || offset > size) return false;
  *start = offset;
  return true;
}

// The row count of an indexed table whose offsets lie inside the item.
bool TableCount(const uint8_t* data, uint32_t size, uint16_t* count) {
  Bytes b{data, size, 0};
  *count = b.U16();
  return !b.bad && b.Has(2u * *count);
}

// The item's bytes in `set`, locked; null when the set has none with data.
ResourceItem* Acquire(ResourceSet& set, uint16_t type, const uint8_t** data, uint32_t* size) {
  // An item returned here is locked and must be released through the same set. On a null return
  // there is nothing left to release.
  ResourceItem* item = set.AcquireItem(type);
  if (!item) return nullptr;
  *data = static_cast<const uint8_t*>(item->Data());
  *size = item->DataSize();
  if (!*data) {
    set.ReleaseItem(item);
    return nullptr;
  }
  return item;
}

void ResetRule(FieldRule& out) {
  out.flags = 0;
  out.choiceList = 0;
  out.maxLength = 0;
  if (out.lower.Length()) out.lower.Clear();
  if (out.upper.Length()) out.upper.Clear();
}

}  // namespace

// Rows are searched in table order, with no sorting assumed. Rows before the match are checked
// only as far as their key, and rows after it are not looked at.
StatusCode FindFieldRule(const uint8_t* data, uint32_t size, uint16_t field, FieldRule& out) {
  ResetRule(out);
  uint16_t count = 0;
  if (!data || !TableCount(data, size, &count)) return kStatusResCorrupt;
  for (uint16_t i = 0; i < count; ++i) {
    uint32_t start = 0;
    if (!RowStart(data, size, i, count, &start)) return kStatusResCorrupt;
    Bytes b{data, size, start};
    uint16_t key = b.U16();
    if (b.bad) return kStatusResCorrupt;
    if (key != field) continue;
    // These reads are not checked one by one: if one fails, bad stays set and Counted below
    // refuses the row.
    uint8_t flags = b.U8();
    uint16_t list = b.U16();
    uint16_t length = b.U16();
    const uint8_t* lower = nullptr;
    const uint8_t* upper = nullptr;
    uint16_t lowerLength = 0, upperLength = 0;
    if (!b.Counted(&lower, &lowerLength) || !b.Counted(&upper, &upperLength)) return kStatusResCorrupt;
    // The rule is filled in only after the whole row has been read, so a malformed row leaves it
    // reset, not half changed.
    out.flags = flags;
    out.choiceList = list;
    out.maxLength = length;
    if (AssignBytes(out.lower, lower, lowerLength) != kStatusOk) return kStatusNoMemory;
    if (AssignBytes(out.upper, upper, upperLength) != kStatusOk) return kStatusNoMemory;
    return kStatusOk;
  }
  return kStatusResNoText;
}

StatusCode ReadFieldRule(ResourceSet& set, uint16_t field, FieldRule& out) {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  ResourceItem* item = Acquire(set, kTypeFieldRules, &data, &size);
  if (!item) {
    ResetRule(out);
    return kStatusResNoText;
  }
  StatusCode st = FindFieldRule(data, size, field, out);
  set.ReleaseItem(item);
  return st;
}

ChoiceSource::~ChoiceSource() { Close(); }

// Resets the view of the bytes but not set_ or item_, which is why Open calls Close before coming
// here.
StatusCode ChoiceSource::OpenBytes(const uint8_t* data, uint32_t size, uint16_t listId) {
  data_ = nullptr;
  size_ = 0;
  count_ = 0;
  uint16_t lists = 0;
  if (!data || !TableCount(data, size, &lists)) return kStatusResCorrupt;
  for (uint16_t i = 0; i < lists; ++i) {
    uint32_t start = 0;
    if (!RowStart(data, size, i, lists, &start)) return kStatusResCorrupt;
    Bytes b{data, size, start};
    uint16_t id = b.U16();
    uint16_t n = b.U16();
    if (b.bad) return kStatusResCorrupt;
    if (id != listId) continue;
    uint32_t first = b.at;
    // Every text of the list is walked before the members are set. A list that runs past the item
    // is thus refused as a whole and the source stays empty.
    for (uint16_t r = 0; r < n; ++r) {
      const uint8_t* text = nullptr;
      uint16_t length = 0;
      if (!b.Counted(&text, &length)) return kStatusResCorrupt;
    }
    data_ = data;
    size_ = size;
    rows_ = first;
    count_ = n;
    return kStatusOk;
  }
  return kStatusResNoText;
}

StatusCode ChoiceSource::Open(ResourceSet* first, ResourceSet* second, uint16_t listId) {
  Close();
  StatusCode result = kStatusResNoText;
  // A malformed item in the first set does not end the search. If the second set has the list,
  // Open succeeds; if not, the first set's error is reported in place of "not found".
  for (ResourceSet* set : {first, second}) {
    if (!set) continue;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ResourceItem* item = Acquire(*set, kTypeChoiceLists, &data, &size);
    if (!item) continue;
    StatusCode st = OpenBytes(data, size, listId);
    if (st == kStatusOk) {
      set_ = set;
      item_ = item;
      return st;
    }
    set->ReleaseItem(item);
    if (st != kStatusResNoText) result = st;
  }
  return result;
}

StatusCode ChoiceSource::RowText(uint16_t i, const uint8_t** text, uint16_t* length) const {
  if (!data_ || i >= count_) return kStatusBadIndex;
  // Texts vary in length and have no index of their own, so row i is reached by stepping over all
  // the rows before it.
  Bytes b{data_, size_, rows_};
  for (uint16_t r = 0; r <= i; ++r)
    if (!b.Counted(text, length)) return kStatusResCorrupt;  // checked by Open
  return kStatusOk;
}

StatusCode ChoiceSource::Choice(uint16_t i, TextString* value, TextString* display) const {
  const uint8_t* text = nullptr;
  uint16_t length = 0;
  StatusCode st = RowText(i, &text, &length);
  if (st != kStatusOk) return st;
  // Only the first tab divides the row. "CA", a tab and "California" make 13 bytes: the value is 2
  // long, the display text starts at 3 and is 13 - 2 - 1 = 10 long.
  const void* tab = length ? std::memchr(text, '\t', length) : nullptr;
  uint16_t valueLength = tab ? static_cast<uint16_t>(static_cast<const uint8_t*>(tab) - text) : length;
  if (value && AssignBytes(*value, text, valueLength) != kStatusOk) return kStatusNoMemory;
  if (display) {
    const uint8_t* shown = tab ? text + valueLength + 1 : text;
    uint16_t shownLength = tab ? static_cast<uint16_t>(length - valueLength - 1) : length;
    if (AssignBytes(*display, shown, shownLength) != kStatusOk) return kStatusNoMemory;
  }
  return kStatusOk;
}

uint16_t ChoiceSource::FindValue(const char* value) const {
  size_t wanted = value ? std::strlen(value) : 0;
  for (uint16_t i = 0; i < count_; ++i) {
    const uint8_t* text = nullptr;
    uint16_t length = 0;
    if (RowText(i, &text, &length) != kStatusOk) break;
    const void* tab = length ? std::memchr(text, '\t', length) : nullptr;
    size_t n = tab ? static_cast<size_t>(static_cast<const uint8_t*>(tab) - text) : length;
    // Lengths must agree first, so "CA" does not match "CAL", and the comparison is by exact
    // bytes. A null value counts as empty and finds a row with an empty value.
    if (n == wanted && (n == 0 || std::memcmp(text, value, n) == 0)) return i;
  }
  // Cannot be confused with a row: count_ is at most 65535, so the last possible index is 65534.
  return 0xFFFF;
}

// May be called repeatedly, since the pointers are cleared after the release. After OpenBytes
// alone item_ is null, and the caller's bytes are left untouched.
void ChoiceSource::Close() {
  if (item_ && set_) set_->ReleaseItem(static_cast<ResourceItem*>(item_));
  item_ = nullptr;
  set_ = nullptr;
  data_ = nullptr;
  size_ = 0;
  rows_ = 0;
  count_ = 0;
}
