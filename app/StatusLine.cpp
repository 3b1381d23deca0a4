#include "app/StatusLine.h"

#include <vector>

#include "app/MainApp.h"
#include "app/ProgramResourceHolder.h"
#include "app/ShellIds.h"
#include "framework/ResourceIds.h"
#include "render/FontCache.h"

IMPLEMENT_DYNAMIC(StatusLineBase, CStatusBar)

BOOL StatusLineBase::CreateBase(CWnd* parent, uint32_t extra, DWORD style, UINT id) {
  extra_ = extra;
  // The window style's byte 1 carries the bar's alignment and border bits.
  if (!Create(parent, style, id)) return FALSE;
  const UINT message[] = {ID_SEPARATOR};
  SetIndicators(message, 1);
  return TRUE;
}

BOOL StatusLineBase::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (handlers_.RouteCommand(id, code, extra, info) != 0) return TRUE;
  return CStatusBar::OnCmdMsg(id, code, extra, info);
}

void StatusLineBase::SetBarHeight(int pixels) {
  SetMinHeight(pixels);
  if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
}

int StatusLineBase::ShowBar(int show) {
  const int old = IsVisible() ? 1 : 0;
  if ((old != 0) != (show != 0)) {
    ShowWindow(show != 0 ? SW_SHOW : SW_HIDE);
    if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
  }
  return old;
}

void StatusLineBase::SetPane(int kind, UINT commandId, int width, UINT style, const char* text) {
  if (kind < 0 || kind > 15) return;
  const int count = GetCount();
  if (kind >= count) {
    std::vector<UINT> ids(size_t(kind) + 1, ID_SEPARATOR);
    for (int i = 0; i < count; ++i) ids[size_t(i)] = GetItemID(i);
    std::vector<CString> texts;
    for (int i = 0; i < count; ++i) texts.push_back(GetPaneText(i));
    SetIndicators(ids.data(), int(ids.size()));
    for (int i = 0; i < count; ++i) SetPaneText(i, texts[size_t(i)], FALSE);
  }
  SetPaneInfo(kind, commandId, style, width);
  SetPaneText(kind, text != nullptr ? text : "");
}

IMPLEMENT_DYNAMIC(StatusLine, StatusLineBase)

BEGIN_MESSAGE_MAP(StatusLine, StatusLineBase)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

StatusLine::StatusLine() {
  root_.AddChild(&backdrop_);
  backdrop_.AddChild(&leftText_);
  backdrop_.AddChild(&rightText_);
  MainApp* app = MainApp::Instance();
  auto* holder = app != nullptr ? dynamic_cast<ProgramResourceHolder*>(app->GetResourceHolder()) : nullptr;
  if (holder != nullptr) backdrop_.SetKey(holder->BackgroundKey(), kBackdropCell);
  else backdrop_.SetBackground(::GetSysColor(COLOR_BTNFACE));
  const FontSpec font(uint16_t(IDS_STATUS_FONT), 9, 1);
  for (TextElement* text : {&leftText_, &rightText_}) {
    text->Style().SetFont(font);
    text->Style().SetMode(1);
    text->Style().SetAlignment(0, 0);
  }
}

StatusLine::~StatusLine() {
  delete button_;
  button_ = nullptr;
}

BOOL StatusLine::CreateLine(CWnd* frame, uint32_t extra) {
  if (!CreateBase(frame, extra, 0x50008200, IDW_STATUS_LINE)) return FALSE;
  root_.SetWindow(GetSafeHwnd());
  CreateButton();
  CString idle;
  idle.LoadString(AFX_IDS_IDLEMESSAGE);
  SetPaneText(0, idle);
  return TRUE;
}

void StatusLine::CreateButton() {
  MainApp* app = MainApp::Instance();
  ResourceHolder* holder = app != nullptr ? app->GetResourceHolder() : nullptr;
  HMODULE library = holder != nullptr ? holder->GetResourceDll() : nullptr;
  if (library == nullptr) library = AfxGetInstanceHandle();
  const BitmapKey key(1062, library, 1062, library);
  button_ = new (std::nothrow) ButtonElement(key);
  if (button_ == nullptr) return;
  RECT cell;
  if (!key.GetCellRect(kCellFace, &cell, 1)) return;
  CString text;
  text.LoadString(IDS_STATUS_BUTTON);
  const CRect r(0, 0, cell.right - cell.left, cell.bottom - cell.top);
  button_->SetParentNode(&backdrop_);
  if (!button_->Create(text, 0x5000000B, r, this, IDC_STATUS_BUTTON)) return;
  root_.AddChildWindowId(IDC_STATUS_BUTTON);
  SetBarHeight(r.Height());
}

void StatusLine::OnSize(UINT type, int cx, int cy) {
  StatusLineBase::OnSize(type, cx, cy);
  Layout();
}

void StatusLine::Layout() {
  CRect c;
  GetClientRect(&c);
  CRect r = c;
  root_.SetRect(c);
  // Pane 1's text ends at the button's left edge, or at the bar's right end
  // when there is no button.
  int right = c.right;
  if (button_ != nullptr && button_->GetSafeHwnd() != nullptr) {
    CRect b;
    button_->GetClientRect(&b);
    r.left = c.right - b.Width();
    r.right = c.right;
    button_->MoveWindow(r.left, c.top, r.Width(), c.Height(), TRUE);
    right = r.left;
  }
  backdrop_.SetRect(c);
  POINT origin;
  MainWindowOffsetIn(&origin, GetSafeHwnd(), POINT{0, 0});
  backdrop_.SetOrigin(origin.x, origin.y);
  CString measure;
  measure.LoadString(IDS_PANE_SECOND);
  TextStyle probe = rightText_.Style();
  probe.SetText(measure);
  SIZE size = {0, 0};
  probe.Measure(&size);
  r.left = right - size.cx;
  r.top = c.top + (c.Height() - size.cy) / 2;
  rightText_.SetRect(CRect(r.left, r.top, right, c.bottom));
  leftText_.SetRect(CRect(c.left + 8, r.top, c.right, c.bottom));
}

void StatusLine::OnPaint() {
  CString left, right;
  if (GetCount() > 0) GetPaneText(0, left);
  if (GetCount() > 1) GetPaneText(1, right);
  leftText_.Style().SetText(left);
  rightText_.Style().SetText(right);
  ::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
  root_.Paint(this);
}

BOOL StatusLine::OnEraseBkgnd(CDC*) { return TRUE; }

StatusPaneBase::StatusPaneBase(StatusLineBase* line, int kind, uint16_t textId, int width, UINT commandId,
                               uint32_t flags, const char* name)
    : NamedCommandTarget(name), kind_(kind), commandId_(commandId) {
  if (line == nullptr || line->GetSafeHwnd() == nullptr) return;
  CString text;
  text.LoadString(textId);
  line->SetPane(kind, commandId, width, flags, text);
}
