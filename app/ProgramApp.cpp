/*
 * Builds the program's main window and makes its documents. The constructor registers the
 * application-wide command modules, and CreateMainWindow then puts up the frame, toolbar and
 * status line. Each document maker passes its new object through Keep, which either ties it to the
 * navigation module or deletes it, so callers get a usable document or null. The status line is
 * held by the application object until ExitInstance deletes it.
 */
#include "app/ProgramApp.h"

#include "app/AppNavigationModule.h"
#include "app/AppModules.h"
#include "app/MainFrame.h"
#include "app/PendingWorkPane.h"
#include "app/ProgramDocument.h"
#include "app/ReturnTypeDialog.h"
#include "app/ShellIds.h"
#include "app/StatusLine.h"
#include "document/DocumentSet.h"
#include "render/BitmapCache.h"
#include "ui/FontCheck.h"

IMPLEMENT_DYNAMIC(ProgramApp, CWinApp)

ProgramApp::ProgramApp() {
  SetDocumentLink(&documentLink_);
  // The application's command modules, offered a command in this order;
  // one that cannot be made is left out.
  Handlers().Add(new AppNavigationModule(10500, 10501, 10502, 10503, 0, 10504, 1));
  Handlers().Add(new CalculatorCommand);
  Handlers().Add(new AppFlagModule(0));
  Handlers().Add(new AppScreenCommands);
  Handlers().Add(CreateServiceModule());
}

// The link is a member, destroyed before the base part of the object, so the base's pointer to it
// is cleared first.
ProgramApp::~ProgramApp() { SetDocumentLink(nullptr); }

ProgramApp* ProgramApp::Instance() { return static_cast<ProgramApp*>(AppBase::Instance()); }

const char* ProgramApp::FrameClassName() { return "TaxdeskFrame"; }

// Only a missing frame makes this fail; without toolbar buttons or a status line the frame is
// still returned.
CWnd* ProgramApp::CreateMainWindow() {
  FontCheckHandler::Install();
  auto* frame = new MainFrame;
  if (frame == nullptr) return nullptr;
  WNDCLASSA wc = {};
  if (!GetClassInfoA(AfxGetInstanceHandle(), FrameClassName(), &wc)) {
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hIcon = ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDI_PROGRAM));
    wc.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    // Windows expects a system colour as its index plus one, so that index 0 is not taken for a
    // null brush.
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
  ToolBarButtonList buttons(&status, IDR_TOOLBAR_BUTTONS, AfxGetResourceHandle());
  if (status == 0) CreateToolBar(IDB_TOOLBAR, frame, buttons.Ids(), buttons.Count());
  statusLine_ = new StatusLine;
  if (statusLine_ != nullptr && !statusLine_->CreateLine(frame, 3)) {
    delete statusLine_;
    statusLine_ = nullptr;
  }
  if (statusLine_ != nullptr) {
    HandlerList& panes = statusLine_->Handlers();
    panes.Add(new StatusPaneA(statusLine_, 0, IDS_PANE_FIRST, 30, 10503, 0x08000100));
    panes.Add(new PendingWorkPane(statusLine_, 1, IDS_PANE_SECOND, 100, 10501, 0x100));
    ResourceHolder* holder = GetResourceHolder();
    HMODULE library = holder != nullptr ? holder->GetResourceDll() : nullptr;
    RECT cell;
    // The third pane is added only when the resource library is there and the bitmap cell is
    // found. Its width is the cell's less 7: a cell from 10 to 40 gives 23.
    if (library != nullptr && BitmapKey(1062, library, 1062, library).GetCellRect(5611, &cell, 1))
      panes.Add(new StatusPaneC(statusLine_, 2, IDS_PANE_THIRD, int(cell.right - cell.left) - 7, IDS_PANE_THIRD_COMMAND,
                                0x100));
    frame->ControlBars().Add(statusLine_);
  }
  frame->SetDocumentMenuId(IDR_DOCUMENT_MENU);
  frame->SetDefaultAccelerators(IDR_ACCELERATORS);
  frame->ApplyAccelerators();
  frame->RecalcLayout();
  return frame;
}

CWnd* ProgramApp::GetStatusLine() { return statusLine_; }

int ProgramApp::ExitInstance() {
  // The base's exit work runs while the status line still exists; afterwards GetStatusLine answers
  // null.
  const int result = MainApp::ExitInstance();
  delete statusLine_;
  statusLine_ = nullptr;
  return result;
}

namespace {

DocumentSet* ApplicationSet() { return ProgramApp::Instance()->Environment().GetDocumentSet(); }

// A made document the manager keeps, or null with the status set.
ProgramDocument* Keep(StatusCode* status, ProgramDocument* document) {
  if (document == nullptr) {
    *status = 3;
    return nullptr;
  }
  // The constructor reports failure through the status, so an object can exist and still be
  // unusable; it is deleted here.
  if (*status != 0) {
    delete document;
    return nullptr;
  }
  document->SetDocumentManager(AppNavigationModule::Find());
  return document;
}

}  // namespace

void* ProgramApp::CreateDocumentForFile(StatusCode* status, const char* path) {
  return Keep(status, new ProgramDocument(status, ApplicationSet(), path));
}

void* ProgramApp::CreateNewDocument(StatusCode* status) {
  DocumentSet* set = ApplicationSet();
  // The only main library is taken at once; with several the user chooses.
  ReturnTypeChoice choice;
  FormCatalog* library =
      set != nullptr ? RunReturnTypeDialog(&choice, nullptr, 0, set->GetResourceRoot()) : nullptr;
  // Null has two causes: without a document set the dialog never ran and the status is 10250,
  // otherwise no library was chosen and it counts as cancelled.
  if (library == nullptr) {
    *status = set == nullptr ? 10250 : kStatusCancelled;
    return nullptr;
  }
  return CreateDocumentForLibrary(status, library);
}

void* ProgramApp::CreateDocumentForLibrary(StatusCode* status, FormCatalog* library) {
  DocumentSet* set = ApplicationSet();
  if (set == nullptr || library == nullptr) {
    *status = 10250;
    return nullptr;
  }
  ProgramDocument* document = Keep(status, new ProgramDocument(status, set));
  // A document without its return is not handed out; the status is the one NewReturnOf left.
  if (document != nullptr && document->NewReturnOf(status, library) == nullptr) {
    delete document;
    return nullptr;
  }
  return document;
}

// Both numbers are ignored; CreateNewDocument settles the library itself.
void* ProgramApp::CreateDocumentFromChoice(StatusCode* status, int, int) { return CreateNewDocument(status); }
