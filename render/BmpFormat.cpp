#include "render/BmpFormat.h"

namespace {

uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The header fields at p (size bytes available from p); offsets are from p.
StatusCode CheckInfoHeader(const uint8_t* p, size_t size, DibLayout* out, bool eightBitOnly) {
  if (size < 40) return kStatusGeneralFailure;
  uint32_t biSize = U32(p);
  if (biSize < 40 || biSize > size) return kStatusGeneralFailure;
  int32_t width = static_cast<int32_t>(U32(p + 4));
  int32_t height = static_cast<int32_t>(U32(p + 8));
  uint16_t bits = U16(p + 14);
  uint32_t compression = U32(p + 16);
  uint32_t clrUsed = U32(p + 32);
  bool depthOk = bits == 8 || (!eightBitOnly && (bits == 1 || bits == 4 || bits == 16 ||
                                                   bits == 24 || bits == 32));
  if (!depthOk || compression != 0 || clrUsed > 256) return kStatusGeneralFailure;
  if (width < 1 || width > kMaxDibSide || height == 0 || height < -kMaxDibSide ||
      height > kMaxDibSide)
    return kStatusGeneralFailure;
  out->width = width;
  out->height = height;
  out->bitCount = bits;
  out->headerSize = biSize;
  out->colourCount = GetDibColourCount(bits, clrUsed);
  out->stride = GetDibStride(width, bits);
  out->imageSize = out->stride * static_cast<uint32_t>(height < 0 ? -height : height);
  out->colourTableOffset = biSize;
  if (size - biSize < 4u * out->colourCount) return kStatusGeneralFailure;
  return kStatusOk;
}

}  // namespace

uint32_t GetDibStride(int32_t width, uint16_t bitCount) {
  return ((static_cast<uint32_t>(width) * bitCount + 31) >> 5) * 4;
}

uint32_t GetDibColourCount(uint16_t bitCount, uint32_t clrUsed) {
  if (clrUsed != 0) return clrUsed;
  switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

StatusCode CheckPackedDib(const uint8_t* data, size_t size, DibLayout* layout, bool eightBitOnly) {
  DibLayout l;
  StatusCode st = CheckInfoHeader(data, size, &l, eightBitOnly);
  if (st != kStatusOk) return st;
  l.pixelOffset = l.headerSize + 4u * l.colourCount;
  if (size - l.pixelOffset < l.imageSize) return kStatusGeneralFailure;
  *layout = l;
  return kStatusOk;
}

StatusCode CheckBmpFile(const uint8_t* data, size_t size, DibLayout* layout) {
  if (size < 14 || data[0] != 'B' || data[1] != 'M') return kStatusGeneralFailure;
  uint32_t bfSize = U32(data + 2);
  uint32_t bfOffBits = U32(data + 10);
  DibLayout l;
  StatusCode st = CheckInfoHeader(data + 14, size - 14, &l, true);
  if (st != kStatusOk) return st;
  l.colourTableOffset += 14;
  if (bfOffBits < l.colourTableOffset + 4u * l.colourCount || bfOffBits > size)
    return kStatusGeneralFailure;
  if (bfSize < bfOffBits || bfSize - bfOffBits < l.imageSize) return kStatusGeneralFailure;
  if (size - bfOffBits < l.imageSize) return kStatusGeneralFailure;
  l.pixelOffset = bfOffBits;
  *layout = l;
  return kStatusOk;
}
