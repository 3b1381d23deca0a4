/*
 * Stores item pointers in a PointerSlots block and lets the sorted_ flag choose the path: a sorted
 * array inserts and looks up by binary search, an unsorted one appends and scans. Comparisons go
 * through Order unless the caller supplies a callback for one lookup. The iterator keeps only a
 * 16-bit position and reads through At, either from the walked array or from its own sorted copy
 * of the pointers.
 */
#include "foundation/ItemArray.h"

#include "foundation/Memory.h"

ItemArray::ItemArray(bool objectMode, uint16_t initialSize, uint16_t growStep,
                     ::CompareCallback compare, uint32_t userData)
    : initialSize_(initialSize),
      growStep_(growStep ? growStep : 1),
      objectMode_(objectMode),
      userData_(userData) {
  SetCompare(compare);
}

ItemArray::ItemArray(StatusCode* status, const ItemArray& other)
    : initialSize_(other.initialSize_),
      growStep_(other.growStep_),
      objectMode_(other.objectMode_),
      compare_(other.compare_),
      userData_(other.userData_) {
  // sorted_ is still false here, so the items are appended in the other array's order even when
  // that array is sorted.
  if (*status != kStatusOk) return;
  *status = AddAll(other);
}

ItemArray::~ItemArray() { slots_.Free(); }

// compare_ can be null only in object mode, because SetCompare puts ComparePointers in its place
// otherwise. Without a callback in object mode, the key must therefore be a RootObject too.
int16_t ItemArray::Order(const void* item, const void* key) const {
  if (!objectMode_ || compare_) return compare_(item, key, userData_);
  return static_cast<const RootObject*>(item)->Compare(static_cast<const RootObject*>(key));
}

void ItemArray::SetCompare(::CompareCallback compare) {
  compare_ = (compare || objectMode_) ? compare : ComparePointers;
  // The slots were ordered by the previous comparison, so a binary search with the new one could
  // miss items.
  sorted_ = false;
}

::CompareCallback ItemArray::CompareCallback() const {
  return compare_ == ComparePointers ? nullptr : compare_;
}

StatusCode ItemArray::Add(void* item) {
  return sorted_ ? AddSorted(item) : slots_.Insert(count(), item, initialSize_, growStep_);
}

StatusCode ItemArray::AddFirst(void* item) {
  return sorted_ ? AddSorted(item) : slots_.Insert(0, item, initialSize_, growStep_);
}

StatusCode ItemArray::Append(void* item) {
  return slots_.Insert(count(), item, initialSize_, growStep_);
}

StatusCode ItemArray::AddSorted(void* item) {
  // The end is the default place; Search replaces it with the ordered one. Adding 25 to a sorted
  // 10, 20, 30 gives index 2, in front of 30.
  uint16_t index = count();
  if (sorted_) Search(item, &index, nullptr);
  return slots_.Insert(index, item, initialSize_, growStep_);
}

StatusCode ItemArray::InsertAt(uint16_t index, void* item) {
  if (sorted_) return AddSorted(item);
  return slots_.Insert(index, item, initialSize_, growStep_);
}

StatusCode ItemArray::AddAll(const ItemArray& other) {
  // The count is taken once, so adding an array to itself ends: an unsorted A, B becomes A, B, A,
  // B.
  uint16_t n = other.count();
  for (uint16_t i = 0; i < n; ++i) {
    StatusCode status = Add(other.slots_.items[i]);
    if (status != kStatusOk) return status;
  }
  return kStatusOk;
}

StatusCode ItemArray::SetAt(uint16_t index, void* item) {
  if (index >= count()) return kStatusBadIndex;
  slots_.items[index] = item;
  if (sorted_) {
    // Sort does nothing while the flag is set, so it has to be cleared first.
    sorted_ = false;
    Sort();
  }
  return kStatusOk;
}

void* ItemArray::RemoveAt(uint16_t index) { return slots_.RemoveAt(index); }

void* ItemArray::Remove(const void* key) {
  uint16_t index = 0;
  return IndexOf(key, &index) ? RemoveAt(index) : nullptr;
}

void* ItemArray::RemovePointer(const void* pointer) {
  for (uint16_t i = 0; i < count(); ++i) {
    if (slots_.items[i] == pointer) return RemoveAt(i);
  }
  return nullptr;
}

// Each item of the other array removes at most one match, so duplicates can stay: 5, 5, 7 less a
// single 5 leaves 5, 7.
void ItemArray::RemoveAllOf(const ItemArray& other) {
  for (uint16_t i = 0; i < other.count(); ++i) Remove(other.slots_.items[i]);
}

void ItemArray::Empty() {
  slots_.count = 0;
  sorted_ = false;
}

void ItemArray::RemoveAll() {
  slots_.Free();
  sorted_ = false;
}

// Arrays made by the copying constructor share their items, so only one of them may call this. An
// item held in two slots would be destroyed twice.
void ItemArray::DeleteAll() {
  for (uint16_t i = 0; i < count(); ++i) {
    void* item = slots_.items[i];
    if (objectMode_) {
      delete static_cast<RootObject*>(item);
    } else {
      MemFree(item);
    }
  }
  RemoveAll();
}

StatusCode ItemArray::SetCapacity(uint16_t n) {
  uint16_t target = n;
  // Both lower limits apply, so no item is cut off: with an initial size of 8 and 5 items, a
  // request for 3 gives 8 slots.
  if (target < initialSize_) target = initialSize_;
  if (target < count()) target = count();
  if (target == slots_.capacity) return kStatusOk;
  return slots_.Reshape(target);
}

void* ItemArray::At(uint16_t index) const {
  if (index >= count() || !slots_.items) return nullptr;
  return slots_.items[index];
}

// Halves the range without looking at sorted_, so the slots must already be in the order of the
// comparison used. The comparisons cannot fail; kStatusOk only completes the SlotOrder that
// SearchSlots expects.
bool ItemArray::Search(const void* key, uint16_t* outIndex, ::CompareCallback callback) const {
  StatusCode status;
  if (callback) {
    uint32_t data = userData_;
    return SearchSlots(
        slots_.items, count(),
        [=](const void* item) { return SlotOrder{callback(item, key, data), kStatusOk}; },
        outIndex, &status);
  }
  return SearchSlots(
      slots_.items, count(),
      [=](const void* item) { return SlotOrder{Order(item, key), kStatusOk}; }, outIndex,
      &status);
}

bool ItemArray::BinarySearch(const void* key, uint16_t* outIndex,
                             ::CompareCallback callback) const {
  return Search(key, outIndex, callback);
}

bool ItemArray::IndexOf(const void* key, uint16_t* outIndex) const {
  if (sorted_) return Search(key, outIndex, nullptr);
  return FindSlot(
      slots_.items, count(),
      [=](const void* item) { return SlotOrder{Order(item, key), kStatusOk}; }, outIndex);
}

void* ItemArray::Find(const void* key) const {
  uint16_t index = 0;
  return IndexOf(key, &index) ? slots_.items[index] : nullptr;
}

void* ItemArray::FindWith(const void* key, ::CompareCallback callback) const {
  if (!callback) return Find(key);
  uint16_t index = 0;
  // On a sorted array the callback must agree with the order the array was sorted by, or the
  // halving turns the wrong way.
  bool found = sorted_ ? Search(key, &index, callback)
                      : FindSlot(
                            slots_.items, count(),
                            [=](const void* item) {
                              return SlotOrder{callback(item, key, userData_), kStatusOk};
                            },
                            &index);
  return found ? slots_.items[index] : nullptr;
}

uint16_t ItemArray::CountEqual(const void* key, ::CompareCallback callback) const {
  auto equal = [&](uint32_t i) -> int {
    const void* item = slots_.items[i];
    return (callback ? callback(item, key, userData_) : Order(item, key)) == 0;
  };
  uint16_t n = 0;
  if (!sorted_) {
    for (uint32_t i = 0; i < count(); ++i) n += static_cast<uint16_t>(equal(i));
    return n;
  }
  uint16_t hit = 0;
  if (!Search(key, &hit, callback)) return 0;
  // Equal items lie side by side in a sorted array, so any hit will do: in 3, 5, 5, 5, 8 each of
  // the three fives leads to a count of 3.
  return CountRunAround(hit, count(), equal);
}

int16_t ItemArray::ForEach(ItemCallback callback, uint32_t userData) const {
  // The count is read again at each step. If the callback removes the current item, the next one
  // moves into its place and is skipped.
  for (uint16_t i = 0; i < count(); ++i) {
    int16_t result = callback(slots_.items[i], userData);
    if (result != 0) return result;
  }
  return 0;
}

void ItemArray::Sort() {
  // With no items, count() - 1 would wrap to 65535, so arrays too short to need sorting are left
  // out.
  if (count() > 1 && !sorted_) QuickSort(0, static_cast<uint16_t>(count() - 1));
  sorted_ = true;
}

void ItemArray::QuickSort(uint16_t lo, uint16_t hi, SortSpanStack* stack) {
  SortSpanStack own;
  if (hi >= count()) return;
  QuickSortSlots(slots_.items, lo, hi, stack ? *stack : own,
                 [this](const void* item, const void* pivot) {
                   return SlotOrder{Order(item, pivot), kStatusOk};
                 });
}

ItemArrayIterator::ItemArrayIterator(ItemArray* array) : array_(array) {}

void ItemArrayIterator::Attach(ItemArray* array) {
  array_ = array;
  view_.RemoveAll();
  // Puts the copy back to address order, so it no longer refers to the last view's callback.
  view_.SetCompare(nullptr);
  viewActive_ = false;
  position_ = 0;
}

StatusCode ItemArrayIterator::SortedView(::CompareCallback callback, uint32_t userData) {
  if (!viewActive_) {
    view_.Empty();
    for (uint16_t i = 0; array_ && i < array_->Count(); ++i) {
      // Only pointers are copied, so the items must outlive the view.
      StatusCode status = view_.Append(array_->At(i));
      if (status != kStatusOk) {
        view_.RemoveAll();
        return status;
      }
    }
  }
  // SetCompare also clears the copy's sorted flag, which makes the Sort below do its work on a
  // repeated call.
  view_.SetCompare(callback);
  view_.SetUserData(userData);
  view_.Sort();
  viewActive_ = true;
  position_ = 0;
  return kStatusOk;
}

void* ItemArrayIterator::Current() {
  const ItemArray* source = Source();
  return source ? source->At(position_) : nullptr;
}

void* ItemArrayIterator::First() {
  position_ = 0;
  return Current();
}

void* ItemArrayIterator::Last() {
  const ItemArray* source = Source();
  // An empty array gives position 65535, which At answers with null because no valid index is that
  // high.
  position_ = static_cast<uint16_t>((source ? source->Count() : 0) - 1);
  return Current();
}

void* ItemArrayIterator::Next() {
  // The position moves on even past the end, so two steps beyond it need two steps back. From
  // 65535 it wraps to 0, the first item.
  ++position_;
  return Current();
}

void* ItemArrayIterator::Previous() {
  --position_;
  return Current();
}
