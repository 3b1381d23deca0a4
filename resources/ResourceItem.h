#pragma once
// The items of a resource set's cache, keyed by (type id, occurrence): a
// marker for a key that no source holds, or the bytes of a resource read from
// one source, kept in one of three storage classes by size (inline up to 13
// bytes, compact up to 256, movable and discardable beyond). Every item is
// carved from its set's item pool.
#include <cstdint>

#include "foundation/BlockPool.h"
#include "foundation/MemoryBlock.h"

class ResourceSourceRef;

struct ResourceItemKey {
  uint16_t type;
  uint16_t occurrence;
};

// Holder of 14 to 256 data bytes: a heap block of its own (never dropped).
class CompactBlock {
public:
  CompactBlock() = default;
  ~CompactBlock();
  CompactBlock(const CompactBlock&) = delete;
  CompactBlock& operator=(const CompactBlock&) = delete;
  // 3 when out of memory (contents unchanged); 161 while locked.
  StatusCode Set(uint16_t count, const void* bytes);
  void* Lock();
  void Unlock() { if (locks_) --locks_; }
  bool IsLocked() const { return locks_ != 0; }
  bool IsEmpty() const { return bytes_ == nullptr; }
  uint16_t Size() const { return size_; }
  // The bytes are kept: 0 (161 while locked).
  StatusCode Discard() const;

private:
  uint8_t* bytes_ = nullptr;
  uint16_t size_ = 0;
  uint16_t locks_ = 0;
};

// A MemoryBlock whose memory the item may drop while it is unlocked; the
// system's own discarding is modelled by Discard.
class DiscardableBlock : public MemoryBlock {
public:
  // Takes the read block's memory over (the read block is left empty).
  StatusCode TakeOver(MemoryBlock& read);
  bool IsDiscarded() const { return discarded_; }
  void MarkDiscarded() { Free(); discarded_ = IsEmpty(); }
  void OnMemoryChanged() override { discarded_ = false; }

private:
  bool discarded_ = false;
};

class ResourceItem : public PooledObject {
public:
  ResourceItem(uint16_t type, uint16_t occurrence) : type_(type), occurrence_(occurrence) {}
  ~ResourceItem() override = default;

  virtual int IsMissing() const { return 0; }
  // Raises the lock; the data pointer (null when there is none).
  virtual void* Lock() { return nullptr; }
  virtual void Unlock() {}
  virtual int IsLocked() const { return 0; }
  virtual int IsEmpty() const { return 1; }
  virtual int IsDiscarded() const { return 0; }
  virtual uint32_t DataSize() const { return 0; }
  virtual void* Data() const { return nullptr; }
  // Takes the bytes read from the file; the read block is freed.
  virtual StatusCode Load(MemoryBlock&) { return kStatusOk; }
  virtual uint32_t Capacity() const { return 0; }
  virtual StatusCode Discard() { return kStatusOk; }

  uint16_t GetType() const { return type_; }
  uint16_t GetOccurrence() const { return occurrence_; }
  ResourceItemKey Key() const { return {type_, occurrence_}; }
  // -1, 0 or 1 by type, then occurrence; 1 when either side is null.
  static int16_t CompareKey(const ResourceItem* item, const ResourceItemKey* key);
  // The cache's sort callback over two items.
  static int16_t CompareItems(const void* a, const void* b, uint32_t userData);
  // The cache's search callback: an item against a ResourceItemKey.
  static int16_t CompareToKey(const void* item, const void* key, uint32_t userData);

private:
  uint16_t type_;
  uint16_t occurrence_;
};

class MissingResourceItem : public ResourceItem {
public:
  using ResourceItem::ResourceItem;
  int IsMissing() const override { return 1; }
};

class SourcedResourceItem : public ResourceItem {
public:
  SourcedResourceItem(uint16_t type, uint16_t occurrence, ResourceSourceRef* source)
      : ResourceItem(type, occurrence), source_(source) {}
  ResourceSourceRef* GetSource() const { return source_; }

private:
  ResourceSourceRef* source_;
};

class StoredResourceItem : public SourcedResourceItem {
public:
  using SourcedResourceItem::SourcedResourceItem;
};

class InlineResourceItem : public StoredResourceItem {
public:
  static constexpr uint32_t kCapacity = 13;
  using StoredResourceItem::StoredResourceItem;
  void* Lock() override { ++lockCount_; return bytes_; }
  void Unlock() override { if (lockCount_) --lockCount_; }
  int IsLocked() const override { return lockCount_ != 0; }
  int IsEmpty() const override { return length_ == 0; }
  uint32_t DataSize() const override { return length_; }
  void* Data() const override { return lockCount_ ? const_cast<uint8_t*>(bytes_) : nullptr; }
  StatusCode Load(MemoryBlock& read) override;
  uint32_t Capacity() const override { return kCapacity; }
  StatusCode Discard() override;

private:
  uint16_t lockCount_ = 0;
  uint8_t length_ = 0;
  uint8_t bytes_[kCapacity] = {};
};

class CompactResourceItem : public StoredResourceItem {
public:
  static constexpr uint32_t kLargest = 256;
  using StoredResourceItem::StoredResourceItem;
  void* Lock() override { return data_ = block_.Lock(); }
  void Unlock() override;
  int IsLocked() const override { return block_.IsLocked(); }
  int IsEmpty() const override { return block_.IsEmpty(); }
  uint32_t DataSize() const override { return block_.Size(); }
  void* Data() const override { return data_; }
  StatusCode Load(MemoryBlock& read) override;
  uint32_t Capacity() const override { return 65535; }
  StatusCode Discard() override;

private:
  CompactBlock block_;
  void* data_ = nullptr;
};

class MovableResourceItem : public StoredResourceItem {
public:
  using StoredResourceItem::StoredResourceItem;
  // Reads the item again from its source when its memory was dropped.
  void* Lock() override;
  void Unlock() override;
  int IsLocked() const override { return block_.IsLocked(); }
  int IsEmpty() const override { return block_.IsEmpty(); }
  int IsDiscarded() const override { return block_.IsDiscarded(); }
  uint32_t DataSize() const override { return block_.Size(); }
  void* Data() const override { return data_; }
  StatusCode Load(MemoryBlock& read) override;
  uint32_t Capacity() const override { return 2147483647u; }
  StatusCode Discard() override;

private:
  DiscardableBlock block_;
  void* data_ = nullptr;
};

// Block size of an item pool: the largest item class.
constexpr uint16_t kItemPoolBlockSize = static_cast<uint16_t>(
    sizeof(MovableResourceItem) > sizeof(CompactResourceItem)
        ? (sizeof(MovableResourceItem) > sizeof(InlineResourceItem) ? sizeof(MovableResourceItem)
                                                                    : sizeof(InlineResourceItem))
        : (sizeof(CompactResourceItem) > sizeof(InlineResourceItem) ? sizeof(CompactResourceItem)
                                                                    : sizeof(InlineResourceItem)));
