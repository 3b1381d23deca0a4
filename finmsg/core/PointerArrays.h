#pragma once
// Growable arrays of owned pointers with 16-bit indexes: the repeated
// children of elements, the header values and free header lines of a
// document, the parts and roots of a document.
//
// `Count` is one more than the highest index ever stored or created; a slot
// below it may still be null, so walkers test every item. The first growth
// allocates `initial` slots, each later one adds `grow` (0 counts as 1 for
// both). A growth past 65,535 slots, or whose allocation fails, leaves the
// array unchanged and the store or creation that needed it fails.
// Storing over an occupied slot destroys the previous item; destroying the
// array destroys every item.
#include <cstdint>
#include <cstring>

#include "finmsg/core/ElementFactory.h"
#include "finmsg/core/FmMemory.h"
#include "finmsg/core/TagString.h"

struct HeaderPair : public FmObject {
  TagString name;
  TagString value;
};

// Traits give Destroy(T*) and, for arrays that create on demand, Create().
template <typename T, typename Traits> class OwningPtrArray {
public:
  OwningPtrArray(uint16_t initial = 1, uint16_t grow = 1)
      : initial_(initial ? initial : 1), grow_(grow ? grow : 1) {}
  ~OwningPtrArray() { DeleteAll(); }
  OwningPtrArray(const OwningPtrArray&) = delete;
  OwningPtrArray& operator=(const OwningPtrArray&) = delete;

  uint16_t Count() const { return used_; }
  uint16_t Allocated() const { return allocated_; }

  // The item at index, or null when there is no block or index >= Count().
  T* Get(uint16_t index) const {
    if (!items_ || index >= used_) return nullptr;
    return items_[index];
  }

  // Stores an item (a previous, different item is destroyed): 1; 0 and
  // nothing changes for a null item or when the array cannot grow.
  uint16_t Set(uint16_t index, T* item) {
    if (!item || !GrowTo(index)) return 0;
    Raise(index);
    if (items_[index] != item) {
      if (items_[index]) Traits::Destroy(items_[index]);
      items_[index] = item;
    }
    return 1;
  }

  // The item at index, made through the factory when the slot is empty;
  // null when the array cannot grow or no item can be made.
  T* GetOrCreate(uint16_t index) {
    if (!GrowTo(index)) return nullptr;
    Raise(index);
    if (!items_[index]) items_[index] = Traits::Create();
    return items_[index];
  }

  // Forgets every item without destroying it; the block stays.
  void Clear() {
    if (items_) std::memset(items_, 0, sizeof(T*) * allocated_);
    used_ = 0;
  }

  // Destroys every item and frees the block.
  void DeleteAll() {
    if (items_) {
      for (uint16_t i = 0; i < allocated_; ++i)
        if (items_[i]) Traits::Destroy(items_[i]);
      FmFree(items_);
    }
    items_ = nullptr;
    allocated_ = 0;
    used_ = 0;
  }

  // One growth step: 1, or 0 with the array unchanged.
  uint16_t Grow() { return Resize(allocated_ == 0 ? initial_ : uint32_t(allocated_) + grow_); }

private:
  void Raise(uint16_t index) {
    if (index >= used_) used_ = uint16_t(index + 1);
  }

  // Grows by whole steps until index < allocated.
  bool GrowTo(uint16_t index) {
    if (index < allocated_) return true;
    uint32_t target = allocated_ == 0 ? initial_ : allocated_;
    if (target <= index) target += ((uint32_t(index) - target) / grow_ + 1) * grow_;
    return Resize(target) != 0;
  }

  uint16_t Resize(uint32_t slots) {
    if (slots > 0xFFFF || slots <= allocated_) return 0;
    T** grown = static_cast<T**>(FmRealloc(items_, sizeof(T*) * slots));
    if (!grown) return 0;
    std::memset(grown + allocated_, 0, sizeof(T*) * (slots - allocated_));
    items_ = grown;
    allocated_ = uint16_t(slots);
    return 1;
  }

  uint16_t allocated_ = 0;
  uint16_t used_ = 0;
  T** items_ = nullptr;
  uint16_t initial_;
  uint16_t grow_;
};

struct StringArrayTraits {
  static TagString* Create() {
    ElementFactory* f = ElementFactory::Instance();
    return f ? f->CreateString() : nullptr;
  }
  static void Destroy(TagString* s) { delete s; }
};

struct ShortArrayTraits {
  static uint16_t* Create() {
    ElementFactory* f = ElementFactory::Instance();
    return f ? f->CreateShortValue() : nullptr;
  }
  static void Destroy(uint16_t* cell) { FreeShortValue(cell); }
};

struct ElementArrayTraits {
  static Element* Create() { return nullptr; }
  static void Destroy(Element* e);
};

struct HeaderPairArrayTraits {
  static HeaderPair* Create() { return nullptr; }
  static void Destroy(HeaderPair* p) { delete p; }
};

using StringArray = OwningPtrArray<TagString, StringArrayTraits>;
using ElementArray = OwningPtrArray<Element, ElementArrayTraits>;
using HeaderPairArray = OwningPtrArray<HeaderPair, HeaderPairArrayTraits>;

class ShortArray : public OwningPtrArray<uint16_t, ShortArrayTraits> {
public:
  using OwningPtrArray::OwningPtrArray;
  // Replaces the cell at index by a new one from the factory holding value:
  // 1, or 0 when no cell can be made or stored.
  uint16_t SetValue(uint16_t index, uint16_t value) {
    uint16_t* cell = ShortArrayTraits::Create();
    if (!cell) return 0;
    *cell = value;
    if (!Set(index, cell)) {
      FreeShortValue(cell);
      return 0;
    }
    return 1;
  }
};
