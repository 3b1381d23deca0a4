/*
 * Reads rows of two words and a rectangle from a resource and finds the first one large enough.
 * Load locates the bytes, Parse walks them, and each row's Read returns where the next row starts,
 * so rows can only be read in order.
 */
#include "workspace/RowLayoutList.h"

#include <string>

#include "foundation/DllModule.h"
#include "render/TextRules.h"

const uint8_t* RowLayoutRow::Read(StatusCode* status, const uint8_t* p, const uint8_t* end) {
  *status = 0;
  if (p == nullptr || end - p < 4) {
    *status = 10250;
    return nullptr;
  }
  // Words are stored low byte first: the bytes 34 12 give 0x1234.
  first_ = uint32_t(p[0] | p[1] << 8);
  second_ = uint32_t(p[2] | p[3] << 8);
  p += 4;
  std::string text;
  for (;;) {
    if (end - p < 2) {
      *status = 10250;
      return nullptr;
    }
    uint8_t low = p[0];
    p += 2;
    if (low == 0) break;
    text.push_back(char(low));
  }
  // Seven characters is the shortest possible rectangle, "0,0,0,0".
  if (text.size() < 7) {
    *status = 10250;
    return p;
  }
  RECT r = {0, 0, 0, 0};
  StatusCode st = ParseRectText(text.c_str(), text.size(), &r);
  if (st) {
    *status = st;
    return p;
  }
  rect_ = r;
  return p;
}

StatusCode RowLayoutList::Parse(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 2) return 10250;
  const uint8_t* end = data + size;
  uint16_t n = uint16_t(data[0] | data[1] << 8);
  const uint8_t* p = data + 2;
  for (uint16_t i = 0; i < n; ++i) {
    std::unique_ptr<RowLayoutRow> row(new (std::nothrow) RowLayoutRow);
    if (!row) return 3;
    StatusCode st = 0;
    p = row->Read(&st, p, end);
    if (st) return st;
    rows_.push_back(std::move(row));
  }
  return 0;
}

StatusCode RowLayoutList::Load(uint16_t id, HMODULE module) {
  HRSRC info = ::FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));
  if (info == nullptr) return 149;
  HGLOBAL handle = ::LoadResource(module, info);
  if (handle == nullptr) return 3;
  const void* data = ::LockResource(handle);
  if (data == nullptr) return 10250;
  return Parse(static_cast<const uint8_t*>(data), ::SizeofResource(module, info));
}

const RowLayoutRow* RowLayoutList::FindRowByWidth(uint16_t n) const {
  // List order decides, not the closest fit: with widths 50, 75 and 100, asking for 60 gives 75,
  // but with 100 stored first it would give 100.
  for (const auto& r : rows_) {
    if (r->GetWidth() >= int(n)) return r.get();
  }
  return nullptr;
}

const RowLayoutRow* RowLayoutList::FindRowByHeight(uint16_t n) const {
  for (const auto& r : rows_) {
    if (r->GetHeight() >= int(n)) return r.get();
  }
  return nullptr;
}
