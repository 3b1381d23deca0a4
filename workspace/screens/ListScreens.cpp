// The hand-off chain's screens (the list codes 10518-10542).
#include <cstdio>
#include <cstring>
#include <new>

#include "app/PrintCommand.h"
#include "commands/CommandNames.h"
#include "document/DocumentFile.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/NavigationState.h"
#include "document/SettingsComponent.h"
#include "document/ValueStore.h"
#include "foundation/ItemArray.h"
#include "pages/EntryWindows.h"
#include "foundation/NameKey.h"
#include "foundation/ResourceScope.h"
#include "render/ResourceString.h"
#include "resources/TypedResource.h"
#include "ui/ChoiceDialog.h"
#include "workspace/PaneController.h"
#include "workspace/WorkspaceWindow.h"
#include "workspace/screens/FamilyScreens.h"
#include "workspace/screens/LibrarySupport.h"
#include "workspace/screens/ScreenCommandIds.h"
#include "workspace/screens/ScreenPorts.h"

namespace {

PrintCommand* FindPrint(PaneController* controller) {
  return dynamic_cast<PrintCommand*>(FindDocumentModule(controller, DocumentModuleName(DocumentModule::kPrint)));
}

class WaitCursor {
 public:
  WaitCursor() : old_(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { ::SetCursor(old_); }

 private:
  HCURSOR old_;
};

// The return's first copy of the form, made when it has none.
FormInstance* InstanceOf(FormDocument* form, const std::string& name) {
  if (form == nullptr || name.empty()) return nullptr;
  const NameKey key(name.c_str());
  if (FormInstance* instance = form->FindFirstOfForm(key)) return instance;
  StatusCode status = 0;
  FormInstance* made = form->CreateInstance(&status, key, 0);
  return status == 0 ? made : nullptr;
}

int SupportOf(FormDocument* form, LibrarySupport* out) {
  return form && out->Load(form->GetFormLibrary()) == 0 ? 1 : 0;
}

}  // namespace

// --- Shared state ----------------------------------------------------------

DocumentFile* ListCodeScreen::SettingsFile() const {
  FormDocument* form = GetController()->GetFormDocument();
  return form ? form->GetFile() : nullptr;
}

uint32_t ListCodeScreen::SettingsMode() const { return SettingsComponent10005::GetMode(SettingsFile()); }

std::string ListCodeScreen::SettingsName() const {
  TextString name;
  if (SettingsComponent10005::Find(SettingsFile()) == nullptr) return std::string();
  SettingsComponent10005::GetName(name, SettingsFile());
  return name.Text();
}

void ListCodeScreen::SetSettings(uint32_t mode, const char* name) {
  StatusCode status = 0;
  SettingsComponent10005* settings = SettingsComponent10005::GetOrCreate(status, SettingsFile());
  if (settings == nullptr) return;
  settings->SetMode(mode);
  if (name) settings->SetName(name);
}

int ListFileHoldsAnswers(PaneController*) { return 0; }

int LookupListName(PaneController* controller, std::string* name, StatusCode* status) {
  FormDocument* form = controller ? controller->GetFormDocument() : nullptr;
  DocumentFile* file = form ? form->GetFile() : nullptr;
  *status = 0;
  if (SettingsComponent10005::Find(file) == nullptr) return 0;
  TextString text;
  *status = SettingsComponent10005::GetName(text, file);
  *name = text.Text();
  return name->empty() ? 0 : 1;
}

// --- The chain -------------------------------------------------------------

int ModeChoiceScreen::HandleCommand(UINT id) {
  uint32_t mode = id == kIdModeOne ? 1 : id == kIdModeTwo ? 2 : id == kIdModeThree ? 3 : 0;
  if (mode == 0) return ListCodeScreen::HandleCommand(id);
  SetSettings(mode, nullptr);
  Finish(id);
  return 1;
}

RECT* TransferScreen::GetRect(RECT* out) {
  if (GetCode() != 10524) return ListCodeScreen::GetRect(out);
  GetController()->GetWorkspaceRect(out);
  return out;
}

ScreenCode TransferScreen::GetNextScreenCode() {
  switch (SettingsMode()) {
    case 2: return 10541;
    case 3: return 10540;
    case 1: return 10539;
    default: return ListCodeScreen::GetNextScreenCode();
  }
}

ScreenCode TransferResultScreen::GetNextScreenCode() {
  return IsLeaving() && GetPressedControl() == int(kIdShowList) ? ScreenCode{10525} : ScreenCode{10501};
}

RECT* TransferListScreen::GetRect(RECT* out) {
  GetController()->GetWorkspaceRect(out);
  return out;
}

ScreenCode TransferListScreen::GetNextScreenCode() {
  DocumentFile* file = SettingsFile();
  int ok = 0;
  std::string resolved = ResolvedLibraryName(GetController(), &ok);
  if (ok && FileHoldsLibraryState(file, resolved.c_str())) return 10527;
  if (FileHoldsLibraryState(file, SettingsName().c_str())) return 10528;
  return ListCodeScreen::GetNextScreenCode();
}

FieldEntryScreen::~FieldEntryScreen() {
  for (auto& edit : edits_)
    if (edit->m_hWnd) edit->DestroyWindow();
}

int FieldEntryScreen::AddEditItem(const TemplateItem& item) {
  std::unique_ptr<EntryEditWindow> edit(new (std::nothrow) EntryEditWindow);
  if (!edit) return 0;
  PaneController* controller = GetController();
  StatusCode status = 0;
  NavigationState* state = NavigationState::GetOrCreate(status, controller->GetWorkspaceWindow()->GetNavigationContext());
  FormDocument* form = state ? state->GetActiveDocument() : nullptr;
  if (form == nullptr) form = controller->GetFormDocument();
  LibrarySupport support;
  if (!SupportOf(form, &support)) return 0;
  FormInstance* instance = InstanceOf(form, support.FormName());
  if (instance == nullptr) return 0;
  const uint16_t field = instance->GetFieldNumber(NameKey(support.FieldName().c_str()), status);
  if (field == 0 || status != 0) return 0;
  RECT r = item.Rect();
  ToPaneRect(&r);
  if (edit->Create(nullptr, controller->GetWorkspaceWindow(), r, instance, field, 0, item.id) != 0) return 0;
  edit->ShowWindow(SW_SHOW);
  edits_.push_back(std::move(edit));
  return 1;
}

std::vector<FormInstance*> FormPrintScreen::ListedForms() {
  std::vector<FormInstance*> forms;
  FormDocument* form = GetController()->GetFormDocument();
  FormCatalog* library = form ? form->GetFormLibrary() : nullptr;
  std::vector<uint8_t> rows;
  if (library == nullptr || library->ReadTypedResource(4159, rows) != kStatusOk || rows.size() < 2) return forms;
  // u16 count, then rows of an 8-character name and a u16 count of copies.
  const size_t count = size_t(rows[0] | rows[1] << 8);
  for (size_t i = 0, at = 2; i < count && rows.size() - at >= 10; ++i, at += 10) {
    std::string name(reinterpret_cast<const char*>(&rows[at]), 8);
    name.resize(name.find_last_not_of(' ') == std::string::npos ? 0 : name.find_last_not_of(' ') + 1);
    const unsigned copies = rows[at + 8] | rows[at + 9] << 8;
    FormInstance* instance = name.empty() ? nullptr : form->FindFirstOfForm(NameKey(name.c_str()));
    if (instance == nullptr) continue;
    StatusCode status = 0;
    if (!instance->QueryListed(status) || status != 0) continue;
    forms.insert(forms.end(), copies, instance);
  }
  return forms;
}

void FormPrintScreen::Print() {
  PaneController* controller = GetController();
  FormDocument* form = controller->GetFormDocument();
  // The field the hand-off needs: asked about when the return lacks it.
  LibrarySupport support;
  int found = 0;
  if (SupportOf(form, &support)) {
    if (FormInstance* instance = InstanceOf(form, support.FormName())) {
      StatusCode status = 0;
      found = instance->GetFieldNumber(NameKey(support.FieldName().c_str()), status) != 0 && status == 0;
    }
  }
  if (!found) {
    ResourceString second{uint16_t(kIdsFieldMissingAsk)};
    if (ShowScreenMessage(controller, kIdsFieldMissing, MB_YESNO, second.Text()) != IDYES) return;
  }
  PrintCommand* print = FindPrint(controller);
  if (print == nullptr || form == nullptr) return;
  std::vector<FormInstance*> forms;
  int16_t printed = 0;
  {
    WaitCursor wait;
    forms = ListedForms();
    if (forms.empty()) return;
    StatusCode status = 0;
    print->PrintItems(&status, &printed, forms, 1);
  }
  if (!printed) return;
  Finish(kIdPrinted);
  StatusCode status = 0;
  if (NavigationState* state = NavigationState::GetOrCreate(status, controller->GetWorkspaceWindow()->GetNavigationContext()))
    state->AppendVisited(form->GetName().Text());
}

int FormPrintScreen::HandleCommand(UINT id) {
  if (id == kCmdPrintForms) {
    Print();
    return 1;
  }
  if (id == kIdPrintLeave) {
    Finish(id);
    return 1;
  }
  return ListCodeScreen::HandleCommand(id);
}

// --- The summary -------------------------------------------------------------

namespace {
// The sample whose width gives the average character (its 52 letters).
const char kSampleText[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The space kept above the summary.
const char kSummaryTop[] = "Summary of the return";
}  // namespace

SummaryListScreen::~SummaryListScreen() {
  for (Line& line : lines_)
    if (line.window && line.window->m_hWnd) line.window->DestroyWindow();
  WorkspaceWindow* window = GetController()->GetWorkspaceWindow();
  if (dc_) ::ReleaseDC(window && window->m_hWnd ? window->m_hWnd : nullptr, dc_);
}

RECT* SummaryListScreen::GetRect(RECT* out) {
  GetController()->GetWorkspaceRect(out);
  return out;
}

StatusCode SummaryListScreen::Create() {
  PaneController* controller = GetController();
  WorkspaceWindow* window = controller->GetWorkspaceWindow();
  dc_ = ::GetDC(window->m_hWnd);
  if (dc_ == nullptr) return 3;
  headings_ = 1;
  HGDIOBJ old = ::SelectObject(dc_, window->GetScreenFont(WorkspaceWindow::kTextFont));
  SIZE extent = {0, 0};
  ::GetTextExtentPoint32A(dc_, kSampleText, int(sizeof kSampleText - 1), &extent);
  ::SelectObject(dc_, old);
  indent_ = (extent.cx / 52) * 12 / 4;
  // The layout: the pane less its offset and the right margin.
  POINT offset = {0, 0};
  controller->GetPaneOffset(&offset);
  RECT pane;
  GetRect(&pane);
  layout_ = pane;
  layout_.left += offset.x + 6;
  layout_.right -= 73;
  layout_.bottom = pane.bottom - offset.y;
  RECT top = layout_;
  ::DrawTextA(dc_, kSummaryTop, -1, &top, DT_CALCRECT | DT_WORDBREAK | DT_EXTERNALLEADING);
  layout_.top += top.bottom - top.top;

  StatusCode status = 0;
  NavigationState* state = NavigationState::GetOrCreate(status, window->GetNavigationContext());
  if (state == nullptr) return status ? status : 3;
  FormDocument* form = state->GetActiveDocument();
  if (form == nullptr || form->GetFormLibrary() == nullptr) return 3;
  LibrarySupport support;
  if ((status = support.Load(form->GetFormLibrary())) != 0) return status;
  if ((status = AddHeading(support, 0)) != 0) return status;
  for (int n = 1; n <= 2; ++n) {
    int found = 0;
    if ((status = AddEntries(form, support.GetList(n), true, &found)) != 0) return status;
    if (!found) continue;
    if ((status = AddHeading(support, n)) != 0) return status;
    if ((status = AddEntries(form, support.GetList(n), false, &found)) != 0) return status;
  }
  const std::string errors = ReturnHandOffText(form, 0);
  if (!errors.empty()) {
    if ((status = AddHeading(support, 3)) != 0) return status;
    if ((status = AddLine(errors, false)) != 0) return status;
  }
  return 0;
}

StatusCode SummaryListScreen::AddHeading(const LibrarySupport& support, int n) {
  const std::string& text = support.GetText(n);
  if (text.empty()) return 0;
  ++headings_;
  return AddLine(text, true);
}

StatusCode SummaryListScreen::AddEntries(FormDocument* form, const std::vector<SupportEntry>& list, bool test,
                                         int* found) {
  for (const SupportEntry& entry : list) {
    FormInstance* instance = InstanceOf(form, entry.form);
    if (instance == nullptr) return 3;
    StatusCode status = 0;
    const uint16_t field = instance->GetFieldNumber(NameKey(entry.field.c_str()), status);
    if (status) return status;
    instance->Lock();
    const FieldObject* slot = field != 0 ? instance->GetFieldObject(status, field, 0, false) : nullptr;
    const bool held = slot != nullptr && slot->IsSet();
    instance->Unlock();
    if (!held) continue;
    *found = 1;
    if (!test && (status = AddLine(entry.text, false)) != 0) return status;
  }
  if (!test) layout_.top += 3;
  return 0;
}

StatusCode SummaryListScreen::AddLine(const std::string& text, bool heading) {
  WorkspaceWindow* window = GetController()->GetWorkspaceWindow();
  HFONT font = window->GetScreenFont(heading ? WorkspaceWindow::kTextFont : WorkspaceWindow::kBodyFont);
  RECT r = layout_;
  r.left += indent_ * (heading ? 1 : 3);
  // Measured in the font it is drawn in, so that nothing is cut.
  RECT measured = r;
  HGDIOBJ old = ::SelectObject(dc_, font);
  ::DrawTextA(dc_, text.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_EXTERNALLEADING);
  ::SelectObject(dc_, old);
  const int height = measured.bottom - measured.top;
  if (layout_.top + height > layout_.bottom) return kStatusSummaryFull;
  r.bottom = r.top + height;
  layout_.top += height + (heading ? 3 : -3);
  std::unique_ptr<CWnd> line(new (std::nothrow) CWnd);
  if (!line) return 3;
  if (!line->CreateEx(0, "STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, r, window, 0xFFFF)) return 3;
  line->SendMessage(WM_SETFONT, WPARAM(font), 0);
  lines_.push_back({std::move(line), heading});
  return 0;
}

ScreenCode SummaryListScreen::GetNextScreenCode() {
  std::string name;
  StatusCode status = 0;
  if (LookupListName(GetController(), &name, &status)) {
    if (status) return ListCodeScreen::GetNextScreenCode();
    return GetCode() == 10531 ? ScreenCode{10533} : ScreenCode{10534};
  }
  return GetCode() == 10531 ? ScreenCode{10537} : ScreenCode{10536};
}

int DynamicTextScreen::AddText(HFONT font, int ramp, const TemplateItem& item) {
  PaneController* controller = GetController();
  StatusCode status = 0;
  NavigationState* state = NavigationState::GetOrCreate(status, controller->GetWorkspaceWindow()->GetNavigationContext());
  FormDocument* form = state ? state->GetActiveDocument() : nullptr;
  if (form == nullptr || form->GetFormLibrary() == nullptr) return 1;
  TemplateItem filled = item;
  if (item.id == kIdNameText) {
    std::string name;
    if (!LookupListName(controller, &name, &status) || status != 0) return 1;
    // The item's text is a format with one %s (bounded).
    char text[256];
    std::snprintf(text, sizeof text, item.text.Text(), name.c_str());
    filled.text.AssignText(text);
  } else if (item.id == kIdNoteText) {
    LibrarySupport support;
    if (!SupportOf(form, &support)) return 1;
    filled.text.AssignText(support.GetText(5).c_str());
  } else if (item.id == kIdReturnText) {
    filled.text.AssignText(ReturnHandOffText(form, 1).c_str());
  }
  return ListCodeScreen::AddText(font, ramp, filled);
}

ScreenCode LibraryCheckScreen::GetNextScreenCode() {
  if (GetCode() == 10537 && FileHoldsLibraryState(SettingsFile(), SettingsName().c_str())) return 10528;
  return 10535;
}

std::vector<FormDocument*> ReturnChoiceScreen::QualifyingReturns() const {
  std::vector<FormDocument*> out;
  DocumentFile* file = SettingsFile();
  if (file == nullptr) return out;
  for (FormDocument* each : file->GetReturnList()) {
    LibrarySupport support;
    if (each && SupportOf(each, &support) && support.PassesTest(1)) out.push_back(each);
  }
  return out;
}

ScreenCode ReturnChoiceScreen::GetNextScreenCode() {
  std::vector<FormDocument*> returns = QualifyingReturns();
  // Each qualifying return is stored in turn; the last one stays.
  for (FormDocument* each : returns) SetSettings(0, each->GetName().Text());
  if (returns.empty()) {
    SetSettings(1, nullptr);
    return 10542;
  }
  if (returns.size() > 1) {
    FormDocument* active = GetController()->GetFormDocument();
    ItemArray chosen;
    if (active && active->GetFormLibrary()) chosen.AddSorted(active->GetFormLibrary());
    ReturnChoiceHandler handler(
        [&returns](std::vector<FormCatalog*>& out, uint32_t) {
          for (FormDocument* each : returns) out.push_back(each->GetFormLibrary());
          return StatusCode(0);
        },
        0, &chosen, nullptr, 0, kIdsChoiceTitle, kIdsChoicePrompt);
    ResourceScope scope(GetController()->GetResourceDll());
    ChoiceDialog dialog(&handler);
    if (dialog.DoModal() != IDOK || chosen.Count() != 1) {
      SetSettings(1, nullptr);
      return 10542;
    }
    SetSettings(0, static_cast<FormCatalog*>(chosen.At(0))->LibraryName().Text());
  }
  // The stored return's library decides how the choice goes on.
  const std::string name = SettingsName();
  for (FormDocument* each : returns) {
    if (std::strcmp(each->GetName().Text(), name.c_str()) != 0) continue;
    LibrarySupport support;
    return SupportOf(each, &support) && support.PassesTest(2) ? ScreenCode{10518} : ScreenCode{10519};
  }
  return 10519;
}

int PrintChoiceScreen::HandleCommand(UINT id) {
  if (id != kCmdPrintChoice) return ListCodeScreen::HandleCommand(id);
  const uint32_t mode = SettingsMode();
  PrintCommand* print = FindPrint(GetController());
  if ((mode == 1 || mode == 3) && print) {
    WaitCursor wait;
    StatusCode status = 0;
    int16_t done = 0;
    print->PrintWithFilterB(&status, &done);
  }
  Finish(kIdPrintChoiceDone);
  return 1;
}

ScreenBase* MakeListScreen(ScreenCode code, PaneController* controller) {
  switch (code) {
    case 10518: case 10519: return new ModeChoiceScreen(controller, code);
    case 10523: return new TransferScreen(controller, ListFileHoldsAnswers(controller) ? ScreenCode{10524} : code);
    // 10539 is the return's overview in the walk: it keeps its record.
    case 10540: case 10541: return new TransferResultScreen(controller, code);
    case 10525: return new TransferListScreen(controller, code);
    case 10527: case 10528: return new FieldEntryScreen(controller, code);
    case 10529: case 10530: return new FormPrintScreen(controller, code);
    case 10531: case 10532: return new SummaryListScreen(controller, code);
    case 10533: case 10534: return new DynamicTextScreen(controller, code);
    case 10536: case 10537: return new LibraryCheckScreen(controller, code);
    case 10538: return new ReturnChoiceScreen(controller, code);
    case 10542: return new PrintChoiceScreen(controller, code);
    default: return new ListCodeScreen(controller, code);
  }
}
