#include "render/DisplayMetrics.h"

#include "framework/App.h"
#include "render/TextRules.h"

namespace {

struct Shared {
  int users = 0;
  int hScrollHeight = 0;
  int vScrollWidth = 0;
  CSize border;
  COLORREF colours[8] = {};
  CSize pixelsPerInch;
  int colourClass = 0;
  HICON icon = nullptr;
  int platform = 0;
};

Shared& S() {
  static Shared s;
  return s;
}

// The brushes and the pen, static objects that outlive every user; made
// after the framework's handle map, which therefore outlives them.
struct SharedObjects {
  CBrush buttonText, buttonFace, buttonHighlight, buttonShadow, window;
  CPen windowTextPen;
};

SharedObjects& Objects() {
  static bool mapFirst = (CGdiObject::FromHandle(nullptr), true);
  (void)mapFirst;
  static SharedObjects objects;
  return objects;
}


bool ScreenCaps(DisplayCaps* caps) {
  HDC dc = ::GetDC(nullptr);
  if (dc == nullptr) return false;
  caps->rasterCaps = ::GetDeviceCaps(dc, RASTERCAPS);
  caps->numColors = ::GetDeviceCaps(dc, NUMCOLORS);
  caps->sizePalette = ::GetDeviceCaps(dc, SIZEPALETTE);
  caps->bitsPixel = ::GetDeviceCaps(dc, BITSPIXEL);
  ::ReleaseDC(nullptr, dc);
  return true;
}

DisplayCapsSource g_capsSource = nullptr;

enum { kBtnText, kBtnFace, kBtnShadow, kBtnHighlight, kWindow, kWindowText, kHighlight, kHighlightText };

}  // namespace

void SetDisplayCapsSource(DisplayCapsSource source) { g_capsSource = source; }

DisplayMetrics::DisplayMetrics() { ++S().users; }

DisplayMetrics::~DisplayMetrics() {
  if (S().users > 0 && --S().users == 0) {
    DeleteObjects();
    if (S().icon != nullptr && ::DestroyIcon(S().icon)) S().icon = nullptr;
  }
}

void DisplayMetrics::DeleteObjects() {
  Objects().buttonText.DeleteObject();
  Objects().buttonFace.DeleteObject();
  Objects().buttonHighlight.DeleteObject();
  Objects().buttonShadow.DeleteObject();
  Objects().window.DeleteObject();
  Objects().windowTextPen.DeleteObject();
}

void DisplayMetrics::Refresh() {
  Shared& s = S();
  DeleteObjects();
  s.hScrollHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  s.vScrollWidth = ::GetSystemMetrics(SM_CXVSCROLL);
  s.border = CSize(::GetSystemMetrics(SM_CXBORDER), ::GetSystemMetrics(SM_CYBORDER));
  static const int kIndex[8] = {COLOR_BTNTEXT, COLOR_BTNFACE,  COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT,
                                COLOR_WINDOW,  COLOR_WINDOWTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT};
  for (int i = 0; i < 8; ++i) s.colours[i] = ::GetSysColor(kIndex[i]);
  s.pixelsPerInch = CSize(0, 0);
  s.colourClass = 0;
  if (HDC dc = ::GetDC(nullptr)) {
    s.pixelsPerInch = CSize(::GetDeviceCaps(dc, LOGPIXELSX), ::GetDeviceCaps(dc, LOGPIXELSY));
    ::ReleaseDC(nullptr, dc);
    DisplayCaps caps = {};
    if ((g_capsSource != nullptr ? g_capsSource : ScreenCaps)(&caps))
      s.colourClass = ComputeColourClass(caps.rasterCaps, caps.numColors, caps.sizePalette,
                                         caps.bitsPixel);
    else
      s.pixelsPerInch = CSize(0, 0);
  }
  Objects().buttonText.CreateSolidBrush(s.colours[kBtnText]);
  Objects().buttonFace.CreateSolidBrush(s.colours[kBtnFace]);
  Objects().buttonHighlight.CreateSolidBrush(s.colours[kBtnHighlight]);
  Objects().buttonShadow.CreateSolidBrush(s.colours[kBtnShadow]);
  Objects().window.CreateSolidBrush(s.colours[kWindow]);
  Objects().windowTextPen.CreatePen(PS_SOLID, 0, s.colours[kWindowText]);
}

int DisplayMetrics::HasAtLeast256Colours() { return S().colourClass > 2 ? 1 : 0; }
int DisplayMetrics::GetColourClass() { return S().colourClass; }
int DisplayMetrics::GetUserCount() { return S().users; }
COLORREF DisplayMetrics::ButtonTextColour() { return S().colours[kBtnText]; }
COLORREF DisplayMetrics::ButtonFaceColour() { return S().colours[kBtnFace]; }
COLORREF DisplayMetrics::ButtonShadowColour() { return S().colours[kBtnShadow]; }
COLORREF DisplayMetrics::ButtonHighlightColour() { return S().colours[kBtnHighlight]; }
COLORREF DisplayMetrics::WindowColour() { return S().colours[kWindow]; }
COLORREF DisplayMetrics::WindowTextColour() { return S().colours[kWindowText]; }
COLORREF DisplayMetrics::HighlightColour() { return S().colours[kHighlight]; }
COLORREF DisplayMetrics::HighlightTextColour() { return S().colours[kHighlightText]; }
CBrush& DisplayMetrics::ButtonTextBrush() { return Objects().buttonText; }
CBrush& DisplayMetrics::ButtonFaceBrush() { return Objects().buttonFace; }
CBrush& DisplayMetrics::ButtonHighlightBrush() { return Objects().buttonHighlight; }
CBrush& DisplayMetrics::ButtonShadowBrush() { return Objects().buttonShadow; }
CBrush& DisplayMetrics::WindowBrush() { return Objects().window; }
CPen& DisplayMetrics::WindowTextPen() { return Objects().windowTextPen; }
CSize DisplayMetrics::BorderSize() { return S().border; }
CSize DisplayMetrics::PixelsPerInch() { return S().pixelsPerInch; }
int DisplayMetrics::HorizontalScrollHeight() { return S().hScrollHeight; }
int DisplayMetrics::VerticalScrollWidth() { return S().vScrollWidth; }

void GetScreenSize(SIZE* size) {
  size->cx = ::GetSystemMetrics(SM_CXSCREEN);
  size->cy = ::GetSystemMetrics(SM_CYSCREEN);
}

void GetDesktopWorkArea(RECT* rect) {
  if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, rect, 0) || ::IsRectEmpty(rect)) {
    SIZE s;
    GetScreenSize(&s);
    ::SetRect(rect, 0, 0, s.cx, s.cy);
  }
}

void GetFrameSize(SIZE* size) {
  size->cx = ::GetSystemMetrics(SM_CXFRAME);
  size->cy = ::GetSystemMetrics(SM_CYFRAME);
}

void GetBorderSize(SIZE* size) {
  size->cx = ::GetSystemMetrics(SM_CXBORDER);
  size->cy = ::GetSystemMetrics(SM_CYBORDER);
}

void GetIconSize(SIZE* size) {
  size->cx = ::GetSystemMetrics(SM_CXICON);
  size->cy = ::GetSystemMetrics(SM_CYICON);
}

int GetCaptionHeight() { return ::GetSystemMetrics(SM_CYCAPTION); }
int GetMenuHeight() { return ::GetSystemMetrics(SM_CYMENU); }
void GetPixelsPerInch(SIZE* size) { *size = S().pixelsPerInch; }

namespace {
int g_platformOverride = 0;
}  // namespace

void SetPlatformKindOverride(int kind) { g_platformOverride = kind; }

int GetPlatformKind() {
  if (g_platformOverride != 0) return g_platformOverride;
  Shared& s = S();
  if (s.platform == 0) {
    // GetVersion's packed form is what the kinds are defined over.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    DWORD v = ::GetVersion();
#pragma GCC diagnostic pop
    if ((v & 0x80000000u) == 0)
      s.platform = 4;
    else
      s.platform = (v & 0xFF) > 3 ? 3 : 2;
  }
  return s.platform;
}

void GetCursorSize(SIZE* size) {
  size->cx = size->cy = 0;
  HCURSOR cursor = ::GetCursor();
  ICONINFO info = {};
  if (cursor == nullptr || !::GetIconInfo(cursor, &info)) return;
  if (info.hbmMask != nullptr) {
    BITMAP bm = {};
    if (::GetObjectA(info.hbmMask, sizeof bm, &bm)) {
      size->cx = bm.bmWidth;
      size->cy = bm.bmHeight / 2;
    }
    ::DeleteObject(info.hbmMask);
  }
  // Both bitmaps belong to the caller of GetIconInfo.
  if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
}

int IsFontSmoothingOn() {
  if (GetPlatformKind() != 3) return 0;
  BOOL value = FALSE;
  ::SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &value, 0);
  return value;
}

HICON GetProgramIcon() {
  Shared& s = S();
  if (s.icon == nullptr) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return nullptr;
    s.icon = app->LoadIcon(8000);
  }
  return s.icon;
}
