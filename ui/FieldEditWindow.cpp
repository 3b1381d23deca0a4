/*
 * Shows one form instance's page in a window and handles its zoom, margins, scrolling and
 * painting. A PageRenderer owned by the window does the drawing and keeps the zoom and the origin,
 * the page point shown at the window's top left corner. Margins and window size feed FitZoom, the
 * zoom sets the page size, and UpdateScrollBars turns that into ranges and steps, so changes have
 * to run in that order. Scroll positions and the renderer's origin have to move together:
 * UpdateScrollBars and ScrollTo shift both by the same amount.
 */
#include "ui/FieldEditWindow.h"

#include <algorithm>

#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "framework/App.h"
#include "kit/ShellHost.h"
#include "render/PageRenderer.h"

IMPLEMENT_DYNAMIC(FieldEditWindow, FormBoundWindow)

BEGIN_MESSAGE_MAP(FieldEditWindow, FormBoundWindow)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_KEYDOWN()
  ON_MESSAGE(kMsgFormInstanceDone, OnFormInstanceDone)
END_MESSAGE_MAP()

namespace {

int32_t g_shareMode = 1;

// A client DC of the window for one renderer call; Ok() is false when none
// could be had.
class ClientDc {
 public:
  explicit ClientDc(CWnd* window) : dc_(window) {}
  bool Ok() const { return dc_.GetSafeHdc() != nullptr; }
  CDC* Dc() { return &dc_; }

 private:
  CClientDC dc_;
};

}  // namespace

int32_t GetShareMode() { return g_shareMode; }

// The mode is stored before the broadcast, so that a window handling the message already finds the
// new value.
void SetShareMode(int32_t mode) {
  g_shareMode = mode;
  if (mode == 1) GetShellHost().PostBroadcast(kMsgFormInstanceDone, 0, 0);
}

// ---- Life ---------------------------------------------------------------

FieldEditWindow::FieldEditWindow(StatusCode* status, DocumentObject* document, FormInstance* instance,
                                 const FieldEditOptions& options)
    : FormBoundWindow(document, instance), hBar_(options.horizontalBar), vBar_(options.verticalBar),
      fitWidth_(options.fitWidth), margins_(options.margins), marginsShown_(options.marginsShown),
      autoFit_(options.autoFit), backBuffer_(options.backBuffer) {
  // The status is read as well as written: a failure from an earlier step stops the construction
  // here. After any of the early returns the object has no renderer and is not registered.
  if (*status != kStatusOk) return;
  if (instance == nullptr) {
    *status = kStatusViewBadValue;
    return;
  }
  // OnFormInstanceDone compares this pointer with the library of the instance a message names.
  library_ = instance->GetDocument() != nullptr ? instance->GetDocument()->GetFormLibrary() : nullptr;
  renderer_ = CreatePageRenderer();
  if (renderer_ == nullptr) {
    *status = kStatusNoMemory;
    return;
  }
  GetShellHost().RegisterWindow(this);
  // Set only after registration, so the destructor doesn't unregister a window whose construction
  // stopped early.
  registered_ = true;
}

FieldEditWindow::~FieldEditWindow() {
  // The window goes while the renderer is still there, so no message it
  // gets on the way out reaches a half-destroyed view.
  if (m_hWnd != nullptr) DestroyWindow();
  delete renderer_;
  renderer_ = nullptr;
  if (registered_) GetShellHost().UnregisterWindow(this);
}

// The caller gets ownership of the renderer, or null.
PageRenderer* FieldEditWindow::CreatePageRenderer() {
  StatusCode st = kStatusOk;
  PageRenderer* renderer = new PageRenderer(&st, GetFormInstance());  // null when out of memory
  if (renderer == nullptr) return nullptr;
  // The constructor reports failure through the status and still leaves an object behind, which
  // has to be deleted here.
  if (st != kStatusOk) {
    delete renderer;
    return nullptr;
  }
  return renderer;
}

BOOL FieldEditWindow::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                             CWnd* pParentWnd, UINT nID, void* pContext) {
  // A size change redraws the whole page: the zoom follows the width.
  if (lpszClassName == nullptr)
    lpszClassName = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
  if (!FormBoundWindow::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext)) return FALSE;
  // The window can be gone again by the time the base call returns, so the handle is checked as
  // well.
  return m_hWnd != nullptr;
}

// Margins come first because FitZoom subtracts them from the room it has, and the scroll bars last
// because they measure the page at the new zoom. The first failure skips the rest.
StatusCode FieldEditWindow::Initialize(UINT type, int cx, int cy) {
  StatusCode st = FormBoundWindow::Initialize(type, cx, cy);
  if (st == kStatusOk && marginsShown_) st = ApplyMargins(0);
  if (st == kStatusOk) st = FitZoom();
  if (st == kStatusOk) UpdateScrollBars();
  return st;
}

// RDW_UPDATENOW makes the painting happen before the call returns.
void FieldEditWindow::FullRedraw() {
  if (m_hWnd != nullptr) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---- Zoom and margins ---------------------------------------------------

StatusCode FieldEditWindow::RefitChanged(int redraw) {
  if (m_hWnd == nullptr) return kStatusOk;
  int changed = 0;
  StatusCode st = FitZoom(&changed);
  if (st != kStatusOk) return st;
  // When the zoom came out the same, the page size has not changed, so neither scroll bars nor
  // picture need work.
  if (changed) {
    UpdateScrollBars();
    if (redraw) FullRedraw();
  }
  return kStatusOk;
}

StatusCode FieldEditWindow::FitWidth(uint16_t percent, int redraw) {
  // After FitPage the width may already be 100 while the height still limits the zoom, so an equal
  // percentage alone is no reason to stop.
  if (percent == fitWidth_ && fitHeight_ == 0) return kStatusOk;
  fitWidth_ = percent;
  fitHeight_ = 0;
  return RefitChanged(redraw);
}

StatusCode FieldEditWindow::FitPage(int redraw) {
  if (fitHeight_ == 100) return kStatusOk;
  // With both at 100, FitZoom takes the smaller of the two zooms and the whole page fits.
  fitWidth_ = 100;
  fitHeight_ = 100;
  return RefitChanged(redraw);
}

// Stores the flag without fitting anything now; the next size or margin change acts on it.
void FieldEditWindow::SetAutoFit(int32_t flag, int redraw) {
  if (flag == autoFit_) return;
  autoFit_ = flag;
  if (redraw && m_hWnd != nullptr) FullRedraw();
}

StatusCode FieldEditWindow::RefitAfterMargins(int redraw) {
  // Without automatic fitting the zoom stays, and only the scroll bars adapt to the new margins.
  if (autoFit_) {
    const StatusCode st = FitZoom();
    if (st != kStatusOk) return st;
  }
  UpdateScrollBars();
  if (redraw && m_hWnd != nullptr) FullRedraw();
  return kStatusOk;
}

StatusCode FieldEditWindow::ShowMargins(int32_t on, int redraw) {
  // ApplyMargins stores 1 or 0 in marginsShown_, so pass exactly those values for the comparison
  // to hold.
  if (on == marginsShown_) return kStatusOk;
  StatusCode st = ApplyMargins(on ? 0 : 1);
  if (st != kStatusOk) return st;
  return RefitAfterMargins(redraw);
}

StatusCode FieldEditWindow::SetMargins(const RECT& margins, int redraw) {
  if (::EqualRect(&margins, &margins_)) return kStatusOk;
  // While the margins are hidden the call changes nothing and still answers kStatusOk; show them
  // first to set new ones.
  if (!marginsShown_) return kStatusOk;
  StatusCode st = ApplyMargins(2, &margins);
  if (st != kStatusOk) return st;
  return RefitAfterMargins(redraw);
}

void FieldEditWindow::SetPageColour(COLORREF colour) {
  if (renderer_ != nullptr) renderer_->SetPageColour(colour);
}

COLORREF FieldEditWindow::GetPageColour() const {
  return renderer_ != nullptr ? renderer_->GetPageColour() : RGB(255, 255, 255);
}

// Mode 0 shows the stored margins, 1 hides them and 2 replaces them while they are shown. Hiding
// leaves margins_ alone, so mode 0 can bring the same values back. The renderer takes 16-bit
// values.
StatusCode FieldEditWindow::ApplyMargins(int mode, const RECT* margins) {
  if (mode < 0 || mode > 2) return kStatusViewBadValue;
  if (mode == 2 && (!marginsShown_ || margins == nullptr)) return kStatusViewBadValue;
  ClientDc dc(this);
  if (!dc.Ok()) return kStatusNoClientDC;
  StatusCode st = kStatusOk;
  switch (mode) {
    case 0:
      st = renderer_->SetMargins(static_cast<int16_t>(margins_.left), static_cast<int16_t>(margins_.top),
                                 static_cast<int16_t>(margins_.right), static_cast<int16_t>(margins_.bottom), dc.Dc());
      marginsShown_ = 1;
      break;
    case 1:
      st = renderer_->SetMargins(0, 0, 0, 0, dc.Dc());
      marginsShown_ = 0;
      break;
    default:
      st = renderer_->SetMargins(static_cast<int16_t>(margins->left), static_cast<int16_t>(margins->top),
                                 static_cast<int16_t>(margins->right), static_cast<int16_t>(margins->bottom), dc.Dc());
      margins_ = *margins;
      break;
  }
  return st;
}

// Chooses the zoom, in percent, at which the page fills the wanted share of the room. A page 800
// wide and 1000 high at zoom 100, in a room of 600 by 500, gives 75 by width; with fitHeight_ at
// 100 the height gives 50, and the smaller one wins.
StatusCode FieldEditWindow::FitZoom(int* changed) {
  if (changed != nullptr) *changed = 0;
  SIZE avail;
  GetAvailableSize(avail);
  // A window without room, such as one not yet sized, keeps its zoom, and this is not an error.
  if (avail.cx <= 0 || avail.cy <= 0) return kStatusOk;
  ClientDc dc(this);
  if (!dc.Ok()) return kStatusNoClientDC;
  int16_t w = 0, h = 0;
  // Measured at zoom 100, so the result doesn't depend on the zoom now in force.
  StatusCode st = renderer_->GetPageSizeAtZoom(100, dc.Dc(), w, h);
  if (st != kStatusOk) return st;
  if (w <= 0 || h <= 0) return kStatusOk;
  // The cast drops the fraction, 87.5 becoming 87, which keeps the page from coming out wider than
  // the room.
  uint16_t zoom = static_cast<uint16_t>(static_cast<double>(fitWidth_) * avail.cx / w);
  if (fitHeight_ > 0) {
    const uint16_t zoomH = static_cast<uint16_t>(static_cast<double>(fitHeight_) * avail.cy / h);
    if (zoomH < zoom) zoom = zoomH;
  }
  const uint16_t current = renderer_->GetZoom(dc.Dc());
  if (current == zoom) return kStatusOk;
  if (renderer_->SetZoom(dc.Dc(), zoom) == kStatusOk) {
    if (changed != nullptr) *changed = 1;
    return kStatusOk;
  }
  // If the renderer refuses the new zoom, the former one is put back. The answer is then the
  // status of that second call, and changed stays 0.
  return renderer_->SetZoom(dc.Dc(), current);
}

// ---- Geometry -----------------------------------------------------------

StatusCode FieldEditWindow::GetPageSize(SIZE& size) {
  ClientDc dc(this);
  if (!dc.Ok()) return kStatusNoClientDC;
  int16_t w = 0, h = 0;
  StatusCode st = renderer_->GetPageSize(dc.Dc(), w, h);
  if (st == kStatusOk) size = {w, h};
  return st;
}

// Margins wider than the window make the result negative, so callers have to test it before
// dividing or fitting.
void FieldEditWindow::GetAvailableSize(SIZE& size) {
  RECT client = {0, 0, 0, 0};
  if (m_hWnd != nullptr) GetClientRect(&client);
  size.cx = client.right - client.left;
  size.cy = client.bottom - client.top;
  if (marginsShown_) {
    size.cx -= margins_.left + margins_.right;
    size.cy -= margins_.top + margins_.bottom;
  }
}

StatusCode FieldEditWindow::GetFieldRect(RECT& rect, uint16_t field, uint16_t sub) {
  ClientDc dc(this);
  if (!dc.Ok()) return kStatusNoClientDC;
  int16_t x = 0, y = 0, w = 0, h = 0;
  StatusCode st = renderer_->GetFieldRect(field, sub, dc.Dc(), x, y, w, h);
  if (st != kStatusOk) return st;
  // The renderer's rectangle is relative to the window. With an origin of 50, a field at x -20
  // lies at 30 on the page.
  int16_t ox = 0, oy = 0;
  renderer_->GetOrigin(dc.Dc(), ox, oy);
  rect = {x, y, x + w, y + h};
  // Back to the page's own place: the scroll and margin origin undone.
  ::OffsetRect(&rect, ox, oy);
  return kStatusOk;
}

StatusCode FieldEditWindow::HitTest(uint16_t& field, uint16_t& sub, int x, int y) {
  ClientDc dc(this);
  if (!dc.Ok()) return kStatusNoClientDC;
  return renderer_->HitTest(static_cast<int16_t>(x), static_cast<int16_t>(y), dc.Dc(), field, sub);
}

int FieldEditWindow::IsFieldInRect(uint16_t field, uint16_t sub, const RECT& rect) {
  ClientDc dc(this);
  if (!dc.Ok()) return 0;
  int16_t x = 0, y = 0, w = 0, h = 0;
  if (renderer_->GetFieldRect(field, sub, dc.Dc(), x, y, w, h) != kStatusOk) return 0;
  // The whole field has to lie inside, and touching the right or bottom edge counts as outside: x
  // 90 with width 10 fails against a right edge of 100. The rectangle is in window coordinates,
  // with no origin added.
  return x >= rect.left && y >= rect.top && x + w < rect.right && y + h < rect.bottom ? 1 : 0;
}

int FieldEditWindow::IsFieldVisible(uint16_t field, uint16_t sub) {
  RECT client = {0, 0, 0, 0};
  if (m_hWnd != nullptr) GetClientRect(&client);
  return IsFieldInRect(field, sub, client);
}

// Margins count as negative scrolling: an unscrolled page with a left margin of 10 gives x -10.
void FieldEditWindow::GetScrollPosition(POINT& point) {
  point.x = hBar_ && m_hWnd != nullptr ? GetScrollPos(SB_HORZ) : 0;
  point.y = vBar_ && m_hWnd != nullptr ? GetScrollPos(SB_VERT) : 0;
  if (marginsShown_) {
    point.x -= margins_.left;
    point.y -= margins_.top;
  }
}

int FieldEditWindow::IsTableField(uint16_t field, uint16_t sub) {
  return renderer_ != nullptr ? renderer_->IsTableField(field, sub) : 0;
}

// Refreshes the page size and scroll steps kept in the members. Scroll and ScrollFieldIntoView use
// them without measuring again, so after a change of zoom they are stale until UpdateScrollBars
// has run.
StatusCode FieldEditWindow::MeasurePage() {
  ClientDc dc(this);
  if (!dc.Ok()) return kStatusNoClientDC;
  int16_t w = 0, h = 0;
  StatusCode st = renderer_->GetPageSize(dc.Dc(), w, h);
  if (st != kStatusOk) return st;
  pageW_ = w;
  pageH_ = h;
  int16_t dx = 0, dy = 0;
  renderer_->GetUnitSize(dc.Dc(), dx, dy);
  lineStepX_ = dx;
  lineStepY_ = dy;
  RECT client = {0, 0, 0, 0};
  GetClientRect(&client);
  auto pageStep = [](int32_t extent, int32_t line) -> int32_t {
    if (line == 0) return 0;
    // A page step is the whole lines that fit, less one that stays in sight: extent 105 with lines
    // of 10 gives 90. An extent of 15 would give 0, so one line is the least. The test for 0 above
    // prevents a division by zero.
    return std::max((extent / line) * line - line, line);
  };
  pageStepX_ = pageStep(client.right - client.left, lineStepX_);
  pageStepY_ = pageStep(client.bottom - client.top, lineStepY_);
  return kStatusOk;
}

// ---- Drawing ------------------------------------------------------------

StatusCode FieldEditWindow::DrawPage(const RECT& rect, CDC* dc, int whole) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  CDC bufferDc;
  // If the buffer can't be prepared, the page is drawn straight to the given DC.
  bool buffered = backBuffer_ && buffer_.Prepare(dc->GetSafeHdc(), w, h) == kStatusOk;
  RECT draw = rect;
  CDC* target = dc;
  int16_t ox = 0, oy = 0;
  if (buffered) {
    draw = {0, 0, w, h};
    bufferDc.Attach(buffer_.DC());
    target = &bufferDc;
    renderer_->GetOrigin(target, ox, oy);
    // The buffer starts at 0,0 but stands for the part of the window at rect, so the origin moves
    // by that much. For a rectangle at 100,50 and an origin of 0,30 it becomes 100,80.
    renderer_->SetOrigin(target, static_cast<int16_t>(rect.left + ox), static_cast<int16_t>(rect.top + oy));
    // A whole draw starts from the pixels already on the destination.
    if (whole) buffer_.CopyIn(dc->GetSafeHdc(), rect, 0, 0);
  }
  const int16_t l = static_cast<int16_t>(draw.left), t = static_cast<int16_t>(draw.top);
  const int16_t r = static_cast<int16_t>(draw.right), b = static_cast<int16_t>(draw.bottom);
  StatusCode st = whole ? renderer_->DrawAreaWhole(l, t, r, b, target) : renderer_->DrawArea(l, t, r, b, target);
  if (buffered) {
    const RECT source = {0, 0, w, h};
    buffer_.CopyOut(dc->GetSafeHdc(), rect.left, rect.top, source);
    // The renderer's origin outlives this call, so the shift made for the buffer has to be undone
    // even when drawing failed.
    renderer_->SetOrigin(target, ox, oy);
    // The DC belongs to buffer_; left attached, it would be deleted by the destructor of bufferDc.
    bufferDc.Detach();
  }
  return st;
}

// Draws the full client area into the given DC whatever part needs painting, then the overlay on
// top.
StatusCode FieldEditWindow::DrawClient(CDC* dc) {
  RECT client = {0, 0, 0, 0};
  GetClientRect(&client);
  if (client.right - client.left <= 0 || client.bottom - client.top <= 0) return kStatusOk;
  StatusCode st = DrawPage(client, dc, 1);
  DrawOverlay(dc);
  return st;
}

StatusCode FieldEditWindow::DrawField(uint16_t field, uint16_t sub, CDC* dc) {
  return renderer_->DrawField(field, sub, dc);
}

// Draws nothing here. It is called after the page, so anything painted in it lies on top.
void FieldEditWindow::DrawOverlay(CDC*) {}

void FieldEditWindow::RedrawOverlay() {
  ClientDc dc(this);
  if (dc.Ok()) DrawOverlay(dc.Dc());
}

// ---- Scrolling ----------------------------------------------------------

void FieldEditWindow::UpdateScrollBars() {
  // Showing or hiding a bar changes the client area, which can send a size message, and OnSize
  // calls this method again. The guard stops that nested call.
  if (scrollGuard_ || m_hWnd == nullptr || renderer_ == nullptr) return;
  if (!hBar_ && !vBar_) {
    EnableScrollBarCtrl(SB_BOTH, FALSE);
    return;
  }
  // Every path from here has to reach the reset at the end; a return in between would block all
  // later updates.
  scrollGuard_ = 1;
  // The old positions and ranges are read before anything is reset, because the new positions are
  // worked out from them.
  const int oldX = hBar_ ? GetScrollPos(SB_HORZ) : 0;
  const int oldY = vBar_ ? GetScrollPos(SB_VERT) : 0;
  int oldMinX = 0, oldMaxX = 0, oldMinY = 0, oldMaxY = 0;
  GetScrollRange(SB_HORZ, &oldMinX, &oldMaxX);
  GetScrollRange(SB_VERT, &oldMinY, &oldMaxY);
  // These only tell whether a page had been measured before; the proportion comes from the old
  // scroll ranges.
  const int32_t oldW = pageW_, oldH = pageH_;
  MeasurePage();
  RECT client = {0, 0, 0, 0};
  GetClientRect(&client);
  const bool needH = hBar_ && client.right - client.left < pageW_;
  const bool needV = vBar_ && client.bottom - client.top < pageH_;
  SetScrollPos(SB_HORZ, 0, FALSE);
  SetScrollPos(SB_VERT, 0, FALSE);
  EnableScrollBarCtrl(SB_HORZ, needH);
  EnableScrollBarCtrl(SB_VERT, needV);
  // The range ends one page step before the page does. A page of 1000 in a client width of 405
  // with lines of 10 has a step of 390 and a range of 610, so the last position still shows the
  // page's right edge.
  const int rangeH = std::max(pageW_ - pageStepX_, 0);
  const int rangeV = std::max(pageH_ - pageStepY_, 0);
  if (needH) SetScrollRange(SB_HORZ, 0, rangeH, FALSE);
  if (needV) SetScrollRange(SB_VERT, 0, rangeV, FALSE);
  // A page that grows keeps its position in proportion to the new range.
  int x = 0, y = 0;
  // Position 50 in an old range of 200 becomes 100 in a new range of 400. An axis that no longer
  // needs a bar goes back to 0.
  if (needH && oldX > 0 && oldW > 0 && oldMaxX - oldMinX > 0)
    x = static_cast<int>(rangeH * (static_cast<float>(oldX) / static_cast<float>(oldMaxX - oldMinX)));
  if (needV && oldY > 0 && oldH > 0 && oldMaxY - oldMinY > 0)
    y = static_cast<int>(rangeV * (static_cast<float>(oldY) / static_cast<float>(oldMaxY - oldMinY)));
  SetScrollPos(SB_HORZ, x, FALSE);
  SetScrollPos(SB_VERT, y, FALSE);
  ClientDc dc(this);
  if (dc.Ok()) {
    int16_t ox = 0, oy = 0;
    renderer_->GetOrigin(dc.Dc(), ox, oy);
    // The origin is moved by the difference and not set to the position, so the part of it that
    // comes from the margins is kept.
    ox = static_cast<int16_t>(ox + (x - oldX));
    oy = static_cast<int16_t>(oy + (y - oldY));
    renderer_->SetOrigin(dc.Dc(), ox, oy);
  }
  scrollGuard_ = 0;
}

// The bars argument is 0 for horizontal, 1 for vertical and 3 for both. Positions are taken as
// given, so callers clamp them to the range.
StatusCode FieldEditWindow::ScrollTo(int x, int y, int bars) {
  // An axis that isn't scrolled keeps its own argument as the previous position, so its difference
  // is 0 and the value passed for it doesn't matter.
  int prevX = x, prevY = y;
  if (hBar_ && (bars == 0 || bars == 3)) prevX = SetScrollPos(SB_HORZ, x, TRUE);
  if (vBar_ && (bars == 1 || bars == 3)) prevY = SetScrollPos(SB_VERT, y, TRUE);
  const int16_t dx = static_cast<int16_t>(prevX - x);
  const int16_t dy = static_cast<int16_t>(prevY - y);
  if (dx == 0 && dy == 0) return kStatusOk;
  // Areas still waiting to be painted are painted now, under the old origin, before the pixels
  // move.
  UpdateWindow();
  StatusCode st = kStatusNoClientDC;
  {
    ClientDc dc(this);
    if (dc.Ok()) {
      int16_t ox = 0, oy = 0;
      renderer_->GetOrigin(dc.Dc(), ox, oy);
      // Going from 100 to 130 gives a dx of -30: the origin grows by 30 while ScrollWindow moves
      // the picture 30 to the left.
      st = renderer_->SetOrigin(dc.Dc(), static_cast<int16_t>(ox - dx), static_cast<int16_t>(oy - dy));
    }
  }
  // Moves the existing pixels and marks the uncovered strip for painting; callers follow with
  // UpdateWindow to fill it at once.
  ScrollWindow(dx, dy, nullptr, nullptr);
  return st;
}

// Serves both the scroll messages and the navigation keys. The thumb value matters for
// SB_THUMBTRACK alone, so the keys pass 0.
void FieldEditWindow::Scroll(int bar, UINT code, int thumb) {
  if (renderer_ == nullptr) return;
  // A key can ask for an axis that has no bar; nothing moves then.
  if (bar == 0 ? !HasHorizontalScrollBar() : !HasVerticalScrollBar()) return;
  const int sb = bar == 0 ? SB_HORZ : SB_VERT;
  const int old = GetScrollPos(sb);
  int min = 0, max = 0;
  GetScrollRange(sb, &min, &max);
  const int line = bar == 0 ? lineStepX_ : lineStepY_;
  const int page = bar == 0 ? pageStepX_ : pageStepY_;
  int pos = old;
  switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK: pos = thumb; break;
    case SB_TOP: pos = min; break;
    case SB_BOTTOM: pos = max; break;
    default: return;  // SB_THUMBPOSITION, SB_ENDSCROLL and the rest
  }
  // A page up of 90 from position 10 would give -80 and stops at 0. At either end the position
  // stays equal to the old one, and nothing is redrawn.
  pos = std::min(std::max(pos, min), max);
  if (pos == old) return;
  // The same position is passed for both axes; ScrollTo reads the one that bar selects.
  ScrollTo(pos, pos, bar);
  UpdateWindow();
}

// Uses the same codes as ScrollTo: 0 horizontal, 1 vertical, 3 both.
void FieldEditWindow::SetScrollBars(int bar, int32_t flag) {
  if (bar == 0 || bar == 3) hBar_ = flag;
  if (bar == 1 || bar == 3) vBar_ = flag;
  UpdateScrollBars();
}

int FieldEditWindow::HasHorizontalScrollBar() const {
  // A separate scroll bar control counts even when the window's own style has no bar.
  if (GetScrollBarCtrl(SB_HORZ) != nullptr) return 1;
  return m_hWnd != nullptr && (GetStyle() & WS_HSCROLL) ? 1 : 0;
}

int FieldEditWindow::HasVerticalScrollBar() const {
  if (GetScrollBarCtrl(SB_VERT) != nullptr) return 1;
  return m_hWnd != nullptr && (GetStyle() & WS_VSCROLL) ? 1 : 0;
}

// Answers 1 for a key it knows, even if the page could not move, so that OnKeyDown doesn't pass it
// on.
int FieldEditWindow::HandleNavigationKey(UINT key) {
  // GetKeyState sets the high bit while the key is down, which makes the value negative.
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  switch (key) {
    case VK_PRIOR: Scroll(1, SB_PAGEUP, 0); return 1;
    case VK_NEXT: Scroll(1, SB_PAGEDOWN, 0); return 1;
    case VK_END:
    case VK_HOME:
      GetScrollRange(SB_HORZ, &minX, &maxX);
      GetScrollRange(SB_VERT, &minY, &maxY);
      if (key == VK_END) {
        // Home and End alone move along the line, horizontally; with Ctrl they go to a corner of
        // the page.
        if (ctrl) ScrollTo(maxX, maxY, 3);
        else ScrollTo(maxX, 0, 0);
      } else {
        if (ctrl) ScrollTo(minX, minY, 3);
        else ScrollTo(minX, 0, 0);
      }
      UpdateWindow();
      return 1;
    case VK_LEFT: Scroll(0, SB_LINEUP, 0); return 1;
    case VK_UP: Scroll(1, SB_LINEUP, 0); return 1;
    case VK_RIGHT: Scroll(0, SB_LINEDOWN, 0); return 1;
    case VK_DOWN: Scroll(1, SB_LINEDOWN, 0); return 1;
    default: return 0;
  }
}

// Scrolls just far enough to bring a field into an inner area of the window, and does nothing if
// it is already there. The band holds the inset of each side in percent: a left value of 10 in a
// width of 400 sets the area's left edge at 40.
StatusCode FieldEditWindow::ScrollFieldIntoView(uint16_t field, uint16_t sub, const RECT& band, int centre) {
  RECT client = {0, 0, 0, 0};
  GetClientRect(&client);
  // Relies on the page size from the last UpdateScrollBars; an axis on which the page fits is not
  // scrolled.
  const bool needH = client.right - client.left < pageW_;
  const bool needV = client.bottom - client.top < pageH_;
  int16_t x = 0, y = 0, w = 0, h = 0;
  {
    ClientDc dc(this);
    if (!dc.Ok()) return kStatusNoClientDC;
    StatusCode st = renderer_->GetFieldRect(field, sub, dc.Dc(), x, y, w, h);
    if (st != kStatusOk) return st;
  }
  GetClientRect(&client);
  const int cw = client.right - client.left, ch = client.bottom - client.top;
  if (cw <= 0 || ch <= 0) return kStatusViewNoRoom;
  RECT in = client;
  if (centre && ch > h) {
    in.top = (ch - h) / 2;
    // The area is exactly as high as the field. The extra 1 is needed because the test below
    // excludes the bottom edge: height 20 in 400 gives 190 to 211, and a field at 190 ends at 210.
    in.bottom = in.top + h + 1;
  } else {
    in.left += cw * band.left / 100;
    in.right -= cw * band.right / 100;
    in.top += ch * band.top / 100;
    in.bottom -= ch * band.bottom / 100;
  }
  if (x >= in.left && y >= in.top && x + w < in.right && y + h < in.bottom) return kStatusOk;
  int targetX = 0, targetY = 0, bars = 3;
  bool any = false;
  if (needH && (x < in.left || x + w >= in.right)) {
    bars = 0;
    any = true;
    int min = 0, max = 0;
    GetScrollRange(SB_HORZ, &min, &max);
    // Goes one line further than needed, so the field doesn't stick to the edge. At scroll
    // position 100, a field at x -30 with lines of 10 and an area starting at 0 gives 60. The
    // range limits the result.
    if (x < in.left) targetX = std::max(GetScrollPos(SB_HORZ) + (x - int(in.left) - lineStepX_), min);
    else targetX = std::min(GetScrollPos(SB_HORZ) + (lineStepX_ + x + w - int(in.right)), max);
  }
  if (needV && (y < in.top || y + h >= in.bottom)) {
    // A horizontal move already chosen turns into both; otherwise only the vertical bar moves. The
    // starting value 3 doesn't mean that an axis was chosen, which is what the flag is for.
    bars = bars == 0 ? 3 : 1;
    any = true;
    int min = 0, max = 0;
    GetScrollRange(SB_VERT, &min, &max);
    if (y < in.top) targetY = std::max(GetScrollPos(SB_VERT) + (y - int(in.top) - lineStepY_), min);
    else targetY = std::min(GetScrollPos(SB_VERT) + (lineStepY_ + y + h - int(in.bottom)), max);
  }
  // Without an axis to scroll, both positions stay where they are.
  if (!any) return kStatusOk;
  StatusCode st = ScrollTo(targetX, targetY, bars);
  UpdateWindow();
  return st;
}

// ---- Notifications and messages -----------------------------------------

void FieldEditWindow::Update(uint32_t flags) {
  // With bit 2 set only the scroll bars are brought up to date, and the base class isn't called,
  // whatever other bits are set.
  if (flags & 2) {
    UpdateScrollBars();
  } else {
    FormBoundWindow::Update(flags);
  }
}

CommandBarSet* FieldEditWindow::OnActivateWindow(int16_t active) {
  CommandBarSet* result = FormBoundWindow::OnActivateWindow(active);
  ShellHost& host = GetShellHost();
  if (DocumentObject* document = host.GetActiveDocument()) {
    // The active return is told which instance is in front; on deactivation it gets null.
    if (FormDocument* ret = host.GetActiveReturn(document)) ret->SetCurrentInstance(active ? GetFormInstance() : nullptr);
  }
  return result;
}

void FieldEditWindow::OnPaint() {
  // Made before any of the returns, because its constructor and destructor mark the area as
  // painted. Otherwise Windows would keep sending the paint message.
  CPaintDC dc(this);
  if (renderer_ == nullptr) return;
  const RECT& r = dc.m_ps.rcPaint;
  if (dc.GetSafeHdc() == nullptr || r.right - r.left <= 0 || r.bottom - r.top <= 0) return;
  // Only the part that needs painting is drawn, unlike DrawClient.
  DrawPage(r, &dc, 0);
  DrawOverlay(&dc);
}

// TRUE tells Windows that the background is done, which avoids a flash before the page is painted
// over it.
BOOL FieldEditWindow::OnEraseBkgnd(CDC*) { return TRUE; }

void FieldEditWindow::OnSize(UINT nType, int cx, int cy) {
  // Without a renderer there is nothing to fit or scroll, so the message bypasses FormBoundWindow
  // and the rest.
  if (renderer_ == nullptr) {
    PanelWindow::OnSize(nType, cx, cy);
    return;
  }
  FormBoundWindow::OnSize(nType, cx, cy);
  CWnd* main = AfxGetMainWnd();
  // Sizes that come while the main window or the parent is minimised are ignored, so the zoom and
  // scroll position survive until it is restored.
  if (main != nullptr && main->m_hWnd != nullptr && main->IsIconic()) return;
  CWnd* parent = GetParent();
  if (parent != nullptr && parent->IsIconic()) return;
  if (cx <= 0 || cy <= 0) return;
  if (autoFit_) {
    FitZoom();
  } else {
    SIZE page = {0, 0}, avail;
    // Without automatic fitting the zoom stays, and the percentage is worked out from it instead:
    // a page 800 wide in a room of 1000 gives 80. A later FitZoom then starts from what is on the
    // screen.
    GetAvailableSize(avail);
    if (GetPageSize(page) == kStatusOk && avail.cx > 0)
      fitWidth_ = static_cast<uint16_t>(static_cast<double>(page.cx) / avail.cx * 100);
  }
  UpdateScrollBars();
}

void FieldEditWindow::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) { Scroll(0, nSBCode, static_cast<int>(nPos)); }
void FieldEditWindow::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) { Scroll(1, nSBCode, static_cast<int>(nPos)); }

void FieldEditWindow::OnKeyDown(UINT nChar, UINT, UINT) {
  // Keys that don't navigate go on to the default handling of the message.
  if (!HandleNavigationKey(nChar)) Default();
}

// The lParam carries the instance. The window refreshes and answers 1 only if share mode is 1 and
// the instance is its own; in every other case it answers 0.
LRESULT FieldEditWindow::OnFormInstanceDone(WPARAM, LPARAM lParam) {
  FormInstance* instance = reinterpret_cast<FormInstance*>(lParam);
  if (instance == nullptr) return 0;
  if (instance->GetDocument() == nullptr || instance->GetDocument()->GetFormLibrary() != library_) return 0;
  if (g_shareMode == 1 && instance == GetFormInstance()) {
    Refresh(1, 0, 0, 0);
    return 1;
  }
  return 0;
}
