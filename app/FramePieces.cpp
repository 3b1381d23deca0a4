/*
 * Builds the panes inside the main frame: a caption strip with right-aligned buttons, a panel the
 * main frame keeps track of, a frame that centres its child over a backdrop, and a frame that
 * shows its child's title in the strip. The strip's colours, bitmaps and tips come from the
 * application's resource library, or from the program's module when there is none. The caption
 * frame makes its strip in OnCreate, adds it to its bars and rereads the title when told of a
 * change. Button commands go from the strip to its parent as posted messages.
 */
#include "app/FramePieces.h"

#include "app/MainApp.h"
#include "app/MainFrame.h"
#include "app/ProgramResourceHolder.h"
#include "app/ShellIds.h"
#include "render/ColourValue.h"
#include "render/FontCache.h"
#include "ui/TipWindow.h"

namespace {

HMODULE ResourceLibrary() {
  MainApp* app = MainApp::Instance();
  ResourceHolder* holder = app != nullptr ? app->GetResourceHolder() : nullptr;
  HMODULE library = holder != nullptr ? holder->GetResourceDll() : nullptr;
  return library != nullptr ? library : AfxGetInstanceHandle();
}

// The holder's background key is used only when the holder is a ProgramResourceHolder; without an
// application, or with another kind of holder, the system's workspace colour stands in.
void SetProgramBackground(BackdropNode& node) {
  MainApp* app = MainApp::Instance();
  auto* holder = app != nullptr ? dynamic_cast<ProgramResourceHolder*>(app->GetResourceHolder()) : nullptr;
  if (holder != nullptr) node.SetKey(holder->BackgroundKey(), kBackdropCell);
  else node.SetBackground(::GetSysColor(COLOR_APPWORKSPACE));
}

MainFrame* ProgramFrame() { return dynamic_cast<MainFrame*>(AfxGetMainWnd()); }

// A COLORREF has blue in its high byte: red 0x10, green 0x39, blue 0x94. It also replaces strip
// colours that fail to load.
const COLORREF kCaptionShade = 0x943910;

}  // namespace

IMPLEMENT_DYNAMIC(ButtonStripPanel, PanelWindow)

BEGIN_MESSAGE_MAP(ButtonStripPanel, PanelWindow)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

ButtonStripPanel::ButtonStripPanel() {
  Root().AddChild(&background_);
  background_.AddChild(&caption_);
  caption_.Style().SetAlignment(0, 2);
}

ButtonStripPanel::~ButtonStripPanel() {
  // The strip owns its buttons; AddButton puts them in this list only once their windows exist.
  for (ButtonElement* button : buttons_) delete button;
}

int ButtonStripPanel::Create(CWnd* parent, UINT id) {
  // The strip's "id" is its bar alignment (10240: the top); its window id is 0xFFFF.
  return CreateBar(CSize(32767, 33), parent, id, WS_CHILD, 0xFFFF, 1) ? 1 : 0;
}

int ButtonStripPanel::OnCreate(LPCREATESTRUCT cs) {
  if (PanelWindow::OnCreate(cs) == -1) return -1;
  BuildCaption();
  return 0;
}

void ButtonStripPanel::BuildCaption() {
  HINSTANCE saved = AfxGetResourceHandle();
  // The two colours are loaded through the current resource handle, so it points to the resource
  // library just for them and is restored before anything else runs.
  AfxSetResourceHandle(ResourceLibrary());
  StatusCode status = 0;
  const ColourValue back(&status, 162);
  StatusCode second = 0;
  const ColourValue line(&second, 160);
  AfxSetResourceHandle(saved);
  background_.SetBackground(status == 0 ? back.GetColour() : kCaptionShade);
  CRect client;
  GetClientRect(&client);
  background_.SetRect(client);
  background_.SetHorizontalRule(0, kRuleStretch);
  background_.SetVerticalRule(0, kRuleStretch);
  const FontSpec font("Liberation Sans", 20, 1);
  TextStyle& style = caption_.Style();
  style.SetFont(font);
  style.SetMode(1);
  style.SetColourPair(0xFFFFFF, second == 0 ? line.GetColour() : kCaptionShade);
  style.SetHighlight(kCaptionShade, 3);
  style.SetAlignment(0, 2);
  caption_.SetRect(CRect(client.left + 15, client.top + 3, client.right - 15, client.bottom - 3));
  caption_.SetHorizontalRule(0, kRuleStretch);
  caption_.SetVerticalRule(0, kRuleStretch);
}

// A null text clears the caption. The new text is stored even before the window exists; only the
// repaint needs a window.
int ButtonStripPanel::SetText(const char* text, int redraw) {
  caption_.Style().SetText(text != nullptr ? text : "");
  caption_.SetDirty(1);
  if (redraw != 0 && m_hWnd != nullptr) Invalidate(FALSE);
  return 1;
}

int ButtonStripPanel::AddButton(const ButtonSpec& shape) {
  RECT cell;
  if (!shape.key.GetCellRect(kCellFace, &cell, 1)) return 0;
  const int w = cell.right - cell.left, h = cell.bottom - cell.top;
  CRect client;
  GetClientRect(&client);
  // The new button takes the bottom right corner inside the margins, and the earlier ones move
  // left by its width and the gap. With a client area of 400 by 33, margins of 5 and a cell of 20
  // by 20 it covers 375 to 395 across and 8 to 28 down.
  const CRect r(client.Width() - margins_.cx - w, client.Height() - margins_.cy - h, client.Width() - margins_.cx,
                client.Height() - margins_.cy);
  for (ButtonElement* button : buttons_) {
    CRect b;
    button->GetWindowRect(&b);
    ScreenToClient(&b);
    button->MoveWindow(b.left - (w + gap_), b.top, b.Width(), b.Height(), TRUE);
  }
  auto* button = new (std::nothrow) ButtonElement(shape.key);
  if (button == nullptr) return 0;
  button->SetParentNode(&background_);
  if (!button->Create("", 0x5000000B, r, this, shape.commandId)) {
    delete button;
    return 0;
  }
  Root().AddChildWindowId(shape.commandId);
  TipWindow::AddTip(button->GetSafeHwnd(), int32_t(shape.tipTextId), ResourceLibrary(), -1, 1, nullptr, 500);
  // Appending keeps the rightmost button last in the list, and OnSize relies on that order.
  buttons_.push_back(button);
  return 1;
}

void ButtonStripPanel::OnSize(UINT type, int cx, int cy) {
  PanelWindow::OnSize(type, cx, cy);
  background_.SetRect(CRect(0, 0, cx, cy));
  // The insets of 15 and 3 are the same as in BuildCaption and must change together with them, or
  // the caption would jump at the first resize.
  caption_.SetRect(CRect(15, 3, cx - 15, cy - 3));
  if (buttons_.empty()) return;
  CRect last;
  buttons_.back()->GetWindowRect(&last);
  ScreenToClient(&last);
  // The distance from the last button to its corner is applied to the whole row, so the spacing
  // stays. Growing from 400 to 500 wide with a margin of 5, its right edge is at 395 and dx is 500
  // - 5 - 395 = 100.
  const int dx = cx - margins_.cx - last.right, dy = cy - margins_.cy - last.bottom;
  if (dx == 0 && dy == 0) return;
  for (ButtonElement* button : buttons_) {
    CRect b;
    button->GetWindowRect(&b);
    ScreenToClient(&b);
    button->MoveWindow(b.left + dx, b.top + dy, b.Width(), b.Height(), TRUE);
  }
}

// Claims the erase as done, so the system does not fill the strip before it is painted, which
// would flicker.
BOOL ButtonStripPanel::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL ButtonStripPanel::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The buttons' commands go to the frame the strip sits in.
  if (CWnd* parent = GetParent()) {
    // Posted, not sent: the button's own click handling has returned before the frame acts on the
    // command.
    parent->PostMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
  }
  return PanelWindow::OnCommand(wParam, lParam);
}

IMPLEMENT_DYNAMIC(AttachedPanelWindow, HostPanel)

BEGIN_MESSAGE_MAP(AttachedPanelWindow, HostPanel)
  ON_WM_CREATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

int AttachedPanelWindow::OnCreate(LPCREATESTRUCT cs) {
  if (HostPanel::OnCreate(cs) == -1) return -1;
  if (MainFrame* frame = ProgramFrame()) frame->SetAttachedPanel(this);
  return 0;
}

void AttachedPanelWindow::OnDestroy() {
  MainFrame* frame = ProgramFrame();
  // Another panel may have taken the place since, so the entry is cleared only while it still
  // points to this one.
  if (frame != nullptr && frame->AttachedPanel() == this) frame->ClearAttachedPanel();
  HostPanel::OnDestroy();
}

IMPLEMENT_DYNAMIC(CentringFrame, AttachedPanelWindow)

BEGIN_MESSAGE_MAP(CentringFrame, AttachedPanelWindow)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CentringFrame::CentringFrame(uint32_t value) : AttachedPanelWindow(value) {
  Root().AddChild(&backdrop_);
  SetProgramBackground(backdrop_);
}

void CentringFrame::OnSize(UINT type, int cx, int cy) {
  // PanelWindow's handler is called directly, not HostPanel's, and the child is then placed here.
  PanelWindow::OnSize(type, cx, cy);
  backdrop_.SetRect(CRect(0, 0, cx, cy));
  CWnd* child = GetChild();
  if (child == nullptr || child->GetSafeHwnd() == nullptr) return;
  CRect r;
  child->GetWindowRect(&r);
  // The child keeps its width and takes the full height. At 1000 wide a child of 600 starts at
  // 200; at 500 the result would be -50, so 0 keeps its left edge in view.
  int x = (cx - r.Width()) / 2;
  if (x < 0) x = 0;
  child->MoveWindow(x, 0, r.Width(), cy, FALSE);
}

void CentringFrame::OnPaint() {
  // The origin is worked out anew for each paint, before the base draws, because it depends on
  // where this window lies in the main window.
  POINT origin;
  MainWindowOffsetIn(&origin, GetSafeHwnd(), POINT{0, 0});
  backdrop_.SetOrigin(origin.x, origin.y);
  PanelWindow::OnPaint();
}

BOOL CentringFrame::OnEraseBkgnd(CDC*) { return TRUE; }

IMPLEMENT_DYNAMIC(CaptionFrame, HostPanel)

BEGIN_MESSAGE_MAP(CaptionFrame, HostPanel)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_MESSAGE(0xBE3, OnTitleChanged)
END_MESSAGE_MAP()

CaptionFrame::~CaptionFrame() {
  GetShellHost().UnregisterWindow(this);
  // The frame owns the strip, and deleting it also deletes the strip's buttons.
  delete panel_;
  panel_ = nullptr;
}

int CaptionFrame::OnCreate(LPCREATESTRUCT cs) {
  const int result = HostPanel::OnCreate(cs);
  if (result != -1) {
    auto* panel = new ButtonStripPanel;
    if (panel != nullptr && panel->Create(this, IDW_CAPTION_STRIP) != 0) {
      // Stored only after the strip's window was made, so a null panel_ means there is no strip,
      // and UpdateCaption tests for that.
      panel_ = panel;
      const HMODULE library = ResourceLibrary();
      // The strip must already have its window here: AddButton measures the client area and
      // creates the button as its child.
      panel_->AddButton(ButtonSpec{ID_CMD_CAPTION_CLOSE, BitmapKey(100, library, 103, library), 328});
      panel_->ShowWindow(SW_SHOW);
      // The strip joins the bars before Layout runs, so that the layout takes it into account.
      Bars().push_back(panel_);
      Layout(1);
      UpdateCaption();
    } else {
      delete panel;
    }
  }
  GetShellHost().RegisterWindow(this);
  return result;
}

void CaptionFrame::OnDestroy() {
  HostPanel::OnDestroy();
  // The last frame piece gone: the main frame shows what it showed before.
  if (::GetWindow(GetSafeHwnd(), GW_HWNDNEXT) == nullptr) GetShellHost().PostCommand(ID_CMD_STATUS_BUTTON, 0, 0);
  GetShellHost().SendCommand(8001, 0, 0);
}

// Copies the child's window text to the strip, and does nothing while either of them is absent, so
// it may be called at any stage of set-up.
void CaptionFrame::UpdateCaption() {
  CWnd* child = GetChild();
  if (child == nullptr || child->GetSafeHwnd() == nullptr || panel_ == nullptr) return;
  CString title;
  child->GetWindowText(title);
  panel_->SetText(title, 1);
}

LRESULT CaptionFrame::OnTitleChanged(WPARAM, LPARAM) {
  // The message's parameters are not used; the title is read afresh from the child.
  UpdateCaption();
  return 0;
}
