/*
 * Runs a review of the document's active return and shows the resulting items in a floating tool
 * panel. The items come from a source, by default the session engine's review list, and are copied
 * by Rebuild into a snapshot that the panel reads by index. Because the live list can change after
 * that copy, checking and opening an entry go back to the source instead of relying on the index.
 * The guarded module answers the same command but lets it through only while the workspace is not
 * guarded.
 */
#include <new>

#include "app/DocumentObject.h"
#include "app/ReturnFileDocument.h"
#include "app/SessionEnvironment.h"
#include "commands/CommandNames.h"
#include "commands/DocumentModules.h"
#include "commands/FormCommandIds.h"
#include "commands/ToolFrames.h"
#include "document/FormDocument.h"
#include "engine/FormEngine.h"
#include "engine/document/DocumentEngineHost.h"
#include "engine/document/ReturnEngine.h"
#include "framework/Afx.h"
#include "framework/Frame.h"
#include "kit/PanelFrame.h"
#include "kit/ShellHost.h"
#include "render/ResourceString.h"
#include "workspace/ListPanel.h"

namespace {

// The session engine's review list over its document set.
class EngineReviewSource : public ReviewSource {
 public:
  // Without a session engine the list counts as empty; the calls that return a status answer 5
  // instead.
  uint32_t Count() const override {
    ReviewList* list = List();
    return list != nullptr ? list->Count() : 0;
  }
  StatusCode Text(uint32_t index, std::string& out) const override {
    ReviewList* list = List();
    return list != nullptr ? list->GetText(index, out, 1) : StatusCode{5};
  }
  // The engine names an instance by id, which the host turns into a pointer only after the list
  // answered well. On failure the caller finds a null instance.
  StatusCode Reference(uint32_t index, FormInstance** instance, uint16_t* field, uint16_t* sub) const override {
    *instance = nullptr;
    ReviewList* list = List();
    DocumentEngineHost* host = Host();
    if (list == nullptr || host == nullptr) return 5;
    InstanceId id = kNoInstance;
    const StatusCode status = list->GetReference(index, &id, field, sub);
    if (status == kStatusOk) *instance = host->InstanceOf(id);
    return status;
  }
  // The ReturnEngine supplies the id under which the list reviews the active return, and it lives
  // until the review has run.
  StatusCode RunReview(FormDocument* active) override {
    ReviewList* list = List();
    DocumentEngineHost* host = Host();
    if (list == nullptr || host == nullptr || active == nullptr) return 5;
    ReturnEngine engine(host, active);
    return list->RunReview(engine.Id());
  }

 private:
  // A host without an engine is reported as no host, which is why List can use Engine() without
  // testing it.
  static DocumentEngineHost* Host() {
    SessionEnvironment* environment = SessionEnvironment::Instance();
    DocumentEngineHost* host = environment != nullptr ? environment->GetSessionEngine().GetHost() : nullptr;
    return host != nullptr && host->Engine() != nullptr ? host : nullptr;
  }
  static ReviewList* List() {
    DocumentEngineHost* host = Host();
    return host != nullptr ? host->Engine()->GetReviewList() : nullptr;
  }
};

// Holds no state: each call looks up the session's engine anew, so one object can serve several
// modules and outlast a session engine.
EngineReviewSource gEngineReviewSource;

// The review panel, floating in a tool frame of the main window; deleted
// when its window goes.
class ReviewPanel : public ListPanel {
 public:
  ReviewPanel(StatusCode* status, ListPanel** holder, ListPanelOwner* owner)
      : ListPanel(status, holder, nullptr, owner) {}
  PanelFrame* CreateFrame(int kind) override {
    if (kind == 1) return new (std::nothrow) PanelToolFrame(this);
    return nullptr;
  }

 protected:
  // The panel must come from new, and pointers to it are dead once its window is destroyed. A
  // panel whose window was never made does not get here, so CreatePanel deletes it by hand.
  void PostNcDestroy() override { delete this; }
};

}  // namespace

ReviewSource* SessionReviewSource() { return &gEngineReviewSource; }

BEGIN_MESSAGE_MAP(ListCommandModule, CCmdTarget)
  ON_COMMAND(ID_CMD_REVIEW_LIST, OnShowList)
  ON_UPDATE_COMMAND_UI(ID_CMD_REVIEW_LIST, OnUpdateShowList)
END_MESSAGE_MAP()

ListCommandModule::ListCommandModule(ReturnFileDocument* document, const char* name, ReviewSource* source)
    : NamedCommandTarget(name), document_(document), source_(source) {}

// The panel was given this module as its owner, so it is ended before the items go.
ListCommandModule::~ListCommandModule() {
  EndHeldPanel(panel_);
  items_.clear();
}

ReviewSource* ListCommandModule::Source() const { return source_ != nullptr ? source_ : SessionReviewSource(); }

void ListCommandModule::GetEntryText(int index, TextString& out) {
  out.AssignText(index >= 0 && static_cast<size_t>(index) < items_.size() ? items_[index].text.c_str() : "");
}

// Stops at the first item that fails and returns its status; the items read before it stay. An
// item enters the snapshot only when both its text and its reference were read.
StatusCode ListCommandModule::Rebuild() {
  items_.clear();
  ReviewSource* source = Source();
  const uint32_t count = source != nullptr ? source->Count() : 0;
  StatusCode status = kStatusOk;
  for (uint32_t i = 0; i < count && status == kStatusOk; ++i) {
    Item item{std::string(), nullptr, 0, 0};
    status = source->Text(i, item.text);
    if (status == kStatusOk) status = source->Reference(i, &item.instance, &item.field, &item.sub);
    if (status == kStatusOk) items_.push_back(item);
  }
  return status;
}

// An entry is current while the source still has the same text at the same index. If item 2 is
// removed, old item 3 moves to index 2, the texts differ and the answer is 0.
int ListCommandModule::IsEntryCurrent(int index) {
  ReviewSource* source = Source();
  if (items_.empty() || index < 0 || source == nullptr || static_cast<uint32_t>(index) >= source->Count() ||
      static_cast<size_t>(index) >= items_.size())
    return 0;
  std::string text;
  return source->Text(static_cast<uint32_t>(index), text) == kStatusOk && text == items_[index].text ? 1 : 0;
}

// Finds the entry by instance, field and sub, since its index may have shifted: an item kept at 4
// is found at 3 once an earlier one is gone. The kept instance pointer is only compared; the one
// opened comes from the live list. An index out of range does nothing and returns ok.
StatusCode ListCommandModule::OpenEntry(int index) {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return kStatusOk;
  const Item& kept = items_[index];
  ReviewSource* source = Source();
  const uint32_t count = source != nullptr ? source->Count() : 0;
  for (uint32_t i = 0; i < count; ++i) {
    FormInstance* instance = nullptr;
    uint16_t field = 0, sub = 0;
    // A reference that cannot be read ends the search, and the item is then treated as gone.
    if (source->Reference(i, &instance, &field, &sub) != kStatusOk) break;
    if (instance != nullptr && instance == kept.instance && field == kept.field && sub == kept.sub)
      return ShowItem(instance, field, sub);
  }
  // The item is gone from the list: the panel shows the list as it is now.
  return panel_ != nullptr ? panel_->Refresh() : Rebuild();
}

StatusCode ListCommandModule::ShowItem(FormInstance* instance, uint16_t field, uint16_t sub) {
  return document_ != nullptr ? document_->ShowFormInstance(instance, field, sub) : StatusCode{6};
}

// Nothing here assigns the new panel to panel_; that is left to the panel's constructor, which
// receives the member's address. The caller therefore tests panel_ to see whether the panel
// exists.
ListPanel* ListCommandModule::CreatePanel(StatusCode* status) {
  *status = kStatusOk;
  auto* panel = new (std::nothrow) ReviewPanel(status, &panel_, this);
  PanelFrame* holder = panel != nullptr && *status == kStatusOk ? panel->CreateFrame(1) : nullptr;
  auto* frame = dynamic_cast<CFrameWnd*>(holder);
  // Covers a panel or frame that could not be allocated, a status set by the constructor and a
  // holder that is no frame window. No window exists yet, so both objects are deleted directly,
  // and a status already set is kept.
  if (frame == nullptr) {
    delete holder;
    delete panel;
    panel_ = nullptr;
    if (*status == kStatusOk) *status = kStatusNoMemory;
    return nullptr;
  }
  ResourceString title(kListPanelTitle);
  if (!holder->CreateFrameWindow(title.Text() != nullptr ? title.Text() : "", AfxGetMainWnd())) {
    // A frame that failed to make its window went with it; the panel too
    // when it was made.
    if (panel_ != nullptr && panel_->GetSafeHwnd() == nullptr) delete panel_;
    panel_ = nullptr;
    *status = kStatusNoMemory;
    return nullptr;
  }
  PlaceToolFrame(frame, 420, 300);
  frame->ShowWindow(SW_SHOWNOACTIVATE);
  return panel_;
}

// The review runs before the panel is refreshed or created, so that the panel shows its result.
// Status 6 means there is no active return or no source.
StatusCode ListCommandModule::ShowPanel() {
  FormDocument* active = document_ != nullptr ? document_->GetActiveReturn() : nullptr;
  ReviewSource* source = Source();
  if (active == nullptr || source == nullptr) return 6;
  // A review that cannot run now leaves the list as the last one left it.
  source->RunReview(active);
  StatusCode status = kStatusOk;
  // A panel that still has its window is raised and refreshed; a second one is not made.
  if (panel_ != nullptr && panel_->GetSafeHwnd() != nullptr) {
    CWnd* holder = ToolFrameHolder(panel_);
    holder->ShowWindow(SW_SHOW);
    holder->BringWindowToTop();
    return panel_->Refresh();
  }
  // Remembered before the panel is created, so that the user's focus can go back afterwards if
  // that window still exists.
  HWND previous = ::GetFocus();
  CreatePanel(&status);
  if (panel_ == nullptr) return status != kStatusOk ? status : StatusCode{kStatusNoMemory};
  status = panel_->Refresh();
  if (previous != nullptr && ::IsWindow(previous)) ::SetFocus(previous);
  return status;
}

// Without an open panel this returns at once, and no review is run. With one, the panel is
// refreshed even when no return is active.
StatusCode ListCommandModule::RefreshPanel() {
  if (panel_ == nullptr || panel_->GetSafeHwnd() == nullptr) return kStatusOk;
  FormDocument* active = document_ != nullptr ? document_->GetActiveReturn() : nullptr;
  ReviewSource* source = Source();
  if (active != nullptr && source != nullptr) source->RunReview(active);
  return panel_->Refresh();
}

void ListCommandModule::OnShowList() { ShowPanel(); }

void ListCommandModule::OnUpdateShowList(CCmdUI* ui) {
  ui->Enable(document_ != nullptr && document_->GetActiveReturn() != nullptr && Source() != nullptr ? TRUE : FALSE);
}

GuardedListCommandModule::GuardedListCommandModule(ReturnFileDocument* document)
    : ListCommandModule(document, DocumentModuleName(DocumentModule::kGuardedListCommand)) {}

// The message map is searched from the derived class up, so these entries take the command before
// those of ListCommandModule are reached.
BEGIN_MESSAGE_MAP(GuardedListCommandModule, ListCommandModule)
  ON_COMMAND(ID_CMD_REVIEW_LIST, OnGuardedShowList)
  ON_UPDATE_COMMAND_UI(ID_CMD_REVIEW_LIST, OnUpdateGuardedShowList)
END_MESSAGE_MAP()

int GuardedListCommandModule::IsAllowed() const { return IsWorkspaceGuarded(GetDocument()) != 0 ? 0 : 1; }

// Tested here as well as in the update handler, since a command can arrive without the update
// having run.
void GuardedListCommandModule::OnGuardedShowList() {
  if (IsAllowed() != 0) ShowPanel();
}

// When the workspace allows it, the base conditions still decide.
void GuardedListCommandModule::OnUpdateGuardedShowList(CCmdUI* ui) {
  if (IsAllowed() == 0) {
    ui->Enable(FALSE);
    return;
  }
  OnUpdateShowList(ui);
}
