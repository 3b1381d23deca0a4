// A composed window as the program's screens draw themselves: a backdrop
// tiled from the resource library and aligned to the main window, bitmap
// buttons with glyphs, and a smoothed caption with a shadow, all through the
// view tree into one backing DIB. Screenshot.* holds it for the camera
// (framework/tests/screenshot.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "framework/Wnd.h"
#include "render/BitmapCache.h"
#include "render/DibBitmap.h"
#include "render/FontCache.h"
#include "render/NodePainter.h"
#include "render/Sprite.h"
#include "render/TextBitmap.h"
#include "render/ViewNode.h"
#include "render/nodes/BackdropNode.h"
#include "render/tests/RenderTestUtil.h"

RENDER_TEST_ENVIRONMENT();

namespace {

HMODULE Reslib() {
  static HMODULE m = ::LoadLibraryExA(TD_RESLIB_DLL, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  return m;
}

// A push button: its face cell (occurrence 1-4) and a label.
class ButtonNode : public ViewNode {
public:
  ButtonNode(int occurrence, const char* label) : occurrence_(occurrence), label_(label) {
    transparent_ = 0;
  }
  void PaintSelf(NodePainter* p) override {
    BitmapKey key(81, Reslib(), 1505, Reslib());
    RECT face, dest;
    if (!key.GetCellRect(5611, &face, occurrence_)) return;
    ToPainterCoordinates(&dest, p, rect_);
    p->DrawBitmap(dest, face, key);
    FontSpec desc("Liberation Sans", -13, 1);
    if (CFont* font = desc.GetFont())
      p->DrawText(dest, label_, *font, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                  occurrence_ == 4 ? PaletteRgb(128, 128, 128) : PaletteRgb(16, 57, 148), 0,
                  TRANSPARENT);
    desc.ReleaseFont();
  }

private:
  int occurrence_;
  const char* label_;
};

// A check or radio glyph, drawn with its key colour left out.
class GlyphNode : public ViewNode {
public:
  GlyphNode(bool radio, int occurrence) : radio_(radio), occurrence_(occurrence) {}
  void PaintSelf(NodePainter* p) override {
    BitmapKey key(radio_ ? 61 : 66, Reslib(), radio_ ? 1504 : 1502, Reslib());
    RECT glyph, dest;
    if (!key.GetCellRect(5617, &glyph, occurrence_)) return;
    ToPainterCoordinates(&dest, p, rect_);
    p->DrawBitmapTransparent(dest, glyph, key, PaletteRgb(255, 0, 255));
  }

private:
  bool radio_;
  int occurrence_;
};

// A large caption: smoothed white text with a navy shadow.
class CaptionNode : public ViewNode {
public:
  explicit CaptionNode(const char* text) : text_(text) {}
  void PaintSelf(NodePainter* p) override {
    RECT dest;
    ToPainterCoordinates(&dest, p, rect_);
    FontSpec desc("Liberation Sans", -44, 1);  // drawn at double size, reduced 2 x 2
    CFont* font = desc.GetFont();
    if (font != nullptr) {
      StatusCode st = 0;
      TextSprite sprite(&st, text_, dest, *font, DT_LEFT | DT_TOP | DT_SINGLELINE,
                        kTextSmoothed | kTextShadow, 0x02FFFFFF, 0);
      if (st == 0) {
        sprite.SetColours(PaletteRgb(255, 255, 255), PaletteRgb(57, 148, 156), 0);
        uint8_t shadow[4];
        MakeColourRamp(shadow, PaletteRgb(16, 57, 148), PaletteRgb(57, 148, 156));
        sprite.SetShadow(PaletteRgb(16, 57, 148), shadow, 2, 0);
        p->DrawSprite(dest, &sprite);
      }
    }
    desc.ReleaseFont();
  }

private:
  const char* text_;
};

// The window: a buffered backdrop root and its elements.
class ComposedWindow {
public:
  ComposedWindow() {
    root_.SetKey(BitmapKey(111, Reslib(), 0, nullptr), 5626);
    root_.SetBufferMode(2);
    Add(&caption_, MakeRect(16, 10, 420, 50));
    Add(&normal_, MakeRect(16, 70, 112, 94));
    Add(&pressed_, MakeRect(124, 70, 220, 94));
    Add(&focused_, MakeRect(232, 70, 328, 94));
    Add(&disabled_, MakeRect(340, 70, 436, 94));
    for (int i = 0; i < 4; ++i) {
      Add(&checks_[i], MakeRect(16 + 24 * i, 110, 29 + 24 * i, 123));
      Add(&radios_[i], MakeRect(120 + 24 * i, 110, 133 + 24 * i, 123));
    }
  }
  BackdropNode& Root() { return root_; }
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    ComposedWindow* self = reinterpret_cast<ComposedWindow*>(::GetWindowLongPtrA(h, GWLP_USERDATA));
    if (m == WM_PAINT && self != nullptr) {
      self->root_.Paint(h);
      return 0;
    }
    if (m == WM_ERASEBKGND) return 1;
    return ::DefWindowProcA(h, m, w, l);
  }
  HWND Create() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    wc.lpszClassName = "RenderComposedWindow";
    ::RegisterClassA(&wc);
    HWND h = ::CreateWindowExA(0, wc.lpszClassName, "Composed window",
                               WS_OVERLAPPEDWINDOW, 20, 20, 480, 200, nullptr, nullptr,
                               wc.hInstance, nullptr);
    ::SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    root_.SetWindow(h);
    RECT client;
    ::GetClientRect(h, &client);
    root_.SetRect(client);
    return h;
  }

private:
  void Add(ViewNode* n, const RECT& r) {
    root_.AddChild(n);
    n->SetRect(r);
  }
  BackdropNode root_;
  CaptionNode caption_{"Schedule C: Profit or Loss"};
  ButtonNode normal_{1, "Continue"}, pressed_{2, "Back"}, focused_{3, "Review"},
      disabled_{4, "Print"};
  GlyphNode checks_[4] = {{false, 1}, {false, 2}, {false, 3}, {false, 4}};
  GlyphNode radios_[4] = {{true, 1}, {true, 2}, {true, 3}, {true, 4}};
};

TEST(ComposedWindow, DrawsFromTheResourceLibrary) {
  ASSERT_NE(Reslib(), nullptr);
  ComposedWindow w;
  w.Root().SetRect(MakeRect(0, 0, 460, 140));
  w.Root().SetOrigin(-7, -3);
  render_test::Surface s(460, 140);
  w.Root().DrawInto(s.dc(), MakeRect(0, 0, 460, 140));
  // The backdrop continues from the origin: pixel (x, y) is tile pixel (x + 7, y + 3).
  BitmapKey backdrop(111, Reslib(), 0, nullptr);
  DibBitmap* tile = backdrop.GetDib();
  ASSERT_NE(tile, nullptr);
  for (int x : {0, 5, 60, 130, 455})
    EXPECT_EQ(s.At(x, 135),
              render_test::PaletteColourRgb(*tile->PixelAddress((x + 7) % 64, (135 + 3) % 64)))
        << x;
  backdrop.Release();
  // A button face and a glyph are there.
  EXPECT_EQ(s.At(16, 70), RGB(255, 255, 255));  // the normal face's light edge
  EXPECT_EQ(s.At(16 + 6, 110 + 6), RGB(255, 255, 255));  // the inside of a check box
  // The caption left smoothed ink: ramp colours between white and teal.
  int inkPixels = 0;
  for (int y = 10; y < 50; ++y)
    for (int x = 16; x < 300; ++x) inkPixels += s.At(x, y) == RGB(255, 255, 255);
  EXPECT_GT(inkPixels, 50);
  // Drawn again without changes: the backing bitmap is copied, nothing repainted.
  render_test::Surface again(460, 140);
  w.Root().DrawInto(again.dc(), MakeRect(0, 0, 460, 140));
  std::string where;
  EXPECT_TRUE(s.SameAs(again, &where)) << where;
}

TEST(BackdropNode, TilesRunOnAcrossNodes) {
  // A root and a nested child backdrop, drawn directly and through a backing
  // bitmap: every pixel is the tile pixel of its window position.
  BitmapKey key(111, Reslib(), 0, nullptr);
  DibBitmap* tile = key.GetDib();
  ASSERT_NE(tile, nullptr);
  for (int mode : {0, 2}) {
    BackdropNode root;
    root.SetKey(key);
    root.SetOrigin(-7, -3);
    root.SetRect(MakeRect(0, 0, 90, 70));
    ViewNode holder;
    holder.SetRect(MakeRect(10, 5, 80, 60));
    root.AddChild(&holder);
    BackdropNode inner;
    inner.SetKey(key);
    inner.SetOrigin(-7, -3);
    inner.SetRect(MakeRect(20, 10, 60, 40));
    inner.SetBufferMode(mode);
    holder.AddChild(&inner);
    render_test::Surface s(90, 70);
    root.DrawInto(s.dc(), MakeRect(0, 0, 90, 70));
    for (int y = 0; y < 70; y += 3)
      for (int x = 0; x < 90; x += 3)
        ASSERT_EQ(s.At(x, y),
                  render_test::PaletteColourRgb(*tile->PixelAddress((x + 7) % 64, (y + 3) % 64)))
            << "mode " << mode << " at " << x << "," << y;
    EXPECT_EQ(inner.IsTransparent(), 0);
  }
  key.Release();
  BackdropNode plain;
  plain.SetBackground(PaletteRgb(255, 232, 72));
  plain.SetRect(MakeRect(0, 0, 10, 10));
  render_test::Surface s(10, 10);
  plain.DrawInto(s.dc(), MakeRect(0, 0, 10, 10));
  EXPECT_EQ(s.At(5, 5), RGB(255, 232, 72));
  BackdropNode none;
  EXPECT_EQ(none.IsTransparent(), 1);
}

TEST(Screenshot, HoldsTheComposedWindowForTheCamera) {
  const char* ready = std::getenv("TD_SCREENSHOT_READY");
  const char* done = std::getenv("TD_SCREENSHOT_DONE");
  if (ready == nullptr || done == nullptr) GTEST_SKIP() << "only for framework/tests/screenshot.sh";
  ComposedWindow w;
  HWND h = w.Create();
  ASSERT_NE(h, nullptr);
  POINT origin;
  RECT outer;
  ::GetWindowRect(h, &outer);
  POINT corner = {outer.left, outer.top};
  ::ScreenToClient(h, &corner);
  origin = corner;
  w.Root().SetOrigin(origin.x, origin.y);
  ::ShowWindow(h, SW_SHOW);
  ::UpdateWindow(h);
  HANDLE f = ::CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  ::CloseHandle(f);
  for (int i = 0; i < 600 && ::GetFileAttributesA(done) == INVALID_FILE_ATTRIBUTES; ++i) {
    MSG m;
    while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&m);
    ::Sleep(100);
  }
  ::DestroyWindow(h);
}

}  // namespace
