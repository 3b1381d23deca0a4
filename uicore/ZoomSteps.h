#pragma once
// The frames of the window-opening effect: a captioned box a fifth as wide
// as the window starts at its top-left or top-right corner, slides toward
// the middle and down, then grows until it covers the window's rectangle.
// The first frame is where the box is made; each further one is where it is
// moved (a frame that repeats the one before is a step that moves nothing).
#include <cstddef>
#include <cstdint>
#include <vector>

struct ZoomFrame {
  int32_t x, y, w, h;
  bool operator==(const ZoomFrame& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

struct ZoomMetrics {
  int32_t cxIcon, cyIcon, cxDlgFrame, cyCaption;
};

// The window's rectangle in its parent's client coordinates. No frames for
// an empty rectangle or metrics that give no step; at most kMaxZoomFrames.
std::vector<ZoomFrame> ZoomFrames(int32_t left, int32_t top, int32_t right, int32_t bottom, const ZoomMetrics& m,
                                  bool fromRight);
const size_t kMaxZoomFrames = 400;
