#pragma once
// A named set of numbered resources, each addressed by its 16-bit type id and
// found in the set's sources: indexed resource files, each with the sub-id
// under which it stores the set's items (item (t, subId) of the file is the
// set's type t). Every item met stays in a sorted cache keyed by (type,
// occurrence), including markers for keys that no source holds and
// placeholders for sources known to hold a key, so a second request never
// touches a file. Occurrence 0 is the item of the first source that holds the
// type; occurrence n the item of the n-th such source in source order.
//
// Every read goes through the one shared module (SharedResourceModule), which
// each source re-points at its own file first; lookups never interleave.
#include <cstdint>

#include "foundation/BlockPool.h"
#include "foundation/FilePath.h"
#include "foundation/MessageModule.h"
#include "foundation/NameKey.h"
#include "foundation/PtrArray.h"
#include "resources/ResourceItem.h"

class MemoryBlock;
class TextString;

// The one module through which every source reads; it lives for the process.
MessageModule& SharedResourceModule();
// The process-wide pool of source descriptors.
BlockPool& SourceDescriptorPool();

class ResourceSourceRef : public PooledObject {
public:
  // The path is not owned and must outlive every set that uses the descriptor.
  ResourceSourceRef(const FilePath* path, uint16_t subId) : path_(path), subId_(subId) {}
  // Made from the source-descriptor pool; null when out of memory.
  static ResourceSourceRef* Make(const FilePath* path, uint16_t subId);

  // 0, 149 when the file has no such item, or the module's failure.
  StatusCode ReadItem(MemoryBlock& block, uint16_t type);
  // 1 when the file holds (type, subId); a file that cannot be opened holds nothing.
  int HasItem(uint16_t type);
  StatusCode Open();
  const FilePath* GetPath() const { return path_; }
  uint16_t GetSubId() const { return subId_; }

private:
  const FilePath* path_;
  uint16_t subId_;
};

class ResourceSet : public PooledObject {
public:
  static constexpr int kNameRoom = 9;
  // Texts of GetDescriptorText for a set without a descriptor id, and for a
  // descriptor that no source holds.
  static constexpr const char* kNoDescriptorText = "";
  static constexpr const char* kMissingDescriptorText = "";

  ResourceSet();
  // Deletes every source and cached item.
  ~ResourceSet() override;
  ResourceSet(const ResourceSet&) = delete;
  ResourceSet& operator=(const ResourceSet&) = delete;

  uint16_t GetNumber() const { return number_; }
  void SetNumber(uint16_t n) { number_ = n; }
  uint16_t GetDescriptorId() const { return descriptorId_; }
  void SetDescriptorId(uint16_t id);
  uint32_t GetFlags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  int TestFlags(uint32_t mask) const { return (flags_ & mask) != 0; }
  int TestFlag0800() const { return TestFlags(0x800); }
  int TestFlag1000() const { return TestFlags(0x1000); }
  int HasPrefixedRecords() const { return prefixedRecords_; }

  TextString& GetName(TextString& out) const;
  NameKey& CopyName(NameKey& out) const;
  const char* NameText() const { return name_; }
  // Keeps the first 9 characters of a longer name.
  void SetName(const char* name);

  // Descriptor records (kind-0 tables of counted texts).
  static StatusCode ReadDescriptorField(MemoryBlock& record, uint16_t descriptorId,
                                        uint16_t index, TextString& out);
  static StatusCode CountDescriptorFields(MemoryBlock& record, uint16_t descriptorId,
                                          uint16_t* count);
  StatusCode GetDescriptorText(uint16_t index, TextString& out);
  StatusCode GetDescriptorText3(TextString& out) { return GetDescriptorText(3, out); }
  StatusCode GetDescriptorText5(TextString& out) { return GetDescriptorText(5, out); }
  StatusCode GetDescriptorText6(TextString& out) { return GetDescriptorText(6, out); }
  StatusCode GetTitle(TextString& out) { return GetDescriptorText(6, out); }
  StatusCode GetShortTitle(TextString& out);
  int HasShortTitle();
  StatusCode GetDescriptorText8(TextString& out) { return GetDescriptorText(8, out); }
  uint16_t GetDescriptorNumber9();
  NameKey GetDescriptorKey11();

  // Sources: 103 for a null descriptor, else the array's status.
  StatusCode AddSource(ResourceSourceRef* source);
  StatusCode AddSourceFirst(ResourceSourceRef* source);
  uint16_t SourceCount() const { return sources_.Count(); }
  ResourceSourceRef* SourceAt(uint16_t i) const {
    return static_cast<ResourceSourceRef*>(sources_.At(i));
  }

  // The item for the key, or null with 0 when no source holds it.
  StatusCode Lookup(uint16_t type, uint16_t occurrence, ResourceItem** out);
  // Index 0xFFFF: occurrence 0; else occurrence index + 1. Locked, or null.
  ResourceItem* AcquireItem(uint16_t type, uint16_t index = 0xFFFF);
  void ReleaseItem(ResourceItem* item) { if (item) item->Unlock(); }
  // The item of type t held by the file of the anchor (a, index); locked. 202
  // when the anchor or the item is not found or has no data.
  StatusCode AcquireInSameSource(ResourceItem** out, uint16_t type, uint16_t anchorType,
                                 uint16_t index);
  StatusCode FindOccurrence(uint16_t type, uint16_t n, uint16_t* count, ResourceItem** out);
  uint16_t CountOccurrences(uint16_t type, uint16_t n);
  int ChangedSince(int32_t time) const { return changeTime_ >= time; }
  int32_t ChangeTime() const { return changeTime_; }

  // Cache maintenance.
  StatusCode AddMissingItem(uint16_t type, uint16_t occurrence);
  StatusCode AddPlaceholderItem(uint16_t type, uint16_t occurrence, ResourceSourceRef* source);
  StatusCode AddLoadedItem(uint16_t type, uint16_t occurrence, ResourceSourceRef* source,
                           MemoryBlock& read, ResourceItem** out);
  StatusCode ReloadItem(ResourceItem* item, ResourceItem** out);
  StatusCode DiscardAll();
  void Trim();
  uint16_t CachedCount() const { return cache_.Count(); }
  ResourceItem* CachedAt(uint16_t i) const { return static_cast<ResourceItem*>(cache_.At(i)); }
  // The cached item for the key, or null (no file access).
  ResourceItem* FindCached(uint16_t type, uint16_t occurrence) const;

protected:
  uint16_t number_ = 0;
  uint16_t descriptorId_ = 0;
  uint32_t flags_ = 0;
  uint16_t prefixedRecords_ = 0;
  char name_[kNameRoom + 1] = {};

private:
  StatusCode Insert(ResourceItem* item);
  ResourceItem* MakeLoaded(uint16_t type, uint16_t occurrence, ResourceSourceRef* source,
                           uint32_t size);
  StatusCode ScanSources(uint16_t type, uint16_t next, uint16_t wanted, uint16_t first,
                         uint16_t* count, ResourceItem** out);
  StatusCode FindInSameSource(uint16_t type, ResourceSourceRef* source, ResourceItem** out);
  int SourceIndex(const ResourceSourceRef* source) const;

  PtrArray sources_;
  BlockPool itemPool_;
  PtrArray cache_;
  int32_t changeTime_ = 0;
};
