/*
 * Ties a panel window to a form instance and gives it an MDI frame that is titled, placed and
 * limited in number. CreateFrame makes the FormChildFrame, whose CreateFrameWindow leads to
 * Create; there MakeRoom may close an older form window, CascadeRect picks the position and the
 * panel's GetTitle supplies a missing caption. The open count and the open-maximised flag are
 * static, so every form frame shares them. On the window's side, OnSize calls Initialize until the
 * initial-sizing flag is cleared.
 */
#include "ui/FormBoundWindow.h"

#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "framework/App.h"
#include "framework/MdiFrame.h"
#include "kit/ShellHost.h"

IMPLEMENT_DYNAMIC(FormBoundWindow, PanelWindow)
IMPLEMENT_DYNAMIC(FormChildFrame, PanelChildFrame)

BEGIN_MESSAGE_MAP(FormBoundWindow, PanelWindow)
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(FormChildFrame, PanelChildFrame)
  ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

// ---- FormBoundWindow ----------------------------------------------------

FormBoundWindow::FormBoundWindow(DocumentObject* document, FormInstance* instance)
    : PanelWindow(document), instance_(instance) {}

FormBoundWindow::~FormBoundWindow() = default;

TextString& FormBoundWindow::GetTitle(TextString& out) {
  if (instance_ == nullptr) return PanelWindow::GetTitle(out);
  const FormShape* definition = instance_->GetDefinition();
  // The definition's kind takes precedence; the instance's own kind serves only when it has no
  // definition.
  const uint16_t kind = definition != nullptr ? definition->FormKind() : instance_->GetFormKind();
  if (kind == 2 || kind == 4) {
    instance_->GetQualifiedName(out, 0, 1);
  } else {
    instance_->GetDisplayName(out, 0);
  }
  return out;
}

void FormBoundWindow::ApplyTitle() {
  if (m_hWnd == nullptr) return;
  HWND parent = ::GetParent(m_hWnd);
  // Only a permanently mapped FormChildFrame is retitled; any other parent keeps its caption.
  if (DYNAMIC_DOWNCAST(FormChildFrame, CWnd::FromHandlePermanent(parent)) == nullptr) return;
  TextString title;
  GetTitle(title);
  char now[256] = "";
  ::GetWindowTextA(parent, now, sizeof now);
  // An unchanged caption ends here, which spares the menu refresh and the redrawing of the menu
  // bar.
  if (!title.Differs(now)) return;
  ::SetWindowTextA(parent, title.Text());
  // The client's window menu lists the frames by caption.
  if (HWND client = ::GetParent(parent)) ::SendMessageA(client, WM_MDIREFRESHMENU, 0, 0);
  if (CWnd* main = AfxGetMainWnd()) main->DrawMenuBar();
}

StatusCode FormBoundWindow::Initialize(UINT, int, int) {
  // Clearing the flag is what makes this a one-time call. An override that neither calls this base
  // nor gets the flag cleared would be run again at each later positive sizing.
  initialSizing_ = 0;
  return kStatusOk;
}

void FormBoundWindow::Refresh(uint32_t what, uint32_t, uint32_t, uint32_t) { PanelWindow::Update(what); }

PanelFrame* FormBoundWindow::CreateFrame(int kind) {
  if (kind == 0) return new FormChildFrame(this);
  if (kind == 1) return new PanelToolFrame(this);
  return nullptr;
}

StatusCode FormBoundWindow::CommitEdit() { return kStatusOk; }

LRESULT FormBoundWindow::OnCloseRequest(WPARAM code, LPARAM) {
  if (LOWORD(code) == 0) DestroyWindow();
  return 0;
}

BOOL FormBoundWindow::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The base asks the command target before its own map.
  return PanelWindow::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void FormBoundWindow::OnDestroy() {
  closed_ = true;
  PanelWindow::OnDestroy();
}

void FormBoundWindow::OnSize(UINT nType, int cx, int cy) {
  // A sizing with a zero width or height leaves the flag set, so initialization waits for a usable
  // client area.
  if (initialSizing_ && cx > 0 && cy > 0) Initialize(nType, cx, cy);
  PanelWindow::OnSize(nType, cx, cy);
}

// ---- FormChildFrame -----------------------------------------------------

int32_t FormChildFrame::openCount_ = 0;
int16_t FormChildFrame::openMaximised_ = 0;

FormChildFrame::FormChildFrame(PanelWindow* owner) : PanelChildFrame(owner) { ++openCount_; }

FormChildFrame::~FormChildFrame() { --openCount_; }

bool FormChildFrame::MakeRoom() {
  // The constructor has already counted this frame: the 25th passes here, and the 26th is the
  // first that has to make room.
  if (openCount_ <= kMaxOpenFrames) return true;
  ShellHost& host = GetShellHost();
  DocumentObject* document = host.GetActiveDocument();
  if (document == nullptr) return false;
  // Closes at most one frame. Windows without a handle or parent, and those whose CommitEdit
  // refuses, are passed over; if none gives way the new frame is made all the same, so the limit
  // is a soft one.
  for (size_t i = 0;; ++i) {
    CWnd* window = host.GetFormWindow(document, i);
    if (window == nullptr) break;
    HWND parent = window->m_hWnd != nullptr ? ::GetParent(window->m_hWnd) : nullptr;
    if (parent == nullptr) continue;
    // What the user typed there is kept before its frame goes.
    if (FormBoundWindow* bound = DYNAMIC_DOWNCAST(FormBoundWindow, window)) {
      if (bound->CommitEdit() != kStatusOk) continue;
    }
    CWnd* frame = CWnd::FromHandlePermanent(parent);
    if (frame != nullptr) {
      frame->DestroyWindow();
    } else {
      ::DestroyWindow(parent);
    }
    break;
  }
  return true;
}

RECT FormChildFrame::CascadeRect(const RECT& client, int32_t count) {
  RECT r = client;
  if (r.right - r.left > kCascadeWidth) r.right = r.left + kCascadeWidth;
  const int frame = ::GetSystemMetrics(SM_CYFRAME);
  const int step = frame + ::GetSystemMetrics(SM_CYCAPTION);
  // Tops use the upper half of the client and then wrap. With a frame of 4, a caption of 19 and a
  // bottom of 600, step is 23 and positions is 600 / 23 / 2 = 13: count 1 gives top 4, count 2
  // gives 27, and count 14 is back at 4. A client too low for two steps gives 0 positions, and the
  // test avoids the division by zero.
  const int positions = step > 0 ? (r.bottom / step) / 2 : 0;
  r.top = positions > 0 ? frame + ((count - 1) % positions) * step : frame;
  return r;
}

BOOL FormChildFrame::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT&,
                            CMDIFrameWnd* pParentWnd, void* pContext) {
  if (!MakeRoom()) {
    // Lets CreateFrameWindow tell this refusal from a failure of the window creation itself.
    refused_ = true;
    return FALSE;
  }
  CMDIFrameWnd* main = pParentWnd != nullptr ? pParentWnd : DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
  RECT client = {0, 0, 0, 0};
  if (main != nullptr && main->m_hWndMDIClient != nullptr) ::GetClientRect(main->m_hWndMDIClient, &client);
  const RECT rect = CascadeRect(client, openCount_);
  TextString title;
  if ((lpszWindowName == nullptr || *lpszWindowName == 0) && GetPanel() != nullptr) {
    GetPanel()->GetTitle(title);
    lpszWindowName = title.Text();
  }
  return CMDIChildWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, pContext);
}

// After FALSE the caller must not use the frame again, since a refused one has already deleted
// itself.
BOOL FormChildFrame::CreateFrameWindow(const char* title, CWnd* owner) {
  if (PanelChildFrame::CreateFrameWindow(title, owner)) {
    ActivateFrame();
    return TRUE;
  }
  // A refusal made no window, so nothing else deletes the frame.
  if (refused_ && m_hWnd == nullptr) delete this;
  return FALSE;
}

void FormChildFrame::ActivateFrame(int nCmdShow) {
  // The shared flag overrides whatever show command the caller passed.
  if (openMaximised_) nCmdShow = SW_SHOWMAXIMIZED;
  PanelChildFrame::ActivateFrame(nCmdShow);
}

void FormChildFrame::OnSysCommand(UINT nID, LPARAM lParam) {
  // Windows uses the low four bits of a system command internally, so they are masked off before
  // comparing.
  switch (nID & 0xFFF0) {
    case SC_MAXIMIZE:
      openMaximised_ = 1;
      break;
    case SC_MINIMIZE:
      // IsZoomed still tells the state before the command, because the base acts on it only below.
      // Minimising a maximised frame therefore keeps the flag, while minimising a normal one
      // clears it.
      if (!IsZoomed()) openMaximised_ = 0;
      break;
    case SC_RESTORE:
      // Restoring clears the flag only from the maximised state; bringing back a minimised frame
      // leaves it alone.
      if (IsZoomed()) openMaximised_ = 0;
      break;
    default:
      break;
  }
  PanelChildFrame::OnSysCommand(nID, lParam);
}
