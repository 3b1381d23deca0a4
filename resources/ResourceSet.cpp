/*
 * Looks up resources by type and occurrence across an ordered list of sources and caches the
 * outcome. A request first tries the cache, then asks the sources in order, and stores what it
 * learns as a loaded item, an empty placeholder that names a source, or a missing marker.
 * Occurrence 0 asks for the first source that has the type; numbers from 1 count the holders. The
 * cache has to stay sorted by key, since the occurrence walk stops at the first higher type and
 * counts entries by position. Acquired items come back locked and have to be released, or
 * DiscardAll and Trim pass them over.
 */
#include "resources/ResourceSet.h"

#include <cstring>
#include <ctime>

#include "foundation/MemoryBlock.h"
#include "foundation/TextString.h"
#include "resources/RecordParser.h"
#include "resources/ResourceStatus.h"

namespace {
constexpr StatusCode kStatusNullSource = 103;
}

MessageModule& SharedResourceModule() {
  static MessageModule module;
  return module;
}

BlockPool& SourceDescriptorPool() {
  static BlockPool pool(sizeof(ResourceSourceRef) < 16 ? 16 : sizeof(ResourceSourceRef));
  return pool;
}

// Only the pointer to path is kept, so the path must outlive the reference.
ResourceSourceRef* ResourceSourceRef::Make(const FilePath* path, uint16_t subId) {
  return new (SourceDescriptorPool()) ResourceSourceRef(path, subId);
}

StatusCode ResourceSourceRef::Open() { return SharedResourceModule().Open(*path_); }

StatusCode ResourceSourceRef::ReadItem(MemoryBlock& block, uint16_t type) {
  // The shared module may still be on another source's file, so the path is opened before every
  // read.
  StatusCode s = Open();
  if (s != kStatusOk) return s;
  return SharedResourceModule().ReadItem(block, type, subId_);
}

int ResourceSourceRef::HasItem(uint16_t type) {
  Open();
  return SharedResourceModule().HasItem(type, subId_) ? 1 : 0;
}

// ---- ResourceSet -----------------------------------------------------------

ResourceSet::ResourceSet()
    : sources_(1, 1, nullptr, 0),
      itemPool_(kItemPoolBlockSize),
      cache_(5, 5, &ResourceItem::CompareItems, 0) {
  cache_.Sort();
}

// Items are deleted in the body because they come from itemPool_, a member that is destroyed right
// after it.
ResourceSet::~ResourceSet() {
  cache_.DeleteAll();
  sources_.DeleteAll();
}

void ResourceSet::SetDescriptorId(uint16_t id) {
  descriptorId_ = id;
  prefixedRecords_ = (id >= 11000 && id <= 11999) ? 1 : 0;
}

void ResourceSet::SetName(const char* name) {
  std::memset(name_, 0, sizeof name_);
  if (name) std::strncpy(name_, name, kNameRoom);
}

TextString& ResourceSet::GetName(TextString& out) const {
  out.AssignText(name_);
  return out;
}

NameKey& ResourceSet::CopyName(NameKey& out) const {
  out.Set(name_);
  return out;
}

StatusCode ResourceSet::ReadDescriptorField(MemoryBlock& record, uint16_t descriptorId,
                                            uint16_t index, TextString& out) {
  StatusCode s = kStatusOk;
  DescriptorRecord reader(&s, record, descriptorId);
  if (s != kStatusOk) return s;
  return reader.GetText(index, out);
}

StatusCode ResourceSet::CountDescriptorFields(MemoryBlock& record, uint16_t descriptorId,
                                              uint16_t* count) {
  StatusCode s = kStatusOk;
  DescriptorRecord reader(&s, record, descriptorId);
  *count = s == kStatusOk ? reader.FieldCount() : 0;
  return s;
}

// Without a descriptor id, or when the item cannot be acquired, out gets a stock text and the call
// can still succeed, so a good status does not prove that a field was read.
StatusCode ResourceSet::GetDescriptorText(uint16_t index, TextString& out) {
  if (descriptorId_ == 0) return out.AssignText(kNoDescriptorText);
  ResourceItem* item = AcquireItem(descriptorId_);
  if (!item) return out.AssignText(kMissingDescriptorText);
  StatusCode s = kStatusOk;
  MemoryBlock copy;
  if (!item->IsEmpty()) s = copy.SetData(item->DataSize(), item->Data());
  if (s == kStatusOk) s = ReadDescriptorField(copy, descriptorId_, index, out);
  ReleaseItem(item);
  return s;
}

StatusCode ResourceSet::GetShortTitle(TextString& out) {
  StatusCode s = GetDescriptorText(7, out);
  if (s != kStatusOk || out.Length() == 0) s = GetDescriptorText(6, out);
  return s;
}

int ResourceSet::HasShortTitle() {
  TextString t;
  return GetDescriptorText(7, t) == kStatusOk && t.Length() != 0;
}

uint16_t ResourceSet::GetDescriptorNumber9() {
  TextString t;
  if (GetDescriptorText(9, t) != kStatusOk) return 0;
  return t.ToUShort();
}

NameKey ResourceSet::GetDescriptorKey11() {
  TextString t;
  GetDescriptorText(11, t);
  return NameKey(t);
}

StatusCode ResourceSet::AddSource(ResourceSourceRef* source) {
  if (!source) return kStatusNullSource;
  return sources_.Append(source);
}

// The new source is asked before the others from now on. Keys already cached, missing ones
// included, keep their answer.
StatusCode ResourceSet::AddSourceFirst(ResourceSourceRef* source) {
  if (!source) return kStatusNullSource;
  return sources_.InsertAt(0, static_cast<RootObject*>(source));
}

// Gives -1 for an unknown source; FindOccurrence adds 1 to the result, which then starts its scan
// at source 0.
int ResourceSet::SourceIndex(const ResourceSourceRef* source) const {
  for (uint16_t i = 0; i < sources_.Count(); ++i)
    if (sources_.At(i) == source) return i;
  return -1;
}

// ---- the cache -------------------------------------------------------------

ResourceItem* ResourceSet::FindCached(uint16_t type, uint16_t occurrence) const {
  ResourceItemKey key = {type, occurrence};
  return static_cast<ResourceItem*>(cache_.FindWith(&key, &ResourceItem::CompareToKey));
}

// Takes ownership in every case: on failure the item is deleted here, so callers must not touch it
// afterwards.
StatusCode ResourceSet::Insert(ResourceItem* item) {
  StatusCode s = cache_.AddSorted(static_cast<RootObject*>(item));
  if (s != kStatusOk) delete item;
  return s;
}

StatusCode ResourceSet::AddMissingItem(uint16_t type, uint16_t occurrence) {
  ResourceItem* item = new (itemPool_) MissingResourceItem(type, occurrence);
  if (!item) return kStatusNoMemory;
  return Insert(item);
}

// Records that source holds the type without reading it. The item has length 0, so IsEmpty sends
// the first real request to ReloadItem.
StatusCode ResourceSet::AddPlaceholderItem(uint16_t type, uint16_t occurrence,
                                           ResourceSourceRef* source) {
  ResourceItem* item = new (itemPool_) InlineResourceItem(type, occurrence, source);
  if (!item) return kStatusNoMemory;
  return Insert(item);
}

ResourceItem* ResourceSet::MakeLoaded(uint16_t type, uint16_t occurrence,
                                      ResourceSourceRef* source, uint32_t size) {
  if (size <= InlineResourceItem::kCapacity)
    return new (itemPool_) InlineResourceItem(type, occurrence, source);
  if (size > CompactResourceItem::kLargest)
    return new (itemPool_) MovableResourceItem(type, occurrence, source);
  return new (itemPool_) CompactResourceItem(type, occurrence, source);
}

StatusCode ResourceSet::AddLoadedItem(uint16_t type, uint16_t occurrence,
                                      ResourceSourceRef* source, MemoryBlock& read,
                                      ResourceItem** out) {
  *out = nullptr;
  ResourceItem* item = MakeLoaded(type, occurrence, source, read.Size());
  if (!item) return kStatusNoMemory;
  StatusCode s = item->Load(read);
  if (s != kStatusOk) {
    delete item;
    return s;
  }
  s = Insert(item);
  if (s == kStatusOk) *out = item;
  return s;
}

// item must not be a missing marker, which has no source for the cast to reach; the callers check
// this first. When item is replaced, the old pointer is dead and only *out may be used.
StatusCode ResourceSet::ReloadItem(ResourceItem* item, ResourceItem** out) {
  *out = nullptr;
  auto sourced = static_cast<SourcedResourceItem*>(item);
  ResourceSourceRef* source = sourced->GetSource();
  if (!source) return kStatusResMissing;
  MemoryBlock read;
  StatusCode s = source->ReadItem(read, item->GetType());
  if (s != kStatusOk) return s;
  // A placeholder has room for 13 bytes, so a 300-byte resource needs a new movable item. It is
  // loaded before the old one is removed, so a failed load leaves the cache unchanged; the old one
  // has to go before Insert because both have the same key.
  if (item->Capacity() < read.Size()) {
    ResourceItem* fresh = MakeLoaded(item->GetType(), item->GetOccurrence(), source, read.Size());
    if (!fresh) return kStatusNoMemory;
    s = fresh->Load(read);
    if (s != kStatusOk) {
      delete fresh;
      return s;
    }
    cache_.RemovePointer(item);
    delete item;
    s = Insert(fresh);
    if (s == kStatusOk) *out = fresh;
    return s;
  }
  s = item->Load(read);
  if (s == kStatusOk) *out = item;
  return s;
}

StatusCode ResourceSet::Lookup(uint16_t type, uint16_t occurrence, ResourceItem** out) {
  *out = nullptr;
  ResourceItem* cached = FindCached(type, occurrence);
  if (cached) {
    if (cached->IsMissing()) return kStatusOk;
    if (cached->IsEmpty()) return ReloadItem(cached, out);
    *out = cached;
    return kStatusOk;
  }
  if (occurrence != 0) {
    uint16_t count = 0;
    return FindOccurrence(type, occurrence, &count, out);
  }
  for (uint16_t i = 0; i < sources_.Count(); ++i) {
    ResourceSourceRef* source = SourceAt(i);
    MemoryBlock read;
    StatusCode s = source->ReadItem(read, type);
    // Only a key that is not found moves on to the next source. Other failures are returned and
    // nothing is cached, so the next call tries again.
    if (s == kStatusIndexKeyNotFound) continue;
    if (s != kStatusOk) return s;
    return AddLoadedItem(type, 0, source, read, out);
  }
  return AddMissingItem(type, 0);
}

// Index 0xFFFF asks for occurrence 0, index 0 for occurrence 1, index 4 for occurrence 5. The
// status of Lookup is dropped, so null stands for a missing item as well as for a failed read.
ResourceItem* ResourceSet::AcquireItem(uint16_t type, uint16_t index) {
  ResourceItem* item = nullptr;
  uint16_t occurrence = index == 0xFFFF ? 0 : static_cast<uint16_t>(index + 1);
  Lookup(type, occurrence, &item);
  if (!item) return nullptr;
  if (!item->Lock()) {
    item->Unlock();
    return nullptr;
  }
  return item;
}

// Entries are counted by position, not by their occurrence number. A null out asks for the count
// alone and reads no data.
StatusCode ResourceSet::FindOccurrence(uint16_t type, uint16_t n, uint16_t* count,
                                       ResourceItem** out) {
  if (out) *out = nullptr;
  *count = 0;
  uint16_t k = 0;
  ResourceItem* last = nullptr;
  for (uint16_t i = 0; i < cache_.Count(); ++i) {
    ResourceItem* item = CachedAt(i);
    if (item->GetType() < type) continue;
    if (item->GetType() > type) break;
    ++k;
    last = item;
    if (k == n) {
      if (item->IsMissing()) {
        *count = static_cast<uint16_t>(k - 1);
        return kStatusOk;
      }
      *count = k;
      if (!out) return kStatusOk;
      if (item->IsEmpty()) return ReloadItem(item, out);
      *out = item;
      return kStatusOk;
    }
  }
  // A missing marker at the end means that all sources have been asked, so the run is complete.
  if (last && last->IsMissing()) {
    *count = static_cast<uint16_t>(k - 1);
    return kStatusOk;
  }
  uint16_t first = 0;
  // Sources up to the last entry's have been asked before. With entries from sources 0 and 2, the
  // scan goes on at source 3 and its first find becomes occurrence 3.
  if (last) {
    int at = SourceIndex(static_cast<SourcedResourceItem*>(last)->GetSource());
    first = static_cast<uint16_t>(at + 1);
  }
  return ScanSources(type, static_cast<uint16_t>(k + 1), n, first, count, out);
}

uint16_t ResourceSet::CountOccurrences(uint16_t type, uint16_t n) {
  uint16_t count = 0;
  FindOccurrence(type, n, &count, nullptr);
  return count;
}

// Sources passed on the way get placeholders, so that later counts by position stay right. If only
// sources 0 and 2 hold the type and wanted is 3, they become occurrences 1 and 2, the count is 2
// and a missing marker at 3 closes the run.
StatusCode ResourceSet::ScanSources(uint16_t type, uint16_t next, uint16_t wanted,
                                    uint16_t first, uint16_t* count, ResourceItem** out) {
  for (uint16_t i = first; i < sources_.Count(); ++i) {
    ResourceSourceRef* source = SourceAt(i);
    if (!source->HasItem(type)) continue;
    StatusCode s;
    if (next == wanted) {
      *count = next;
      if (!out) return AddPlaceholderItem(type, next, source);
      MemoryBlock read;
      s = source->ReadItem(read, type);
      if (s != kStatusOk) return s;
      return AddLoadedItem(type, next, source, read, out);
    }
    s = AddPlaceholderItem(type, next, source);
    if (s != kStatusOk) return s;
    ++next;
  }
  *count = static_cast<uint16_t>(next - 1);
  return AddMissingItem(type, next);
}

StatusCode ResourceSet::FindInSameSource(uint16_t type, ResourceSourceRef* source,
                                         ResourceItem** out) {
  *out = nullptr;
  uint16_t count = 0;
  ResourceItem* last = nullptr;
  for (uint16_t i = 0; i < cache_.Count(); ++i) {
    ResourceItem* item = CachedAt(i);
    if (item->GetType() != type) continue;
    ++count;
    last = item;
    if (!item->IsMissing() && static_cast<SourcedResourceItem*>(item)->GetSource() == source) {
      if (item->IsEmpty()) return ReloadItem(item, out);
      *out = item;
      return kStatusOk;
    }
  }
  if (last && last->IsMissing()) return kStatusOk;
  uint16_t start = 0;
  if (last) {
    int lastAt = SourceIndex(static_cast<SourcedResourceItem*>(last)->GetSource());
    int at = SourceIndex(source);
    // Sources up to the last entry's were asked already; had this one held the type, the walk
    // above would have found it.
    if (at >= 0 && at <= lastAt) return kStatusOk;
    start = static_cast<uint16_t>(lastAt + 1);
  }
  for (uint16_t i = start; i < sources_.Count(); ++i) {
    ResourceSourceRef* s = SourceAt(i);
    bool holds = s->HasItem(type) != 0;
    if (s == source) {
      if (!holds) return kStatusOk;
      MemoryBlock read;
      StatusCode st = s->ReadItem(read, type);
      if (st != kStatusOk) return st;
      return AddLoadedItem(type, static_cast<uint16_t>(count + 1), s, read, out);
    }
    // A holder before source gets its placeholder first, so numbers follow source order: with
    // source 0 cached, source 2 becomes occurrence 2 and source 3, the one asked for, occurrence
    // 3.
    if (holds) {
      StatusCode st = AddPlaceholderItem(type, static_cast<uint16_t>(count + 1), s);
      if (st != kStatusOk) return st;
      ++count;
    }
  }
  return kStatusOk;
}

// Fetches a type from the very source that supplied the anchor item, even if an earlier source
// holds it too. On success *out is locked.
StatusCode ResourceSet::AcquireInSameSource(ResourceItem** out, uint16_t type,
                                            uint16_t anchorType, uint16_t index) {
  *out = nullptr;
  ResourceItem* anchor = AcquireItem(anchorType, index);
  if (!anchor) return kStatusResMissing;
  ReleaseItem(anchor);
  ResourceSourceRef* source = static_cast<SourcedResourceItem*>(anchor)->GetSource();
  ResourceItem* item = nullptr;
  StatusCode s = FindInSameSource(type, source, &item);
  if (s != kStatusOk) return s;
  if (!item || !item->Lock()) {
    if (item) item->Unlock();
    return kStatusResMissing;
  }
  *out = item;
  return kStatusOk;
}

// Entries stay in the cache. Movable items free their memory, while inline and compact ones accept
// the call and keep their bytes.
StatusCode ResourceSet::DiscardAll() {
  bool any = false;
  StatusCode s = kStatusOk;
  for (uint16_t i = 0; i < cache_.Count(); ++i) {
    ResourceItem* item = CachedAt(i);
    if (item->IsMissing() || item->IsLocked() || item->IsEmpty()) continue;
    s = item->Discard();
    if (s != kStatusOk) break;
    any = true;
  }
  if (any) changeTime_ = static_cast<int32_t>(std::time(nullptr));
  return s;
}

void ResourceSet::Trim() {
  bool any = false;
  // Walking from the back keeps the lower indexes valid after RemoveAt.
  for (int i = cache_.Count() - 1; i >= 0; --i) {
    ResourceItem* item = CachedAt(static_cast<uint16_t>(i));
    if (item->IsMissing() || !item->IsLocked()) {
      cache_.RemoveAt(static_cast<uint16_t>(i));
      delete item;
      any = true;
      continue;
    }
    // A locked occurrence 3 needs occurrences 1 and 2 before it, since FindOccurrence counts
    // positions, so the walk ends here and all lower keys stay.
    if (item->GetOccurrence() != 0) break;
  }
  if (any) changeTime_ = static_cast<int32_t>(std::time(nullptr));
}
