/*
 * Builds filtered walks from the positioning operations of a derived iterator: take a candidate,
 * then step until the filter accepts it or the items run out.
 */
#include "foundation/IteratorBase.h"

int16_t AcceptAll(void*, uint32_t) { return 1; }

// Tests the given item before stepping, so the position stays on the item returned.
void* IteratorBase::ForwardFrom(void* item) {
  while (item && !Accepts(item)) item = Next();
  return item;
}

void* IteratorBase::BackwardFrom(void* item) {
  while (item && !Accepts(item)) item = Previous();
  return item;
}

void* IteratorBase::FirstMatch() { return ForwardFrom(First()); }
void* IteratorBase::NextMatch() { return ForwardFrom(Next()); }
void* IteratorBase::LastMatch() { return BackwardFrom(Last()); }
void* IteratorBase::PreviousMatch() { return BackwardFrom(Previous()); }

int16_t IteratorBase::ForEachMatch(ItemCallback callback, uint32_t userData) {
  for (void* item = FirstMatch(); item; item = NextMatch()) {
    int16_t result = callback(item, userData);
    if (result != 0) return result;
  }
  return 0;
}
