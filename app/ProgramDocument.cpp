/*
 * Decides how a document's forms come on screen and equips each document with its command modules.
 * A request to show a form goes straight to ReturnFileDocument, becomes a posted command, or is
 * recorded in one pending slot shared by all documents and served by a later ShowFormInstance. The
 * makers are shared too: module makers must be set before a document is constructed, because its
 * constructor attaches the modules, while the form window maker is looked up at each use.
 */
#include "app/ProgramDocument.h"

#include <cstring>
#include <new>

#include "app/AppBase.h"
#include "app/NamedCommandTarget.h"
#include "app/SessionEnvironment.h"
#include "app/ShellIds.h"
#include "document/DocumentFile.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/NavigationState.h"
#include "engine/document/InstanceMaker.h"
#include "framework/App.h"
#include "resources/KeyedTables.h"
#include "resources/ResourceRoot.h"

namespace {

ProgramDocument::ModuleMaker g_moduleMakers[ProgramDocument::kModuleSlots] = {};
WorkspaceModuleMaker* g_workspaceMaker = nullptr;
ProgramDocument::FormWindowMaker g_formWindowMaker = nullptr;
MainDocument::PartsFactoryMaker g_partsFactoryMaker = nullptr;
// There is one slot for the program, so a newer request replaces one not yet served.
MainDocument::PendingShow g_pendingShow;

enum : UINT {
  kIdsFixedKindFirst = 20688,
  kIdsFixedKindSecond = 20689,
};

}  // namespace

MainDocument::~MainDocument() {
  // A request naming this document must go with it, as ShowFormInstance would otherwise call
  // through a dead pointer.
  if (g_pendingShow.document == this) ClearPendingShow();
}

const MainDocument::PendingShow& MainDocument::GetPendingShow() { return g_pendingShow; }

void MainDocument::ClearPendingShow() { g_pendingShow = PendingShow(); }

// Compares pointers only and never reads through the instance, so it can be asked about one that
// may have been deleted since it was recorded.
bool MainDocument::OwnsInstance(const FormInstance* instance) const {
  DocumentFile* file = GetDocumentFile();
  if (instance == nullptr || file == nullptr) return false;
  for (FormDocument* r : file->GetReturnList())
    for (FormInstance* i : r->GetInstanceList())
      if (i == instance) return true;
  return false;
}

namespace {

// A resolver of linked returns: the return's first instance of the form,
// attached only when there is none.
class LinkResolver : public DocumentInstanceMaker {
 public:
  FormInstance* MakeInstance(StatusCode* status) override {
    *status = 0;
    if (Document() != nullptr && Definition() != nullptr)
      if (FormInstance* found = Document()->FindFirstOfForm(Definition()->FormName())) return found;
    return DocumentInstanceMaker::MakeInstance(status);
  }
};

}  // namespace

BEGIN_MESSAGE_MAP(MainDocument, CCmdTarget)
  ON_COMMAND(kCmdShowMainForm, OnShowMainForm)
END_MESSAGE_MAP()

InstanceMaker* MainDocument::CreateLinkResolver() { return new (std::nothrow) LinkResolver; }

DocumentPartsFactory* MainDocument::CreatePartsFactory() {
  return g_partsFactoryMaker != nullptr ? g_partsFactoryMaker(this) : nullptr;
}

void MainDocument::SetPartsFactoryMaker(PartsFactoryMaker maker) { g_partsFactoryMaker = maker; }

// Needs the file's navigation state with its switch on and also a workspace maker; without a maker
// forms are shown directly, whatever the switch says.
bool MainDocument::InWorkspaceMode() {
  DocumentFile* file = GetDocumentFile();
  auto* state = file != nullptr ? static_cast<NavigationState*>(file->FindComponent(NavigationState::kKey)) : nullptr;
  return state != nullptr && state->GetSwitch(LibraryHasFlag10000()) != 0 &&
         ProgramDocument::GetWorkspaceModuleMaker() != nullptr;
}

bool MainDocument::IsMainFormInstance(const FormInstance* instance) {
  FormDocument* active = GetActiveReturn();
  FormCatalog* library = active != nullptr ? active->GetFormLibrary() : nullptr;
  const FormShape* definition = instance != nullptr ? instance->GetDefinition() : nullptr;
  NameKey main;
  // The order of the tests matters: main is filled by MainFormName and is compared only after that
  // returned 0.
  return library != nullptr && definition != nullptr && library->MainFormName(main) == 0 &&
         definition->FormName() == main;
}

void MainDocument::RecordPendingShow(FormInstance* instance, uint16_t field, uint16_t sub) {
  // The slot is filled before the command is posted, so the request is in place whenever the
  // command is handled.
  g_pendingShow = {this, instance, field, sub};
  if (AppBase* app = AppBase::Instance()) app->PostCommand(kCmdShowPendingForm, 0, 0);
}

StatusCode MainDocument::ShowFormInstance(FormInstance* instance, uint16_t field, uint16_t sub) {
  // A recorded request comes first; it is only served, never recorded again.
  if (g_pendingShow.document != nullptr) {
    // Copied and cleared before it is served, so a nested call does not find it again. The
    // recorded document may be another than this one. This call's own arguments count only if the
    // recorded instance is gone.
    const PendingShow recorded = g_pendingShow;
    ClearPendingShow();
    if (recorded.document->OwnsInstance(recorded.instance))
      return recorded.document->ReturnFileDocument::ShowFormInstance(recorded.instance, recorded.field,
                                                                     recorded.sub);
  }
  if (instance == nullptr) return 6;
  // The return's main form is shown by its own command; a request for one
  // of its fields goes to the field at once, since the command names none.
  if (field == 0 && IsMainFormInstance(instance)) {
    if (AppBase* app = AppBase::Instance()) app->PostCommand(kCmdShowMainForm, 0, 0);
    return 0;
  }
  if (InWorkspaceMode()) {
    // The sub position is worked out now, because serving passes the recorded values on unchanged.
    // The 0 returned means the request was recorded, not that the form is visible.
    RecordPendingShow(instance, field, FirstSubPosition(instance, field, sub));
    return 0;
  }
  return ReturnFileDocument::ShowFormInstance(instance, field, sub);
}

void MainDocument::OnShowMainForm() {
  StatusCode status = 0;
  FormInstance* main = MainFormInstance(&status);
  if (main == nullptr) return;
  // In workspace mode the form view comes when the workspace has closed.
  if (InWorkspaceMode()) {
    RecordPendingShow(main, 0, 0);
    return;
  }
  // Calls the base version directly: this class's ShowFormInstance would see the main form with
  // field 0 and post this same command again, without end.
  ReturnFileDocument::ShowFormInstance(main, 0, 0);
}

int MainDocument::HasLibraryStartPair() {
  SessionEnvironment* environment = SessionEnvironment::Instance();
  ResourceRoot* root = environment != nullptr ? environment->GetResourceRoot() : nullptr;
  if (root == nullptr || GetActiveReturn() == nullptr) return 0;
  TextString name;
  if (ResolveLibraryName(name) != 0) return 0;
  ResourceSet* set = root->FindSet(name);
  if (set == nullptr) return 0;
  NameKey form, field;
  // The field is read along with the form but does not count; a pair whose form name is empty
  // answers 0.
  if (StringPairResource4190::ReadStartPair(set, form, field) != kStatusOk) return 0;
  char text[NameKey::kSize + 1];
  return form.ToText(text) > 0 ? 1 : 0;
}

int MainDocument::IsActiveReturnOfFixedKind() {
  FormDocument* active = GetActiveReturn();
  if (active == nullptr || active->GetName().Text() == nullptr) return 0;
  HINSTANCE module = AfxGetResourceHandle();
  for (UINT id : {kIdsFixedKindFirst, kIdsFixedKindSecond}) {
    char text[256] = "";
    // The length test skips a string that is not in the resources; its empty text would otherwise
    // match a return with an empty name. Case is ignored.
    if (::LoadStringA(module, id, text, sizeof text) > 0 && _stricmp(text, active->GetName().Text()) == 0) return 1;
  }
  return 0;
}

void ProgramDocument::SetModuleMaker(int slot, ModuleMaker maker) {
  // A slot out of range is ignored. Documents already constructed keep the modules they have.
  if (slot >= 0 && slot < kModuleSlots) g_moduleMakers[slot] = maker;
}

void ProgramDocument::SetWorkspaceModuleMaker(WorkspaceModuleMaker* maker) { g_workspaceMaker = maker; }

WorkspaceModuleMaker* ProgramDocument::GetWorkspaceModuleMaker() { return g_workspaceMaker; }

void ProgramDocument::SetFormWindowMaker(FormWindowMaker maker) { g_formWindowMaker = maker; }

ProgramDocument::ProgramDocument(StatusCode* status, DocumentSet* set)
    : MainDocument(status, set), commandBars_(IDR_DOCUMENT_MENU) {
  // Modules are attached only to a document whose base was set up without error; an earlier
  // failure status is kept.
  if (*status == 0) *status = AttachCommandModules();
}

ProgramDocument::ProgramDocument(StatusCode* status, DocumentSet* set, const char* path, bool quiet)
    : MainDocument(status, set, path, quiet), commandBars_(IDR_DOCUMENT_MENU) {
  if (*status == 0) *status = AttachCommandModules();
}

ProgramDocument::~ProgramDocument() {
  // Done here rather than left to the base destructors, which run when this class's members, such
  // as the command bars, are already gone.
  CloseWindows();
  Handlers().Remove(nullptr);
}

CommandBarSet* ProgramDocument::Activate(int flag) {
  MainDocument::Activate(flag);
  // The bars are a member, so the pointer is good only as long as the document lives.
  return &commandBars_;
}

StatusCode ProgramDocument::AttachCommandModules() {
  for (int slot = 0; slot < kModuleSlots; ++slot) {
    NamedCommandTarget* module = nullptr;
    // The workspace slot is filled from its own maker object; a function set for that slot with
    // SetModuleMaker is never called.
    if (slot == kWorkspaceSlot) {
      if (g_workspaceMaker != nullptr) module = g_workspaceMaker->MakeWorkspaceModule(this);
    } else if (g_moduleMakers[slot] != nullptr) {
      module = g_moduleMakers[slot](this);
    }
    // A null module is ignored; one that cannot be kept is deleted.
    if (module != nullptr) Handlers().Add(module);
  }
  // A module that could not be made does not fail the document; its commands are simply missing.
  return 0;
}

NamedCommandTarget* ProgramDocument::FindModule(const char* name) {
  // Null when no handler has the name, and also when the one found is not a NamedCommandTarget.
  return dynamic_cast<NamedCommandTarget*>(Handlers().Find(name));
}

CWnd* ProgramDocument::CreateFormWindow(FormInstance* instance) {
  if (instance == nullptr) return nullptr;
  // Once a maker is set its answer is final: a null from it is returned and the base is not tried.
  if (g_formWindowMaker != nullptr) return g_formWindowMaker(this, instance);
  return MainDocument::CreateFormWindow(instance);
}
