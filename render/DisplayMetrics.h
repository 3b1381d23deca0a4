#pragma once
// Win32 only. The system colours, brushes, pen and screen metrics the
// program reads once and shares: every DisplayMetrics object is a user of one
// set of static values; the last user's destruction deletes the brushes, the
// pen and the program icon. Also the small screen functions.
#include <windows.h>

#include <cstdint>

#include "framework/Gdi.h"

// What the display colour class is computed from; the default source reads
// the screen DC. Tests install their own (Wine always reports true colour).
struct DisplayCaps {
  int rasterCaps;
  int numColors;
  int sizePalette;
  int bitsPixel;
};
typedef bool (*DisplayCapsSource)(DisplayCaps* caps);
// Null restores the screen.
void SetDisplayCapsSource(DisplayCapsSource source);

class DisplayMetrics {
public:
  DisplayMetrics();
  virtual ~DisplayMetrics();
  DisplayMetrics(const DisplayMetrics&) = delete;
  DisplayMetrics& operator=(const DisplayMetrics&) = delete;

  // Rereads every value and remakes the brushes and the pen.
  void Refresh();
  // 1 when the colour class is above 2.
  static int HasAtLeast256Colours();
  // 0 unknown, 2 up to 16 colours, 3 256 colours, 4 more.
  static int GetColourClass();
  static int GetUserCount();

  static COLORREF ButtonTextColour();
  static COLORREF ButtonFaceColour();
  static COLORREF ButtonShadowColour();
  static COLORREF ButtonHighlightColour();
  static COLORREF WindowColour();
  static COLORREF WindowTextColour();
  static COLORREF HighlightColour();
  static COLORREF HighlightTextColour();
  static CBrush& ButtonTextBrush();
  static CBrush& ButtonFaceBrush();
  static CBrush& ButtonHighlightBrush();
  static CBrush& ButtonShadowBrush();
  static CBrush& WindowBrush();
  static CPen& WindowTextPen();
  static CSize BorderSize();
  static CSize PixelsPerInch();
  static int HorizontalScrollHeight();
  static int VerticalScrollWidth();

  static void DeleteObjects();
};

void GetScreenSize(SIZE* size);
// The screen without the task bar (SPI_GETWORKAREA; the whole screen when
// that fails).
void GetDesktopWorkArea(RECT* rect);
void GetFrameSize(SIZE* size);
void GetBorderSize(SIZE* size);
void GetIconSize(SIZE* size);
int GetCaptionHeight();
int GetMenuHeight();
void GetPixelsPerInch(SIZE* size);
// 2 Win32s, 3 Windows 95, 4 Windows NT; computed once.
int GetPlatformKind();
// Tests: the kind GetPlatformKind answers from now on; 0 gives the system's back.
void SetPlatformKindOverride(int kind);
// The current cursor's mask width and half its height; (0, 0) without one.
void GetCursorSize(SIZE* size);
int IsFontSmoothingOn();
// Icon 8000 of the program's resource module, loaded through the
// application object on first use; null without one.
HICON GetProgramIcon();
