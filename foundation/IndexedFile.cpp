#include "foundation/IndexedFile.h"

#include <cstring>

#include "foundation/Memory.h"

using resfile::CompareKeys;
using resfile::DataStart;
using resfile::IndexRecord;
using resfile::Key;

namespace {

// Index entries kept free in front of a newly placed item, so that the index
// can grow by that many entries before items must move.
constexpr uint32_t kIndexReserve = 2412;  // 12 + 200 entries of 12 bytes
constexpr uint32_t kMovePiece = 512;
constexpr uint32_t kMaxFileSize = 0xFFFFFFFFu;
// Index records read per transfer when a file is opened.
constexpr uint32_t kIndexChunk = 256;

}  // namespace

// ---------------------------------------------------------------------------
// IndexedFile

StatusCode IndexedFile::ReadAt(uint32_t offset, void* buffer, uint32_t count) {
  StatusCode s = Seek(static_cast<int32_t>(offset), 0);
  if (s != kStatusOk) return s;
  uint32_t got = 0;
  return Read(buffer, count, &got);
}

StatusCode IndexedFile::WriteAt(uint32_t offset, const void* buffer, uint32_t count) {
  StatusCode s = Seek(static_cast<int32_t>(offset), 0);
  if (s != kStatusOk) return s;
  s = Write(buffer, count);
  if (s == kStatusOk && static_cast<uint64_t>(offset) + count > fileSize_)
    fileSize_ = offset + count;
  return s;
}

StatusCode IndexedFile::AddKeyRecord(ItemArray& out, uint16_t type, uint16_t subId) {
  auto* k = static_cast<ResourceKeyRecord*>(MemAlloc(sizeof(ResourceKeyRecord)));
  if (!k) return kStatusNoMemory;
  *k = {type, subId};
  StatusCode s = out.Add(k);
  if (s != kStatusOk) MemFree(k);
  return s;
}

StatusCode IndexedFile::ReadHeader() {
  fileSize_ = Size();
  uint8_t bytes[resfile::kHeaderSize];
  StatusCode s = ReadAt(0, bytes, sizeof bytes);
  if (s != kStatusOk) return s;
  resfile::Header h;
  s = resfile::DecodeHeader(bytes, &h);
  if (s != kStatusOk) return s;
  reversed_ = h.reversed ? 1 : 0;
  typeCount_ = h.typeCount;
  entryCount_ = h.entryCount;
  if (DataStart(entryCount_) > fileSize_) return kStatusEndOfFile;
  return kStatusOk;
}

StatusCode IndexedFile::ReadItem(MemoryBlock& block, uint16_t type, uint16_t subId) {
  uint32_t offset = 0;
  StatusCode s = FindOffset(type, subId, &offset);
  if (s != kStatusOk) return s;

  uint8_t first[resfile::kItemHeadSize + resfile::kFirstReadData];
  s = Seek(static_cast<int32_t>(offset), 0);
  if (s != kStatusOk) return s;
  uint32_t got = 0;
  s = Read(first, sizeof first, &got);
  if (s != kStatusOk && s != kStatusEndOfFile) return s;

  resfile::ItemHead head;
  s = resfile::DecodeItemHead(first, got, IsReversed(), &head);
  if (s != kStatusOk) return s;
  if (got < sizeof first && head.total > got) return kStatusEndOfFile;
  // The head's claim is checked against the file before anything is allocated.
  if (static_cast<uint64_t>(offset) + head.total > fileSize_) return kStatusEndOfFile;

  bool wasEmpty = block.IsEmpty();
  s = block.Resize(head.dataSize);
  if (s != kStatusOk) return s;
  if (head.dataSize == 0) return kStatusOk;
  uint8_t* data = static_cast<uint8_t*>(block.Lock());
  if (!data) return kStatusNoMemory;
  uint32_t inFirst = head.dataSize < resfile::kFirstReadData ? head.dataSize
                                                              : resfile::kFirstReadData;
  std::memcpy(data, first + resfile::kItemHeadSize, inFirst);
  if (head.dataSize > resfile::kFirstReadData)
    s = Read(data + resfile::kFirstReadData, head.dataSize - resfile::kFirstReadData, &got);
  block.Unlock();
  if (s != kStatusOk && wasEmpty) block.Free();
  return s;
}

// ---------------------------------------------------------------------------
// IndexedFileReader

IndexedFileReader::~IndexedFileReader() { MemFree(records_); }

StatusCode IndexedFileReader::Load() {
  StatusCode s = ReadHeader();
  if (s != kStatusOk || entryCount_ == 0) return s;
  // ReadHeader checked that the index lies inside the file, so the count is
  // bounded by its size.
  records_ = static_cast<Record*>(MemAlloc(static_cast<size_t>(entryCount_) * sizeof(Record)));
  if (!records_) return kStatusNoMemory;
  s = Seek(static_cast<int32_t>(resfile::kHeaderSize), 0);
  if (s != kStatusOk) return s;
  uint8_t chunk[kIndexChunk * resfile::kEntrySize];
  Key previous = {0, 0};
  for (uint32_t done = 0; done < entryCount_;) {
    uint32_t n = entryCount_ - done < kIndexChunk ? entryCount_ - done : kIndexChunk;
    uint32_t got = 0;
    s = Read(chunk, n * resfile::kEntrySize, &got);
    if (s != kStatusOk) return s;
    for (uint32_t i = 0; i < n; ++i) {
      IndexRecord r = resfile::DecodeIndexRecord(chunk + i * resfile::kEntrySize, IsReversed());
      s = resfile::CheckIndexRecord(r, previous, entryCount_, fileSize_);
      if (s != kStatusOk) return s;
      records_[done + i] = {r.key.type, r.key.subId, r.offset};
      previous = r.key;
    }
    done += n;
  }
  return kStatusOk;
}

StatusCode IndexedFileReader::FindOffset(uint16_t type, uint16_t subId, uint32_t* offset) {
  Key key = {type, subId};
  uint32_t lo = 0, hi = entryCount_;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    int order = CompareKeys({records_[mid].type, records_[mid].subId}, key);
    if (order == 0) {
      *offset = records_[mid].offset;
      return kStatusOk;
    }
    if (order < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return kStatusIndexKeyNotFound;
}

StatusCode IndexedFileReader::ListKeys(ItemArray& out) {
  for (uint32_t i = 0; i < entryCount_; ++i) {
    StatusCode s = AddKeyRecord(out, records_[i].type, records_[i].subId);
    if (s != kStatusOk) return s;
  }
  return kStatusOk;
}

// ---------------------------------------------------------------------------
// IndexedFileWriter

IndexedFileWriter::IndexedFileWriter()
    : IndexedFile(false), byKey_(CompareKeys, 0), byOffset_(CompareOffsets, 0) {}

IndexedFileWriter::~IndexedFileWriter() {
  byOffset_.RemoveAll();
  byKey_.DeleteAll();
}

int16_t IndexedFileWriter::CompareKeys(const void* item, const void* key, uint32_t) {
  return static_cast<int16_t>(resfile::CompareKeys(static_cast<const IndexEntry*>(item)->key,
                                                   static_cast<const IndexEntry*>(key)->key));
}

int16_t IndexedFileWriter::CompareOffsets(const void* item, const void* key, uint32_t) {
  uint32_t a = static_cast<const IndexEntry*>(item)->offset;
  uint32_t b = static_cast<const IndexEntry*>(key)->offset;
  return a < b ? -1 : a > b ? 1 : 0;
}

StatusCode IndexedFileWriter::Load() {
  StatusCode s = ReadHeader();
  if (s != kStatusOk) return s;
  if (entryCount_ > 0xFFFF) return kStatusNoMemory;
  byKey_.Sort();
  byOffset_.Sort();
  s = Seek(static_cast<int32_t>(resfile::kHeaderSize), 0);
  if (s != kStatusOk) return s;
  Key previous = {0, 0};
  for (uint32_t i = 0; i < entryCount_; ++i) {
    uint8_t bytes[resfile::kEntrySize];
    uint32_t got = 0;
    s = Read(bytes, sizeof bytes, &got);
    if (s != kStatusOk) return s;
    IndexRecord r = resfile::DecodeIndexRecord(bytes, IsReversed());
    s = resfile::CheckIndexRecord(r, previous, entryCount_, fileSize_);
    if (s != kStatusOk) return s;
    previous = r.key;
    IndexEntry* e = new IndexEntry;
    if (!e) return kStatusNoMemory;
    e->key = r.key;
    e->offset = r.offset;
    e->length = r.length;
    s = byKey_.Append(e);
    if (s != kStatusOk) {
      delete e;
      return s;
    }
    s = InsertSorted(byOffset_, e);
    if (s != kStatusOk) return s;
  }
  // The writer moves items by their index length: it must be the head's total,
  // and items must not overlap, or moving one would cut or overwrite another.
  uint64_t end = 0;
  LinkedListIterator walk(&byOffset_);
  for (void* p = walk.First(); p; p = walk.Next()) {
    const IndexEntry* e = static_cast<const IndexEntry*>(p);
    if (e->offset < end) return kStatusBadResourceFile;
    end = static_cast<uint64_t>(e->offset) + e->length;
    uint8_t bytes[resfile::kItemHeadSize];
    s = ReadAt(e->offset, bytes, sizeof bytes);
    if (s != kStatusOk) return s;
    resfile::ItemHead head;
    s = resfile::DecodeItemHead(bytes, sizeof bytes, IsReversed(), &head);
    if (s != kStatusOk) return s;
    if (head.total != e->length) return kStatusBadResourceFile;
  }
  return kStatusOk;
}

// Items are mostly added in key order (the resource compiler does so), so the
// walks over the key list start at its tail.
IndexEntry* IndexedFileWriter::Find(uint16_t type, uint16_t subId) {
  Key key = {type, subId};
  for (ListNode* n = byKey_.Tail(); n; n = n->previous) {
    IndexEntry* e = static_cast<IndexEntry*>(n->item);
    int order = resfile::CompareKeys(e->key, key);
    if (order == 0) return e;
    if (order < 0) break;
  }
  return nullptr;
}

StatusCode IndexedFileWriter::FindOffset(uint16_t type, uint16_t subId, uint32_t* offset) {
  IndexEntry* e = Find(type, subId);
  if (!e) return kStatusIndexKeyNotFound;
  *offset = e->offset;
  return kStatusOk;
}

StatusCode IndexedFileWriter::ListKeys(ItemArray& out) {
  LinkedListIterator walk(&byKey_);
  for (void* p = walk.First(); p; p = walk.Next()) {
    const IndexEntry* e = static_cast<const IndexEntry*>(p);
    StatusCode s = AddKeyRecord(out, e->key.type, e->key.subId);
    if (s != kStatusOk) return s;
  }
  return kStatusOk;
}

uint32_t IndexedFileWriter::PositionOf(const IndexEntry* entry) {
  uint32_t position = byKey_.Count();
  for (ListNode* n = byKey_.Tail(); n; n = n->previous) {
    --position;
    if (n->item == entry) break;
  }
  return position;
}

bool IndexedFileWriter::TypeInUse(uint16_t type) {
  for (ListNode* n = byKey_.Tail(); n; n = n->previous) {
    uint16_t t = static_cast<const IndexEntry*>(n->item)->key.type;
    if (t == type) return true;
    if (t < type) break;
  }
  return false;
}

StatusCode IndexedFileWriter::InsertSorted(LinkedList& list, IndexEntry* entry) {
  // Behind the last entry that does not order above it (keys and offsets are
  // unique, so this is the place AddSorted would find).
  ::CompareCallback order = &list == &byKey_ ? CompareKeys : CompareOffsets;
  ListNode* n = list.Tail();
  while (n && order(n->item, entry, 0) > 0) n = n->previous;
  return list.InsertBefore(n ? n->next : list.Head(), entry);
}

uint64_t IndexedFileWriter::FindGap(uint64_t start, uint64_t length) {
  LinkedListIterator walk(&byOffset_);
  for (void* p = walk.First(); p; p = walk.Next()) {
    const IndexEntry* e = static_cast<const IndexEntry*>(p);
    if (e->offset >= start + length) break;
    uint64_t end = static_cast<uint64_t>(e->offset) + e->length;
    if (end > start) start = end;
  }
  return start;
}

uint64_t IndexedFileWriter::EndOfItems() {
  const IndexEntry* last = static_cast<const IndexEntry*>(byOffset_.LastItem());
  return last ? static_cast<uint64_t>(last->offset) + last->length : DataStart(entryCount_);
}

StatusCode IndexedFileWriter::WriteItemAt(uint32_t offset, MemoryBlock& block) {
  uint32_t size = block.Size();
  uint8_t head[resfile::kItemHeadSize];
  resfile::EncodeItemHead(size, IsReversed(), head);
  StatusCode s = WriteAt(offset, head, sizeof head);
  if (s != kStatusOk || size == 0) return s;
  const void* data = block.Lock();
  if (!data) return kStatusNoMemory;
  s = Write(data, size);
  block.Unlock();
  if (s == kStatusOk && static_cast<uint64_t>(offset) + resfile::kItemHeadSize + size > fileSize_)
    fileSize_ = offset + resfile::kItemHeadSize + size;
  return s;
}

StatusCode IndexedFileWriter::WriteIndexRecord(uint32_t position, const IndexRecord& record) {
  uint8_t bytes[resfile::kEntrySize];
  resfile::EncodeIndexRecord(record, IsReversed(), bytes);
  return WriteAt(static_cast<uint32_t>(DataStart(position)), bytes, sizeof bytes);
}

StatusCode IndexedFileWriter::WriteIndexFrom(uint32_t first) {
  uint32_t position = byKey_.Count();
  for (ListNode* n = byKey_.Tail(); n && position > first; n = n->previous) {
    --position;
    const IndexEntry* e = static_cast<const IndexEntry*>(n->item);
    StatusCode s = WriteIndexRecord(position, {e->key, e->offset, e->length});
    if (s != kStatusOk) return s;
  }
  return kStatusOk;
}

StatusCode IndexedFileWriter::WriteHeaderCounts() {
  uint8_t counts[6];
  resfile::EncodeCounts(typeCount_, entryCount_, IsReversed(), counts);
  return WriteAt(10, counts, sizeof counts);
}

StatusCode IndexedFileWriter::Relocate(IndexEntry* entry, uint64_t newOffset) {
  if (newOffset + entry->length > kMaxFileSize) return kStatusGeneralFailure;
  // Offsets are unique, so the offset list finds the entry by its offset.
  byOffset_.Remove(entry);
  StatusCode s = MoveItem(entry, static_cast<uint32_t>(newOffset));
  StatusCode added = InsertSorted(byOffset_, entry);
  return s != kStatusOk ? s : added;
}

StatusCode IndexedFileWriter::MoveItem(IndexEntry* entry, uint32_t newOffset) {
  uint8_t piece[kMovePiece];
  for (uint32_t done = 0; done < entry->length;) {
    uint32_t n = entry->length - done < kMovePiece ? entry->length - done : kMovePiece;
    StatusCode s = ReadAt(entry->offset + done, piece, n);
    if (s == kStatusOk) s = WriteAt(newOffset + done, piece, n);
    if (s != kStatusOk) return s;
    done += n;
  }
  uint8_t offset[4];
  resfile::Put32(offset, newOffset, IsReversed());
  StatusCode s = WriteAt(static_cast<uint32_t>(DataStart(PositionOf(entry)) + 4), offset, 4);
  if (s != kStatusOk) return s;
  entry->offset = newOffset;
  return kStatusOk;
}

StatusCode IndexedFileWriter::WriteItem(uint16_t type, uint16_t subId, MemoryBlock& block) {
  // Readers refuse a first key of (0, 0).
  if (type == 0 && subId == 0) return kStatusBadResourceFile;
  uint64_t length = static_cast<uint64_t>(block.Size()) + resfile::kItemHeadSize;
  IndexEntry* present = Find(type, subId);
  if (present) {
    uint64_t at = FindGap(DataStart(entryCount_), length);
    if (at + length > kMaxFileSize) return kStatusGeneralFailure;
    uint32_t offset = static_cast<uint32_t>(at);
    StatusCode s = WriteItemAt(offset, block);
    if (s == kStatusOk)
      s = WriteIndexRecord(PositionOf(present), {present->key, offset, static_cast<uint32_t>(length)});
    if (s != kStatusOk) return s;
    byOffset_.Remove(present);
    present->offset = offset;
    present->length = static_cast<uint32_t>(length);
    return InsertSorted(byOffset_, present);
  }

  if (entryCount_ >= 0xFFFF) return kStatusNoMemory;
  IndexEntry* entry = new IndexEntry;
  if (!entry) return kStatusNoMemory;
  uint64_t dataStart = DataStart(entryCount_);
  // The index grows by one entry: items in the way move behind the reserve.
  for (;;) {
    IndexEntry* lowest = static_cast<IndexEntry*>(byOffset_.FirstItem());
    if (!lowest || lowest->offset >= dataStart + resfile::kEntrySize) break;
    StatusCode s = Relocate(lowest, FindGap(dataStart + kIndexReserve, lowest->length));
    if (s != kStatusOk) {
      delete entry;
      return s;
    }
  }
  uint64_t at = FindGap(dataStart + kIndexReserve, length);
  StatusCode s = kStatusGeneralFailure;
  if (at + length <= kMaxFileSize) s = WriteItemAt(static_cast<uint32_t>(at), block);
  if (s != kStatusOk) {
    delete entry;
    return s;
  }
  bool typeInUse = TypeInUse(type);
  entry->key = {type, subId};
  entry->offset = static_cast<uint32_t>(at);
  entry->length = static_cast<uint32_t>(length);

  uint16_t oldTypes = typeCount_;
  s = InsertSorted(byKey_, entry);
  if (s == kStatusOk) {
    s = InsertSorted(byOffset_, entry);
    if (s == kStatusOk) {
      ++entryCount_;
      if (!typeInUse) ++typeCount_;
      s = WriteIndexFrom(PositionOf(entry));
      if (s == kStatusOk) s = WriteHeaderCounts();
      if (s == kStatusOk) return kStatusOk;
      --entryCount_;
      typeCount_ = oldTypes;
      byOffset_.Remove(entry);
    }
    byKey_.Remove(entry);
  }
  delete entry;
  return s;
}

StatusCode IndexedFileWriter::DeleteItem(uint16_t type, uint16_t subId) {
  IndexEntry* entry = Find(type, subId);
  if (!entry) return kStatusOk;
  uint32_t position = PositionOf(entry);
  byKey_.Remove(entry);
  byOffset_.Remove(entry);
  delete entry;
  --entryCount_;
  if (!TypeInUse(type)) --typeCount_;
  StatusCode s = WriteIndexFrom(position);
  if (s != kStatusOk) return s;
  return WriteHeaderCounts();
}

StatusCode IndexedFileWriter::Compact() {
  uint64_t packing = DataStart(entryCount_);
  uint16_t index = 0;
  while (IndexEntry* e = static_cast<IndexEntry*>(byOffset_.At(index))) {
    if (e->offset != packing && e->offset - packing < e->length) {
      // Moving down would overlap the item itself: put it behind the last one
      // and look at the entry that has taken its place.
      StatusCode s = Relocate(e, EndOfItems());
      if (s != kStatusOk) return s;
      continue;
    }
    if (e->offset != packing) {
      StatusCode s = MoveItem(e, static_cast<uint32_t>(packing));
      if (s != kStatusOk) return s;
    }
    packing += e->length;
    ++index;
  }
  StatusCode s = Seek(static_cast<int32_t>(packing), 0);
  if (s == kStatusOk) s = Truncate();
  if (s == kStatusOk) fileSize_ = static_cast<uint32_t>(packing);
  return s;
}
