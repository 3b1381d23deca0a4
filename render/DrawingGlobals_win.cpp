// The four process-wide drawing objects, in the order they must be built
// (and, in reverse, destroyed): the drawing options, the palette source, the
// font cache and the GDI object cache.
#include "render/BitmapCache.h"
#include "render/DrawingOptions.h"
#include "render/FontCache.h"

namespace {

// The framework's handle maps are made first, so that they outlive the
// caches, whose bitmaps and fonts leave the maps when they are deleted.
struct HandleMapsFirst {
  HandleMapsFirst() {
    CGdiObject::FromHandle(nullptr);
    CDC::FromHandle(nullptr);
  }
} g_handleMapsFirst;

DrawingOptions g_drawingOptions;
PaletteSource g_paletteSource;
FontCache g_fontCache(10);
GdiObjectCache g_gdiObjectCache(10);

}  // namespace

DrawingOptions& GetDrawingOptions() { return g_drawingOptions; }
PaletteSource& GetPaletteSource() { return g_paletteSource; }
FontCache& GetFontCache() { return g_fontCache; }
GdiObjectCache& GetGdiObjectCache() { return g_gdiObjectCache; }
