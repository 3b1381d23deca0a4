#include "render/RenderHost.h"

#include <memory>

#include "framework/App.h"
#include "render/DeviceBitmap.h"

namespace {

class BuiltInHost : public RenderHost {
public:
  ColourPalette* GetPalette() override { return palette_.get(); }
  void SetPalette(ColourPalette* palette) override { palette_.reset(palette); }
  const ColourLookupTable* GetColourLookupTable() override { return table_.get(); }
  void SetColourLookupTable(ColourLookupTable* table) override { table_.reset(table); }

private:
  std::unique_ptr<ColourPalette> palette_;
  std::unique_ptr<ColourLookupTable> table_;
};

BuiltInHost& BuiltIn() {
  static BuiltInHost host;
  return host;
}

RenderHost* g_host = nullptr;

}  // namespace

CWnd* RenderHost::GetMainWindow() { return AfxGetMainWnd(); }

void RenderHost::DoWaitCursor(int code) {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(code);
}

void SetRenderHost(RenderHost* host) { g_host = host; }

RenderHost& GetRenderHost() { return g_host != nullptr ? *g_host : BuiltIn(); }

ColourLookupTable* MakeColourLookupTable(const ColourPalette* palette) {
  if (palette == nullptr || palette->m_hObject == nullptr) return nullptr;
  ColourLookupTable* table = new (std::nothrow) ColourLookupTable;
  if (table == nullptr) return nullptr;
  PALETTEENTRY entries[256];
  UINT n = ::GetPaletteEntries(static_cast<HPALETTE>(palette->m_hObject), 0, 256, entries);
  if (n == 0) {
    delete table;
    return nullptr;
  }
  for (int cell = 0; cell < 4096; ++cell) {
    int r = ((cell >> 8) & 15) * 16 + 8, g = ((cell >> 4) & 15) * 16 + 8, b = (cell & 15) * 16 + 8;
    int best = 0;
    long bestDistance = -1;
    for (UINT i = 0; i < n; ++i) {
      long dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
      long d = dr * dr + dg * dg + db * db;
      if (bestDistance < 0 || d < bestDistance) {
        bestDistance = d;
        best = static_cast<int>(i);
      }
    }
    table->data[cell] = static_cast<uint8_t>(best);
  }
  return table;
}
