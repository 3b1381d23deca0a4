#pragma once
// Root of the program's own classes. It carries no data and fixes the first
// three virtual operations (destructor, ClassId, Compare) so that containers
// can destroy, identify and order items they know only as RootObjects.
#include <cstddef>
#include <cstdint>

#include "foundation/Status.h"

// Comparison callback of the containers: (item, key, user data) -> order.
typedef int16_t (*CompareCallback)(const void* item, const void* key, uint32_t userData);

// Orders two pointers as unsigned 32-bit numbers: -1, 0 or 1. userData is ignored.
int16_t ComparePointers(const void* a, const void* b, uint32_t userData);

class RootObject {
public:
  RootObject() = default;
  // Copying a RootObject copies nothing; derived classes copy their own fields.
  RootObject(const RootObject&) {}
  RootObject& operator=(const RootObject&) { return *this; }
  virtual ~RootObject() = default;

  // 16-bit class code: the root answers 1, the text classes 2.
  virtual uint16_t ClassId() const { return 1; }
  // Order of this object against another of the same kind; the root orders by address.
  virtual int16_t Compare(const RootObject* other) const;

  // A failed allocation yields null; the constructor is then not run.
  static void* operator new(size_t size) noexcept;
  static void* operator new[](size_t size) noexcept;
  static void operator delete(void* p) noexcept;
  static void operator delete[](void* p) noexcept;
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}
};
