/*
 * Runs a modal list from which the user picks a form instance or a named entry, then shows the
 * pick in the document. RunChooser owns the dialog while it is open; the dialog hands filling and
 * accepting to one filler object, replaced at each change of view. Accepting writes the pick into
 * the module, so it outlives the dialog, and CreateChosenForm reads it once the dialog is gone.
 * The layout boxes and the remembered entry row also live in the module and carry over to the next
 * run.
 */
#include "commands/FormChooserModule.h"

#include <memory>
#include <string>

#include "app/AppBase.h"
#include "app/ReturnFileDocument.h"
#include "app/SessionEnvironment.h"
#include "commands/CommandNames.h"
#include "commands/DocumentModules.h"
#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "app/DocumentFormIterator.h"
#include "engine/document/DocumentEngineHost.h"
#include "engine/document/InstanceMaker.h"
#include "engine/document/ReturnEngine.h"
#include "framework/Afx.h"
#include "render/ResourceString.h"
#include "ui/FormBoundWindow.h"

namespace {

enum : UINT { kMsgFormWorkDone = 3025 };  // broadcast with lParam 0: pending form work finished
enum : uint16_t { kEnteredSubKind = 8 };  // filed on a line of its parent: never listed

// Null when there is no session environment; the callers test for that before they build an engine
// on the host.
DocumentEngineHost* SessionHost() {
  SessionEnvironment* environment = SessionEnvironment::Instance();
  return environment != nullptr ? environment->GetSessionEngine().GetHost() : nullptr;
}

// The text padded on the left to its length plus 4 blanks a level.
std::string Indented(const char* text, unsigned level) {
  // Level 2 puts 8 blanks before the text; a null text leaves the blanks alone.
  return std::string(4u * level, ' ') + (text != nullptr ? text : "");
}

// The control's rectangle in the dialog's client coordinates, which MoveWindow expects for a child
// window. Mapping two points converts both corners in one call.
RECT WindowRectIn(HWND dialog, HWND control) {
  RECT r = {};
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Lets the list scroll sideways to its widest row.
void FitHorizontalExtent(CListBox& list) {
  HDC dc = ::GetDC(list.m_hWnd);
  if (dc == nullptr) return;
  // A fresh DC carries the system font, so the list's own font is selected first; otherwise the
  // widths would be measured for other glyphs than those drawn.
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(list.SendMessage(WM_GETFONT, 0, 0)));
  int widest = 0;
  for (int row = 0; row < list.GetCount(); ++row) {
    CString text;
    list.GetText(row, text);
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
    if (size.cx > widest) widest = size.cx;
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(list.m_hWnd, dc);
  // The row's text starts a few pixels in.
  list.SendMessage(LB_SETHORIZONTALEXTENT, WPARAM(widest > 0 ? widest + 6 : 0), 0);
}

// Ends the WM_SETREDRAW FALSE that a Fill begins. Switching redraw on paints nothing by itself,
// hence the explicit RedrawWindow. A Fill must not return between the two, or the list stays
// frozen.
void RedrawNow(CListBox& list) {
  FitHorizontalExtent(list);
  list.SendMessage(WM_SETREDRAW, TRUE, 0);
  ::RedrawWindow(list.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace

// --- fillers -------------------------------------------------------------

uint16_t FormListFiller::Level(const FormInstance* instance) {
  // Counted afresh at each call: a top-level instance or null gives 0, a child of a child of a
  // top-level instance gives 2.
  level_ = 0;
  for (const FormInstance* p = instance != nullptr ? instance->GetParent() : nullptr; p != nullptr; p = p->GetParent())
    ++level_;
  return level_;
}

// Lists the document's forms in the walk's order and selects the one whose window is active. A
// walk that cannot start returns before the list is cleared, so the old rows stay.
void FormListFiller::Fill(CListBox& list) {
  FormChooserModule* owner = dialog_->GetOwner();
  ReturnFileDocument* document = owner->GetDocument();
  auto* window = DYNAMIC_DOWNCAST(FormBoundWindow, ActiveFormWindow(document));
  FormInstance* current = window != nullptr ? window->GetFormInstance() : nullptr;
  StatusCode status = kStatusOk;
  DocumentFormIterator walk(&status, document);
  if (status != kStatusOk) return;
  list.SendMessage(WM_SETREDRAW, FALSE, 0);
  list.ResetContent();
  ResourceString mark;
  // Without the resource the rows simply go unmarked.
  if (mark.Load(kIdsChooserEmptyMark) != kStatusOk) mark.AssignText("");
  int currentRow = 0;
  for (FormInstance* instance = walk.FirstMatch(); instance != nullptr; instance = walk.NextMatch()) {
    StatusCode st = kStatusOk;
    // A failed query counts as not listed, so one unreadable instance does not stop the walk.
    if (instance->QueryListed(st) == 0 || st != kStatusOk) continue;
    if (instance->GetFormKind() == kEnteredSubKind) continue;
    // The count before AddString is the index the new row gets in a list that does not sort. If
    // the name then cannot be read, the number falls to the next form listed, or lies past the
    // end, where the last line of the method falls back to row 0.
    if (instance == current) currentRow = list.GetCount();
    TextString name;
    if (instance->GetDisplayName(name, 0) != kStatusOk) continue;
    std::string line = Indented(name.Text(), Level(instance));
    st = kStatusOk;
    if (instance->QueryState(st) == 0 && mark.Text() != nullptr) line += mark.Text();
    const int row = list.AddString(line.c_str());
    // The row borrows the instance pointer; Accept, RunInstanceCommand and OnInstanceRemoved read
    // it back. The row has to go when its instance does, which OnInstanceRemoved sees to.
    if (row != LB_ERR && row != LB_ERRSPACE) list.SetItemDataPtr(row, instance);
  }
  RedrawNow(list);
  if (list.GetCount() > 0) list.SetCurSel(currentRow < list.GetCount() ? currentRow : 0);
}

// With no row selected nothing is stored, and the dialog has cleared the choice beforehand, so
// CreateChosenForm falls back to the instance shown last.
void FormListFiller::Accept(CListBox& list) {
  const int row = list.GetCurSel();
  if (row < 0) return;
  auto* instance = static_cast<FormInstance*>(list.GetItemDataPtr(row));
  if (instance != nullptr) dialog_->GetOwner()->SetChosenInstance(instance);
}

void FormListFiller::OnInstanceRemoved(CListBox& list, void* object) {
  for (int row = 0; row < list.GetCount(); ++row) {
    // Only the addresses are compared; the object itself is not touched. DeleteString moves the
    // later rows up, so the loop ends at once instead of going on with a stale index.
    if (list.GetItemDataPtr(row) == object) {
      list.DeleteString(static_cast<UINT>(row));
      return;
    }
  }
}

// Lists the entries of the active return's library. Each row keeps the pointer that At returned,
// and ResolveEntry later looks for that same pointer in a newly made list, so both lists must give
// the same address for the same entry.
void NamedEntryListFiller::Fill(CListBox& list) {
  FormChooserModule* owner = dialog_->GetOwner();
  DocumentEngineHost* host = SessionHost();
  FormDocument* active = owner->GetDocument() != nullptr ? owner->GetDocument()->GetActiveReturn() : nullptr;
  if (host == nullptr || active == nullptr) return;
  ReturnEngine engine(host, active);
  if (engine.Id() == kNoInstance) return;
  StatusCode status = kStatusOk;
  std::unique_ptr<EntryList> entries(engine.MakeEntryList(&status));
  if (status != kStatusOk || entries == nullptr) return;
  list.SendMessage(WM_SETREDRAW, FALSE, 0);
  list.ResetContent();
  for (uint32_t i = 0; i < entries->Count(); ++i) {
    const NamedEntry* entry = entries->At(i);
    const std::string line = Indented(entry->text.c_str(), entry->level);
    const int row = list.AddString(line.c_str());
    if (row != LB_ERR && row != LB_ERRSPACE) list.SetItemDataPtr(row, const_cast<NamedEntry*>(entry));
  }
  RedrawNow(list);
  const int remembered = owner->GetListSelection();
  // The remembered row may come from a longer list. Row 12 remembered against 10 rows selects row
  // 0.
  if (list.GetCount() > 0) list.SetCurSel(remembered >= 0 && remembered < list.GetCount() ? remembered : 0);
}

void NamedEntryListFiller::Accept(CListBox& list) {
  const int row = list.GetCurSel();
  if (row < 0) return;
  dialog_->GetOwner()->SetChosenEntry(static_cast<const NamedEntry*>(list.GetItemDataPtr(row)));
  // The row is kept besides the entry so that the next Fill can select it again.
  dialog_->GetOwner()->SetListSelection(row);
}

// The rows are left as they are; only the selection is noted, with 0 standing in for none.
void NamedEntryListFiller::OnRefresh(CListBox& list) {
  const int row = list.GetCurSel();
  dialog_->GetOwner()->SetListSelection(row >= 0 ? row : 0);
}

// --- dialog --------------------------------------------------------------

IMPLEMENT_DYNAMIC(FormChooserDialog, BaseDialog)

BEGIN_MESSAGE_MAP(FormChooserDialog, BaseDialog)
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_MESSAGE(kMsgFormWorkDone, OnRefreshNotify)
  ON_MESSAGE(kMsgFormInstanceClosing, OnInstanceGoneNotify)
END_MESSAGE_MAP()

FormChooserDialog::FormChooserDialog(FormChooserModule* owner, uint32_t initialView)
    : BaseDialog(24000, nullptr), owner_(owner), initialView_(initialView), list_(24000, 0, this) {
  if (auto* app = dynamic_cast<AppBase*>(AfxGetApp())) app->RegisterWindow(this);
}

FormChooserDialog::~FormChooserDialog() {
  if (auto* app = dynamic_cast<AppBase*>(AfxGetApp())) app->UnregisterWindow(this);
  delete filler_;
}

BOOL FormChooserDialog::OnInitDialog() {
  // Attached before SetView, because RebuildList fills only a list that has its window.
  list_.Attach(kIdChooserList, this);
  // A layout kept from an earlier run is applied; the first run stores the
  // template's.
  if (owner_->Box(FormChooserModule::kDialogBox).right == 0) UpdateLayout();
  else ApplyLayout();
  SetView(initialView_);
  // The focus is set here, so the method returns FALSE; TRUE would let the dialog manager move it
  // to the first control.
  list_.SetFocus();
  return FALSE;
}

// The checks are set before the rebuild because RebuildList reads the view from them and takes no
// argument.
void FormChooserDialog::SetView(uint32_t forms) {
  SetCheck(kIdChooserForms, forms != 0 ? BST_CHECKED : BST_UNCHECKED);
  SetCheck(kIdChooserEntries, forms != 0 ? BST_UNCHECKED : BST_CHECKED);
  RebuildList();
}

void FormChooserDialog::RebuildList() {
  delete filler_;
  // Cleared before the new filler is made, so that the member does not point at the deleted one if
  // the allocation throws.
  filler_ = nullptr;
  if (GetCheck(kIdChooserEntries) == BST_CHECKED) {
    filler_ = new NamedEntryListFiller(this);
    EnableControl(kIdChooserRunCommand, 0);
  } else {
    filler_ = new FormListFiller(this);
    EnableControl(kIdChooserRunCommand, CanRunInstanceCommand() == 1 ? 1 : 0);
  }
  if (list_.m_hWnd != nullptr) filler_->Fill(list_);
}

// A navigation state that is missing or fails to load leaves the answer to the view check alone.
// With the switch on, screen 95 gives 0 and screen 96 gives 1.
int FormChooserDialog::CanRunInstanceCommand() {
  int answer = GetCheck(kIdChooserForms) == BST_CHECKED ? 1 : 0;
  ReturnFileDocument* document = owner_->GetDocument();
  if (answer == 1 && document != nullptr) {
    StatusCode status = kStatusOk;
    NavigationState* state = NavigationState::GetOrCreate(status, document);
    const bool flag = document->LibraryHasFlag10000();
    if (state != nullptr && status == kStatusOk && state->GetSwitch(flag) != 0) {
      uint16_t code = 0;
      TextString name;
      state->GetScreen(flag, code, name);
      if (code == 93 || code == 94 || code == 95 || code == 98 || code == 99) answer = 0;
    }
  }
  return answer;
}

// The navigation state can change without any click in this dialog, so the button is brought up to
// date on idle as well as at each rebuild.
void FormChooserDialog::OnIdleUpdate() {
  EnableControl(kIdChooserRunCommand, CanRunInstanceCommand() == 1 ? 1 : 0);
}

void FormChooserDialog::RunInstanceCommand() {
  const int row = list_.GetCurSel();
  // The view is tested before the cast: in the other view the row data points at a NamedEntry, not
  // at a FormInstance.
  if (row < 0 || GetCheck(kIdChooserForms) != BST_CHECKED) return;
  auto* instance = static_cast<FormInstance*>(list_.GetItemDataPtr(row));
  if (instance != nullptr) owner_->RunInstanceCommand(instance);
}

// Both choices are cleared first so that at most one is set afterwards. CreateChosenForm looks at
// the instance before the entry, so an instance left from an earlier run would otherwise hide a
// newly picked entry.
void FormChooserDialog::Accept() {
  owner_->SetChosenInstance(nullptr);
  owner_->SetChosenEntry(nullptr);
  if (filler_ != nullptr) filler_->Accept(list_);
  EndDialog(kIdChooserAccept);
}

void FormChooserDialog::Cancel() { EndDialog(kIdChooserClose); }

// Notifications from the dialog's own controls end here, whether acted on or not; the remaining
// ids go to the base class.
BOOL FormChooserDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  switch (id) {
    case kIdChooserAccept:
      if (code == BN_CLICKED) Accept();
      return TRUE;
    case kIdChooserList:
      if (code == LBN_DBLCLK) Accept();
      return TRUE;
    case kIdChooserForms:
    case kIdChooserEntries:
      // Plain radio buttons: the click checks its own and clears the other.
      if (code == BN_CLICKED) SetView(id == kIdChooserForms ? 1 : 0);
      return TRUE;
    case kIdChooserRunCommand:
      if (code == BN_CLICKED && CanRunInstanceCommand() == 1) RunInstanceCommand();
      return TRUE;
    case kIdChooserClose:
      if (code == BN_CLICKED) Cancel();
      return TRUE;
    default:
      return BaseDialog::OnCommand(wParam, lParam);
  }
}

// The first call stores the template's boxes; later calls shift them by the change in the dialog's
// size. A dialog 40 wider and 30 taller stretches the list by 40 and 30 and moves the buttons 20
// right and 30 down, which keeps the row of buttons centred.
void FormChooserDialog::UpdateLayout() {
  HWND accept = ::GetDlgItem(m_hWnd, kIdChooserAccept);
  HWND command = ::GetDlgItem(m_hWnd, kIdChooserRunCommand);
  HWND close = ::GetDlgItem(m_hWnd, kIdChooserClose);
  HWND list = ::GetDlgItem(m_hWnd, kIdChooserList);
  if (accept == nullptr || command == nullptr || close == nullptr || list == nullptr) return;
  RECT now = {};
  ::GetWindowRect(m_hWnd, &now);
  RECT& dialog = owner_->Box(FormChooserModule::kDialogBox);
  // A right edge of 0 means that nothing has been stored yet; OnInitDialog uses the same test.
  if (dialog.right == 0) {
    dialog = now;
    owner_->Box(FormChooserModule::kListBox) = WindowRectIn(m_hWnd, list);
    owner_->Box(FormChooserModule::kAcceptBox) = WindowRectIn(m_hWnd, accept);
    owner_->Box(FormChooserModule::kCommandBox) = WindowRectIn(m_hWnd, command);
    owner_->Box(FormChooserModule::kCloseBox) = WindowRectIn(m_hWnd, close);
    return;
  }
  const int dw = (now.right - now.left) - (dialog.right - dialog.left);
  const int dh = (now.bottom - now.top) - (dialog.bottom - dialog.top);
  const int half = dw / 2;
  // Stored only after the differences are taken. From here the box equals the window, so the
  // ApplyLayout that follows in OnSize does not move the dialog and sets off no further WM_SIZE.
  dialog = now;
  RECT& listBox = owner_->Box(FormChooserModule::kListBox);
  listBox.right += dw;
  listBox.bottom += dh;
  for (int b : {FormChooserModule::kAcceptBox, FormChooserModule::kCommandBox, FormChooserModule::kCloseBox})
    ::OffsetRect(&owner_->Box(b), half, dh);
}

// Puts the dialog and its controls where the stored boxes say. The boxes are client coordinates
// for the controls and screen coordinates for the dialog.
void FormChooserDialog::ApplyLayout() {
  const RECT& listBox = owner_->Box(FormChooserModule::kListBox);
  HWND controls[4] = {::GetDlgItem(m_hWnd, kIdChooserList), ::GetDlgItem(m_hWnd, kIdChooserAccept),
                      ::GetDlgItem(m_hWnd, kIdChooserRunCommand), ::GetDlgItem(m_hWnd, kIdChooserClose)};
  // Does nothing until UpdateLayout has stored the boxes.
  if (listBox.right == 0 || controls[1] == nullptr || controls[2] == nullptr || controls[3] == nullptr) return;
  const RECT& dialog = owner_->Box(FormChooserModule::kDialogBox);
  RECT now = {};
  ::GetWindowRect(m_hWnd, &now);
  // Moving the dialog to where it stands already sends no WM_SIZE.
  if (!::EqualRect(&now, &dialog))
    ::MoveWindow(m_hWnd, dialog.left, dialog.top, dialog.right - dialog.left, dialog.bottom - dialog.top, TRUE);
  const int boxes[4] = {FormChooserModule::kListBox, FormChooserModule::kAcceptBox, FormChooserModule::kCommandBox,
                        FormChooserModule::kCloseBox};
  for (int i = 0; i < 4; ++i) {
    if (controls[i] == nullptr) continue;
    const RECT& r = owner_->Box(boxes[i]);
    ::MoveWindow(controls[i], r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
}

void FormChooserDialog::OnSize(UINT type, int cx, int cy) {
  BaseDialog::OnSize(type, cx, cy);
  // Minimizing is passed over, since the tiny window size would otherwise be worked into the
  // stored boxes.
  if (type != SIZE_RESTORED && type != SIZE_MAXIMIZED) return;
  UpdateLayout();
  ApplyLayout();
}

void FormChooserDialog::OnGetMinMaxInfo(MINMAXINFO* info) {
  BaseDialog::OnGetMinMaxInfo(info);
  // Worked out once and then kept, so that later resizing does not alter the minimum.
  if (minTrack_.cx == 0 && minTrack_.cy == 0) {
    HWND accept = ::GetDlgItem(m_hWnd, kIdChooserAccept);
    // Windows sends this message while the dialog is still being created, before its controls
    // exist. No minimum is set then, and a later message works it out.
    if (accept == nullptr) return;
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics = {};
    ::GetTextMetricsA(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    const int scroll = ::GetSystemMetrics(SM_CXVSCROLL);
    RECT dialog = {}, acceptRect = {}, closeRect = {}, listRect = {};
    ::GetWindowRect(m_hWnd, &dialog);
    ::GetWindowRect(accept, &acceptRect);
    if (HWND close = ::GetDlgItem(m_hWnd, kIdChooserClose)) ::GetWindowRect(close, &closeRect);
    if (HWND list = ::GetDlgItem(m_hWnd, kIdChooserList)) ::GetWindowRect(list, &listRect);
    // The widest of three bounds wins. With 6-pixel characters and a 17-pixel scroll bar, w1 is 28
    // * 6 + 17 = 185; buttons spanning 100 pixels make w2 3 * 100 + 17 = 317.
    const int w1 = 28 * metrics.tmAveCharWidth + scroll;
    const int w2 = 3 * (closeRect.right - acceptRect.left) + scroll;
    int w3 = 0;
    // The bound's right edge measured from the dialog's own left edge, so
    // that it does not depend on where the dialog stands.
    if (HWND bound = ::GetDlgItem(m_hWnd, kIdChooserWidthBound)) {
      RECT r = {};
      ::GetWindowRect(bound, &r);
      w3 = (r.right - dialog.left) + scroll;
    }
    minTrack_.cx = w1 > w2 ? w1 : w2;
    if (w3 > minTrack_.cx) minTrack_.cx = w3;
    // The space below the list, three text lines and the space above the list: 40 + 3 * 13 + 30
    // gives 109.
    minTrack_.cy = (dialog.bottom - listRect.bottom) + 3 * metrics.tmHeight + (listRect.top - dialog.top);
  }
  info->ptMinTrackSize.x = minTrack_.cx;
  info->ptMinTrackSize.y = minTrack_.cy;
}

LRESULT FormChooserDialog::OnRefreshNotify(WPARAM, LPARAM lParam) {
  // The filler and the list's window are both unset until OnInitDialog has run; a message that
  // comes earlier is dropped.
  if (lParam == 0 && filler_ != nullptr && list_.m_hWnd != nullptr) filler_->OnRefresh(list_);
  return 0;
}

LRESULT FormChooserDialog::OnInstanceGoneNotify(WPARAM, LPARAM lParam) {
  if (lParam != 0 && filler_ != nullptr && list_.m_hWnd != nullptr)
    filler_->OnInstanceRemoved(list_, reinterpret_cast<void*>(lParam));
  return 0;
}

// --- module --------------------------------------------------------------

BEGIN_MESSAGE_MAP(FormChooserModule, CCmdTarget)
  ON_COMMAND(ID_CMD_CHOOSE_ENTRY, OnChooseForm)
  ON_COMMAND(ID_CMD_CHOOSE_FORM, OnChooseFormAlt)
  ON_UPDATE_COMMAND_UI(ID_CMD_CHOOSE_ENTRY, OnUpdateChoose)
  ON_UPDATE_COMMAND_UI(ID_CMD_CHOOSE_FORM, OnUpdateChoose)
END_MESSAGE_MAP()

FormChooserModule::FormChooserModule(ReturnFileDocument* document)
    : NamedCommandTarget(DocumentModuleName(DocumentModule::kFormChooser)), document_(document) {}

// RunChooser resets the pointer after each run, so this deletes something only when the module
// goes while the chooser is open.
FormChooserModule::~FormChooserModule() { delete dialog_; }

CWnd* FormChooserModule::GetWindow() const { return dialog_; }

void FormChooserModule::OnUpdateChoose(CCmdUI* ui) { ui->Enable(TRUE); }

int FormChooserModule::RunDialog(FormChooserDialog& dialog) { return static_cast<int>(dialog.DoModal()); }

void FormChooserModule::RunChooser(uint32_t flag) {
  // The pointer doubles as the open flag. The modal loop keeps dispatching messages, so the
  // command can arrive again during a run.
  if (dialog_ != nullptr) return;
  dialog_ = new (std::nothrow) FormChooserDialog(this, flag);
  if (dialog_ == nullptr) return;
  const int answer = RunDialog(*dialog_);
  // The dialog is gone and the flag reset before the choice is shown; the choice itself lies in
  // the module. After any answer other than accept, nothing is shown.
  delete dialog_;
  dialog_ = nullptr;
  if (answer == kIdChooserAccept) CreateChosenForm();
}

void FormChooserModule::RunInstanceCommand(FormInstance* instance) {
  FormInstanceCommand command(document_);
  command.Run(instance, 1, 0);
}

// A named entry's instance: copy 0 of its form, made when the return holds
// none; its field becomes the position.
StatusCode FormChooserModule::ResolveEntry(FormInstance** instance, uint16_t* field) {
  *instance = nullptr;
  *field = 0;
  DocumentEngineHost* host = SessionHost();
  FormDocument* active = document_ != nullptr ? document_->GetActiveReturn() : nullptr;
  if (host == nullptr || active == nullptr || host->Engine() == nullptr) return kStatusNoDefinition;
  ReturnEngine engine(host, active);
  StatusCode status = kStatusOk;
  // The list is made again because Resolve wants an index, while the dialog left only the entry's
  // pointer. An entry that is no longer in the list ends with kStatusNoDefinition.
  std::unique_ptr<EntryList> entries(engine.MakeEntryList(&status));
  if (status != kStatusOk || entries == nullptr) return status != kStatusOk ? status : StatusCode(kStatusNoDefinition);
  uint32_t index = 0;
  while (index < entries->Count() && entries->At(index) != chosenEntry_) ++index;
  if (index == entries->Count()) return kStatusNoDefinition;
  const InstanceId id = entries->Resolve(*host, engine.Id(), index, field);
  if (id != kNoInstance) {
    *instance = host->InstanceOf(id);
    return *instance != nullptr ? StatusCode(kStatusOk) : StatusCode(kStatusNoDefinition);
  }
  // Not in the return yet: its form made, under the first copy of the form
  // it hangs under.
  const CalcLibrary& calc = host->Engine()->Library();
  // The entry's form is an index into the calculation library; the name found there leads to the
  // definition in the form library.
  if (chosenEntry_->form >= calc.forms.size() || active->GetFormLibrary() == nullptr) return kStatusNoDefinition;
  FormShape* definition = active->GetFormLibrary()->FindForm(NameKey(calc.forms[chosenEntry_->form].name.c_str()));
  if (definition == nullptr) return kStatusNoDefinition;
  // Stays null for a form that names no parent and is not of kind 4, which is then made at the top
  // level. A named parent that the return lacks is an error; it is not made on the way.
  FormInstance* parent = nullptr;
  if (definition->ParentForm() != NameKey()) {
    parent = active->FindFirstOfForm(definition->ParentForm());
    if (parent == nullptr) return kStatusNoDefinition;
  } else if (definition->FormKind() == 4) {
    // A schedule naming no parent hangs under the return's main form.
    parent = host->InstanceOf(host->MainOf(engine.Id()));
    if (parent == nullptr) return kStatusNoDefinition;
  }
  // The document's own maker is used when it supplies one, otherwise the plain one. The unique_ptr
  // owns the former, and both outlive the call below.
  std::unique_ptr<InstanceMaker> made(document_->CreateLinkResolver());
  DocumentInstanceMaker plain;
  InstanceMaker* maker = made != nullptr ? made.get() : &plain;
  maker->SetForm(active, definition, parent);
  status = kStatusOk;
  *instance = maker->MakeInstance(&status);
  if (*instance != nullptr && status == kStatusOk) document_->SetModified(1);
  // No instance together with a good status still comes back as an error, so kStatusOk guarantees
  // an instance.
  return *instance != nullptr ? status : (status != kStatusOk ? status : StatusCode(kStatusNoDefinition));
}

// A chosen instance goes before a chosen entry, and either goes before the instance shown last. If
// an entry cannot be resolved, the method returns before lastInstance_ takes a new value.
StatusCode FormChooserModule::CreateChosenForm() {
  FormInstance* result = lastInstance_;
  // The instance shown last may have been deleted since.
  if (result != nullptr) {
    FormDocument* active = document_ != nullptr ? document_->GetActiveReturn() : nullptr;
    bool held = false;
    if (active != nullptr)
      for (FormInstance* i : active->GetInstanceList()) held = held || i == result;
    // The old pointer was only compared with those in the active return's list, as it may no
    // longer point at an object. With no active return it is dropped too.
    if (!held) result = lastInstance_ = nullptr;
  }
  uint16_t field = 0;
  StatusCode status = kStatusOk;
  if (chosenInstance_ != nullptr) {
    result = chosenInstance_;
  } else if (chosenEntry_ != nullptr) {
    FormInstance* made = nullptr;
    status = ResolveEntry(&made, &field);
    if (status != kStatusOk || made == nullptr) return status != kStatusOk ? status : StatusCode(kStatusNoDefinition);
    result = made;
  }
  // Nothing chosen and nothing shown before is no error.
  if (result == nullptr) return kStatusOk;
  lastInstance_ = result;
  return document_->ShowFormInstance(result, field, 0);
}
