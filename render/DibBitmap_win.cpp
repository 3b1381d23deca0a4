#include "render/DibBitmap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/App.h"
#include "render/BmpFormat.h"
#include "render/RenderHost.h"

namespace {

int g_loads = 0;

constexpr size_t kHeaderSize = sizeof(BITMAPINFOHEADER);

// A header block of 40 bytes and 256 identity indices (mode 0).
BITMAPINFOHEADER* NewIndexHeader() {
  BITMAPINFOHEADER* h = static_cast<BITMAPINFOHEADER*>(std::calloc(1, kHeaderSize + 512));
  if (h == nullptr) return nullptr;
  WORD* table = reinterpret_cast<WORD*>(reinterpret_cast<uint8_t*>(h) + kHeaderSize);
  for (int i = 0; i < 256; ++i) table[i] = static_cast<WORD>(i);
  return h;
}

}  // namespace

DibBitmap::DibBitmap(StatusCode* status, int width, int height, ColourPalette* palette)
    : palette_(palette) {
  if (*status == kStatusOk) *status = CreateBlank(width, height);
}

DibBitmap::DibBitmap(StatusCode* status, uint16_t resourceId, int colourTableMode,
                     ColourPalette* palette, HMODULE module)
    : palette_(palette), mode_(colourTableMode) {
  if (*status == kStatusOk) *status = LoadResource(resourceId, module);
}

DibBitmap::DibBitmap(StatusCode* status, const char* fileName, int colourTableMode,
                     ColourPalette* palette)
    : palette_(palette), mode_(colourTableMode) {
  if (*status == kStatusOk) *status = ReadFile(fileName);
}

DibBitmap::DibBitmap(BITMAPINFOHEADER* header, uint8_t* pixels, ColourPalette* palette)
    : palette_(palette), header_(header), mode_(1), ownsHeader_(true), pixels_(pixels) {}

DibBitmap::DibBitmap(const BITMAPINFOHEADER* packed, ColourPalette* palette)
    : palette_(palette), header_(const_cast<BITMAPINFOHEADER*>(packed)), mode_(1),
      ownsHeader_(false) {
  if (packed != nullptr)
    pixels_ = reinterpret_cast<uint8_t*>(const_cast<BITMAPINFOHEADER*>(packed)) + kHeaderSize +
              4 * GetDibColourCount(packed->biBitCount, packed->biClrUsed);
}

DibBitmap::~DibBitmap() {
  if (ownsHeader_) std::free(header_);
  if (ownsPixels_) std::free(pixels_);
}

int DibBitmap::LoadCount() { return g_loads; }

StatusCode DibBitmap::CreateBlank(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide)
    return kStatusGeneralFailure;
  BITMAPINFOHEADER* h = NewIndexHeader();
  if (h == nullptr) return kStatusNoMemory;
  uint32_t stride = GetDibStride(width, 8);
  h->biSize = kHeaderSize;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = 8;
  h->biCompression = BI_RGB;
  h->biSizeImage = stride * static_cast<uint32_t>(height);
  h->biClrUsed = static_cast<DWORD>(GetPaletteEntryCount(GetPalette()));
  uint8_t* pixels = static_cast<uint8_t*>(std::calloc(1, h->biSizeImage));
  if (pixels == nullptr) {
    std::free(h);
    return kStatusNoMemory;
  }
  if (ownsHeader_) std::free(header_);
  if (ownsPixels_) std::free(pixels_);
  header_ = h;
  pixels_ = pixels;
  mode_ = 0;
  ownsHeader_ = ownsPixels_ = true;
  return kStatusOk;
}

namespace {

// The header block of a checked DIB: 40 bytes and its table (mode non-zero)
// or the identity indices (mode 0); the image size is the computed one.
BITMAPINFOHEADER* HeaderFor(const uint8_t* base, const DibLayout& l, int mode) {
  BITMAPINFOHEADER* h;
  if (mode == 0) {
    h = NewIndexHeader();
  } else {
    h = static_cast<BITMAPINFOHEADER*>(std::calloc(1, kHeaderSize + 4 * l.colourCount + 4));
  }
  if (h == nullptr) return nullptr;
  std::memcpy(h, base, kHeaderSize);
  h->biSize = kHeaderSize;
  h->biSizeImage = l.imageSize;
  if (mode == 0) {
    h->biClrUsed = 0;
  } else {
    h->biClrUsed = l.colourCount;
    std::memcpy(reinterpret_cast<uint8_t*>(h) + kHeaderSize, base + l.headerSize,
                4 * l.colourCount);
  }
  return h;
}

}  // namespace

StatusCode DibBitmap::LoadResource(uint16_t id, HMODULE module) {
  HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));
  if (found == nullptr) return kStatusNoDevice;
  DWORD size = ::SizeofResource(module, found);
  HGLOBAL loaded = ::LoadResource(module, found);
  const uint8_t* data = loaded ? static_cast<const uint8_t*>(::LockResource(loaded)) : nullptr;
  if (data == nullptr) return kStatusNoDevice;
  DibLayout l;
  if (CheckPackedDib(data, size, &l) != kStatusOk) return kStatusGeneralFailure;
  BITMAPINFOHEADER* h = HeaderFor(data, l, mode_);
  uint8_t* pixels = static_cast<uint8_t*>(std::malloc(l.imageSize));
  if (h == nullptr || pixels == nullptr) {
    std::free(h);
    std::free(pixels);
    return kStatusNoMemory;
  }
  // The resource's table may be shorter than 256 entries: the pixels follow it.
  std::memcpy(pixels, data + l.pixelOffset, l.imageSize);
  if (ownsHeader_) std::free(header_);
  if (ownsPixels_) std::free(pixels_);
  header_ = h;
  pixels_ = pixels;
  ownsHeader_ = ownsPixels_ = true;
  ++g_loads;
  return kStatusOk;
}

StatusCode DibBitmap::ReadFile(const char* fileName) {
  FILE* f = fileName != nullptr ? std::fopen(fileName, "rb") : nullptr;
  if (f == nullptr) return kStatusGeneralFailure;
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t n;
  const size_t kLimit = 14 + 1064 + size_t(kMaxDibSide) * kMaxDibSide + 65536;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() <= kLimit)
    bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  DibLayout l;
  if (CheckBmpFile(bytes.data(), bytes.size(), &l) != kStatusOk) return kStatusGeneralFailure;
  // The file's own colours are kept: its table is drawn as RGB whatever the mode.
  mode_ = 1;
  BITMAPINFOHEADER* h = HeaderFor(bytes.data() + 14, DibLayout(l), 1);
  if (h != nullptr) {
    std::memcpy(reinterpret_cast<uint8_t*>(h) + kHeaderSize, bytes.data() + l.colourTableOffset,
                4 * l.colourCount);
  }
  uint8_t* pixels = static_cast<uint8_t*>(std::malloc(l.imageSize));
  if (h == nullptr || pixels == nullptr) {
    std::free(h);
    std::free(pixels);
    return kStatusNoMemory;
  }
  std::memcpy(pixels, bytes.data() + l.pixelOffset, l.imageSize);
  if (ownsHeader_) std::free(header_);
  if (ownsPixels_) std::free(pixels_);
  header_ = h;
  pixels_ = pixels;
  ownsHeader_ = ownsPixels_ = true;
  ++g_loads;
  return kStatusOk;
}

int DibBitmap::GetColourCount() {
  return header_ ? static_cast<int>(GetDibColourCount(header_->biBitCount, header_->biClrUsed)) : 0;
}
int DibBitmap::GetBitCount() { return header_ ? header_->biBitCount : 0; }
int DibBitmap::GetWidth() { return header_ ? header_->biWidth : 0; }
int DibBitmap::GetHeight() { return header_ ? std::abs(header_->biHeight) : 0; }
void DibBitmap::GetRect(RECT* rect) { ::SetRect(rect, 0, 0, GetWidth(), GetHeight()); }
int DibBitmap::GetBytesPerRow() {
  return header_ ? static_cast<int>(GetDibStride(header_->biWidth, header_->biBitCount)) : 0;
}
ColourPalette* DibBitmap::GetPalette() { return palette_ ? palette_ : GetApplicationPalette(); }
int DibBitmap::GetRowDirection() const { return header_ && header_->biHeight < 0 ? -1 : 1; }

RGBQUAD* DibBitmap::GetColourTable() const {
  return header_ ? reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(header_) + kHeaderSize)
                 : nullptr;
}

uint8_t* DibBitmap::PixelAddress(int x, int y) const {
  if (header_ == nullptr || pixels_ == nullptr) return nullptr;
  int w = header_->biWidth, h = std::abs(header_->biHeight);
  if (x < 0 || y < 0 || x >= w || y >= h) return nullptr;
  int row = header_->biHeight < 0 ? y : h - y - 1;
  return pixels_ + static_cast<size_t>(row) * GetDibStride(w, header_->biBitCount) + x;
}

uint8_t DibBitmap::IndexOf(COLORREF colour) { return PaletteIndexOf(GetPalette(), colour); }

int DibBitmap::PixelDiffers(POINT point, COLORREF colour) {
  const uint8_t* p = PixelAddress(point.x, point.y);
  return p != nullptr && *p != IndexOf(colour) ? 1 : 0;
}

void DibBitmap::SetPixel(int x, int y, uint8_t index) {
  if (uint8_t* p = PixelAddress(x, y)) *p = index;
}

bool DibBitmap::ClipCopyRects(RECT* outDest, RECT* outSource, const RECT& dest,
                              const RECT& source, const RECT& clip) {
  if (!::ClipCopyRects(outDest, outSource, dest, source, clip)) return false;
  outDest->right = std::min<LONG>(outDest->right, GetWidth());
  outDest->bottom = std::min<LONG>(outDest->bottom, GetHeight());
  if (RectIsEmpty(*outDest)) return false;
  outSource->right = std::min(outSource->right, outSource->left + RectWidth(*outDest));
  outSource->bottom = std::min(outSource->bottom, outSource->top + RectHeight(*outDest));
  return true;
}

namespace {

// Cuts a visible pair further so that the source lies inside a bitmap of
// w x h: the pixel loops then never leave either bitmap.
bool KeepSourceInside(RECT& d, RECT& s, int w, int h) {
  int dl = std::max<int>(0, -s.left), dt = std::max<int>(0, -s.top);
  s.left += dl; d.left += dl;
  s.top += dt; d.top += dt;
  int dr = std::max<int>(0, s.right - w), db = std::max<int>(0, s.bottom - h);
  s.right -= dr; d.right -= dr;
  s.bottom -= db; d.bottom -= db;
  int width = std::min(RectWidth(d), RectWidth(s)), height = std::min(RectHeight(d), RectHeight(s));
  if (width <= 0 || height <= 0) return false;
  d.right = d.left + width; s.right = s.left + width;
  d.bottom = d.top + height; s.bottom = s.top + height;
  return true;
}

}  // namespace

StatusCode DibBitmap::Draw(HDC dc, const RECT& dest, const RECT& source, const RECT& clip,
                           POINT origin, int, COLORREF) {
  RECT d, s;
  if (header_ == nullptr || !::ClipCopyRects(&d, &s, dest, source, clip)) return kStatusOk;
  POINT old;
  ::SetViewportOrgEx(dc, origin.x, origin.y, &old);
  int ySource = header_->biHeight < 0 ? s.top : GetHeight() - s.bottom;
  ::StretchDIBits(dc, d.left, d.top, RectWidth(d), RectHeight(d), s.left, ySource, RectWidth(s),
                  RectHeight(s), pixels_, reinterpret_cast<const BITMAPINFO*>(header_), Usage(),
                  SRCCOPY);
  ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
  return kStatusOk;
}

StatusCode DibBitmap::DrawThroughDeviceBitmap(HDC dc, const RECT& dest, const RECT& source) {
  RECT s = source, d = dest;
  if (header_ == nullptr || !KeepSourceInside(d, s, GetWidth(), GetHeight())) return kStatusOk;
  PaletteSelector palette(dc, GetPalette());
  int w = RectWidth(s), h = RectHeight(s);
  uint32_t stride = GetDibStride(w, 8);
  std::vector<uint8_t> rows;
  try {
    rows.assign(static_cast<size_t>(stride) * h, 0);
  } catch (...) {
    return kStatusNoMemory;
  }
  // Bottom-up rows of the rectangle.
  for (int y = 0; y < h; ++y)
    std::memcpy(&rows[static_cast<size_t>(h - 1 - y) * stride], PixelAddress(s.left, s.top + y), w);
  BITMAPINFOHEADER saved = *header_;
  header_->biWidth = w;
  header_->biHeight = h;
  header_->biSizeImage = stride * h;
  HBITMAP bitmap = ::CreateDIBitmap(dc, header_, CBM_INIT, rows.data(),
                                    reinterpret_cast<const BITMAPINFO*>(header_), Usage());
  *header_ = saved;
  if (bitmap == nullptr) return kStatusGeneralFailure;
  DeviceBitmap copy(bitmap);
  RECT whole = MakeRect(0, 0, w, h);
  RECT place = MakeRect(d.left, d.top, d.left + w, d.top + h);
  return copy.Draw(dc, place, whole, place, POINT{0, 0}, 0, 0);
}

HBITMAP DibBitmap::CreateDeviceBitmapHandle(HDC dc) {
  if (header_ == nullptr) return nullptr;
  PaletteSelector palette(dc, GetPalette());
  return ::CreateDIBitmap(dc, header_, CBM_INIT, pixels_,
                          reinterpret_cast<const BITMAPINFO*>(header_), Usage());
}

StatusCode DibBitmap::ConvertToDeviceBitmap(HDC dc) {
  HBITMAP h = CreateDeviceBitmapHandle(dc);
  if (h == nullptr) return kStatusNoMemory;
  DeleteObject();
  if (!Attach(h)) {
    ::DeleteObject(h);
    return kStatusGeneralFailure;
  }
  return kStatusOk;
}

DeviceBitmap* DibBitmap::MakeDeviceBitmap(HDC dc) {
  HBITMAP h = CreateDeviceBitmapHandle(dc);
  if (h == nullptr) return nullptr;
  DeviceBitmap* b = new (std::nothrow) DeviceBitmap(h);
  if (b == nullptr) ::DeleteObject(h);
  return b;
}

void DibBitmap::CopyFrom(DibBitmap* source, const RECT& sourceRect, const RECT& dest,
                         const RECT& clip, int transparent, COLORREF colour) {
  RECT d, s;
  if (source == nullptr || !ClipCopyRects(&d, &s, dest, sourceRect, clip)) return;
  if (!KeepSourceInside(d, s, source->GetWidth(), source->GetHeight())) return;
  int w = RectWidth(d);
  uint8_t key = transparent ? IndexOf(colour) : 0;
  for (int y = 0; y < RectHeight(d); ++y) {
    const uint8_t* from = source->PixelAddress(s.left, s.top + y);
    uint8_t* to = PixelAddress(d.left, d.top + y);
    if (from == nullptr || to == nullptr) return;
    if (!transparent) {
      std::memmove(to, from, w);
      continue;
    }
    for (int x = 0; x < w; ++x)
      if (from[x] != key) to[x] = from[x];
  }
}

void DibBitmap::BlendFrom(DibBitmap* source, const RECT& sourceRect, const RECT& dest,
                          const RECT& clip, int transparent, COLORREF colour, int weight) {
  const ColourLookupTable* table = GetColourLookupTable();
  RECT d, s;
  if (table == nullptr || source == nullptr || !ClipCopyRects(&d, &s, dest, sourceRect, clip)) return;
  if (!KeepSourceInside(d, s, source->GetWidth(), source->GetHeight())) return;
  PALETTEENTRY e[256] = {};
  ColourPalette* palette = GetPalette();
  if (palette == nullptr ||
      ::GetPaletteEntries(static_cast<HPALETTE>(palette->m_hObject), 0, 256, e) == 0)
    return;
  weight = std::max(0, std::min(32, weight));
  uint8_t key = transparent ? IndexOf(colour) : 0;
  for (int y = 0; y < RectHeight(d); ++y) {
    const uint8_t* from = source->PixelAddress(s.left, s.top + y);
    uint8_t* to = PixelAddress(d.left, d.top + y);
    if (from == nullptr || to == nullptr) return;
    for (int x = 0; x < RectWidth(d); ++x) {
      if (transparent && from[x] == key) continue;
      const PALETTEENTRY& D = e[to[x]];
      const PALETTEENTRY& S = e[from[x]];
      int r = D.peRed * (32 - weight) + S.peRed * weight;
      int g = D.peGreen * (32 - weight) + S.peGreen * weight;
      int b = D.peBlue * (32 - weight) + S.peBlue * weight;
      to[x] = table->data[((r >> 9) << 8) | ((g >> 9) << 4) | (b >> 9)];
    }
  }
}

namespace {

// A monochrome bitmap's rows as GetBitmapBits gives them.
struct MaskBits {
  std::vector<uint8_t> bits;
  int width = 0, height = 0, stride = 0;
  bool Read(DeviceBitmap* mask) {
    BITMAP bm = {};
    if (mask == nullptr || mask->m_hObject == nullptr ||
        ::GetObjectA(mask->m_hObject, sizeof bm, &bm) != sizeof bm || bm.bmBitsPixel != 1)
      return false;
    width = bm.bmWidth;
    height = bm.bmHeight;
    stride = bm.bmWidthBytes;
    bits.assign(static_cast<size_t>(stride) * height, 0xFF);
    return ::GetBitmapBits(static_cast<HBITMAP>(mask->m_hObject), static_cast<LONG>(bits.size()),
                           bits.data()) != 0;
  }
  // 1 where the mask is clear (the text), 0 elsewhere and outside it.
  int Covered(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return (bits[static_cast<size_t>(y) * stride + x / 8] & (0x80 >> (x % 8))) ? 0 : 1;
  }
};

}  // namespace

// The visible part stays as ClipCopyRects gives it: the mask bytes are read
// from the byte that holds the first visible bit, and no pixel left of the
// visible part is touched.
void DibBitmap::FillThroughMask(DeviceBitmap* mask, const RECT& sourceRect, const RECT& dest,
                                const RECT& clip, COLORREF colour) {
  RECT d, s;
  if (!ClipCopyRects(&d, &s, dest, sourceRect, clip)) return;
  MaskBits m;
  if (!m.Read(mask)) return;
  uint8_t index = IndexOf(colour);
  for (int y = 0; y < RectHeight(d); ++y) {
    uint8_t* row = PixelAddress(d.left, d.top + y);
    if (row == nullptr) return;
    for (int x = 0; x < RectWidth(d); ++x)
      if (m.Covered(s.left + x, s.top + y)) row[x] = index;
  }
}

void DibBitmap::FillThroughSmoothedMask(DeviceBitmap* mask, const RECT& sourceRect,
                                        const RECT& dest, const RECT& clip, const uint8_t ramp[4]) {
  RECT d, s;
  if (!ClipCopyRects(&d, &s, dest, sourceRect, clip)) return;
  MaskBits m;
  if (!m.Read(mask)) return;
  for (int y = 0; y < RectHeight(d); ++y) {
    uint8_t* row = PixelAddress(d.left, d.top + y);
    if (row == nullptr) return;
    int my = 2 * (s.top + y);
    for (int x = 0; x < RectWidth(d); ++x) {
      int mx = 2 * (s.left + x);
      int n = m.Covered(mx, my) + m.Covered(mx + 1, my) + m.Covered(mx, my + 1) +
              m.Covered(mx + 1, my + 1);
      if (n > 0) row[x] = ramp[4 - n];
    }
  }
}

// Opaque tiling copies pixels already drawn instead of every tile from the
// source: along a row, the first whole tile; down the bitmap, the band of the
// first whole tile row. Both stay within the visible part.
void DibBitmap::TileFrom(DibBitmap* source, const RECT& tile, const RECT& dest, const RECT& clip,
                         POINT origin, int transparent, COLORREF colour) {
  int32_t c0, r0, c1, r1;
  RECT visible;
  if (source == nullptr || !TileRange(&c0, &r0, &c1, &r1, &visible, dest, tile, clip, origin)) return;
  RECT inside;
  if (!RectIntersect(&inside, visible, MakeRect(0, 0, GetWidth(), GetHeight()))) return;
  int w = RectWidth(tile), h = RectHeight(tile);
  bool alongRows = !transparent && c1 > c0 && dest.left == origin.x;
  bool downBands = !transparent && r1 > r0 && origin.x == 0 && dest.left == 0 &&
                   dest.right >= GetWidth();
  for (int32_t row = r0; row <= r1; ++row) {
    RECT firstWhole = MakeRect(0, 0, 0, 0);
    for (int32_t column = c0; column <= c1; ++column) {
      RECT place = MakeRect(origin.x + column * w, origin.y + row * h, origin.x + (column + 1) * w,
                            origin.y + (row + 1) * h);
      RECT cut;
      bool whole = RectIntersect(&cut, place, inside) && RectEquals(cut, place);
      if (alongRows && whole && !RectIsEmpty(firstWhole)) {
        CopyFrom(this, firstWhole, place, inside, 0, 0);
        continue;
      }
      CopyFrom(source, tile, place, visible, transparent, colour);
      if (alongRows && whole && RectIsEmpty(firstWhole)) firstWhole = place;
    }
    int32_t top = origin.y + row * h;
    if (downBands && top >= inside.top && row < r1) {
      // Rows top .. top + h are finished: repeat them down to the visible bottom.
      int rowBytes = RectWidth(inside);
      for (int32_t y = top + h; y < inside.bottom; ++y) {
        const uint8_t* from = PixelAddress(inside.left, top + (y - top) % h);
        uint8_t* to = PixelAddress(inside.left, y);
        if (from == nullptr || to == nullptr) break;
        std::memcpy(to, from, rowBytes);
      }
      return;
    }
  }
}

void DibBitmap::FillRect(const RECT& rect, COLORREF colour) {
  RECT r;
  if (!RectIntersect(&r, rect, MakeRect(0, 0, GetWidth(), GetHeight()))) return;
  uint8_t index = IndexOf(colour);
  for (int y = r.top; y < r.bottom; ++y) std::memset(PixelAddress(r.left, y), index, RectWidth(r));
}

void DibBitmap::DrawDottedFrame(const RECT& rect, COLORREF colour, int thick) {
  uint8_t index = IndexOf(colour);
  int w = RectWidth(rect), h = RectHeight(rect), l = rect.left, t = rect.top;
  if (!thick) {
    for (int k = 0; 2 * k < w - 1; ++k) {
      SetPixel(l + 2 * k, t, index);
      SetPixel(l + 2 * k, rect.bottom - 2, index);
    }
    for (int k = 0; 2 * k < h - 4; ++k) {
      SetPixel(l, t + 1 + 2 * k, index);
      SetPixel(l + w - 2, t + 1 + 2 * k, index);
    }
    return;
  }
  for (int k = 0; 4 * k < w - 3; ++k) {
    SetPixel(l + 4 * k, t, index);
    SetPixel(l + 4 * k + 3, t + 1, index);
    SetPixel(l + 4 * k, rect.bottom - 3, index);
    SetPixel(l + 4 * k + 3, rect.bottom - 2, index);
  }
  for (int k = 0; 4 * k < h - 8; ++k) {
    SetPixel(l, t + 4 + 4 * k, index);
    SetPixel(l + w - 2, t + 4 + 4 * k, index);
    SetPixel(l + 1, t + 5 + 4 * k, index);
    SetPixel(l + w - 1, t + 5 + 4 * k, index);
  }
}

void MakeColourRamp(uint8_t ramp[4], COLORREF a, COLORREF b) {
  ColourPalette* palette = GetApplicationPalette();
  ramp[0] = PaletteIndexOf(palette, a);
  a = ResolvePaletteColour(palette, a);
  b = ResolvePaletteColour(palette, b);
  auto mix = [&](int fa, int fb) {
    int r = fa * (GetRValue(a) >> 3) + fb * (GetRValue(b) >> 3);
    int g = fa * (GetGValue(a) >> 3) + fb * (GetGValue(b) >> 3);
    int bl = fa * (GetBValue(a) >> 3) + fb * (GetBValue(b) >> 3);
    return PaletteIndexOf(palette, RGB(r, g, bl));
  };
  ramp[1] = mix(5, 3);
  ramp[2] = mix(3, 5);
  ramp[3] = mix(1, 7);
}

DeviceBitmap* LoadBitmapThroughDib(StatusCode* status, uint16_t resourceId) {
  DibBitmap* dib = new (std::nothrow)
      DibBitmap(status, resourceId, 0, nullptr, AfxGetResourceHandle());
  if (dib == nullptr) {
    *status = kStatusNoMemory;
    return nullptr;
  }
  DeviceBitmap* result = nullptr;
  if (*status == kStatusOk) {
    HDC screen = ::GetDC(nullptr);
    result = dib->MakeDeviceBitmap(screen);
    ::ReleaseDC(nullptr, screen);
    if (result == nullptr) *status = kStatusGeneralFailure;
  }
  delete dib;
  return result;
}
