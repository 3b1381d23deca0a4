#pragma once
// The ordered list of 30-byte items that the workspace's list screens show
// for a document file. Records live in one block and are recycled through a
// free list; an index of positions keeps the display order; a few 16-bit
// key/value entries ride along. ItemTableComponent (file scope, key 10061)
// stores the table with the document file.
//
// Stored form (each block as it lies in memory, least significant byte
// first): the 10-byte header (u16 position count, u16 entry count, u16
// free-list head, u32 block size), entry count x 4 bytes of entries, then,
// when the block size is not 0, capacity x 2 bytes of index slots and the
// record block. A table whose first entry's value is above 11 is an older
// one: its records flagged 0x40 are deleted on reading.
#include <cstdint>
#include <vector>

#include "document/DocumentComponent.h"

enum : uint16_t { kItemRecordSize = 30, kItemFreeKind = 20, kItemNone = 0xFFFF, kItemGrowStep = 50 };
enum : uint32_t { kItemBlockLimit = 65520 };
enum : StatusCode { kStatusItemTable = 10250, kStatusItemNotFound = 25375 };

class ItemTableListener {
public:
  virtual ~ItemTableListener() = default;
  virtual void OnRefresh(uint16_t) {}
  virtual void OnSelect(uint16_t, uint16_t) {}
  virtual void OnInsert(uint16_t, uint16_t) {}
  virtual void OnDelete(uint16_t, uint16_t) {}
};

// What the table needs of the document's item source: a fill, a stale test
// and a refresh.
class ItemSource {
public:
  virtual ~ItemSource() = default;
  virtual StatusCode Fill(class DocumentItemTable& table) = 0;
  virtual bool IsStale(DocumentItemTable& table) = 0;
  virtual StatusCode Refresh(DocumentItemTable& table) = 0;
};

class DocumentItemTable {
public:
  DocumentItemTable() = default;
  DocumentItemTable(const DocumentItemTable&) = delete;
  DocumentItemTable& operator=(const DocumentItemTable&) = delete;
  ~DocumentItemTable();

  uint16_t GetCount() const { return count_; }
  uint16_t GetCapacity() const { return static_cast<uint16_t>(blockSize_ / kItemRecordSize); }
  uint16_t GetFreeCount() const { return static_cast<uint16_t>(GetCapacity() - count_); }
  bool HasFreeRecord() const { return freeHead_ != kItemNone; }
  uint16_t GetSelectedPosition() const { return selected_; }
  uint16_t GetRecordIndex(uint16_t position) const { return position < GetCapacity() ? index_[position] : static_cast<uint16_t>(kItemNone); }
  uint16_t GetEntryCount() const { return static_cast<uint16_t>(entries_.size()); }

  uint8_t* GetRecord(StatusCode& status, uint16_t position) const;
  uint8_t* GetRecordByIndex(uint16_t index) const;
  uint16_t FindPosition(StatusCode& status, uint16_t index) const;
  static bool IsFreeRecord(const uint8_t* record) { return record[0] == kItemFreeKind; }
  static bool IsUnflagged(const uint8_t* record) { return (record[1] & 0x40) == 0; }

  uint16_t Insert(StatusCode& status, const uint8_t* record);
  uint16_t InsertAfter(StatusCode& status, uint16_t position, const uint8_t* record);
  StatusCode DeleteRange(uint16_t position, uint16_t n);
  StatusCode Clear();
  uint16_t Select(uint16_t position);
  void Refresh(uint16_t position);
  void AddListener(ItemTableListener* listener);
  void RemoveListener(ItemTableListener* listener);

  StatusCode GetEntryValue(uint16_t key, uint16_t& value) const;
  StatusCode SetEntryValue(uint16_t key, uint16_t value);

  // Item source: made by the factory the caller gives (the current
  // document's), deleted after each use.
  typedef ItemSource* (*SourceFactory)();
  void SetSourceFactory(SourceFactory factory) { factory_ = factory; }
  StatusCode Init();
  bool IsStale();
  StatusCode Reload();

  void Write(ByteWriter& out) const;
  // Every stored count and size is checked against the record before
  // anything is allocated: 503 for a table that does not add up; 3 when
  // memory runs out.
  StatusCode Read(ByteReader& in);

private:
  struct Entry {
    uint16_t key;
    uint16_t value;
  };
  StatusCode Grow(uint16_t n);
  uint16_t AllocRecord(StatusCode& status, const uint8_t* record);
  StatusCode FreeRecord(uint16_t index, uint16_t next);
  StatusCode Convert();
  void FreeBlocks();

  uint16_t selected_ = kItemNone;
  std::vector<ItemTableListener*> listeners_;
  SourceFactory factory_ = nullptr;
  bool staleAsked_ = false;
  bool staleAnswer_ = false;
  bool hasHeader_ = false;
  uint16_t count_ = 0;
  uint16_t freeHead_ = kItemNone;
  uint32_t blockSize_ = 0;
  std::vector<Entry> entries_;
  uint16_t* index_ = nullptr;
  uint8_t* records_ = nullptr;
};

class ItemTableComponent : public DocumentComponent {
public:
  enum : uint16_t { kKey = 10061 };
  ItemTableComponent() = default;
  ItemTableComponent(StatusCode* status, DocumentFile* file) { AttachToFile(status, file); }

  // The file's component; a new one is filled from the item source, an
  // existing one refreshed when its source says it is stale. 10250 without
  // a file.
  static ItemTableComponent* GetOrCreate(StatusCode& status, DocumentFile* file,
                                         DocumentItemTable::SourceFactory factory);
  DocumentItemTable& Table() { return table_; }

  StatusCode Write(ByteWriter& out) const override;
  StatusCode Read(ByteReader& in, int& keep) override;
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;

private:
  DocumentItemTable table_;
};
