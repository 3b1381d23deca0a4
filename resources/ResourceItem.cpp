/*
 * Moves resource bytes between a read MemoryBlock and the cached items, and orders those items by
 * type and occurrence. Load fills an item from a freshly read block, Lock exposes the bytes and
 * Discard offers to give them up. Lock counts gate the changes: inline and compact items refuse a
 * load while locked, and all three storage classes refuse a discard. A movable item drops its
 * memory on Discard, and its next Lock reads it back through the item's source.
 */
#include "resources/ResourceItem.h"

#include <cstring>

#include "foundation/Memory.h"
#include "resources/ResourceSet.h"
#include "resources/ResourceStatus.h"

CompactBlock::~CompactBlock() { MemFree(bytes_); }

StatusCode CompactBlock::Set(uint16_t count, const void* bytes) {
  if (locks_) return kStatusResLocked;
  // One byte is allocated for a count of 0, so bytes_ is not null and IsEmpty stays false for a
  // block set to no data.
  uint8_t* fresh = static_cast<uint8_t*>(MemAlloc(count ? count : 1));
  if (!fresh) return kStatusNoMemory;
  if (count) std::memcpy(fresh, bytes, count);
  MemFree(bytes_);
  bytes_ = fresh;
  size_ = count;
  return kStatusOk;
}

void* CompactBlock::Lock() {
  if (!bytes_) return nullptr;
  ++locks_;
  return bytes_;
}

StatusCode CompactBlock::Discard() const { return locks_ ? StatusCode(kStatusResLocked) : StatusCode(kStatusOk); }

StatusCode DiscardableBlock::TakeOver(MemoryBlock& read) {
  MemoryHandle handle = read.Detach();
  Attach(handle);
  return kStatusOk;
}

int16_t ResourceItem::CompareKey(const ResourceItem* item, const ResourceItemKey* key) {
  if (!item || !key) return 1;
  // Type decides first: (5, 9) sorts before (6, 0), and (5, 1) before (5, 2).
  if (item->type_ != key->type) return item->type_ < key->type ? -1 : 1;
  if (item->occurrence_ != key->occurrence) return item->occurrence_ < key->occurrence ? -1 : 1;
  return 0;
}

int16_t ResourceItem::CompareItems(const void* a, const void* b, uint32_t) {
  if (!a || !b) return 1;
  ResourceItemKey key = static_cast<const ResourceItem*>(b)->Key();
  return CompareKey(static_cast<const ResourceItem*>(a), &key);
}

int16_t ResourceItem::CompareToKey(const void* item, const void* key, uint32_t) {
  return CompareKey(static_cast<const ResourceItem*>(item),
                    static_cast<const ResourceItemKey*>(key));
}

StatusCode InlineResourceItem::Load(MemoryBlock& read) {
  if (lockCount_ || read.IsLocked()) return kStatusResLocked;
  uint32_t size = read.Size();
  uint32_t n = size < kCapacity ? size : kCapacity;
  const void* p = read.Lock();
  if (p && n) std::memcpy(bytes_, p, n);
  read.Unlock();
  length_ = static_cast<uint8_t>(p ? n : 0);
  read.Free();
  return kStatusOk;
}

StatusCode InlineResourceItem::Discard() { return lockCount_ ? StatusCode(kStatusResLocked) : StatusCode(kStatusOk); }

void CompactResourceItem::Unlock() {
  block_.Unlock();
  data_ = nullptr;
}

StatusCode CompactResourceItem::Load(MemoryBlock& read) {
  if (block_.IsLocked() || read.IsLocked()) return kStatusResLocked;
  uint32_t size = read.Size();
  // Set takes a 16-bit count, and a size of 65536 would wrap to 0 in the cast.
  if (size > 65535) return kStatusResCorrupt;
  const void* p = read.Lock();
  StatusCode s = p ? block_.Set(static_cast<uint16_t>(size), p) : StatusCode(kStatusResNoData);
  read.Unlock();
  read.Free();
  return s;
}

StatusCode CompactResourceItem::Discard() { return block_.Discard(); }

void* MovableResourceItem::Lock() {
  if (block_.IsEmpty()) {
    // The memory was dropped: read the item again from its source.
    ResourceSourceRef* source = GetSource();
    MemoryBlock read;
    if (!source || source->ReadItem(read, GetType()) != kStatusOk) return nullptr;
    block_.TakeOver(read);
  }
  return data_ = block_.Lock();
}

void MovableResourceItem::Unlock() {
  block_.Unlock();
  data_ = nullptr;
}

StatusCode MovableResourceItem::Load(MemoryBlock& read) {
  block_.TakeOver(read);
  return kStatusOk;
}

StatusCode MovableResourceItem::Discard() {
  if (block_.IsLocked()) return kStatusResLocked;
  // Key and source stay in the item, which is what lets Lock fetch the same bytes again.
  block_.MarkDiscarded();
  return kStatusOk;
}
