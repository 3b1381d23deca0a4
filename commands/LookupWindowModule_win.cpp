/*
 * Opens a document's lookup panel and feeds it from two searches, one over a phrase file and one
 * over items. A request first asks the return's current library whether lookup is allowed, then
 * either brings the live panel forward or builds one, adds both sources and hands it to the
 * document to open. The module owns the sources and keeps them between panels, while the panel
 * deletes itself once its window is gone. The panel is given the address of window_, so the
 * pointer is shared between the two.
 */
#include "commands/LookupWindowModule.h"

#include <new>

#include "app/AppBase.h"
#include "app/ReturnFileDocument.h"
#include "commands/CommandNames.h"
#include "commands/ItemSearchSource.h"
#include "commands/LibrarySwitchModule.h"
#include "commands/ToolFrames.h"
#include "document/DocumentFile.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "framework/Afx.h"
#include "framework/Frame.h"
#include "kit/PanelFrame.h"
#include "kit/ShellHost.h"
#include "render/ResourceString.h"

namespace {
enum : StatusCode { kStatusNoPlace = 200, kStatusNotAvailable = 6 };
}  // namespace

// Joins with a backslash unless the folder already ends in a separator: "a\b" and "a\b\" with "c"
// both give "a\b\c". An empty folder leaves the bare name.
std::string PhraseFilePath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + "\\" + name;
}

// The library name is asked of the switch module on each call and nothing is cached, so callers
// follow a change of library. Null covers each missing step: no document, no active return, no
// switch module, no resource root or an empty name.
FormCatalog* ResolvedLibrary(ReturnFileDocument* document) {
  if (document == nullptr || document->GetActiveReturn() == nullptr) return nullptr;
  auto* switcher =
      dynamic_cast<LibrarySwitchModule*>(document->Handlers().Find(DocumentModuleName(DocumentModule::kLibrarySwitch)));
  DocumentFile* file = document->GetDocumentFile();
  ResourceCatalog* root = file != nullptr ? file->GetResourceRoot() : nullptr;
  if (switcher == nullptr || root == nullptr) return nullptr;
  TextString name;
  switcher->ResolveLibraryName(nullptr, name);
  return name.Text() != nullptr && *name.Text() != 0 ? root->FindLibrary(name.Text()) : nullptr;
}

// --- phrases ---------------------------------------------------------------

StatusCode PhraseFormHit::GoTo() {
  FormDocument* active = document_ != nullptr ? document_->GetActiveReturn() : nullptr;
  // The first copy of the form is used even when the return holds several. An instance found here
  // also proves that document_ is not null for the call below.
  FormInstance* instance = active != nullptr ? active->FindFirstOfForm(NameKey(form.c_str())) : nullptr;
  if (instance == nullptr) return kStatusNoPlace;
  FormShape* definition = instance->GetDefinition();
  // Without a definition the field number is 0, and the form is still shown.
  const uint16_t number = definition != nullptr ? definition->FindField(NameKey(field.c_str())) : 0;
  return document_->ShowFormInstance(instance, number, 0);
}

ReturnPhraseSource::ReturnPhraseSource(ReturnFileDocument* document, std::string folder)
    : document_(document), folder_(std::move(folder)) {}

StatusCode ReturnPhraseSource::Search(uint32_t unused, const SearchQuery& query, HitList& hits) {
  FormCatalog* library = ResolvedLibrary(document_);
  if (library == nullptr || (library->LibraryFlags() & kLibraryFlagPhrases) == 0) {
    // A library without phrases counts as a search with no hits, not as an error. Clearing both
    // names keeps those of an earlier search from staying set.
    SetFile(std::string(), std::string());
    return kStatusOk;
  }
  // A folder given at construction wins over the program folder. Path and library name are set
  // again on each search, since the library may have changed since the last one.
  const std::string folder = folder_.empty() ? std::string(AppBase::GetProgramFolder()) : folder_;
  ResourceString name(kIdsPhraseFile);
  SetFile(PhraseFilePath(folder, name.Text() != nullptr ? name.Text() : ""), library->LibraryName().Text());
  return PhraseSource::Search(unused, query, hits);
}

PhraseHit* ReturnPhraseSource::MakeHit(const PhraseRecord& record) {
  // The hit keeps the document pointer because GoTo needs it later to find the form. Null means no
  // memory.
  auto* hit = new (std::nothrow) PhraseFormHit(document_);
  if (hit == nullptr) return nullptr;
  hit->text = record.phrase;
  hit->form = record.form;
  hit->field = record.field;
  return hit;
}

// --- panel -----------------------------------------------------------------

PanelFrame* LookupPanel::CreateFrame(int kind) {
  if (kind == 0) return new (std::nothrow) PanelChildFrame(this);
  if (kind == 1) return new (std::nothrow) PanelToolFrame(this);
  return nullptr;
}

void LookupPanel::PostNcDestroy() {
  // The panel must leave the document's list before it is deleted, and nothing may touch a member
  // after the delete. The frame's close is posted rather than sent, so it is handled after this
  // call has finished.
  if (DocumentObject* document = GetDocument()) document->RemoveWindow(this);
  // A frame going itself has destroyed the panel on its way: the close
  // posted to it is dropped with the frame.
  if (frame_ != nullptr && ::IsWindow(frame_)) ::PostMessageA(frame_, WM_CLOSE, 0, 0);
  delete this;
}

// --- module ----------------------------------------------------------------

namespace {

// A new tool frame comes with no size: it fits the panel's template and
// stands at the main window's top right, inside its client area.
void PlaceFrame(CWnd* frame, const CRect& content) {
  if (frame == nullptr || frame->GetSafeHwnd() == nullptr) return;
  // The call below grows the rectangle outwards, so left and top turn negative and the size is a
  // difference. With 3 pixel borders and a 20 pixel caption, 300 by 200 becomes {-3, -23, 303,
  // 203}, which is 306 by 226.
  RECT outer = {0, 0, content.Width(), content.Height()};
  ::AdjustWindowRectEx(&outer, DWORD(::GetWindowLongA(frame->m_hWnd, GWL_STYLE)), FALSE,
                       DWORD(::GetWindowLongA(frame->m_hWnd, GWL_EXSTYLE)));
  PlaceToolFrame(frame, outer.right - outer.left, outer.bottom - outer.top, SWP_NOZORDER);
}

}  // namespace

LookupWindowModule::LookupWindowModule(ReturnFileDocument* document)
    : NamedCommandTarget(DocumentModuleName(DocumentModule::kLookupWindow)), document_(document) {}

LookupWindowModule::~LookupWindowModule() {
  // This body runs before the members are destroyed, so the panel goes while the sources it was
  // given still exist.
  if (window_ != nullptr) {
    FindPanel* panel = window_;
    // A panel with a window is deleted by PostNcDestroy, and a delete here would free it twice.
    // Without a window that message does not come, so both steps are done by hand.
    if (panel->GetSafeHwnd() != nullptr) {
      ToolFrameHolder(panel)->DestroyWindow();
    } else {
      if (DocumentObject* document = panel->GetDocument()) document->RemoveWindow(panel);
      delete panel;
    }
    window_ = nullptr;
  }
}

BEGIN_MESSAGE_MAP(LookupWindowModule, CCmdTarget)
  ON_COMMAND(ID_CMD_FIND, OnOpenLookup)
  ON_UPDATE_COMMAND_UI(ID_CMD_FIND, OnUpdateOpenLookup)
END_MESSAGE_MAP()

int LookupWindowModule::CanOpen() const {
  FormCatalog* library = ResolvedLibrary(document_);
  return library != nullptr && (library->LibraryFlags() & kLibraryFlagLookup) != 0 ? 1 : 0;
}

StatusCode LookupWindowModule::OpenLookup() {
  if (CanOpen() == 0) return kStatusNotAvailable;
  // A live panel is reused, which keeps one panel to a module.
  if (window_ != nullptr && window_->GetSafeHwnd() != nullptr) {
    CWnd* holder = ToolFrameHolder(window_);
    holder->ShowWindow(SW_SHOW);
    holder->BringWindowToTop();
    window_->UpdateFrameTitle();
    window_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    window_->FocusQuery();
    return kStatusOk;
  }
  CWinApp* app = AfxGetApp();
  // The cursor count raised here is lowered at the end, so no return may be added in between.
  if (app != nullptr) app->DoWaitCursor(1);
  StatusCode status = kStatusOk;
  auto* panel = new (std::nothrow) LookupPanel(&window_, document_);
  if (phrases_ == nullptr) phrases_.reset(new (std::nothrow) ReturnPhraseSource(document_, phraseFolder_));
  if (items_ == nullptr) {
    ReturnFileDocument* document = document_;
    // The lambda captures a copy of the document pointer, not the module, and works out the search
    // place when it is called.
    items_.reset(new (std::nothrow) ItemSearchSource([document] { return ItemSearchPlaceOf(document); }));
  }
  // One test serves the three allocations, as deleting a null panel does nothing. Sources that
  // were made stay for the next attempt.
  if (panel == nullptr || phrases_ == nullptr || items_ == nullptr) {
    delete panel;
    window_ = nullptr;
    status = kStatusNoMemory;
  } else {
    panel->AddSource(phrases_.get());
    panel->AddSource(items_.get());
    status = document_->OpenWindow(panel, 1, "", AfxGetMainWnd());
    if (status != kStatusOk) {
      // A failed open may come before or after the window was created, and each case needs its own
      // way of removing the panel.
      if (panel->GetSafeHwnd() != nullptr) {
        ToolFrameHolder(panel)->DestroyWindow();
      } else {
        document_->RemoveWindow(panel);
        delete panel;
      }
      window_ = nullptr;
    } else if (window_ != nullptr) {
      CWnd* holder = ToolFrameHolder(window_);
      // When the panel is its own holder there is no separate frame to place or to close later.
      if (holder != window_) {
        PlaceFrame(holder, window_->GetTemplateRect());
        panel->SetHolderFrame(holder->GetSafeHwnd());
      }
      window_->FocusQuery();
    }
  }
  if (app != nullptr) app->DoWaitCursor(-1);
  return status;
}

void LookupWindowModule::OnOpenLookup() {
  // Just a refused window beeps; other failures pass silently.
  if (OpenLookup() == kStatusWindowRefused) ::MessageBeep(MB_ICONASTERISK);
}

void LookupWindowModule::OnUpdateOpenLookup(CCmdUI* ui) { ui->Enable(CanOpen() != 0 ? TRUE : FALSE); }
