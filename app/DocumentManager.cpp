/*
 * Runs the file commands for one kind of document around two hooks, CreateDocument and
 * GetCurrentDocument, that a derived class supplies. Opening settles unsaved changes first, builds
 * the new document completely and only then closes the old one, so an earlier failure leaves the
 * old one in place. Saving goes through Save or SaveAs to WriteFile, which swaps in a finished
 * temporary file. The status pointer links the steps, and a cancelled dialog comes back as result
 * 0 with status 0. Opening a template is marked by templateMode_, which Open sets around OpenFile.
 */
#include "app/DocumentManager.h"

#include <memory>

#include "app/FileNameDialog.h"
#include "app/OnlyFirstOpens.h"
#include "foundation/FilePath.h"
#include "foundation/StdioFile.h"
#include "foundation/StreamBase.h"
#include "framework/App.h"
#include "framework/Wnd.h"
#include "ui/MessageBox.h"

namespace {


// Brackets a stretch of work with the application's wait cursor.
class WaitCursor {
 public:
  // Adds one to the application's wait count and the destructor takes it off again, so early
  // returns in the bracketed code restore the cursor too.
  WaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
  }
  ~WaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
  }
  // A copy would take off a second count for the one that was added.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

DocumentManager::DocumentManager(uint32_t filterId, uint32_t secondId, uint32_t saveTitleId, uint32_t openTitleId,
                                 uint32_t dialogFlags, uint32_t untitledNameId, int singleDocument,
                                 uint32_t saveQuestionId, uint32_t streamFlags, const char* name)
    : NamedCommandTarget(name),
      filterId_(filterId),
      secondId_(secondId),
      saveTitleId_(saveTitleId),
      openTitleId_(openTitleId),
      dialogFlags_(dialogFlags),
      streamFlags_(streamFlags),
      untitledNameId_(untitledNameId),
      singleDocument_(singleDocument),
      saveQuestionId_(saveQuestionId) {}

// Passes kNoTextId for both ids, which makes MakeFileDialog use the texts stored here.
DocumentManager::DocumentManager(const char* filterText, const char* secondText, uint32_t saveTitleId,
                                 uint32_t openTitleId, uint32_t dialogFlags, uint32_t untitledNameId,
                                 int singleDocument, uint32_t saveQuestionId, uint32_t streamFlags, const char* name)
    : DocumentManager(kNoTextId, kNoTextId, saveTitleId, openTitleId, dialogFlags, untitledNameId, singleDocument,
                      saveQuestionId, streamFlags, name) {
  SetFileDialogTexts(filterText, secondText);
}

DocumentManager::~DocumentManager() = default;

void DocumentManager::SetFileDialogTexts(const char* filterText, const char* secondText) {
  if (filterText != nullptr) filterText_.AssignText(filterText);
  if (secondText != nullptr) secondText_.AssignText(secondText);
}

uint32_t DocumentManager::SetStreamFlags(uint32_t flags) {
  const uint32_t old = streamFlags_;
  streamFlags_ = flags;
  return old;
}

int DocumentManager::SetSingleDocument(int flag) {
  const int old = singleDocument_;
  singleDocument_ = flag;
  return old;
}

// ---- overridables

int DocumentManager::Save(StatusCode* status, DocumentObject* document) {
  if (*status != 0 || document == nullptr) return 0;
  // A document without a file name has nowhere to be written, so it must get a name from SaveAs
  // first.
  return IsUntitled(document) != 0 ? SaveAs(status, document) : WriteFile(status, document);
}

int DocumentManager::SaveAs(StatusCode* status, DocumentObject* document) {
  if (*status != 0 || document == nullptr) return 0;
  CString name;
  if (IsUntitled(document) != 0) {
    GetDefaultName(name, document);
  } else {
    document->GetPathName(name);
  }
  // A cancelled dialog leaves before the path is touched, so the document keeps its old name.
  if (AskFileName(status, name, 0) == 0) return 0;
  // WriteFile takes its target from the document, so the new path must be set before the call.
  document->SetPathName(name);
  const int result = WriteFile(status, document);
  // With the path emptied, the next Save asks for a name again instead of writing to the one that
  // failed.
  if (*status != 0) document->SetPathName("");
  return result;
}

void DocumentManager::ReportFileError(StatusCode* status, uint16_t captionId) {
  if (*status == 0) return;
  // Text for any status without a case below: 107 shows 9027, while 3 (no dialog) shows 9028.
  uint16_t textId = 9028;
  switch (*status) {
    case 107: textId = 9027; break;
    case 117: textId = 9019; break;
    case 124: textId = 9020; break;
    case 125: textId = 9021; break;
    case 127: textId = 9022; break;
    case 128: textId = 9023; break;
    case 129: textId = 9024; break;
    case 131: textId = 9025; break;
    case 542: textId = 9026; break;
    case 505: textId = 9032; break;  // a return not read whole is never saved
    default: break;
  }
  CString text;
  text.LoadString(textId);
  MessageBoxDialog box(text, MB_OK | MB_ICONEXCLAMATION, captionId);
  box.Run(AfxGetMainWnd());
}

CString& DocumentManager::GetDefaultName(CString& out, DocumentObject*) {
  // Loaded on first use and kept, so later untitled documents do not read the resource again.
  if (untitledName_.IsEmpty()) untitledName_.LoadString(untitledNameId_);
  out = untitledName_;
  return out;
}

void DocumentManager::OnDocumentReady(DocumentObject*, int) {}

int DocumentManager::WriteFile(StatusCode* status, DocumentObject* document) {
  if (*status != 0 || document == nullptr) return 0;
  WaitCursor wait;
  CString path;
  document->GetPathName(path);
  {
    // A failure here ends the save before a temporary file exists. The inner block destroys the
    // object before the old file is replaced.
    StdioFile description(status, static_cast<LPCSTR>(path));
    if (*status != 0) return 0;
  }
  // The INI file's cached values go to disk before the document is replaced.
  if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pszProfileName != nullptr)
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, app->m_pszProfileName);

  TextString temp;
  // The document's own path is not written to; the new contents are built up in this separate
  // file.
  StatusCode made = CreateTempFileBeside(path, temp);
  if (made != 0) {
    *status = made;
    return 0;
  }
  // Read before Write and AfterSave run, so a failed save can put the flag back whatever they did
  // to it.
  const uint16_t wasModified = document->IsModified();
  StatusCode written = 0;
  {
    FileOutputStream stream(&written, temp.Text(), streamFlags_, StdioFile::kOpenWrite);
    if (written == 0) written = document->Write(stream);
    if (written == 0) written = stream.Flush();
    // Close runs even after a failed write, so the stream is finished before its file is moved or
    // deleted. Its status counts only when nothing failed earlier: the first failure is the one
    // reported.
    const StatusCode closed = stream.Close();
    if (written == 0) written = closed;
  }
  // One step: the old file stays whole until the new one is in its place.
  if (written == 0) written = ReplaceWithFile(temp.Text(), path);
  // Covers a failed write, flush, close or replacement alike; in each case the temporary file is
  // no longer wanted.
  if (written != 0) {
    DeleteNamedFile(temp.Text());
    *status = written;
    // AfterSave is called after a failure as well. SetModified has to come after it, so that the
    // restored flag has the last word.
    document->AfterSave(1, 1);
    document->SetModified(wasModified);
    return 0;
  }
  document->AfterSave(1, 1);
  return 1;
}

int DocumentManager::AskSave(StatusCode* status, const char* fileName) {
  if (*status != 0) return 0;
  // A manager without a question acts as if the user had said Yes, so changes are saved unasked.
  if (saveQuestionId_ == 0) return 1;
  CString text;
  text.LoadString(saveQuestionId_);
  MessageBoxDialog box(text, 0x33);
  if (fileName != nullptr && *fileName != '\0') box.SetCaption(fileName);
  const int answer = box.Run(AfxGetMainWnd());
  if (answer == IDYES) return 1;
  // No and Cancel both return 0; only the status tells them apart, and SaveIfModified relies on
  // that.
  if (answer == IDCANCEL) *status = kStatusCancelled;
  return 0;
}

int DocumentManager::ConfirmPath(const FilePath& path) {
  TextString caption;
  path.ToString(caption);
  CString text;
  text.LoadString(kIdsConfirmPath);
  MessageBoxDialog box(text, 0x124);
  box.SetCaption(caption.Text());
  // Any answer but Yes, such as a box that was dismissed, counts as a refusal.
  return box.Run(AfxGetMainWnd()) == IDYES ? 1 : 0;
}

// ---- opening

FileNameDialog* DocumentManager::MakeFileDialog(int open) {
  const uint16_t titleId = uint16_t(open != 0 ? openTitleId_ : saveTitleId_);
  // Both ids must be real. If either is kNoTextId, both texts come from the stored strings.
  if (filterId_ != kNoTextId && secondId_ != kNoTextId)
    return new FileNameDialog(open, uint16_t(filterId_), uint16_t(secondId_), titleId, dialogFlags_);
  return new FileNameDialog(open, filterText_.Text(), secondText_.Text(), titleId, dialogFlags_);
}

int DocumentManager::AskFileName(StatusCode* status, CString& path, int open) {
  if (*status != 0) return 0;
  std::unique_ptr<FileNameDialog> dialog(MakeFileDialog(open));
  if (dialog == nullptr) {
    *status = 3;
    return 0;
  }
  int chosen = 0;
  if (dialog->Run((dialogFlags_ & kDialogKeepFolder) != 0 ? 1 : 0, path) == IDOK) {
    CString result;
    dialog->GetPathName(result);
    // The caller's path changes only on OK; after a cancel it still holds the initial name.
    path = result;
    chosen = 1;
  }
  // Repaints the area the dialog covered now, because the load or write that follows can keep the
  // message loop waiting.
  if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
    ::UpdateWindow(main->GetSafeHwnd());
  return chosen;
}

int DocumentManager::Open(StatusCode* status, DocumentObject** out, const char* templatePath) {
  if (templatePath != nullptr) {
    // OpenFile reads this flag at several points, so it must stay set for the whole call and be
    // cleared before any ordinary open.
    templateMode_ = 1;
    const int result = OpenFile(status, out, templatePath);
    templateMode_ = 0;
    return result;
  }
  *out = nullptr;
  if (*status != 0) return 0;
  DocumentObject* current = nullptr;
  if (singleDocument_ != 0) {
    current = GetCurrentDocument(status);
    // Stops when the user cancels or the save fails, before a new document has been made.
    if (current != nullptr && SaveIfModified(status, current) == 0) return 0;
  }
  DocumentObject* document = CreateDocument(status, "", nullptr);
  if (document == nullptr || *status != 0) {
    // Creation can hand back an object and still set a failure, so the object is deleted here;
    // deleting null does nothing.
    delete document;
    return 0;
  }
  *out = document;
  // The old document goes only now that its replacement exists. If closing fails the result is 0,
  // but *out already holds the new document.
  const int result = current != nullptr ? CloseDocument(status, current, document) : 1;
  OnDocumentReady(document, 0);
  return result;
}

int DocumentManager::OpenFile(StatusCode* status, DocumentObject** out, const char* path) {
  *out = nullptr;
  if (*status != 0) return 0;
  DocumentObject* current = nullptr;
  if (singleDocument_ != 0) {
    current = GetCurrentDocument(status);
    if (current != nullptr && SaveIfModified(status, current) == 0) return 0;
  }
  // A given path never takes this branch, so templates and dropped files open singly even when the
  // dialog allows several.
  if (path == nullptr && (dialogFlags_ & kDialogMultiSelect) != 0) return OpenSeveral(status, current);
  CString chosen(path != nullptr ? path : "");
  if (path == nullptr && AskFileName(status, chosen, 1) == 0) return 0;

  WaitCursor wait;
  FileInputStream stream(status, static_cast<LPCSTR>(chosen), streamFlags_);
  if (*status != 0) return 0;
  // A template is created without a path, given the template's path while Initialize runs, and
  // then made untitled again, so that Save asks for a name and does not write over the template.
  DocumentObject* document = CreateDocument(status, templateMode_ != 0 ? "" : static_cast<LPCSTR>(chosen), &stream);
  if (document != nullptr && templateMode_ != 0) document->SetPathName(chosen);
  if (document != nullptr && *status == 0) {
    // The zeros keep a template from changing the current folder and from entering the recent
    // files list.
    const StatusCode initialised = templateMode_ != 0 ? document->Initialize(0, 0) : document->Initialize(1, 1);
    if (initialised != 0) *status = initialised;
  }
  if (*status != 0 || document == nullptr) {
    delete document;
    return 0;
  }
  if (templateMode_ != 0) document->SetPathName("");
  *out = document;
  // A failure to close the old document stays in *status, while the result is still 1 because the
  // new one is open.
  if (current != nullptr) CloseDocument(status, current, document);
  OnDocumentReady(document, templateMode_ != 0 ? 0 : 1);
  return 1;
}

int DocumentManager::OpenOneOf(StatusCode* status, const char* path, DocumentObject** current, int* opened) {
  FileInputStream stream(status, path, streamFlags_);
  if (*status != 0) return 0;
  DocumentObject* document = CreateDocument(status, path, &stream);
  if (document != nullptr && *status == 0) *status = document->Initialize(1, 1);
  if (document == nullptr || *status != 0) {
    delete document;
    return 0;
  }
  *opened = 1;
  if (*current != nullptr) {
    // The caller's pointer is cleared before closing, so only the first file that opens replaces
    // the current document. Choosing A, B and C with X open closes X once A is ready; B and C then
    // open beside A.
    DocumentObject* replaced = *current;
    *current = nullptr;
    CloseDocument(status, replaced, document);
  }
  OnDocumentReady(document, 1);
  return 1;
}

int DocumentManager::OpenSeveral(StatusCode* status, DocumentObject* current) {
  if (*status != 0) return 0;
  std::unique_ptr<FileNameDialog> dialog(MakeFileDialog(1));
  if (dialog == nullptr) {
    *status = 3;
    return 0;
  }
  dialog->AllowMultiSelect();
  if (dialog->Run((dialogFlags_ & kDialogKeepFolder) != 0 ? 1 : 0, nullptr) != IDOK) return 0;
  int opened = 0;
  CString path;
  // The first failure ends the loop; files opened before it stay open and the result is still 1.
  while (*status == 0 && dialog->NextFile() != 0) {
    dialog->GetPathName(path);
    OpenOneOf(status, path, &current, &opened);
  }
  return opened;
}

int DocumentManager::OpenDroppedFiles(const char* firstPath, uint32_t count) {
  if (firstPath == nullptr || count == 0) return 0;
  // Asked before any file is touched; a refusal opens nothing.
  if (count > 1 && ConfirmOnlyFirstOpens(firstPath, AfxGetMainWnd()) == 0) return 0;
  StatusCode status = 0;
  DocumentObject* document = nullptr;
  OpenFileAt(&status, &document, firstPath);
  ReportFileError(&status, kIdsOpenCaption);
  // Cancelling the save question leaves status 0 and a null document, which gives 0 here without a
  // message.
  return status == 0 && document != nullptr ? 1 : 0;
}

// ---- saving and closing

int DocumentManager::SaveIfModified(StatusCode* status, DocumentObject* document) {
  if (*status != 0 || document == nullptr) return 0;
  if (document->IsModified() == 0) return 1;
  CString name;
  document->GetFileName(name);
  // Yes gives the result of Save, so a failed save or a cancelled name dialog also stops the
  // caller.
  if (AskSave(status, name) != 0) return Save(status, document);
  // Status 0 at this point means No: the changes are given up and the caller goes on.
  if (*status == 0) return 1;
  // Clearing 25001 keeps a cancel from being reported as a file error; the 0 returned is enough to
  // stop the caller.
  if (*status == kStatusCancelled) *status = 0;
  return 0;
}

int DocumentManager::SaveAndClose(StatusCode* status, DocumentObject* document, int) {
  if (*status != 0 || document == nullptr) return 0;
  if (SaveIfModified(status, document) == 0) return 0;
  return CloseDocument(status, document, nullptr);
}

int DocumentManager::CloseDocument(StatusCode* status, DocumentObject* document, DocumentObject*) {
  if (*status != 0) return 0;
  if (document == nullptr) return 1;
  // Passes 0 for the question, since callers settle unsaved changes before coming here.
  const StatusCode closed = document->Close(0, 0);
  if (closed != 0) {
    *status = closed;
    return 0;
  }
  // Reached only after a successful Close; the caller's pointer is invalid from here on.
  delete document;
  return 1;
}

int DocumentManager::IsUntitled(DocumentObject* document) const {
  CString name;
  document->GetFileName(name);
  return name.IsEmpty() ? 1 : 0;
}
