// Page-unit and device-pixel conversion, fitting a page to the printable area.
#include "render/DeviceMapping.h"

#include <cmath>

int16_t TruncTo16(double value) {
  // Rounded to a double first, so that x87 and SSE builds truncate alike.
  volatile double rounded = value;
  double v = rounded;
  if (!(v == v)) return 0;
  if (v > 2147483647.0) v = 2147483647.0;
  if (v < -2147483648.0) v = -2147483648.0;
  int32_t t = static_cast<int32_t>(v);  // toward zero
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(t)));
}

StatusCode DeviceMapping::QueryDeviceResolution(int16_t& x, int16_t& y) {
  x = devResX_;
  y = devResY_;
  return kStatusOk;
}

StatusCode DeviceMapping::QueryDeviceArea(int16_t& w, int16_t& h) {
  w = h = 0;
  return kStatusOk;
}

StatusCode DeviceMapping::QueryPrintableArea(int16_t& w, int16_t& h) {
  w = h = 0;
  return kStatusOk;
}

StatusCode DeviceMapping::QueryPrintableOffset(int16_t& x, int16_t& y) {
  x = y = 0;
  return kStatusOk;
}

StatusCode DeviceMapping::AskResolution() {
  int16_t x = 0, y = 0;
  StatusCode s = QueryDeviceResolution(x, y);
  if (s != kStatusOk) return s;
  devResX_ = x;
  devResY_ = y;
  return kStatusOk;
}

StatusCode DeviceMapping::SetZoom(uint16_t percent) {
  if (percent == 0) return kStatusBadArgument;
  unitsX_ = unitsY_ = 72;
  zoom_ = percent;
  StatusCode s = AskResolution();
  if (s != kStatusOk) return s;
  return Recompute();
}

StatusCode DeviceMapping::SetOrigin(int16_t x, int16_t y) {
  unitsX_ = unitsY_ = 72;
  originX_ = x;
  originY_ = y;
  StatusCode s = AskResolution();
  if (s != kStatusOk) return s;
  return Recompute();
}

StatusCode DeviceMapping::SetPageResolution(int16_t x, int16_t y) {
  if (x == 0 || y == 0) return kStatusBadArgument;
  unitsX_ = unitsY_ = 72;
  pageResX_ = x;
  pageResY_ = y;
  StatusCode s = AskResolution();
  if (s != kStatusOk) return s;
  return Recompute();
}

StatusCode DeviceMapping::Recompute() {
  if (devResX_ == 0 || devResY_ == 0) {
    d2pX_ = d2pY_ = p2dX_ = p2dY_ = ptX_ = ptY_ = 1.0;
    copyX_ = pageOriginX_ = originX_;
    copyY_ = pageOriginY_ = originY_;
    return kStatusNoResolution;
  }
  if (pageResX_ == devResX_ && pageResY_ == devResY_) {
    d2pX_ = d2pY_ = p2dX_ = p2dY_ = 1.0;
  } else {
    d2pX_ = static_cast<double>(pageResX_) / devResX_;
    d2pY_ = static_cast<double>(pageResY_) / devResY_;
    p2dX_ = static_cast<double>(devResX_) / pageResX_;
    p2dY_ = static_cast<double>(devResY_) / pageResY_;
  }
  if (devResX_ == 72 && devResY_ == 72) {
    ptX_ = ptY_ = 1.0;
  } else {
    ptX_ = unitsX_ ? static_cast<double>(devResX_) / unitsX_ : 1.0;
    ptY_ = unitsY_ ? static_cast<double>(devResY_) / unitsY_ : 1.0;
  }
  if (zoom_ != 100) {
    double in = 100.0 / zoom_, out = zoom_ / 100.0;
    d2pX_ *= in;
    d2pY_ *= in;
    p2dX_ *= out;
    p2dY_ *= out;
    ptX_ *= out;
    ptY_ *= out;
  }
  copyX_ = originX_;
  copyY_ = originY_;
  pageOriginX_ = TruncTo16(d2pX_ * originX_);
  pageOriginY_ = TruncTo16(d2pY_ * originY_);
  return kStatusOk;
}

namespace {
int16_t Scale(double f, int16_t v) { return f == 0.0 ? v : TruncTo16(f * v); }
int16_t Wrap(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
}  // namespace

int16_t DeviceMapping::PageToDeviceX(int16_t x) const { return Wrap(Scale(p2dX_, x) - copyX_); }
int16_t DeviceMapping::PageToDeviceY(int16_t y) const { return Wrap(Scale(p2dY_, y) - copyY_); }
int16_t DeviceMapping::DeviceToPageX(int16_t x) const {
  return Wrap(Scale(d2pX_, x) + pageOriginX_);
}
int16_t DeviceMapping::DeviceToPageY(int16_t y) const {
  return Wrap(Scale(d2pY_, y) + pageOriginY_);
}

void DeviceMapping::PageToDevice(int16_t x, int16_t y, int16_t& dx, int16_t& dy) const {
  dx = PageToDeviceX(x);
  dy = PageToDeviceY(y);
}

void DeviceMapping::DeviceToPage(int16_t x, int16_t y, int16_t& px, int16_t& py) const {
  px = DeviceToPageX(x);
  py = DeviceToPageY(y);
}

double DeviceMapping::LineKindPoints(uint16_t kind) {
  static const double kPoints[14] = {0.2, 0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  return kind < 14 ? kPoints[kind] : 12.0;
}

int16_t DeviceMapping::PenWidth(uint16_t kind, int vertical) const {
  int16_t w = TruncTo16(LineKindPoints(kind) * (vertical ? ptY_ : ptX_));
  return w < 1 ? int16_t(1) : w;
}

int16_t DeviceMapping::PointsToDeviceY(int16_t points) const {
  if (points <= 0) return 1;
  int16_t v = TruncTo16(points * ptY_);
  return v < 1 ? int16_t(1) : v;
}

int16_t DeviceMapping::PointsToDeviceX(int16_t points) const {
  if (points <= 0) return 1;
  int16_t v = TruncTo16(points * ptX_);
  return v < 1 ? int16_t(1) : v;
}

int DeviceMapping::ScaleFromResolution(int16_t resolution, int16_t& x, int16_t& y) {
  int16_t rx = 0, ry = 0;
  if (QueryDeviceResolution(rx, ry) != kStatusOk || resolution == 0) return 0;
  if (rx == resolution && ry == resolution && zoom_ == 100) return 0;
  double fx = static_cast<double>(rx) / resolution, fy = static_cast<double>(ry) / resolution;
  if (zoom_ != 100) {
    fx = fx * zoom_ / 100.0;
    fy = fy * zoom_ / 100.0;
  }
  int16_t nx = TruncTo16(x * fx), ny = TruncTo16(y * fy);
  int changed = nx != x || ny != y;
  x = nx;
  y = ny;
  return changed;
}

StatusCode DeviceMapping::DeviceSizeInPageUnits(int16_t& w, int16_t& h) {
  int16_t dw = 0, dh = 0;
  StatusCode s = QueryDeviceArea(dw, dh);
  if (s != kStatusOk) return s;
  w = Wrap(DeviceToPageX(dw) - DeviceToPageX(0));
  h = Wrap(DeviceToPageY(dh) - DeviceToPageY(0));
  return kStatusOk;
}

void DeviceMapping::SetFixedPlacement(const FixedPlacement& placement) {
  fixed_ = 1;
  kept_ = 0;
  fixedX_ = Wrap(placement.originX);
  fixedY_ = Wrap(placement.originY);
  zoomAddend_ = placement.zoomAddend;
}

int16_t DeviceMapping::ClearFixedPlacement() {
  fixed_ = 0;
  return kept_;
}

StatusCode DeviceMapping::FitPage(int16_t left, int16_t top, int16_t right, int16_t bottom,
                                  int16_t pageW, int16_t pageH, int centre) {
  if (pageW == 0 || pageH == 0) return kStatusBadArgument;
  if (fixed_) left = top = right = bottom = 0;
  const int16_t x0 = PageToDeviceX(0), y0 = PageToDeviceY(0);
  int32_t pw = PageToDeviceX(pageW) - x0, ph = PageToDeviceY(pageH) - y0;
  int32_t ml = PageToDeviceX(left) - x0, mt = PageToDeviceY(top) - y0;
  int32_t mr = PageToDeviceX(right) - x0, mb = PageToDeviceY(bottom) - y0;
  (void)mr;
  (void)mb;
  int16_t W = 0, H = 0, w = 0, h = 0, ox = 0, oy = 0;
  StatusCode s = QueryDeviceArea(W, H);
  if (s == kStatusOk) s = QueryPrintableArea(w, h);
  if (s == kStatusOk) s = QueryPrintableOffset(ox, oy);
  if (s != kStatusOk) return s;
  fitW_ = w;
  fitH_ = h;
  int32_t pw32 = w, ph32 = h;
  if (!fixed_) {
    int32_t m = devResY_ / kFitTopDivisor;
    if (mt < m) mt = m;
    int32_t start = oy;
    if (oy < m) {
      ph32 -= m - oy;
      start = m;
    }
    if (start + ph32 > H - m) ph32 = H - m - start;
  }
  if (devResX_ != 0) unitsX_ = TruncTo16(static_cast<double>(unitsX_) * pw / devResX_ + kFitUnitsAddend);
  if (devResY_ != 0) unitsY_ = TruncTo16(static_cast<double>(unitsY_) * ph / devResY_ + kFitUnitsAddend);
  if (fixed_) {
    originX_ = fixedX_;
    originY_ = fixedY_;
    zoom_ = static_cast<uint16_t>(100 + zoomAddend_);
  } else {
    if (pw > pw32) pw = pw32;
    if (ph > ph32) ph = ph32;
    int32_t voff = 0, hoff = 0;
    if (ph32 > ph) {
      voff = mt - oy;
      if (voff > ph32 - ph) voff = ph32 - ph;
    }
    if (pw32 > pw) {
      if (centre) {
        hoff = ml - ox;
      } else {
        hoff = (W - pw) / 2 - ox;
        if (hoff < 0) hoff = 0;
      }
      if (hoff > pw32 - pw) hoff = pw32 - pw;
    }
    originX_ = Wrap(-hoff);
    originY_ = Wrap(-voff);
    zoom_ = 100;
  }
  pageResX_ = pageW;
  pageResY_ = pageH;
  devResX_ = Wrap(pw);
  devResY_ = Wrap(ph);
  return Recompute();
}
