// Page-unit and device-pixel conversion: zoom, origin, pens, points and fitting.
#include <gtest/gtest.h>

#include "render/DeviceMapping.h"

namespace {

// A device of a settable resolution and area.
class TestDevice : public DeviceMapping {
public:
  int16_t rx = 96, ry = 96, W = 2550, H = 3300, w = 2400, h = 3150, ox = 75, oy = 75;
  StatusCode failWith = 0;
  StatusCode QueryDeviceResolution(int16_t& x, int16_t& y) override {
    x = rx;
    y = ry;
    return failWith;
  }
  StatusCode QueryDeviceArea(int16_t& a, int16_t& b) override {
    a = W;
    b = H;
    return kStatusOk;
  }
  StatusCode QueryPrintableArea(int16_t& a, int16_t& b) override {
    a = w;
    b = h;
    return kStatusOk;
  }
  StatusCode QueryPrintableOffset(int16_t& a, int16_t& b) override {
    a = ox;
    b = oy;
    return kStatusOk;
  }
};

TEST(DeviceMapping, ZoomTwoHundredAt72To96) {
  TestDevice d;
  ASSERT_EQ(d.SetPageResolution(72, 72), 0);
  ASSERT_EQ(d.SetZoom(200), 0);
  EXPECT_NEAR(d.PageToDeviceFactorX(), 96.0 / 72 * 2, 1e-9);
  EXPECT_EQ(d.PageToDeviceX(1), 2);
  EXPECT_EQ(d.PageToDeviceX(3), 8);
  EXPECT_EQ(d.PageToDeviceY(-3), -8);  // toward zero
  EXPECT_EQ(d.DeviceToPageX(8), 3);
}

TEST(DeviceMapping, PenWidths) {
  TestDevice d;
  d.rx = d.ry = 72;
  ASSERT_EQ(d.SetZoom(100), 0);
  EXPECT_EQ(d.PenWidth(0, 0), 1);   // 0.2 pt raised to 1
  EXPECT_EQ(d.PenWidth(3, 1), 2);
  EXPECT_EQ(d.PenWidth(13, 0), 12);
  EXPECT_EQ(d.PenWidth(40, 0), 12);  // beyond the table
  d.rx = d.ry = 300;
  ASSERT_EQ(d.SetZoom(100), 0);
  EXPECT_EQ(d.PenWidth(1, 0), 2);  // 0.5 * 300/72
  EXPECT_EQ(d.PenWidth(2, 1), 4);
  EXPECT_EQ(d.PointsToDeviceY(6), 25);
  EXPECT_EQ(d.PointsToDeviceY(0), 1);
}

TEST(DeviceMapping, ZeroArgumentsChangeNothing) {
  TestDevice d;
  ASSERT_EQ(d.SetZoom(150), 0);
  EXPECT_EQ(d.SetZoom(0), kStatusBadArgument);
  EXPECT_EQ(d.GetZoom(), 150);
  EXPECT_EQ(d.SetPageResolution(0, 10), kStatusBadArgument);
  int16_t x, y;
  d.GetPageResolution(x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(d.FitPage(0, 0, 0, 0, 0, 66, 0), kStatusBadArgument);
}

TEST(DeviceMapping, OriginRoundTrip) {
  TestDevice d;
  ASSERT_EQ(d.SetPageResolution(96, 96), 0);
  ASSERT_EQ(d.SetOrigin(10, 20), 0);
  int16_t dx, dy, px, py;
  d.PageToDevice(0, 0, dx, dy);
  EXPECT_EQ(dx, -10);
  EXPECT_EQ(dy, -20);
  d.DeviceToPage(-10, -20, px, py);
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 0);
}

TEST(DeviceMapping, NoResolutionGivesIdentity) {
  TestDevice d;
  d.rx = 0;
  ASSERT_EQ(d.SetOrigin(5, 7), kStatusNoResolution);
  EXPECT_EQ(d.PageToDeviceX(40), 35);
  EXPECT_EQ(d.DeviceToPageY(3), 10);
  d.rx = 96;
  d.failWith = 77;
  EXPECT_EQ(d.SetZoom(120), 77);  // the renderer's failure passes through
}

TEST(DeviceMapping, ScaleFromResolution) {
  TestDevice d;
  ASSERT_EQ(d.SetZoom(100), 0);
  int16_t x = 10, y = 20;
  EXPECT_EQ(d.ScaleFromResolution(96, x, y), 0);
  EXPECT_EQ(d.ScaleFromResolution(72, x, y), 1);
  EXPECT_EQ(x, 13);
  EXPECT_EQ(y, 26);
  ASSERT_EQ(d.SetZoom(200), 0);
  x = 10;
  y = 10;
  EXPECT_EQ(d.ScaleFromResolution(96, x, y), 1);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(d.ScaleFromResolution(0, x, y), 0);  // no division by zero
}

TEST(DeviceMapping, FitPageFixedPlacementIsTrueSize) {
  TestDevice d;  // 300-dpi letter paper
  d.rx = d.ry = 300;
  ASSERT_EQ(d.SetZoom(100), 0);
  ASSERT_EQ(d.SetPageResolution(10, 6), 0);
  FixedPlacement p;
  p.originX = 75;
  p.originY = 75;
  d.SetFixedPlacement(p);
  ASSERT_EQ(d.FitPage(3, 3, 3, 3, 85, 66, 0), 0);
  EXPECT_EQ(d.GetZoom(), 100);
  EXPECT_EQ(d.PageToDeviceX(0), -75);
  EXPECT_EQ(d.PageToDeviceX(85), 2550 - 75);
  EXPECT_EQ(d.PageToDeviceY(66), 3300 - 75);
  EXPECT_EQ(d.ClearFixedPlacement(), 0);
  EXPECT_FALSE(d.IsFixedPlacement());
}

TEST(DeviceMapping, FitPageShrinksToPrintableArea) {
  TestDevice d;
  d.rx = d.ry = 300;
  ASSERT_EQ(d.SetZoom(100), 0);
  ASSERT_EQ(d.SetPageResolution(10, 6), 0);
  ASSERT_EQ(d.FitPage(0, 0, 0, 0, 85, 66, 0), 0);
  // The top margin is at least one form line (300 / 6 px); the page fits the rest.
  int16_t w, h;
  d.GetPrintableSize(w, h);
  EXPECT_EQ(w, 2400);
  EXPECT_EQ(d.PageToDeviceY(66) - d.PageToDeviceY(0), 3150);
  EXPECT_LE(d.PageToDeviceX(85) - d.PageToDeviceX(0), 2400);
}

}  // namespace
