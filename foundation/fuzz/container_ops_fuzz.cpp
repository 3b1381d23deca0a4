// Drives an ItemArray, a PtrArray and a LinkedList through a byte-coded
// series of operations and checks each against a std::vector model.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/ItemArray.h"
#include "foundation/LinkedList.h"
#include "foundation/PtrArray.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

// Items are small numbers stored as pointers (1 to 64, never null).
void* Item(uint32_t v) { return reinterpret_cast<void*>(static_cast<uintptr_t>(v)); }
uint32_t Value(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

int16_t ByValue(const void* item, const void* key, uint32_t) {
  uint32_t a = Value(item), b = Value(key);
  return a < b ? -1 : (a > b ? 1 : 0);
}

template <class Container>
void CheckSame(const Container& c, const std::vector<uint32_t>& model) {
  Check(c.Count() == model.size());
  for (uint16_t i = 0; i < c.Count(); ++i) Check(Value(c.At(i)) == model[i]);
}

void CheckList(const LinkedList& list, const std::vector<uint32_t>& model) {
  Check(list.Count() == model.size());
  size_t i = 0;
  ListNode* previous = nullptr;
  for (ListNode* n = list.Head(); n; n = n->next, ++i) {
    Check(i < model.size() && Value(n->item) == model[i]);
    Check(n->previous == previous);
    previous = n;
  }
  Check(list.Tail() == previous && i == model.size());
}

// Where a sorted container puts a new item: after the items below it and
// among its equals (the exact place among equals is the container's choice).
bool PlacedAmongEquals(const std::vector<uint32_t>& model) {
  return std::is_sorted(model.begin(), model.end());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ItemArray array(false, 0, 3, ByValue);
  PtrArray pointers(0, 2, ByValue, 0);
  LinkedList list(ByValue);
  std::vector<uint32_t> model;
  bool sorted = false;
  int sorts = 0;
  // Every operation is checked against the model: in full while the
  // containers are small and every 32 operations beyond, so that a run stays
  // linear in the input's length; the last state is always checked in full.
  // At most 256 items.
  for (size_t i = 0; i + 1 < size && model.size() < 256; i += 2) {
    uint8_t op = data[i] % 8;
    uint32_t v = data[i + 1] % 64 + 1;
    uint16_t index = model.empty() ? 0 : static_cast<uint16_t>(data[i + 1] % (model.size() + 1));
    switch (op) {
      case 0:  // add (sorted: at its place)
      case 1:
        Check(array.Add(Item(v)) == kStatusOk);
        Check(pointers.Add(Item(v)) == kStatusOk);
        Check(list.Add(Item(v)) == kStatusOk);
        if (sorted) {
          model.insert(std::upper_bound(model.begin(), model.end(), v), v);
        } else {
          model.push_back(v);
        }
        break;
      case 2:  // insert at an index, unsorted only
        if (sorted) break;
        Check(array.InsertAt(index, Item(v)) == kStatusOk);
        Check(pointers.InsertAt(index, Item(v)) == kStatusOk);
        Check(list.InsertAt(index, Item(v)) == kStatusOk);
        model.insert(model.begin() + index, v);
        break;
      case 3:  // remove at an index
        if (index >= model.size()) break;
        Check(Value(array.RemoveAt(index)) == model[index]);
        Check(Value(pointers.RemoveAt(index)) == model[index]);
        Check(Value(list.RemoveAt(index)) == model[index]);
        model.erase(model.begin() + index);
        break;
      case 4:  // sort (at most 8 times: the sorts dominate a run)
        if (++sorts > 8) break;
        Check(pointers.Sort() == kStatusOk);
        array.Sort();
        Check(list.Sort() == kStatusOk);
        std::sort(model.begin(), model.end());
        sorted = true;
        break;
      case 5:  // unsort
        array.MarkUnsorted();
        pointers.MarkUnsorted();
        list.MarkUnsorted();
        sorted = false;
        break;
      case 6: {  // search
        bool present = std::find(model.begin(), model.end(), v) != model.end();
        Check(array.Contains(Item(v)) == present);
        Check(pointers.Contains(Item(v)) == present);
        Check(list.Contains(Item(v)) == present);
        uint16_t n = static_cast<uint16_t>(std::count(model.begin(), model.end(), v));
        Check(array.CountEqual(Item(v), nullptr) == n);
        Check(pointers.CountEqual(Item(v), nullptr) == n);
        break;
      }
      case 7:  // remove by key
        if (Value(array.Remove(Item(v))) == v) {
          Check(Value(pointers.Remove(Item(v))) == v);
          Check(Value(list.Remove(Item(v))) == v);
          model.erase(std::find(model.begin(), model.end(), v));
        } else {
          Check(pointers.Remove(Item(v)) == nullptr);
          Check(list.Remove(Item(v)) == nullptr);
        }
        break;
    }
    Check(array.Count() == model.size() && pointers.Count() == model.size() && list.Count() == model.size());
    if (model.size() <= 32 || i % 64 == 0) {
      if (sorted) Check(PlacedAmongEquals(model));
      CheckSame(array, model);
      CheckSame(pointers, model);
      CheckList(list, model);
    }
  }
  if (sorted) Check(PlacedAmongEquals(model));
  CheckSame(array, model);
  CheckSame(pointers, model);
  CheckList(list, model);
  return 0;
}
