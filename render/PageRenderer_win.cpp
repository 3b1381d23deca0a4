// The page views over the engine: screen renderer, page renderer, print target and guard.
#include "render/PageRenderer.h"

#include <algorithm>

#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "framework/App.h"
#include "framework/Wnd.h"
#include "render/DisplayMetrics.h"
#include "render/FontCache.h"
#include "render/DrawingOptions.h"
#include "resources/ResourceStatus.h"

namespace {
int g_stop = 0;
PrintCancelWindow* g_cancel = nullptr;
constexpr uint16_t kTextureBitmap = 10003;
constexpr uint16_t kPlaceholderText = 10547;
}  // namespace

// ---- ScreenPageRenderer -----------------------------------------------------

COLORREF ScreenPageRenderer::DefaultPageColour() {
  return GetProgramPalette() && DisplayMetrics::HasAtLeast256Colours() ? 0x02DEF7FF : 0xFFFFFF;
}

ScreenPageRenderer::ScreenPageRenderer(int use) : EnginePageRenderer(use), colour_(DefaultPageColour()) {
  StatusCode st = kStatusOk;
  HMODULE module = AfxGetResourceHandle();
  if (module && ::FindResourceA(module, MAKEINTRESOURCEA(kTextureBitmap), MAKEINTRESOURCEA(2))) {
    texture_ = new DeviceBitmap(&st, kTextureBitmap, module);
    if (texture_ && st != kStatusOk) {
      delete texture_;
      texture_ = nullptr;
    }
  }
}

ScreenPageRenderer::~ScreenPageRenderer() { delete texture_; }

int32_t ScreenPageRenderer::QueryValue(int16_t what, int16_t arg) {
  if (override_) return fixed_;
  return EnginePageRenderer::QueryValue(what, arg);
}

StatusCode ScreenPageRenderer::FillBackground(int16_t x, int16_t y, int16_t w, int16_t h) {
  HDC dc = Hdc();
  if (!dc) return kStatusNoDC;
  if ((colour_ & 0xFFFFFF) == 0xFFFFFF) {
    ::PatBlt(dc, x, y, w, h, WHITENESS);
    return kStatusOk;
  }
  ColourPalette* palette = GetProgramPalette();
  PaletteSelector selected(dc, palette);
  HBRUSH brush = ::CreateSolidBrush(colour_);
  HGDIOBJ old = ::SelectObject(dc, brush);
  ::PatBlt(dc, x, y, w, h, PATCOPY);
  ::SelectObject(dc, old);
  ::DeleteObject(brush);
  return kStatusOk;
}

StatusCode ScreenPageRenderer::DrawTexture(int16_t x, int16_t y) {
  if (!texture_ || !Hdc()) return kStatusOk;
  return texture_->DrawAt(Hdc(), x, y, 1, 0xFFFFFF);
}

StatusCode ScreenPageRenderer::PaintBackground(int16_t x, int16_t y, int16_t w, int16_t h) {
  StatusCode s = FillBackground(x, y, w, h);
  if (s != kStatusOk || !texture_) return s;
  // The texture tiles from the sheet's origin over the area.
  const int tw = texture_->GetWidth(), th = texture_->GetHeight();
  if (tw <= 0 || th <= 0) return kStatusOk;
  const int ox = PageToDeviceX(0), oy = PageToDeviceY(0);
  const int sx = ox + ((x - ox) / tw - (x < ox ? 1 : 0)) * tw;
  const int sy = oy + ((y - oy) / th - (y < oy ? 1 : 0)) * th;
  for (int ty = sy; ty < y + h; ty += th)
    for (int tx = sx; tx < x + w; tx += tw) DrawTexture(static_cast<int16_t>(tx), static_cast<int16_t>(ty));
  return kStatusOk;
}

StatusCode ScreenPageRenderer::DrawPlaceholder(const RECT& rect) {
  HDC dc = Hdc();
  if (!dc) return kStatusNoDC;
  char text[256] = "";
  ::LoadStringA(AfxGetResourceHandle(), kPlaceholderText, text, sizeof text);
  const int length = lstrlenA(text);
  const CodeField code = Code(51);
  int16_t width = 0, height = 0;
  MeasureText(code, 0, text, static_cast<uint16_t>(length), width);
  MeasureLine(code, 0, height);
  int x = rect.left, y = rect.top;
  if (width < rect.right - rect.left) x += (rect.right - rect.left - width) / 2;
  if (height < rect.bottom - rect.top) y += (rect.bottom - rect.top - height) / 2;
  FontSpec desc;
  HGDIOBJ old = SelectFont(code, 0, 0, &desc);
  COLORREF previous = ::SetTextColor(dc, DisplayMetrics::ButtonTextColour());
  ::ExtTextOutA(dc, x, y, ETO_CLIPPED, &rect, text, static_cast<UINT>(length), nullptr);
  ::SetTextColor(dc, previous);
  ReleaseFont(old, desc);
  return kStatusOk;
}

// ---- PageRenderer ---------------------------------------------------------

PageRenderer::PageRenderer(StatusCode* status, FormInstance* instance) : PageDrawing(status, instance, 0) {
  if (*status != kStatusOk) return;
  ScreenPageRenderer* r = new ScreenPageRenderer(EnginePageRenderer::kScreen);
  if (!r) {
    *status = kStatusNoMemory;
    return;
  }
  r->SetZoom(100);
  StatusCode st = kStatusOk;
  delete SetRenderer(&st, r, 1);
  if (st != kStatusOk) {
    SetRenderer(nullptr, nullptr, 0);
    delete r;
    *status = st;
    return;
  }
  screen_ = r;
}

StatusCode PageRenderer::DrawArea(int16_t l, int16_t t, int16_t r, int16_t b, CDC* dc) {
  if (!screen_) return kStatusNoLayout;
  DcScope scope(screen_, dc);
  screen_->SetUpdateRect(l, t, static_cast<int16_t>(r - l), static_cast<int16_t>(b - t));
  if (!Layout()) {
    StatusCode s = screen_->FillBackground(l, t, static_cast<int16_t>(r - l), static_cast<int16_t>(b - t));
    RECT rect = {l, t, r, b};
    return s != kStatusOk ? s : screen_->DrawPlaceholder(rect);
  }
  return DrawRect(l, t, r, b, 0, 1);
}

StatusCode PageRenderer::DrawAreaWhole(int16_t l, int16_t t, int16_t r, int16_t b, CDC* dc) {
  if (!screen_) return kStatusNoLayout;
  DcScope scope(screen_, dc);
  screen_->OpenPass();
  StatusCode s = DrawRect(l, t, r, b, 1, 0);
  screen_->ClosePass();
  return s;
}

StatusCode PageRenderer::DrawField(uint16_t field, uint16_t sub, CDC* dc) {
  if (!screen_ || !Shape()) return kStatusNoLayout;
  DcScope scope(screen_, dc);
  screen_->OpenPass();
  Shape()->LockTables();
  StatusCode s = kStatusOk;
  const FieldEntry* e = Shape()->Entry(field);
  int16_t x = 0, y = 0, w = 0, h = 0;
  if (e && e->code == 3) {
    // An option: the union of its group's cells, head and options.
    uint16_t head = field;
    while (head > 1 && Shape()->Entry(head) && Shape()->Entry(head)->code == 3) --head;
    const FieldEntry* he = Shape()->Entry(head);
    if (!he) {
      s = kStatusResNoField;
    } else {
      RECT u = {0, 0, 0, 0};
      bool any = false;
      const uint16_t first = (he->code == 1 || he->code == 2) ? head : static_cast<uint16_t>(head + 1);
      for (uint16_t n = first; n <= Shape()->FieldCount(); ++n) {
        if (n != head && (!Shape()->Entry(n) || Shape()->Entry(n)->code != 3)) break;
        int16_t cx, cy, cw, ch;
        if (PageDrawing::GetFieldRect(n, sub, cx, cy, cw, ch) != kStatusOk) continue;
        RECT c = {cx, cy, cx + cw, cy + ch};
        if (!any) u = c;
        else ::UnionRect(&u, &u, &c);
        any = true;
      }
      if (any)
        s = DrawRect(static_cast<int16_t>(u.left), static_cast<int16_t>(u.top), static_cast<int16_t>(u.right),
                     static_cast<int16_t>(u.bottom), 1, 0);
    }
  } else if ((s = PageDrawing::GetFieldRect(field, sub, x, y, w, h)) == kStatusOk) {
    s = DrawRect(x, y, static_cast<int16_t>(x + w), static_cast<int16_t>(y + h), 1, 1);
  }
  Shape()->UnlockTables();
  screen_->ClosePass();
  return s;
}

StatusCode PageRenderer::SetMargins(int16_t l, int16_t t, int16_t r, int16_t b, CDC* dc) {
  int16_t x = 0, y = 0;
  GetOrigin(dc, x, y);
  x = static_cast<int16_t>(x + left_ - l);
  y = static_cast<int16_t>(y + top_ - t);
  left_ = l;
  top_ = t;
  right_ = r;
  bottom_ = b;
  return SetOrigin(dc, x, y);
}

void PageRenderer::GetMargins(int16_t& l, int16_t& r, int16_t& t, int16_t& b) const {
  l = left_;
  r = right_;
  t = top_;
  b = bottom_;
}

StatusCode PageRenderer::HitTest(int16_t x, int16_t y, CDC* dc, uint16_t& field, uint16_t& sub) {
  DcScope scope(screen_, dc);
  return PageDrawing::HitTest(x, y, field, sub);
}

StatusCode PageRenderer::GetFieldRect(uint16_t field, uint16_t sub, CDC* dc, int16_t& x, int16_t& y,
                                      int16_t& w, int16_t& h) {
  DcScope scope(screen_, dc);
  return PageDrawing::GetFieldRect(field, sub, x, y, w, h);
}

StatusCode PageRenderer::GetPageSize(CDC* dc, int16_t& w, int16_t& h) {
  DcScope scope(screen_, dc);
  StatusCode s = PageDrawing::GetPageSize(w, h);
  w = static_cast<int16_t>(w + left_ + right_);
  h = static_cast<int16_t>(h + top_ + bottom_);
  return s;
}

StatusCode PageRenderer::GetPageSizeAtZoom(uint16_t zoom, CDC* dc, int16_t& w, int16_t& h) {
  if (!screen_) return kStatusNoLayout;
  DcScope scope(screen_, dc);
  const uint16_t kept = screen_->GetZoom();
  StatusCode s = screen_->SetZoom(zoom);
  if (s == kStatusOk) s = GetPageSize(dc, w, h);
  StatusCode back = screen_->SetZoom(kept);
  return s != kStatusOk ? s : back;
}

uint16_t PageRenderer::GetZoom(CDC*) { return screen_ ? screen_->GetZoom() : 100; }

StatusCode PageRenderer::SetZoom(CDC* dc, uint16_t zoom) {
  if (!screen_) return kStatusNoLayout;
  DcScope scope(screen_, dc);
  return screen_->SetZoom(zoom);
}

StatusCode PageRenderer::SetOrigin(CDC* dc, int16_t x, int16_t y) {
  if (!screen_) return kStatusNoLayout;
  DcScope scope(screen_, dc);
  return screen_->SetOrigin(x, y);
}

StatusCode PageRenderer::GetOrigin(CDC*, int16_t& x, int16_t& y) {
  x = y = 0;
  if (!screen_) return kStatusNoLayout;
  screen_->GetOrigin(x, y);
  return kStatusOk;
}

StatusCode PageRenderer::GetUnitSize(CDC* dc, int16_t& dx, int16_t& dy) {
  if (!screen_) return kStatusNoLayout;
  DcScope scope(screen_, dc);
  int16_t x0, y0, x1, y1;
  screen_->PageToDevice(0, 0, x0, y0);
  screen_->PageToDevice(1, 1, x1, y1);
  dx = static_cast<int16_t>(x1 - x0);
  dy = static_cast<int16_t>(y1 - y0);
  return kStatusOk;
}

void PageRenderer::SetPageColour(COLORREF colour) {
  if (screen_) screen_->SetPageColour(colour);
}

COLORREF PageRenderer::GetPageColour() const { return screen_ ? screen_->GetPageColour() : 0xFFFFFF; }

int32_t PageRenderer::RendererCall(int16_t a, int16_t b) { return screen_ ? screen_->QueryValue(a, b) : 0; }

// ---- PrintPageTarget --------------------------------------------------------

PrintPageTarget* PrintTargetFactory::MakeTarget(StatusCode* status) {
  *status = kStatusOk;
  return new PrintPageTarget(this);
}

PrintAbortGuard* PrintTargetFactory::MakeGuard(StatusCode* status) {
  *status = kStatusOk;
  return new PrintAbortGuard(this);
}

PrintPageTarget::PrintPageTarget(PrintTargetFactory* factory) : EnginePageRenderer(kPrint), factory_(factory) {}

PrintPageTarget::~PrintPageTarget() { delete guard_; }

StatusCode PrintPageTarget::BeginDocument(const char* name, int32_t value) {
  delete guard_;
  guard_ = nullptr;
  StatusCode st = kStatusOk;
  if (factory_) {
    guard_ = factory_->MakeGuard(&st);
    if (!guard_) return st != kStatusOk ? st : StatusCode(kStatusNoMemory);
    st = guard_->Begin(this);
    if (st != kStatusOk) return st;
    if (PrintCancelWindow* window = PrintAbortGuard::OpenCancelWindow()) {
      window->ShowDocument(name);
      window->ShowPage(1);
    }
  }
  return EnginePageRenderer::BeginDocument(name, value);
}

StatusCode PrintPageTarget::EndDocument() {
  StatusCode s = EnginePageRenderer::EndDocument();
  delete guard_;
  guard_ = nullptr;
  return s;
}

StatusCode PrintPageTarget::AbortDocument() {
  delete guard_;
  guard_ = nullptr;
  StatusCode s = ClosePage();
  if (s != kStatusOk) return s;
  return CloseDocument(1);
}

int PrintPageTarget::IsStopped() {
  if (PrintCancelWindow* window = PrintAbortGuard::OpenCancelWindow()) window->ShowPage(PagesOutput() + 1);
  PrintAbortGuard::AbortProc(Hdc(), 0);
  return PrintAbortGuard::IsStopRequested();
}

void PrintPageTarget::Shift(int16_t& x, int16_t& y) const {
  int16_t ox, oy;
  GetDrawOrigin(ox, oy);
  x = static_cast<int16_t>(x + ox);
  y = static_cast<int16_t>(y + oy);
}

StatusCode PrintPageTarget::BaseDrawLine(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t kind) {
  return EnginePageRenderer::DrawLine(x, y, w, h, kind);
}
StatusCode PrintPageTarget::BaseDrawTextRun(int16_t x, int16_t y, const TextRun& run) {
  return EnginePageRenderer::DrawTextRun(x, y, run);
}
StatusCode PrintPageTarget::BaseDrawFieldText(int16_t x, int16_t y, const FieldText& text) {
  return EnginePageRenderer::DrawFieldText(x, y, text);
}

StatusCode PrintPageTarget::DrawLine(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t kind) {
  Shift(x, y);
  return BaseDrawLine(x, y, w, h, kind);
}
StatusCode PrintPageTarget::DrawFrame(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t kind) {
  Shift(x, y);
  return EnginePageRenderer::DrawFrame(x, y, w, h, kind);
}
StatusCode PrintPageTarget::FillArea(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t shade) {
  Shift(x, y);
  return EnginePageRenderer::FillArea(x, y, w, h, shade);
}
StatusCode PrintPageTarget::DrawComb(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t cells, uint8_t kind) {
  Shift(x, y);
  return EnginePageRenderer::DrawComb(x, y, w, h, cells, kind);
}
StatusCode PrintPageTarget::DrawCheckBox(int16_t x, int16_t y, int16_t size, uint8_t checked) {
  Shift(x, y);
  return EnginePageRenderer::DrawCheckBox(x, y, size, checked);
}
StatusCode PrintPageTarget::DrawPushButton(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t state) {
  Shift(x, y);
  return EnginePageRenderer::DrawPushButton(x, y, w, h, state);
}
StatusCode PrintPageTarget::DrawBitmap(int16_t x, int16_t y, uint16_t id) {
  Shift(x, y);
  return EnginePageRenderer::DrawBitmap(x, y, id);
}

StatusCode PrintPageTarget::DrawTextRun(int16_t x, int16_t y, const TextRun& run) {
  Shift(x, y);
  textMode_ = 1;
  StatusCode s = BaseDrawTextRun(x, y, run);
  textMode_ = 0;
  return s;
}

StatusCode PrintPageTarget::DrawFieldText(int16_t x, int16_t y, const FieldText& text) {
  Shift(x, y);
  textMode_ = text.kind == 7 || text.kind == 22 ? 2 : 3;
  StatusCode s = BaseDrawFieldText(x, y, text);
  textMode_ = 0;
  return s;
}

StatusCode PrintPageTarget::FitText(TextFit& fit) {
  StatusCode s = EnginePageRenderer::FitText(fit);
  if (shrinkLimit_ > 0 && (textMode_ == 2 || textMode_ == 3)) {
    const int16_t min = PointsToDeviceY(shrinkLimit_);
    const int16_t size = PointsToDeviceY(ProgramFontCodes().GetPointSize(fit.font.GetCode()));
    if (size > min && size - fit.shrink < min) {
      fit.shrink = static_cast<int16_t>(size - min);
      int16_t height = 0;
      MeasureLine(fit.font, fit.shrink, height);
      MeasureText(fit.font, fit.shrink, fit.text, fit.length, fit.textWidth);
    }
  }
  if (textMode_ == 2 && fit.text) {
    const uint8_t* r = ProgramFontCodes().Record(fit.font.GetCode());
    const char breakChar = static_cast<char>(r ? r[5] : ' ');
    while (fit.length > 0 && fit.textWidth > fit.width) {
      if (fit.text[fit.length - 1] == breakChar && fit.breaks > 0) --fit.breaks;
      --fit.length;
      MeasureText(fit.font, fit.shrink, fit.text, fit.length, fit.textWidth);
    }
  }
  return s;
}

// ---- PrintAbortGuard ------------------------------------------------------

PrintAbortGuard::PrintAbortGuard(PrintTargetFactory* factory) : factory_(factory) {}

StatusCode PrintAbortGuard::Begin(PrintPageTarget* target) {
  began_ = true;
  CWnd* main = AfxGetMainWnd();
  HWND hwnd = main ? main->GetSafeHwnd() : nullptr;
  wasEnabled_ = hwnd && ::IsWindowEnabled(hwnd) ? 1 : 0;
  if (hwnd && wasEnabled_) ::EnableWindow(hwnd, FALSE);
  g_stop = 0;
  if (target && target->Hdc()) InstallAbortProc(target->Hdc());
  StatusCode st = kStatusOk;
  PrintCancelWindow* window = factory_ ? factory_->MakeCancelWindow(&st) : nullptr;
  if (!window) return st;
  if (!window->CreateModeless(hwnd)) {
    delete window;
    return kStatusNoCancelWindow;
  }
  g_cancel = window;
  return kStatusOk;
}

PrintAbortGuard::~PrintAbortGuard() {
  if (began_) {
    CWnd* main = AfxGetMainWnd();
    HWND hwnd = main ? main->GetSafeHwnd() : nullptr;
    if (hwnd && wasEnabled_) ::EnableWindow(hwnd, TRUE);
  }
  if (g_cancel) {
    g_cancel->Destroy();
    delete g_cancel;
    g_cancel = nullptr;
  }
}

StatusCode PrintAbortGuard::InstallAbortProc(HDC dc) {
  return ::SetAbortProc(dc, &PrintAbortGuard::AbortProc) > 0 ? StatusCode(kStatusOk) : StatusCode(kStatusDocFailed);
}

BOOL CALLBACK PrintAbortGuard::AbortProc(HDC, int) {
  MSG msg;
  while (!g_stop && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (g_cancel && g_cancel->Handle() && ::IsDialogMessageA(g_cancel->Handle(), &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return !g_stop;
}

int PrintAbortGuard::IsStopRequested() { return g_stop; }
void PrintAbortGuard::SetStopRequested(int value) { g_stop = value; }
PrintCancelWindow* PrintAbortGuard::OpenCancelWindow() { return g_cancel; }
