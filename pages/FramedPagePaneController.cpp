/*
 * Runs a workspace pane that steps through a list of entries, shows the pages of the current one,
 * and adds a row of buttons and, for entries that want it, a picture frame. ShowScreen builds the
 * parts in order: page controller and entry list, then buttons, then the first page. The entry
 * list turns an index into an interview position and notes it as current, and the page controller
 * then goes there. Back, Next, the band colours, the frame and printing all read that current
 * index from the list. Indexes are positions in a list that Restart reads again, so the history of
 * jumps is cleared whenever the pane starts over.
 */
#include "pages/FramedPagePaneController.h"

#include <new>

#include "app/AppShell.h"
#include "document/NavigationState.h"
#include "engine/document/PendingWorkRunner.h"
#include "foundation/ResourceScope.h"
#include "framework/Afx.h"
#include "framework/PrintDialog.h"
#include "kit/DialogTemplate.h"
#include "kit/PanelWindow.h"
#include "pages/PageTextControl.h"
#include "pages/interview/InterviewEngine.h"
#include "pages/interview/InterviewScript.h"
#include "render/ColourValue.h"
#include "render/FormattedText.h"
#include "ui/TipWindow.h"
#include "workspace/ItemGroupRecordBuilder.h"
#include "workspace/ItemTablePanel.h"
#include "workspace/WorkspaceTabs.h"
#include "workspace/WorkspaceWindow.h"

namespace {

// First of six colour string ids, taken in steps of two: 191, 193, 195, 197, 199 and 201.
enum : uint16_t { kStringColoursFirst = 191 };
enum : COLORREF { kFrameGrey = 0x02C4C4C4 };

}  // namespace

// ------------------------------------------------------------ OutlineEntryList

EntryRowMirror::EntryRowMirror(DocumentItemTable* table, ItemGroupSource* source, int ownerKind) {
  // Without a table rows_ stays null, and Write, Select and the destructor then do nothing.
  if (table == nullptr) return;
  StatusCode status = kStatusOk;
  rows_.reset(new (std::nothrow) ItemGroupRecordBuilder(&status, table, source, ownerKind, nullptr));
  // A builder that failed or found no group position is dropped here, so the other methods need to
  // test only rows_.
  if (rows_ && (status != kStatusOk || rows_->GetGroupPosition() == kItemNone)) rows_.reset();
}

EntryRowMirror::~EntryRowMirror() {
  if (rows_) rows_->RemoveRecords();
}

void EntryRowMirror::Write() {
  if (!rows_) return;
  // The old rows go first, so writing again does not double them. If collecting then fails, the
  // table is left without rows of this list.
  rows_->RemoveRecords();
  if (rows_->CollectEntries() == kStatusOk) rows_->WriteRecords();
}

void EntryRowMirror::Select(int index) {
  if (rows_ && index >= 0) rows_->SelectRow(index);
}

OutlineEntryList::OutlineEntryList(InterviewEngine* engine, FormDocument* document, DocumentItemTable* table,
                                   int ownerKind)
    : engine_(engine), document_(document), rows_(table, this, ownerKind) {
  // The entries must be read before the rows are written, because the row builder was given this
  // list as its source.
  ReadEntries();
  rows_.Write();
}

// Fills entries_ with topic indexes, so an entry index is not a topic index. If topic 0 has pages,
// topic 1 repeats, topic 2 has no pages and topic 3 has pages, entries_ is {0, 3} and entry 1
// means topic 3. The loop stops before 0xFFFF, so each index fits in 16 bits.
void OutlineEntryList::ReadEntries() {
  entries_.clear();
  const InterviewScript* script = engine_ != nullptr ? engine_->GetScript() : nullptr;
  if (script == nullptr) return;
  // Topics that repeat per copy or row need their copy: they are walked
  // from the topic before them.
  for (size_t i = 0; i < script->topics.size() && i < 0xFFFF; ++i) {
    const ScriptTopic& topic = script->topics[i];
    if (topic.loopKind == kLoopNone && topic.pageCount != 0) entries_.push_back(uint16_t(i));
  }
}

int OutlineEntryList::GetEntryCount() { return int(entries_.size()); }

// Every valid index yields the same member object, so the result tells only that the entry exists.
// What differs per entry comes from the methods that take an index. The list keeps ownership.
ItemGroupEntry* OutlineEntryList::EntryAt(int index) {
  return index >= 0 && index < GetEntryCount() ? &entry_ : nullptr;
}

StatusCode OutlineEntryList::GetStartPosition(InterviewPosition** out) {
  *out = nullptr;
  // An empty list is no error: the caller gets success with a null position and has to test for
  // it.
  if (GetEntryCount() == 0) return kStatusOk;
  return GetPositionOf(0, out);
}

// Fetches the script anew on each call, while entries_ is a snapshot from the last ReadEntries.
// Both bounds are therefore checked, and a script that has become shorter gives null rather than a
// read past its end.
const ScriptTopic* OutlineEntryList::TopicAt(int index) const {
  const InterviewScript* script = engine_ != nullptr ? engine_->GetScript() : nullptr;
  if (script == nullptr || index < 0 || index >= int(entries_.size())) return nullptr;
  const size_t t = entries_[size_t(index)];
  return t < script->topics.size() ? &script->topics[t] : nullptr;
}

// Besides making the position, this moves the current index and the selected row, so a caller that
// needs the old index must read it first. Both change only after everything else has succeeded.
// The caller owns the position; on failure it is null.
StatusCode OutlineEntryList::GetPositionOf(int index, InterviewPosition** out) {
  *out = nullptr;
  const ScriptTopic* topic = TopicAt(index);
  if (topic == nullptr || document_ == nullptr) return 4;
  StatusCode status = kStatusOk;
  auto position = std::make_unique<InterviewPosition>(&status, document_);
  if (status != kStatusOk) return status;
  TextString name;
  name.AssignText(topic->key.c_str());
  status = position->SetNames(name, TextString());
  if (status != kStatusOk) return status;
  current_ = index;
  rows_.Select(index);
  *out = position.release();
  return kStatusOk;
}

int OutlineEntryList::GetEntryText(int index, std::string* out) {
  out->clear();
  const ScriptTopic* topic = TopicAt(index);
  if (topic == nullptr) return 0;
  *out = topic->title.empty() ? topic->key : topic->title;
  return kEntryPlainText;
}

uint16_t OutlineEntryList::GetEntryLevel(int index) {
  const ScriptTopic* topic = TopicAt(index);
  // Script levels count from 1 and list levels from 0: level 3 gives 2, while levels 1 and below
  // give 0.
  return topic != nullptr && topic->level > 1 ? uint16_t(topic->level - 1) : 0;
}

// Keeps the current index where it can and pulls it back to the last entry when the list got
// shorter: index 5 in a list of now 3 entries becomes 2. An empty list gives -1, which Select
// ignores. The row is selected last because Write has just replaced the rows.
void OutlineEntryList::Refresh() {
  ReadEntries();
  if (current_ >= GetEntryCount()) current_ = GetEntryCount() - 1;
  rows_.Write();
  rows_.Select(current_);
}

StatusCode OutlineEntryList::Close() { return kStatusOk; }

// ---------------------------------------------------------------- PagePrintJob

namespace {

// Makes a new text for the print job, or null when memory runs out. The title goes in bold with
// two breaks after it; the runs keep their flags except the link flag.
FormattedText* PageContent(const std::string& title, const FormattedText& text) {
  auto* content = new (std::nothrow) FormattedText;
  if (content == nullptr) return nullptr;
  if (!title.empty()) {
    content->AddRun(title, kRunBold);
    content->AddParagraphBreak();
    content->AddParagraphBreak();
  }
  for (const FormattedText::Piece& piece : text.Pieces()) {
    if (piece.paragraphBreak)
      content->AddParagraphBreak();
    else
      content->AddRun(piece.text, uint8_t(piece.flags & ~kRunLink));
  }
  return content;
}

}  // namespace

// Keeps the pointer to the caller's two handles, not a copy, so the array and its handles must
// outlive the job. Element 0 is the DEVMODE, element 1 the DEVNAMES.
PagePrintJob::PagePrintJob(const std::string& title, const FormattedText& text, HGLOBAL* setup, uint16_t textId,
                           uint16_t iconId, uint16_t flags)
    : TextPrintJob(PageContent(title, text), textId, iconId, flags), setup_(setup) {}

StatusCode PagePrintJob::CreatePrinterDC() {
  PrinterDC* dc = MakePrinterDC(setup_ != nullptr ? setup_[1] : nullptr, setup_ != nullptr ? setup_[0] : nullptr);
  if (dc == nullptr) return kStatusJobNoMemory;
  dc->SetOption(3, 1);
  SetJobDC(dc, true);
  return kStatusOk;
}

// ---------------------------------------------------------------- EntryHistory

void EntryHistory::Record(int from, int to) {
  // Jumps are stored flat as pairs of from and to. Going 0 to 2 and then 2 to 5 leaves {0, 2, 2,
  // 5}. Selecting the entry already shown adds nothing.
  if (from == to) return;
  indexes_.push_back(from);
  indexes_.push_back(to);
}

// Undoes the last jump only while its target is still the current entry. With {0, 2, 2, 5} and
// current 5 it returns 2 and leaves {0, 2}. When the current entry is a different one, the pairs
// stay and the given previous index is the answer.
int EntryHistory::Back(int current, int previous) {
  if (indexes_.size() < 2 || current < 0 || current != indexes_.back()) return previous;
  const int from = indexes_[indexes_.size() - 2];
  indexes_.resize(indexes_.size() - 2);
  return from;
}

// ------------------------------------------------------ FramedPagePaneController

FramedPagePaneController::FramedPagePaneController(WorkspaceWindow* window, uint16_t pageKind)
    : PagePaneController(window), pageKind_(pageKind) {
  ResourceScope scope(window != nullptr ? window->GetResourceDll() : HMODULE(nullptr));
  for (int i = 0; i < 6; ++i) {
    ColourValue colour;
    // A string that does not give a colour leaves its slot as it was; the others are still read.
    if (colour.FromStringId(uint16_t(kStringColoursFirst + 2 * i)) == kStatusOk) colours_[i] = colour.GetColour();
  }
  history_.Clear();
}

// The buttons go before the frame because RemoveFrame places the buttons again, which ends at once
// when there are none. The entry list goes last, since ClosePage still calls it.
FramedPagePaneController::~FramedPagePaneController() {
  ClosePage();
  buttons_.clear();
  RemoveFrame();
  FreeSetup();
  entries_.reset();
}

StatusCode FramedPagePaneController::ClosePage() {
  StatusCode status = PagePaneController::LeaveScreen();
  buttons_.clear();
  return entries_ ? entries_->Close() : status;
}

// Returns the table of the first tab whose window is an item table panel that has one. Null is a
// usable answer: the entry list then works without mirrored rows.
DocumentItemTable* FramedPagePaneController::GetItemListTable(WorkspaceWindow* window) {
  WorkspaceTabs* tabs = window != nullptr ? window->GetTabs() : nullptr;
  if (tabs == nullptr) return nullptr;
  for (uint16_t id = kFirstTabId; id <= kLastTabId; ++id) {
    auto* list = dynamic_cast<ItemTablePanel*>(tabs->GetPageWindow(id));
    if (list != nullptr && list->GetItemTable() != nullptr) return list->GetItemTable();
  }
  return nullptr;
}

FramedEntryList* FramedPagePaneController::CreateEntryList(StatusCode* status) {
  InterviewEngine* engine = GetInterviewEngine();
  if (engine == nullptr) {
    *status = 4;
    return nullptr;
  }
  auto* list = new (std::nothrow)
      OutlineEntryList(engine, GetFormDocument(), GetItemListTable(GetWorkspaceWindow()), GetKind());
  if (list == nullptr) *status = 3;
  return list;
}

StatusCode FramedPagePaneController::MakeParts() {
  // The pages read the form work's results.
  RunPendingWork();
  StatusCode status = EnsurePageController();
  if (status != kStatusOk) return status;
  // An existing list is kept when the screen is shown again. A list that arrives with a failed
  // status is dropped, so that the next call tries anew; null without a failure counts as status
  // 3.
  if (!entries_) {
    status = kStatusOk;
    entries_.reset(CreateEntryList(&status));
    if (!entries_) return status != kStatusOk ? status : StatusCode(3);
    if (status != kStatusOk) {
      entries_.reset();
      return status;
    }
  }
  return kStatusOk;
}

StatusCode FramedPagePaneController::BuildButtons() {
  WorkspaceWindow* window = GetWorkspaceWindow();
  if (window == nullptr || window->m_hWnd == nullptr) return kStatusOk;
  HMODULE library = window->GetResourceDll();
  ResourceScope scope(library);
  DialogTemplate layout;
  StatusCode status = layout.Load(library, kFramedButtonsTemplate);
  if (status != kStatusOk) return status;
  // The old buttons are given up only once the template has loaded, so a failed load leaves them
  // in place.
  buttons_.clear();
  const CRect content = window->GetContentRect();
  for (uint16_t i = 0; i < layout.Count(); ++i) {
    const TemplateItem& item = layout.At(i);
    if (item.atom != kAtomButton || item.id == 25 || item.id == 26) continue;
    std::unique_ptr<CWnd> button(new (std::nothrow) CWnd);
    if (!button) return 3;
    // Template positions count from the content area, so they are moved by its origin into window
    // coordinates.
    CRect r = item.Rect();
    r.OffsetRect(content.left, content.top);
    // The low four style bits hold the button type. They are replaced to make a plain push button,
    // so the tip test further down has to look at the template's own style.
    if (!button->CreateEx(0, "BUTTON", item.text.Text() != nullptr ? item.text.Text() : "",
                          (item.style & ~0xFu) | WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, r, window,
                          item.id)) {
      return 25004;
    }
    ::SendMessageA(button->m_hWnd, WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    // A button item's tip is its height field.
    if (item.cy != 0 && (item.style & 0xF) == BS_OWNERDRAW)
      TipWindow::AddTip(button->m_hWnd, item.cy, library, -1, 1, nullptr, 500);
    buttons_.push_back(std::move(button));
  }
  // Placing waits until all buttons exist, because the row without a frame is aligned by their
  // total width.
  PlaceButtons();
  return kStatusOk;
}

void FramedPagePaneController::PlaceButtons() {
  WorkspaceWindow* window = GetWorkspaceWindow();
  if (window == nullptr || window->m_hWnd == nullptr || buttons_.empty()) return;
  RECT row;
  LONG left;
  if (frame_ && frame_->m_hWnd != nullptr) {
    // In the frame, right of its picture.
    ::GetWindowRect(frame_->m_hWnd, &row);
    ::MapWindowPoints(nullptr, window->m_hWnd, reinterpret_cast<POINT*>(&row), 2);
    const LONG height = 24;
    // Centres a row of 24 in the frame: a frame from 100 to 160 gives 118 to 142.
    row.top += (row.bottom - row.top - height) / 2;
    row.bottom = row.top + height;
    SIZE picture = picture_.PictureSize();
    // The 2 is the picture's offset inside the frame, as set in BuildFrame; 12 is the gap after
    // the picture.
    left = row.left + 2 + picture.cx + 12;
  } else {
    // Without a frame on the foot row, ending left of Back.
    HWND back = ::GetDlgItem(window->m_hWnd, kControlBack);
    if (back == nullptr) return;
    ::GetWindowRect(back, &row);
    ::MapWindowPoints(nullptr, window->m_hWnd, reinterpret_cast<POINT*>(&row), 2);
    LONG width = 0;
    for (const auto& button : buttons_) {
      RECT r;
      ::GetWindowRect(button->m_hWnd, &r);
      // Each width includes the gap of 8 after the button, so the last one ends 8 before Back.
      // Widths 75 and 60 add up to 151; with Back at 400 the buttons lie at 249 to 324 and 332 to
      // 392.
      width += r.right - r.left + 8;
    }
    left = row.left - width;
  }
  for (const auto& button : buttons_) {
    RECT r;
    ::GetWindowRect(button->m_hWnd, &r);
    // Buttons keep their width but take the row's height. HWND_TOP keeps them above the frame,
    // which is put at the bottom.
    const LONG width = r.right - r.left;
    ::SetWindowPos(button->m_hWnd, HWND_TOP, left, row.top, width, row.bottom - row.top, SWP_NOACTIVATE);
    left += width + 8;
  }
}

void FramedPagePaneController::SetPaneRect(const RECT* rect) {
  // The base class goes first, because the buttons are measured against the frame or Back as they
  // then stand.
  PagePaneController::SetPaneRect(rect);
  PlaceButtons();
}

StatusCode FramedPagePaneController::StartPage() {
  history_.Clear();
  if (!entries_) return 4;
  InterviewPosition* position = nullptr;
  StatusCode status = entries_->GetStartPosition(&position);
  if (status != kStatusOk) {
    delete position;
    return status;
  }
  // An empty entry list ends here with success and no page. Otherwise the position is handed to
  // GoTo and no longer deleted here.
  if (position == nullptr) return kStatusOk;
  return GetPageController()->GoTo(position, 0xFFFF, 0xFFFF);
}

// Each step runs only while the status is still good, and a failure is reported through status
// alone: the code returned is the one passed in.
ScreenCode FramedPagePaneController::ShowScreen(StatusCode* status, ScreenCode code) {
  if (*status == kStatusOk) *status = MakeParts();
  if (*status == kStatusOk) *status = BuildButtons();
  if (*status == kStatusOk) *status = StartPage();
  // The scroll text's colours follow the entry list's source.
  if (*status == kStatusOk) PaneController::ShowScreen(status, code);
  return code;
}

StatusCode FramedPagePaneController::SelectEntry(int index, int record) {
  if (!entries_ || GetPageController() == nullptr) return 4;
  // Read before GetPositionOf, which may already make the new entry current; afterwards the start
  // of the jump would be lost.
  const int old = entries_->GetCurrentIndex();
  InterviewPosition* position = nullptr;
  StatusCode status = entries_->GetPositionOf(index, &position);
  if (status != kStatusOk) {
    delete position;
    return status;
  }
  if (position == nullptr) return 4;
  if (record) history_.Record(old, entries_->GetCurrentIndex());
  return GetPageController()->Restart(position);
}

StatusCode FramedPagePaneController::Back() {
  if (!entries_) return 4;
  // A recorded jump takes precedence over the list's previous entry. With neither, the base class
  // handles Back.
  const int previous = history_.Back(entries_->GetCurrentIndex(), int16_t(entries_->GetPreviousIndex()));
  if (previous < 0) return PaneController::GoBack();
  // Going back is not recorded. Otherwise a step from 5 back to 2 would be stored as a jump, and
  // the next Back would return to 5.
  return SelectEntry(previous, 0);
}

int FramedPagePaneController::CanGoBack() {
  if (!entries_) return 0;
  if (entries_->GetPreviousIndex() >= 0) return 1;
  if (history_.HasChange()) return 1;
  return PaneController::CanGoBack();
}

StatusCode FramedPagePaneController::Restart() {
  PagePaneController::LeaveScreen();
  // Refresh may shift which topic an index means, so old history must not survive it; StartPage
  // clears it and begins again at the list's start position.
  if (entries_) entries_->Refresh();
  return StartPage();
}

ScreenCode FramedPagePaneController::GetDefaultScreenCode() {
  WorkspaceWindow* window = GetWorkspaceWindow();
  NavigationState* state = window != nullptr ? window->GetNavigationState() : nullptr;
  uint16_t code = 0;
  TextString name;
  if (state != nullptr) state->GetThirdScreen(code, name);
  // Nothing recorded yet: the return's home screen.
  return code != 0 && code != 0xFFFF ? code : ScreenCode{kScreenHome};
}

void FramedPagePaneController::GetBandColours(COLORREF* text, COLORREF* background, int mode) {
  PaneController::GetBandColours(text, background, mode);
  // Each source kind uses a neighbouring pair, text first: kind 0 takes slots 4 and 5, from
  // strings 199 and 201. No list counts as kind 0, and an unknown kind keeps the colours the base
  // class gave.
  switch (entries_ ? entries_->GetSourceKind() : 0) {
    case 0: *text = colours_[4], *background = colours_[5]; break;
    case 1: *text = colours_[2], *background = colours_[3]; break;
    case 2: *text = colours_[0], *background = colours_[1]; break;
    default: break;
  }
}

int FramedPagePaneController::OnCommand(int* handled, WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kCommandFramedPrint:
        if (handled != nullptr) *handled = 1;
        Print();
        return 1;
      case kCommandFramedNext:
        if (handled != nullptr) *handled = 1;
        // On the last entry the click still counts as handled, but nothing moves.
        if (entries_ && entries_->GetCurrentIndex() + 1 < entries_->GetEntryCount())
          SelectEntry(entries_->GetCurrentIndex() + 1, 1);
        return 1;
      default: break;
    }
  }
  const int answer = PagePaneController::OnCommand(handled, wParam, lParam);
  // Latched after the base class has dealt with the command, and not cleared here when IsFinished
  // later answers 0.
  if (IsFinished()) framedFinished_ = 1;
  return answer;
}

int FramedPagePaneController::GetEntryText(int index, std::string* out) {
  if (!entries_) {
    out->clear();
    return 0;
  }
  return entries_->GetEntryText(index, out);
}

// -------------------------------------------------------------------- Frame

StatusCode FramedPagePaneController::ShowPageContent(const PageDescription& page) {
  // Title and text are copied because Print needs them on a later click. The text is cleared
  // first, so a page without text does not print the one before it.
  pageTitle_ = page.band.Text() != nullptr ? page.band.Text() : "";
  pageText_.Clear();
  if (page.text != nullptr) pageText_ = *page.text;
  return PagePaneController::ShowPageContent(page);
}

LONG FramedPagePaneController::LayOutFrame(const RECT& area) { return BuildFrame(area); }

// Makes or moves the frame and returns the height it takes from the page, or 0 for none. A picture
// 50 high gives a frame of 54, with 2 above and below, and a result of 60 including the gap of 6.
LONG FramedPagePaneController::BuildFrame(const RECT& area) {
  const int index = entries_ ? entries_->GetCurrentIndex() : -1;
  if (index < 0) return 0;
  if (!entries_->WantsFrame(index)) {
    RemoveFrame();
    return 0;
  }
  WorkspaceWindow* window = GetWorkspaceWindow();
  if (window == nullptr || window->m_hWnd == nullptr) return 0;
  HMODULE library = window->GetResourceDll();
  BitmapKey key(kFramedPicture, library, kFramedPicture, library);
  SIZE size = {0, 0};
  if (!key.GetBitmapSize(&size)) return 0;
  // The frame spans the page up to Continue.
  RECT r = area;
  r.bottom = r.top + size.cy + 4;
  HWND next = ::GetDlgItem(window->m_hWnd, kControlContinue);
  if (next != nullptr && ::IsWindowVisible(next)) {
    RECT button;
    ::GetWindowRect(next, &button);
    ::MapWindowPoints(nullptr, window->m_hWnd, reinterpret_cast<POINT*>(&button), 2);
    // The frame is narrowed only when Continue reaches up into its height and some width remains.
    // With Continue at 500 the frame ends at 496.
    if (button.top < r.bottom && button.left - 4 > r.left) r.right = button.left - 4;
  }
  if (!frame_) {
    std::unique_ptr<PanelWindow> frame(new (std::nothrow) PanelWindow);
    if (!frame || !frame->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r, window, kFramedFrameId))
      return 0;
    // Below the pane's buttons that lie on it.
    ::SetWindowPos(frame->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The frame holds the backdrop inside its pieces' width. The picture
    // lies at (2, 2) of the frame's outer edge, so it is the root's child:
    // under the backdrop its rectangle would count from the pieces' edge.
    backdrop_.SetBackground(kNoBackground);
    picture_.SetKey(key);
    picture_.ShowWhole();
    border_.Attach(&backdrop_, BitmapKey(kFramedEdges, library, kFramedPictureStyles, ::GetModuleHandleA(nullptr)));
    border_.SetColours(kFrameGrey, kFrameGrey);
    frame->Root().AddChild(&border_);
    frame->Root().AddChild(&picture_);
    // Handed over only when complete: a panel that could not be created is freed on return and
    // frame_ stays null, so the next layout tries again.
    frame_ = std::move(frame);
  } else {
    frame_->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  // These rectangles count from the frame's own corner, not the window's, and are set on each
  // layout because the width can change.
  border_.SetRect(RECT{0, 0, r.right - r.left, r.bottom - r.top});
  picture_.SetRect(CRect(2, 2, 2 + size.cx, 2 + size.cy));
  ::InvalidateRect(frame_->m_hWnd, nullptr, TRUE);
  PlaceButtons();
  return r.bottom - r.top + 6;
}

void FramedPagePaneController::RemoveFrame() {
  if (!frame_) return;
  // The guard's destructor runs after frame_ has been reset, so PlaceButtons finds no frame and
  // moves the buttons to the foot row.
  struct Later {
    FramedPagePaneController* self;
    ~Later() { self->PlaceButtons(); }
  } later{this};
  if (frame_->m_hWnd != nullptr) frame_->DestroyWindow();
  // Picture and border are members of this controller and outlive the panel. They are taken out
  // while its root still exists, and BuildFrame can add them to a new one.
  if (picture_.GetParent() != nullptr) frame_->Root().RemoveChild(picture_.GetNumber());
  if (border_.GetParent() != nullptr) frame_->Root().RemoveChild(border_.GetNumber());
  frame_.reset();
}

// -------------------------------------------------------------------- Print

void FramedPagePaneController::FreeSetup() {
  for (HGLOBAL& handle : setup_) {
    if (handle != nullptr) ::GlobalFree(handle);
    // Cleared so that a second call, as from the destructor after Print, frees nothing twice.
    handle = nullptr;
  }
}

StatusCode FramedPagePaneController::RunPrintJob(PagePrintJob& job, const char* title) {
  return job.Print(title, GetWorkspaceWindow());
}

// Prints the current page, or what the user picks when the entry has a frame. The handles live in
// setup_ only during this call, so both slots are empty when it begins.
void FramedPagePaneController::Print() {
  const int index = entries_ ? entries_->GetCurrentIndex() : -1;
  if (index < 0 || index >= entries_->GetEntryCount()) return;
  CPrintDialog defaults(TRUE, 0x14000C);
  if (!defaults.GetDefaults()) return;
  setup_[0] = defaults.m_pd.hDevMode;
  setup_[1] = defaults.m_pd.hDevNames;
  // The handles now belong to setup_ and FreeSetup releases them, so the dialog object must not
  // keep them.
  defaults.m_pd.hDevMode = defaults.m_pd.hDevNames = nullptr;
  bool printPage = !entries_->WantsFrame(index);
  if (!printPage) {
    int chosen = 0;
    // An answer other than 1 prints nothing. With 1, a nonzero choice goes to the entry list and
    // zero prints the page itself.
    if (entries_->RunPrintChoice(setup_, &chosen) == 1) {
      if (chosen)
        entries_->PrintChosen(setup_);
      else
        printPage = true;
    }
  }
  // The handles are tested after RunPrintChoice, which was given the array. The job lives only
  // inside this block, so it is gone before FreeSetup releases what it points to.
  if (printPage && GetPageController() != nullptr && setup_[0] != nullptr && setup_[1] != nullptr) {
    PagePrintJob job(pageTitle_, pageText_, setup_, 8005, 8000, 6);
    RunPrintJob(job, pageTitle_.c_str());
  }
  FreeSetup();
}

// Picks the controller by screen code, with both ends of each range included: 10702 gives kind 4,
// 10650 a Pane94Controller, and 10651 falls through to kind 2. The caller owns the result.
FramedPagePaneController* MakeFramedPageController(WorkspaceWindow* window, ScreenCode code) {
  if ((code >= 10701 && code <= 10704) || code == 95) return new FramedPagePaneController(window, 4);
  if ((code >= 10601 && code <= 10650) || code == 93 || code == 94) return new Pane94Controller(window);
  return new FramedPagePaneController(window, 2);
}
