#pragma once
// PtrArray: the foundation's second growable pointer array (16-bit count,
// sorted mode, binary search, the same iterative quicksort as ItemArray).
// It differs from ItemArray in that every operation checks its items for null
// (status 118), every adding operation has a plain-pointer and an object form
// (the object form refuses a null item with 118 when the array is sorted),
// the items always order by a callback or by their own RootObject::Compare
// (never by address), and every operation on the slots runs between Lock and
// Unlock.
//
// Order of an item against a key: a null item gives no order and 118;
// otherwise the callback given to the operation, else compare (both with
// userData), else the item's RootObject::Compare with the key.
//
// Status results: 0, 3 out of memory (array unchanged), 5 index past the end,
// 118 null item.
#include <cstdint>

#include "foundation/IteratorBase.h"
#include "foundation/PointerSlots.h"
#include "foundation/RootObject.h"

class PtrArray : public RootObject {
public:
  // Initial size 1, grow step 1, no callback, user data 0.
  PtrArray();
  // A requested initial size of 0 is stored as 1; a grow step of 0 as 1.
  PtrArray(uint16_t initialSize, uint16_t growStep, ::CompareCallback compare, uint32_t userData);
  PtrArray(const PtrArray&) = delete;
  PtrArray& operator=(const PtrArray&) = delete;
  // Frees the slots, not the items.
  ~PtrArray() override;
  // Sets the four settings and empties the array (slots kept), unsorted.
  void Init(uint16_t initialSize, uint16_t growStep, ::CompareCallback compare, uint32_t userData);

  // Plain-pointer forms.
  StatusCode Add(void* item);
  StatusCode AddFirst(void* item);
  StatusCode Append(void* item);
  StatusCode AddSorted(void* item);
  StatusCode InsertAt(uint16_t index, void* item);
  // Object forms: as above, but a null item into a sorted array gives 118.
  StatusCode Add(RootObject* item);
  StatusCode AddFirst(RootObject* item);
  StatusCode Append(RootObject* item);
  StatusCode AddSorted(RootObject* item);
  StatusCode InsertAt(uint16_t index, RootObject* item);
  // Object-form Add of each of the other's items until one fails.
  StatusCode AddAll(const PtrArray& other);

  // The removed item, or null (index not below count, or empty).
  void* RemoveAt(uint16_t index);
  void* RemoveFirst();
  void* RemoveLast();
  void* Remove(const void* key);
  // Removes the first slot holding exactly this pointer; returns it, or null.
  void* RemovePointer(const void* pointer);
  // Stores the item and returns the old one, clearing sorted; null and
  // nothing done for an index not below count.
  void* SetAt(uint16_t index, void* item);
  // Exchanges two slots and clears sorted; 5 when either index is not below count.
  StatusCode Swap(uint16_t a, uint16_t b);
  void Empty();
  void RemoveAll();
  // Destroys the items through their virtual destructors from the last to
  // the first, skipping null slots; a destructor may remove other items (the
  // walk goes on from the new last item; no item is destroyed twice). Then
  // RemoveAll; returns 0.
  StatusCode DeleteAll();
  // Shrinks the slots to max(count, initialSize) when that is below capacity.
  StatusCode Compact();
  // Reallocates to max(initialSize, count, n) slots; 3 when out of memory.
  StatusCode SetCapacity(uint16_t n);

  uint16_t Count() const { return slots_.count; }
  uint16_t Capacity() const { return slots_.capacity; }
  uint32_t UserData() const { return userData_; }
  bool IsSorted() const { return sorted_; }
  void MarkUnsorted() { sorted_ = false; }
  // The item, or null past the end.
  void* At(uint16_t index) const;
  // Sorted: binary (the out index is the hit or the insertion index).
  // Unsorted: a null key gives 0, else the first equal item from the start;
  // a null item met on the way gives 0.
  bool IndexOf(const void* key, uint16_t* outIndex) const;
  bool Contains(const void* key) const { return IndexOf(key, nullptr); }
  void* Find(const void* key) const;
  // Find with the given callback: binary when sorted, else linear; a null
  // item ends the search with null.
  void* FindWith(const void* key, ::CompareCallback callback) const;
  // As ItemArray::CountEqual; a null item ends the count.
  uint16_t CountEqual(const void* key, ::CompareCallback callback) const;
  // callback (item, userData) from the first item; a null item gives 118;
  // the first non-zero value ends the walk and is returned; else 0.
  int16_t ForEach(ItemCallback callback, uint32_t userData) const;
  // As ItemArray::BinarySearch; a null item met ends the search with 0.
  bool BinarySearch(const void* key, uint16_t* outIndex, ::CompareCallback callback) const;
  // QuickSort when count >= 2 and not sorted. 0: sorted is set. 118: a null
  // item was met; the array holds a partly sorted order and stays unsorted.
  StatusCode Sort();
  StatusCode QuickSort(SortSpanStack* stack = nullptr);

  // Access hooks around every operation on the slots: Lock always succeeds
  // here and Unlock does nothing.
  StatusCode Lock() const { return kStatusOk; }
  void Unlock() const {}

  void SetCompare(::CompareCallback compare, uint32_t userData);
  ::CompareCallback CompareCallback() const { return compare_; }

private:
  friend class PtrArrayIterator;
  SlotOrder Order(const void* item, const void* key, ::CompareCallback callback) const;
  bool Search(const void* key, uint16_t* outIndex, ::CompareCallback callback,
              StatusCode* status) const;
  StatusCode Insert(uint16_t index, void* item);
  StatusCode AddSortedChecked(void* item);
  StatusCode CopyFrom(const PtrArray& other);

  PointerSlots slots_;
  uint16_t initialSize_ = 1;
  uint16_t growStep_ = 1;
  bool sorted_ = false;
  ::CompareCallback compare_ = nullptr;
  uint32_t userData_ = 0;
};

// Walks a PtrArray with a filter of its own and an optional private sorted
// copy (the view). Its ForEachMatch returns 0 and restores the position.
class PtrArrayIterator : public IteratorBase {
public:
  explicit PtrArrayIterator(PtrArray* array);
  ~PtrArrayIterator() override = default;

  void Attach(PtrArray* array);
  // Without an active view, AddAll of the walked array into the private copy
  // (its failure is returned); then the copy takes callback and userData and
  // is sorted; returns the sort's status.
  StatusCode SortedView(::CompareCallback callback, uint32_t userData);
  bool HasView() const { return viewActive_; }

  void* First() override;
  void* Last() override;
  void* Next() override;
  void* Previous() override;
  void* At(uint16_t index);
  void* Current() override;
  ::CompareCallback CompareCallback() const override { return Source()->CompareCallback(); }
  uint32_t UserData() const override { return Source()->UserData(); }
  const PtrArray* Source() const { return viewActive_ ? &view_ : array_; }
  uint16_t Position() const { return position_; }

  // NextMatch, and when none is left FirstMatch (backwards: PreviousMatch,
  // then LastMatch).
  void* NextMatchWrapping();
  void* PreviousMatchWrapping();
  // Calls callback on each accepted item from FirstMatch on until one returns
  // non-zero; the position is restored and the result is always 0.
  int16_t ForEachMatch(ItemCallback callback, uint32_t userData) override;
  // Copies the walked array, position, filter and filter data; the other's
  // active view (items, callback, user data, sorted flag) replaces this one's,
  // and without one this iterator's view is dropped. 3 when out of memory.
  StatusCode Assign(const PtrArrayIterator& other);

private:
  PtrArray* array_;
  PtrArray view_;
  bool viewActive_ = false;
  uint16_t position_ = 0;
};
