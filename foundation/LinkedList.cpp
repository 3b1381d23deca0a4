/*
 * Keeps item pointers in doubly linked nodes drawn from ListNodePool, and sorts, searches and
 * walks them. Additions end in InsertBefore and removals in Unlink, the two places that change the
 * links, the ends and the count. Comparisons go through Order, with a stored item as its first
 * argument. The sorted flag sends Add, AddFirst and InsertAt to AddSorted, while QuickSort swaps
 * item pointers between nodes and leaves the links alone. The iterator walks either the given list
 * or its own sorted copy.
 */
#include "foundation/LinkedList.h"

#include <cstdlib>

#include "foundation/ItemArray.h"

LinkedList::LinkedList(::CompareCallback compare, uint32_t userData)
    : compare_(compare), userData_(userData) {}

LinkedList::~LinkedList() { RemoveAll(); }

int16_t LinkedList::Order(const void* item, const void* key) const {
  if (compare_) return compare_(item, key, userData_);
  return static_cast<const RootObject*>(item)->Compare(static_cast<const RootObject*>(key));
}

// The flag is cleared because the items stand in the order of the previous callback; the next Sort
// would otherwise return without sorting.
void LinkedList::SetCompare(::CompareCallback compare, uint32_t userData) {
  compare_ = compare;
  userData_ = userData;
  sorted_ = false;
}

StatusCode LinkedList::InsertBefore(ListNode* node, void* item) {
  // The count is 16 bits wide, so a list of 65535 items refuses another one rather than wrapping
  // to 0. The test comes before the allocation, so no node has to be given back.
  if (count_ == 0xFFFF) return kStatusNoMemory;
  ListNode* fresh = ListNodePool::Allocate();
  if (!fresh) return kStatusNoMemory;
  fresh->item = item;
  if (node) {
    fresh->next = node;
    fresh->previous = node->previous;
    if (node->previous) {
      node->previous->next = fresh;
    } else {
      head_ = fresh;
    }
    node->previous = fresh;
  } else {
    fresh->previous = tail_;
    if (tail_) {
      tail_->next = fresh;
    } else {
      head_ = fresh;
    }
    tail_ = fresh;
  }
  ++count_;
  return kStatusOk;
}

StatusCode LinkedList::Add(void* item) { return sorted_ ? AddSorted(item) : InsertBefore(nullptr, item); }

StatusCode LinkedList::AddFirst(void* item) {
  return sorted_ ? AddSorted(item) : InsertBefore(head_, item);
}

StatusCode LinkedList::Append(void* item) { return InsertBefore(nullptr, item); }

StatusCode LinkedList::AddSorted(void* item) {
  ListNode* node = nullptr;
  if (sorted_) {
    // In an unsorted list node stays null, which makes InsertBefore append. In a sorted 1, 3, 3 a
    // new 3 stops at the first 3 and lands at index 1.
    node = head_;
    while (node && Order(node->item, item) < 0) node = node->next;
  }
  return InsertBefore(node, item);
}

StatusCode LinkedList::InsertAt(uint16_t index, void* item) {
  if (sorted_) return AddSorted(item);
  // The range is tested here because NodeAt gives null for a bad index, and InsertBefore would
  // take that null as a request to append.
  if (index > count_) return kStatusBadIndex;
  return InsertBefore(index == count_ ? nullptr : NodeAt(index), item);
}

StatusCode LinkedList::AddAll(const LinkedList& other) {
  // The other's tail is fixed first, so that adding a list to itself ends.
  ListNode* last = other.tail_;
  for (ListNode* node = other.head_; node; node = node->next) {
    StatusCode status = Add(node->item);
    if (status != kStatusOk) return status;
    if (node == last) break;
  }
  return kStatusOk;
}

StatusCode LinkedList::MoveAll(LinkedList& other) {
  // Moving a list into itself would go on for ever, since each item taken from the head is added
  // to the same list again.
  if (&other == this) return kStatusOk;
  while (other.head_) {
    // The item is added here before it is unlinked there, so a failed addition loses nothing; the
    // price is one extra node for a moment.
    StatusCode status = Add(other.head_->item);
    if (status != kStatusOk) return status;
    other.Unlink(other.head_);
  }
  return kStatusOk;
}

void* LinkedList::Unlink(ListNode* node) {
  if (!node) return nullptr;
  if (node->previous) {
    node->previous->next = node->next;
  } else {
    head_ = node->next;
  }
  if (node->next) {
    node->next->previous = node->previous;
  } else {
    tail_ = node->previous;
  }
  --count_;
  // The item is read before the node goes back to the pool; after Free the node must not be
  // touched.
  void* item = node->item;
  ListNodePool::Free(node);
  return item;
}

void LinkedList::RemoveAllOf(const LinkedList& other) {
  for (ListNode* key = other.head_; key; key = key->next) {
    ListNode* node = head_;
    while (node) {
      // The successor is saved first because Unlink frees the node.
      ListNode* next = node->next;
      if (Order(node->item, key->item) == 0) Unlink(node);
      node = next;
    }
  }
}

void LinkedList::RemoveAll() {
  while (head_) Unlink(head_);
}

// Each item is unlinked before it is destroyed, so the list never holds a pointer to a destroyed
// item, even while a destructor runs.
void LinkedList::DeleteAll() {
  while (head_) delete static_cast<RootObject*>(Unlink(head_));
}

StatusCode LinkedList::SetAt(uint16_t index, void* item) {
  ListNode* node = NodeAt(index);
  if (!node) return kStatusBadIndex;
  node->item = item;
  if (sorted_) {
    // Sort does nothing while the flag is set, so it is cleared first. If the sort fails, the new
    // item stays in the list and the list stays unsorted.
    sorted_ = false;
    return Sort();
  }
  return kStatusOk;
}

ListNode* LinkedList::NodeAt(uint16_t index) const {
  if (index >= count_) return nullptr;
  ListNode* node;
  // The walk starts at the nearer end: with 5 items, index 1 takes one step from the head and
  // index 2 takes two steps back from the tail.
  if (index < count_ / 2) {
    node = head_;
    for (uint16_t i = 0; i < index; ++i) node = node->next;
  } else {
    node = tail_;
    for (uint16_t i = static_cast<uint16_t>(count_ - 1); i > index; --i) node = node->previous;
  }
  return node;
}

void* LinkedList::At(uint16_t index) const {
  ListNode* node = NodeAt(index);
  return node ? node->item : nullptr;
}

ListNode* LinkedList::FindNode(const void* key) const {
  for (ListNode* node = head_; node; node = node->next) {
    if (Order(node->item, key) == 0) return node;
  }
  return nullptr;
}

void* LinkedList::Find(const void* key) const {
  ListNode* node = FindNode(key);
  return node ? node->item : nullptr;
}

// *outIndex is written only when an item is found; a null outIndex asks just whether there is one.
bool LinkedList::IndexOf(const void* key, uint16_t* outIndex) const {
  uint16_t i = 0;
  for (ListNode* node = head_; node; node = node->next, ++i) {
    if (Order(node->item, key) == 0) {
      if (outIndex) *outIndex = i;
      return true;
    }
  }
  return false;
}

int16_t LinkedList::ForEach(ItemCallback callback, uint32_t userData) const {
  for (ListNode* node = head_; node; node = node->next) {
    // The next link is read after the callback returns, so the callback must not unlink the node
    // it is visiting.
    int16_t result = callback(node->item, userData);
    if (result != 0) return result;
  }
  return 0;
}

StatusCode LinkedList::Sort() {
  // Lists of 0 or 1 items are in order already and only get the flag.
  if (count_ > 1 && !sorted_) {
    StatusCode status = QuickSort(0, static_cast<uint16_t>(count_ - 1));
    if (status != kStatusOk) return status;
  }
  sorted_ = true;
  return kStatusOk;
}

namespace {
// Pending ranges as pairs of signed 32-bit indices.
class RangeStack {
public:
  bool IsEmpty() const { return values_.Count() == 0; }
  StatusCode Push(int32_t lo, int32_t hi) {
    StatusCode status = values_.Append(ToItem(lo));
    if (status != kStatusOk) return status;
    status = values_.Append(ToItem(hi));
    // Takes the low bound back out when the high one cannot be stored, so that the stack holds
    // whole pairs and Pop stays in step.
    if (status != kStatusOk) values_.RemoveLast();
    return status;
  }
  // The high bound was pushed last and comes off first. The stack must not be empty.
  void Pop(int32_t* lo, int32_t* hi) {
    *hi = FromItem(values_.RemoveLast());
    *lo = FromItem(values_.RemoveLast());
  }

private:
  static void* ToItem(int32_t v) { return reinterpret_cast<void*>(static_cast<intptr_t>(v)); }
  static int32_t FromItem(void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }
  ItemArray values_{false, 16, 8};
};

void SwapItems(ListNode* a, ListNode* b) {
  void* t = a->item;
  a->item = b->item;
  b->item = t;
}
}  // namespace

// An explicit stack replaces recursion, so badly split ranges cannot exhaust the call stack. With
// 3, 1, 2 the pivot 3 changes places with the 2, giving 2, 1, 3; the range 0 to 1 is pushed, and
// its pivot 2 then changes places with the 1. A failed Push leaves all items in the list, only
// partly ordered. The sorted flag is left to Sort.
StatusCode LinkedList::QuickSort(uint16_t low, uint16_t high) {
  if (count_ == 0) return kStatusOk;
  if (high >= count_) high = static_cast<uint16_t>(count_ - 1);
  RangeStack stack;
  int32_t lo = low;
  int32_t hi = high;
  for (;;) {
    if (hi > lo) {
      ListNode* loNode = NodeAt(static_cast<uint16_t>(lo));
      void* pivot = loNode->item;
      int32_t i = lo;
      ListNode* iNode = loNode;
      int32_t j = hi;
      ListNode* jNode = NodeAt(static_cast<uint16_t>(hi));
      while (j > i) {
        // The index test must come first: i can reach hi + 1, where iNode is null if hi is the
        // last position.
        while (i <= hi && Order(iNode->item, pivot) <= 0) {
          ++i;
          iNode = iNode->next;
        }
        while (j > lo && Order(jNode->item, pivot) > 0) {
          --j;
          jNode = jNode->previous;
        }
        if (j > i) SwapItems(iNode, jNode);
      }
      // jNode now holds the last item of the range that is not above the pivot, so this swap puts
      // the pivot in its final place and neither side needs to include it.
      SwapItems(loNode, jNode);
      int32_t p = j;
      // Signed arithmetic matters here: with p at 0, p - 1 is -1 and the left side counts as
      // empty, where a 16-bit index would wrap to 65535.
      if (p - 1 > lo) {
        StatusCode status = stack.Push(lo, p - 1);
        if (status != kStatusOk) return status;
      }
      if (hi > p + 1) {
        StatusCode status = stack.Push(p + 1, hi);
        if (status != kStatusOk) return status;
      }
    }
    if (stack.IsEmpty()) return kStatusOk;
    stack.Pop(&lo, &hi);
  }
}

// An n of 0 selects every run and its first item; otherwise only runs of exactly n count, with
// their last item. From 2, 2, 5 an n of 0 gives the first 2 and the 5, and an n of 2 gives the
// second 2. This list stays sorted afterwards.
StatusCode LinkedList::CollectRuns(uint16_t n, LinkedList& other) {
  StatusCode status = Sort();
  if (status != kStatusOk) return status;
  ListNode* node = head_;
  while (node) {
    ListNode* first = node;
    ListNode* last = node;
    uint32_t length = 1;
    while (last->next && Order(last->next->item, first->item) == 0) {
      last = last->next;
      ++length;
    }
    if (n == 0 || length == n) {
      status = other.Add(n == 0 ? first->item : last->item);
      if (status != kStatusOk) return status;
    }
    node = last->next;
  }
  return kStatusOk;
}

StatusCode LinkedList::CollectDistinct(LinkedList& other) { return CollectRuns(0, other); }

StatusCode LinkedList::CollectRunsOfLength(uint16_t n, LinkedList& other) {
  // 0 has to stop here, since CollectRuns would read it as the request for distinct items.
  if (n == 0) return kStatusOk;
  return CollectRuns(n, other);
}

void SortItems(void* base, uint32_t count, uint32_t width,
               int (*compare)(const void*, const void*)) {
  if (base && count > 1 && width > 0) std::qsort(base, count, width, compare);
}

LinkedListIterator::LinkedListIterator(LinkedList* list) : list_(list) {}

// The current node may belong to the copy being emptied, so the position is dropped too; call
// First or Last before walking on.
void LinkedListIterator::Attach(LinkedList* list) {
  list_ = list;
  view_.RemoveAll();
  view_.SetCompare(nullptr, 0);
  viewActive_ = false;
  current_ = nullptr;
}

// An active view is only sorted again, not refilled, so items added to the walked list since then
// do not show until Attach drops the view.
StatusCode LinkedListIterator::SortedView(::CompareCallback callback, uint32_t userData) {
  if (!viewActive_) {
    view_.RemoveAll();
    // Clears the sorted flag too, so the additions below append without comparing anything.
    view_.SetCompare(nullptr, 0);
    for (ListNode* node = list_ ? list_->Head() : nullptr; node; node = node->next) {
      StatusCode status = view_.Add(node->item);
      if (status != kStatusOk) {
        view_.RemoveAll();
        return status;
      }
    }
  }
  view_.SetCompare(callback, userData);
  viewActive_ = true;
  // The position is reset, so a walk over the view has to begin with First or Last.
  current_ = nullptr;
  return view_.Sort();
}

void* LinkedListIterator::First() {
  const LinkedList* source = Source();
  current_ = source ? source->Head() : nullptr;
  return Current();
}

void* LinkedListIterator::Last() {
  const LinkedList* source = Source();
  current_ = source ? source->Tail() : nullptr;
  return Current();
}

void* LinkedListIterator::Next() {
  if (current_) current_ = current_->next;
  return Current();
}

void* LinkedListIterator::Previous() {
  if (current_) current_ = current_->previous;
  return Current();
}
