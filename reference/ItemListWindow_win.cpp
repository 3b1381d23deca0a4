/*
 * Runs the single reference window, which shows either a text page in pane_ or a library in
 * viewer_, and keeps the history and the saved list behind its menus. Bit 0x10 of mode_ says the
 * library side is in front, while the lower bits keep the last text mode. Text requests lead to
 * ShowTopic; library requests that load or place something lead to OpenLibraryItem or
 * ShowReference, which share OpenLibrary. OpenReferenceToolWindow creates the window, hands it a
 * list, opens it in a frame and then switches on self-deletion. A normalized library type + 70 is
 * its label text and + 80 its selector entry.
 */
#include "reference/ItemListWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/DocumentObject.h"
#include "framework/App.h"
#include "framework/Gdi.h"
#include "framework/Menu.h"
#include "reference/LibrarySearchWindow.h"
#include "reference/OwnSavedList.h"
#include "reference/SavedReferences.h"
#include "render/FormattedText.h"
#include "render/PrintJob.h"
#include "render/ResourceString.h"
#include "ui/MessageBox.h"
#include "ui/StatusDialog.h"
#include "ui/TipWindow.h"

IMPLEMENT_DYNAMIC(ItemListWindow, TemplatePanel)

namespace {

// Set by the constructor and cleared by OnDestroy or the destructor; while it is set,
// CreateReferenceListWindow refuses to make another window.
ItemListWindow* g_instance = nullptr;

// The modes: catalog names string, title string, selector entry.
struct ModeInfo {
  int mode;
  uint16_t names, title, entry;
};
// The selector entry is 25840 + mode and the title is 11250 + mode. OnSelectorPick and MakeTitle
// compute with these offsets instead of reading the table, so a new row has to follow them.
const ModeInfo kModes[] = {{1, 11262, 11251, 25841}, {2, 11263, 11252, 25842}, {4, 11265, 11254, 25844}};
// Null for a mode outside the table; ShowTopic then leaves the provider, the frame's caption and
// the selector as they are.
const ModeInfo* FindMode(int mode) {
  for (const ModeInfo& m : kModes)
    if (m.mode == mode) return &m;
  return nullptr;
}

const char kHistorySeparator[] = " - ";
// The close button's left edge, from the window's right edge; its width,
// widened to hold its caption inside the margins.
constexpr int kCloseRightInset = 60;
constexpr int kCloseWidth = 30;
constexpr int kCloseTextMargin = 6;
const char kHomePrefix[] = "home:";
// Counted in bytes; it limits both the menu labels and the heading part that MakeTitle appends.
constexpr int kHeadingLimit = 65;
constexpr int kMenuShown = 10;

// The library types of the eight library commands: a fixed type, or the
// table's entry of that type (the table may name it otherwise).
const uint16_t kLibraryCommandTypes[8] = {25750, 25757, 25752, 25755, 25751, 25756, 25753, 25754};

// The application counts these calls, so the objects may nest, as when OnBack holds one and calls
// ShowTopic, which makes its own.
struct WaitCursor {
  WaitCursor() { AfxGetApp()->DoWaitCursor(1); }
  ~WaitCursor() { AfxGetApp()->DoWaitCursor(-1); }
};

// A menu label: leading blanks dropped, at most 65 characters.
std::string MenuLabel(const char* text) {
  std::string s = text ? text : "";
  size_t first = s.find_first_not_of(' ');
  // A text of blanks alone has no first character to keep and becomes an empty label.
  s = first == std::string::npos ? std::string() : s.substr(first);
  if (s.size() > kHeadingLimit) s.resize(kHeadingLimit);
  return s;
}

// Removes the first single '&' and halves doubled ones.
std::string StripMnemonic(const char* text) {
  std::string out;
  bool removed = false;
  for (const char* p = text; *p; ++p) {
    if (*p == '&') {
      if (p[1] == '&') {
        out += '&';
        ++p;
        continue;
      }
      if (!removed) {
        removed = true;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// Deletes the items first..last of the menu that exist.
void DeleteItems(CMenu* menu, UINT first, UINT last) {
  for (UINT id = first; id <= last; ++id) menu->DeleteMenu(id, MF_BYCOMMAND);
}

// Appends (or inserts after the previous id) item id.
void PutItem(CMenu* menu, UINT previous, UINT id, const char* text, UINT flags = MF_STRING) {
  int count = int(menu->GetMenuItemCount());
  for (int i = 0; i < count; ++i)
    if (menu->GetMenuItemID(i) == previous) {
      menu->InsertMenu(UINT(i + 1), MF_BYPOSITION | flags, id, text);
      return;
    }
  menu->AppendMenu(flags, id, text);
}

// The text-pane page an entry names; null for a library place.
TopicTarget* TargetOf(const ReferenceItem* item) {
  return item ? dynamic_cast<TopicTarget*>(item->GetOwned()) : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(ItemListWindow, TemplatePanel)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_MESSAGE(kMsgToolSetField, OnSetField)
  ON_MESSAGE(kMsgToolShow, OnShow)
  ON_MESSAGE(kMsgToolShowTopic, OnShowTopicMessage)
  ON_MESSAGE(kMsgToolSetProvider, OnSetProvider)
  ON_MESSAGE(kMsgFormCopyClosing, OnCopyClosing)
  ON_MESSAGE(kMsgSelectorPick, OnSelectorPick)
  ON_MESSAGE(kMsgOpenItemLater, OnOpenItemLater)
  ON_MESSAGE(kMsgOpenItemPosted, OnOpenItemPosted)
  ON_COMMAND(kCmdToolBack, OnBack)
  ON_COMMAND(kCmdToolSave, OnSave)
  ON_COMMAND(kCmdToolOrganize, OnOrganize)
  ON_COMMAND(kCmdToolSearch, OnSearch)
  ON_COMMAND(kCmdToolHome, OnHome)
  ON_COMMAND(kCmdToolPrint, OnPrint)
  ON_COMMAND(kCmdToolClose, OnClose)
  ON_COMMAND(kCmdToolClosePosted, OnClosePosted)
  ON_COMMAND_RANGE(kCmdModeFormulas, kCmdModeLines, OnMode)
  ON_COMMAND_RANGE(kCmdLibrary0, kCmdLibrary0 + 7, OnLibraryCommand)
  ON_COMMAND_RANGE(kCmdSavedFirst, kCmdSavedLast, OnSaved)
  ON_COMMAND_RANGE(kCmdHistoryFirst, kCmdHistoryLast, OnHistory)
  ON_COMMAND_RANGE(kCmdLibraryFirst, kCmdLibraryLast, OnLibraryMenu)
  ON_UPDATE_COMMAND_UI(kCmdToolBack, OnUpdateBack)
  ON_UPDATE_COMMAND_UI(kCmdToolSave, OnUpdateSave)
  ON_UPDATE_COMMAND_UI(kCmdToolOrganize, OnUpdateOrganize)
  ON_UPDATE_COMMAND_UI(kCmdSavedFirst, OnUpdateSaved)
  ON_UPDATE_COMMAND_UI(kCmdHistoryFirst, OnUpdateHistory)
  ON_UPDATE_COMMAND_UI(kCmdLibraryFirst, OnUpdateLibraryMenu)
END_MESSAGE_MAP()

ItemListWindow::ItemListWindow(DocumentObject* document, FormDocument* forms, ReferenceToolModule* module)
    : TemplatePanel(document, kTitleItemList, kPanelItemList, nullptr, 1, 1), forms_(forms), module_(module) {
  // The use taken here is given back once, by OnDestroy or by the destructor, whichever comes
  // first; hasUse_ records that it is still held.
  if (module_) {
    moduleContext_ = module_->TakeUse();
    hasUse_ = true;
  }
  g_instance = this;
  SetLibraryHistorySink(this);
  // A link host that is already installed stays; the destructor likewise removes the host only if
  // it is this window's own.
  if (!GetLibraryLinkHost()) SetLibraryLinkHost(&links_);
}

BOOL ItemListWindow::EraseBackground(CDC* dc) {
  // The margins around the content area in the window's colour.
  RECT client;
  GetClientRect(&client);
  ResourceString colour(25972);
  // These defaults stand for each number that sscanf cannot read from the resource text.
  int r = 255, g = 255, b = 240;
  std::sscanf(colour.Text(), "%d,%d,%d", &r, &g, &b);
  HBRUSH brush = ::CreateSolidBrush(PALETTERGB(r, g, b));
  ::FillRect(dc->m_hDC, &client, brush);
  ::DeleteObject(brush);
  // Tells Windows that the background is done, so it does no erasing of its own.
  return TRUE;
}

ItemListWindow::~ItemListWindow() {
  if (m_hWnd) DestroyWindow();
  if (g_instance == this) g_instance = nullptr;
  if (GetLibraryHistorySink() == this) SetLibraryHistorySink(nullptr);
  if (GetLibraryLinkHost() == &links_) SetLibraryLinkHost(nullptr);
  // OnDestroy deletes the viewer but leaves its source, which is released here, after the window
  // is gone. The source has to outlast the viewer built on it.
  LibrarySource::Destroy(library_);
  library_ = nullptr;
  if (hasUse_ && module_) module_->ReleaseUse();
  hasUse_ = false;
  delete menu_;
}

ItemListWindow* ItemListWindow::GetInstance() { return g_instance; }

ItemListWindow* CreateReferenceListWindow(DocumentObject* document, FormDocument* forms,
                                          ReferenceToolModule* module) {
  // Null means that a window is already open, not that creation failed; the caller has to test for
  // it.
  if (ItemListWindow::GetInstance()) return nullptr;
  return new ItemListWindow(document, forms, module);
}

namespace {

// The saved references of the return the open window shows.
std::unique_ptr<SavedReferences>& OpenWindowSavedList() {
  static std::unique_ptr<SavedReferences> saved;
  return saved;
}

void SavedListChanged(void* context) { static_cast<SavedReferences*>(context)->Changed(); }

}  // namespace

// Returns null when a window is already open or the frame cannot be made. On success the window
// deletes itself in PostNcDestroy, so the caller must not delete it.
CWnd* OpenReferenceToolWindow(ReferenceToolModule* module, DocumentObject* document, FormDocument* forms,
                              CWnd* owner) {
  ItemListWindow* window = CreateReferenceListWindow(document, forms, module);
  if (window == nullptr) return nullptr;
  std::unique_ptr<SavedReferences>& saved = OpenWindowSavedList();
  // Replaced only after CreateReferenceListWindow has returned a window, because until then an
  // open window could still hold pointers into the old object.
  saved.reset(forms ? new (std::nothrow) SavedReferences(forms) : nullptr);
  if (saved) {
    StatusCode status = kStatusOk;
    NamedReferenceList* list = saved->GetList(status);
    if (list) {
      // Runs from the last entry to the first, since a removal shifts the entries behind it. With
      // three entries i is 2, 1, 0, and the test before the decrement keeps the unsigned index
      // from wrapping.
      for (uint16_t i = saved->GetCount(); i-- > 0;) {
        StatusCode entryStatus = kStatusOk;
        NamedReference* entry = saved->GetAtStatus(entryStatus, i);
        if (entry && entry->name.Length() == 0) saved->RemoveAt(i);
      }
      // Without this call, when there are no forms or no list, the window falls back on its own
      // list file.
      window->SetList(list, SavedListChanged, saved.get());
    }
  }
  if (window->OpenInFrame(owner) == nullptr) {
    // Self-deletion is still off here, so DestroyWindow leaves the object alive and the delete
    // below is the only one.
    if (::IsWindow(window->GetSafeHwnd())) window->DestroyWindow();
    delete window;
    return nullptr;
  }
  window->SetAutoDelete(true);
  return window;
}

void ItemListWindow::PostNcDestroy() {
  TemplatePanel::PostNcDestroy();
  // Has to stay the last statement, as no member may be touched after it.
  if (autoDelete_) delete this;
}

PanelFrame* ItemListWindow::CreateFrame(int) { return new (std::nothrow) ToolFrameWindow(this); }

// Null on failure, which OpenReferenceToolWindow answers by deleting the window.
CFrameWnd* ItemListWindow::OpenInFrame(CWnd* owner) {
  PanelFrame* frame = CreateFrame(1);
  if (!frame) return nullptr;
  ResourceString title(kTitleItemList);
  if (!frame->CreateFrameWindow(title.Text(), owner)) return nullptr;
  return frame->Frame();
}

CFrameWnd* ItemListWindow::GetFrame() const { return m_hWnd ? GetParentFrame() : nullptr; }

// The margins' painting leaves the children alone.
BOOL ItemListWindow::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_CLIPCHILDREN;
  return TemplatePanel::PreCreateWindow(cs);
}

// A result of -1 makes Windows give up the creation, so the steps that fail clear their pointer
// before returning and OnDestroy finds nothing to delete twice.
int ItemListWindow::OnCreate(LPCREATESTRUCT cs) {
  if (TemplatePanel::OnCreate(cs) == -1) return -1;
  // selector_ is set by CreateItem, and only if the template has a selector item that could be
  // created.
  if (selector_) {
    selector_->Reset(25841);
    selector_->ShowWindow(SW_SHOW);
  }
  StatusCode status = kStatusOk;
  pane_ = new TextViewPane(&status, GetDocument(), this, 1);
  // The constructor reports failure through status, so the object exists even then and has to be
  // deleted.
  if (status) {
    delete pane_;
    pane_ = nullptr;
    return -1;
  }
  RECT content = GetContentRect();
  if (!pane_->CreatePane(this, content, kChildTextPane, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP)) {
    delete pane_;
    pane_ = nullptr;
    return -1;
  }
  menu_ = new CommandBarSet(kMenuItemList);
  if (CFrameWnd* frame = GetFrame())
    if (menu_ && menu_->m_hMenu) ::SetMenu(frame->m_hWnd, menu_->m_hMenu);
  close_ = new ButtonElement(BitmapKey(25858), kCellFace);
  ResourceString closeText(25812);
  RECT client;
  GetClientRect(&client);
  SIZE caption = {0, 0};
  close_->GetTextStyle().SetText(closeText.Text());
  close_->GetTextStyle().Measure(&caption);
  // A caption 40 wide needs 40 + 12 = 52 and gets it; one 10 wide would need 22 and gets the
  // minimum of 30. The left edge stays 60 from the right in both cases.
  const int width = std::max<int>(kCloseWidth, caption.cx + 2 * kCloseTextMargin);
  RECT r = {client.right - kCloseRightInset, 4, client.right - kCloseRightInset + width, 24};
  if (!close_->Create(closeText.Text(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, r, this,
                      kChildCloseButton)) {
    delete close_;
    close_ = nullptr;
    return -1;
  }
  TipWindow::AddTip(close_->m_hWnd, 25987, AfxGetResourceHandle(), int16_t(kChildCloseButton), 0, nullptr, 0);
  return 0;
}

// Builds the template items this window knows and passes the others to the base class. The result
// is 1 for an item dealt with and 0 for a selector that could not be created.
int ItemListWindow::CreateItem(const TemplateItem& item) {
  if (item.IsClass("RlSelector")) {
    selector_ = new HeadingSelector();
    RECT r = item.Rect();
    if (!selector_->CreateSelector(this, r, item.id)) {
      delete selector_;
      selector_ = nullptr;
      return 0;
    }
    return 1;
  }
  if (item.IsClass("RlSelectorEntry")) {
    // An ordinal of 0xFFFF means that the template gives the id as text, which is then read as a
    // decimal number.
    uint16_t textId = item.textOrdinal != 0xFFFF ? item.textOrdinal : uint16_t(atoi(item.text.Text()));
    bool shown = textId >= 25840 && textId <= 25844;
    // A library's entry appears only if the module has that library: its normalized type + 70 must
    // equal the text id, as 25757 + 70 = 25827. That text id is also accepted for a table type of
    // 25757 or above.
    if (!shown && module_) {
      for (int n = 0; n < module_->GetTypeCount() && !shown; ++n) {
        uint16_t type = module_->GetTypeAt(n);
        if (!type) continue;
        if (module_->NormalizeType(type) + 70 == textId) shown = true;
        if (textId == 25827 && type + 70 >= 25827) shown = true;
      }
    }
    // The selector must already exist, so its template item has to come before its entries. An
    // entry that is not shown still counts as dealt with.
    if (shown && selector_) {
      ResourceString text(textId);
      // Mode entries keep their text id; a library's entry is type + 80.
      uint16_t entry = textId >= 25840 && textId <= 25844 ? textId : uint16_t(textId + 10);
      selector_->AddEntry(entry, text.Text());
    }
    return 1;
  }
  if (item.IsClass("RlMargins")) {
    // The item's four numbers are distances from the window's edges, not a position and a size;
    // GetContentRect subtracts the last two from the client size.
    margins_ = RECT{item.x, item.y, item.cx, item.cy};
    return 1;
  }
  if (item.IsClass("RlSize")) {
    size_ = SIZE{item.cx, item.cy};
    return 1;
  }
  return TemplatePanel::CreateItem(item);
}

// With margins 10, 40, 20, 12 and a client area of 400 by 300 the result is 11, 41, 380, 280. In a
// small window, or without one, the rectangle can be empty or reversed, so callers compare its
// edges before using it.
RECT ItemListWindow::GetContentRect() const {
  RECT client = {0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  RECT r = {margins_.left + 1, margins_.top + 1, client.right - margins_.right, client.bottom - margins_.bottom - 8};
  return r;
}

void ItemListWindow::OnSize(UINT type, int cx, int cy) {
  TemplatePanel::OnSize(type, cx, cy);
  // The close button keeps its distance from the right edge, whatever size
  // the window had when it was made.
  if (close_ && close_->m_hWnd && cx > 0) {
    RECT b;
    close_->GetWindowRect(&b);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&b), 2);
    const int x = cx - kCloseRightInset;
    if (x != b.left) close_->SetWindowPos(nullptr, x, b.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT content = GetContentRect();
  // Too small to hold a child: the children and the selector keep their places until a later size
  // has room.
  if (content.right <= content.left || content.bottom <= content.top) return;
  // A hidden child is passed over. ShowTopic compares the pane with the content area and fits it
  // when it is shown again.
  for (CWnd* child : {static_cast<CWnd*>(viewer_), static_cast<CWnd*>(pane_)}) {
    if (!child || !child->m_hWnd || !child->IsWindowVisible()) continue;
    RECT r;
    child->GetWindowRect(&r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    if (content.right <= r.left || content.bottom <= r.top) return;
    // Only the right and bottom edges follow the window; the child's top left corner stays where
    // it is.
    child->MoveWindow(r.left, r.top, content.right - r.left, content.bottom - r.top, TRUE);
  }
  if (selector_ && selector_->m_hWnd) {
    RECT s;
    selector_->GetWindowRect(&s);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&s), 2);
    selector_->SetWindowPos(nullptr, cx - margins_.right, s.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The order matters: the list is saved while the module, which supplies the folder, is still held,
// and the module's use is given back after the children are gone. The base class comes last.
void ItemListWindow::OnDestroy() {
  if (module_) module_->WindowClosed(this);
  SaveOwnList();
  CloseWait();
  if (viewer_) {
    LibraryWindow* v = viewer_;
    // Cleared before the delete, so that a message handled during the destruction finds no viewer;
    // pane_ below is treated the same way.
    viewer_ = nullptr;
    delete v;
  }
  delete close_;
  close_ = nullptr;
  for (ButtonElement* b : buttons_) delete b;
  buttons_.clear();
  delete selector_;
  selector_ = nullptr;
  if (pane_) {
    TextViewPane* p = pane_;
    pane_ = nullptr;
    delete p;
  }
  if (hasUse_ && module_) module_->ReleaseUse();
  hasUse_ = false;
  if (g_instance == this) g_instance = nullptr;
  TemplatePanel::OnDestroy();
}

// Gives the child in front, so commands reach the library viewer or the text pane; null if the
// pane does not exist either.
CCmdTarget* ItemListWindow::GetCommandTarget() {
  if ((mode_ & 0x10) && viewer_) return viewer_;
  return pane_;
}

BOOL ItemListWindow::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  return TemplatePanel::OnCmdMsg(id, code, extra, info);
}

BOOL ItemListWindow::PreTranslateMessage(MSG* msg) {
  // The library viewer sees keys and other input first while it is in front; what it does not take
  // goes on to the panel.
  if ((mode_ & 0x10) && viewer_ && viewer_->m_hWnd && viewer_->PreTranslateMessage(msg)) return TRUE;
  return TemplatePanel::PreTranslateMessage(msg);
}

// Saved list

void ItemListWindow::SetList(NamedReferenceList* list, void (*changed)(void*), void* context) {
  docList_ = list;
  docListChanged_ = changed;
  docListContext_ = context;
}

NamedReferenceList& ItemListWindow::GetListInUse() {
  if (docList_) return *docList_;
  if (!ownListRead_) {
    // Set before loading, so the file is read at most once even if that fails. SaveOwnList also
    // relies on this flag to know whether the list was used.
    ownListRead_ = true;
    LoadOwnList();
  }
  return ownList_;
}

void ItemListWindow::ListChanged() {
  // The window's own list needs no notice here, as OnDestroy writes it.
  if (docList_ && docListChanged_) docListChanged_(docListContext_);
}

StatusCode ItemListWindow::GetOwnListPath(std::string& out) const {
  if (!module_) return kStatusGeneralFailure;
  ResourceString name(kStringOwnListFile);
  // Joined without a separator, so the folder text has to end with one.
  out = module_->GetDataFolder() + name.Text();
  return kStatusOk;
}

StatusCode ItemListWindow::SaveOwnList() {
  if (docList_) return kStatusOk;
  if (!ownListRead_) return kStatusOk;  // never used: the file stays as it is
  std::string path;
  StatusCode st = GetOwnListPath(path);
  if (st) return st;
  return SaveOwnListFile(path, ownList_);
}

StatusCode ItemListWindow::LoadOwnList() {
  if (docList_) return kStatusOk;
  std::string path;
  StatusCode st = GetOwnListPath(path);
  if (st) return st;
  // Emptied first, so the list holds what the file gives and no entry twice.
  ownList_.DeleteAll();
  return LoadOwnListFile(path, ownList_);
}

StatusCode ItemListWindow::AddToHistory(ReferenceItem* entry, int updateOnly) {
  if (!entry) return kStatusGeneralFailure;
  return history_.Add(entry, updateOnly);
}

// Showing

void ItemListWindow::SaveSelector() {
  if (selector_) savedSelector_ = selector_->GetValue();
}

// The selector knows libraries by their normalized type, so a table type that differs from it has
// to be converted first.
void ItemListWindow::SetSelectorForType(uint16_t type) {
  if (!selector_) return;
  uint16_t normal = module_ ? module_->NormalizeType(type) : type;
  selector_->SetValue(uint16_t(normal + 80));
}

void ItemListWindow::ShowWait() {
  // Lets calls nest: SelectLibrary opens the dialog and ShowReference or OpenLibraryItem asks for
  // it again. The inner CloseWait ends it and the outer one then finds nothing to do.
  if (wait_) return;
  StatusDialog* dialog = new StatusDialog(kDialogWait, kChildTextPane, 0, this);
  if (!dialog->Open(&wait_, this)) return;
  // Painted at once, because the loading that follows keeps the message loop from painting it.
  if (wait_) wait_->UpdateWindow();
}

void ItemListWindow::CloseWait() {
  if (!wait_) return;
  // The frame is activated while the dialog still exists; otherwise Windows would choose the next
  // active window itself when the dialog goes.
  if (m_hWnd) ::SetActiveWindow(GetFrame() ? GetFrame()->m_hWnd : m_hWnd);
  // Its normal end (Close would be a cancel, which it does not allow).
  BaseDialog* wait = wait_;
  wait_ = nullptr;
  wait->DestroyWindow();
}

// Passes 1 for a screen of up to 96 dots per inch and 0 above, so 96 gives 1 and 120 gives 0. The
// screen is asked only while dpi_ is 0.
LONG ItemListWindow::DefaultZoom() const {
  int dpi = dpi_;
  if (!dpi) {
    HDC dc = ::GetDC(nullptr);
    dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(nullptr, dc);
  }
  return LibraryWindow::ZoomForTextSize(dpi <= 96 ? 1 : 0);
}

// The newest entry is at index 0, so after one with handle 7 the next gets 8. An empty history
// starts at 0.
uint32_t ItemListWindow::NextTextHandle() {
  StatusCode st = kStatusOk;
  ReferenceItem* newest = history_.GetCount() ? history_.GetAt(st, 0) : nullptr;
  return newest ? newest->itemHandle + 1 : 0;
}

// Mode 4 gives text 11254, so the mode must come without the 0x10 bit. The pane's heading is added
// only while a form copy is set, and the 65 bytes limit the heading, not the whole title.
void ItemListWindow::MakeTitle(int mode, TextString& title) {
  ResourceString text(uint16_t(11250 + mode));
  std::string s = text.Text();
  if (copy_ && pane_) {
    StatusCode st = kStatusOk;
    TextString heading;
    pane_->FindElementText(st, heading);
    if (!st && heading.Length()) {
      std::string h = heading.Text();
      if (h.size() > kHeadingLimit) h.resize(kHeadingLimit);
      s += kHistorySeparator + h;
    }
  }
  title.AssignText(s.c_str());
}

// Brings the text side to the front, points the pane at the mode's provider and records the page
// in the history. Mode 0 means the last text mode; a null or empty topic keeps the pane's current
// text.
StatusCode ItemListWindow::ShowTopic(int mode, const char* topic) {
  // The place left keeps its scroll line.
  for (uint16_t i = 0; i < history_.GetCount(); ++i) {
    StatusCode st = kStatusOk;
    ReferenceItem* e = history_.GetAt(st, i);
    if (TargetOf(e)) {
      if (pane_) e->offset = pane_->GetFirstLine();
      // Stops at the newest text entry, as that is the page the pane is still showing; older ones
      // keep the lines stored earlier.
      break;
    }
  }
  if (!pane_) return kStatusGeneralFailure;
  // Cleared before mode_ is read as the default, so that mode 0 yields the plain text mode that
  // was kept under the library bit.
  mode_ &= ~0x10;
  if (mode == 0) mode = mode_;
  CFrameWnd* frame = GetFrame();
  if (frame) {
    frame->BringWindowToTop();
    frame->UpdateWindow();
  }
  WaitCursor wait;
  if (!module_) return kStatusGeneralFailure;
  const ModeInfo* info = FindMode(mode);
  if (info) {
    TextString name;
    // The lookup also fills in the name, which becomes the frame's caption without its '&' marks.
    if (ItemContentProvider* provider = module_->FindListedItem(info->names, &name)) {
      pane_->SetProvider(provider);
      if (frame) frame->SetWindowText(StripMnemonic(name.Text()).c_str());
    }
  }
  if (topic && *topic) pane_->SetText(topic);
  pane_->Refresh();
  mode_ = mode;
  StatusCode result = kStatusOk;
  // A page with neither a topic nor a form copy is shown but not recorded, as there is nothing to
  // lead back to.
  if ((topic && *topic) || pane_->GetCopy()) {
    StatusCode st = kStatusOk;
    TopicTarget* target = new TopicTarget(&st, mode, topic, copy_, field_);
    ReferenceListEntry* entry = new ReferenceListEntry(target);
    entry->itemHandle = NextTextHandle();
    MakeTitle(mode, entry->title);
    result = history_.Add(entry, 0);
  }
  ShowWindow(SW_SHOW);
  pane_->ShowWindow(SW_SHOW);
  // Drawing is held back while the pane moves and the viewer disappears; the RedrawWindow below
  // then paints the result in one go.
  SetRedraw(FALSE);
  RECT content = GetContentRect();
  RECT r;
  pane_->GetWindowRect(&r);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  if (!::EqualRect(&r, &content) && content.right > content.left && content.bottom > content.top)
    pane_->MoveWindow(&content, FALSE);
  if (viewer_ && viewer_->m_hWnd) viewer_->ShowWindow(SW_HIDE);
  SetRedraw(TRUE);
  pane_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
  if (selector_ && info) selector_->SetValue(info->entry);
  SaveSelector();
  pane_->SetFocus();
  return result;
}

// Sets *resolved to 1 only when the pane now refers to an existing form copy. A named topic needs
// none and gives 0, as does a place whose copy is not found; copy_ and field_ then stay as they
// were. OnHistory is the caller that stops on 0.
void ItemListWindow::PointPaneAt(const TopicTarget& target, int* resolved) {
  *resolved = 0;
  if (target.IsNamedTopic()) return;
  FormInstance* copy = target.Resolve(forms_);
  if (!copy) return;
  *resolved = 1;
  copy_ = copy;
  field_ = target.GetField();
  pane_->SetReference(copy, target.GetField());
}

// Goes back to the newest page of that mode in the history, or opens the mode afresh if there is
// none.
StatusCode ItemListWindow::ShowMode(int mode) {
  if (!pane_) return kStatusGeneralFailure;
  for (uint16_t i = 0; i < history_.GetCount(); ++i) {
    StatusCode st = kStatusOk;
    ReferenceItem* e = history_.GetAt(st, i);
    TopicTarget* target = TargetOf(e);
    if (!target) continue;
    pane_->SetProvider(nullptr);
    if (target->GetKind() != mode) continue;
    int resolved = 0;
    PointPaneAt(*target, &resolved);
    // Copied out of the entry because ShowTopic adds to the same history while it uses the text.
    std::string topic = target->GetTopic().Text();
    return ShowTopic(target->GetKind(), topic.c_str());
  }
  // Without a form copy the pane has no reference of its own to show, so the module is asked for
  // the mode's page first.
  if (!copy_ && module_) module_->ProvideModePage(mode);
  pane_->SetReference(copy_, field_);
  pane_->SetProvider(nullptr);
  return ShowTopic(mode, nullptr);
}

// Leaves an empty name when no form copy is set, which makes OpenLibraryItem go to the start of
// the library.
void ItemListWindow::ContextItemName(uint16_t type, TextString& out) {
  out.AssignText("");
  if (!copy_ || !module_) return;
  module_->GetContextItemName(type, copy_, field_, out);
}

// The counterpart of the switch in ShowTopic; it shows an existing viewer and does not load one.
void ItemListWindow::ShowViewerChild() {
  mode_ |= 0x10;
  if (pane_) pane_->ShowWindow(SW_HIDE);
  if (viewer_ && viewer_->m_hWnd) viewer_->ShowWindow(SW_SHOW);
}

// Three cases follow: no library open yet, another one open, or this one already open behind the
// text page. The selector is set at the end to match what is shown.
void ItemListWindow::SelectLibrary(uint16_t type) {
  if (!module_ || !module_->FindItemFile(type, 1)) {
    // The user's pick has already moved the selector, so it goes back to the value SaveSelector
    // stored.
    if (selector_) selector_->SetValue(uint16_t(savedSelector_));
    return;
  }
  if (CFrameWnd* frame = GetFrame()) {
    frame->BringWindowToTop();
    frame->UpdateWindow();
  }
  ShowWait();
  SetRedraw(FALSE);
  if (!library_) {
    TextString name;
    ContextItemName(type, name);
    OpenLibraryItem(type, name.Text());
  } else if (libraryType_ != type) {
    // Read before the switch, since OpenLibrary deletes the viewer that holds it; the new viewer
    // gets it below.
    LONG zoom = viewer_ ? viewer_->GetZoom() : DefaultZoom();
    bool shown = false;
    for (uint16_t i = 0; i < history_.GetCount() && !shown; ++i) {
      StatusCode st = kStatusOk;
      ReferenceItem* e = history_.GetAt(st, i);
      // Looks for the newest library place of this type, so the user returns to where that library
      // was left.
      if (!e || TargetOf(e) || e->sourceIndex != type) continue;
      // ShowReference gets a copy, so it does not depend on an entry of the history while places
      // change. It picks the library by sourceIndex, so that must be set.
      ReferenceItem copy;
      copy.CopyFrom(*e);
      copy.collection = e->collection;
      copy.sourceIndex = e->sourceIndex;
      ShowReference(copy);
      shown = true;
    }
    if (!shown) {
      TextString name;
      ContextItemName(type, name);
      OpenLibraryItem(type, name.Text());
    }
    if (viewer_) viewer_->SetZoom(zoom, 0);
  } else {
    for (uint16_t i = 0; i < history_.GetCount(); ++i) {
      StatusCode st = kStatusOk;
      ReferenceItem* e = history_.GetAt(st, i);
      if (!e || TargetOf(e)) continue;
      // Nothing is loaded again; a copy of the newest library place goes on top. A history of text
      // T over library place L becomes L, T, L, and Back then returns to T.
      ReferenceItem* again = new ReferenceItem();
      again->CopyFrom(*e);
      again->collection = e->collection;
      again->sourceIndex = e->sourceIndex;
      history_.Add(again, 0);
      break;
    }
  }
  ShowViewerChild();
  SetRedraw(TRUE);
  CloseWait();
  SetSelectorForType(type);
  if (selector_) selector_->Invalidate();
  // The first time the whole frame is painted, border included; later only the viewer and this
  // window are.
  if (firstShow_) {
    if (CFrameWnd* frame = GetFrame())
      frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW | RDW_FRAME);
    firstShow_ = 0;
  } else if (viewer_) {
    viewer_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    UpdateWindow();
  }
}

// Makes the library of that type the loaded one and creates its viewer. While it works drawing is
// off, so each way out after that point has to switch it on again.
StatusCode ItemListWindow::OpenLibrary(uint16_t type) {
  if (library_ && libraryType_ == type) return kStatusOk;
  SetRedraw(FALSE);
  // The viewer goes before the source it was built on.
  if (viewer_) {
    LibraryWindow* v = viewer_;
    viewer_ = nullptr;
    delete v;
  }
  LibrarySource::Destroy(library_);
  library_ = nullptr;
  // Reset together with library_, so that a failure below does not leave the old type looking
  // loaded.
  libraryType_ = 0;
  TextString fileName;
  StatusCode st = module_ ? module_->BuildItemFileName(type, fileName) : StatusCode{kStatusGeneralFailure};
  if (st) {
    SetRedraw(TRUE);
    return st;
  }
  st = kStatusOk;
  LibrarySource* source = new LibrarySource(&st, &factory_, fileName.Text(), type);
  if (st) {
    LibrarySource::Destroy(source);
    SetRedraw(TRUE);
    return st;
  }
  library_ = source;
  libraryType_ = type;
  uint16_t normal = module_->NormalizeType(type);
  // The viewer's window id is the normalized type + 50, so 25757 gives 25807.
  LibraryWindow* made = factory_.CreateLibraryWindow(&st, &viewer_, this, library_, uint16_t(normal + 50));
  if (!made || st) {
    delete made;
    viewer_ = nullptr;
    SetRedraw(TRUE);
    return st ? st : StatusCode{kStatusGeneralFailure};
  }
  viewer_ = made;
  RECT client;
  GetClientRect(&client);
  RECT r = {margins_.left + 1, margins_.top + 1, 0, 0};
  // The added left edge cancels the subtracted one: with margins 10, 40, 20, 12 and a width of
  // 400, 11 + 400 - 20 - 10 - 1 = 380, the same right edge as in GetContentRect.
  r.right = r.left + client.right - margins_.right - margins_.left - 1;
  r.bottom = r.top + client.bottom - margins_.bottom - margins_.top - 8;
  if (!viewer_->CreateLibrary(r, 0xFFFF)) {
    delete viewer_;
    viewer_ = nullptr;
    SetRedraw(TRUE);
    return kStatusGeneralFailure;
  }
  if (pane_) pane_->ShowWindow(SW_HIDE);
  SetRedraw(TRUE);
  if (normal != 25756) SetSelectorForType(type);
  return kStatusOk;
}

// The region is the part of the window that was waiting to be painted before the viewer was
// placed; it is marked again here. It stays the caller's, who deletes it afterwards.
void ItemListWindow::RedrawAfterSwitch(HRGN update) {
  if (selector_ && selector_->m_hWnd) selector_->Invalidate();
  if (firstShow_) {
    if (CFrameWnd* frame = GetFrame())
      frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW | RDW_FRAME);
    firstShow_ = 0;
  } else {
    if (update) ::InvalidateRgn(m_hWnd, update, TRUE);
    if (viewer_) viewer_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    UpdateWindow();
  }
  SaveSelector();
  if (viewer_) viewer_->SetFocus();
}

// Opens the library that sourceIndex names, if it is not the loaded one, and places it at the
// reference. An index of 0 names no library and fails.
StatusCode ItemListWindow::ShowReference(const ReferenceItem& reference) {
  mode_ |= 0x10;
  if (reference.sourceIndex == 0) return kStatusGeneralFailure;
  uint16_t type = uint16_t(reference.sourceIndex);
  bool switched = !library_ || libraryType_ != type;
  LONG zoom = DefaultZoom();
  // If the open library already shows this place, nothing is reloaded or redrawn. No wait dialog
  // is open yet at this point, so returning leaves nothing to close.
  if (!switched && viewer_) {
    ReferenceItem current;
    LibraryViewWindow* view = dynamic_cast<LibraryViewWindow*>(viewer_);
    if (view && view->GetPane(kPaneA) && view->GetPane(kPaneA)->GetView() &&
        view->GetPane(kPaneA)->GetView()->GetCurrentReference(current) == kStatusOk &&
        current.IsSameReference(reference))
      return kStatusOk;
  }
  if (viewer_) zoom = viewer_->GetZoom();
  if (switched) ShowWait();
  StatusCode st = OpenLibrary(type);
  // GetUpdateRgn fills an existing region, so an empty one is made for it first. The ways out
  // below delete it.
  HRGN update = ::CreateRectRgn(0, 0, 0, 0);
  ::GetUpdateRgn(m_hWnd, update, FALSE);
  if (switched && viewer_) viewer_->SetZoom(zoom, 0);
  // OpenLibrary reports success for a loaded library without looking at the viewer, so viewer_ has
  // to be tested as well.
  if (st || !viewer_) {
    if (switched) CloseWait();
    ::DeleteObject(update);
    return st ? st : StatusCode{kStatusGeneralFailure};
  }
  if (LibraryViewWindow* view = dynamic_cast<LibraryViewWindow*>(viewer_)) view->ShowReference(reference, switched ? 0 : 1, 1);
  if (switched) CloseWait();
  RedrawAfterSwitch(update);
  ::DeleteObject(update);
  return kStatusOk;
}

// Posted, so the handler that asks can finish before its viewer may be replaced. The name is
// copied, so the caller's buffer need not last. There is one slot: a second request replaces the
// first, and the extra message then finds type 0 and does nothing.
void ItemListWindow::OpenLibraryItemLater(uint16_t type, const char* name) {
  pendingType_ = type;
  pendingName_ = name ? name : "";
  PostMessage(kMsgOpenItemPosted, 0, 0);
}

LRESULT ItemListWindow::OnOpenItemLater(WPARAM type, LPARAM name) {
  // The name arrives as a pointer, so the message has to be sent, not posted, for it to be valid
  // here.
  OpenLibraryItemLater(uint16_t(type), reinterpret_cast<const char*>(name));
  return 0;
}

LRESULT ItemListWindow::OnOpenItemPosted(WPARAM, LPARAM) {
  // Taken out of the slot before opening, so that a new request made meanwhile is not lost.
  const uint16_t type = pendingType_;
  const std::string name = pendingName_;
  pendingType_ = 0;
  if (type != 0) {
    WaitCursor wait;
    OpenLibraryItem(type, name.c_str());
    ShowViewerChild();
  }
  return 0;
}

// A worksheet link (name@type.wks): the named item of that type's library.
int ItemListWindow::ItemLinks::AddItem(const char* name, const char* typeText) {
  ReferenceToolModule* module = window_->module_;
  const uint16_t type = module ? module->FindTypeByText(typeText) : 0;
  // Type 0 means an unknown type text or no module; the test on it comes first and so also guards
  // the use of module. The result is 1 only if the item was really added.
  return type != 0 && module->AddToWindow(type, name, 0) == kStatusOk ? 1 : 0;
}

// Opens the library and goes to the named item. A type without a file is not treated as an error:
// the result is kStatusOk and nothing is loaded.
StatusCode ItemListWindow::OpenLibraryItem(uint16_t type, const char* name) {
  mode_ |= 0x10;
  if (!module_ || !module_->FindItemFile(type, 1)) return kStatusOk;
  bool switched = !library_ || libraryType_ != type;
  LONG zoom = viewer_ ? viewer_->GetZoom() : DefaultZoom();
  if (switched) ShowWait();
  StatusCode st = OpenLibrary(type);
  HRGN update = ::CreateRectRgn(0, 0, 0, 0);
  ::GetUpdateRgn(m_hWnd, update, FALSE);
  if (switched && viewer_) viewer_->SetZoom(zoom, 0);
  if (st || !viewer_) {
    if (switched) CloseWait();
    ::DeleteObject(update);
    return st ? st : StatusCode{kStatusGeneralFailure};
  }
  LibraryViewWindow* view = dynamic_cast<LibraryViewWindow*>(viewer_);
  bool placed = false;
  if (name && *name && view) {
    ReferenceItem found;
    // The library's items are looked up by their names.
    StatusCode fs = library_->FindReference(found, reinterpret_cast<LONG>(name));
    if (fs == kStatusOk) {
      ReferenceItem current;
      // With the same library open at the same item nothing has to move. switched is false here,
      // so no wait dialog needs closing.
      if (!switched && view->GetPane(kPaneA) && view->GetPane(kPaneA)->GetView() &&
          view->GetPane(kPaneA)->GetView()->GetCurrentReference(current) == kStatusOk &&
          current.IsSameReference(found)) {
        ::DeleteObject(update);
        return kStatusOk;
      }
      placed = view->ShowReference(found, switched ? 0 : 1, 1) == kStatusOk;
    }
  }
  // Covers an empty name, a name that was not found, a viewer of another class and a reference
  // that could not be shown.
  if (!placed) viewer_->GoToStart(1);
  if (switched) CloseWait();
  RedrawAfterSwitch(update);
  ::DeleteObject(update);
  return kStatusOk;
}

// Messages

LRESULT ItemListWindow::OnSetField(WPARAM, LPARAM lParam) {
  // OnSaved passes a place from its own stack, so this message must be sent and the data copied
  // before returning.
  const ItemListPlace* place = reinterpret_cast<const ItemListPlace*>(lParam);
  if (place) {
    copy_ = place->copy;
    field_ = place->field;
    if (pane_) {
      pane_->SetReference(copy_, field_);
      // Dropping the provider lets the next ShowTopic choose one for its mode.
      pane_->SetProvider(nullptr);
    }
  }
  SaveSelector();
  return 0;
}

LRESULT ItemListWindow::OnShow(WPARAM wParam, LPARAM) {
  if (CFrameWnd* frame = GetFrame()) {
    frame->BringWindowToTop();
    frame->UpdateWindow();
  }
  uint16_t id = uint16_t(wParam);
  // Ids below kTypeFirst are text modes, the others library types; OnShowTopicMessage makes the
  // same split.
  if (id < kTypeFirst) {
    ShowTopic(id, nullptr);
    return 0;
  }
  TextString name;
  ContextItemName(id, name);
  OpenLibraryItem(id, name.Text());
  ShowViewerChild();
  SetRedraw(TRUE);
  if (viewer_) viewer_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  UpdateWindow();
  SetSelectorForType(id);
  SaveSelector();
  return 0;
}

LRESULT ItemListWindow::OnShowTopicMessage(WPARAM wParam, LPARAM lParam) {
  // The caller names what to show, so the full repaint of the frame meant for the first display is
  // skipped.
  firstShow_ = 0;
  uint16_t id = uint16_t(wParam);
  const char* text = reinterpret_cast<const char*>(lParam);
  if (id < kTypeFirst) {
    ShowTopic(id, text);
  } else if (module_ && module_->FindItemFile(id, 1)) {
    OpenLibraryItem(id, text);
    // The library may be loaded but hidden behind the text page, in which case it has to be
    // brought to the front.
    if (viewer_ && viewer_->m_hWnd && !viewer_->IsWindowVisible()) {
      ShowViewerChild();
      SetSelectorForType(id);
    }
  }
  SaveSelector();
  return 0;
}

LRESULT ItemListWindow::OnSetProvider(WPARAM, LPARAM lParam) {
  if (pane_) pane_->SetProvider(reinterpret_cast<ItemContentProvider*>(lParam));
  SaveSelector();
  return 0;
}

// Closes the tool if the form copy that is going away is the current one or is reached by a
// history or saved entry, as those would lead to a copy that no longer exists. Named topics do not
// depend on a copy and are passed over.
LRESULT ItemListWindow::OnCopyClosing(WPARAM, LPARAM lParam) {
  FormInstance* copy = reinterpret_cast<FormInstance*>(lParam);
  if (!copy) return 0;
  bool refers = copy == copy_;
  auto scan = [&](ReferenceList& list) {
    for (uint16_t i = 0; i < list.GetCount() && !refers; ++i) {
      StatusCode st = kStatusOk;
      ReferenceItem* e = list.GetAt(st, i);
      TopicTarget* t = TargetOf(e);
      if (t && !t->IsNamedTopic() && t->Resolve(forms_) == copy) refers = true;
    }
  };
  scan(history_);
  // Scanned only if still needed, since GetListInUse may have to read the list file.
  if (!refers) scan(GetListInUse());
  if (refers)
    if (CFrameWnd* frame = GetFrame()) frame->PostMessage(WM_COMMAND, kCmdCloseTool, 0);
  return 0;
}

LRESULT ItemListWindow::OnSelectorPick(WPARAM wParam, LPARAM) {
  uint16_t entry = uint16_t(wParam);
  // Entry 25842 gives mode 2.
  if (entry >= 25841 && entry <= 25844) {
    ShowMode(entry - 25840);
  } else if (entry >= kTypeFirst + 80) {
    WaitCursor wait;
    uint16_t normal = uint16_t(entry - 80);
    uint16_t type = normal;
    // Turns the normalized type back into the one the module's table uses: entry 25837 gives
    // 25757, then the table type that normalizes to it. The last match counts; without one the
    // normalized type is used.
    if (module_)
      for (int n = 0; n < module_->GetTypeCount(); ++n)
        if (module_->GetTypeAt(n) && module_->NormalizeType(module_->GetTypeAt(n)) == normal) type = module_->GetTypeAt(n);
    SelectLibrary(type);
  }
  return 0;
}

// Commands

void ItemListWindow::OnBack() {
  CFrameWnd* frame = GetFrame();
  if (history_.GetCount() < 2) {
    if (frame) frame->SendMessage(WM_COMMAND, kCmdCloseTool, 0);
    // Closing by SendMessage may have destroyed this window already, so nothing may follow.
    return;
  }
  // The first Pop drops the place being left; the second takes out the one to return to, which
  // ShowTopic records anew if it is a text page.
  delete history_.Pop();
  ReferenceItem* entry = history_.Pop();
  if (!entry) return;
  WaitCursor wait;
  bool taken = false;
  if (TopicTarget* target = TargetOf(entry)) {
    pane_->SetProvider(nullptr);
    int resolved = 0;
    PointPaneAt(*target, &resolved);
    std::string topic = target->GetTopic().Text();
    ShowTopic(target->GetKind(), topic.c_str());
    // The entry is out of the history while ShowTopic runs, so its offset is still the line stored
    // when the page was left. Scrolling has to wait until the page is loaded.
    pane_->ScrollToLine(entry->offset);
  } else {
    ReferenceItem current;
    LibraryViewWindow* view = dynamic_cast<LibraryViewWindow*>(viewer_);
    bool same = library_ && libraryType_ == entry->sourceIndex && view && view->GetPane(kPaneA) &&
                view->GetPane(kPaneA)->GetView() &&
                view->GetPane(kPaneA)->GetView()->GetCurrentReference(current) == kStatusOk &&
                current.IsSameReference(*entry);
    if (same) {
      // The viewer already shows this place, so the entry itself goes back on top. It belongs to
      // the history again, and taken keeps it from being deleted below.
      history_.InsertAt(0, entry);
      taken = true;
    } else {
      ShowReference(*entry);
    }
    ShowViewerChild();
    SetRedraw(TRUE);
    if (viewer_) viewer_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    UpdateWindow();
    SetSelectorForType(uint16_t(entry->sourceIndex));
    SaveSelector();
  }
  if (!taken) delete entry;
  SaveSelector();
}

void ItemListWindow::OnSave() {
  NamedReferenceList& list = GetListInUse();
  // Refused once the list holds kSavedLimit entries, before anything is created.
  if (list.GetCount() + 1 > kSavedLimit) {
    ResourceString text(kStringSavedFull);
    MessageBoxDialog box(text.Text(), MB_OK | MB_ICONEXCLAMATION);
    box.Run(GetFrame() ? static_cast<CWnd*>(GetFrame()) : this);
    return;
  }
  if ((mode_ & 0x10) && library_ && viewer_) {
    LibraryViewWindow* view = dynamic_cast<LibraryViewWindow*>(viewer_);
    if (!view || !view->GetPane(kPaneA)) return;
    if (!view->GetPane(kPaneA)->GetView()) return;
    NamedReference* saved = new NamedReference();
    if (view->GetPane(kPaneA)->GetView()->GetCurrentReference(*saved) != kStatusOk) {
      delete saved;
      return;
    }
    saved->name = saved->title;
    // OnSaved gives the entry to ShowReference, which finds the library by this index.
    saved->sourceIndex = library_->GetIndex();
    list.Add(saved);
    ListChanged();
    return;
  }
  StatusCode st = kStatusOk;
  ReferenceItem* newest = history_.GetCount() ? history_.GetAt(st, 0) : nullptr;
  TopicTarget* target = TargetOf(newest);
  // The newest history entry stands for the text page on screen; without a text entry on top there
  // is nothing to save.
  if (!target) return;
  FormInstance* copy = target->IsNamedTopic() ? nullptr : target->Resolve(forms_);
  std::string topic = target->GetTopic().Text();
  TopicTarget* kept = new TopicTarget(&st, target->GetKind(), topic.c_str(), copy, target->GetField());
  // The form copy cannot be found now, so the path text is carried over, and the place is still
  // described when a later Resolve looks for it.
  if (!target->IsNamedTopic() && !copy) kept->SetPathText(target->GetPath().GetText().Text());
  NamedReference* saved = new NamedReference(kept);
  // Follows the numbering of NextTextHandle: one more than the newest history entry.
  saved->itemHandle = newest->itemHandle + 1;
  MakeTitle(target->GetKind(), saved->title);
  saved->name = saved->title;
  list.Add(saved);
  ListChanged();
}

void ItemListWindow::OnOrganize() {
  NamedReferenceList& list = GetListInUse();
  if (!list.GetCount()) return;
  // The dialog works on the list itself, and the callback passes its changes on to the list's
  // owner through ListChanged.
  NamedReferenceDialog dialog(&list, kDialogNamedReferences, GetFrame() ? static_cast<CWnd*>(GetFrame()) : this);
  dialog.SetChanged([](void* w) { static_cast<ItemListWindow*>(w)->ListChanged(); }, this);
  dialog.DoModal();
}

void ItemListWindow::OnSearch() {
  WaitCursor wait;
  if ((mode_ & 0x10) && viewer_) {
    if (LibraryViewWindow* view = dynamic_cast<LibraryViewWindow*>(viewer_))
      if (LibraryCommand* command = view->GetSearchCommand()) command->Open(GetFrame());
    return;
  }
  if (module_) module_->OpenSearch(this);
}

void ItemListWindow::OnHome() {
  if ((mode_ & 0x10) && viewer_) {
    viewer_->GoToStart(1);
    return;
  }
  if (!pane_) return;
  pane_->SetProvider(nullptr);
  std::string topic = std::string(kHomePrefix) + "30100";
  ShowTopic(4, topic.c_str());
}

void ItemListWindow::OnPrint() {
  if ((mode_ & 0x10) && viewer_) {
    viewer_->SendMessage(WM_COMMAND, kCmdLibraryPrint, 0);
    viewer_->SetFocus();
    return;
  }
  if (!pane_ || !pane_->GetTextControl()) return;
  if (const FormattedText* content = pane_->GetTextControl()->GetContentText()) {
    // The job gets its own copy of the text, so the pane keeps its content.
    TextPrintJob job(new FormattedText(*content), 8005, 8000, 6);
    TextString title;
    GetTitle(title);
    job.Print(title.Text(), this);
  }
  pane_->SetFocus();
}

void ItemListWindow::OnClose() {
  if (CFrameWnd* frame = GetFrame()) frame->SendMessage(WM_COMMAND, kCmdCloseTool, 0);
}

// Posted, unlike OnClose, so the frame closes only after the current message has been handled.
void ItemListWindow::OnClosePosted() {
  if (CFrameWnd* frame = GetFrame()) frame->PostMessage(WM_COMMAND, kCmdCloseTool, 0);
}

void ItemListWindow::OnMode(UINT id) {
  // Indexed by the command's distance from kCmdModeFormulas, so the commands in that range must
  // keep this order: the first gives mode 4, the second 1, the third 2.
  static const int modes[] = {4, 1, 2};
  ShowMode(modes[id - kCmdModeFormulas]);
}

void ItemListWindow::OnLibraryCommand(UINT id) {
  WaitCursor wait;
  uint16_t type = kLibraryCommandTypes[id - kCmdLibrary0];
  // For these three the module's table may hold another type that normalizes to the same one; that
  // type replaces the fixed one, and without a match the fixed one stays.
  if (module_ && (type == 25757 || type == 25755 || type == 25756))
    for (int n = 0; n < module_->GetTypeCount(); ++n)
      if (module_->GetTypeAt(n) && module_->NormalizeType(module_->GetTypeAt(n)) == type) type = module_->GetTypeAt(n);
  SelectLibrary(type);
}

// Posted: the library window asking is replaced by the one opened.
int ItemListWindow::OpenContentsLibrary() {
  TextString name;
  if (!module_ || module_->BuildItemFileName(kTypeContentsLibrary, name) != kStatusOk || !name.Length()) return 0;
  // Relies on kTypeContentsLibrary being in the table. Its position is the command's offset, and
  // position 8, the result for a missing type, would lie beyond the command range.
  const uint16_t* at = std::find(kLibraryCommandTypes, kLibraryCommandTypes + 8, uint16_t(kTypeContentsLibrary));
  PostMessage(WM_COMMAND, kCmdLibrary0 + UINT(at - kLibraryCommandTypes), 0);
  return 1;
}

// The menu id's distance from kCmdSavedFirst is the index in the list, as FillSavedMenu numbers
// the items.
void ItemListWindow::OnSaved(UINT id) {
  NamedReferenceList& list = GetListInUse();
  StatusCode st = kStatusOk;
  if (id - kCmdSavedFirst >= list.GetCount()) return;
  NamedReference* saved = static_cast<NamedReference*>(list.GetAt(st, uint16_t(id - kCmdSavedFirst)));
  if (!saved) return;
  WaitCursor wait;
  if (TopicTarget* target = TargetOf(saved)) {
    pane_->SetProvider(nullptr);
    std::string topic = target->GetTopic().Text();
    if (target->IsNamedTopic()) {
      ShowTopic(target->GetKind(), topic.c_str());
    } else if (FormInstance* copy = target->Resolve(forms_)) {
      ItemListPlace place = {copy, target->GetField()};
      // Sent to this window itself, so the form copy, the field and the pane change together
      // before the page is shown. The empty topic leaves the choice of page to that reference. An
      // entry whose copy is not found does nothing.
      SendMessage(kMsgToolSetField, 0, reinterpret_cast<LPARAM>(&place));
      ShowTopic(target->GetKind(), "");
    }
    return;
  }
  ShowReference(*saved);
}

void ItemListWindow::OnHistory(UINT id) {
  uint16_t index = uint16_t(id - kCmdHistoryFirst);
  // Entry 0 is the place on screen, which the menu shows with a check mark, so choosing it changes
  // nothing.
  if (index == 0 || index >= history_.GetCount()) return;
  StatusCode st = kStatusOk;
  ReferenceItem* e = history_.GetAt(st, index);
  if (!e) return;
  TopicTarget* target = TargetOf(e);
  if (!target) {
    ReferenceItem copy;
    copy.CopyFrom(*e);
    copy.collection = e->collection;
    copy.sourceIndex = e->sourceIndex;
    ShowReference(copy);
    return;
  }
  pane_->SetProvider(nullptr);
  int resolved = 0;
  if (!target->IsNamedTopic()) {
    PointPaneAt(*target, &resolved);
    // The form copy is gone, so the current page stays instead of showing a topic against another
    // copy.
    if (!resolved) return;
  }
  std::string topic = target->GetTopic().Text();
  ShowTopic(target->GetKind(), topic.c_str());
}

void ItemListWindow::OnLibraryMenu(UINT id) {
  int n = int(id - kCmdLibraryFirst);
  // The index is the position in the module's table, empty positions included, matching the ids
  // given out by FillLibraryMenu.
  if (!module_ || n >= module_->GetTypeCount()) return;
  uint16_t type = module_->GetTypeAt(n);
  if (type) SelectLibrary(type);
}

// Back stays enabled with one place: from there it closes the window.
void ItemListWindow::OnUpdateBack(CCmdUI* ui) { ui->Enable(TRUE); }
void ItemListWindow::OnUpdateSave(CCmdUI* ui) { ui->Enable(viewer_ != nullptr || pane_ != nullptr); }
// May read the list file the first time, when the window uses its own list.
void ItemListWindow::OnUpdateOrganize(CCmdUI* ui) { ui->Enable(GetListInUse().GetCount() != 0); }

// The first item is changed in place and not deleted, because the update handler that refills the
// menu is tied to its id. The others are removed and put back one behind the other.
void ItemListWindow::FillSavedMenu(CMenu* menu) {
  DeleteItems(menu, kCmdSavedFirst + 1, kCmdSavedLast);
  NamedReferenceList& list = GetListInUse();
  if (!list.GetCount()) {
    ResourceString none(kStringNoSaved);
    menu->ModifyMenu(kCmdSavedFirst, MF_BYCOMMAND | MF_STRING | MF_GRAYED, kCmdSavedFirst, none.Text());
    return;
  }
  for (uint16_t n = 0; n < list.GetCount() && n < kSavedLimit + 1; ++n) {
    StatusCode st = kStatusOk;
    NamedReference* r = static_cast<NamedReference*>(list.GetAt(st, n));
    std::string label = MenuLabel(r ? r->name.Text() : "");
    if (n == 0)
      menu->ModifyMenu(kCmdSavedFirst, MF_BYCOMMAND | MF_STRING | MF_ENABLED, kCmdSavedFirst, label.c_str());
    else
      PutItem(menu, kCmdSavedFirst + n - 1, kCmdSavedFirst + n, label.c_str());
  }
}

void ItemListWindow::FillHistoryMenu(CMenu* menu) {
  DeleteItems(menu, kCmdHistoryFirst + 1, kCmdHistoryLast);
  // A history of 14 entries shows the newest 10. With an empty one the first item stays as it is.
  uint16_t count = std::min<uint16_t>(history_.GetCount(), kMenuShown);
  for (uint16_t n = 0; n < count; ++n) {
    StatusCode st = kStatusOk;
    ReferenceItem* r = history_.GetAt(st, n);
    std::string label = MenuLabel(r ? r->title.Text() : "");
    if (n == 0) {
      menu->ModifyMenu(kCmdHistoryFirst, MF_BYCOMMAND | MF_STRING | MF_ENABLED | MF_CHECKED, kCmdHistoryFirst,
                       label.c_str());
    } else {
      PutItem(menu, kCmdHistoryFirst + n - 1, kCmdHistoryFirst + n, label.c_str());
    }
  }
}

// Ids follow the table positions, so an empty position leaves a gap. With types A, 0, B the items
// get offsets 0 and 2, and B is placed behind A because previous remembers the last id used.
void ItemListWindow::FillLibraryMenu(CMenu* menu) {
  int types = module_ ? module_->GetTypeCount() : 0;
  if (types == 0) {
    // The item and the separator that follows the menu's first separator.
    menu->DeleteMenu(kCmdLibraryFirst, MF_BYCOMMAND);
    int separators = 0;
    for (int i = 0; i < int(menu->GetMenuItemCount()); ++i)
      if (menu->GetMenuItemID(i) == 0 && ++separators == 2) {
        menu->DeleteMenu(UINT(i), MF_BYPOSITION);
        break;
      }
    return;
  }
  DeleteItems(menu, kCmdLibraryFirst + 1, kCmdLibraryLast);
  UINT previous = kCmdLibraryFirst;
  for (int n = 0; n < types && n < 20; ++n) {
    uint16_t type = module_->GetTypeAt(n);
    if (!type) continue;
    ResourceString label(uint16_t(module_->NormalizeType(type) + 70));
    if (n == 0) {
      menu->ModifyMenu(kCmdLibraryFirst, MF_BYCOMMAND | MF_STRING, kCmdLibraryFirst, label.Text());
    } else {
      PutItem(menu, previous, kCmdLibraryFirst + n, label.Text());
      previous = kCmdLibraryFirst + n;
    }
  }
}

void ItemListWindow::OnUpdateSaved(CCmdUI* ui) {
  // There is no menu when the update is for another kind of control, such as a button.
  if (!ui->m_pMenu) return;
  FillSavedMenu(ui->m_pMenu);
  // MFC walks the menu up to m_nIndexMax, so it has to learn the new count once items have been
  // added or removed. Marking the state as changed keeps MFC from working out the enabled state of
  // the first item itself and undoing what was set here. The two handlers below do the same.
  ui->m_nIndexMax = ui->m_pMenu->GetMenuItemCount();
  ui->m_bEnableChanged = TRUE;
}

void ItemListWindow::OnUpdateHistory(CCmdUI* ui) {
  if (!ui->m_pMenu) return;
  FillHistoryMenu(ui->m_pMenu);
  ui->m_nIndexMax = ui->m_pMenu->GetMenuItemCount();
  ui->m_bEnableChanged = TRUE;
}

void ItemListWindow::OnUpdateLibraryMenu(CCmdUI* ui) {
  if (!ui->m_pMenu) return;
  FillLibraryMenu(ui->m_pMenu);
  ui->m_nIndexMax = ui->m_pMenu->GetMenuItemCount();
  ui->m_bEnableChanged = TRUE;
}
