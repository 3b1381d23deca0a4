/*
 * Implements an array of pointers that can be kept in order, and an iterator that walks it
 * directly or through a sorted copy. Comparisons go through Order, which chooses the comparison
 * and turns a null item into a failure status. The sorted_ flag steers the rest: it selects binary
 * or linear search and makes Add, AddFirst and InsertAt place items by value. Calls that may break
 * the order clear the flag, and Sort sets it again. The array does not own its items; only
 * DeleteAll deletes them.
 */
#include "foundation/PtrArray.h"

namespace {
// Runs an operation between the array's Lock and Unlock; a failed Lock
// returns `failed` without touching the slots.
template <class T, class Op>
T Locked(const PtrArray& array, T failed, Op op) {
  if (array.Lock() != kStatusOk) return failed;
  T result = op();
  array.Unlock();
  return result;
}
}  // namespace

PtrArray::PtrArray() = default;

PtrArray::PtrArray(uint16_t initialSize, uint16_t growStep, ::CompareCallback compare,
                   uint32_t userData) {
  Init(initialSize, growStep, compare, userData);
}

// Releases the slots only; items that should die with the array need DeleteAll first.
PtrArray::~PtrArray() { slots_.Free(); }

void PtrArray::Init(uint16_t initialSize, uint16_t growStep, ::CompareCallback compare,
                    uint32_t userData) {
  // Zero is raised to 1 for both sizes, so the first insertion has a size to allocate and a full
  // array can grow.
  initialSize_ = initialSize ? initialSize : 1;
  growStep_ = growStep ? growStep : 1;
  compare_ = compare;
  userData_ = userData;
  // Forgets the items without deleting them and keeps the allocated slots for reuse.
  slots_.count = 0;
  sorted_ = false;
}

void PtrArray::SetCompare(::CompareCallback compare, uint32_t userData) {
  compare_ = compare;
  userData_ = userData;
  // The items stay where they are, but their order means nothing under the new comparison until
  // Sort runs.
  sorted_ = false;
}

SlotOrder PtrArray::Order(const void* item, const void* key, ::CompareCallback callback) const {
  if (!item) return SlotOrder{0, kStatusNullItem};
  // The call's own callback wins over the array's. With neither, both pointers are taken as
  // RootObject pointers, so an array of other data needs a callback.
  if (callback) return SlotOrder{callback(item, key, userData_), kStatusOk};
  if (compare_) return SlotOrder{compare_(item, key, userData_), kStatusOk};
  return SlotOrder{
      static_cast<const RootObject*>(item)->Compare(static_cast<const RootObject*>(key)),
      kStatusOk};
}

bool PtrArray::Search(const void* key, uint16_t* outIndex, ::CompareCallback callback,
                      StatusCode* status) const {
  return SearchSlots(
      slots_.items, slots_.count,
      [=](const void* item) { return Order(item, key, callback); }, outIndex, status);
}

StatusCode PtrArray::Insert(uint16_t index, void* item) {
  return Locked<StatusCode>(*this, kStatusGeneralFailure,
                [&] { return slots_.Insert(index, item, initialSize_, growStep_); });
}

StatusCode PtrArray::AddSortedChecked(void* item) {
  // Without a known order there is no place to search for, so even AddSorted appends here.
  if (!sorted_) return Insert(slots_.count, item);
  uint16_t index = 0;
  StatusCode status = kStatusOk;
  Search(item, &index, nullptr, &status);
  // After a failed comparison index is only the last probe, not an insertion place, so nothing is
  // inserted.
  if (status != kStatusOk) return status;
  // In 10, 20, 30 a new 25 gets index 2. A new 20 hits index 1 and goes in before the old 20.
  return Insert(index, item);
}

StatusCode PtrArray::Add(void* item) {
  return sorted_ ? AddSortedChecked(item) : Insert(slots_.count, item);
}
StatusCode PtrArray::AddFirst(void* item) {
  return sorted_ ? AddSortedChecked(item) : Insert(0, item);
}
StatusCode PtrArray::Append(void* item) { return Insert(slots_.count, item); }
StatusCode PtrArray::AddSorted(void* item) { return AddSortedChecked(item); }
StatusCode PtrArray::InsertAt(uint16_t index, void* item) {
  // On a sorted array the requested index is ignored and the item goes where its value belongs.
  return sorted_ ? AddSortedChecked(item) : Insert(index, item);
}

StatusCode PtrArray::Add(RootObject* item) {
  // A null item cannot be compared, so it is refused while the array is sorted; an unsorted array
  // accepts it.
  if (!item && sorted_) return kStatusNullItem;
  return Add(static_cast<void*>(item));
}
StatusCode PtrArray::AddFirst(RootObject* item) {
  if (!item && sorted_) return kStatusNullItem;
  return AddFirst(static_cast<void*>(item));
}
StatusCode PtrArray::Append(RootObject* item) {
  if (!item && sorted_) return kStatusNullItem;
  return Append(static_cast<void*>(item));
}
StatusCode PtrArray::AddSorted(RootObject* item) {
  if (!item && sorted_) return kStatusNullItem;
  return AddSorted(static_cast<void*>(item));
}
StatusCode PtrArray::InsertAt(uint16_t index, RootObject* item) {
  if (!item && sorted_) return kStatusNullItem;
  return InsertAt(index, static_cast<void*>(item));
}

StatusCode PtrArray::AddAll(const PtrArray& other) {
  for (uint16_t i = 0; i < other.slots_.count; ++i) {
    // The cast picks the overload that checks for null. On failure the items added so far stay in
    // the array.
    StatusCode status = Add(static_cast<RootObject*>(other.slots_.items[i]));
    if (status != kStatusOk) return status;
  }
  return kStatusOk;
}

void* PtrArray::RemoveAt(uint16_t index) {
  return Locked<void*>(*this, nullptr, [&] { return slots_.RemoveAt(index); });
}
void* PtrArray::RemoveFirst() { return slots_.count ? RemoveAt(0) : nullptr; }
void* PtrArray::RemoveLast() {
  // The count check keeps the subtraction from wrapping to 65535 on an empty array.
  return slots_.count ? RemoveAt(static_cast<uint16_t>(slots_.count - 1)) : nullptr;
}

void* PtrArray::Remove(const void* key) {
  uint16_t index = 0;
  return IndexOf(key, &index) ? RemoveAt(index) : nullptr;
}

void* PtrArray::RemovePointer(const void* pointer) {
  for (uint16_t i = 0; i < slots_.count; ++i) {
    // Matches the address itself, without any comparison callback, and removes only the first slot
    // that holds it.
    if (slots_.items[i] == pointer) return RemoveAt(i);
  }
  return nullptr;
}

void* PtrArray::SetAt(uint16_t index, void* item) {
  return Locked<void*>(*this, nullptr, [&]() -> void* {
    if (index >= slots_.count) return nullptr;
    void* old = slots_.items[index];
    slots_.items[index] = item;
    // The new item was not compared with its neighbours, so the order can no longer be relied on.
    sorted_ = false;
    return old;
  });
}

StatusCode PtrArray::Swap(uint16_t a, uint16_t b) {
  return Locked<StatusCode>(*this, kStatusGeneralFailure, [&]() -> StatusCode {
    if (a >= slots_.count || b >= slots_.count) return kStatusBadIndex;
    slots_.Swap(a, b);
    sorted_ = false;
    return kStatusOk;
  });
}

void PtrArray::Empty() {
  // Keeps the slots for refilling, unlike RemoveAll, and does not delete the items.
  slots_.count = 0;
  sorted_ = false;
}

void PtrArray::RemoveAll() {
  slots_.Free();
  sorted_ = false;
}

StatusCode PtrArray::DeleteAll() {
  uint32_t index = slots_.count;
  for (;;) {
    // A destructor may have removed other items. If index is 7 and the count has dropped to 4, the
    // walk resumes at slot 3.
    if (index > slots_.count) index = slots_.count;
    if (index == 0) break;
    --index;
    RootObject* item = static_cast<RootObject*>(slots_.items[index]);
    if (!item) continue;
    // Cleared first, so that a destructor that walks or shrinks the array
    // never meets the item again.
    slots_.items[index] = nullptr;
    delete item;
  }
  RemoveAll();
  return kStatusOk;
}

StatusCode PtrArray::Compact() {
  // Shrinks no further than the initial size: 3 items with initial size 10 and capacity 40 end at
  // 10 slots.
  uint16_t target = slots_.count > initialSize_ ? slots_.count : initialSize_;
  if (target == 0 || target >= slots_.capacity) return kStatusOk;
  return Locked<StatusCode>(*this, kStatusGeneralFailure, [&] { return slots_.Reshape(target); });
}

StatusCode PtrArray::SetCapacity(uint16_t n) {
  uint16_t target = n;
  if (target < initialSize_) target = initialSize_;
  // A request below the item count is raised, not refused: 5 with initial size 8 and 12 items
  // becomes 12.
  if (target < slots_.count) target = slots_.count;
  if (target == slots_.capacity) return kStatusOk;
  return Locked<StatusCode>(*this, kStatusGeneralFailure, [&] { return slots_.Reshape(target); });
}

void* PtrArray::At(uint16_t index) const {
  return index < slots_.count ? slots_.items[index] : nullptr;
}

bool PtrArray::BinarySearch(const void* key, uint16_t* outIndex,
                            ::CompareCallback callback) const {
  StatusCode status = kStatusOk;
  // The status is dropped, so a null item met on the way looks the same to the caller as a key
  // that is not there.
  return Locked<bool>(*this, false, [&] { return Search(key, outIndex, callback, &status); });
}

bool PtrArray::IndexOf(const void* key, uint16_t* outIndex) const {
  if (sorted_) {
    // Gives the index a defined value in case the Lock inside BinarySearch fails. The linear
    // search below leaves it unwritten on a miss.
    if (outIndex) *outIndex = 0;
    return BinarySearch(key, outIndex, nullptr);
  }
  if (!key) return false;
  return FindSlot(
      slots_.items, slots_.count, [=](const void* item) { return Order(item, key, nullptr); },
      outIndex);
}

void* PtrArray::Find(const void* key) const {
  uint16_t index = 0;
  return IndexOf(key, &index) ? slots_.items[index] : nullptr;
}

void* PtrArray::FindWith(const void* key, ::CompareCallback callback) const {
  uint16_t index = 0;
  StatusCode status = kStatusOk;
  // On a sorted array the callback must agree with the order the items are in, or the binary
  // search can miss a match. Among equal items it may return any one, while the linear search
  // returns the first.
  bool found = sorted_ ? Search(key, &index, callback, &status)
                      : FindSlot(
                            slots_.items, slots_.count,
                            [=](const void* item) { return Order(item, key, callback); }, &index);
  return found ? slots_.items[index] : nullptr;
}

uint16_t PtrArray::CountEqual(const void* key, ::CompareCallback callback) const {
  // 1 equal, 0 not equal, -1 a null item (ends the count).
  auto equal = [&](uint32_t i) -> int {
    SlotOrder d = Order(slots_.items[i], key, callback);
    if (d.status != kStatusOk) return -1;
    return d.order == 0 ? 1 : 0;
  };
  uint16_t n = 0;
  if (!sorted_) {
    for (uint32_t i = 0; i < slots_.count; ++i) {
      int e = equal(i);
      // A null item ends the count, and the matches found before it are still returned.
      if (e < 0) break;
      n += static_cast<uint16_t>(e);
    }
    return n;
  }
  uint16_t hit = 0;
  StatusCode status = kStatusOk;
  if (!Search(key, &hit, callback, &status)) return 0;
  // The hit may lie anywhere in the run, so it is counted outwards. In 10, 20, 20, 20, 30 the
  // search hits index 2, and one neighbour on each side makes 3.
  return CountRunAround(hit, slots_.count, equal);
}

int16_t PtrArray::ForEach(ItemCallback callback, uint32_t userData) const {
  for (uint16_t i = 0; i < slots_.count; ++i) {
    void* item = slots_.items[i];
    // A null item ends the walk with its status as the result, in the same way as a non-zero
    // answer from the callback.
    if (!item) return static_cast<int16_t>(kStatusNullItem);
    int16_t result = callback(item, userData);
    if (result != 0) return result;
  }
  return 0;
}

StatusCode PtrArray::Sort() {
  if (slots_.count >= 2 && !sorted_) {
    StatusCode status = QuickSort();
    // The flag stays clear after a failed comparison. The items may then be partly reordered, but
    // none is lost, since the sort only swaps slots.
    if (status != kStatusOk) return status;
  }
  sorted_ = true;
  return kStatusOk;
}

// Sorts without setting the flag, which Sort does afterwards. A caller can pass its own stack and
// read the depth reached from it.
StatusCode PtrArray::QuickSort(SortSpanStack* stack) {
  if (slots_.count < 2) return kStatusOk;
  SortSpanStack own;
  return Locked<StatusCode>(*this, kStatusGeneralFailure, [&] {
    return QuickSortSlots(slots_.items, 0, static_cast<uint16_t>(slots_.count - 1),
                          stack ? *stack : own, [this](const void* item, const void* pivot) {
                            // Order checks only its first argument for null, so the pivot needs a
                            // check of its own.
                            if (!pivot) return SlotOrder{0, kStatusNullItem};
                            return Order(item, pivot, nullptr);
                          });
  });
}

StatusCode PtrArray::CopyFrom(const PtrArray& other) {
  // Reshape refuses a size below the count, so the count is cleared first to let the slots shrink.
  // If Reshape fails, the array is left empty.
  slots_.count = 0;
  StatusCode status = slots_.Reshape(other.slots_.count > initialSize_ ? other.slots_.count
                                                                       : initialSize_);
  if (status != kStatusOk) return status;
  // Only the pointers are copied, so both arrays then refer to the same items.
  for (uint16_t i = 0; i < other.slots_.count; ++i) slots_.items[i] = other.slots_.items[i];
  slots_.count = other.slots_.count;
  compare_ = other.compare_;
  userData_ = other.userData_;
  sorted_ = other.sorted_;
  return kStatusOk;
}

PtrArrayIterator::PtrArrayIterator(PtrArray* array) : array_(array) {}

void PtrArrayIterator::Attach(PtrArray* array) {
  array_ = array;
  view_.RemoveAll();
  view_.SetCompare(nullptr, 0);
  // Dropping the view makes the next SortedView copy the items afresh from the new array.
  viewActive_ = false;
  position_ = 0;
}

StatusCode PtrArrayIterator::SortedView(::CompareCallback callback, uint32_t userData) {
  // A view that is already active is only sorted again, so items added to the array since it was
  // made do not appear in it.
  if (!viewActive_) {
    // This also clears the view's sorted flag, so AddAll simply appends and the one Sort at the
    // end does the ordering.
    view_.SetCompare(nullptr, 0);
    view_.Empty();
    if (array_) {
      StatusCode status = view_.AddAll(*array_);
      if (status != kStatusOk) {
        view_.RemoveAll();
        return status;
      }
    }
  }
  view_.SetCompare(callback, userData);
  viewActive_ = true;
  position_ = 0;
  return view_.Sort();
}

void* PtrArrayIterator::Current() {
  const PtrArray* source = Source();
  return source ? source->At(position_) : nullptr;
}

void* PtrArrayIterator::At(uint16_t index) {
  position_ = index;
  return Current();
}

void* PtrArrayIterator::First() { return At(0); }

void* PtrArrayIterator::Last() {
  const PtrArray* source = Source();
  // For an empty source the index wraps to 65535, which is never below a 16-bit count, so At
  // returns null.
  return At(static_cast<uint16_t>((source ? source->Count() : 0) - 1));
}

void* PtrArrayIterator::Next() { return At(static_cast<uint16_t>(position_ + 1)); }
// From position 0 this wraps to 65535 and gives null; a following Next wraps back to 0 and gives
// the first item.
void* PtrArrayIterator::Previous() { return At(static_cast<uint16_t>(position_ - 1)); }

void* PtrArrayIterator::NextMatchWrapping() {
  void* item = NextMatch();
  // Starting over can return the item the iterator began on, when that is the only match.
  return item ? item : FirstMatch();
}

void* PtrArrayIterator::PreviousMatchWrapping() {
  void* item = PreviousMatch();
  return item ? item : LastMatch();
}

int16_t PtrArrayIterator::ForEachMatch(ItemCallback callback, uint32_t userData) {
  // The caller's position is put back after the walk, and the result of the walk is not passed on.
  uint16_t saved = position_;
  IteratorBase::ForEachMatch(callback, userData);
  position_ = saved;
  return 0;
}

StatusCode PtrArrayIterator::Assign(const PtrArrayIterator& other) {
  // Assigning to itself must stop here, because CopyFrom clears the target's count before it reads
  // the source's.
  if (&other == this) return kStatusOk;
  if (other.viewActive_) {
    StatusCode status = view_.CopyFrom(other.view_);
    if (status != kStatusOk) {
      // After a failed copy the iterator keeps its own array and position and has no view.
      view_.RemoveAll();
      viewActive_ = false;
      return status;
    }
  } else {
    view_.RemoveAll();
    view_.SetCompare(nullptr, 0);
  }
  viewActive_ = other.viewActive_;
  array_ = other.array_;
  position_ = other.position_;
  SetFilter(other.Filter(), other.FilterData());
  return kStatusOk;
}
