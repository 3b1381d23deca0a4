/*
 * Shows texts about a form element on up to four tabbed pages of one shared modeless dialog. The
 * static entry points open the dialog or bring the open one forward, then hand over their data
 * with SendMessage: first the catalog entry, then the value or text, then the page to select. The
 * handlers fill the panels and SelectPage switches between them, while each panel draws its text
 * from a PageTexts and shows it in a ColourTextDisplay. Numbered history records let Go back
 * replay earlier contents. The dialog pointer and the last window rectangle are shared by the
 * whole file.
 */
#include "commands/ElementListDialog.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "framework/App.h"
#include "kit/ShellHost.h"
#include "ui/TextDisplayControl.h"

IMPLEMENT_DYNAMIC(ElementListDialog, BaseDialog)

BEGIN_MESSAGE_MAP(ElementListDialog, BaseDialog)
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_MOVE()
  ON_WM_GETMINMAXINFO()
  ON_COMMAND(kElementListGoBackButton, OnGoBack)
  ON_COMMAND(kElementListCatalogButton, OnOpenCatalog)
  ON_COMMAND(kElementListPrintButton, OnPrint)
  ON_MESSAGE(kMsgElementValue, OnElementValue)
  ON_MESSAGE(kMsgElementSelectPage, OnSelectPageMessage)
  ON_MESSAGE(kMsgElementText, OnElementText)
  ON_MESSAGE(kMsgElementItem, OnElementItem)
  ON_MESSAGE(kMsgElementGone, OnElementGone)
END_MESSAGE_MAP()

namespace {

// CreateModeless receives the address of this pointer, and Current() reads it. It counts as an
// open dialog only while its window exists.
BaseDialog* g_holder = nullptr;
// Screen rectangle of the dialog, updated by OnMove and OnSize so that the next dialog opens in
// the same place. While it is empty, OnInitDialog leaves the window where the template put it.
RECT g_lastRect = {0, 0, 0, 0};

const char kButtonClass[] = "Button";

// A page's text as the catalog gives it.
struct FormattedContent : ElementTextContent {
  FormattedText text;
};

// A colour-text control that leaves its frame's title alone.
class PageTextControl : public ColourTextControl {
 public:
  using ColourTextControl::ColourTextControl;
  void Describe(std::string* out) override { out->clear(); }
};

// The page's display: a colour-text control that does not follow links.
class ColourTextDisplay : public ElementTextDisplay {
 public:
  ColourTextDisplay() {
    StatusCode status = 0;
    control_ = std::make_unique<PageTextControl>(&status, nullptr, 0, 0);
  }
  ~ColourTextDisplay() override {
    if (control_->m_hWnd != nullptr) control_->DestroyWindow();
  }
  CWnd* Window() override { return control_.get(); }
  void EnsureContent() override { control_->EnsureContent(); }
  BOOL Create(CWnd* parent, DWORD, const RECT& rect, UINT id) override { return control_->Create(parent, rect, id); }
  void Relayout() override {}
  void SetText(const TextString& text) override { control_->SetText(text.Text()); }
  // The cast requires content made by MakeContent or MakeMessageContent of this class. The caller
  // keeps its content, so the control is given a separate heap copy.
  StatusCode ShowContent(ElementTextContent& content, int) override {
    auto* copy = new (std::nothrow) FormattedText(static_cast<FormattedContent&>(content).text);
    if (copy == nullptr) return kStatusNoMemory;
    return control_->SetContent(copy, 0);
  }
  // The text is first tried as marked text. If the control refuses it, the same characters are
  // shown as a single plain run.
  StatusCode ShowText(const TextString& text) override {
    control_->SetText(text.Text());
    if (control_->SetMarkedText(text.Text()) == kStatusOk) return kStatusOk;
    auto* plain = new (std::nothrow) FormattedText;
    if (plain == nullptr) return kStatusNoMemory;
    plain->AddRun(text.Text());
    return control_->SetContent(plain, 0);
  }
  CSize ContentSize(int rows) override {
    SIZE size;
    control_->GetContentSize(&size, 40, rows);
    return CSize(size.cx, size.cy);
  }
  std::unique_ptr<ElementTextContent> MakeContent() override {
    return std::unique_ptr<ElementTextContent>(new (std::nothrow) FormattedContent);
  }
  // The message number doubles as a string resource id. When no such string exists the page shows
  // the number itself, so status 1234 without a string reads "1234".
  std::unique_ptr<ElementTextContent> MakeMessageContent(StatusCode message) override {
    auto content = std::unique_ptr<FormattedContent>(new (std::nothrow) FormattedContent);
    if (content == nullptr) return nullptr;
    char text[256] = "";
    if (::LoadStringA(AfxGetResourceHandle(), message, text, sizeof text) <= 0) {
      snprintf(text, sizeof text, "%u", unsigned(message));
    }
    content->text.AddRun(text);
    return content;
  }

 private:
  std::unique_ptr<ColourTextControl> control_;
};

// The texts of one page: what its listed entry says about an element.
class PageTexts : public ElementTextCatalog {
 public:
  PageTexts(ElementListCatalog* catalog, const CatalogEntry* entry) : catalog_(catalog), entry_(entry) {}
  void SetEntry(const CatalogEntry* entry) { entry_ = entry; }
  // Without an entry the result is kStatusTextFromMessage and the content stays untouched.
  // Otherwise the catalog writes straight into the text of the content, which must be a
  // FormattedContent as made by the display.
  StatusCode FillElementText(ElementTextContent& content, FormInstance* element, const NameKey& key,
                             int* flag) override {
    if (flag != nullptr) *flag = 0;
    if (entry_ == nullptr) return kStatusTextFromMessage;
    return catalog_->GetElementText(*entry_, element, key, &static_cast<FormattedContent&>(content).text);
  }

 private:
  ElementListCatalog* catalog_;
  const CatalogEntry* entry_;
};

bool IsOpen(BaseDialog* dialog) { return dialog != nullptr && ::IsWindow(dialog->GetSafeHwnd()); }

// A dialog under the main window is brought to the top itself. Under any other parent it is that
// parent which gets restored.
void Activate(ElementListDialog* dialog) {
  CWnd* parent = dialog->GetParent();
  if (parent != nullptr && parent != AfxGetMainWnd()) {
    parent->ShowWindow(SW_RESTORE);
  } else {
    dialog->BringWindowToTop();
  }
}

// Opens (or fronts) the dialog over the catalog.
StatusCode OpenOver(ElementListCatalog* catalog) {
  if (catalog == nullptr) return kStatusNoElementCatalog;
  // An open dialog is reused with the catalog it was built with; the catalog passed in matters
  // only when a new dialog is made.
  if (ElementListDialog* open = ElementListDialog::Current()) {
    Activate(open);
    return kStatusOk;
  }
  auto* dialog = new (std::nothrow) ElementListDialog(catalog, catalog->GetWindowFlag() ? 1 : 0, AfxGetMainWnd());
  if (dialog == nullptr) return kStatusNoMemory;
  if (!dialog->CreateModeless(&g_holder, AfxGetMainWnd())) {
    // The object is deleted here only if no window was ever created for it.
    if (dialog->GetSafeHwnd() == nullptr) delete dialog;
  }
  // Success is judged by whether the shared pointer now leads to a live window, not by the result
  // of CreateModeless alone.
  ElementListDialog* open = ElementListDialog::Current();
  if (open == nullptr) return kStatusElementListFailed;
  open->ShowWindow(SW_SHOW);
  return kStatusOk;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

ElementListDialog* ElementListDialog::Current() {
  return IsOpen(g_holder) ? static_cast<ElementListDialog*>(g_holder) : nullptr;
}

// With no item given, the pages keep the entries they already have.
StatusCode ElementListDialog::ShowValue(ElementListCatalog* catalog, int page, FormInstance* instance,
                                        const NameKey& field) {
  return ShowValue(catalog, page, nullptr, instance, field);
}

StatusCode ElementListDialog::ShowValue(ElementListCatalog* catalog, int page, const CatalogEntry* item,
                                        FormInstance* instance, const NameKey& field) {
  StatusCode status = OpenOver(catalog);
  ElementListDialog* open = Current();
  if (status != kStatusOk || open == nullptr) return status;
  // The page takes the entry before it is filled with the value.
  if (item != nullptr) open->SendMessage(kMsgElementItem, WPARAM(page), reinterpret_cast<LPARAM>(item));
  // This can live on the stack because SendMessage returns only after the handler has run.
  NamedValue value;
  value.value = instance;
  value.key = field;
  open->SendMessage(kMsgElementValue, 0, reinterpret_cast<LPARAM>(&value));
  // Selecting comes last, so the page is activated with its new value already set. In a new dialog
  // no page is current before this point.
  open->SendMessage(kMsgElementSelectPage, WPARAM(page), 0);
  return kStatusOk;
}

// Shows a ready text instead of an element's text. A null text is sent as an empty string, and
// nothing is sent when the dialog could not be opened.
StatusCode ElementListDialog::Show(ElementListCatalog* catalog, const char* text, int page) {
  StatusCode status = OpenOver(catalog);
  ElementListDialog* open = Current();
  if (status != kStatusOk || open == nullptr) return status;
  // A catalog bound to a return gives the pages its current place first.
  NamedValue value;
  if (catalog->UsesFormPosition() && catalog->GetCurrentField(&value.value, &value.key))
    open->SendMessage(kMsgElementValue, 0, reinterpret_cast<LPARAM>(&value));
  open->SendMessage(kMsgElementText, WPARAM(page), reinterpret_cast<LPARAM>(text != nullptr ? text : ""));
  return kStatusOk;
}

// Number 12 gives the topic prefix followed by 12. The number is appended only if the prefix could
// be assigned.
TextString ElementListDialog::NumberedText(int32_t number) {
  TextString text;
  if (text.AssignText(kElementTopicPrefix) == kStatusOk) text.AppendLong(number);
  return text;
}

// Page 4 is used because the constructor tries to add it in every mode, while pages 1 to 3 need
// mode 1.
StatusCode ElementListDialog::ShowNumbered(ElementListCatalog* catalog, int32_t number) {
  return Show(catalog, NumberedText(number).Text(), 4);
}

void ElementListDialog::CloseOpen() {
  if (ElementListDialog* open = Current()) open->Close();
}

RECT ElementListDialog::LastRect() { return g_lastRect; }

// Only page 2 depends on the library flag: 11252 when it is set, 11255 when it is not. An unknown
// page number gives all zeros.
ElementListDialog::PageInfo ElementListDialog::PageOf(int page, int libraryFlag) {
  switch (page) {
    case 1: return {1, 11251, 11200, 11262};
    case 2: return {2, uint16_t(libraryFlag ? 11252 : 11255), 11201, 11263};
    case 3: return {3, 11253, 11202, 11264};
    case 4: return {4, 11254, 11203, 11265};
    default: return {0, 0, 0, 0};
  }
}

// The order of adding fixes the order of the tabs and makes the first added page the fallback of
// FindPage(0). The reference taken on the catalog here is given back in OnDestroy.
ElementListDialog::ElementListDialog(ElementListCatalog* catalog, int mode, CWnd* parent)
    : BaseDialog(kElementListTemplate, parent), catalog_(catalog), mode_(mode) {
  catalog_->AddRef();
  if (mode_ == 1) {
    for (int page = 1; page <= 3; ++page) AddPage(page);
  }
  AddPage(4);
}

// The panels go first because each holds a bare pointer to its page's texts, which must still
// exist while the panel is torn down.
ElementListDialog::~ElementListDialog() {
  for (Page& p : pages_) p.panel.reset();
  records_.clear();
}

void ElementListDialog::AddPage(int number) {
  PageInfo info = PageOf(number, catalog_->TestLibraryFlag10000());
  const CatalogEntry* entry = catalog_->FindListedItem(info.listed);
  if (entry == nullptr) return;  // nothing listed: no page, no tab
  Page page;
  page.number = number;
  page.command = info.command;
  page.panel.reset(new (std::nothrow) ElementTextPanel(this, uint32_t(number), uint32_t(number), info.caption));
  page.texts.reset(new (std::nothrow) PageTexts(catalog_, entry));
  // If either allocation failed the page is dropped, and the local Page frees whichever half was
  // made. Pages in the list therefore have both a panel and texts, which other methods rely on.
  if (page.panel == nullptr || page.texts == nullptr) return;
  // The panel keeps a plain pointer to the texts. It stays valid when the Page is moved into the
  // list, since the texts object itself does not move.
  page.panel->SetCatalog(page.texts.get());
  pages_.push_back(std::move(page));
}

// Gives null for a null panel as well, because no listed page has one; OnElementGone depends on
// this when no page is current.
ElementListDialog::Page* ElementListDialog::PageRecord(ElementTextPanel* panel) {
  for (Page& p : pages_) {
    if (p.panel.get() == panel) return &p;
  }
  return nullptr;
}

// Page 0 stands for the current page, or the first one if none is current yet. Any other number
// gives null when that page was not added, so callers must check.
ElementTextPanel* ElementListDialog::FindPage(int page) const {
  if (page == 0) return current_ != nullptr ? current_ : (pages_.empty() ? nullptr : pages_.front().panel.get());
  for (const Page& p : pages_) {
    if (p.number == page) return p.panel.get();
  }
  return nullptr;
}

int ElementListDialog::GetCurrentPageNumber() const {
  for (const Page& p : pages_) {
    if (p.panel.get() == current_) return p.number;
  }
  return 0;
}

// A strip from 5 to 25 pixels down with 10 pixel side margins: a client 400 wide gives 10 to 390.
// The right edge never falls left of the left edge.
RECT ElementListDialog::TabArea() const {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  return RECT{client.left + 10, 5, std::max(client.left + 10, client.right - 10), 25};
}

// Leaves 26 pixels above for the tabs and 40 below for the buttons. A 400 by 300 client gives left
// 10, top 26, right 390, bottom 260. A client too small for the margins gives an empty area, not a
// negative one.
RECT ElementListDialog::PageArea() const {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  RECT area = {client.left + 10, client.top + 26, client.right - 10, client.bottom - 40};
  if (area.right < area.left) area.right = area.left;
  if (area.bottom < area.top) area.bottom = area.top;
  return area;
}

BOOL ElementListDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  EnableControl(kElementListCatalogButton, uint16_t(mode_ == 1 && catalog_->HasWindow()));
  // There is no history yet; SetLastEntry enables the button once a record exists.
  EnableControl(kElementListGoBackButton, 0);
  GetShellHost().RegisterWindow(this);
  tabs_.SetTarget(this);
  if (tabs_.Create(WS_GROUP, TabArea(), this, kElementListTabId)) {
    // Each tab carries its page's command id, and OnCmdMsg turns that command into a page switch.
    for (const Page& p : pages_) tabs_.Insert(p.command, PageOf(p.number, catalog_->TestLibraryFlag10000()).caption,
                                              AfxGetResourceHandle());
    tabs_.Recompute();
    tabs_.ShowWindow(SW_SHOW);
  }
  // The horizontal edge metric serves both directions. With an edge of 2 pixels the panels sit 4
  // pixels inside the page area on every side, the same inset PlacePages uses.
  const int edge = 2 * ::GetSystemMetrics(SM_CXEDGE);
  RECT area = PageArea();
  ::InflateRect(&area, -edge, -edge);
  HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
  for (Page& p : pages_) {
    if (!p.panel->Create(area, uint32_t(p.number))) continue;
    // The two title lines: the form, and the field.
    for (UINT id : {UINT(kElementTextTitle1Id), UINT(kElementTextTitle2Id)}) {
      // Each line is 16 pixels high, so the second starts at 5 + 16 = 21, directly below the
      // first.
      int top = id == kElementTextTitle1Id ? 5 : 21;
      HWND line = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_NOPREFIX | SS_LEFTNOWORDWRAP, 5, top,
                                    std::max(0, Width(area) - 10), 16, p.panel->m_hWnd,
                                    reinterpret_cast<HMENU>(UINT_PTR(id)), AfxGetInstanceHandle(), nullptr);
      if (line != nullptr && font != nullptr) ::SendMessageA(line, WM_SETFONT, WPARAM(font), FALSE);
    }
    p.panel->ShowDisplay(1);
    // Laid out again with its title lines.
    p.panel->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(area), Height(area)));
  }
  // Moved before initialised_ is set, so the size message this causes returns early in OnSize. The
  // layout is then done once, by the calls below.
  if (Width(g_lastRect) > 0 && Height(g_lastRect) > 0) {
    MoveWindow(&g_lastRect, FALSE);
  }
  initialised_ = 1;
  PlacePages();
  ArrangeButtons();
  return TRUE;
}

// Destroys the panel windows while the dialog window still exists, then forgets the current page
// and returns the catalog reference taken in the constructor.
void ElementListDialog::OnDestroy() {
  GetShellHost().UnregisterWindow(this);
  for (Page& p : pages_) {
    if (p.panel != nullptr && p.panel->m_hWnd != nullptr) p.panel->DestroyWindow();
  }
  current_ = nullptr;
  catalog_->Release();
  BaseDialog::OnDestroy();
}

// The old page is deactivated before current_ changes, and the new one is activated after.
// Choosing the page that is already current only updates it if it is not shown. Callers that
// replace a page's content therefore clear current_ first to force a full activation. The tab is
// selected at the end so that it also follows switches made by message.
void ElementListDialog::SelectPage(ElementTextPanel* page) {
  if (page == nullptr) return;
  if (page != current_) {
    if (current_ != nullptr) current_->OnDeactivatePage();
    current_ = page;
    page->OnActivatePage();
  } else if (!page->IsShown()) {
    page->Update();
  }
  if (Page* p = PageRecord(page)) tabs_.Select(p->command);
}

BOOL ElementListDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // With handler info given, the framework is only asking who would handle the command, so no page
  // may be switched and the base class answers.
  if (nCode == CN_COMMAND && pHandlerInfo == nullptr) {
    for (Page& p : pages_) {
      if (p.command == nID) {
        SelectPage(p.panel.get());
        return TRUE;
      }
    }
  }
  return BaseDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Every page receives the value, but only the current one is updated at once. The element is also
// noted per page, so that OnElementGone can recognise it.
LRESULT ElementListDialog::OnElementValue(WPARAM, LPARAM lParam) {
  auto* value = reinterpret_cast<NamedValue*>(lParam);
  if (value == nullptr) return 0;
  for (Page& p : pages_) {
    p.panel->SetText(value->value, value->key, TextString());
    p.element = value->value;
  }
  if (current_ != nullptr) current_->Update();
  return 0;
}

LRESULT ElementListDialog::OnSelectPageMessage(WPARAM wParam, LPARAM) {
  ElementTextPanel* page = FindPage(int(wParam));
  // A page that was not added falls back to the current page, or else to the first one.
  SelectPage(page != nullptr ? page : FindPage(0));
  return 0;
}

// Puts a text without an element on one page. The current page is deactivated before the text is
// replaced, and current_ is cleared so that SelectPage activates the page even if it was already
// showing. An unknown page leaves everything as it was.
LRESULT ElementListDialog::OnElementText(WPARAM wParam, LPARAM lParam) {
  ElementTextPanel* page = FindPage(int(wParam));
  if (page == nullptr) return 0;
  if (current_ != nullptr) current_->OnDeactivatePage();
  current_ = nullptr;
  TextString text;
  text.AssignText(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
  page->SetTextOnly(text);
  // The page no longer stands for an element, so the removal of its former one does not close the
  // dialog on its account.
  PageRecord(page)->element = nullptr;
  SelectPage(page);
  return 0;
}

// Only swaps the entry; nothing is redrawn until a value or selection follows. The pointer is
// kept, so the entry must live as long as the page may use it.
LRESULT ElementListDialog::OnElementItem(WPARAM wParam, LPARAM lParam) {
  for (Page& p : pages_) {
    if (p.number == int(wParam)) static_cast<PageTexts*>(p.texts.get())->SetEntry(reinterpret_cast<const CatalogEntry*>(lParam));
  }
  return 0;
}

// Closes the dialog when the current page or any history record refers to the removed element.
// Records keep bare pointers, which GoToRecord would otherwise pass to a panel after the element
// is gone.
LRESULT ElementListDialog::OnElementGone(WPARAM, LPARAM lParam) {
  auto* element = reinterpret_cast<FormInstance*>(lParam);
  if (element == nullptr) return 0;
  bool shown = false;
  if (Page* p = PageRecord(current_)) shown = p->element == element;
  for (const auto& r : records_) {
    if (r->element == element) shown = true;
  }
  if (shown) Close();
  return 0;
}

// Numbers are the list position plus one: the first record gets 1, and 0 means that none was
// added. The limit of 65535 records keeps each number within 16 bits. Nothing is added while
// GoToRecord replays a record, so going back does not lengthen the history.
uint16_t ElementListDialog::AddRecord(int page, const TextString& text, uint16_t kind, FormInstance* element,
                                      const NameKey& name) {
  if (switching_ || records_.size() >= 0xFFFF) return 0;
  auto record = std::unique_ptr<ElementRecord>(new (std::nothrow) ElementRecord);
  if (record == nullptr) return 0;
  record->page = page;
  record->text = text;
  record->element = element;
  record->name = name;
  record->kind = kind;
  record->number = static_cast<uint16_t>(records_.size() + 1);
  records_.push_back(std::move(record));
  return records_.back()->number;
}

void ElementListDialog::SetRecordValues(uint16_t number, int32_t first, int32_t second) {
  if (number == 0 || number > records_.size()) return;
  records_[number - 1]->first = first;
  records_[number - 1]->second = second;
}

// The mode is stored as the page number. When no record could be added, the last entry and the Go
// back button stay as they were.
uint16_t ElementListDialog::AddHistoryEntry(uint32_t mode, FormInstance* element, const NameKey& key,
                                            const TextString& text, uint16_t) {
  uint16_t number = AddRecord(int(mode), text, 0, element, key);
  if (number != 0) SetLastEntry(number);
  return number;
}

void ElementListDialog::StoreScroll(uint16_t entry, int position, int range) {
  SetRecordValues(entry, position, range);
}

// Reads back what StoreScroll saved: first is the position, second the range. Without a positive
// range the panel keeps its own scroll position.
void ElementListDialog::RestoreScrollOf(uint16_t entry, ElementTextPanel& panel) {
  if (entry == 0 || entry > records_.size()) return;
  const ElementRecord& r = *records_[entry - 1];
  if (r.second > 0) panel.RestoreScroll(r.first, r.second);
}

// May be called before the window exists; then only the number is kept.
void ElementListDialog::SetLastEntry(uint16_t entry) {
  last_ = entry;
  if (m_hWnd != nullptr) EnableControl(kElementListGoBackButton, uint16_t(entry != 0));
}

// Replays one record on its page. A record with text is shown as that text, any other from its
// element and name. Records are not removed: after stepping back from 5 to 3, a new one still
// becomes number 6, and Go back then walks down from 6.
void ElementListDialog::GoToRecord(uint16_t number) {
  if (number == 0 || number > records_.size()) return;
  const ElementRecord& r = *records_[number - 1];
  ElementTextPanel* page = FindPage(r.page);
  if (page == nullptr) return;
  // Blocks AddRecord until the page has been selected.
  switching_ = 1;
  if (current_ != nullptr) current_->OnDeactivatePage();
  current_ = nullptr;
  if (r.text.Length() != 0) {
    page->SetTextOnly(r.text);
  } else {
    page->SetText(r.element, r.name, TextString());
  }
  PageRecord(page)->element = r.text.Length() != 0 ? nullptr : r.element;
  page->SetScrollMemory(number, 0);
  SelectPage(page);
  switching_ = 0;
  // Each Go back steps one record further back.
  SetLastEntry(number > 1 ? uint16_t(number - 1) : 0);
  // Nothing is left to go back to, so the Go back button has just been disabled. The focus moves
  // to the close button because a disabled one cannot take keys.
  if (last_ == 0) {
    if (CWnd* close = GetDlgItem(IDCANCEL)) close->SetFocus();
  }
}

void ElementListDialog::OnGoBack() { GoToRecord(last_); }

void ElementListDialog::OnOpenCatalog() { catalog_->OpenWindow(); }

// Prints only when the display's window is itself a source of text content. The cancel button
// stays disabled for the length of the job, and the inner block ends the job before the button is
// enabled again.
void ElementListDialog::OnPrint() {
  ElementTextDisplay* display = current_ != nullptr ? current_->GetDisplay() : nullptr;
  const auto* source = display != nullptr ? dynamic_cast<const TextContentSource*>(display->Window()) : nullptr;
  if (source == nullptr) return;
  EnableControl(IDCANCEL, 0);
  StatusCode status = kStatusOk;
  {
    TextPrintJob job(&status, source, 8005, 8000, 6);
    if (status == kStatusOk) {
      char title[256] = "";
      ::GetWindowTextA(m_hWnd, title, sizeof title);
      job.Print(title, this);
    }
  }
  EnableControl(IDCANCEL, 1);
}

void ElementListDialog::GetElementTitles(FormInstance* element, const NameKey& key, TextString& form,
                                         TextString& field) {
  std::string formText, fieldText;
  catalog_->GetElementTitles(element, key, formText, fieldText);
  form.AssignText(formText.c_str());
  field.AssignText(fieldText.c_str());
}

// Answers false unless this is the open shared dialog. The kind is used as the page number, and an
// unknown one still gives true.
bool ElementListDialog::ShowInList(const TextString& text, int kind) {
  if (Current() != this) return false;
  SendMessage(kMsgElementText, WPARAM(kind), reinterpret_cast<LPARAM>(text.Text()));
  return true;
}

std::unique_ptr<ElementTextDisplay> ElementListDialog::MakeDisplay(int) {
  return std::unique_ptr<ElementTextDisplay>(new (std::nothrow) ColourTextDisplay);
}

// The width never goes below 430. A page of 300 gives 430, one of 410 also gives 430, and one of
// 500 gives 520.
int ElementListDialog::GetMinWidth() const {
  int width = current_ != nullptr ? current_->GetPreferredWidth() : 0;
  return width >= 410 ? width + 20 : 430;
}

int ElementListDialog::GetMinHeight() const {
  int height = tabs_.ClientHeight() + 76;
  if (current_ != nullptr) height += current_->GetPreferredHeight();
  return height;
}

// The minimum sizes are for the client area, so the frame and caption are added before they are
// set as window limits.
void ElementListDialog::OnGetMinMaxInfo(MINMAXINFO* info) {
  RECT r = {0, 0, GetMinWidth(), GetMinHeight()};
  ::AdjustWindowRectEx(&r, DWORD(::GetWindowLongA(m_hWnd, GWL_STYLE)), FALSE,
                       DWORD(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)));
  info->ptMinTrackSize.x = Width(r);
  info->ptMinTrackSize.y = Height(r);
}

void ElementListDialog::OnMove(int, int) {
  if (Current() == this) ::GetWindowRect(m_hWnd, &g_lastRect);
  Default();
}

// Before OnInitDialog has finished, only the default handling runs. Afterwards the tabs, pages and
// buttons are laid out again, and the new rectangle is remembered if this is the shared dialog.
void ElementListDialog::OnSize(UINT, int, int) {
  Default();
  if (!initialised_) return;
  RECT tabs = TabArea();
  if (tabs_.m_hWnd != nullptr) tabs_.MoveWindow(&tabs, TRUE);
  PlacePages();
  if (current_ != nullptr) current_->InvalidateRect(nullptr, TRUE);
  ArrangeButtons();
  if (Current() == this) ::GetWindowRect(m_hWnd, &g_lastRect);
}

void ElementListDialog::PlacePages() {
  const int edge = 2 * ::GetSystemMetrics(SM_CXEDGE);
  RECT area = PageArea();
  ::InflateRect(&area, -edge, -edge);
  for (Page& p : pages_) {
    // Only the current page is repainted by the move.
    if (p.panel->m_hWnd != nullptr) p.panel->MoveWindow(&area, p.panel.get() == current_);
  }
}

// Centres the dialog's direct button children as one group below the pages, keeping the gaps
// between them.
void ElementListDialog::ArrangeButtons() {
  std::vector<HWND> buttons;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    char name[21] = "";
    ::GetClassNameA(child, name, sizeof name);
    if (lstrcmpiA(name, kButtonClass) == 0) buttons.push_back(child);
  }
  if (buttons.empty()) return;
  const int edge = 2 * ::GetSystemMetrics(SM_CXEDGE);
  RECT area = PageArea();
  ::InflateRect(&area, edge, edge);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // Window rectangles come in screen coordinates, while moving a child window needs those of its
  // parent.
  auto rectOf = [this](HWND w) {
    RECT r;
    ::GetWindowRect(w, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  // The group's width is taken from the first button's left edge to the last one's right edge, so
  // the child order must run from left to right.
  RECT first = rectOf(buttons.front()), last = rectOf(buttons.back());
  const int span = last.right - first.left;
  // With an area from 6 to 394 and a span of 200, the group starts at (388 - 200) / 2 + 6 = 100.
  // The vertical line works alike: a client bottom of 300, an area bottom of 264 and a height of
  // 24 give a top of 270.
  const int dx = ((Width(area) - span) / 2 + area.left) - first.left;
  const int dy = ((client.bottom - area.bottom - Height(first)) / 2 + area.bottom) - first.top;
  if (dx == 0 && dy == 0) return;
  for (HWND b : buttons) {
    RECT r = rectOf(b);
    ::MoveWindow(b, r.left + dx, r.top + dy, Width(r), Height(r), TRUE);
  }
}

// Left and Right go to the tabs first, and a result of 0 from HandleKey ends the message. Tab is
// tried as dialog navigation before the current page sees it; what remains goes to the page, then
// to the base class.
BOOL ElementListDialog::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    if ((pMsg->wParam == VK_LEFT || pMsg->wParam == VK_RIGHT) && tabs_.m_hWnd != nullptr) {
      if (tabs_.HandleKey(UINT(pMsg->wParam)) == 0) return TRUE;
    }
    if (pMsg->wParam == VK_TAB && ::IsDialogMessageA(m_hWnd, pMsg)) return TRUE;
  }
  if (current_ != nullptr && current_->PreTranslateMessage(pMsg)) return TRUE;
  return BaseDialog::PreTranslateMessage(pMsg);
}
