#include "app/ReturnFileDocument.h"

#include <cstring>

#include "app/AppShell.h"
#include "app/DocumentManager.h"
#include "app/ShellIds.h"
#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "foundation/StreamBase.h"
#include "framework/App.h"
#include "ui/FieldEditWindow.h"
#include "ui/MessageBox.h"

namespace {

enum : UINT { kMsgReturnActivated = 3037 };  // broadcast to the windows: (flag, return)

bool SameName(const TextString& a, const char* b) { return b != nullptr && _stricmp(a.Text(), b) == 0; }

}  // namespace

const char* ReturnFileDocument::ClassName() { return "ReturnFileDocument"; }

ReturnFileDocument::ReturnFileDocument(StatusCode* status, DocumentSet* set)
    : DocumentObject(status, 0, "", ClassName()) {
  if (*status == 0) *status = MakeFile(set);
}

ReturnFileDocument::ReturnFileDocument(StatusCode* status, DocumentSet* set, const char* path, bool quiet)
    : DocumentObject(status, 0, path, ClassName()) {
  if (*status == 0) *status = MakeFile(set);
  if (*status != 0) return;
  stream_ = new FileInputStream(status, path, StreamBase::kBinary | StreamBase::kReadable);
  if (stream_ == nullptr) {
    *status = 3;
    return;
  }
  if (*status != 0) return;
  StatusCode opened = file_->OpenInput(*stream_);
  bool damaged = opened == kStatusRecordSkipped;
  if (opened != 0 && !damaged) {
    *status = opened;
    return;
  }
  const StatusCode read = file_->ReadAllReturns();
  if (read == kStatusRecordSkipped) {
    damaged = true;
  } else if (read != 0) {
    *status = read;
    return;
  }
  if (file_->GetReturnCount() > 0) activeReturn_ = file_->GetReturnAt(0);
  if (damaged && !quiet) ReportDamaged(path);
}

ReturnFileDocument::~ReturnFileDocument() {
  CloseWindows();
  Handlers().Remove(nullptr);
  if (set_ != nullptr && file_ != nullptr && set_->GetActiveFile() == file_) set_->SetActiveFile(nullptr);
  delete stream_;
  delete file_;
}

StatusCode ReturnFileDocument::MakeFile(DocumentSet* set) {
  if (set == nullptr) return 10250;
  set_ = set;
  StatusCode status = 0;
  file_ = new DocumentFile(&status, set);
  if (file_ == nullptr) return 3;
  if (status != 0) {
    delete file_;
    file_ = nullptr;
  }
  return status;
}

void ReturnFileDocument::ReportDamaged(const char* path) {
  CString name;
  GetFileName(name);
  if (name.IsEmpty()) name = path;
  CString text;
  AfxFormatString1(text, IDS_RETURN_DAMAGED, name);
  MessageBoxDialog box(text, MB_OK | MB_ICONEXCLAMATION, kIdsOpenCaption);
  box.Run(AfxGetMainWnd());
}

bool ReturnFileDocument::IsReadOnly() const { return file_ != nullptr && file_->IsReadOnly(); }

int ReturnFileDocument::HasReturn(StatusCode* status, const char* name) const {
  if (*status != 0 || file_ == nullptr || name == nullptr) return 0;
  if (file_->FindDocumentByName(name) != nullptr) return 1;
  if (file_->HasReturnFileInput()) {
    for (const ReturnIndexEntry& entry : file_->GetReturnIndex())
      if (SameName(entry.name, name)) return 1;
  }
  return 0;
}

int ReturnFileDocument::HasReturnOf(StatusCode* status, const FormCatalog* library) const {
  if (library == nullptr) return 0;
  return HasReturn(status, library->LibraryName().Text());
}

StatusCode ReturnFileDocument::SetActiveReturn(FormDocument* document, int flag) {
  if (file_ == nullptr || document == nullptr) return kStatusNotOwnReturn;
  if (flag != 0) {
    const auto& returns = file_->GetReturnList();
    bool own = false;
    for (FormDocument* r : returns) own = own || r == document;
    if (!own) return kStatusNotOwnReturn;
    set_->SetActiveFile(file_);
    file_->SetActiveDocument(document);
    activeReturn_ = document;
    BroadcastToWindows(kMsgReturnActivated, WPARAM(flag), reinterpret_cast<LPARAM>(document));
    return 0;
  }
  BroadcastToWindows(kMsgReturnActivated, 0, reinterpret_cast<LPARAM>(document));
  file_->SetActiveDocument(nullptr);
  if (set_->GetActiveFile() == file_) set_->SetActiveFile(nullptr);
  return 0;
}

void ReturnFileDocument::SwitchActiveReturn(FormDocument* document) {
  if (activeReturn_ != nullptr && activeReturn_ != document) SetActiveReturn(activeReturn_, 0);
  activeReturn_ = document;
  if (document != nullptr) SetActiveReturn(document, 1);
  if (DocumentManager* manager = GetDocumentManager()) manager->OnDocumentReady(this, 1);
}

FormDocument* ReturnFileDocument::NewReturnOf(StatusCode* status, FormCatalog* library) {
  if (*status != 0) return nullptr;
  if (file_ == nullptr) {
    *status = 10250;
    return nullptr;
  }
  FormDocument* made = FormDocument::FormDocumentOfLibrary(status, file_, library);
  if (made == nullptr) return nullptr;
  file_->MarkChanged();
  if (activeReturn_ == nullptr) activeReturn_ = made;
  return made;
}

namespace {
ReturnFileDocument::FormWindowMaker g_formWindowMaker = nullptr;
}  // namespace

void ReturnFileDocument::SetFormWindowMaker(FormWindowMaker maker) { g_formWindowMaker = maker; }

CWnd* ReturnFileDocument::CreateFormWindow(FormInstance* instance) {
  if (instance == nullptr) return nullptr;
  if (g_formWindowMaker != nullptr) return g_formWindowMaker(this, instance);
  StatusCode status = 0;
  auto* window = new (std::nothrow) FieldEditWindow(&status, this, instance);
  if (window != nullptr && status != 0) {
    delete window;
    return nullptr;
  }
  return window;
}

CWnd* ReturnFileDocument::ActivateFormWindow(FormInstance* instance) {
  for (CWnd* w : GetWindowList()) {
    auto* bound = DYNAMIC_DOWNCAST(FormBoundWindow, w);
    if (bound == nullptr || bound->GetFormInstance() != instance) continue;
    CWnd* frame = bound->GetParentFrame();
    HWND target = frame != nullptr ? frame->GetSafeHwnd() : bound->GetSafeHwnd();
    if (target != nullptr) {
      if (::IsIconic(target)) {
        ::ShowWindow(target, SW_RESTORE);
      } else {
        ::BringWindowToTop(target);
      }
    }
    return bound;
  }
  return nullptr;
}

StatusCode ReturnFileDocument::ShowFormInstance(FormInstance* instance, uint16_t field, uint16_t sub) {
  if (instance == nullptr) return 6;
  if (ActivateFormWindow(instance) != nullptr) return 0;
  instance->SetPosition(field, sub);
  CWnd* window = CreateFormWindow(instance);
  if (window == nullptr) return 3;
  const StatusCode opened = OpenWindow(window, 0, "", AfxGetMainWnd());
  if (opened != 0 && window->GetSafeHwnd() == nullptr) delete window;
  return opened;
}

FormInstance* ReturnFileDocument::MainFormInstance(StatusCode* status) {
  if (*status != 0 || activeReturn_ == nullptr) return nullptr;
  FormCatalog* library = activeReturn_->GetFormLibrary();
  NameKey name;
  if (library == nullptr || library->MainFormName(name) != 0 || library->FindForm(name) == nullptr) return nullptr;
  if (FormInstance* found = activeReturn_->FindFirstOfForm(name)) return found;
  FormInstance* made = activeReturn_->CreateInstance(status, name, 0, nullptr);
  return *status == 0 ? made : nullptr;
}

CommandBarSet* ReturnFileDocument::Activate(int flag) {
  if (activeReturn_ != nullptr) SetActiveReturn(activeReturn_, flag);
  return DocumentObject::Activate(flag);
}

uint16_t ReturnFileDocument::IsModified() const {
  if (file_ != nullptr && file_->HasChanges() != 0) return 1;
  return DocumentObject::IsModified() != 0 ? 1 : 0;
}

void ReturnFileDocument::SetModified(uint16_t value) {
  DocumentObject::SetModified(value);
  // A restored modified state (a failed save) keeps the handle's changes.
  if (value != 0 && file_ != nullptr) file_->MarkChanged(true);
}

StatusCode ReturnFileDocument::Write(StreamBase& stream) {
  if (file_ == nullptr) return 10250;
  StatusCode status = file_->WriteFileImage(stream);
  if (status != 0) return status;
  // The file is about to be replaced: the handle keeps the bytes it read.
  if (stream_ != nullptr && file_->ReleaseInput() == 0) {
    delete stream_;
    stream_ = nullptr;
  }
  DocumentObject::SetModified(0);
  return 0;
}

StatusCode ReturnFileDocument::Initialize(int folderFlag, int recentFlag) {
  const StatusCode status = DocumentObject::Initialize(folderFlag, recentFlag);
  if (status == 0 && recentFlag != 0) RecordLastDocument();
  return status;
}

void ReturnFileDocument::AfterSave(int value, int recentFlag) {
  DocumentObject::AfterSave(value, recentFlag);
  RecordLastDocument();
}

void ReturnFileDocument::RecordLastDocument() {
  CString path;
  GetPathName(path);
  if (path.IsEmpty()) return;
  if (auto* app = dynamic_cast<AppShell*>(AfxGetApp()))
    app->WriteSetting(IDS_SECTION_DOCUMENTS, IDS_KEY_LAST_DOCUMENT, path);
}

bool ReturnFileDocument::LibraryHasFlag10000() {
  FormCatalog* library = activeReturn_ != nullptr ? activeReturn_->GetFormLibrary() : nullptr;
  return library != nullptr && (library->LibraryFlags() & 0x10000) != 0;
}

StatusCode ReturnFileDocument::ResolveLibraryName(TextString& out) { return ActiveLibraryName(out); }

StatusCode ReturnFileDocument::ActiveLibraryName(TextString& out) {
  FormCatalog* library = activeReturn_ != nullptr ? activeReturn_->GetFormLibrary() : nullptr;
  if (library == nullptr) return 6;
  return out.AssignText(library->LibraryName().Text());
}
