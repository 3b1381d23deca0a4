/*
 * Shows the catalog's topics in a dockable panel and opens or prints the text of the selected one.
 * The constructor fills the topic list from the catalog, and creating the window then builds the
 * list control, records the layout and fills the lines. Each line carries its topic's index,
 * through which a selection leads back to the topic and, where it has variants, to the choice
 * dialog. The edit field and the list follow each other. Opening and printing both go through
 * GetSelectedText and close the panel unless the keep-open box is checked.
 */
#include "commands/TextPanel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "commands/ElementCatalog.h"
#include "commands/ElementListDialog.h"
#include "framework/App.h"
#include "framework/ResourceIds.h"
#include "framework/TestHook.h"
#include "kit/PanelFrame.h"
#include "render/FormattedText.h"
#include "render/PrintJob.h"
#include "uicore/CatalogFile.h"

CatalogTopic::CatalogTopic(const CatalogEntry* entry)
    : entry_(entry), name_(entry != nullptr ? CatalogPlainName(entry->name) : std::string()) {}

// The count is capped to fit 16 bits: 70000 variants would be reported as 65535, where a plain
// cast would give 4464.
uint16_t CatalogTopic::GetVariantCount() const {
  return entry_ != nullptr ? uint16_t(std::min<size_t>(entry_->variants.size(), 0xFFFF)) : 0;
}

// The pointers lead into the catalog entry and are good only as long as it is unchanged. Either
// output may be null when the caller does not want it.
bool CatalogTopic::GetVariant(uint16_t index, const char** name, const char** value) const {
  if (entry_ == nullptr || index >= entry_->variants.size()) return false;
  if (name != nullptr) *name = entry_->variants[index].name.c_str();
  if (value != nullptr) *value = entry_->variants[index].text.c_str();
  return true;
}

const char* CatalogTopic::GetText() const { return entry_ != nullptr ? entry_->text.c_str() : ""; }

IMPLEMENT_DYNAMIC(TextPanel, TemplatePanel)

BEGIN_MESSAGE_MAP(TextPanel, TemplatePanel)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_CTLCOLOR()
  ON_EN_CHANGE(kTopicEdit, OnEditChange)
  ON_LBN_SELCHANGE(kTopicList, OnSelectionChange)
  ON_LBN_DBLCLK(kTopicList, OnOpen)
  ON_COMMAND(kCmdTopicOpen, OnOpen)
  ON_COMMAND(kCmdTopicPrint, OnPrint)
  ON_COMMAND(kCmdTopicClose, OnClose)
  ON_COMMAND(kCmdTopicDock, OnToggleDock)
  ON_COMMAND(ID_EDIT_CUT, OnCut)
  ON_COMMAND(ID_EDIT_COPY, OnCopy)
  ON_COMMAND(ID_EDIT_PASTE, OnPaste)
  ON_UPDATE_COMMAND_UI(kCmdTopicOpen, OnUpdateHasSelection)
  ON_UPDATE_COMMAND_UI(kCmdTopicPrint, OnUpdateHasSelection)
  ON_UPDATE_COMMAND_UI(kCmdTopicDock, OnUpdateToggleDock)
  ON_UPDATE_COMMAND_UI(kCmdTopicClose, OnUpdateAlwaysEnabled)
  ON_MESSAGE(kMsgTopicPanelClose, OnCloseRequest)
END_MESSAGE_MAP()

TextPanel::TextPanel(StatusCode* status, TextPanel** backPointer, FileCatalog* catalog, CWnd* parent, uint32_t value,
                     uint16_t templateId)
    : TemplatePanel(parent, value, templateId, nullptr, 0, 0), back_(backPointer), catalog_(catalog) {
  if (status == nullptr || *status != kStatusOk) return;
  // Published before the catalog is checked, so a failed construction also leaves the pointer set
  // until the destructor clears it.
  if (back_ != nullptr) *back_ = this;
  if (catalog_ == nullptr) {
    *status = 10250;
    return;
  }
  if (!catalog_->UsesFormPosition()) {
    *status = kStatusTopicsNeedReturn;
    return;
  }
  catalog_->AddRef();
  // Set only once the reference is taken; the destructor releases the catalog only when this
  // member is set.
  catalogObject_ = catalog_;
  *status = catalogObject_->FillTopics(topics_);
  if (*status != kStatusOk) return;
  // Notifications stay with the panel: the list tells the main window nothing.
  list_.reset(new (std::nothrow) ListControl(templateId, 0, AfxGetMainWnd(), 0));
  if (list_ == nullptr) *status = kStatusNoMemory;
}

// The back pointer is cleared only if it still names this panel, so a newer panel's entry
// survives. The window is destroyed while the list control and the catalog reference still exist.
TextPanel::~TextPanel() {
  if (back_ != nullptr && *back_ == this) *back_ = nullptr;
  if (m_hWnd != nullptr) DestroyWindow();
  if (catalogObject_ != nullptr) catalog_->Release();
  list_.reset();
  mainRecord_.reset();
  topics_.Clear();
}

// Puts the panel's own ListControl in the place of the template's list item and registers it like
// the other controls. A list that fails to create its window is dropped, and the other methods
// then see a null list_.
int TextPanel::CreateControlItem(const TemplateItem& item) {
  if (item.id != kTopicList) return TemplatePanel::CreateControlItem(item);
  if (list_ == nullptr) return 0;
  if (!list_->Create(item.style | WS_CHILD, item.Rect(), this, item.id)) {
    list_.reset();
    return 0;
  }
  if (GetPanelFont() != nullptr) list_->SendMessage(WM_SETFONT, WPARAM(GetPanelFont()), FALSE);
  Register(item, list_.get());
  return 1;
}

PanelFrame* TextPanel::CreateFrame(int kind) {
  if (kind == 1) return new (std::nothrow) PanelToolFrame(this);
  return TemplatePanel::CreateFrame(kind);
}

BOOL TextPanel::EraseBackground(CDC* pDC) {
  if (pDC == nullptr || pDC->m_hDC == nullptr) return FALSE;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(pDC->m_hDC, &client, ::GetSysColorBrush(COLOR_WINDOW));
  return TRUE;
}

// Static texts get the same colours as the background painted by EraseBackground. The brush
// belongs to the system and must not be deleted.
HBRUSH TextPanel::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor != CTLCOLOR_STATIC || pDC == nullptr || pDC->m_hDC == nullptr)
    return TemplatePanel::OnCtlColor(pDC, pWnd, nCtlColor);
  ::SetBkColor(pDC->m_hDC, ::GetSysColor(COLOR_WINDOW));
  ::SetTextColor(pDC->m_hDC, ::GetSysColor(COLOR_WINDOWTEXT));
  return ::GetSysColorBrush(COLOR_WINDOW);
}

// The list window exists once the base call has run, so the order matters: its place is recorded
// first, then it is filled, and the frame title comes last. With no topics, the list and the edit
// field are disabled.
int TextPanel::OnCreate(LPCREATESTRUCT cs) {
  const int answer = TemplatePanel::OnCreate(cs);
  if (answer == -1) return -1;
  MakeMainLayoutRecord();
  FillList();
  UpdateFrameTitle();
  if (list_ != nullptr && list_->m_hWnd != nullptr && list_->GetCount() == 0) {
    list_->EnableWindow(FALSE);
    if (CWnd* edit = GetDlgItem(kTopicEdit)) edit->EnableWindow(FALSE);
  }
  return answer;
}

StatusCode TextPanel::MakeMainLayoutRecord() {
  if (list_ == nullptr || list_->m_hWnd == nullptr) return 10250;
  CRect r;
  list_->GetWindowRect(&r);
  // GetWindowRect gives screen coordinates, while the layout record is kept in the panel's client
  // coordinates.
  ScreenToClient(&r);
  mainRecord_.reset(new (std::nothrow) LayoutRecord(list_->m_hWnd, kTopicList, r, GetTemplateRect()));
  if (mainRecord_ == nullptr) return kStatusNoMemory;
  LayoutStep();
  return kStatusOk;
}

// Called before the window exists, it has nothing to do and returns ok. Redrawing is off while
// lines are added, and it is turned on again even when adding failed.
StatusCode TextPanel::FillList() {
  if (list_ == nullptr) return 10250;
  if (list_->m_hWnd == nullptr) return kStatusOk;
  list_->SendMessage(WM_SETREDRAW, FALSE, 0);
  list_->SendMessage(LB_RESETCONTENT, 0, 0);
  StatusCode status = kStatusOk;
  for (int i = 0; i < topics_.GetCount(); ++i) {
    // The topic's index travels as item data, so the line finds its topic even if the list orders
    // its lines differently.
    if (list_->AddLine(topics_.GetAt(i)->GetTopicName(), DWORD_PTR(i)) < 0) {
      status = kStatusNoMemory;
      break;
    }
  }
  list_->SendMessage(WM_SETREDRAW, TRUE, 0);
  list_->Invalidate();
  if (status == kStatusOk && list_->GetCount() > 0) list_->SendMessage(LB_SETCURSEL, 0, 0);
  return status;
}

void TextPanel::UpdateFrameTitle() {
  if (m_hWnd == nullptr) return;
  // Run before the docked test, so the buttons are updated in both states.
  UpdateDialogControls(this, TRUE);
  const BOOL docked = IsDocked();
  if (CWnd* keep = GetDlgItem(kTopicKeepOpen)) keep->ShowWindow(docked ? SW_HIDE : SW_SHOW);
  if (docked) return;
  CWnd* frame = GetParent();
  if (frame == nullptr || frame->m_hWnd == nullptr || (frame->GetStyle() & WS_CAPTION) == 0) return;
  TextString format;
  GetTitle(format);
  const char* app = AfxGetApp() != nullptr && AfxGetApp()->m_pszAppName != nullptr ? AfxGetApp()->m_pszAppName : "";
  // The title text is a format for the application's name; any other
  // format is shown as it is.
  const char* text = format.Text() != nullptr ? format.Text() : "";
  char title[256] = "";
  const char* s = std::strstr(text, "%s");
  // The title counts as a format only if its first percent sign starts %s and none follows.
  // "Topics - %s" becomes "Topics - " and the application's name; "100% %s" is shown unchanged,
  // because its first percent sign is not that of %s.
  if (s != nullptr && std::strchr(s + 2, '%') == nullptr && std::strchr(text, '%') == s) {
    snprintf(title, sizeof title, "%.*s%s%s", int(s - text), text, app, s + 2);
  } else {
    snprintf(title, sizeof title, "%s", text);
  }
  frame->SetWindowText(title);
}

// The title and the keep-open box are updated even when docking was refused, so they match the
// panel's real state.
StatusCode TextPanel::HandleBaseRequest(DWORD alignment) {
  const StatusCode status = ToggleDock(alignment);
  if (status == 25005) AfxMessageBeep(MB_ICONASTERISK);
  UpdateFrameTitle();
  return status;
}

void TextPanel::OnToggleDock() { HandleBaseRequest(0x2800); }

int TextPanel::KeepOpenChecked() {
  CWnd* keep = GetDlgItem(kTopicKeepOpen);
  return keep != nullptr && keep->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

// With no selection, line is LB_ERR and the item data query fails too; both results are tested
// before the index is used. GetAt then guards the range.
const CatalogTopic* TextPanel::GetSelectedTopic() {
  if (list_ == nullptr || list_->m_hWnd == nullptr) return nullptr;
  const LRESULT line = list_->SendMessage(LB_GETCURSEL, 0, 0);
  const LRESULT index = list_->SendMessage(LB_GETITEMDATA, WPARAM(line), 0);
  if (line == LB_ERR || index == LB_ERR) return nullptr;
  return topics_.GetAt(int(index));
}

StatusCode TextPanel::GetSelectedText(TextString& text) {
  const CatalogTopic* topic = GetSelectedTopic();
  if (topic == nullptr) return 10250;
  if (topic->AsksVariant()) return ChooseVariant(topic, text);
  return text.AssignText(topic->GetText());
}

// The dialog must live until its chosen text has been assigned, as that text is read from it.
StatusCode TextPanel::ChooseVariant(const CatalogTopic* topic, TextString& text) {
  std::unique_ptr<VariantChoiceDialog> dialog(
      new (std::nothrow) VariantChoiceDialog(const_cast<CatalogTopic*>(topic), this, kTemplateVariantChoice));
  if (dialog == nullptr) return kStatusNoMemory;
  if (dialog->DoModal() != IDOK) return kStatusVariantCancelled;
  return text.AssignText(dialog->GetChosenText().Text() != nullptr ? dialog->GetChosenText().Text() : "");
}

void TextPanel::OnEditChange() {
  CWnd* edit = GetDlgItem(kTopicEdit);
  if (list_ == nullptr || list_->m_hWnd == nullptr || edit == nullptr) return;
  char typed[256] = "";
  edit->GetWindowText(typed, sizeof typed);
  const int length = int(std::strlen(typed));
  const int selected = int(list_->SendMessage(LB_GETCURSEL, 0, 0));
  // Typing on searches from the selected line; a shorter text from the top.
  const int start = selected != LB_ERR && length >= lastLength_ ? selected - 1 : -1;
  list_->SendMessage(LB_SELECTSTRING, WPARAM(start), LPARAM(typed));
  lastLength_ = length;
}

void TextPanel::OnSelectionChange() {
  const CatalogTopic* topic = GetSelectedTopic();
  if (CWnd* edit = GetDlgItem(kTopicEdit)) edit->SetWindowText(topic != nullptr ? topic->GetTopicName() : "");
  if (CWnd* main = AfxGetMainWnd()) UpdateDialogControls(main, TRUE);
}

// Serves both the button and a double click on a line. Closing comes last because it destroys the
// parent window and this panel's window with it.
void TextPanel::OnOpen() {
  TextString text;
  if (GetSelectedText(text) != kStatusOk) return;
  ElementListDialog::Show(catalog_, text.Text(), 0);
  if (!KeepOpenChecked()) OnClose();
}

void TextPanel::OnPrint() {
  TextString text;
  if (GetSelectedText(text) != kStatusOk || catalogObject_ == nullptr) return;
  std::unique_ptr<FormattedText> content(new (std::nothrow) FormattedText);
  if (content == nullptr || catalogObject_->FillPrintContent(text.Text(), content.get()) != kStatusOk) return;
  const CatalogTopic* topic = GetSelectedTopic();
  const std::string title = topic != nullptr ? topic->GetTopicName() : "";
  {
    // The content is handed over with release(), so the unique_ptr no longer deletes it. The block
    // ends the job before the panel, which Print was given, may be closed.
    TextPrintJob job(content.release(), 8005, 8000, 6);
    job.Print(title.c_str(), this);
  }
  if (!KeepOpenChecked()) OnClose();
}

// The edit commands act only while the edit field has the focus; otherwise they do nothing.
void TextPanel::SendToEdit(UINT message) {
  CWnd* edit = GetDlgItem(kTopicEdit);
  if (edit != nullptr && ::GetFocus() == edit->m_hWnd) edit->SendMessage(message, 0, 0);
}

void TextPanel::OnCut() { SendToEdit(WM_CUT); }
void TextPanel::OnCopy() { SendToEdit(WM_COPY); }
void TextPanel::OnPaste() { SendToEdit(WM_PASTE); }

void TextPanel::OnClose() {
  CWnd* parent = GetParent();
  if (parent != nullptr && parent->m_hWnd != nullptr) parent->DestroyWindow();
}

void TextPanel::CloseFrame() {
  CFrameWnd* frame = GetParentFrame();
  if (frame != nullptr && frame->m_hWnd != nullptr) frame->DestroyWindow();
}

// Destroys the panel's own window, whereas OnClose destroys its parent and CloseFrame the
// enclosing frame. Only the low word counts, so 0x10000 closes the panel too.
LRESULT TextPanel::OnCloseRequest(WPARAM wParam, LPARAM) {
  if (LOWORD(wParam) == 0) DestroyWindow();
  return 0;
}

// Works from the recorded distances, not from the previous size, so errors do not add up over many
// resizes. A minimised frame or an empty client area is skipped. With cx 300, an edit field
// recorded at left 10 and right 20 becomes 270 wide, and a button right of the list with right 10
// and width 60 moves to x 230.
void TextPanel::OnSize(UINT nType, int cx, int cy) {
  TemplatePanel::OnSize(nType, cx, cy);
  CWnd* frame = GetParent();
  if (frame != nullptr && frame->m_hWnd != nullptr && frame->IsIconic()) return;
  if (list_ == nullptr || list_->m_hWnd == nullptr || mainRecord_ == nullptr || cx <= 0 || cy <= 0) return;
  const LayoutRecord& m = *mainRecord_;
  CRect listRect;
  list_->GetWindowRect(&listRect);
  ScreenToClient(&listRect);
  for (const LayoutRecord& r : LayoutRecords()) {
    // The list itself is moved last, after the loop; entries with id 0xFFFF keep their place.
    if (r.hwnd == list_->m_hWnd || r.id == 0xFFFF || !::IsWindow(r.hwnd)) continue;
    CRect now;
    ::GetWindowRect(r.hwnd, &now);
    ScreenToClient(&now);
    if (r.id == kTopicEdit) {
      ::MoveWindow(r.hwnd, now.left, now.top, std::max(0, cx - r.left - r.right), now.Height(), TRUE);
      continue;
    }
    // Right of the list: kept from the right edge; below it: from the bottom.
    const int x = r.left >= m.left + m.width ? cx - r.right - now.Width() : now.left;
    // A control that starts above the list's recorded bottom keeps its recorded top, even when it
    // stands beside the list.
    const int y = r.top < m.top + m.height ? r.top : cy - r.bottom - now.Height();
    ::MoveWindow(r.hwnd, x, y, now.Width(), now.Height(), TRUE);
  }
  // The size is clamped at 0, so a panel smaller than the margins does not give the list a
  // negative width or height.
  list_->MoveWindow(listRect.left, listRect.top, std::max(0, cx - m.left - m.right), std::max(0, cy - m.top - m.bottom),
                    TRUE);
}

void TextPanel::OnUpdateHasSelection(CCmdUI* ui) {
  ui->Enable(list_ != nullptr && list_->m_hWnd != nullptr && list_->GetCount() > 0 &&
             list_->SendMessage(LB_GETCURSEL, 0, 0) != LB_ERR);
}

void TextPanel::OnUpdateToggleDock(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetCheck(IsDocked() ? 1 : 0);
}

// Answers for the close button in the panel itself, so an update pass that disables commands
// without a handler leaves it usable.
void TextPanel::OnUpdateAlwaysEnabled(CCmdUI* ui) { ui->Enable(TRUE); }
