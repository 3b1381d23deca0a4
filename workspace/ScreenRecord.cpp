/*
 * Reads a screen's four 16-bit codes from a resource or a byte buffer.
 */
#include "workspace/ScreenRecord.h"

ScreenRecord::ScreenRecord(StatusCode* status, uint16_t code, HMODULE module) {
  HRSRC info = ::FindResourceA(module, MAKEINTRESOURCEA(code), MAKEINTRESOURCEA(10));
  if (info == nullptr) {
    *status = 149;
    return;
  }
  HGLOBAL handle = ::LoadResource(module, info);
  if (handle == nullptr) {
    *status = 3;
    return;
  }
  *status = Read(static_cast<const uint8_t*>(::LockResource(handle)), ::SizeofResource(module, info));
}

ScreenRecord::ScreenRecord(StatusCode* status, const uint8_t* data, size_t size) { *status = Read(data, size); }

// Each value is stored low byte first: 0x74 0x27 gives 0x2774, which is 10100. Fewer than 8 bytes
// give 10250, and bytes past the eighth are ignored.
StatusCode ScreenRecord::Read(const uint8_t* p, size_t size) {
  if (p == nullptr || size < 8) return 10250;
  next_ = uint16_t(p[0] | p[1] << 8);
  command_ = uint16_t(p[2] | p[3] << 8);
  back_ = uint16_t(p[4] | p[5] << 8);
  topic_ = uint16_t(p[6] | p[7] << 8);
  return 0;
}
