/*
 * Wraps Windows GDI objects and device contexts in C++ objects that hold a raw handle and forward
 * to the matching Win32 call. Creation functions hand the new handle to Attach, which, except for
 * stock objects, records the wrapper as its permanent owner in a handle map; Detach undoes that,
 * and the destructors use the map or m_bOwned to decide whether the handle dies with the wrapper.
 * FromHandle goes from a raw handle back to a wrapper through the same maps, which is how
 * SelectObject can return the previous selection as an object. A CDC carries two handles, one for
 * output and one for queries, which Attach sets equal. The window and memory DC classes at the end
 * acquire their DC in the constructor and give it up on destruction, so their lifetime brackets
 * the drawing.
 */
#include "framework/Gdi.h"

#include "framework/App.h"
#include "framework/HandleMap.h"
#include "framework/Wnd.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {

// Callbacks for the handle map's temporary wrappers. They write the field directly instead of
// calling Attach, so the wrapper is not entered as permanent owner and its destructor leaves the
// handle alone.
void AttachTempGdi(CGdiObject* p, HGDIOBJ h) { p->m_hObject = h; }
void DetachTempGdi(CGdiObject* p) { p->m_hObject = nullptr; }
// Pens, brushes, fonts, bitmaps, palettes and regions share this one map, keyed by handle. Being a
// function-local static, it is built on first use, so wrappers constructed during static
// initialization can use it too.
CHandleMap<CGdiObject, HGDIOBJ>& GdiMap() {
  static CHandleMap<CGdiObject, HGDIOBJ> map(AttachTempGdi, DetachTempGdi);
  return map;
}

// Sets both handles as CDC::Attach does, but leaves m_bOwned untouched and makes no permanent
// entry, because a temporary wrapper only borrows the DC.
void AttachTempDC(CDC* p, HDC h) { p->m_hDC = h; p->m_hAttribDC = h; }
void DetachTempDC(CDC* p) { p->m_hDC = nullptr; p->m_hAttribDC = nullptr; }
CHandleMap<CDC, HDC>& DCMap() {
  static CHandleMap<CDC, HDC> map(AttachTempDC, DetachTempDC);
  return map;
}

}  // namespace

// --- CGdiObject -------------------------------------------------------------

CGdiObject::CGdiObject(CGdiObject&& other) noexcept : m_bStock(other.m_bStock) {
  // m_bStock was already copied in the initializer list, which must come before Attach: Attach
  // reads it to decide whether to register the handle.
  if (other.m_hObject != nullptr) {
    // Detach comes first so that the source's map entry is gone before this object registers the
    // same handle.
    HGDIOBJ h = other.Detach();
    Attach(h);
  }
}

CGdiObject& CGdiObject::operator=(CGdiObject&& other) noexcept {
  // Without this test a self-move would delete the object's own handle in the next step.
  if (this != &other) {
    // Frees the old handle and leaves m_hObject null; Attach refuses an object that still holds a
    // handle. DeleteObject also clears m_bStock, so the flag is copied only afterwards.
    DeleteObject();
    m_bStock = other.m_bStock;
    if (other.m_hObject != nullptr) Attach(other.Detach());
  }
  return *this;
}

HGDIOBJ CGdiObject::GetSafeHandle() const { return this == nullptr ? nullptr : m_hObject; }

CGdiObject::~CGdiObject() {
  // Deletes only when the map names this very object as owner. Stock objects are never registered
  // by Attach and temporary wrappers bypass it, so both let go of their handle without destroying
  // it.
  if (m_hObject != nullptr && GdiMap().LookupPermanent(m_hObject) == this) DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) { return GdiMap().FromHandle(hObject); }
void CGdiObject::DeleteTempMap() { GdiMap().DeleteTemp(); }

// Takes ownership of hObject. Fails on a null handle, which is how the Create and Load functions
// report a failed GDI call, and on an object that already holds one, so call DeleteObject before
// creating into the same wrapper again.
BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  if (hObject == nullptr || m_hObject != nullptr) return FALSE;
  m_hObject = hObject;
  // Stock handles are shared by the whole process and several wrappers may hold the same one, so
  // none of them is entered as its owner.
  if (!m_bStock) GdiMap().SetPermanent(hObject, this);
  return TRUE;
}

// Gives the handle up without deleting it; the caller becomes responsible for it. The map entry is
// removed only if it points to this object, so detaching a temporary or stock wrapper does not
// disturb another object's registration.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (h != nullptr && GdiMap().LookupPermanent(h) == this) GdiMap().RemoveHandle(h);
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  // The flag is read before it is cleared. Clearing it lets the wrapper be reused for an ordinary
  // handle, which must be registered and deleted as usual.
  BOOL stock = m_bStock;
  m_bStock = FALSE;
  HGDIOBJ h = Detach();
  // A stock object is merely let go and counts as success. Any other handle is destroyed, even if
  // this wrapper was not its registered owner.
  return stock ? TRUE : ::DeleteObject(h);
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectA(m_hObject, nCount, lpObject); }
UINT CGdiObject::GetObjectType() const { return UINT(::GetObjectType(m_hObject)); }
BOOL CGdiObject::CreateStockObject(int nIndex) {
  HGDIOBJ h = ::GetStockObject(nIndex);
  // Checked before m_bStock is set: marking a wrapper that still holds an ordinary handle as stock
  // would make DeleteObject skip the real deletion later.
  if (h == nullptr || m_hObject != nullptr) return FALSE;
  m_bStock = TRUE;
  return Attach(h);
}
BOOL CGdiObject::UnrealizeObject() { return ::UnrealizeObject(m_hObject); }

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
  return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}
BOOL CPen::CreatePenIndirect(LPLOGPEN lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }

BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
  return Attach(::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->GetSafeHandle())));
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush) { return Attach(::CreateBrushIndirect(lpLogBrush)); }
// System colour brushes belong to Windows and must not be deleted, so they get the same treatment
// as stock objects.
BOOL CBrush::CreateSysColorBrush(int nIndex) {
  HBRUSH h = ::GetSysColorBrush(nIndex);
  if (h == nullptr || m_hObject != nullptr) return FALSE;
  m_bStock = TRUE;
  return Attach(h);
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* lpLogFont) { return Attach(::CreateFontIndirectA(lpLogFont)); }
BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                       BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                       BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality,
                       BYTE nPitchAndFamily, LPCSTR lpszFacename) {
  return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic,
                              bUnderline, cStrikeOut, nCharSet, nOutPrecision, nClipPrecision,
                              nQuality, nPitchAndFamily, lpszFacename));
}
// nPointSize is in tenths of a point, and an inch has 72 points, hence the divisor 720. For 12
// points pass 120: at 96 pixels per inch that gives -(120 * 96 / 720) = -16. The negative sign
// asks for character height rather than cell height. Without pDC the screen's resolution is used.
BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC) {
  LOGFONTA lf = {};
  HDC hDC = pDC != nullptr ? pDC->m_hAttribDC : ::GetDC(nullptr);
  lf.lfHeight = -MulDiv(nPointSize, ::GetDeviceCaps(hDC, LOGPIXELSY), 720);
  // Only a DC fetched here is released; the caller's DC stays with the caller.
  if (pDC == nullptr) ::ReleaseDC(nullptr, hDC);
  lf.lfCharSet = DEFAULT_CHARSET;
  // Copies at most LF_FACESIZE - 1 characters plus the terminator, so a longer name is cut. With a
  // null name lfFaceName stays empty from the zero initialization.
  if (lpszFaceName != nullptr) lstrcpynA(lf.lfFaceName, lpszFaceName, LF_FACESIZE);
  return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCEA(nIDResource)); }
BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName) {
  return Attach(::LoadBitmapA(AfxGetResourceHandle(), lpszResourceName));
}
// A null module handle selects the bitmaps predefined by Windows instead of the application's
// resources.
BOOL CBitmap::LoadOEMBitmap(UINT nIDBitmap) { return Attach(::LoadBitmapA(nullptr, MAKEINTRESOURCEA(nIDBitmap))); }
BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
  return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}
BOOL CBitmap::CreateBitmapIndirect(LPBITMAP lpBitmap) { return Attach(::CreateBitmapIndirect(lpBitmap)); }
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  return Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}
// Makes an ordinary compatible bitmap, so the contents are not discarded by the system.
BOOL CBitmap::CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight) {
  return CreateCompatibleBitmap(pDC, nWidth, nHeight);
}
CSize CBitmap::GetBitmapDimension() const {
  SIZE s = {0, 0};
  ::GetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), &s);
  return s;
}
DWORD CBitmap::GetBitmapBits(DWORD dwCount, LPVOID lpBits) const {
  return DWORD(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), LONG(dwCount), lpBits));
}
DWORD CBitmap::SetBitmapBits(DWORD dwCount, const void* lpBits) {
  return DWORD(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), dwCount, lpBits));
}

BOOL CPalette::CreatePalette(const LOGPALETTE* lpLogPalette) { return Attach(::CreatePalette(lpLogPalette)); }
BOOL CPalette::CreateHalftonePalette(CDC* pDC) { return Attach(::CreateHalftonePalette(pDC->m_hDC)); }
int CPalette::GetEntryCount() const {
  // For a palette GetObject writes just a 16-bit entry count, hence a WORD. If the call fails, the
  // initial 0 is returned.
  WORD n = 0;
  GetObject(sizeof n, &n);
  return n;
}
UINT CPalette::GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const {
  return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), nStartIndex, nNumEntries, lpPaletteColors);
}
UINT CPalette::SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, const PALETTEENTRY* lpPaletteColors) {
  return ::SetPaletteEntries(static_cast<HPALETTE>(m_hObject), nStartIndex, nNumEntries, lpPaletteColors);
}
void CPalette::AnimatePalette(UINT nStartIndex, UINT nNumEntries, const PALETTEENTRY* lpPaletteColors) {
  ::AnimatePalette(static_cast<HPALETTE>(m_hObject), nStartIndex, nNumEntries, lpPaletteColors);
}
UINT CPalette::GetNearestPaletteIndex(COLORREF crColor) const {
  return ::GetNearestPaletteIndex(static_cast<HPALETTE>(m_hObject), crColor);
}
BOOL CPalette::ResizePalette(UINT nNumEntries) { return ::ResizePalette(static_cast<HPALETTE>(m_hObject), nNumEntries); }

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) {
  return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
}
BOOL CRgn::CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode) {
  return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode));
}
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn(static_cast<HRGN>(m_hObject), x1, y1, x2, y2); }
void CRgn::SetRectRgn(LPCRECT r) { SetRectRgn(r->left, r->top, r->right, r->bottom); }
// Stores the result in the region this object already holds, so one must have been created
// beforehand, for example an empty one by CreateRectRgn(0, 0, 0, 0). The return value is the
// region's complexity, or ERROR.
int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode) {
  return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(pRgn1->GetSafeHandle()),
                      static_cast<HRGN>(pRgn2->GetSafeHandle()), nCombineMode);
}
int CRgn::CopyRgn(const CRgn* pRgnSrc) {
  // RGN_COPY ignores the second source, so null is passed for it. As with CombineRgn, this object
  // must already hold a region to receive the copy.
  return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(pRgnSrc->m_hObject), nullptr, RGN_COPY);
}
BOOL CRgn::EqualRgn(const CRgn* pRgn) const {
  return ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(pRgn->m_hObject));
}
int CRgn::OffsetRgn(int x, int y) { return ::OffsetRgn(static_cast<HRGN>(m_hObject), x, y); }
int CRgn::GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), lpRect); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
BOOL CRgn::PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
BOOL CRgn::RectInRegion(LPCRECT lpRect) const { return ::RectInRegion(static_cast<HRGN>(m_hObject), lpRect); }

// --- CDC ---------------------------------------------------------------------

CDC::CDC(CDC&& other) noexcept : m_bPrinting(other.m_bPrinting) {
  // Ownership and the attribute handle are saved before Detach, which resets both in the source.
  BOOL owned = other.m_bOwned;
  HDC attrib = other.m_hAttribDC;
  HDC h = other.Detach();
  if (h != nullptr) {
    Attach(h);
    // Attach has just set m_hAttribDC to the output handle and m_bOwned to TRUE, so the source's
    // values are put back after it. Otherwise a DC borrowed from a window would be deleted by the
    // new wrapper.
    m_hAttribDC = attrib;
    m_bOwned = owned;
  }
}

CDC& CDC::operator=(CDC&& other) noexcept {
  if (this != &other) {
    // An owned DC is destroyed, a borrowed one only unregistered. Either way m_hDC becomes null,
    // as the later Attach requires.
    if (m_bOwned) DeleteDC(); else Detach();
    BOOL owned = other.m_bOwned;
    HDC attrib = other.m_hAttribDC;
    HDC h = other.Detach();
    if (h != nullptr) {
      Attach(h);
      m_hAttribDC = attrib;
      m_bOwned = owned;
    }
    m_bPrinting = other.m_bPrinting;
  }
  return *this;
}

HDC CDC::GetSafeHdc() const { return this == nullptr ? nullptr : m_hDC; }

CDC::~CDC() {
  // An owned DC is deleted. One that is not owned but still registered is only detached, so that
  // the map keeps no pointer to a dead wrapper.
  if (m_hDC != nullptr && m_bOwned) {
    DeleteDC();
  } else if (m_hDC != nullptr && DCMap().LookupPermanent(m_hDC) == this) {
    Detach();
  }
}

CDC* CDC::FromHandle(HDC hDC) { return DCMap().FromHandle(hDC); }
void CDC::DeleteTempMap() { DCMap().DeleteTemp(); }

// Assumes ownership by default: the destructor will call DeleteDC. Code that attaches a DC
// obtained from BeginPaint, GetDC or GetWindowDC must set m_bOwned to FALSE afterwards, as the
// window DC classes below do.
BOOL CDC::Attach(HDC hDC) {
  if (hDC == nullptr || m_hDC != nullptr) return FALSE;
  m_hDC = hDC;
  m_hAttribDC = hDC;
  m_bOwned = TRUE;
  DCMap().SetPermanent(hDC, this);
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  if (h != nullptr && DCMap().LookupPermanent(h) == this) DCMap().RemoveHandle(h);
  m_hDC = nullptr;
  m_hAttribDC = nullptr;
  m_bOwned = FALSE;
  return h;
}

// These four change a single handle and touch neither the map nor m_bOwned. They let queries go to
// a different DC than the drawing.
void CDC::SetAttribDC(HDC hDC) { m_hAttribDC = hDC; }
void CDC::SetOutputDC(HDC hDC) { m_hDC = hDC; }
void CDC::ReleaseAttribDC() { m_hAttribDC = nullptr; }
void CDC::ReleaseOutputDC() { m_hDC = nullptr; }

BOOL CDC::CreateDC(LPCSTR d, LPCSTR dev, LPCSTR out, const DEVMODEA* init) {
  return Attach(::CreateDCA(d, dev, out, init));
}
BOOL CDC::CreateIC(LPCSTR d, LPCSTR dev, LPCSTR out, const DEVMODEA* init) {
  return Attach(::CreateICA(d, dev, out, init));
}
BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC->GetSafeHdc())); }

BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr) return FALSE;
  // Detach runs before the Win32 call, so the map entry is gone by the time Windows can reuse the
  // handle value. m_bOwned is not consulted here.
  return ::DeleteDC(Detach());
}

// A memory DC belongs to no window, so in that case the handle looked up is null.
CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

CGdiObject* CDC::SelectStockObject(int nIndex) {
  HGDIOBJ h = ::GetStockObject(nIndex);
  return h != nullptr ? CGdiObject::FromHandle(::SelectObject(m_hDC, h)) : nullptr;
}
HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) {
  HGDIOBJ old = ::SelectObject(m_hDC, hObject);
  // HGDI_ERROR is not a usable handle, so failure is reported as null whichever way GDI signalled
  // it.
  return old == HGDI_ERROR ? nullptr : old;
}
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
  return CGdiObject::FromHandle(SelectObject(pObject->GetSafeHandle()));
}
// GDI returns the replaced object of the same kind, so selecting a pen yields the previous pen.
// Keep the result and select it back before the new object is deleted.
CPen* CDC::SelectObject(CPen* pPen) { return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(pPen))); }
CBrush* CDC::SelectObject(CBrush* pBrush) { return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(pBrush))); }
CFont* CDC::SelectObject(CFont* pFont) { return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(pFont))); }
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  return static_cast<CBitmap*>(SelectObject(static_cast<CGdiObject*>(pBitmap)));
}
// Selecting a region returns a complexity code, not a handle, so this overload calls GDI directly
// and does not look the result up in the handle map.
int CDC::SelectObject(CRgn* pRgn) {
  return int(reinterpret_cast<INT_PTR>(::SelectObject(m_hDC, pRgn->GetSafeHandle())));
}
CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground) {
  return CPalette::FromHandle(::SelectPalette(m_hDC, static_cast<HPALETTE>(pPalette->GetSafeHandle()), bForceBackground));
}
UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }
int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }

// From here on, attribute queries read m_hAttribDC while setters and drawing act on m_hDC. If the
// two differ, a getter does not reflect what the setter changed. Clipping queries and GetPixel use
// the output DC.
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
COLORREF CDC::SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
int CDC::SetBkMode(int n) { return ::SetBkMode(m_hDC, n); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
COLORREF CDC::SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
UINT CDC::GetTextAlign() const { return ::GetTextAlign(m_hAttribDC); }
UINT CDC::SetTextAlign(UINT n) { return ::SetTextAlign(m_hDC, n); }
int CDC::SetROP2(int n) { return ::SetROP2(m_hDC, n); }
int CDC::SetStretchBltMode(int n) { return ::SetStretchBltMode(m_hDC, n); }
int CDC::SetMapMode(int n) { return ::SetMapMode(m_hDC, n); }
int CDC::GetMapMode() const { return ::GetMapMode(m_hAttribDC); }
// The origin functions that change something return the previous origin. The point starts at (0,
// 0), which is also what comes back when the call fails.
CPoint CDC::SetViewportOrg(int x, int y) { POINT p = {0, 0}; ::SetViewportOrgEx(m_hDC, x, y, &p); return p; }
CPoint CDC::GetViewportOrg() const { POINT p = {0, 0}; ::GetViewportOrgEx(m_hAttribDC, &p); return p; }
CPoint CDC::SetWindowOrg(int x, int y) { POINT p = {0, 0}; ::SetWindowOrgEx(m_hDC, x, y, &p); return p; }
CPoint CDC::GetWindowOrg() const { POINT p = {0, 0}; ::GetWindowOrgEx(m_hAttribDC, &p); return p; }
CPoint CDC::OffsetViewportOrg(int w, int h) { POINT p = {0, 0}; ::OffsetViewportOrgEx(m_hDC, w, h, &p); return p; }
void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const { ::LPtoDP(m_hAttribDC, lpPoints, nCount); }
// A RECT has the layout of two POINTs, (left, top) and (right, bottom), so it is converted in
// place as an array of 2.
void CDC::LPtoDP(LPRECT lpRect) const { ::LPtoDP(m_hAttribDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const { ::DPtoLP(m_hAttribDC, lpPoints, nCount); }
void CDC::DPtoLP(LPRECT lpRect) const { ::DPtoLP(m_hAttribDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
int CDC::GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hAttribDC, nIndex); }
COLORREF CDC::GetNearestColor(COLORREF c) const { return ::GetNearestColor(m_hAttribDC, c); }

int CDC::GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
// A region object without a handle passes null, which removes the clip region. GDI works on a
// copy, so the CRgn may be deleted or changed afterwards.
int CDC::SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle())); }
int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
int CDC::ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
int CDC::IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
BOOL CDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
BOOL CDC::RectVisible(LPCRECT lpRect) const { return ::RectVisible(m_hDC, lpRect); }

CPoint CDC::GetCurrentPosition() const { POINT p = {0, 0}; ::GetCurrentPositionEx(m_hAttribDC, &p); return p; }
CPoint CDC::MoveTo(int x, int y) { POINT p = {0, 0}; ::MoveToEx(m_hDC, x, y, &p); return p; }
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::Polyline(const POINT* p, int n) { return ::Polyline(m_hDC, p, n); }
BOOL CDC::Polygon(const POINT* p, int n) { return ::Polygon(m_hDC, p, n); }
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) { return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3); }
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
void CDC::FillRect(LPCRECT r, CBrush* b) { ::FillRect(m_hDC, r, static_cast<HBRUSH>(b->GetSafeHandle())); }
void CDC::FrameRect(LPCRECT r, CBrush* b) { ::FrameRect(m_hDC, r, static_cast<HBRUSH>(b->GetSafeHandle())); }
void CDC::InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
void CDC::DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
// Draws no characters: with ETO_OPAQUE the text call merely fills the rectangle with the
// background colour. This needs no brush, and the previous background colour is restored
// afterwards.
void CDC::FillSolidRect(LPCRECT r, COLORREF clr) {
  COLORREF old = ::SetBkColor(m_hDC, clr);
  ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  CRect r(x, y, x + cx, y + cy);
  FillSolidRect(&r, clr);
}
void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br) {
  Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, tl, br);
}
// Draws a one-pixel frame, tl on the top and left, br on the right and bottom. With x=10, y=5,
// cx=20, cy=8 the top line covers columns 10 to 28 and the left line rows 5 to 11; stopping one
// short leaves the top right and bottom left corners to br.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br) {
  FillSolidRect(x, y, cx - 1, 1, tl);
  FillSolidRect(x, y, 1, cy - 1, tl);
  // The width of -1 places the strip inside the frame: with x=10 and cx=20 it lies between 30 and
  // 29, which is column 29. The bottom line uses a negative height in the same way.
  FillSolidRect(x + cx, y, -1, cy, br);
  FillSolidRect(x, y + cy, cx, -1, br);
}
BOOL CDC::DrawEdge(LPRECT r, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, r, nEdge, nFlags); }
BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush) {
  return ::FillRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle()), static_cast<HBRUSH>(pBrush->GetSafeHandle()));
}
BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int w, int h) {
  return ::FrameRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle()), static_cast<HBRUSH>(pBrush->GetSafeHandle()), w, h);
}
BOOL CDC::PaintRgn(CRgn* pRgn) { return ::PaintRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle())); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }

BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop) {
  return ::BitBlt(m_hDC, x, y, w, h, src->GetSafeHdc(), xs, ys, rop);
}
BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop) {
  return ::StretchBlt(m_hDC, x, y, w, h, src->GetSafeHdc(), xs, ys, ws, hs, rop);
}

BOOL CDC::TextOut(int x, int y, LPCSTR s, int n) { return ::TextOutA(m_hDC, x, y, s, n); }
BOOL CDC::TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
BOOL CDC::ExtTextOut(int x, int y, UINT opt, LPCRECT r, LPCSTR s, UINT n, LPINT dx) {
  return ::ExtTextOutA(m_hDC, x, y, opt, r, s, n, dx);
}
CSize CDC::TabbedTextOut(int x, int y, LPCSTR s, int n, int nTabs, LPINT tabs, int origin) {
  // The Win32 result packs the width into the low word and the height into the high word, which
  // CSize takes as one DWORD.
  return CSize(DWORD(::TabbedTextOutA(m_hDC, x, y, s, n, nTabs, tabs, origin)));
}
int CDC::DrawText(LPCSTR s, int n, LPRECT r, UINT f) { return ::DrawTextA(m_hDC, s, n, r, f); }
int CDC::DrawText(const CString& str, LPRECT r, UINT f) { return DrawText(str, str.GetLength(), r, f); }
CSize CDC::GetTextExtent(LPCSTR s, int n) const {
  // Stays (0, 0) if the measurement fails. The text is measured with the font selected in the
  // attribute DC, so that DC needs the same font as the output DC.
  SIZE size = {0, 0};
  ::GetTextExtentPoint32A(m_hAttribDC, s, n, &size);
  return size;
}
CSize CDC::GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
CSize CDC::GetTabbedTextExtent(LPCSTR s, int n, int nTabs, LPINT tabs) const {
  return CSize(DWORD(::GetTabbedTextExtentA(m_hAttribDC, s, n, nTabs, tabs)));
}
BOOL CDC::GetTextMetrics(LPTEXTMETRICA tm) const { return ::GetTextMetricsA(m_hAttribDC, tm); }
int CDC::GetTextFace(int n, LPSTR face) const { return ::GetTextFaceA(m_hAttribDC, n, face); }
BOOL CDC::GetCharWidth(UINT first, UINT last, LPINT buf) const { return ::GetCharWidthA(m_hAttribDC, first, last, buf); }

// Printing calls go in the order StartDoc, then StartPage and EndPage for each page, then EndDoc;
// an abort procedure has to be set before StartDoc. None of them changes m_bPrinting.
int CDC::StartDoc(LPDOCINFOA lpDocInfo) { return ::StartDocA(m_hDC, lpDocInfo); }
int CDC::StartPage() { return ::StartPage(m_hDC); }
int CDC::EndPage() { return ::EndPage(m_hDC); }
int CDC::EndDoc() { return ::EndDoc(m_hDC); }
int CDC::AbortDoc() { return ::AbortDoc(m_hDC); }
int CDC::SetAbortProc(ABORTPROC lpfn) { return ::SetAbortProc(m_hDC, lpfn); }

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) {
  HDC h = ::BeginPaint(m_hWnd, &m_ps);
  // The DC belongs to the paint cycle, so ownership is cleared: it has to be ended by EndPaint,
  // not DeleteDC.
  if (Attach(h)) m_bOwned = FALSE;
}
CPaintDC::~CPaintDC() {
  // Detaching first empties the wrapper and its map entry before EndPaint invalidates the handle;
  // the base destructor then finds nothing to do.
  Detach();
  ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) {
  // A null m_hWnd makes GetDC return the DC of the whole screen. The DC is borrowed and goes back
  // through ReleaseDC in the destructor.
  if (Attach(::GetDC(m_hWnd))) m_bOwned = FALSE;
}
CClientDC::~CClientDC() {
  // Detach returns the handle and clears m_hDC, so the base destructor does not handle the DC a
  // second time. Null means that no DC was obtained.
  HDC h = Detach();
  if (h != nullptr) ::ReleaseDC(m_hWnd, h);
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) {
  if (Attach(::GetWindowDC(m_hWnd))) m_bOwned = FALSE;
}
CWindowDC::~CWindowDC() {
  HDC h = Detach();
  if (h != nullptr) ::ReleaseDC(m_hWnd, h);
}

// Sets up an off-screen bitmap the size of rect, for drawing without flicker; the destructor
// copies it to pDC, which must therefore outlive this object. The bitmap's initial contents are
// not taken from pDC, so the whole rectangle should be painted.
CMemoryDC::CMemoryDC(CDC* pDC, const CRect& rect) : m_pDC(pDC), m_rect(rect) {
  if (!CreateCompatibleDC(pDC)) return;
  // The bitmap is made compatible with pDC, not with the new memory DC: a fresh memory DC holds a
  // 1 by 1 monochrome bitmap, and a match for that would lose all colour.
  if (!m_bitmap.CreateCompatibleBitmap(pDC, rect.Width(), rect.Height())) return;
  // Later code can draw with pDC's coordinates, because the window origin set after this maps
  // rect's corner to the bitmap's first pixel. With rect.left = 50, a point at x = 50 lands in
  // column 0.
  m_hOldBitmap = ::SelectObject(m_hDC, m_bitmap.m_hObject);
  ::SetWindowOrgEx(m_hDC, rect.left, rect.top, nullptr);
  m_bValid = m_hOldBitmap != nullptr;
}

CMemoryDC::~CMemoryDC() {
  // Copies only if the constructor got all the way through. Source and destination use the same
  // coordinates, since the memory DC's origin is shifted to rect's corner.
  if (m_bValid) {
    ::BitBlt(m_pDC->m_hDC, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_hDC,
             m_rect.left, m_rect.top, SRCCOPY);
  }
  // The old bitmap goes back in before the members are destroyed, because GDI does not delete a
  // bitmap that is still selected into a DC. The base destructor then deletes the memory DC
  // itself.
  if (m_hOldBitmap != nullptr) ::SelectObject(m_hDC, m_hOldBitmap);
}
