#pragma once
// The opening effect played inside a window's parent just before the window
// shows: a captioned box of one colour, titled with the window's caption,
// slides from a top corner toward the middle, then grows to the window's
// rectangle and goes. No timer: each step repaints at once.
//
// Win32 only.
#include <windows.h>

class CWnd;

// Nothing without a parent. The palette may be null.
void ZoomOpen(CWnd* window, COLORREF fill, HPALETTE palette, int fromRight);
