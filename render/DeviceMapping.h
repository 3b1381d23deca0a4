#pragma once
// Conversion between page units and device pixels: a zoom percent, a scroll
// origin in device pixels and a 72-point inch for sizes given in points.
// Every renderer derives from it, so screen and paper share these formulas.
// Results are 16-bit and truncated toward zero.
#include <cstdint>

#include "foundation/RootObject.h"
#include "foundation/Status.h"

enum : StatusCode {
  kStatusBadArgument = 6,       // a zero zoom or resolution
  kStatusNoResolution = 10250,  // the device reports no resolution
};

// Where FitPage puts a page on paper that is printed true size.
struct FixedPlacement {
  int32_t originX = 0, originY = 0;
  int16_t zoomAddend = 0;
};

class DeviceMapping : public RootObject {
public:
  DeviceMapping() = default;
  ~DeviceMapping() override = default;

  // The device's pixels per inch; the renderer supplies them.
  virtual StatusCode QueryDeviceResolution(int16_t& x, int16_t& y);
  // The whole device area, its printable part and that part's offset (pixels).
  virtual StatusCode QueryDeviceArea(int16_t& w, int16_t& h);
  virtual StatusCode QueryPrintableArea(int16_t& w, int16_t& h);
  virtual StatusCode QueryPrintableOffset(int16_t& x, int16_t& y);

  StatusCode SetZoom(uint16_t percent);
  uint16_t GetZoom() const { return zoom_; }
  StatusCode SetOrigin(int16_t x, int16_t y);
  void GetOrigin(int16_t& x, int16_t& y) const { x = originX_; y = originY_; }
  StatusCode SetPageResolution(int16_t x, int16_t y);
  void GetPageResolution(int16_t& x, int16_t& y) const { x = pageResX_; y = pageResY_; }
  void GetDeviceResolution(int16_t& x, int16_t& y) const { x = devResX_; y = devResY_; }
  void GetUnitsPerInch(int16_t& x, int16_t& y) const { x = unitsX_; y = unitsY_; }

  void PageToDevice(int16_t x, int16_t y, int16_t& dx, int16_t& dy) const;
  int16_t PageToDeviceX(int16_t x) const;
  int16_t PageToDeviceY(int16_t y) const;
  void DeviceToPage(int16_t x, int16_t y, int16_t& px, int16_t& py) const;
  int16_t DeviceToPageX(int16_t x) const;
  int16_t DeviceToPageY(int16_t y) const;

  // Line kinds 0-13 are 0.2 to 12 points; higher kinds are 12 points.
  int16_t PenWidth(uint16_t kind, int vertical) const;
  static double LineKindPoints(uint16_t kind);
  int16_t PointsToDeviceY(int16_t points) const;
  int16_t PointsToDeviceX(int16_t points) const;
  // Scales a size given at `resolution` to the device and zoom; 1 when changed.
  int ScaleFromResolution(int16_t resolution, int16_t& x, int16_t& y);
  StatusCode DeviceSizeInPageUnits(int16_t& w, int16_t& h);

  void SetFixedPlacement(const FixedPlacement& placement);
  int16_t ClearFixedPlacement();
  int IsFixedPlacement() const { return fixed_; }
  void GetPrintableSize(int16_t& w, int16_t& h) const { w = fitW_; h = fitH_; }

  // Fits a page (page units) into the printable area of the device.
  StatusCode FitPage(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t pageW,
                     int16_t pageH, int centre);
  static constexpr int16_t kFitTopDivisor = 6;
  static constexpr double kFitUnitsAddend = 0.5;

  void SetAuxValue(int16_t v) { aux_ = v; }
  int16_t GetAuxValue() const { return aux_; }

  double PageToDeviceFactorX() const { return p2dX_; }
  double PageToDeviceFactorY() const { return p2dY_; }
  double PointFactorX() const { return ptX_; }
  double PointFactorY() const { return ptY_; }
  void GetOriginCopy(int16_t& x, int16_t& y) const { x = copyX_; y = copyY_; }

protected:
  StatusCode Recompute();
  StatusCode AskResolution();

private:
  // fixed-placement block
  int16_t fixedX_ = 0, fixedY_ = 0, zoomAddend_ = 0, fixed_ = 0, kept_ = 0, fitW_ = 0, fitH_ = 0;
  int16_t originX_ = 0, originY_ = 0;
  int16_t pageResX_ = 1, pageResY_ = 1;
  int16_t devResX_ = 1, devResY_ = 1;
  int16_t unitsX_ = 72, unitsY_ = 72;
  uint16_t zoom_ = 100;
  double d2pX_ = 1.0, d2pY_ = 1.0;
  int16_t pageOriginX_ = 0, pageOriginY_ = 0;
  double p2dX_ = 1.0, p2dY_ = 1.0;
  int16_t copyX_ = 0, copyY_ = 0;
  double ptX_ = 0.0, ptY_ = 0.0;
  int16_t aux_ = 0;
};

// trunc(v) toward zero as a 16-bit value (wrapping like a 16-bit store).
int16_t TruncTo16(double value);
