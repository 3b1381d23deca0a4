#pragma once
// The window that shows one form instance's page as the printed form looks,
// drawn by a PageRenderer: the zoom that fits the page to the window, the
// page margins, the scroll bars and the renderer's origin, painting
// (optionally through an off-screen buffer), hit-tests of points and field
// rectangles, scrolling a field into view, and scrolling by key and bar. It
// edits nothing itself: the form view derives from it for entry.
//
// Life: constructed (renderer made, registered for the program's
// broadcasts) -> created -> the first positive sizing runs Initialize
// (margins applied, zoom fitted, scroll bars set) -> in use -> destroyed
// (renderer deleted, unregistered). UpdateScrollBars recomputes the page
// extent, steps and ranges whenever the zoom, margins, bar flags or size
// change; its guard keeps it from nesting while it moves the bars.
//
// Every renderer call that needs a DC runs with a client DC of the window;
// when none can be had the operation answers 149. A renderer status other
// than 0 is returned unchanged.
#include <windows.h>

#include <cstdint>

#include "foundation/Status.h"
#include "framework/Gdi.h"
#include "kit/OffscreenBuffer.h"
#include "ui/FormBoundWindow.h"

class FormCatalog;
class PageRenderer;

enum : StatusCode {
  kStatusViewNoRoom = 4,     // the client area is empty
  kStatusViewBadValue = 6,   // no instance, or a margin mode that does not apply
  kStatusNoClientDC = 149,   // no DC of the window can be had
};
enum : UINT { kMsgFormInstanceDone = 0xBD1 };  // 3025: lParam the instance, or null

// The share mode of every form window: 1 at start. Setting 1 posts 0xBD1
// (0, 0) to every registered window, also when it was 1 already.
int32_t GetShareMode();
void SetShareMode(int32_t mode);

// How a view is made; the defaults are the shell's form views.
struct FieldEditOptions {
  int32_t horizontalBar = 1;
  int32_t verticalBar = 1;
  uint16_t fitWidth = 100;     // percent of the available width the page fills
  int32_t autoFit = 1;         // margin and size changes refit the zoom
  int32_t marginsShown = 1;
  RECT margins = {5, 5, 5, 5}; // device pixels
  int32_t backBuffer = 0;      // paint through an off-screen buffer
};

class FieldEditWindow : public FormBoundWindow {
  DECLARE_DYNAMIC(FieldEditWindow)
 public:
  // Status 6 without an instance, 3 when the renderer cannot be made; the
  // caller deletes the window when the status is not 0. Nothing is done when
  // the status already holds an error.
  FieldEditWindow(StatusCode* status, DocumentObject* document, FormInstance* instance,
                  const FieldEditOptions& options = FieldEditOptions());
  ~FieldEditWindow() override;

  // 1 when the window was made and has a handle.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
              CWnd* pParentWnd, UINT nID, void* pContext = nullptr) override;
  // Margins (when shown), then the zoom fitted, then the scroll bars.
  StatusCode Initialize(UINT type, int cx, int cy) override;

  // Zoom and margins. A full redraw is RedrawWindow(INVALIDATE | ERASE | UPDATENOW).
  StatusCode FitWidth(uint16_t percent, int redraw);
  // The whole page visible: the smaller of the width and height zooms.
  StatusCode FitPage(int redraw);
  virtual void SetAutoFit(int32_t flag, int redraw);
  StatusCode ShowMargins(int32_t on, int redraw);
  // Nothing is stored or changed while the margins are off.
  StatusCode SetMargins(const RECT& margins, int redraw);
  void GetMargins(RECT& out) const { out = margins_; }
  int32_t IsMarginsShown() const { return marginsShown_; }
  void SetPageColour(COLORREF colour);
  COLORREF GetPageColour() const;
  // mode 0 the stored margins (shown), 1 none (hidden), 2 the given ones
  // stored (6 while hidden); 6 for another mode.
  StatusCode ApplyMargins(int mode, const RECT* margins = nullptr);
  // changed: 1 when the renderer's zoom changed. A failed change restores
  // the old zoom; only a failed restore is returned.
  StatusCode FitZoom(int* changed = nullptr);
  uint16_t GetFitWidth() const { return fitWidth_; }
  uint16_t GetFitHeight() const { return fitHeight_; }
  int32_t GetAutoFit() const { return autoFit_; }

  // Geometry: the page size (margins included), written only on success.
  virtual StatusCode GetPageSize(SIZE& size);
  // The client size less the margins while they are shown.
  virtual void GetAvailableSize(SIZE& size);
  // The field's rectangle on the page (client rectangle plus the origin),
  // the same at every scroll position.
  virtual StatusCode GetFieldRect(RECT& rect, uint16_t field, uint16_t sub);
  // Client coordinates; 0 when the point lies on a field.
  virtual StatusCode HitTest(uint16_t& field, uint16_t& sub, int x, int y);
  virtual int IsFieldInRect(uint16_t field, uint16_t sub, const RECT& rect);
  virtual int IsFieldVisible(uint16_t field, uint16_t sub);
  // The scroll position (0 for an axis without its bar) less the margins while shown.
  virtual void GetScrollPosition(POINT& point);
  // 1 when the field lies in a table of the page.
  int IsTableField(uint16_t field, uint16_t sub);
  SIZE GetPageExtent() const { return {pageW_, pageH_}; }
  SIZE GetPageStep() const { return {pageStepX_, pageStepY_}; }
  SIZE GetLineStep() const { return {lineStepX_, lineStepY_}; }
  virtual StatusCode MeasurePage();

  // Drawing: the rectangle (client coordinates) onto dc; whole 1 repaints
  // the values over what is there, 0 paints everything.
  virtual StatusCode DrawPage(const RECT& rect, CDC* dc, int whole);
  virtual StatusCode DrawClient(CDC* dc);
  virtual StatusCode DrawField(uint16_t field, uint16_t sub, CDC* dc);
  // Called after the page is painted; nothing here.
  virtual void DrawOverlay(CDC* dc);
  void RedrawOverlay();

  // Scrolling. bars: 0 horizontal only, 1 vertical only, 3 both.
  virtual StatusCode ScrollTo(int x, int y, int bars);
  // band: percentages (left, top, right, bottom) of the client size the
  // field must lie inside; centre: centre it vertically instead. 4 with an
  // empty client area; 0 without scrolling when no axis needs it.
  virtual StatusCode ScrollFieldIntoView(uint16_t field, uint16_t sub, const RECT& band, int centre);
  // bar 0 horizontal, 1 vertical; code an SB_ code.
  void Scroll(int bar, UINT code, int thumb);
  // bar 0, 1 or 3; another value changes nothing but the update.
  void SetScrollBars(int bar, int32_t flag);
  int HasHorizontalScrollBar() const;
  int HasVerticalScrollBar() const;
  void UpdateScrollBars();
  // 1 for the keys it scrolls by (VK_PRIOR to VK_DOWN), else 0.
  virtual int HandleNavigationKey(UINT key);

  void SetInDialog(int32_t flag) { inDialog_ = flag; }
  int32_t IsInDialog() const { return inDialog_; }
  PageRenderer* GetRenderer() const { return renderer_; }
  FormCatalog* GetFormLibrary() const { return library_; }

  // Bit 2 updates the scroll bars; other flags go to the base.
  void Update(uint32_t flags) override;
  // The base's activation, then the window's instance becomes the active
  // return's current instance (none when inactive).
  CommandBarSet* OnActivateWindow(int16_t active) override;

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg LRESULT OnFormInstanceDone(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 protected:
  PageRenderer* CreatePageRenderer();
  void FullRedraw();

 private:
  // After a fit change: refit, and when the zoom changed, bars and redraw.
  StatusCode RefitChanged(int redraw);
  // After a margin change: refit when auto-fitting, bars and redraw.
  StatusCode RefitAfterMargins(int redraw);

  PageRenderer* renderer_ = nullptr;
  FormCatalog* library_ = nullptr;
  int32_t hBar_, vBar_;
  uint16_t fitWidth_, fitHeight_ = 0;
  RECT margins_;
  int32_t marginsShown_;
  int32_t autoFit_;
  int32_t backBuffer_;
  int32_t pageW_ = 0, pageH_ = 0;
  int32_t pageStepX_ = 0, pageStepY_ = 0;
  int32_t lineStepX_ = 0, lineStepY_ = 0;
  int32_t scrollGuard_ = 0;
  int32_t inDialog_ = 0;
  bool registered_ = false;
  OffscreenBuffer buffer_;
};
