#pragma once
// Small pieces every session uses: the library's instance handle, bounded text
// copies (BridgeText.h) and the owned record blocks.
#include <windows.h>
#include <cstddef>

#include "bridge/BridgeText.h"

// The instance handle recorded when the library was loaded (the program's own
// when the code is linked statically into a test).
HINSTANCE BridgeInstance();
void SetBridgeInstance(HINSTANCE instance);

// One block of movable, zero-filled, locked global memory holding count records.
class RecordBlock {
 public:
  RecordBlock() = default;
  ~RecordBlock() { Free(); }
  RecordBlock(const RecordBlock&) = delete;
  RecordBlock& operator=(const RecordBlock&) = delete;

  // Frees the previous block. False (and no block) when count * size
  // overflows or memory cannot be had. A count of 0 allocates one record.
  bool Allocate(size_t count, size_t recordSize);
  void Free();
  bool IsValid() const { return data_ != nullptr; }
  void* Data() const { return data_; }
  size_t Count() const { return count_; }
  template <class T>
  T* As() const {
    return static_cast<T*>(data_);
  }

 private:
  HGLOBAL handle_ = nullptr;
  void* data_ = nullptr;
  size_t count_ = 0;
};
