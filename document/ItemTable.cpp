/*
 * Keeps an ordered list of records whose order lives apart from their storage: index_ maps each
 * position to a record index, so inserting and deleting shift 16-bit slots while a record keeps
 * its index. Insertions take the head of the free list through AllocRecord, which calls Grow when
 * there is no room, and DeleteRange puts records back on that list. Positions and record indices
 * are different numbers and must not be mixed. The component attaches the table to a file, fills
 * or refreshes it from an item source and stores it; the cursor walks it by position.
 */
#include "document/ItemTable.h"

#include <algorithm>
#include <cstring>

#include "document/DocumentFile.h"
#include "document/DocumentStatus.h"
#include "document/NameIndexComponent.h"
#include "foundation/Memory.h"

namespace {
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe(ByteWriter& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.U8(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

// Clear still sends a delete notice, so a listener that is registered at this point must be alive.
DocumentItemTable::~DocumentItemTable() {
  Clear();
  listeners_.clear();
}

void DocumentItemTable::FreeBlocks() {
  MemFree(index_);
  MemFree(records_);
  index_ = nullptr;
  records_ = nullptr;
}

StatusCode DocumentItemTable::Clear() {
  // The old count is kept for the notice, which goes out once the table is already empty.
  uint16_t was = count_;
  FreeBlocks();
  entries_.clear();
  count_ = 0;
  freeHead_ = kItemNone;
  blockSize_ = 0;
  for (ItemTableListener* l : listeners_) l->OnDelete(0, was);
  return kStatusOk;
}

// The status is written only on failure, so the caller sets it beforehand.
uint8_t* DocumentItemTable::GetRecord(StatusCode& status, uint16_t position) const {
  if (position >= count_ || index_[position] >= GetCapacity()) {
    status = kStatusItemTable;
    return nullptr;
  }
  return records_ + static_cast<size_t>(index_[position]) * kItemRecordSize;
}

uint8_t* DocumentItemTable::GetRecordByIndex(uint16_t index) const {
  if (index >= GetCapacity()) return nullptr;
  uint8_t* r = records_ + static_cast<size_t>(index) * kItemRecordSize;
  return IsFreeRecord(r) ? nullptr : r;
}

uint16_t DocumentItemTable::FindPosition(StatusCode& status, uint16_t index) const {
  for (uint16_t p = 0; p < count_; ++p) {
    if (index_[p] == index) return p;
  }
  status = kStatusItemNotFound;
  return kItemNone;
}

// Byte 0 becomes the free mark and the link overwrites offset 8, which holds the name index while
// the record is in use. Refusing a record that is already free keeps it from being linked twice,
// which would turn the free list into a loop.
StatusCode DocumentItemTable::FreeRecord(uint8_t* record, uint16_t next) {
  if (IsFreeRecord(record)) return kStatusItemTable;
  record[0] = kItemFreeKind;
  PutLe16(record + 8, next);
  return kStatusOk;
}

StatusCode DocumentItemTable::FreeRecordAt(uint16_t index, uint16_t next) { return FreeRecord(RecordAt(index), next); }

bool DocumentItemTable::MatchesKeyA(const uint8_t* record, uint16_t key) {
  if (Le16(record + 2) == key) return true;
  return record[0] <= 1 && Le16(record + 11) == key;
}

uint16_t DocumentItemTable::Find(StatusCode& status, uint8_t kind, uint16_t keyA, uint16_t key1, uint16_t key2,
                                 const char* name) const {
  // The name's index is the same for every record: looked up once.
  uint16_t nameIndex = kItemNone;
  if (name) {
    DocumentFile* file = owner_ ? owner_->GetFile() : nullptr;
    StatusCode st = kStatusOk;
    nameIndex = NameIndexComponent::IndexOfName(st, name, file);
    if (st) {
      status = st;
      return kItemNone;
    }
  }
  // A name without an index ends the search before the first position; otherwise a record holding
  // 0xFFFF at offset 8 would match it.
  for (uint16_t p = 0; p < count_ && !(name && nameIndex == kItemNone); ++p) {
    const uint8_t* r = GetRecordByIndex(index_[p]);
    if (!r || !HasKind(r, kind) || !MatchesKeyA(r, keyA)) continue;
    if (key1 != kItemNone) {
      // Offsets 10 and 12 are compared as keys for kinds 5 to 8 only; in kinds 0 and 1 a second
      // key A at offset 11 overlaps them.
      if (kind < 5 || kind > 8) continue;
      if (Le16(r + 10) != key1 || (key2 != kItemNone && Le16(r + 12) != key2)) continue;
    }
    if (name && Le16(r + 8) != nameIndex) continue;
    return p;
  }
  status = kStatusItemNotFound;
  return kItemNone;
}

uint8_t* DocumentItemTable::FindRecord(StatusCode& status, uint8_t kind, uint16_t keyA, uint16_t key1,
                                       uint16_t key2) const {
  uint16_t p = Find(status, kind, keyA, key1, key2, nullptr);
  return p == kItemNone ? nullptr : GetRecord(status, p);
}

// Makes room for n records beyond the count, not beyond the capacity. With 2150 records in a full
// block and n = 50, 2200 x 30 = 66,000 bytes is over the limit, so the block grows to 2184 records
// and the call still succeeds. A caller that needs all n must check the free count afterwards.
StatusCode DocumentItemTable::Grow(uint16_t n) {
  uint32_t capacity = GetCapacity();
  uint32_t wanted = static_cast<uint32_t>(count_) + n;
  if (wanted <= capacity) return kStatusOk;
  // The block holds at most 2184 records (65,520 bytes): growth stops there
  // and a full table refuses more (3), never truncating the block size.
  if (wanted * kItemRecordSize > kItemBlockLimit) {
    wanted = kItemBlockLimit / kItemRecordSize;
    if (wanted <= capacity) return kStatusNoMemory;
  }
  void* records = MemRealloc(records_, wanted * kItemRecordSize);
  // Each new pointer is stored at once, since the resize may have moved the block: if the second
  // resize fails, Clear must free the current ones.
  if (records) records_ = static_cast<uint8_t*>(records);
  void* index = records ? MemRealloc(index_, wanted * 2) : nullptr;
  if (index) index_ = static_cast<uint16_t*>(index);
  if (!records || !index) {
    Clear();
    return kStatusNoMemory;
  }
  uint16_t link = freeHead_;
  // Chains the new records backwards, the first one linking to the old head. Growing from 0 to 50
  // gives 49, 48, down to 0 and then 0xFFFF, so record 49 is handed out first.
  for (uint32_t r = capacity; r < wanted; ++r) {
    index_[r] = kItemNone;
    uint8_t* rec = records_ + r * kItemRecordSize;
    // Zeroing comes before freeing: a leftover 20 in byte 0 would make FreeRecord refuse the
    // record and leave its link unset.
    std::memset(rec, 0, kItemRecordSize);
    FreeRecordAt(static_cast<uint16_t>(r), link);
    link = static_cast<uint16_t>(r);
  }
  freeHead_ = static_cast<uint16_t>(wanted - 1);
  // Set only after the new records are linked; the capacity derives from it, and FreeRecordAt
  // works without consulting it.
  blockSize_ = wanted * kItemRecordSize;
  hasHeader_ = true;
  return kStatusOk;
}

// Takes a record off the free list and copies the data in. It is not part of the list until the
// caller puts the answered index into index_ and raises count_.
uint16_t DocumentItemTable::AllocRecord(StatusCode& status, const uint8_t* record) {
  status = kStatusOk;
  if (freeHead_ == kItemNone || count_ >= GetCapacity()) {
    status = Grow(kItemGrowStep);
    if (status) return kItemNone;
  }
  uint16_t r = freeHead_;
  if (r == kItemNone || r >= GetCapacity()) return kItemNone;
  uint8_t* rec = records_ + static_cast<size_t>(r) * kItemRecordSize;
  // The link must be read before the copy below overwrites offset 8.
  freeHead_ = Le16(rec + 8);
  std::memcpy(rec, record, kItemRecordSize);
  return r;
}

uint16_t DocumentItemTable::Insert(StatusCode& status, const uint8_t* record) {
  uint16_t r = AllocRecord(status, record);
  if (r == kItemNone) return r;
  // The slot exists because AllocRecord has already grown a table whose count had reached the
  // capacity.
  index_[count_++] = r;
  for (ItemTableListener* l : listeners_) l->OnInsert(static_cast<uint16_t>(count_ - 1), 1);
  return r;
}

uint16_t DocumentItemTable::InsertAfter(StatusCode& status, uint16_t position, const uint8_t* record) {
  if (position >= count_) {
    status = kStatusItemTable;
    return kItemNone;
  }
  uint16_t r = AllocRecord(status, record);
  if (r == kItemNone) return r;
  // With 5 positions and an insertion after position 1, slots 2 to 4 move to 3 to 5 and the new
  // record takes slot 2.
  std::memmove(index_ + position + 2, index_ + position + 1, (count_ - position - 1) * sizeof(uint16_t));
  index_[position + 1] = r;
  if (selected_ != kItemNone && selected_ > position) ++selected_;
  ++count_;
  for (ItemTableListener* l : listeners_) l->OnInsert(static_cast<uint16_t>(position + 1), 1);
  return r;
}

uint16_t DocumentItemTable::InsertAtSelection(StatusCode& status, const uint8_t* record) {
  if (selected_ != kItemNone && selected_ < count_) return InsertAfter(status, selected_, record);
  return Insert(status, record);
}

StatusCode DocumentItemTable::InsertManyAfter(uint16_t position, const uint8_t* records, uint16_t n) {
  if (position >= count_) return kStatusItemTable;
  if (n == 0) return kStatusOk;
  // Growing happens before any slot moves, so a failure here leaves nothing half inserted, and the
  // loop below finds its room ready.
  if (GetFreeCount() < n) {
    StatusCode st = Grow(n);
    if (st) return st;
    if (GetFreeCount() < n) return kStatusNoMemory;  // past the block's limit
  }
  const size_t at = static_cast<size_t>(position) + 1;
  const size_t tail = count_ - at;
  // Opens a gap of n slots; until the loop fills them they hold old values, so a loop that stops
  // early has to close the gap again.
  std::memmove(index_ + at + n, index_ + at, tail * sizeof(uint16_t));
  StatusCode st = kStatusOk;
  uint16_t placed = 0;
  for (; placed < n; ++placed) {
    uint16_t r = AllocRecord(st, records + static_cast<size_t>(placed) * kItemRecordSize);
    if (r == kItemNone) break;
    index_[at + placed] = r;
    ++count_;
  }
  if (!index_) return st ? st : StatusCode{kStatusNoMemory};  // a failed growth cleared the table
  if (placed < n) {
    // The slots after the insertion point close up behind the records placed.
    std::memmove(index_ + at + placed, index_ + at + n, tail * sizeof(uint16_t));
    for (size_t k = count_; k < static_cast<size_t>(count_) + (n - placed); ++k) index_[k] = kItemNone;
    if (!st) st = kStatusItemTable;
  }
  // Moves by the number placed, which can be less than n.
  if (selected_ != kItemNone && selected_ > position) selected_ = static_cast<uint16_t>(selected_ + placed);
  if (placed) {
    for (ItemTableListener* l : listeners_) l->OnInsert(static_cast<uint16_t>(position + 1), placed);
  }
  return st;
}

StatusCode DocumentItemTable::DeleteChildren(uint16_t position, uint8_t kind) {
  if (position >= count_ || index_[position] >= GetCapacity()) return kStatusItemTable;
  // Children name their parent by record index, which stays the same when positions shift.
  uint16_t parent = index_[position];
  uint16_t first = kItemNone, n = 0;
  for (uint16_t p = static_cast<uint16_t>(position + 1); p < count_; ++p) {
    if (index_[p] == kItemNone) continue;
    const uint8_t* r = GetRecordByIndex(index_[p]);
    bool child = r && Le16(r + 6) == parent && HasKind(r, kind);
    if (child) {
      if (!n) first = p;
      ++n;
    } else if (n) {
      // The first record that is not a child ends the run, so a matching child further on is kept.
      break;
    }
  }
  return n ? DeleteRange(first, n) : StatusCode{kStatusOk};
}

StatusCode DocumentItemTable::DeleteRange(uint16_t position, uint16_t n) {
  if (position >= count_) return kStatusOk;
  // Added in 32 bits so that a large n cannot wrap: position 7 of 10 with n = 0xFFFF deletes 3.
  if (static_cast<uint32_t>(position) + n > count_) n = static_cast<uint16_t>(count_ - position);
  uint16_t removed = 0;
  StatusCode st = kStatusOk;
  for (uint16_t p = position; p < position + n; ++p) {
    uint16_t r = index_[p];
    index_[p] = kItemNone;
    ++removed;
    // Each freed record becomes the new head and links to the one before, so the last one deleted
    // is reused first. When the record cannot be freed, the head stays as it was and the list
    // remains whole.
    if (r < GetCapacity() && !FreeRecordAt(r, freeHead_)) freeHead_ = r;
  }
  // An empty free list at this point means that no slot of the range gave back a record.
  if (freeHead_ == kItemNone) st = kStatusItemTable;
  std::memmove(index_ + position, index_ + position + n, (count_ - position - n) * sizeof(uint16_t));
  count_ = static_cast<uint16_t>(count_ - removed);
  for (uint16_t p = count_; p < count_ + removed; ++p) index_[p] = kItemNone;
  if (selected_ != kItemNone && selected_ >= position) {
    // After deleting positions 4 to 6, a selection at 5 is cleared and one at 9 becomes 6.
    selected_ = selected_ < position + n ? static_cast<uint16_t>(kItemNone) : static_cast<uint16_t>(selected_ - n);
  }
  for (ItemTableListener* l : listeners_) l->OnDelete(position, n);
  return st;
}

// Answers 0 when the selection moved and the count for a position past the end. 0xFFFF is answered
// unchanged and does not clear the selection. Listeners get the new position first, then the old
// one.
uint16_t DocumentItemTable::Select(uint16_t position) {
  if (position == kItemNone) return kItemNone;
  if (position >= count_) return count_;
  uint16_t old = selected_;
  selected_ = position;
  for (ItemTableListener* l : listeners_) l->OnSelect(position, old);
  return 0;
}

void DocumentItemTable::Refresh(uint16_t position) {
  if (position >= count_) return;
  for (ItemTableListener* l : listeners_) l->OnRefresh(position);
}

void DocumentItemTable::AddListener(ItemTableListener* listener) {
  // A listener is kept once, however often it is added, so it gets one notice per change.
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

// Not to be called from inside a notice: the notifying loops walk this same vector.
void DocumentItemTable::RemoveListener(ItemTableListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

StatusCode DocumentItemTable::GetEntryValue(uint16_t key, uint16_t& value) const {
  for (const Entry& e : entries_) {
    if (e.key == key) {
      value = e.value;
      return kStatusOk;
    }
  }
  return kStatusItemNotFound;
}

// The limit keeps the number of entries within the 16 bits that Write stores. The pointer answered
// is good only until the next entry is added, since the vector may move its contents.
DocumentItemTable::Entry* DocumentItemTable::AddEntry(uint16_t key) {
  for (Entry& e : entries_) {
    if (e.key == key) return &e;
  }
  if (entries_.size() >= 0xFFFF) {
    entries_.clear();
    return nullptr;
  }
  entries_.push_back(Entry{key, 0});
  return &entries_.back();
}

StatusCode DocumentItemTable::SetEntryValue(uint16_t key, uint16_t value) {
  Entry* e = AddEntry(key);
  if (!e) return kStatusNoMemory;
  e->value = value;
  return kStatusOk;
}

StatusCode DocumentItemTable::Init() {
  hasHeader_ = true;
  // Clearing comes before the source is asked for, so without a source the table ends up empty.
  Clear();
  ItemSource* source = factory_ ? factory_() : nullptr;
  if (!source) return kStatusNoMemory;
  StatusCode st = source->Fill(*this);
  delete source;
  return st;
}

bool DocumentItemTable::IsStale() {
  if (staleAsked_) return staleAnswer_;
  ItemSource* source = factory_ ? factory_() : nullptr;
  // This answer is not kept, so the question is asked again once a factory is set.
  if (!source) return false;
  staleAnswer_ = source->IsStale(*this);
  delete source;
  staleAsked_ = true;
  return staleAnswer_;
}

StatusCode DocumentItemTable::Reload() {
  if (!IsStale()) return kStatusOk;
  ItemSource* source = factory_ ? factory_() : nullptr;
  if (!source) return kStatusItemTable;
  StatusCode st = source->Refresh(*this);
  // The asked mark stays set, so later calls find the table up to date without asking a source,
  // even when the refresh failed.
  staleAnswer_ = false;
  delete source;
  return st;
}

// Deletes flagged records a whole run at a time, with one notice per run. After a deletion p stays
// where it is, because the records behind the run slide into its place: with positions 2 to 4
// flagged, DeleteRange(2, 3) is followed by another look at position 2.
StatusCode DocumentItemTable::Convert() {
  uint16_t p = 0;
  while (p < count_) {
    const uint8_t* r = GetRecordByIndex(index_[p]);
    if (r && !IsUnflagged(r)) {
      uint16_t n = 1;
      while (p + n < count_) {
        const uint8_t* next = GetRecordByIndex(index_[p + n]);
        if (!next || IsUnflagged(next)) break;
        ++n;
      }
      StatusCode st = DeleteRange(p, n);
      if (st) return st;
    } else {
      ++p;
    }
  }
  return kStatusOk;
}

void DocumentItemTable::Write(ByteWriter& out) const {
  PutLe(out, count_, 2);
  PutLe(out, static_cast<uint32_t>(entries_.size()), 2);
  PutLe(out, freeHead_, 2);
  PutLe(out, blockSize_, 4);
  for (const Entry& e : entries_) {
    PutLe(out, e.key, 2);
    PutLe(out, e.value, 2);
  }
  if (blockSize_) {
    // All slots of the capacity are written, not just those in use, because Read derives their
    // number from the block size.
    for (uint16_t i = 0; i < GetCapacity(); ++i) PutLe(out, index_[i], 2);
    out.Bytes(records_, blockSize_);
  }
}

StatusCode DocumentItemTable::Read(ByteReader& in) {
  Clear();
  const uint8_t* h = in.Take(10);
  if (!h) return kStatusDocCorrupt;
  uint16_t count = Le16(h);
  uint16_t entryCount = Le16(h + 2);
  uint16_t freeHead = Le16(h + 4);
  uint32_t blockSize = static_cast<uint32_t>(h[6] | (h[7] << 8) | (h[8] << 16)) | (static_cast<uint32_t>(h[9]) << 24);
  // Every size is checked against the record before anything is allocated.
  if (blockSize % kItemRecordSize || blockSize > kItemBlockLimit) return kStatusDocCorrupt;
  uint32_t capacity = blockSize / kItemRecordSize;
  if (count > capacity) return kStatusDocCorrupt;
  // The rest of the record must match exactly, so surplus bytes are refused as well as missing
  // ones. Two entries and a block of 50 records need 8 + 100 + 1500 = 1608 bytes after the header.
  size_t need = static_cast<size_t>(entryCount) * 4 + (blockSize ? capacity * 2 + blockSize : 0);
  if (need != in.Remaining()) return kStatusDocCorrupt;
  if (freeHead != kItemNone && freeHead >= capacity) return kStatusDocCorrupt;
  const uint8_t* e = in.Take(static_cast<size_t>(entryCount) * 4);
  entries_.reserve(entryCount);
  for (uint16_t i = 0; i < entryCount; ++i) entries_.push_back(Entry{Le16(e + 4 * i), Le16(e + 4 * i + 2)});
  hasHeader_ = true;
  if (blockSize == 0) {
    if (count) return kStatusDocCorrupt;
    // With a capacity of 0 the tests above let only 0xFFFF through as the head.
    freeHead_ = freeHead;
    return kStatusOk;
  }
  const uint8_t* ix = in.Take(capacity * 2);
  const uint8_t* rec = in.Take(blockSize);
  index_ = static_cast<uint16_t*>(MemAlloc(capacity * 2));
  records_ = static_cast<uint8_t*>(MemAlloc(blockSize));
  if (!index_ || !records_) {
    FreeBlocks();
    entries_.clear();
    return kStatusNoMemory;
  }
  // The slots past the count are taken over as they are; the check below covers only those in use.
  for (uint32_t i = 0; i < capacity; ++i) index_[i] = Le16(ix + 2 * i);
  std::memcpy(records_, rec, blockSize);
  // Positions in use must name distinct records in use, and the free list
  // only free records, each once: so a later insert never takes a record
  // that is shown, nor writes past the index.
  std::vector<bool> seen(capacity, false);
  bool sound = true;
  for (uint16_t p = 0; p < count && sound; ++p) {
    uint16_t r = index_[p];
    sound = r < capacity && !seen[r] && !IsFreeRecord(RecordAt(r));
    if (sound) seen[r] = true;
  }
  uint16_t r = freeHead;
  // The seen marks also make this loop end: a list that runs in a circle meets a record already
  // marked.
  while (sound && r != kItemNone) {
    sound = r < capacity && !seen[r] && IsFreeRecord(RecordAt(r));
    if (sound) {
      seen[r] = true;
      r = Le16(RecordAt(r) + 8);
    }
  }
  if (!sound) {
    FreeBlocks();
    entries_.clear();
    return kStatusDocCorrupt;
  }
  // These are set only once the block has passed, so after a refusal the table still counts as
  // empty.
  count_ = count;
  freeHead_ = freeHead;
  blockSize_ = blockSize;
  // Convert works through DeleteRange, which needs the count, the free list and the block size set
  // just above.
  if (!entries_.empty() && entries_[0].value > 11) return Convert();
  return kStatusOk;
}

TD_COMPONENT_CLASS_RECORD(ItemTableComponent, ItemTableComponent::kKey, File, DocumentFile)

ItemTableComponent* ItemTableComponent::GetOrCreate(StatusCode& status, DocumentFile* file,
                                                    DocumentItemTable::SourceFactory factory) {
  status = kStatusOk;
  if (!file) {
    status = kStatusItemTable;
    return nullptr;
  }
  if (auto* c = static_cast<ItemTableComponent*>(file->FindComponent(kKey))) {
    // A table read from the file takes the source it is asked with.
    if (!c->table_.GetSourceFactory()) c->table_.SetSourceFactory(factory);
    // The component is answered even when the refresh fails; only the status tells.
    status = c->table_.Reload();
    return c;
  }
  auto* c = new ItemTableComponent(&status, file);
  if (!c) {
    status = kStatusNoMemory;
    return nullptr;
  }
  if (status) {
    // A component that could not be attached to the file is still owned here, so it is deleted.
    delete c;
    return nullptr;
  }
  c->table_.SetSourceFactory(factory);
  // The factory must be set first, since Init makes its source from it. A failed fill leaves the
  // component in place and shows in the status.
  status = c->table_.Init();
  return c;
}

// Drops the status, so a table is answered even when its fill or refresh failed; callers that care
// use GetOrCreate.
DocumentItemTable* ItemTableComponent::GetTable(DocumentFile* file, DocumentItemTable::SourceFactory factory) {
  StatusCode st = kStatusOk;
  ItemTableComponent* c = GetOrCreate(st, file, factory);
  return c ? &c->table_ : nullptr;
}

StatusCode ItemTableComponent::Write(ByteWriter& out) const {
  // The base class's part comes first, and Read takes the two parts in the same order.
  StatusCode st = DocumentComponent::Write(out);
  if (st) return st;
  table_.Write(out);
  return kStatusOk;
}

StatusCode ItemTableComponent::Read(ByteReader& in, int& keep) {
  StatusCode st = DocumentComponent::Read(in, keep);
  if (st) return st;
  return table_.Read(in);
}

// ---- cursor

uint8_t* ItemTableCursor::At(uint16_t position) {
  StatusCode st = kStatusOk;
  uint8_t* r = table_ && position < table_->GetCount() ? table_->GetRecord(st, position) : nullptr;
  position_ = r ? position : static_cast<uint16_t>(kItemNone);
  return r;
}

uint8_t* ItemTableCursor::First() { return At(0); }

uint8_t* ItemTableCursor::Last() {
  uint16_t n = table_ ? table_->GetCount() : 0;
  // An empty table asks for 0xFFFF, which At turns into null.
  return At(n ? static_cast<uint16_t>(n - 1) : static_cast<uint16_t>(kItemNone));
}

uint8_t* ItemTableCursor::Next() {
  // position_ differs from 0xFFFF only when there is a table, so the first test also guards the
  // use of table_. The count is read afresh, as the table may have shrunk since the last step.
  if (position_ == kItemNone || position_ >= table_->GetCount()) return At(kItemNone);
  return At(static_cast<uint16_t>(position_ + 1));
}

uint8_t* ItemTableCursor::Previous() {
  if (position_ == kItemNone || position_ == 0) return At(kItemNone);
  return At(static_cast<uint16_t>(position_ - 1));
}

uint16_t ItemTableCursor::SetPosition(uint16_t position) {
  if (position == kItemNone) return kItemNone;
  uint16_t n = table_ ? table_->GetCount() : 0;
  if (position >= n) return n;
  position_ = position;
  return 0;
}

// ---- list sources

const char* ItemRecordSource::NameOfItem() const {
  if (!data_ || !names_) return nullptr;
  return names_->NameAt(Le16(data_ + 4));
}
