/*
 * Two kinds of text pane built on LibraryTextWindow. The first draws its view's text once into a
 * bitmap, white over a shadow on a coloured band, and keeps that bitmap until the reference or the
 * extent changes, so a paint is mostly a copy. The second paints its view directly and then draws
 * red marks over the hits. Both rely on view_, which SetSession sets, and do little or nothing
 * while it is null.
 */
#include "reference/LibraryTextVariants.h"

#include <cstdio>
#include <vector>

#include "framework/Gdi.h"
#include "render/ResourceString.h"

// Takes exactly three decimal numbers from 0 to 255; anything else gives the fallback. The
// trailing %c catches extra text, so "1 2 3 x" converts four fields and is refused, while trailing
// blanks are accepted.
COLORREF ColourFromTriple(const char* text, COLORREF fallback) {
  int r = -1, g = -1, b = -1;
  char rest = 0;
  if (!text || std::sscanf(text, "%d %d %d %c", &r, &g, &b, &rest) != 3) return fallback;
  if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return fallback;
  // A high byte of 2 makes this a palette-relative COLORREF, and red sits in the lowest byte: "128
  // 0 64" becomes 0x02400080.
  return 0x02000000u | (static_cast<COLORREF>(b) << 16) | (static_cast<COLORREF>(g) << 8) |
         static_cast<COLORREF>(r);
}

// Uses the string's colour only on displays with at least 8 bits per pixel. Without a screen
// context bits is 0, so that case takes the fallback too.
COLORREF DisplayColour(uint16_t stringId, COLORREF fallback) {
  HDC screen = ::GetDC(nullptr);
  int bits = screen ? GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) : 0;
  if (screen) ::ReleaseDC(nullptr, screen);
  if (bits < 8) return fallback;
  ResourceString text;
  if (text.Load(stringId) != kStatusOk) return fallback;
  return ColourFromTriple(text.Text(), fallback);
}

// --- header text with a shadow ---

BEGIN_MESSAGE_MAP(LibraryShadowTextWindow, LibraryTextWindow)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
END_MESSAGE_MAP()

LibraryShadowTextWindow::LibraryShadowTextWindow(uint32_t contextMenuId, CWnd* menuOwner, uint16_t cursorId,
                                                 int selection)
    : LibraryTextWindow(contextMenuId, menuOwner, cursorId, selection),
      band_(DisplayColour(kStringBandColour, 0x800000)),
      shadow_(DisplayColour(kStringShadowColour, 0)) {}

LibraryShadowTextWindow::~LibraryShadowTextWindow() { DropRendered(); }

// Leaves both handles null and the size zero, so it can be called repeatedly and DrawTo then
// paints only the band.
void LibraryShadowTextWindow::DropRendered() {
  if (image_) DeleteObject(image_);
  if (mask_) DeleteObject(mask_);
  image_ = mask_ = nullptr;
  size_ = SIZE{0, 0};
}

// The kept image shows the old place, so it is dropped first; the next OnPaint finds image_ null
// and renders again.
StatusCode LibraryShadowTextWindow::GoToReference(const ReferenceItem& reference, int redraw) {
  DropRendered();
  return LibraryTextWindow::GoToReference(reference, redraw);
}

// Needs a view, which both callers check. Without a window the view is asked with an empty
// rectangle.
SIZE LibraryShadowTextWindow::Extent() {
  RECT client = {0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  return view_->GetExtent(&client);
}

// Builds the new bitmaps completely before replacing the old ones, so a failure on the way returns
// a status and leaves the previous image in use.
StatusCode LibraryShadowTextWindow::Render() {
  if (!view_) return kStatusGeneralFailure;
  SIZE size = Extent();
  // An empty extent counts as a successful rendering with no image.
  if (size.cx <= 0 || size.cy <= 0) {
    DropRendered();
    ++renders_;
    return kStatusOk;
  }
  HDC screen = ::GetDC(nullptr);
  if (!screen) return kStatusNoDrawingContext;
  HDC maskDc = CreateCompatibleDC(screen);
  HDC imageDc = CreateCompatibleDC(screen);
  if (!maskDc || !imageDc) {
    if (maskDc) DeleteDC(maskDc);
    if (imageDc) DeleteDC(imageDc);
    ::ReleaseDC(nullptr, screen);
    return kStatusNoDrawingContext;
  }
  HBITMAP mask = CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
  // Made compatible with the screen, not with imageDc: a fresh memory context holds a monochrome
  // bitmap and would yield another one.
  HBITMAP image = CreateCompatibleBitmap(screen, size.cx, size.cy);
  ::ReleaseDC(nullptr, screen);
  if (!mask || !image) {
    if (mask) DeleteObject(mask);
    if (image) DeleteObject(image);
    DeleteDC(maskDc);
    DeleteDC(imageDc);
    return kStatusNoMemory;
  }
  RECT all = {0, 0, size.cx, size.cy};
  // The mask: the view's text in black on white.
  HGDIOBJ oldMask = SelectObject(maskDc, mask);
  PatBlt(maskDc, 0, 0, size.cx, size.cy, WHITENESS);
  SetTextColor(maskDc, RGB(0, 0, 0));
  SetBkColor(maskDc, RGB(255, 255, 255));
  SetBkMode(maskDc, OPAQUE);
  view_->Paint(maskDc, all);

  // The band, then the shapes through the mask: the shadow, then white on top.
  HGDIOBJ oldImage = SelectObject(imageDc, image);
  HBRUSH bandBrush = CreateSolidBrush(band_);
  FillRect(imageDc, &all, bandBrush);
  DeleteObject(bandBrush);
  // When a monochrome bitmap is copied to a colour one, its black bits take the text colour and
  // its white bits the background colour. Black and white here turn the mask into 0 for text and
  // all ones elsewhere, as SRCAND needs.
  SetTextColor(imageDc, RGB(0, 0, 0));
  SetBkColor(imageDc, RGB(255, 255, 255));
  struct Pass {
    int offset;
    COLORREF colour;
  } passes[] = {{2, shadow_}, {0, RGB(255, 255, 255)}};
  // Inverting with the brush, masking and inverting again colours the text alone. With band
  // 0x800000 and white, a pixel becomes 0x7FFFFF; under text the mask makes it 0 and the last step
  // 0xFFFFFF, elsewhere the last step restores 0x800000. The shadow goes first, two pixels right
  // and down, so the white text covers it.
  for (const Pass& pass : passes) {
    HBRUSH brush = CreateSolidBrush(pass.colour);
    HGDIOBJ oldBrush = SelectObject(imageDc, brush);
    int w = size.cx - pass.offset, h = size.cy - pass.offset;
    PatBlt(imageDc, pass.offset, pass.offset, w, h, PATINVERT);
    BitBlt(imageDc, pass.offset, pass.offset, w, h, maskDc, 0, 0, SRCAND);
    PatBlt(imageDc, pass.offset, pass.offset, w, h, PATINVERT);
    SelectObject(imageDc, oldBrush);
    DeleteObject(brush);
  }
  // The bitmaps outlive the contexts as members, so they are selected out before the contexts are
  // deleted.
  SelectObject(imageDc, oldImage);
  SelectObject(maskDc, oldMask);
  DeleteDC(imageDc);
  DeleteDC(maskDc);
  DropRendered();
  image_ = image;
  mask_ = mask;
  size_ = size;
  ++renders_;
  return kStatusOk;
}

// Copies the part of the image inside the area, then excludes the image's rectangle from clipping
// so the band fill touches only what is left. No pixel is painted twice, which avoids flicker;
// RestoreDC undoes the clipping.
void LibraryShadowTextWindow::DrawTo(HDC dc, const RECT& client, const RECT& area) {
  RECT image = {client.left, client.top, client.left + size_.cx, client.top + size_.cy};
  RECT shown;
  int saved = SaveDC(dc);
  if (image_ && IntersectRect(&shown, &image, &area)) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, image_);
    BitBlt(dc, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top, source,
           shown.left - image.left, shown.top - image.top, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    ExcludeClipRect(dc, image.left, image.top, image.right, image.bottom);
  }
  HBRUSH brush = CreateSolidBrush(band_);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
  RestoreDC(dc, saved);
}

// The base class lays out the view first, because the extent is measured afterwards. An unchanged
// extent keeps the image.
void LibraryShadowTextWindow::OnSize(UINT type, int cx, int cy) {
  LibraryTextWindow::OnSize(type, cx, cy);
  if (!view_) return;
  SIZE extent = Extent();
  if (image_ && extent.cx == size_.cx && extent.cy == size_.cy) return;
  Render();
}

// Claims the background is erased, since DrawTo covers the whole update area itself.
BOOL LibraryShadowTextWindow::OnEraseBkgnd(CDC*) { return TRUE; }

void LibraryShadowTextWindow::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (view_ && !image_) Render();
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  DrawTo(dc, client, ps.rcPaint);
  ::EndPaint(m_hWnd, &ps);
}

// --- marked links and hits ---

BEGIN_MESSAGE_MAP(LibraryMarkedTextWindow, LibraryTextWindow)
  ON_WM_PAINT()
END_MESSAGE_MAP()

LibraryMarkedTextWindow::LibraryMarkedTextWindow(uint32_t contextMenuId, CWnd* menuOwner, uint16_t cursorId,
                                                 int selection)
    : LibraryTextWindow(contextMenuId, menuOwner, cursorId, selection), red_(CreateSolidBrush(RGB(255, 176, 176))) {}

// The window goes before the brush, so no paint can reach DrawMarks with a deleted brush.
LibraryMarkedTextWindow::~LibraryMarkedTextWindow() {
  if (m_hWnd) DestroyWindow();
  if (red_) DeleteObject(red_);
}

// SetSession calls this when the new view is set but not yet laid out. Style names that are
// missing or empty are skipped; the others are set to underlined red.
void LibraryMarkedTextWindow::PrepareView() {
  SetPalette(red_, 15, 1);
  for (uint16_t id = kStringFirstLinkStyle; id <= kStringLastLinkStyle; ++id) {
    ResourceString style;
    if (style.Load(id) != kStatusOk || !style.Text() || !style.Text()[0]) continue;
    LOGFONTA font = {};
    font.lfUnderline = TRUE;
    const BYTE red[3] = {255, 0, 0};
    view_->SetFont(style.Text(), font, red);
  }
}

void LibraryMarkedTextWindow::SetMarkFlag(int flag, int redraw) {
  mark_ = flag ? 1 : 0;
  if (redraw && m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// For a hit from (10, 20) to (50, 34) the bar fills rows 32 and 33, and a one-pixel frame
// surrounds the whole rectangle. All hits are drawn on each paint; the paint context clips them to
// the update region.
void LibraryMarkedTextWindow::DrawMarks(HDC dc) {
  if (!view_ || !mark_) return;
  std::vector<RECT> rects;
  view_->GetHitRects(rects);
  for (const RECT& r : rects) {
    RECT bar = {r.left, r.bottom - 2, r.right, r.bottom};
    FillRect(dc, &bar, red_);
    FrameRect(dc, &r, red_);
  }
}

// The marks come after the view's own painting, which would otherwise cover them.
void LibraryMarkedTextWindow::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (view_) {
    view_->Paint(dc, ps.rcPaint);
    DrawMarks(dc);
  }
  ::EndPaint(m_hWnd, &ps);
}
