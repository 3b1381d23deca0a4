#pragma once
// Entries shared by key with reference counts: an entry is in use while it is
// referenced, then joins at most `limit` unused entries (the oldest dropped
// first), so that a key taken back soon is not made again.
//
// Entry is a RootObject made from its key, with Matches(key), ReleaseRef()
// and IsReferenced(); the lists are made on first use and own the entries.
#include <cstdint>

#include "foundation/ItemArray.h"
#include "foundation/Status.h"

template <class Entry, class Key>
class SharedEntries {
public:
  explicit SharedEntries(uint16_t limit) : limit_(limit) {}
  ~SharedEntries() {
    for (ItemArray* list : {unused_, inUse_}) {
      if (list != nullptr) {
        list->DeleteAll();
        delete list;
      }
    }
  }
  SharedEntries(const SharedEntries&) = delete;
  SharedEntries& operator=(const SharedEntries&) = delete;

  // The key's entry (moved back from the unused ones, or made); no reference
  // is added. Null without memory.
  Entry* Acquire(const Key& key) {
    if (List(inUse_) == nullptr) return nullptr;
    int i = IndexOf(inUse_, key);
    if (i >= 0) return At(inUse_, i);
    if (List(unused_) == nullptr) return nullptr;
    i = IndexOf(unused_, key);
    Entry* entry = i >= 0 ? static_cast<Entry*>(unused_->RemoveAt(static_cast<uint16_t>(i))) : new Entry(key);
    if (entry == nullptr) return nullptr;
    if (inUse_->Append(entry) != kStatusOk) {
      delete entry;
      return nullptr;
    }
    return entry;
  }

  // Drops one reference of the key's entry in use; one no longer referenced
  // joins the unused entries.
  void Release(const Key& key) {
    const int i = IndexOf(inUse_, key);
    if (i < 0) return;
    Entry* entry = At(inUse_, i);
    entry->ReleaseRef();
    if (entry->IsReferenced()) return;
    inUse_->RemoveAt(static_cast<uint16_t>(i));
    if (List(unused_) == nullptr) {
      delete entry;
      return;
    }
    if (unused_->Count() >= limit_) delete static_cast<Entry*>(unused_->RemoveAt(0));
    if (unused_->Append(entry) != kStatusOk) delete entry;
  }

  // The entry in either list, or null; takes nothing.
  Entry* Find(const Key& key) const {
    int i = IndexOf(inUse_, key);
    if (i >= 0) return At(inUse_, i);
    i = IndexOf(unused_, key);
    return i >= 0 ? At(unused_, i) : nullptr;
  }

  uint16_t InUseCount() const { return inUse_ ? inUse_->Count() : 0; }
  uint16_t UnusedCount() const { return unused_ ? unused_->Count() : 0; }

private:
  static ItemArray* List(ItemArray*& list) {
    if (list == nullptr) list = new ItemArray(true, 10, 10);
    return list;
  }
  static Entry* At(const ItemArray* list, int i) { return static_cast<Entry*>(list->At(static_cast<uint16_t>(i))); }
  static int IndexOf(const ItemArray* list, const Key& key) {
    for (uint16_t i = 0; list != nullptr && i < list->Count(); ++i) {
      if (static_cast<Entry*>(list->At(i))->Matches(key)) return i;
    }
    return -1;
  }

  uint16_t limit_;
  ItemArray* inUse_ = nullptr;
  ItemArray* unused_ = nullptr;
};
