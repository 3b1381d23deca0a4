/*
 * Locates counted entries and rows inside a locked resource item and turns them into field
 * objects. An Attach call fixes the byte range; EntryAt, RowAt, Next and Find then compute an
 * address and hand it to the caller's field through ParseWithin, which measures before it parses.
 * Fields that point into the item, such as counted texts, copy nothing, so the bytes must stay in
 * place while they are used. DescriptorRecord puts the same table code over a memory block that it
 * keeps locked. The last two functions stand apart: one builds display text from a name, the other
 * tests a pair of kind codes.
 */
#include "resources/RecordParser.h"

#include <cctype>
#include <cstring>

#include "foundation/MemoryBlock.h"
#include "foundation/TextString.h"
#include "resources/ResourceStatus.h"

using resbytes::U16;
using resbytes::U32;

namespace {
// Bytes left from p to end; 0 when p is at or past end (or either is null).
inline uint32_t Room(const uint8_t* p, const uint8_t* end) {
  return (p && end && p < end) ? static_cast<uint32_t>(end - p) : 0;
}
}  // namespace

// Works for any field whose Size is the same before and after parsing; fields whose size depends
// on their bytes override it.
uint32_t RecordField::Measure(const uint8_t* p, const uint8_t* end) const {
  uint32_t size = Size();
  return Room(p, end) >= size ? size : kNoFit;
}

// The field is touched only after the measurement succeeds, so a refused position leaves its
// former contents intact.
bool RecordField::ParseWithin(const uint8_t* p, const uint8_t* end) {
  if (Measure(p, end) == kNoFit) return false;
  Parse(p);
  return true;
}

// ---- RecordParser ----------------------------------------------------------

void RecordParser::Attach(const uint8_t* data, uint32_t size) {
  // A null pointer and a zero size each force the other, so the detached state has a single form.
  data_ = size ? data : nullptr;
  size_ = data_ ? size : 0;
  position_ = 0;
}

uint16_t RecordParser::Count() const {
  if (!data_ || size_ < 2) return 0;
  return msbFirst_ ? resbytes::U16Msb(data_) : U16(data_);
}

uint32_t RecordParser::TotalSize(const RecordField& entry) const {
  // Computed from the stored count and the entry's current size without consulting the item size:
  // 3 entries of 8 bytes give 26.
  return entry.Size() * Count() + 2;
}

StatusCode RecordParser::EntryAt(uint16_t index, RecordField& entry) const {
  if (index >= Count()) return kStatusBadIndex;
  // The 64-bit product cannot wrap before it is compared with the item size. Index 2 with 8-byte
  // entries starts at byte 18, so the item needs at least 26 bytes.
  uint64_t at = 2 + static_cast<uint64_t>(index) * entry.Size();
  if (at > size_) return kStatusResCorrupt;
  return entry.ParseWithin(data_ + at, data_ + size_) ? StatusCode(kStatusOk) : StatusCode(kStatusResCorrupt);
}

int RecordParser::Next(RecordField& entry) {
  if (position_ >= Count()) return 0;
  // A refused entry does not advance the position, so a repeated call stops at the same entry.
  if (EntryAt(position_, entry) != kStatusOk) return 0;
  ++position_;
  return 1;
}

int RecordParser::Find(const RootObject& key, RecordField& entry, uint16_t* outIndex) const {
  int32_t n = Count();
  if (sorted_) {
    int32_t lo = 0, hi = n - 1;
    while (hi >= lo) {
      int32_t mid = (lo + hi) / 2;
      if (EntryAt(static_cast<uint16_t>(mid), entry) != kStatusOk) return 0;
      // Here the entry is compared with the key, so a positive result means the entry lies after
      // the key and the upper half is dropped. The linear scan below asks the key instead, and
      // only tests for zero.
      int16_t c = entry.Compare(&key);
      if (c > 0) {
        hi = mid - 1;
      } else if (c < 0) {
        lo = mid + 1;
      } else {
        if (outIndex) *outIndex = static_cast<uint16_t>(mid);
        return 1;
      }
    }
    return 0;
  }
  int32_t index = 0;
  for (; index < n; ++index) {
    if (EntryAt(static_cast<uint16_t>(index), entry) != kStatusOk) break;
    if (key.Compare(&entry) == 0) {
      if (outIndex) *outIndex = static_cast<uint16_t>(index);
      return 1;
    }
  }
  // After a linear miss the index is where the scan stopped: the count, or the first entry that
  // did not fit. A miss in the sorted search leaves it unwritten.
  if (outIndex) *outIndex = static_cast<uint16_t>(index);
  return 0;
}

// ---- TableParser -----------------------------------------------------------

void TableParser::Attach(const uint8_t* data, uint32_t size) {
  data_ = size ? data : nullptr;
  size_ = data_ ? size : 0;
  // Must follow the two assignments, because Reset derives the cursor from the new data and size.
  Reset();
}

uint16_t TableParser::Count() const {
  if (!data_ || size_ < 2) return 0;
  return msbFirst_ ? resbytes::U16Msb(data_) : U16(data_);
}

uint32_t TableParser::IndexSize() const {
  uint32_t n = Count();
  switch (indexKind_) {
    case 1: return 2 * n;
    case 2:
    case 3: return 4 * n;
    default: return 0;
  }
}

const uint8_t* TableParser::FirstRow() const {
  if (!data_) return nullptr;
  uint64_t at = 2 + static_cast<uint64_t>(IndexSize());
  // An index running past the item yields the end address, where no bytes are left to measure.
  // With 3 rows and index kind 1, the first row is at byte 2 + 6 = 8.
  return at <= size_ ? data_ + at : data_ + size_;
}

void TableParser::Reset() {
  position_ = 0;
  cursor_ = FirstRow();
}

StatusCode TableParser::RowAt(uint16_t index, RecordField& row) const {
  if (index >= Count()) return kStatusBadIndex;
  const uint8_t* end = data_ + size_;
  // The whole index must lie in the item before an offset is read from it; the switch below relies
  // on this.
  if (2 + static_cast<uint64_t>(IndexSize()) > size_) return kStatusResCorrupt;
  uint32_t offset = 0;
  switch (indexKind_) {
    case 1: {
      const uint8_t* p = data_ + 2 + 2u * index;
      offset = msbFirst_ ? resbytes::U16Msb(p) : U16(p);
      break;
    }
    case 2: {
      const uint8_t* p = data_ + 2 + 4u * index;
      offset = msbFirst_ ? resbytes::U32Msb(p) : U32(p);
      break;
    }
    case 3: {
      // Kind 3 entries are four bytes wide and the offset is their second word, hence the start at
      // 4 instead of 2: entry 1 has its offset at byte 8.
      const uint8_t* p = data_ + 4 + 4u * index;
      offset = msbFirst_ ? resbytes::U16Msb(p) : U16(p);
      break;
    }
    case 0: {
      const uint8_t* p = FirstRow();
      for (uint16_t i = 0; i < index; ++i) {
        // Without an index, rows are found by measuring all those before them, so the cost grows
        // with the index. Measuring leaves the row field unchanged until the wanted row is parsed.
        uint32_t size = row.Measure(p, end);
        if (size == RecordField::kNoFit) return kStatusResCorrupt;
        p += size;
      }
      return row.ParseWithin(p, end) ? StatusCode(kStatusOk) : StatusCode(kStatusResCorrupt);
    }
    default:
      return kStatusOk;
  }
  // Stored offsets count from the start of the item, count word included, not from the first row.
  if (offset >= size_) return kStatusResCorrupt;
  return row.ParseWithin(data_ + offset, end) ? StatusCode(kStatusOk) : StatusCode(kStatusResCorrupt);
}

int TableParser::Next(RecordField& row) {
  if (position_ >= Count()) return 0;
  if (!row.ParseWithin(cursor_, data_ + size_)) return 0;
  // The size is that of the row just parsed, so the cursor can only move after parsing. Rows are
  // taken in storage order and the offset index is not consulted.
  cursor_ += row.Size();
  ++position_;
  return 1;
}

int TableParser::Find(const RootObject& key, RecordField& row, uint16_t* outIndex) const {
  int32_t n = Count();
  // Halving needs direct access to a row, so a sorted table without an index is still scanned from
  // the start.
  if (sorted_ && indexKind_ != 0) {
    int32_t lo = 0, hi = n - 1;
    while (hi >= lo) {
      int32_t mid = (lo + hi) / 2;
      if (RowAt(static_cast<uint16_t>(mid), row) != kStatusOk) return 0;
      int16_t c = row.Compare(&key);
      if (c > 0) {
        hi = mid - 1;
      } else if (c < 0) {
        lo = mid + 1;
      } else {
        if (outIndex) *outIndex = static_cast<uint16_t>(mid);
        return 1;
      }
    }
    return 0;
  }
  const uint8_t* end = data_ + size_;
  const uint8_t* p = FirstRow();
  int32_t index = 0;
  for (; index < n; ++index) {
    if (!row.ParseWithin(p, end)) break;
    if (key.Compare(&row) == 0) {
      // This is the row's place in storage order, which matches the index RowAt takes only if the
      // offsets follow that order.
      if (outIndex) *outIndex = static_cast<uint16_t>(index);
      return 1;
    }
    p += row.Size();
  }
  if (outIndex) *outIndex = static_cast<uint16_t>(index);
  return 0;
}

uint32_t TableParser::TotalSize(RecordField& row) const {
  uint16_t n = Count();
  if (n == 0) return 2;
  const uint8_t* end = data_ + size_;
  const uint8_t* p = FirstRow();
  for (uint16_t i = 0; i < n; ++i) {
    uint32_t size = row.Measure(p, end);
    if (size == RecordField::kNoFit) return 0;
    p += size;
  }
  return static_cast<uint32_t>(p - data_);
}

// ---- fields ----------------------------------------------------------------

uint32_t CountedTextField::Size() const {
  if (!data_) return 1;
  // 255 marks the long form: bytes 255, 44, 1 give length 44 + 256 = 300 and size 303.
  return data_[0] == 255 ? 3u + U16(data_ + 1) : 1u + data_[0];
}

uint32_t CountedTextField::Measure(const uint8_t* p, const uint8_t* end) const {
  uint32_t room = Room(p, end);
  if (room < 1) return kNoFit;
  uint32_t size = 1u + p[0];
  if (p[0] == 255) {
    // The two length bytes may be read only once three bytes are known to be present.
    if (room < 3) return kNoFit;
    size = 3u + U16(p + 1);
  }
  return size <= room ? size : kNoFit;
}

uint16_t CountedTextField::Length() const {
  if (!data_) return 0;
  return data_[0] == 255 ? U16(data_ + 1) : data_[0];
}

const char* CountedTextField::Text() const {
  if (!data_) return nullptr;
  return reinterpret_cast<const char*>(data_ + (data_[0] == 255 ? 3 : 1));
}

// The buffer must hold Length() + 1 characters, which can reach 65536 for the long form.
uint16_t CountedTextField::CopyTo(char* buffer) const {
  uint16_t n = Length();
  if (n) std::memcpy(buffer, Text(), n);
  buffer[n] = 0;
  return n;
}

StatusCode CountedTextField::ToString(TextString& out) const {
  if (!data_) return out.AssignText(kUnattachedText);
  return out.AssignBytes(Text(), Length());
}

void FixedNameField::Parse(const uint8_t* p) {
  char text[9];
  std::memcpy(text, p, 8);
  text[8] = 0;
  name_.Set(text);
}

int16_t FixedNameField::Compare(const RootObject* other) const {
  const NameKey* key = nullptr;
  if (auto f = dynamic_cast<const FixedNameField*>(other)) key = &f->Name();
  // Fixed and counted name fields are separate classes, so both are tried and either can serve as
  // a key for the other. Any other object, or null, gives 1 and so never matches.
  if (auto f = dynamic_cast<const CountedNameField*>(other)) key = &f->Name();
  if (!key) return 1;
  int c = name_.Compare(*key);
  // Reduced to -1, 0 or 1 so that narrowing to 16 bits cannot change the sign.
  return static_cast<int16_t>(c < 0 ? -1 : c > 0);
}

uint32_t CountedNameField::Size() const {
  char text[9];
  return static_cast<uint32_t>(name_.ToText(text)) + 1;
}

uint32_t CountedNameField::Measure(const uint8_t* p, const uint8_t* end) const {
  uint32_t room = Room(p, end);
  if (room < 1 || p[0] > 8 || 1u + p[0] > room) return kNoFit;
  // The size is the name's length up to its first blank, plus the length byte.
  uint32_t n = 0;
  while (n < p[0] && p[1 + n] != ' ' && p[1 + n] != 0) ++n;
  return n + 1;
}

void CountedNameField::Parse(const uint8_t* p) {
  char text[9];
  // Measure already refuses lengths above 8; the limit keeps the copy within the 9-byte buffer
  // when Parse is called directly.
  uint8_t n = p[0] > 8 ? 8 : p[0];
  std::memcpy(text, p + 1, n);
  text[n] = 0;
  stored_ = n;
  name_.Set(text);
}

int16_t CountedNameField::Compare(const RootObject* other) const {
  const NameKey* key = nullptr;
  if (auto f = dynamic_cast<const FixedNameField*>(other)) key = &f->Name();
  if (auto f = dynamic_cast<const CountedNameField*>(other)) key = &f->Name();
  if (!key) return 1;
  int c = name_.Compare(*key);
  return static_cast<int16_t>(c < 0 ? -1 : c > 0);
}

void FixedNamePairField::Parse(const uint8_t* p) {
  first_.Parse(p);
  second_.Parse(p + 8);
}

void NamePairTextField::Parse(const uint8_t* p) {
  names_.Parse(p);
  text_.Parse(p + 16);
}

uint32_t NamePairTextField::Measure(const uint8_t* p, const uint8_t* end) const {
  // The fixed names must fit first, since the text is measured from the byte after them.
  if (Room(p, end) < 16) return kNoFit;
  uint32_t text = text_.Measure(p + 16, end);
  return text == kNoFit ? kNoFit : 16 + text;
}

void KeyedRow::Parse(const uint8_t* p) {
  key_ = U16(p);
  // The value field belongs to the caller and is overwritten by each parsed row.
  value_->Parse(p + 2);
}

uint32_t KeyedRow::Measure(const uint8_t* p, const uint8_t* end) const {
  if (Room(p, end) < 2) return kNoFit;
  uint32_t value = value_->Measure(p + 2, end);
  return value == kNoFit ? kNoFit : value + 2;
}

void KeyedEntry::Parse(const uint8_t* p) {
  key_ = U16(p);
  // Only the address is kept, so a search compares keys without parsing values; ParseValue does
  // that later, while the bytes are still in place.
  valueAt_ = p + 2;
}

int16_t KeyedEntry::Compare(const RootObject* other) const {
  auto e = dynamic_cast<const KeyedEntry*>(other);
  if (!e) return 1;
  return static_cast<int16_t>(key_ - e->key_);
}

// ---- DescriptorRecord ------------------------------------------------------

DescriptorRecord::DescriptorRecord(StatusCode* status, MemoryBlock& block, uint16_t recordId)
    : TableParser(0, 0, 0), second_(0, 0, 0) {
  *status = kStatusOk;
  // For the second view the inherited table stays detached, so rows must be reached through
  // View(), as FieldCount and GetText do.
  primary_ = (recordId >= 18500 && recordId <= 18999) ? 0 : 1;
  uint8_t* data = static_cast<uint8_t*>(block.Lock());
  if (!data) {
    *status = kStatusNullItem;
    return;
  }
  // Recorded only after a successful lock, so the destructor unlocks exactly when there is a lock
  // to release, including when the record proves too short.
  block_ = &block;
  uint32_t size = block.Size();
  uint32_t skip = (recordId >= 11000 && recordId <= 11999) ? 4 : 0;
  // With the 4-byte prefix at least 6 bytes are needed, so the subtraction below cannot wrap.
  if (size <= 2 || size < skip + 2) {
    *status = kStatusResShortRecord;
    return;
  }
  View().Attach(data + skip, size - skip);
}

DescriptorRecord::~DescriptorRecord() {
  if (block_) block_->Unlock();
}

uint16_t DescriptorRecord::FieldCount() const { return View().Count(); }

StatusCode DescriptorRecord::GetText(uint16_t n, TextString& out) {
  if (n >= FieldCount()) return kStatusBadIndex;
  CountedTextField text;
  StatusCode s = View().RowAt(n, text);
  if (s != kStatusOk) return s;
  return text.ToString(out);
}

// ---- display names and kind pairs ---------------------------------------------

StatusCode FormatFormName(const NameKey& name, TextString& out, int keepCase) {
  const unsigned char* b = name.Bytes();
  int start = 0;
  StatusCode s;
  if (b[0] == 'L') {
    s = out.AssignText(kFormNamePrefixL);
    start = 1;
  } else {
    s = out.AssignText(kFormNamePrefix);
  }
  if (s != kStatusOk) return s;
  for (int i = start; i < NameKey::kSize; ++i) {
    if (b[i] == ' ') continue;
    // The capital depends on position 0 of the name, which is skipped for L names: LAB1 gives
    // "Line ab1", or "Line AB1" with keepCase, while AB1 gives "Ab1".
    char c = static_cast<char>((keepCase || i == 0) ? std::toupper(b[i]) : std::tolower(b[i]));
    s = out.AppendChar(c);
    if (s != kStatusOk) return s;
  }
  return kStatusOk;
}

// The test is directional: (4, 5) is allowed, but (5, 4) is not. A first code without a case, such
// as 7, allows nothing.
int KindPairAllowed(uint8_t a, uint8_t b) {
  switch (a) {
    case 4: return b <= 10 && b != 3 && b != 9;
    case 5: return b == 1 || b == 3;
    case 6: return b == 2 || b == 5;
    case 8: return 1;
    case 9: return b != 3;
    default: return 0;
  }
}
