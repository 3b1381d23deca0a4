#pragma once
// Indexed resource files (layout in ResourceFileFormat.h): numbered items
// keyed by (type, sub-id) behind a sorted index.
//
// IndexedFileReader keeps the whole index in memory and finds an item by
// binary search; it is shared through the OpenFileRegistry. IndexedFileWriter
// adds, replaces and deletes items in place and compacts the file on commit;
// it is held by one handle only.
//
// Both check what they read against the file's size: a header that does not
// match gives 120, an index or an item that runs past the end 146, keys out of
// order or an item head that contradicts itself 120. Nothing is allocated or
// read on the word of a count or size the file cannot hold.
#include <cstdint>

#include "foundation/ItemArray.h"
#include "foundation/LinkedList.h"
#include "foundation/MemoryBlock.h"
#include "foundation/ResourceFileFormat.h"
#include "foundation/StdioFile.h"

class OpenFileRegistry;

// One key as ListKeys hands it out: a 4-byte record from MemAlloc, which the
// caller frees (ItemArray::DeleteAll of a non-object array does).
struct ResourceKeyRecord {
  uint16_t type;
  uint16_t subId;
};

class IndexedFile : public StdioFile {
public:
  ~IndexedFile() override = default;

  // Adds a new ResourceKeyRecord per entry to out, in index order; 3 when
  // one cannot be allocated (those added stay).
  virtual StatusCode ListKeys(ItemArray& out) = 0;
  // 0 and the item's offset, or 149 when the key is not in the index.
  virtual StatusCode FindOffset(uint16_t type, uint16_t subId, uint32_t* offset) = 0;
  // Writer: adds or replaces the item with the block's bytes (the key (0, 0)
  // cannot be stored: 120). Reader: 124.
  virtual StatusCode WriteItem(uint16_t type, uint16_t subId, MemoryBlock& block) = 0;
  // Writer: removes the item (a missing key is no error). Reader: 124.
  virtual StatusCode DeleteItem(uint16_t type, uint16_t subId) = 0;
  // Writer: compacts the file and cuts it behind the last item. Reader: 124.
  virtual StatusCode Commit() = 0;

  // Reads the item into block, resized to its data size. 149 missing key;
  // 120 inconsistent head; 146 the item runs past the end of the file; 3 the
  // block cannot be resized; failures of the file pass through. A block that
  // was empty before is freed again when the data cannot be read.
  StatusCode ReadItem(MemoryBlock& block, uint16_t type, uint16_t subId);

  uint16_t ReferenceCount() const { return referenceCount_; }
  uint32_t LastUseTime() const { return lastUse_; }
  uint16_t TypeCount() const { return typeCount_; }
  uint32_t EntryCount() const { return entryCount_; }
  bool IsReversed() const { return reversed_ != 0; }
  // Open read-only (a reader) rather than read-write.
  bool IsReader() const { return reader_; }

protected:
  explicit IndexedFile(bool reader) : reader_(reader) {}

  // Reads and checks the header and the whole index of the open file.
  virtual StatusCode Load() = 0;
  // Adds a new ResourceKeyRecord for the key to out.
  static StatusCode AddKeyRecord(ItemArray& out, uint16_t type, uint16_t subId);

  // Reads and checks the 16-byte header; keeps the order flag and the counts,
  // and measures the file. 146 when the file is shorter than the header.
  StatusCode ReadHeader();
  // Seeks to offset and transfers count bytes.
  StatusCode ReadAt(uint32_t offset, void* buffer, uint32_t count);
  StatusCode WriteAt(uint32_t offset, const void* buffer, uint32_t count);

  uint32_t lastUse_ = 0;
  uint16_t referenceCount_ = 0;
  uint16_t typeCount_ = 0;
  uint32_t entryCount_ = 0;
  uint16_t reversed_ = 0;
  uint32_t fileSize_ = 0;  // measured at open; the writer keeps it current

private:
  friend class OpenFileRegistry;
  bool reader_ = true;
};

class IndexedFileReader : public IndexedFile {
public:
  IndexedFileReader() : IndexedFile(true) {}
  ~IndexedFileReader() override;

  StatusCode ListKeys(ItemArray& out) override;
  StatusCode FindOffset(uint16_t type, uint16_t subId, uint32_t* offset) override;
  StatusCode WriteItem(uint16_t, uint16_t, MemoryBlock&) override { return RefuseWrite(); }
  StatusCode DeleteItem(uint16_t, uint16_t) override { return RefuseWrite(); }
  StatusCode Commit() override { return RefuseWrite(); }
  static StatusCode RefuseWrite() { return kStatusResourceFileBusy; }

private:
  friend class OpenFileRegistry;
  struct Record {
    uint16_t type;
    uint16_t subId;
    uint32_t offset;
  };
  // Header, then every index record checked and kept (8 bytes each).
  StatusCode Load() override;

  Record* records_ = nullptr;
};

// One index entry of a writer.
class IndexEntry : public RootObject {
public:
  resfile::Key key = {0, 0};
  uint32_t offset = 0;
  uint32_t length = 0;  // data size + 10
};

class IndexedFileWriter : public IndexedFile {
public:
  IndexedFileWriter();
  ~IndexedFileWriter() override;

  StatusCode ListKeys(ItemArray& out) override;
  StatusCode FindOffset(uint16_t type, uint16_t subId, uint32_t* offset) override;
  StatusCode WriteItem(uint16_t type, uint16_t subId, MemoryBlock& block) override;
  StatusCode DeleteItem(uint16_t type, uint16_t subId) override;
  StatusCode Commit() override { return Compact(); }

  // List orders: by (type, sub-id), and by item offset.
  static int16_t CompareKeys(const void* item, const void* key, uint32_t userData);
  static int16_t CompareOffsets(const void* item, const void* key, uint32_t userData);

  // The first offset at or after start where length bytes overlap no item
  // (first fit in offset order, possibly the end of the items).
  uint64_t FindGap(uint64_t start, uint64_t length);

private:
  friend class OpenFileRegistry;
  // Header, then every index entry checked and entered in both lists. A
  // writer holds at most 65535 entries (3 beyond); items that overlap, or an
  // item head that differs from its entry's length, give 120.
  StatusCode Load() override;
  IndexEntry* Find(uint16_t type, uint16_t subId);
  // Adds the entry at its ordered place in the key or the offset list.
  StatusCode InsertSorted(LinkedList& list, IndexEntry* entry);
  // The entry's place in key order.
  uint32_t PositionOf(const IndexEntry* entry);
  bool TypeInUse(uint16_t type);
  uint64_t EndOfItems();
  // Head and data at offset.
  StatusCode WriteItemAt(uint32_t offset, MemoryBlock& block);
  StatusCode WriteIndexRecord(uint32_t position, const resfile::IndexRecord& record);
  // Rewrites the index records of the entries at positions from first on.
  StatusCode WriteIndexFrom(uint32_t first);
  StatusCode WriteHeaderCounts();
  // Copies the item to newOffset in pieces of 512 bytes, then points its
  // index record and the entry at the new place.
  StatusCode MoveItem(IndexEntry* entry, uint32_t newOffset);
  // MoveItem, keeping the offset list in order.
  StatusCode Relocate(IndexEntry* entry, uint64_t newOffset);
  StatusCode Compact();

  LinkedList byKey_;     // owns the entries
  LinkedList byOffset_;
};
