#pragma once
// ItemArray: the program's general growable array of item pointers, with a
// 16-bit count (at most 65535 items).
//
// Order: when objectMode is off, or a callback is set, every search and sort
// calls compare (array item, key or pivot, userData); otherwise the item's own
// RootObject::Compare with the key. With no callback and objectMode off the
// array orders by address (ComparePointers).
//
// Sorted state: unsorted until Sort; from then on Add, AddFirst, InsertAt and
// SetAt keep the order and searches are binary. SetCompare, MarkUnsorted,
// Empty and RemoveAll end it; removals keep the order.
//
// In objectMode the items are RootObjects owned by the array: DeleteAll
// destroys them. Status results: 0, 3 out of memory (array unchanged), 5
// index past the end.
#include <cstdint>

#include "foundation/IteratorBase.h"
#include "foundation/PointerSlots.h"
#include "foundation/RootObject.h"

class ItemArray : public RootObject {
public:
  explicit ItemArray(bool objectMode = false, uint16_t initialSize = 0, uint16_t growStep = 1,
                     ::CompareCallback compare = nullptr, uint32_t userData = 0);
  // The other's settings, unsorted, then AddAll of its items (shared, not
  // copied). Does nothing when *status already holds a failure.
  ItemArray(StatusCode* status, const ItemArray& other);
  ItemArray(const ItemArray&) = delete;
  ItemArray& operator=(const ItemArray&) = delete;
  // Frees the slots, not the items.
  ~ItemArray() override;

  // sorted: AddSorted; else at the end (Add) or at index 0 (AddFirst).
  StatusCode Add(void* item);
  StatusCode AddFirst(void* item);
  // At the end whatever the sorted flag says; the flag stays, so the caller
  // keeps the order.
  StatusCode Append(void* item);
  // Not sorted: at the end. Sorted: at the index BinarySearch gives (before
  // the equal item it found, or at the insertion index).
  StatusCode AddSorted(void* item);
  // sorted: AddSorted; else at the index (5 when past count).
  StatusCode InsertAt(uint16_t index, void* item);
  // Add of each of the other's items in order; the first failure stops it.
  StatusCode AddAll(const ItemArray& other);
  // 5 when index >= count; else stores the item (a sorted array is sorted again).
  StatusCode SetAt(uint16_t index, void* item);

  // The removed item, or null when there is none.
  void* RemoveAt(uint16_t index);
  void* RemoveFirst() { return RemoveAt(0); }
  void* RemoveLast() { return count() ? RemoveAt(static_cast<uint16_t>(count() - 1)) : nullptr; }
  // Removes the item IndexOf finds for the key.
  void* Remove(const void* key);
  // Removes the first slot holding exactly this pointer; returns it, or null.
  void* RemovePointer(const void* pointer);
  void RemoveAllOf(const ItemArray& other);
  // count 0, unsorted, slots kept.
  void Empty();
  // Frees the slots; items not destroyed.
  void RemoveAll();
  // Destroys every item (objectMode: virtual destructor; else frees its
  // memory with MemFree), then RemoveAll.
  void DeleteAll();
  // Reallocates to max(initialSize, count, n) slots; 3 when out of memory.
  StatusCode SetCapacity(uint16_t n);

  uint16_t Count() const { return count(); }
  uint16_t Capacity() const { return slots_.capacity; }
  // The item, or null past the end.
  void* At(uint16_t index) const;
  // 1 and the index of an equal item. Sorted: binary (not found: the out
  // index is the insertion index); unsorted: the first equal item from the
  // start (out index untouched when not found).
  bool IndexOf(const void* key, uint16_t* outIndex) const;
  bool Contains(const void* key) const { return IndexOf(key, nullptr); }
  void* Find(const void* key) const;
  // Find comparing with callback (and the array's userData): binary when
  // sorted, else linear.
  void* FindWith(const void* key, ::CompareCallback callback) const;
  // Items equal to key under callback. Sorted: the binary-search hit and its
  // equal neighbours; else every item is compared.
  uint16_t CountEqual(const void* key, ::CompareCallback callback) const;
  // callback (item, userData) from the first item; the first non-zero result
  // ends the walk and is returned; else 0.
  int16_t ForEach(ItemCallback callback, uint32_t userData) const;
  // Binary search with callback (and userData), or the array's order when
  // null. 1 and the index when found; else 0 and the insertion index. Among
  // equal items, the one found is the first the halving meets.
  bool BinarySearch(const void* key, uint16_t* outIndex, ::CompareCallback callback) const;

  // The stored callback, or null when the array orders by address.
  ::CompareCallback CompareCallback() const;
  uint32_t UserData() const { return userData_; }
  void SetUserData(uint32_t userData) { userData_ = userData; }
  bool IsSorted() const { return sorted_; }
  bool IsObjectMode() const { return objectMode_; }
  void MarkUnsorted() { sorted_ = false; }
  // Stores the callback (ComparePointers when none is given and objectMode is
  // off) and clears the sorted flag.
  void SetCompare(::CompareCallback compare);
  // QuickSort of the whole array unless it is sorted already; then sorted.
  void Sort();
  // Iterative quicksort of slots lo..hi (no recursion, no allocation); stack
  // may be given to observe its depth.
  void QuickSort(uint16_t lo, uint16_t hi, SortSpanStack* stack = nullptr);

private:
  uint16_t count() const { return slots_.count; }
  int16_t Order(const void* item, const void* key) const;
  bool Search(const void* key, uint16_t* outIndex, ::CompareCallback callback) const;

  PointerSlots slots_;
  uint16_t initialSize_;
  uint16_t growStep_;
  bool sorted_ = false;
  bool objectMode_;
  ::CompareCallback compare_ = nullptr;
  uint32_t userData_;
};

// Walks an ItemArray, optionally through a private sorted copy (the view).
class ItemArrayIterator : public IteratorBase {
public:
  explicit ItemArrayIterator(ItemArray* array);
  ~ItemArrayIterator() override = default;

  // Walks another array; the view is dropped and its copy emptied.
  void Attach(ItemArray* array);
  // Without an active view, copies the walked array's items into the private
  // array; then sorts the copy by callback (required) and userData. From then
  // on the iterator walks the copy; changes to the walked array are not seen.
  // A later call re-sorts the same copy. 3 when the copy cannot be made.
  StatusCode SortedView(::CompareCallback callback, uint32_t userData);
  bool HasView() const { return viewActive_; }

  // Position 0, count - 1, + 1, - 1 (16-bit), then Current.
  void* First() override;
  void* Last() override;
  void* Next() override;
  void* Previous() override;
  void* Current() override;
  ::CompareCallback CompareCallback() const override { return Source()->CompareCallback(); }
  uint32_t UserData() const override { return Source()->UserData(); }

  // The private copy while the view is active, else the walked array.
  const ItemArray* Source() const { return viewActive_ ? &view_ : array_; }
  uint16_t Position() const { return position_; }

private:
  ItemArray* array_;
  ItemArray view_{false, 0, 1};
  bool viewActive_ = false;
  uint16_t position_ = 0;
};
