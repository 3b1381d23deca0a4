// The check review: the tool maker of OwnerCommandModule and the
// FormPartsModule side of its CaptionPanel.
#include <new>
#include <string>

#include "app/ItemSelection.h"
#include "app/ReturnFileDocument.h"
#include "app/SessionEnvironment.h"
#include "commands/CommandNames.h"
#include "commands/DocumentModules.h"
#include "commands/FormCommandIds.h"
#include "commands/FormLinkTextControl.h"
#include "commands/LookupWindowModule.h"
#include "commands/ToolFrames.h"
#include "ui/TextDisplayControl.h"
#include "commands/LibrarySwitchModule.h"
#include "document/DocumentFile.h"
#include "document/FormDocument.h"
#include "document/FormShape.h"
#include "engine/document/DocumentEngineHost.h"
#include "framework/Afx.h"
#include "framework/App.h"
#include "framework/Frame.h"
#include "kit/PanelFrame.h"
#include "render/FormattedText.h"
#include "render/PrintJob.h"
#include "render/ResourceString.h"
#include "ui/ItemChoiceDialog.h"

namespace {

// The walk of a FormItemSelection as the panel sees it. Instances are
// passed as the engine's id plus one, so that 0 stays "none".
class FormReviewSelection : public ReviewSelection {
 public:
  explicit FormReviewSelection(FormItemSelection* selection) : selection_(selection) {}
  ~FormReviewSelection() override { delete selection_; }
  FormReviewSelection(const FormReviewSelection&) = delete;
  FormReviewSelection& operator=(const FormReviewSelection&) = delete;

  StatusCode Restart() override {
    position_ = 0;
    return selection_->Restart();
  }
  FormattedText* NextContent(StatusCode* status) override {
    FormattedText* item = selection_->NextContent(status);
    if (item != nullptr) {
      ++position_;
      if (position_ > seen_) seen_ = position_;
    }
    return item;
  }
  FormattedText* PreviousContent(StatusCode* status) override {
    FormattedText* item = selection_->PreviousContent(status);
    if (item != nullptr && position_ > 1) --position_;
    return item;
  }
  FormattedText* CurrentContent(StatusCode* status) override { return selection_->CurrentContent(status); }
  uint16_t SourceInfo() override { return selection_->SourceInfo(); }
  int IsWalkFinished() override { return selection_->IsFinished(); }
  // The current item's entry; without an item the record's current one.
  int GetCurrentEntryTitle(TextString& out) override {
    const ReportItem* item = selection_->CurrentItem();
    const uint16_t index = item != nullptr ? item->EntryIndex() : selection_->GetCurrentIndex();
    const ReportEntry* entry = selection_->GetEntry(index);
    if (entry == nullptr) return 0;
    out.AssignText(entry->text.c_str());
    return 1;
  }
  // The items walked so far.
  int GetItemCount() override { return seen_; }
  int HasPreviousItem() override { return position_ > 1 ? 1 : 0; }
  StatusCode CurrentReference(uint32_t* instance, uint16_t* field, uint16_t* sub) override {
    InstanceId id = kNoInstance;
    const StatusCode status = selection_->CurrentReference(&id, field, sub);
    *instance = status == kStatusOk && id != kNoInstance ? id + 1 : 0;
    return status;
  }

 private:
  FormItemSelection* selection_;
  int position_ = 0;
  int seen_ = 0;
};

// The colour text that shows the items, its form links opening the linked
// form; Print copies its content. The items are formatted texts of their
// own, so a document without the catalog's text source still shows them.
class ReviewTextDisplay : public ReviewDisplay {
 public:
  ReviewTextDisplay(StatusCode* status, DocumentObject* document) : control_(status, document) {
    if (status != nullptr && *status == kStatusNoCatalog) *status = kStatusOk;
  }
  ~ReviewTextDisplay() override {
    if (control_.GetSafeHwnd() != nullptr) control_.DestroyWindow();
  }
  BOOL Create(CWnd* parent, const TemplateItem& item) {
    if (!control_.Create(parent, item.Rect(), item.id)) return FALSE;
    control_.ModifyStyle(0, WS_CHILD | (item.style & (WS_BORDER | WS_VSCROLL | WS_VISIBLE)));
    control_.ShowWindow(SW_SHOW);
    return TRUE;
  }
  CWnd* GetWindow() override { return &control_; }
  int HasTarget() override { return control_.GetSafeHwnd() != nullptr ? 1 : 0; }
  StatusCode ShowItem(FormattedText* item) override { return control_.SetContent(item, 0); }
  StatusCode ShowText(const char* text) override {
    auto* plain = new (std::nothrow) FormattedText;
    if (plain == nullptr) return kStatusNoMemory;
    plain->AddRun(text != nullptr ? text : "");
    return control_.SetContent(plain, 0);
  }
  const TextContentSource* GetPrintSource() override { return &control_; }

 private:
  FormLinkTextControl control_;
};

// The panel of the check review: floating in a tool frame of the main
// window; deleted when its window goes.
class CheckReviewPanel : public CaptionPanel {
 public:
  CheckReviewPanel(StatusCode* status, CaptionPanel** holder, SelectionReviewModule* owner, uint32_t value)
      : CaptionPanel(status, holder, owner, nullptr, value, kCaptionPanelTemplate) {}
  PanelFrame* CreateFrame(int kind) override {
    if (kind == 1) return new (std::nothrow) PanelToolFrame(this);
    return nullptr;
  }

 protected:
  void PostNcDestroy() override { delete this; }
};

DocumentEngineHost* SessionHost() {
  SessionEnvironment* environment = SessionEnvironment::Instance();
  DocumentEngineHost* host = environment != nullptr ? environment->GetSessionEngine().GetHost() : nullptr;
  return host != nullptr && host->Engine() != nullptr ? host : nullptr;
}

}  // namespace

// FormPartsModule as the panel's owner

SelectionReviewModule* FindSelectionReviewModule(ReturnFileDocument* document) {
  if (document == nullptr) return nullptr;
  return dynamic_cast<FormPartsModule*>(document->Handlers().Find(DocumentModuleName(DocumentModule::kFormParts)));
}

ReviewSelection* FormPartsModule::MakeSelection(StatusCode* status) {
  FormDocument* active = document_ != nullptr ? document_->GetActiveReturn() : nullptr;
  StatusCode made = 0;
  auto* selection = new (std::nothrow) FormItemSelection(&made, nullptr, active);
  if (selection == nullptr) made = kStatusNoMemory;
  if (made != 0) {
    delete selection;
    if (status != nullptr) *status = made;
    return nullptr;
  }
  auto* review = new (std::nothrow) FormReviewSelection(selection);
  if (review == nullptr) {
    delete selection;
    if (status != nullptr) *status = kStatusNoMemory;
  }
  return review;
}

ReviewDisplay* FormPartsModule::MakeDisplay(StatusCode* status, DocumentObject* document, CaptionPanel* panel,
                                            const TemplateItem& item) {
  StatusCode made = 0;
  auto* display = new (std::nothrow) ReviewTextDisplay(&made, document != nullptr ? document : document_);
  if (display == nullptr) made = kStatusNoMemory;
  if (made == 0 && !display->Create(panel, item)) made = kStatusNoMemory;
  if (made != 0) {
    delete display;
    if (status != nullptr) *status = made;
    return nullptr;
  }
  return display;
}

StatusCode FormPartsModule::GoToField(uint32_t instance, uint16_t field, uint16_t sub) {
  DocumentEngineHost* host = SessionHost();
  if (document_ == nullptr || host == nullptr || instance == 0) return 6;
  FormInstance* place = host->InstanceOf(instance - 1);
  if (place == nullptr) return 6;
  return document_->ShowFormInstance(place, field, sub);
}

StatusCode FormPartsModule::CreatePanel(CaptionPanel** out, CWnd*) { return MakeCaptionPanel(out); }

StatusCode FormPartsModule::MakeCaptionPanel(CaptionPanel** holder, uint32_t value) {
  StatusCode status = 0;
  auto* panel = new (std::nothrow) CheckReviewPanel(&status, holder, this, value);
  if (panel == nullptr) {
    if (holder != nullptr) *holder = nullptr;
    return kStatusNoMemory;
  }
  PanelFrame* frame = status == 0 ? panel->CreateFrame(1) : nullptr;
  if (frame == nullptr) {
    delete panel;
    if (holder != nullptr) *holder = nullptr;
    return status != 0 ? status : StatusCode{kStatusNoMemory};
  }
  ResourceString title(kCaptionPanelTitle);
  std::string text = title.Text() != nullptr ? title.Text() : "";
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.erase(at, 2);
  if (!frame->CreateFrameWindow(text.c_str(), AfxGetMainWnd())) {
    // A frame that failed to make its window went with it; the panel too
    // when it was made.
    if (holder != nullptr && *holder != nullptr && (*holder)->GetSafeHwnd() == nullptr) delete *holder;
    if (holder != nullptr) *holder = nullptr;
    return kStatusNoMemory;
  }
  PlaceToolFrame(frame->Frame(), 460, 340);
  frame->Frame()->ShowWindow(SW_SHOWNOACTIVATE);
  return 0;
}

// The tool maker

CObject* SecondModuleStrategy::MakeJob(StatusCode* status, OwnerCommandModule* module) {
  ReturnFileDocument* document = module != nullptr ? module->GetDocument() : nullptr;
  FormDocument* active = document != nullptr ? document->GetActiveReturn() : nullptr;
  if (active == nullptr) {
    *status = 6;
    return nullptr;
  }
  auto* job = new (std::nothrow) FormItemSelection(status, nullptr, active);
  if (job == nullptr) *status = kStatusNoMemory;
  if (*status != 0) {
    delete job;
    return nullptr;
  }
  return job;
}

BaseDialog* SecondModuleStrategy::MakeJobDialog(CObject* job) {
  auto* list = dynamic_cast<ItemSelection*>(job);
  if (list == nullptr) return nullptr;
  return new (std::nothrow) ItemChoiceDialog(list, ItemChoiceDialog::kTemplate, AfxGetMainWnd());
}

StatusCode SecondModuleStrategy::MakeTool(ReturnFileDocument* document, CaptionPanel** holder) {
  auto* owner = dynamic_cast<FormPartsModule*>(FindSelectionReviewModule(document));
  if (owner == nullptr) return 6;
  return owner->MakeCaptionPanel(holder);
}

// OwnerCommandModule

BEGIN_MESSAGE_MAP(OwnerCommandModule, CCmdTarget)
  ON_COMMAND(ID_CMD_CHECK_REVIEW, OnShowTool)
  ON_UPDATE_COMMAND_UI(ID_CMD_CHECK_REVIEW, OnUpdateTool)
  ON_COMMAND(ID_CMD_CHECK_REPORT, OnRunJob)
  ON_UPDATE_COMMAND_UI(ID_CMD_CHECK_REPORT, OnUpdateTool)
END_MESSAGE_MAP()

int OwnerCommandModule::IsToolAvailable() {
  FormCatalog* library = ResolvedLibrary(document_);
  if (library != library_) {
    library_ = library;
    available_ = library != nullptr && (library->LibraryFlags() & kLibraryFlagCheckTool) != 0 ? 1 : 0;
  }
  return available_;
}

int GuardedOwnerCommandModule::IsToolAvailable() {
  return IsWorkspaceGuarded(GetDocument()) != 0 ? 0 : OwnerCommandModule::IsToolAvailable();
}

void OwnerCommandModule::OnUpdateTool(CCmdUI* ui) { ui->Enable(IsToolAvailable() != 0 ? TRUE : FALSE); }

StatusCode OwnerCommandModule::CreateTool() {
  if (companion_ == nullptr) return 6;
  return companion_->MakeTool(document_, &tool_);
}

StatusCode OwnerCommandModule::ShowTool() {
  if (IsToolAvailable() == 0) return 0;
  if (tool_ != nullptr && tool_->GetSafeHwnd() != nullptr) {
    CWnd* holder = ToolFrameHolder(tool_);
    holder->ShowWindow(SW_SHOW);
    holder->BringWindowToTop();
    return 0;
  }
  HWND previous = ::GetFocus();
  const StatusCode status = CreateTool();
  if (previous != nullptr && ::IsWindow(previous)) ::SetFocus(previous);
  return status;
}

StatusCode OwnerCommandModule::RunJob() {
  if (companion_ == nullptr) return 6;
  if (job_ == nullptr) {
    StatusCode status = 0;
    job_ = companion_->MakeJob(&status, this);
    if (status != 0 || job_ == nullptr) {
      delete job_;
      job_ = nullptr;
      return status != 0 ? status : StatusCode{kStatusNoMemory};
    }
  }
  BaseDialog* dialog = companion_->MakeJobDialog(job_);
  if (dialog == nullptr) {
    delete job_;
    job_ = nullptr;
    return kStatusNoMemory;
  }
  const int answer = dialog->DoModal();
  delete dialog;
  delete job_;
  job_ = nullptr;
  if (answer != IDOK) return 0;
  if (CWnd* main = AfxGetMainWnd()) main->UpdateWindow();
  return Run();
}

// Prints each chosen report of the active return in turn, an empty one
// with its title (each print first works off the pending form work).
StatusCode OwnerCommandModule::Run() {
  FormDocument* active = document_ != nullptr ? document_->GetActiveReturn() : nullptr;
  if (active == nullptr) return 6;
  StatusCode status = 0;
  FormItemSelection selection(&status, nullptr, active);
  if (status != 0) return status;
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
  const uint16_t entries = selection.GetEntryCount();
  for (uint16_t n = 0; n < entries && status == 0; ++n)
    if (selection.IsEntryChosen(n)) status = selection.PrintEntry(n, nullptr);
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
  return status;
}
