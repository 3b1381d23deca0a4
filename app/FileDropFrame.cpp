/*
 * Accepts files dropped from the shell and puts the current document's file name in the frame's
 * title. The window registers for drops once it is created, and a drop passes the first path
 * through OpenDroppedFiles to the document link, which opens it.
 */
#include "app/FileDropFrame.h"

#include <shellapi.h>

#include "app/AppShell.h"
#include "app/DocumentLink.h"
#include "app/OnlyFirstOpens.h"
#include "app/ShellIds.h"

IMPLEMENT_DYNAMIC(FileDropFrameBase, MdiFrameBase)
IMPLEMENT_DYNAMIC(FileDropFrame, FileDropFrameBase)

BEGIN_MESSAGE_MAP(FileDropFrame, FileDropFrameBase)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_DROPFILES()
END_MESSAGE_MAP()

int FileDropFrame::OnCreate(LPCREATESTRUCT cs) {
  const int result = MdiFrameBase::OnCreate(cs);
  // Only a successfully created window registers; OnDestroy withdraws it while the handle still
  // exists.
  if (result == 0) ::DragAcceptFiles(GetSafeHwnd(), TRUE);
  return result;
}

void FileDropFrame::OnDestroy() {
  ::DragAcceptFiles(GetSafeHwnd(), FALSE);
  MdiFrameBase::OnDestroy();
}

void FileDropFrame::GetTitleText(CString& title) {
  MdiFrameBase::GetTitleText(title);
  AppShell* app = AppShell::Instance();
  DocumentObject* doc = app != nullptr ? app->GetCurrentDocument() : nullptr;
  if (doc == nullptr) return;
  const CString name = GetDocumentLink().GetFileName(doc);
  if (name.IsEmpty()) return;
  // The format text must come from the program's own module, so the resource handle is switched
  // for the load and then put back.
  HINSTANCE saved = AfxGetResourceHandle();
  AfxSetResourceHandle(AfxGetInstanceHandle());
  CString formatted;
  AfxFormatString2(formatted, IDS_TITLE_WITH_FILE, name, title);
  AfxSetResourceHandle(saved);
  title = formatted;
}

void FileDropFrame::OnDropFiles(HDROP drop) {
  const UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  if (count != 0) {
    char path[MAX_PATH] = "";
    // A path that does not fit is not opened cut short.
    const UINT length = ::DragQueryFileA(drop, 0, path, sizeof path);
    if (length > 0 && length < sizeof path) OpenDroppedFiles(path, count);
  }
  ::DragFinish(drop);
}

void FileDropFrame::OpenDroppedFiles(const char* first, UINT count) {
  // An answer of 0 opens nothing, not even the first file.
  if (count > 1 && ConfirmOnlyFirstOpens(first, this) == 0) return;
  GetDocumentLink().OpenFileAt(first, 9004);
}
