// Reads mapping cases from stdin, one a line, and prints what DeviceMapping
// makes of them, for fitpage_oracle.py to compare with its own arithmetic.
#include <cstdio>

#include "render/DeviceMapping.h"

namespace {
class ProbeDevice : public DeviceMapping {
public:
  int r[8] = {};
  StatusCode QueryDeviceResolution(int16_t& x, int16_t& y) override {
    x = static_cast<int16_t>(r[0]);
    y = static_cast<int16_t>(r[1]);
    return kStatusOk;
  }
  StatusCode QueryDeviceArea(int16_t& a, int16_t& b) override {
    a = static_cast<int16_t>(r[2]);
    b = static_cast<int16_t>(r[3]);
    return kStatusOk;
  }
  StatusCode QueryPrintableArea(int16_t& a, int16_t& b) override {
    a = static_cast<int16_t>(r[4]);
    b = static_cast<int16_t>(r[5]);
    return kStatusOk;
  }
  StatusCode QueryPrintableOffset(int16_t& a, int16_t& b) override {
    a = static_cast<int16_t>(r[6]);
    b = static_cast<int16_t>(r[7]);
    return kStatusOk;
  }
};
}  // namespace

int main() {
  int v[22];
  while (true) {
    for (int i = 0; i < 22; ++i)
      if (std::scanf("%d", &v[i]) != 1) return 0;
    ProbeDevice d;
    for (int i = 0; i < 8; ++i) d.r[i] = v[i];
    int s1 = d.SetZoom(static_cast<uint16_t>(v[8]));
    int s2 = d.SetPageResolution(static_cast<int16_t>(v[9]), static_cast<int16_t>(v[10]));
    if (v[11]) {
      FixedPlacement p;
      p.originX = v[12];
      p.originY = v[13];
      p.zoomAddend = static_cast<int16_t>(v[14]);
      d.SetFixedPlacement(p);
    }
    int s3 = d.FitPage(static_cast<int16_t>(v[15]), static_cast<int16_t>(v[16]),
                       static_cast<int16_t>(v[17]), static_cast<int16_t>(v[18]),
                       static_cast<int16_t>(v[19]), static_cast<int16_t>(v[20]), v[21]);
    int16_t ux, uy, ox, oy;
    d.GetUnitsPerInch(ux, uy);
    d.GetOrigin(ox, oy);
    std::printf("%d %d %d %d %d %d %d %d %d %d %d %d %d %d\n", s1, s2, s3, d.GetZoom(), ox, oy,
                ux, uy, d.PageToDeviceX(0), d.PageToDeviceY(0),
                d.PageToDeviceX(static_cast<int16_t>(v[19])),
                d.PageToDeviceY(static_cast<int16_t>(v[20])), d.PenWidth(2, 0),
                d.PointsToDeviceY(10));
  }
}
