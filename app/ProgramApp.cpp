#include "app/ProgramApp.h"

#include "app/AppNavigationModule.h"
#include "app/MainFrame.h"
#include "app/ShellIds.h"
#include "app/StatusLine.h"

IMPLEMENT_DYNAMIC(ProgramApp, CWinApp)

ProgramApp::ProgramApp() {
  // The application's command modules, in routing order.
  Handlers().Add(new AppNavigationModule(10500, 10501, 10502, 10503, 0, 10504, 1));
}

ProgramApp::~ProgramApp() = default;

ProgramApp* ProgramApp::Instance() { return static_cast<ProgramApp*>(AppBase::Instance()); }

const char* ProgramApp::FrameClassName() { return "TaxdeskFrame"; }

CWnd* ProgramApp::CreateMainWindow() {
  auto* frame = new MainFrame;
  if (frame == nullptr) return nullptr;
  WNDCLASSA wc = {};
  if (!GetClassInfoA(AfxGetInstanceHandle(), FrameClassName(), &wc)) {
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hIcon = ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDI_PROGRAM));
    wc.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = FrameClassName();
    RegisterClassA(&wc);
  }
  if (!frame->CreateFrame(IDS_FRAME_TITLE, IDR_MAINFRAME_MENU, 0x00CF0100, CFrameWnd::rectDefault,
                          FrameClassName())) {
    if (frame->GetSafeHwnd() == nullptr) delete frame;
    return nullptr;
  }
  StatusCode status = 0;
  ToolBarButtonList buttons(&status, IDR_TOOLBAR_BUTTONS, AfxGetInstanceHandle());
  if (status == 0) CreateToolBar(IDB_TOOLBAR, frame, buttons.Ids(), buttons.Count());
  statusLine_ = new StatusLine;
  if (statusLine_ != nullptr) {
    if (statusLine_->CreateLine(frame)) {
      frame->ControlBars().Add(statusLine_);
    } else {
      delete statusLine_;
      statusLine_ = nullptr;
    }
  }
  frame->SetDocumentMenuId(IDR_DOCUMENT_MENU);
  frame->SetDefaultAccelerators(IDR_ACCELERATORS);
  frame->ApplyAccelerators();
  frame->RecalcLayout();
  return frame;
}

CWnd* ProgramApp::GetStatusLine() { return statusLine_; }

int ProgramApp::ExitInstance() {
  const int result = MainApp::ExitInstance();
  delete statusLine_;
  statusLine_ = nullptr;
  return result;
}

void* ProgramApp::CreateDocumentForFile(StatusCode* status, const char*) {
  *status = 10250;
  return nullptr;
}

void* ProgramApp::CreateNewDocument(StatusCode* status) {
  *status = 10250;
  return nullptr;
}

void* ProgramApp::CreateDocumentFromChoice(StatusCode* status, int, int) {
  *status = 10250;
  return nullptr;
}
