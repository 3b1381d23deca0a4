/*
 * Keeps one return file open as a document: file_ holds the returns, activeReturn_ points at the
 * one in use, and stream_ is the input the file was opened on. A change of active return passes
 * through SetActiveReturn, which keeps the document set, the file, the session's engine and the
 * windows in step. ShowFormInstance decides whether a form appears in a dialog, in a window
 * already shown or in a new one. On saving, Write produces the bytes and AfterSave checks that the
 * file opens again; while temporarySaving_ is set, Initialize and AfterSave skip the bookkeeping
 * meant for the real file.
 */
#include "app/ReturnFileDocument.h"

#include <cstring>
#include <string>

#include "app/AppShell.h"
#include "app/DocumentManager.h"
#include "app/SessionEnvironment.h"
#include "app/ShellIds.h"
#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "engine/document/InstanceMaker.h"
#include "engine/document/PendingWorkRunner.h"
#include "foundation/StreamBase.h"
#include "framework/App.h"
#include "ui/FieldEditWindow.h"
#include "ui/MessageBox.h"

namespace {

enum : UINT { kMsgReturnActivated = 3037 };  // broadcast to the windows: (flag, return)

enum : UINT {
  kIdsTemporaryPrefix = 10545,
  kIdsNotReopened = 10509,   // the saved file cannot be opened again
  kIdsNotReopenedButton = 10510,
};
enum : uint32_t { kFormShownThroughLink = 4 };  // on a form of its own: shown through the linked return
enum : uint16_t {
  kFormKindChild = 4,   // a form that hangs under another
  kFormKindDialog = 8,  // a form that hangs on a line, filled in a dialog
};

// The three hooks are shared by all documents and may stay null. Without a dialog runner, dialog
// forms open in a window like others; without a field mover, a window already shown is raised but
// not moved to the field.
ReturnFileDocument::FormDialogRunner g_formDialogRunner = nullptr;
ReturnFileDocument::FieldMover g_fieldMover = nullptr;
ReturnFileDocument::FormWindowNotice g_formWindowNotice = nullptr;

// Sets a form window's activation word for a show and puts the old one
// back when asked.
class ActivationWord {
 public:
  // Unless the mode is 1 and the window is a form-bound one, bound_ stays null and Restore does
  // nothing. No destructor puts the old word back, so a path that leaves without calling Restore
  // keeps the word at 1.
  ActivationWord(CWnd* window, int mode) : bound_(mode == 1 ? DYNAMIC_DOWNCAST(FormBoundWindow, window) : nullptr) {
    if (bound_ == nullptr) return;
    kept_ = bound_->GetActivationMode();
    bound_->SetActivationMode(1);
  }
  void Restore() {
    if (bound_ != nullptr) bound_->SetActivationMode(kept_);
  }

 private:
  FormBoundWindow* bound_;
  uint16_t kept_ = 0;
};

// Ignores case; a null name matches nothing.
bool SameName(const TextString& a, const char* b) { return b != nullptr && _stricmp(a.Text(), b) == 0; }

// The session's engine when it works on this set: a return of another set
// (a test's own) is not its to calculate.
SessionEnvironment* EngineOf(DocumentSet* set) {
  SessionEnvironment* environment = SessionEnvironment::Instance();
  return environment != nullptr && set != nullptr && environment->GetDocumentSet() == set ? environment : nullptr;
}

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
  // A skipped record counts as damage, not as failure: what could be read is kept, and the user is
  // told once at the end, whether the opening, the reading or both met it.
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
  // Only the pointer is set here. The set, the engine and the windows hear of the return when
  // SetActiveReturn runs, for instance through Activate.
  if (file_->GetReturnCount() > 0) activeReturn_ = file_->GetReturnAt(0);
  if (damaged && !quiet) ReportDamaged(path);
}

ReturnFileDocument::~ReturnFileDocument() {
  // Windows close first, while the file and the instances they show still exist.
  CloseWindows();
  Handlers().Remove(nullptr);
  // The set must let go of this file before it is deleted, or it would keep a dangling pointer;
  // another document's active file is left alone.
  if (set_ != nullptr && file_ != nullptr && set_->GetActiveFile() == file_) set_->SetActiveFile(nullptr);
  delete stream_;
  delete file_;
  DeleteTemporaryFile();
}

void ReturnFileDocument::DeleteTemporaryFile() {
  if (temporaryPath_.empty()) return;
  ::DeleteFileA(temporaryPath_.c_str());
  // The cleared path makes a second call harmless and lets the next temporary save choose a new
  // name.
  temporaryPath_.clear();
}

// Afterwards file_ is either null or a handle made without error, which the null tests in the
// other methods rely on. Because set_ is assigned first, a file_ that is not null also means there
// is a set.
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

// Searches the loaded returns first, then the index of the input file, so a return that has not
// been loaded also counts. A status that is already nonzero gives 0 and is left as it was.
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

// A nonzero flag activates the return and 0 deactivates it. Activation refuses a return that is
// not in this file before it changes anything. Deactivation leaves activeReturn_ set, so that
// Activate can later take up the same return again.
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
    // The engine calculates the active return: its first activation queues
    // every rule, which the pending work then runs.
    if (SessionEnvironment* environment = EngineOf(set_)) environment->ActivateReturn(document);
    BroadcastToWindows(kMsgReturnActivated, WPARAM(flag), reinterpret_cast<LPARAM>(document));
    return 0;
  }
  // Deactivation runs in the reverse order of activation: the windows are told while the engine,
  // the file and the set still have the return as active.
  BroadcastToWindows(kMsgReturnActivated, 0, reinterpret_cast<LPARAM>(document));
  if (SessionEnvironment* environment = EngineOf(set_)) environment->DeactivateReturn(document);
  file_->SetActiveDocument(nullptr);
  // Another document may have become the set's active file in the meantime, and its entry must
  // stay.
  if (set_->GetActiveFile() == file_) set_->SetActiveFile(nullptr);
  return 0;
}

void ReturnFileDocument::SwitchActiveReturn(FormDocument* document) {
  // The old return has to go first: deactivating clears the file's active document and would undo
  // the activation of the new one. When the same return is passed again this step is skipped, and
  // null leaves no return active.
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
  // The first return made becomes the current one by pointer only; activating it is left to the
  // caller.
  if (activeReturn_ == nullptr) activeReturn_ = made;
  return made;
}

// Tries three sources in turn: the returns already loaded, the index of the input file, and the
// library of that name, from which a new return is made. Only the last one marks the file as
// changed.
FormDocument* ReturnFileDocument::OpenReturn(StatusCode* status, const char* name) {
  if (*status != 0) return nullptr;
  if (file_ == nullptr || name == nullptr || *name == '\0') {
    *status = 10250;
    return nullptr;
  }
  if (FormDocument* found = file_->FindDocumentByName(name)) return found;
  if (file_->HasReturnFileInput()) {
    for (const ReturnIndexEntry& entry : file_->GetReturnIndex()) {
      if (!SameName(entry.name, name)) continue;
      NameKey key;
      FormDocument* read = file_->CreateReturnBy(status, &entry, &key, 0, 1);
      *status = ReportReturnError(*status, name, 1);
      if (*status != 0) return nullptr;
      // ReportReturnError turns the errors it reports into 0, so the return read may be null here
      // and the file is searched once more. Callers must expect null even with status 0.
      return read != nullptr ? read : file_->FindDocumentByName(name);
    }
  }
  ResourceCatalog* catalog = set_ != nullptr ? set_->GetResourceRoot() : nullptr;
  FormCatalog* library = catalog != nullptr ? catalog->FindLibrary(name) : nullptr;
  if (library == nullptr) {
    *status = kStatusUnknownLibrary;
    return nullptr;
  }
  FormDocument* made = FormDocument::FormDocumentOfLibrary(status, file_, library);
  if (made == nullptr) return nullptr;
  file_->MarkChanged();
  return made;
}

StatusCode ReturnFileDocument::DeleteReturn(const char* given) {
  if (file_ == nullptr || given == nullptr) return 10250;
  // The name may be the return's own, which goes with it.
  const std::string kept(given);
  const char* name = kept.c_str();
  if (FormDocument* loaded = file_->FindDocumentByName(name)) {
    // Its form windows go first: none may outlive its instances.
    const std::vector<CWnd*> windows = GetWindowList();
    // The loop walks a copy, because removing windows changes the document's own list.
    for (CWnd* w : windows) {
      auto* bound = DYNAMIC_DOWNCAST(FormBoundWindow, w);
      if (bound == nullptr || bound->GetFormInstance() == nullptr || bound->GetFormInstance()->GetDocument() != loaded)
        continue;
      RemoveWindow(bound);
      CWnd* frame = bound->GetParentFrame();
      // A window without a handle is simply deleted. Otherwise its own frame is destroyed with the
      // window inside it, but the main window must survive, so a window directly under that one is
      // destroyed alone.
      if (bound->GetSafeHwnd() == nullptr) {
        delete bound;
      } else if (frame != nullptr && frame != AfxGetMainWnd()) {
        frame->DestroyWindow();
      } else {
        bound->DestroyWindow();
      }
    }
    // This has to happen before the delete, since the windows and the engine are handed the
    // return's pointer.
    if (loaded == activeReturn_) {
      SetActiveReturn(loaded, 0);
      activeReturn_ = nullptr;
    }
    delete loaded;
  }
  StatusCode status = 0;
  // The index entry must go as well, or HasReturn and OpenReturn would still find the return under
  // its name.
  if (file_->HasReturnFileInput()) {
    for (const ReturnIndexEntry& entry : file_->GetReturnIndex()) {
      if (!SameName(entry.name, name)) continue;
      status = file_->RemoveIndexEntry(name);
      break;
    }
  }
  SetModified(1);
  return status;
}

// Appends to out the libraries of the loaded and the indexed returns. A library is added once,
// even when both lists name it or the caller's vector already held it; names without a library are
// passed over.
StatusCode ReturnFileDocument::CollectLibraries(std::vector<FormCatalog*>& out, uint32_t mask) const {
  if (file_ == nullptr) return 10250;
  ResourceCatalog* catalog = set_ != nullptr ? set_->GetResourceRoot() : nullptr;
  std::vector<const char*> names;
  for (FormDocument* r : file_->GetReturnList()) names.push_back(r->GetName().Text());
  if (file_->HasReturnFileInput())
    for (const ReturnIndexEntry& entry : file_->GetReturnIndex()) names.push_back(entry.name.Text());
  for (const char* name : names) {
    FormCatalog* library = catalog != nullptr && name != nullptr ? catalog->FindLibrary(name) : nullptr;
    if (library == nullptr) continue;
    const uint32_t flags = library->LibraryFlags();
    // Mask bits 1, 2 and 4 ask for library flags 0x10000, 0x20000 and 0x40000, and one match is
    // enough. Mask 5 takes a library with flags 0x40000 but not one with 0x20000 alone; mask 0
    // takes none.
    const bool chosen = ((mask & 1) != 0 && (flags & 0x10000) != 0) || ((mask & 2) != 0 && (flags & 0x20000) != 0) ||
                        ((mask & 4) != 0 && (flags & 0x40000) != 0);
    if (!chosen) continue;
    bool held = false;
    for (FormCatalog* l : out) held = held || l == library;
    if (!held) out.push_back(library);
  }
  return 0;
}

// Translates the errors that have a text of their own into a message and returns 0 for them, so
// the caller carries on; other values, 0 included, come back unchanged. With show 0 the known
// errors are dropped without a message.
StatusCode ReturnFileDocument::ReportReturnError(StatusCode status, const char* name, int show) {
  UINT textId = 0;
  switch (status) {
    case 523:
      textId = IDS_RETURN_PART_UNREAD;
      break;
    case 542:
    case kStatusNoDefinition:
      textId = IDS_RETURN_FORMS_MISSING;
      break;
    case kStatusNoFieldEntry:
      textId = IDS_RETURN_LINES_MISSING;
      break;
    default:
      return status;
  }
  if (show != 0) {
    // The return's name as its key holds it: at most 8 characters.
    const std::string shortName = std::string(name != nullptr ? name : "").substr(0, 8);
    CString text;
    AfxFormatString1(text, textId, shortName.c_str());
    MessageBoxDialog box(text, MB_OK, 0xFFFF);
    box.Run(AfxGetMainWnd());
  }
  return 0;
}

void ReturnFileDocument::RunPendingCalculations() {
  auto* app = dynamic_cast<AppShell*>(AfxGetApp());
  PendingWorkSource* source = app != nullptr ? app->WorkSource() : nullptr;
  SessionEnvironment* environment = EngineOf(set_);
  if (source == nullptr || environment == nullptr) return;
  // Noted before the calculations run, because they may mark returns as changed, and a document
  // the user has not edited should not count as modified on their account.
  const bool unchanged = IsModified() == 0;
  // The active return's first activation queues its calculations; the
  // document may be shown before the frame activates it.
  if (activeReturn_ != nullptr) environment->ActivateReturn(activeReturn_);
  // The count is taken after the activation above, which may be what queues the work.
  if (source->PendingCount() == 0) return;
  StatusCode status = 0;
  PendingWorkRunner(*source, *app).RunAll(&status);
  if (!unchanged || file_ == nullptr) return;
  // Reached only when the document was unmodified before the run; with earlier edits the marks
  // stay, so those are still saved.
  for (FormDocument* r : file_->GetReturnList()) r->MarkModified(false);
  DocumentObject::SetModified(0);
}

CWnd* ReturnFileDocument::CreateFormWindow(FormInstance* instance) {
  if (instance == nullptr) return nullptr;
  StatusCode status = 0;
  auto* window = new (std::nothrow) FieldEditWindow(&status, this, instance);
  // A window whose constructor reports an error is deleted here, so the caller gets either a
  // usable window or null.
  if (window != nullptr && status != 0) {
    delete window;
    return nullptr;
  }
  return window;
}

namespace {
// The listed window when it shows the instance: not a closed one.
FormBoundWindow* ShownWindowOf(CWnd* w, FormInstance* instance) {
  auto* bound = DYNAMIC_DOWNCAST(FormBoundWindow, w);
  return bound != nullptr && bound->GetFormInstance() == instance && !bound->IsClosed() ? bound : nullptr;
}
}  // namespace

CWnd* ReturnFileDocument::FindFormWindow(FormInstance* instance) {
  for (CWnd* w : GetWindowList())
    if (FormBoundWindow* bound = ShownWindowOf(w, instance)) return bound;
  return nullptr;
}

// Raises the frame around the window when it has one, otherwise the window itself; a minimised one
// is restored instead. The window is returned even when it has no handle yet, so that callers do
// not make a second one for the same instance.
CWnd* ReturnFileDocument::ActivateFormWindow(FormInstance* instance) {
  for (CWnd* w : GetWindowList()) {
    FormBoundWindow* bound = ShownWindowOf(w, instance);
    if (bound == nullptr) continue;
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

void ReturnFileDocument::SetFormDialogRunner(FormDialogRunner runner) { g_formDialogRunner = runner; }

ReturnFileDocument::FormDialogRunner ReturnFileDocument::GetFormDialogRunner() { return g_formDialogRunner; }

void ReturnFileDocument::SetFieldMover(FieldMover mover) { g_fieldMover = mover; }

void ReturnFileDocument::SetFormWindowNotice(FormWindowNotice notice) { g_formWindowNotice = notice; }

// Gives 1 when the window to be shown should get activation word 1. That is so when no MDI child
// is active, or when a different child is active and maximised. It gives 0 when the shown window
// is itself the active child, or when the active one is not maximised.
int ReturnFileDocument::ActivationModeFor(CWnd* shown) {
  CWnd* main = AfxGetMainWnd();
  HWND client = main != nullptr && main->GetSafeHwnd() != nullptr
                    ? ::FindWindowExA(main->GetSafeHwnd(), nullptr, "MDIClient", nullptr)
                    : nullptr;
  BOOL maximized = FALSE;
  // WM_MDIGETACTIVE returns the active child and writes its maximised state through the last
  // parameter.
  HWND active = client != nullptr
                    ? reinterpret_cast<HWND>(::SendMessageA(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized)))
                    : nullptr;
  if (active == nullptr) return 1;
  if (shown != nullptr) {
    CWnd* frame = shown->GetParentFrame();
    const HWND own = frame != nullptr ? frame->GetSafeHwnd() : shown->GetSafeHwnd();
    if (own == active) return 0;
  }
  return maximized ? 1 : 0;
}

InstanceMaker* ReturnFileDocument::CreateLinkResolver() { return nullptr; }

// Makes the main form's instance through the resolver of the derived class; the base class has
// none, so the result is then null. MainFormName answers 0 on success. The resolver belongs to
// this method and is deleted before the status is looked at.
FormInstance* ReturnFileDocument::OpenLinkedReturn() {
  if (activeReturn_ == nullptr) return nullptr;
  FormCatalog* library = activeReturn_->GetFormLibrary();
  NameKey name;
  if (library == nullptr || library->MainFormName(name) != 0) return nullptr;
  FormShape* definition = library->FindForm(name);
  if (definition == nullptr) return nullptr;
  InstanceMaker* resolver = CreateLinkResolver();
  if (resolver == nullptr) return nullptr;
  resolver->SetForm(activeReturn_, definition, nullptr, 0, 0);
  StatusCode status = 0;
  FormInstance* shown = resolver->MakeInstance(&status);
  delete resolver;
  return status == 0 ? shown : nullptr;
}

// Settles the position before a form is shown, changing field and sub in place. Field 0 means no
// field was asked for, so the instance's own position is taken, or 0 and 0 when it cannot give
// one.
void ReturnFileDocument::AdjustPosition(FormInstance* instance, uint16_t& field, uint16_t& sub) {
  if (instance == nullptr) return;
  if (field == 0) {
    if (instance->GetPosition(field, sub) != 0) field = sub = 0;
    return;
  }
  const FormShape* definition = instance->GetDefinition();
  if (definition != nullptr && definition->LockTables() == 0) {
    const FieldEntry* entry = definition->Entry(field);
    definition->UnlockTables();
    // A field whose entry has part2 set is not used as a target; the form is shown without a
    // field.
    if (entry != nullptr && entry->part2) {
      field = 0;
      sub = 0;
      return;
    }
  }
  sub = FirstSubPosition(instance, field, sub);
}

// Within a group, sub-position 0 becomes 1; outside one it stays 0. A sub-position already given,
// such as 3, comes back unchanged.
uint16_t ReturnFileDocument::FirstSubPosition(const FormInstance* instance, uint16_t field, uint16_t sub) {
  if (sub != 0 || field == 0 || instance == nullptr || instance->GetDefinition() == nullptr) return sub;
  const FieldEntry* entry = instance->GetDefinition()->Entry(field);
  return entry != nullptr && entry->group != kNoGroup ? 1 : 0;
}

CWnd* ReturnFileDocument::OpenFormWindowFor(FormInstance* instance) {
  if (instance == nullptr) return nullptr;
  if (CWnd* shown = ActivateFormWindow(instance)) return shown;
  CWnd* window = CreateFormWindow(instance);
  if (window == nullptr) return nullptr;
  if (OpenWindow(window, 0, "", AfxGetMainWnd()) != 0) {
    // Without a handle the window still belongs to this method and has to be deleted here; one
    // that has a handle is left alone.
    if (window->GetSafeHwnd() == nullptr) delete window;
    return nullptr;
  }
  return window;
}

// The order of the steps matters: a form shown through the linked return is replaced first, so the
// test for a dialog and the search for a window work on the instance that will really appear.
StatusCode ReturnFileDocument::ShowFormInstance(FormInstance* instance, uint16_t field, uint16_t sub) {
  if (instance == nullptr) return 6;
  const FormShape* definition = instance->GetDefinition();
  // A child's flag 4 says it goes with its parent: it is shown itself.
  if (definition != nullptr && (definition->FormFlags() & kFormShownThroughLink) != 0 &&
      definition->FormKind() != kFormKindChild && definition->ParentForm() == NameKey()) {
    instance = OpenLinkedReturn();
    if (instance == nullptr) return kStatusNoLinkedForm;
    definition = instance->GetDefinition();
    // The position belonged to the form that was asked for and means nothing on the linked one.
    field = 0;
    sub = 0;
  }
  if (definition != nullptr && definition->FormKind() == kFormKindDialog && g_formDialogRunner != nullptr) {
    // The runner takes no field, so the position travels with the instance.
    if (field != 0) instance->SetPosition(field, sub);
    return g_formDialogRunner(this, instance);
  }
  AdjustPosition(instance, field, sub);
  CWnd* found = FindFormWindow(instance);
  // Worked out before anything is raised, since raising the window would change which child is
  // active.
  const int mode = ActivationModeFor(found);
  if (found != nullptr) {
    // The window comes to the front even when the field is not on its page.
    const StatusCode moved = g_fieldMover != nullptr && field != 0 ? g_fieldMover(found, field, sub) : 0;
    ActivationWord word(found, mode);
    ActivateFormWindow(instance);
    // If the move failed, the word stays at 1. Without a mover or a field nothing was tried, moved
    // is 0, and the old word returns.
    if (moved == 0) word.Restore();
    return 0;
  }
  // The field mover is not called for a new window; the instance carries the position instead.
  instance->SetPosition(field, sub);
  CWnd* window = CreateFormWindow(instance);
  if (window == nullptr) return 3;
  ActivationWord word(window, mode);
  const StatusCode opened = OpenWindow(window, 0, "", AfxGetMainWnd());
  if (opened != 0) {
    // The activation word is not restored on this path, because it points at the window that may
    // just have been deleted.
    if (window->GetSafeHwnd() == nullptr) delete window;
    return opened;
  }
  word.Restore();
  if (g_formWindowNotice != nullptr) g_formWindowNotice(this, window);
  return 0;
}

// Saves a copy by lending the document a temporary path for the length of one ordinary save. The
// file name is chosen once and used again until DeleteTemporaryFile clears it. temporarySaving_
// must be set throughout, so that the save is not recorded as one of the real file.
StatusCode ReturnFileDocument::SaveToTemporaryFile() {
  temporarySaving_ = true;
  DocumentManager* manager = GetDocumentManager();
  const bool wasModified = IsModified() != 0;
  CString kept;
  GetPathName(kept);
  if (temporaryPath_.empty()) {
    char prefix[16] = "";
    ::LoadStringA(AfxGetResourceHandle(), kIdsTemporaryPrefix, prefix, sizeof prefix);
    char folder[MAX_PATH] = "";
    char name[MAX_PATH] = "";
    if (::GetTempPathA(sizeof folder, folder) != 0 && ::GetTempFileNameA(folder, prefix, 0, name) != 0)
      temporaryPath_ = name;
  }
  StatusCode status = 0;
  int saved = 0;
  if (!temporaryPath_.empty() && manager != nullptr) {
    SetPathName(temporaryPath_.c_str());
    saved = manager->Save(&status, this);
  }
  // A save can fail by answering 0 without setting a status, and no save takes place without a
  // manager or a temporary path. Both cases get a status here, so that 0 means the copy was
  // written.
  if ((saved == 0 || status != 0) && status == 0) status = kStatusTemporaryNotSaved;
  // The real file still needs the changes.
  if (wasModified && IsModified() == 0) SetModified(1);
  // The document's own path comes back whether or not the save worked.
  SetPathName(kept);
  temporarySaving_ = false;
  return status;
}

void ReturnFileDocument::SaveAndExit() {
  auto* app = dynamic_cast<AppShell*>(AfxGetApp());
  PendingWorkSource* source = app != nullptr ? app->WorkSource() : nullptr;
  StatusCode status = 0;
  if (source != nullptr) PendingWorkRunner(*source, *app).RunAll(&status, 25, kTextWorkingOffForms, 500);
  // An error from the calculations must not keep the save from running, so it is dropped.
  status = 0;
  if (DocumentManager* manager = GetDocumentManager()) manager->Save(&status, this);
  // SendMessage returns only after the close has been handled, by which time this document may be
  // gone; nothing that uses it may follow.
  if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr) main->SendMessage(WM_CLOSE);
}

// Finds the first instance of the library's main form or creates one. The form must exist in the
// library, not just be named by it; otherwise the result is null and the status stays 0.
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

// Either mark is enough: changes held by the file, or the document's own flag.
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
  // When writing fails, the input stream and the modified mark are left untouched.
  StatusCode status = file_->WriteFileImage(stream);
  if (status != 0) return status;
  // The file is about to be replaced: the handle keeps the bytes it read.
  if (stream_ != nullptr && file_->ReleaseInput() == 0) {
    // The stream may go only after the file has released it, since the file still reads from it
    // until then.
    delete stream_;
    stream_ = nullptr;
  }
  DocumentObject::SetModified(0);
  return 0;
}

// Gives up the input stream while the document stays open. It answers 543 when there is no stream
// to release, so a second call reports that rather than success.
StatusCode ReturnFileDocument::ReleaseDocumentFile() {
  if (file_ == nullptr || stream_ == nullptr) return 543;
  const StatusCode status = file_->ReleaseInput();
  if (status != 0) return status;
  delete stream_;
  stream_ = nullptr;
  return 0;
}

StatusCode ReturnFileDocument::Initialize(int folderFlag, int recentFlag) {
  // The temporary copy moves no folder, list or setting.
  if (temporarySaving_) return DocumentObject::Initialize(0, 0);
  const StatusCode status = DocumentObject::Initialize(folderFlag, recentFlag);
  // The path is recorded only after the base has succeeded, and only when the caller wants it in
  // the recent list.
  if (status == 0 && recentFlag != 0) RecordLastDocument();
  return status;
}

// After an ordinary save the path is recorded and the temporary copy removed before the file is
// tested. A temporary save stops after the base's part; otherwise it would delete the very copy it
// has just written.
void ReturnFileDocument::AfterSave(int value, int recentFlag) {
  if (temporarySaving_) {
    DocumentObject::AfterSave(0, 0);
    return;
  }
  DocumentObject::AfterSave(value, recentFlag);
  RecordLastDocument();
  // Saved to its own path: the temporary copy is no longer needed.
  DeleteTemporaryFile();
  if (SavedFileOpens()) return;
  // The return can no longer be read back from its file: the program ends
  // (posted, so the save that called here finishes first).
  CString text;
  text.LoadString(kIdsNotReopened);
  MessageBoxDialog box(text, MB_OK);
  box.SetButtonLabel(0, kIdsNotReopenedButton);
  box.Run(AfxGetMainWnd());
  if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr) main->PostMessage(WM_CLOSE);
}

// Opens the file for reading without looking at its content. A document without a path has nothing
// to test and counts as good, so the program is not closed on its account.
bool ReturnFileDocument::SavedFileOpens() {
  CString path;
  GetPathName(path);
  if (path.IsEmpty()) return true;
  StatusCode status = 0;
  FileInputStream input(&status, static_cast<LPCSTR>(path), StreamBase::kBinary | StreamBase::kReadable);
  return status == 0;
}

void ReturnFileDocument::RecordLastDocument() {
  CString path;
  GetPathName(path);
  // Without a path the earlier setting stays as it was.
  if (path.IsEmpty()) return;
  if (auto* app = dynamic_cast<AppShell*>(AfxGetApp()))
    app->WriteSetting(IDS_SECTION_DOCUMENTS, IDS_KEY_LAST_DOCUMENT, path);
}

// Tests the flag that mask bit 1 selects in CollectLibraries; without an active return or a
// library the answer is false.
bool ReturnFileDocument::LibraryHasFlag10000() {
  FormCatalog* library = activeReturn_ != nullptr ? activeReturn_->GetFormLibrary() : nullptr;
  return library != nullptr && (library->LibraryFlags() & 0x10000) != 0;
}

StatusCode ReturnFileDocument::ResolveLibraryName(TextString& out) { return ActiveLibraryName(out); }

StatusCode ReturnFileDocument::ActiveLibraryName(TextString& out) {
  FormCatalog* library = activeReturn_ != nullptr ? activeReturn_->GetFormLibrary() : nullptr;
  // Answers 6 and leaves out unchanged when there is no active return or it has no library.
  if (library == nullptr) return 6;
  return out.AssignText(library->LibraryName().Text());
}
