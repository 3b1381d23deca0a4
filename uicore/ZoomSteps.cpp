/*
 * Works out the boxes of an opening effect in one loop with two phases: sliding by fixed steps,
 * then growing on both sides until the left or top edge is reached.
 */
#include "uicore/ZoomSteps.h"

std::vector<ZoomFrame> ZoomFrames(int32_t left, int32_t top, int32_t right, int32_t bottom, const ZoomMetrics& m,
                                  bool fromRight) {
  std::vector<ZoomFrame> frames;
  const int32_t W = right - left, H = bottom - top;
  const int32_t sx = m.cxIcon / 2 + m.cxDlgFrame, sy = m.cyIcon / 2;
  if (W <= 0 || H <= 0 || sx <= 0 || sy <= 0) return frames;
  int32_t gx = sx / 2, gy = sx / 2;
  int32_t w = W / 5, h = sy + m.cyCaption;
  int32_t x = fromRight ? right - w : left, y = top;
  const int32_t middle = (W - w) / 2 + left;
  frames.push_back({x, y, w, h});
  bool growing = false;
  for (int32_t i = 1; frames.size() < kMaxZoomFrames; ++i) {
    if (!growing) {
      const int32_t row = (H - h) / 2 + top;
      const bool reached = fromRight ? middle >= x : middle < x;
      if (reached || row < y) {
        // This turn moves nothing and records the same box again; growing starts on the next.
        growing = true;
        const int32_t dw = W - w, dh = H - h;
        // Nothing left to grow one way: the box already covers it.
        if (dw <= 0 || dh <= 0 || gx <= 0 || gy <= 0) break;
        // Whole-number ratio: 300 left across and 100 down triples gx, so both directions finish
        // at about the same time.
        if (dh < dw) gx *= dw / dh;
        if (dh > dw) gy *= dh / dw;
      } else {
        x += fromRight ? -sx : sx;
        y += sy;
        if (i % 2 == 0) h += sy;
      }
    } else {
      x -= gx;
      y -= gy;
      w += 2 * gx;
      h += 2 * gy;
      // The step that reaches an edge is not recorded.
      if (left >= x || top >= y) break;
    }
    frames.push_back({x, y, w, h});
  }
  return frames;
}
