#pragma once
// Slot storage, binary search and the iterative quicksort shared by ItemArray
// and PtrArray. Counts are 16-bit: an array holds at most 65535 items.
#include <cstdint>

#include "foundation/Status.h"

// Pending spans of the quicksort: 16 places. The larger side of every
// partition is pushed and the smaller one sorted next, so 65535 items never
// need more than 15 places.
class SortSpanStack {
public:
  static constexpr uint16_t kPlaces = 16;

  void Clear() { depth_ = 0; }
  bool IsEmpty() const { return depth_ == 0; }
  // A push onto a full stack is refused (returns false).
  bool Push(uint16_t low, uint16_t high);
  void Pop(uint16_t* low, uint16_t* high);
  uint16_t Depth() const { return depth_; }
  // The deepest the stack has been since construction.
  uint16_t MaxDepth() const { return maxDepth_; }

private:
  uint16_t low_[kPlaces] = {};
  uint16_t high_[kPlaces] = {};
  uint16_t depth_ = 0;
  uint16_t maxDepth_ = 0;
};

struct PointerSlots {
  void** items = nullptr;
  uint16_t capacity = 0;
  uint16_t count = 0;

  // Opens a gap at index (<= count) and stores the item. Without slots it
  // first allocates initialSize of them (when above 0); when full it grows by
  // growStep. 5 for an index past count, 3 when out of memory or when the
  // array already holds 65535 items (the slots are then unchanged).
  StatusCode Insert(uint16_t index, void* item, uint16_t initialSize, uint16_t growStep);
  // Takes the item out of a slot below count; the later slots move down.
  void* RemoveAt(uint16_t index);
  // Reallocates to exactly n slots (n >= count; 0 frees them); 3 when out of memory.
  StatusCode Reshape(uint16_t n);
  void Free();
  void Swap(uint16_t a, uint16_t b) {
    void* t = items[a];
    items[a] = items[b];
    items[b] = t;
  }
};

// Outcome of one comparison inside a search or sort: the order, or a failure.
struct SlotOrder {
  int16_t order;
  StatusCode status;
};

// Binary search over the slots. order(item) compares an item with the key.
// Found: 1 and the index. Not found: 0 and the insertion index (the index
// after the last probe when it ordered below the key, else the probe's own).
// A failed comparison ends the search with 0 and its status in *status.
template <class Order>
bool SearchSlots(void* const* items, uint16_t count, Order order, uint16_t* outIndex,
                 StatusCode* status) {
  int32_t lo = 0;
  int32_t hi = static_cast<int32_t>(count) - 1;
  int32_t mid = 0;
  int16_t last = 0;
  *status = kStatusOk;
  while (hi >= lo) {
    mid = (lo + hi) / 2;
    SlotOrder d = order(items[mid]);
    if (d.status != kStatusOk) {
      *status = d.status;
      if (outIndex) *outIndex = static_cast<uint16_t>(mid);
      return false;
    }
    last = d.order;
    if (last > 0) {
      hi = mid - 1;
    } else if (last < 0) {
      lo = mid + 1;
    } else {
      if (outIndex) *outIndex = static_cast<uint16_t>(mid);
      return true;
    }
  }
  if (outIndex) *outIndex = static_cast<uint16_t>(last < 0 ? mid + 1 : mid);
  return false;
}

// Linear search from the first slot: 1 and the index of the first item that
// order(item) finds equal. A failed comparison ends the search with 0.
template <class Order>
bool FindSlot(void* const* items, uint16_t count, Order order, uint16_t* outIndex) {
  for (uint16_t i = 0; i < count; ++i) {
    SlotOrder d = order(items[i]);
    if (d.status != kStatusOk) return false;
    if (d.order == 0) {
      if (outIndex) *outIndex = i;
      return true;
    }
  }
  return false;
}

// The run of equal items around a search hit: equal(i) is 1 for an equal
// item, 0 for another, -1 for a failed comparison (which ends the run).
template <class Equal>
uint16_t CountRunAround(uint16_t hit, uint16_t count, Equal equal) {
  uint16_t n = 1;
  for (uint32_t i = hit; i > 0 && equal(i - 1) == 1; --i) ++n;
  for (uint32_t i = hit + 1u; i < count && equal(i) == 1; ++i) ++n;
  return n;
}

// Iterative quicksort of the slots lo..hi. order(item, pivot) compares an
// item with the pivot; the pivot of a span of five or more items is its
// middle item. The first failed comparison ends the sort with its status.
template <class Order>
StatusCode QuickSortSlots(void** items, uint16_t low, uint16_t high, SortSpanStack& stack,
                          Order order) {
  uint32_t lo = low;
  uint32_t hi = high;
  if (hi <= lo) return kStatusOk;
  stack.Clear();
  for (;;) {
    if (hi - lo >= 4) {
      uint32_t mid = (lo + hi) / 2;
      void* t = items[lo];
      items[lo] = items[mid];
      items[mid] = t;
    }
    void* pivot = items[lo];
    uint32_t i = lo;
    uint32_t j = hi;
    for (;;) {
      while (j > lo) {
        SlotOrder d = order(items[j], pivot);
        if (d.status != kStatusOk) return d.status;
        if (d.order <= 0) break;
        --j;
      }
      for (;;) {
        ++i;
        if (i >= j) break;
        SlotOrder d = order(items[i], pivot);
        if (d.status != kStatusOk) return d.status;
        if (d.order >= 0) break;
      }
      if (i >= j) break;
      void* t = items[i];
      items[i] = items[j];
      items[j] = t;
      --j;
    }
    items[lo] = items[j];
    items[j] = pivot;
    uint32_t p = j;
    uint32_t right = hi - p;
    uint32_t left = p - lo;
    if (right < left && right > 1) {
      stack.Push(static_cast<uint16_t>(lo), static_cast<uint16_t>(p - 1));
      lo = p + 1;
    } else if (right < left && left > 1) {
      hi = p - 1;
    } else if (right >= left && left > 1) {
      stack.Push(static_cast<uint16_t>(p + 1), static_cast<uint16_t>(hi));
      hi = p - 1;
    } else if (right >= left && right > 1) {
      lo = p + 1;
    } else if (stack.IsEmpty()) {
      return kStatusOk;
    } else {
      uint16_t a, b;
      stack.Pop(&a, &b);
      lo = a;
      hi = b;
    }
  }
}
