#pragma once
// Base of the container iterators: a filter (item, user data) -> non-zero to
// accept, and the filtered walks built on the four positioning operations.
// Each positioning operation returns the item at the new position, or null
// when the position has left the container (or the container is empty).
#include <cstdint>

#include "foundation/RootObject.h"

// Callback over one item with the caller's 32-bit value: filters, ForEach walks.
typedef int16_t (*ItemCallback)(void* item, uint32_t userData);

// Filter that accepts every item: returns 1.
int16_t AcceptAll(void* item, uint32_t userData);

class IteratorBase : public RootObject {
public:
  IteratorBase() = default;

  // The item at the current position, or null.
  virtual void* Current() = 0;
  // The walked container's comparison callback and its user data.
  virtual ::CompareCallback CompareCallback() const = 0;
  virtual uint32_t UserData() const = 0;
  virtual void* First() = 0;
  virtual void* Last() = 0;
  virtual void* Next() = 0;
  virtual void* Previous() = 0;

  void SetFilter(ItemCallback filter, uint32_t filterData) {
    filter_ = filter ? filter : AcceptAll;
    filterData_ = filterData;
  }
  ItemCallback Filter() const { return filter_; }
  uint32_t FilterData() const { return filterData_; }

  // First (Last), then Next (Previous) until the filter accepts; null when none.
  void* FirstMatch();
  void* LastMatch();
  // Next (Previous) until the filter accepts; null when none.
  void* NextMatch();
  void* PreviousMatch();
  // Calls callback on each accepted item from FirstMatch on. The first
  // non-zero value ends the walk and is returned, the position staying on that
  // item; 0 when the walk ran out.
  virtual int16_t ForEachMatch(ItemCallback callback, uint32_t userData);

protected:
  bool Accepts(void* item) const { return filter_(item, filterData_) != 0; }
  void* ForwardFrom(void* item);
  void* BackwardFrom(void* item);

private:
  ItemCallback filter_ = AcceptAll;
  uint32_t filterData_ = 0;
};
