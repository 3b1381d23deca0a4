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

  // The record at a position: 10250 and null for a position at or past the
  // count or a slot naming no record of the block.
  uint8_t* GetRecord(StatusCode& status, uint16_t position) const;
  // The record of a record index, null when it is past the block or free.
  uint8_t* GetRecordByIndex(uint16_t index) const;
  // The first position holding the record index; 25375 and 0xFFFF.
  uint16_t FindPosition(StatusCode& status, uint16_t index) const;
  // The first position whose record has the kind and matches key A
  // (MatchesKeyA); with key1 not 0xFFFF only records of kinds 5 to 8 whose
  // key 1 (offset 10) equals it and whose key 2 (offset 12) equals key2 (or
  // key2 is 0xFFFF) match; with a name, also the record's name index
  // (offset 8) must be the name's index in the name table of the table's
  // file. 25375 and 0xFFFF when nothing matches (or the name is not in the
  // name table); 10250 for a name when the table belongs to no file.
  uint16_t Find(StatusCode& status, uint8_t kind, uint16_t keyA, uint16_t key1, uint16_t key2,
                const char* name) const;
  // Find without a name, then the record at that position (null for none).
  uint8_t* FindRecord(StatusCode& status, uint8_t kind, uint16_t keyA, uint16_t key1, uint16_t key2) const;
  static bool IsFreeRecord(const uint8_t* record) { return record[0] == kItemFreeKind; }
  static bool HasKind(const uint8_t* record, uint8_t kind) { return record[0] == kind; }
  // Key A at offset 2, or for kinds 0 and 1 also the second key A at offset 11.
  static bool MatchesKeyA(const uint8_t* record, uint16_t key);
  static bool IsUnflagged(const uint8_t* record) { return (record[1] & 0x40) == 0; }
  // Marks the record free with the link to the next free record: 10250 when
  // it is free already.
  static StatusCode FreeRecord(uint8_t* record, uint16_t next);

  // Each change tells the listeners after it is made.
  // A copy of the record at the end; its record index, or 0xFFFF with the status.
  uint16_t Insert(StatusCode& status, const uint8_t* record);
  // A copy after the position (10250 at or past the count); a selection
  // after the position moves up with it.
  uint16_t InsertAfter(StatusCode& status, uint16_t position, const uint8_t* record);
  // After the selected position when there is one below the count, else at the end.
  uint16_t InsertAtSelection(StatusCode& status, const uint8_t* record);
  // Copies of n records (n x 30 bytes) after the position (10250 at or past
  // the count), growing the table once first (its failure is returned and
  // nothing is inserted). One notice for the records placed.
  StatusCode InsertManyAfter(uint16_t position, const uint8_t* records, uint16_t n);
  // Deletes n positions (cut at the count); a selection inside the range is
  // cleared, one after it moves down.
  StatusCode DeleteRange(uint16_t position, uint16_t n);
  // Deletes the run of records after the position whose parent (offset 6) is
  // the position's record and whose kind is the kind; records before the
  // first such child are passed over. 10250 at an empty or bad position.
  StatusCode DeleteChildren(uint16_t position, uint8_t kind);
  StatusCode Clear();
  uint16_t Select(uint16_t position);
  void Refresh(uint16_t position);
  void AddListener(ItemTableListener* listener);
  void RemoveListener(ItemTableListener* listener);

  struct Entry {
    uint16_t key;
    uint16_t value;
  };
  // 25375 when no entry has the key.
  StatusCode GetEntryValue(uint16_t key, uint16_t& value) const;
  // The entry found or added gets the value; 3 when it cannot be added.
  StatusCode SetEntryValue(uint16_t key, uint16_t value);
  // The entry with the key, else a new entry (key, 0) at the end; null when
  // it cannot be added (the entries are then dropped).
  Entry* AddEntry(uint16_t key);

  // Item source: made by the factory the caller gives (the current
  // document's), deleted after each use.
  typedef ItemSource* (*SourceFactory)();
  void SetSourceFactory(SourceFactory factory) { factory_ = factory; }
  SourceFactory GetSourceFactory() const { return factory_; }
  // Clears the table and fills it from a new source: 3 without one, else
  // the fill's status.
  StatusCode Init();
  // The source's stale answer, asked once and then kept.
  bool IsStale();
  // When the table is stale: refreshes it from a new source (10250 without
  // one) and is no longer stale; the refresh's status. 0 otherwise.
  StatusCode Reload();

  // The component whose file's name table Find uses for names.
  void SetOwner(const DocumentComponent* owner) { owner_ = owner; }

  void Write(ByteWriter& out) const;
  // Every stored count and size is checked against the record before
  // anything is allocated, then the positions (distinct records in use) and
  // the free list (free records, each once): 503 for a table that does not
  // add up; 3 when memory runs out.
  StatusCode Read(ByteReader& in);

private:
  StatusCode Grow(uint16_t n);
  uint16_t AllocRecord(StatusCode& status, const uint8_t* record);
  StatusCode FreeRecordAt(uint16_t index, uint16_t next);
  uint8_t* RecordAt(uint16_t index) const { return records_ + static_cast<size_t>(index) * kItemRecordSize; }
  StatusCode Convert();
  void FreeBlocks();

  uint16_t selected_ = kItemNone;
  std::vector<ItemTableListener*> listeners_;
  SourceFactory factory_ = nullptr;
  const DocumentComponent* owner_ = nullptr;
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
  ItemTableComponent() { table_.SetOwner(this); }
  ItemTableComponent(StatusCode* status, DocumentFile* file) {
    table_.SetOwner(this);
    AttachToFile(status, file);
  }

  // The file's component; a new one is filled from the item source, an
  // existing one refreshed when its source says it is stale. 10250 without
  // a file.
  static ItemTableComponent* GetOrCreate(StatusCode& status, DocumentFile* file,
                                         DocumentItemTable::SourceFactory factory);
  DocumentItemTable& Table() { return table_; }
  // The table of GetOrCreate's component, or null.
  static DocumentItemTable* GetTable(DocumentFile* file, DocumentItemTable::SourceFactory factory);

  StatusCode Write(ByteWriter& out) const override;
  StatusCode Read(ByteReader& in, int& keep) override;
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;

private:
  DocumentItemTable table_;
};

// Walks the positions of a table. Every step answers the record at the new
// position, or null (the position is then 0xFFFF).
class ItemTableCursor {
public:
  explicit ItemTableCursor(const DocumentItemTable* table) : table_(table) {}
  uint8_t* First();
  uint8_t* Last();
  // From a set position below the count: the next one; null after the last.
  uint8_t* Next();
  // From a set position above 0: the one before.
  uint8_t* Previous();
  // 0xFFFF answers 0xFFFF; a position at or past the count answers the
  // count; both leave the cursor alone. Otherwise the cursor moves there
  // and 0 is answered.
  uint16_t SetPosition(uint16_t position);
  uint16_t GetPosition() const { return position_; }

private:
  uint8_t* At(uint16_t position);
  const DocumentItemTable* table_;
  uint16_t position_ = kItemNone;
};

class NameTable;

// Base of the workspace's list sources: the row made for one item record.
// The list screens override what they show; the base answers empty values.
class ItemRecordSource {
public:
  ItemRecordSource() = default;
  // data: the item's 30-byte record; names: the file's name table.
  ItemRecordSource(const uint8_t* data, const NameTable* names) : data_(data), names_(names) {}
  virtual ~ItemRecordSource() = default;
  // Draws the row into a caller's context at (x, y): 0 when nothing was drawn.
  virtual int Draw(void* /*context*/, int /*x*/, int /*y*/) { return 0; }
  // The row's text (null: none) and its value text (null: none).
  virtual const char* RowText() { return nullptr; }
  virtual const char* ValueText() { return nullptr; }
  // The row's indentation level (0 at top level) and its state bits.
  virtual uint16_t Level() { return 0; }
  virtual uint16_t StateBits() { return 0; }
  // Whether the row matches a search text: 0 no.
  virtual int Matches(const char* /*text*/) { return 0; }
  // The row's icon kind and the screen code it opens: 0xFFFF none.
  virtual uint16_t IconKind() { return kItemNone; }
  virtual uint16_t TargetCode() { return kItemNone; }
  // The name at the index held in bytes 4-5 of the record (least
  // significant byte first); null without a record, a table or that name.
  const char* NameOfItem() const;

protected:
  const uint8_t* data_ = nullptr;
  const NameTable* names_ = nullptr;
};
