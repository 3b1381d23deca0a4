#pragma once
// LinkedList: the program's doubly linked list of item pointers. Its nodes
// come from the process-wide ListNodePool, so adding and removing never call
// the heap except when the pool takes a new chunk; items never move in memory.
//
// Order of an item against a key: compare (item, key, userData) when a
// callback is set, else the item's RootObject::Compare with the key (a list
// without a callback must then hold RootObjects). Never by address.
//
// Sorted state: unsorted until Sort; then Add, AddFirst, InsertAt and SetAt
// keep the order. Searching is linear even when sorted. Status results: 0,
// 3 when no node can be had (list unchanged), 5 index past the end.
#include <cstdint>

#include "foundation/BlockPool.h"
#include "foundation/IteratorBase.h"
#include "foundation/RootObject.h"

class LinkedList : public RootObject {
public:
  explicit LinkedList(::CompareCallback compare = nullptr, uint32_t userData = 0);
  LinkedList(const LinkedList&) = delete;
  LinkedList& operator=(const LinkedList&) = delete;
  // Unlinks every node; the items are kept.
  ~LinkedList() override;

  // sorted: AddSorted; else at the tail (Add) or before the head (AddFirst).
  StatusCode Add(void* item);
  StatusCode AddFirst(void* item);
  // At the tail whatever the sorted flag says (the flag stays).
  StatusCode Append(void* item);
  // Before the first node whose item does not order below the new item (so
  // before equal items); at the tail when every item orders below it or the
  // list is not sorted.
  StatusCode AddSorted(void* item);
  // sorted: AddSorted; index == count: at the tail; else before the node at
  // the index; 5 past count.
  StatusCode InsertAt(uint16_t index, void* item);
  // Add of each of the other's items from its head, until one fails.
  StatusCode AddAll(const LinkedList& other);
  // Moves the other's items here one at a time from its head, until the other
  // is empty or an addition fails; an item whose addition fails stays at the
  // head of the other list.
  StatusCode MoveAll(LinkedList& other);
  // Links a new node before the given node (null: after the tail); 3 when
  // no node can be had.
  StatusCode InsertBefore(ListNode* node, void* item);

  // Each removal unlinks one node and gives back its item; null when there
  // is nothing to remove.
  void* RemoveFirst() { return Unlink(head_); }
  void* RemoveLast() { return Unlink(tail_); }
  // The first item that compares equal to the key.
  void* Remove(const void* key) { return Unlink(FindNode(key)); }
  void* RemoveAt(uint16_t index) { return Unlink(NodeAt(index)); }
  // For each item of the other list, removes every item here equal to it.
  void RemoveAllOf(const LinkedList& other);
  // Unlinks the node (null gives null), frees it and returns its item.
  void* Unlink(ListNode* node);
  // Unlinks every node; items kept.
  void RemoveAll();
  // Unlinks every node and destroys each non-null item (RootObject) through
  // its virtual destructor.
  void DeleteAll();
  // 5 when there is no node at the index; else the node takes the item (a
  // sorted list is sorted again).
  StatusCode SetAt(uint16_t index, void* item);

  uint16_t Count() const { return count_; }
  bool IsSorted() const { return sorted_; }
  ::CompareCallback CompareCallback() const { return compare_; }
  uint32_t UserData() const { return userData_; }
  void MarkUnsorted() { sorted_ = false; }
  // Sets the callback and user data; clears the sorted flag.
  void SetCompare(::CompareCallback compare, uint32_t userData);
  ListNode* Head() const { return head_; }
  ListNode* Tail() const { return tail_; }
  void* FirstItem() const { return head_ ? head_->item : nullptr; }
  void* LastItem() const { return tail_ ? tail_->item : nullptr; }
  // Null past the end; below count / 2 walked from the head, else from the tail.
  ListNode* NodeAt(uint16_t index) const;
  void* At(uint16_t index) const;
  // The first node from the head whose item compares equal to the key.
  ListNode* FindNode(const void* key) const;
  void* Find(const void* key) const;
  void* FindItem(const void* key) const { return Find(key); }
  bool Contains(const void* key) const { return Find(key) != nullptr; }
  // 1 and the position of the first equal item from the head; else 0.
  bool IndexOf(const void* key, uint16_t* outIndex) const;
  // callback (item, userData) from the head; the first non-zero value ends
  // the walk and is returned; else 0.
  int16_t ForEach(ItemCallback callback, uint32_t userData) const;
  // QuickSort of the whole list unless it is sorted; then sorted. 3 when the
  // sort's range stack cannot grow (the list then stays unsorted).
  StatusCode Sort();
  // Sorts the items of the nodes lo..hi (nodes stay, items move). The pivot
  // is the first item of each range; pending ranges are kept as signed
  // 32-bit indices and only ranges of two or more items are pushed.
  StatusCode QuickSort(uint16_t lo, uint16_t hi);
  // Sorts this list, then adds to other the first item of every run of
  // consecutive equal items; the first failure or 0.
  StatusCode CollectDistinct(LinkedList& other);
  // Sorts this list, then adds to other the last item of every run of
  // exactly n consecutive equal items; the first failure or 0.
  StatusCode CollectRunsOfLength(uint16_t n, LinkedList& other);

private:
  int16_t Order(const void* item, const void* key) const;
  StatusCode CollectRuns(uint16_t n, LinkedList& other);

  ListNode* head_ = nullptr;
  ListNode* tail_ = nullptr;
  uint16_t count_ = 0;
  bool sorted_ = false;
  ::CompareCallback compare_;
  uint32_t userData_;
};

// Sorts count records of width bytes in place with the C run time's qsort.
void SortItems(void* base, uint32_t count, uint32_t width, int (*compare)(const void*, const void*));

// Walks a LinkedList, optionally through a private sorted copy (the view).
class LinkedListIterator : public IteratorBase {
public:
  explicit LinkedListIterator(LinkedList* list);
  // Empties the private copy (items kept).
  ~LinkedListIterator() override = default;

  // Walks another list; the view is dropped and its copy emptied.
  void Attach(LinkedList* list);
  // Without an active view, adds every item of the walked list to the
  // private copy; then the copy takes callback and userData and is sorted.
  StatusCode SortedView(::CompareCallback callback, uint32_t userData);
  bool HasView() const { return viewActive_; }

  void* First() override;
  void* Last() override;
  // The current node's next (previous) node becomes current; null stays null.
  void* Next() override;
  void* Previous() override;
  void* Current() override { return current_ ? current_->item : nullptr; }
  ::CompareCallback CompareCallback() const override { return Source()->CompareCallback(); }
  uint32_t UserData() const override { return Source()->UserData(); }
  const LinkedList* Source() const { return viewActive_ ? &view_ : list_; }
  ListNode* CurrentNode() const { return current_; }

private:
  LinkedList* list_;
  LinkedList view_;
  bool viewActive_ = false;
  ListNode* current_ = nullptr;
};
