/*
 * Manages a growable block of pointer slots and the fixed stack of spans that the quicksort leaves
 * for later. Insert obtains room through Reshape before it moves anything, so a failed allocation
 * loses no items. The slots hold bare pointers, and freeing them does not delete the items.
 */
#include "foundation/PointerSlots.h"

#include <cstring>

#include "foundation/Memory.h"

bool SortSpanStack::Push(uint16_t low, uint16_t high) {
  if (depth_ == kPlaces) return false;
  low_[depth_] = low;
  high_[depth_] = high;
  ++depth_;
  if (depth_ > maxDepth_) maxDepth_ = depth_;
  return true;
}

void SortSpanStack::Pop(uint16_t* low, uint16_t* high) {
  // An empty stack leaves both outputs unwritten, so IsEmpty has to be checked first, as
  // QuickSortSlots does.
  if (depth_ == 0) return;
  --depth_;
  *low = low_[depth_];
  *high = high_[depth_];
}

StatusCode PointerSlots::Insert(uint16_t index, void* item, uint16_t initialSize,
                                uint16_t growStep) {
  if (index > count) return kStatusBadIndex;
  if (!items && initialSize > 0) {
    if (Reshape(initialSize) != kStatusOk) return kStatusNoMemory;
  }
  if (capacity == count) {
    if (count == 0xFFFF) return kStatusNoMemory;
    uint32_t grown = static_cast<uint32_t>(capacity) + (growStep ? growStep : 1);
    // The sum is 32-bit so that it cannot wrap: capacity 65000 with step 1000 gives 66000, cut to
    // 65535.
    if (grown > 0xFFFF) grown = 0xFFFF;
    if (Reshape(static_cast<uint16_t>(grown)) != kStatusOk) return kStatusNoMemory;
  }
  std::memmove(items + index + 1, items + index, (count - index) * sizeof(void*));
  items[index] = item;
  ++count;
  return kStatusOk;
}

void* PointerSlots::RemoveAt(uint16_t index) {
  if (index >= count || !items) return nullptr;
  void* item = items[index];
  std::memmove(items + index, items + index + 1, (count - index - 1) * sizeof(void*));
  --count;
  return item;
}

StatusCode PointerSlots::Reshape(uint16_t n) {
  if (n < count) return kStatusBadIndex;
  if (n == capacity && (items || n == 0)) return kStatusOk;
  if (n == 0) {
    Free();
    return kStatusOk;
  }
  void** fresh = static_cast<void**>(MemAlloc(n * sizeof(void*)));
  if (!fresh) return kStatusNoMemory;
  if (items) std::memcpy(fresh, items, count * sizeof(void*));
  // The old slots go only after the copy, so a failed allocation above leaves the array as it was.
  MemFree(items);
  items = fresh;
  capacity = n;
  return kStatusOk;
}

void PointerSlots::Free() {
  MemFree(items);
  items = nullptr;
  capacity = 0;
  count = 0;
}
