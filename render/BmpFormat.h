#pragma once
// The checks of .BMP files and packed DIBs (a 40-byte BITMAPINFOHEADER, its
// colour table, the pixels) before any pixel is touched. Portable.
#include <cstddef>
#include <cstdint>

#include "foundation/Status.h"

// Bytes per row of a DIB: ((width x bits + 31) >> 5) x 4.
uint32_t GetDibStride(int32_t width, uint16_t bitCount);
// biClrUsed when non-zero, else 2, 16 or 256 for 1, 4 or 8 bits, else 0.
uint32_t GetDibColourCount(uint16_t bitCount, uint32_t clrUsed);

// The largest width or height the program accepts.
constexpr int32_t kMaxDibSide = 16384;

struct DibLayout {
  int32_t width = 0;
  int32_t height = 0;       // as stored: negative for top-down rows
  uint16_t bitCount = 0;
  uint32_t headerSize = 0;  // biSize
  uint32_t colourCount = 0; // entries of the colour table
  uint32_t stride = 0;
  uint32_t imageSize = 0;   // |height| x stride, the bytes the pixel operations use
  size_t colourTableOffset = 0;  // from the start of the data checked
  size_t pixelOffset = 0;
};

// A packed DIB of size bytes (a bitmap resource): a header of at least 40
// bytes (a 12-byte core header is refused), 8 bits per pixel, no
// compression, at most 256 colours, sides of 1 to kMaxDibSide, and the colour
// table and |height| x stride pixel bytes inside the data. 10250 otherwise.
// eightBitOnly false also takes 1, 4, 16, 24 and 32 bits (device bitmaps).
StatusCode CheckPackedDib(const uint8_t* data, size_t size, DibLayout* layout,
                          bool eightBitOnly = true);

// A .BMP file of size bytes: "BM", the file header, then a packed DIB as
// above whose pixels start at bfOffBits; bfSize - bfOffBits (the image bytes
// the file announces) must hold |height| x stride. 10250 otherwise.
StatusCode CheckBmpFile(const uint8_t* data, size_t size, DibLayout* layout);
