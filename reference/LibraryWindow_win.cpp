/*
 * Builds and runs the windows that show a reference collection. A factory creates the window
 * object and its text panes, and the panes and buttons themselves are made as the panel template's
 * items are read. Item steps, place commands and reference links lead to ShowReference, which
 * moves the panes, records the place in the history, lays the window out again and refreshes the
 * buttons. The history sink and the link host are shared by the whole program and may be null. A
 * template need not contain every pane, so pane pointers are tested before use.
 */
#include "reference/LibraryWindow.h"

#include <cstring>
#include "framework/Frame.h"
#include "framework/Gdi.h"

#include "app/AppBase.h"
#include "framework/App.h"
#include "framework/CmdTarget.h"
#include "kit/classnames.h"
#include "render/NodePainter.h"
#include "render/RectOps.h"
#include "render/nodes/PanelNode.h"
#include "ui/TipWindow.h"
#include "reference/LibraryPrintJob.h"
#include "reference/LibrarySearchWindow.h"
#include "reference/LinkText.h"
#include "render/ResourceString.h"

const char kStartPlaceKey[] = "start";
const char kPictureEnding[] = ".bmp";
const char kWorksheetEnding[] = ".wks";

namespace {

// Neither pointer is owned here. Both stay null until the program sets them, so users test them
// first.
LibraryHistorySink* g_history = nullptr;
LibraryLinkHost* g_links = nullptr;

// "$name.bmp#..." and "$name.wks#...": the marker's first four characters
// end the name.
const char* const kMarkers[] = {".bmp#", ".wks#"};

// Holds the wait cursor for a scope. The destructor puts the old cursor back, so early returns
// need no extra code.
class WaitCursor {
public:
  WaitCursor() : old_(::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)))) {}
  ~WaitCursor() { ::SetCursor(old_); }

private:
  HCURSOR old_;
};

// Ignores case. At least six characters are needed, so with a four-character ending "a.bmp" fails
// and "ab.bmp" passes. The test of n against e keeps the pointer from starting before the text.
bool EndsWith(const char* text, const char* ending) {
  size_t n = std::strlen(text), e = std::strlen(ending);
  return n >= 6 && n >= e && _stricmp(text + n - e, ending) == 0;
}

}  // namespace

// --- the header band ---

LibraryHeaderElement::LibraryHeaderElement() {
  transparent_ = 0;
  AddChild(&text_);
  AddChild(&emblem_);
  text_.Style().SetMode(1);
  text_.Style().SetAlignment(0, 2);
  text_.Style().SetWrapValue(1);
  text_.Style().SetDrawFlags(DT_END_ELLIPSIS | DT_NOPREFIX);
}

// Both children are members, not heap objects, so they leave the child list before they are
// destroyed. The parent test skips one that is no longer attached here.
LibraryHeaderElement::~LibraryHeaderElement() {
  if (emblem_.GetParent() == this) RemoveChild(emblem_.GetNumber());
  if (text_.GetParent() == this) RemoveChild(text_.GetNumber());
}

void LibraryHeaderElement::SetKeys(const BitmapKey& frame, const BitmapKey& emblem) {
  // The emblem's size decides where both children sit, so the present rectangle is applied again
  // once the keys are changed.
  frame_ = frame;
  emblem_.SetKey(emblem);
  SetRect(rect_);
}

// The larger of two heights: the emblem plus the bottom margin, or the frame's top and bottom
// pieces together. With an emblem of 40, a margin of 5 and pieces of 20 and 30, the band is 50
// high. If the frame is clear or a cell cannot be read, the emblem alone decides.
int LibraryHeaderElement::BandHeight() const {
  SIZE emblem = emblem_.PictureSize();
  RECT top = {0, 0, 0, 0}, bottom = {0, 0, 0, 0};
  int pieces = 0;
  if (!frame_.IsClear() && frame_.GetCellRect(kCellFrame + 1, &top, 1) && frame_.GetCellRect(kCellFrame + 7, &bottom, 1))
    pieces = RectHeight(top) + RectHeight(bottom);
  int height = emblem.cy + kBottomMargin;
  return height > pieces ? height : pieces;
}

// Child rectangles are relative to the band, so they start from 0 and not from rect's own corner.
// BandHeight asks for the height; this method accepts whatever height LayOut could spare.
void LibraryHeaderElement::SetRect(const RECT& rect) {
  ViewNode::SetRect(rect);
  SIZE emblem = emblem_.PictureSize();
  int w = Width(), h = Height();
  // The emblem in the right margin, over the band's middle.
  int top = (h - kBottomMargin - emblem.cy) / 2;
  if (top < 0) top = 0;
  int left = w - emblem.cx - kLeftMargin;
  // In a band too narrow for both margins the emblem stays at the left margin instead of moving
  // out of view.
  if (left < kLeftMargin) left = kLeftMargin;
  emblem_.SetRect(MakeRect(left, top, left + emblem.cx, top + emblem.cy));
  RECT text = MakeRect(kLeftMargin, 0, w - emblem.cx - kLeftMargin, h - kBottomMargin);
  // A small band gives the text an empty rectangle, never an inverted one.
  if (text.right < text.left) text.right = text.left;
  if (text.bottom < text.top) text.bottom = text.top;
  text_.SetRect(text);
}

void LibraryHeaderElement::PaintSelf(NodePainter* painter) {
  RECT d;
  ToPainterCoordinates(&d, painter, rect_);
  RECT piece[9];
  // Without usable frame pieces the band is filled with the button face colour, so it is still
  // painted completely.
  if (!GetFramePieces(frame_, piece)) {
    painter->FillRect(d, ::GetSysColor(COLOR_BTNFACE), nullptr);
    return;
  }
  PaintFramePieces(painter, d, frame_, piece, true);
}

void SetLibraryHistorySink(LibraryHistorySink* sink) { g_history = sink; }
LibraryHistorySink* GetLibraryHistorySink() { return g_history; }
void SetLibraryLinkHost(LibraryLinkHost* host) { g_links = host; }
LibraryLinkHost* GetLibraryLinkHost() { return g_links; }

// --- factory ---

LibraryWindow* LibraryFactory::CreateLibraryWindow(StatusCode* status, LibraryWindow** ownerSlot, CWnd* parent,
                                                   LibrarySource* source, uint16_t kind) {
  *status = kStatusOk;
  // Only the C++ object is made here; its HWND comes later from CreateLibrary. The constructor has
  // already filled ownerSlot when this returns.
  LibraryWindow* window;
  if (kind == kKindFixedHeader)
    window = new LibraryFixedHeaderWindow(ownerSlot, parent, source, this, kind, 1, 40);
  else
    window = new LibraryViewWindow(ownerSlot, parent, source, this, kind, 1, 40);
  if (!window) *status = kStatusNoMemory;
  return window;
}

// The pane ids differ in the class chosen and in the last constructor argument. The main window is
// passed as owner here, while the real parent is given later, when LibraryWindow::CreateItem calls
// the pane's own CreatePane. An unknown id gives null and a failure status.
LibraryTextWindow* LibraryFactory::CreatePane(StatusCode* status, uint16_t paneId) {
  *status = kStatusOk;
  CWnd* owner = AfxGetMainWnd();
  LibraryTextWindow* pane = nullptr;
  switch (paneId) {
    case kPaneA: pane = new LibraryMarkedTextWindow(kNoContextMenu, owner, kLinkCursorId, 1); break;
    case kPaneB: pane = new LibraryShadowTextWindow(kNoContextMenu, owner, kLinkCursorId, 0); break;
    case kPaneC: pane = new LibraryTextWindow(kNoContextMenu, owner, kLinkCursorId, 1); break;
    case kPaneD: pane = new LibraryTextWindow(kNoContextMenu, owner, kLinkCursorId, 0); break;
    default: *status = kStatusGeneralFailure; return nullptr;
  }
  if (!pane) *status = kStatusNoMemory;
  return pane;
}

LibrarySearchWindow* LibraryFactory::CreateSearchWindow(StatusCode* status, LibrarySearchWindow** ownerSlot,
                                                       LibraryViewWindow* owner) {
  *status = kStatusOk;
  LibrarySearchWindow* window = new LibrarySearchWindow(ownerSlot, this, owner, kPanelLibrarySearch);
  if (!window) *status = kStatusNoMemory;
  return window;
}

// --- library window ---

BEGIN_MESSAGE_MAP(LibraryWindow, TemplatePanel)
  ON_COMMAND(kCmdSmallText, OnSmallText)
  ON_COMMAND(kCmdNormalText, OnNormalText)
  ON_COMMAND(kCmdLargeText, OnLargeText)
  ON_UPDATE_COMMAND_UI(kCmdSmallText, OnUpdateSmallText)
  ON_UPDATE_COMMAND_UI(kCmdNormalText, OnUpdateNormalText)
  ON_UPDATE_COMMAND_UI(kCmdLargeText, OnUpdateLargeText)
END_MESSAGE_MAP()

LibraryWindow::LibraryWindow(LibraryWindow** ownerSlot, CWnd* parent, LibrarySource* source,
                             LibraryFactory* factory, uint16_t kind, int value1, int value2)
    : TemplatePanel(parent, 0xFFFF, kind, nullptr, 0, 0),
      ownerSlot_(ownerSlot), source_(source), factory_(factory), value1_(value1), value2_(value2) {
  // The owner's slot is filled during construction, so the owner can reach the window before the
  // call that creates it returns.
  if (ownerSlot_) *ownerSlot_ = this;
}

LibraryWindow::~LibraryWindow() {
  // Cleared only while it still points here: another window may have put itself into the same slot
  // since.
  if (ownerSlot_ && *ownerSlot_ == this) *ownerSlot_ = nullptr;
  // The window goes first, taking its child windows with it, while the pane objects behind them
  // still exist.
  if (m_hWnd) DestroyWindow();
  delete paneA_;
  delete paneB_;
  delete paneC_;
  delete paneD_;
}

BOOL LibraryWindow::CreateLibrary(const RECT& rect, UINT id) {
  CWnd* parent = GetOwnerWindow();
  DWORD style = WS_VISIBLE | WS_CLIPCHILDREN | (parent ? WS_CHILD : WS_OVERLAPPEDWINDOW);
  if (!Create(nullptr, "", style, rect, parent, id)) return FALSE;
  // Called here and not in the constructor, because the panes must exist and a derived class's
  // override must be the one that runs.
  InitialUpdate();
  return TRUE;
}

// Null means either an unknown id or a pane that has not been created, so callers need only one
// test.
LibraryTextWindow* LibraryWindow::GetPane(uint16_t paneId) const {
  switch (paneId) {
    case kPaneA: return paneA_;
    case kPaneB: return paneB_;
    case kPaneC: return paneC_;
    case kPaneD: return paneD_;
    default: return nullptr;
  }
}

// Makes the pane that belongs to one template item; other item classes go to the base. The slot is
// filled only after the pane's window exists, so a failed attempt deletes the pane and leaves the
// slot null. An unknown pane id answers 1, as a created pane does, while a failed one answers 0.
int LibraryWindow::CreateItem(const TemplateItem& item) {
  if (!item.IsClass(TDK_LIBRARY_PANE)) return TemplatePanel::CreateItem(item);
  LibraryTextWindow** slot = nullptr;
  switch (item.id) {
    case kPaneA: slot = &paneA_; break;
    case kPaneB: slot = &paneB_; break;
    case kPaneC: slot = &paneC_; break;
    case kPaneD: slot = &paneD_; break;
    default: return 1;  // an unknown pane id: that child alone is not made
  }
  // Each slot holds one pane. A second item with the same id is refused, as it would overwrite the
  // pointer through which the first is deleted.
  if (*slot) return 0;
  StatusCode status = kStatusOk;
  LibraryTextWindow* pane = factory_ ? factory_->CreatePane(&status, item.id) : nullptr;
  if (!pane) return 0;
  if (!pane->CreatePane(item.style | WS_CLIPCHILDREN, item.Rect(), this, item.id)) {
    delete pane;
    return 0;
  }
  *slot = pane;
  pane->SetNotifyWindow(m_hWnd);
  if (source_ && source_->GetSession()) pane->SetSession(source_->GetSession(), 0);
  Register(item, pane);
  return 1;
}

void LibraryWindow::InitialUpdate() {
  Prepare();
  SetSecondZoom(100, 1);
  SetZoom(100, 1);
  Refresh();
}

// Reads pane A alone, since SetZoom gives A and B the same value. Without a pane or a view the
// answer is 0.
LONG LibraryWindow::GetZoom() { return paneA_ && paneA_->GetView() ? paneA_->GetView()->GetZoom() : 0; }
LONG LibraryWindow::GetSecondZoom() { return paneC_ && paneC_->GetView() ? paneC_->GetView()->GetZoom() : 0; }

// Zooms the main pair, B before A, and stops at the first failure. B may then already have the new
// zoom while A keeps the old one.
StatusCode LibraryWindow::SetZoom(LONG percent, int redraw) {
  for (LibraryTextWindow* pane : {paneB_, paneA_}) {
    if (!pane) continue;
    StatusCode status = pane->SetZoom(percent, redraw);
    if (status != kStatusOk) return status;
  }
  return kStatusOk;
}

StatusCode LibraryWindow::SetSecondZoom(LONG percent, int redraw) {
  for (LibraryTextWindow* pane : {paneD_, paneC_}) {
    if (!pane) continue;
    StatusCode status = pane->SetZoom(percent, redraw);
    if (status != kStatusOk) return status;
  }
  return kStatusOk;
}

StatusCode LibraryWindow::SetPaneValue(uint16_t paneId, LONG value) {
  LibraryTextWindow* pane = GetPane(paneId);
  if (!pane) return kStatusGeneralFailure;
  pane->SetViewValue(value, 1);
  return kStatusOk;
}

// A zero mainPair means panes C and D, but a window with neither falls back to the main pair.
// Having no main panes, or a source without a start item, counts as success with nothing to show.
StatusCode LibraryWindow::GoToStart(int mainPair) {
  if (!mainPair && !paneC_ && !paneD_) mainPair = 1;
  if (mainPair && !paneA_ && !paneB_) return kStatusOk;
  if (!source_) return kStatusGeneralFailure;
  ReferenceItem start;
  StatusCode status = source_->GetStartReference(start);
  if (status == kStatusNoStartItem) return kStatusOk;
  if (status != kStatusOk) return status;
  if (mainPair) return GoTo(start);
  if (paneD_) {
    // The flag is 1 for pane D and 0 for pane C, the same split ShowReference makes between B and
    // A.
    start.flag = 1;
    paneD_->GoToReference(start, 1);
  }
  if (paneC_) {
    start.flag = 0;
    paneC_->GoToReference(start, 1);
  }
  return kStatusOk;
}

// In this window's client coordinates. A pane without a window gives an empty rectangle.
RECT LibraryWindow::GetPaneRect(uint16_t paneId) {
  RECT r = {0, 0, 0, 0};
  LibraryTextWindow* pane = GetPane(paneId);
  if (!pane || !pane->m_hWnd) return r;
  ::GetWindowRect(pane->m_hWnd, &r);
  ::MapWindowPoints(HWND_DESKTOP, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

BOOL LibraryWindow::EraseBackground(CDC* dc) {
  HDC hdc = dc ? dc->GetSafeHdc() : nullptr;
  if (!hdc) return TRUE;
  // Visible panes are cut out of the clip region so the fill does not paint over them and make
  // them flicker. The DC belongs to the caller, so its clip region is restored afterwards.
  int saved = ::SaveDC(hdc);
  for (uint16_t id : {kPaneA, kPaneB, kPaneC, kPaneD}) {
    LibraryTextWindow* pane = GetPane(id);
    if (!pane || !pane->m_hWnd || !::IsWindowVisible(pane->m_hWnd)) continue;
    RECT r = GetPaneRect(id);
    ::ExcludeClipRect(hdc, r.left, r.top, r.right, r.bottom);
  }
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(hdc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  ::RestoreDC(hdc, saved);
  return TRUE;
}

// Both pairs get the same percentage. The layout follows the zoom because the view window sizes
// pane B by the height of its text.
void LibraryWindow::SetTextSize(LONG percent) {
  WaitCursor wait;
  SetSecondZoom(percent, 1);
  SetZoom(percent, 1);
  LayOut();
}

void LibraryWindow::UpdateTextSize(CCmdUI* ui, LONG percent) {
  // SetTextSize sets both pairs alike, so either one can supply the check mark; the second is read
  // when pane C exists.
  LONG zoom = paneC_ ? GetSecondZoom() : GetZoom();
  ui->Enable(TRUE);
  ui->SetCheck(zoom == percent ? 1 : 0);
}

void LibraryWindow::OnSmallText() { SetTextSize(ZoomSmall()); }
void LibraryWindow::OnNormalText() { SetTextSize(ZoomNormal()); }
void LibraryWindow::OnLargeText() { SetTextSize(ZoomLarge()); }
void LibraryWindow::OnUpdateSmallText(CCmdUI* ui) { UpdateTextSize(ui, ZoomSmall()); }
void LibraryWindow::OnUpdateNormalText(CCmdUI* ui) { UpdateTextSize(ui, ZoomNormal()); }
void LibraryWindow::OnUpdateLargeText(CCmdUI* ui) { UpdateTextSize(ui, ZoomLarge()); }

// --- view window ---

BEGIN_MESSAGE_MAP(LibraryViewWindow, LibraryWindow)
  ON_MESSAGE(kMsgFollowLink, OnFollowLink)
  ON_WM_SIZE()
  ON_WM_INITMENUPOPUP()
  ON_COMMAND(kCmdNextItem, OnNextItem)
  ON_COMMAND(kCmdPreviousItem, OnPreviousItem)
  ON_COMMAND(kCmdNextHit, OnNextHit)
  ON_COMMAND(kCmdPreviousHit, OnPreviousHit)
  ON_COMMAND(kCmdStartPlace, OnStartPlace)
  ON_COMMAND(kCmdContents, OnContents)
  ON_COMMAND(kCmdCopy, OnCopy)
  ON_COMMAND(kCmdMarks, OnMarks)
  ON_COMMAND(kCmdLibraryPrint, OnPrint)
  ON_UPDATE_COMMAND_UI(kCmdNextItem, OnUpdateNextItem)
  ON_UPDATE_COMMAND_UI(kCmdPreviousItem, OnUpdatePreviousItem)
  ON_UPDATE_COMMAND_UI(kCmdNextHit, OnUpdateNextHit)
  ON_UPDATE_COMMAND_UI(kCmdPreviousHit, OnUpdatePreviousHit)
  ON_UPDATE_COMMAND_UI(kCmdCopy, OnUpdateCopy)
  ON_UPDATE_COMMAND_UI(kCmdMarks, OnUpdateMarks)
END_MESSAGE_MAP()

LibraryViewWindow::LibraryViewWindow(LibraryWindow** ownerSlot, CWnd* parent, LibrarySource* source,
                                     LibraryFactory* factory, uint16_t kind, int value1, int value2)
    : LibraryWindow(ownerSlot, parent, source, factory, kind, value1, value2) {
  colours_[0] = DisplayColour(kStringBandColour, 0x800000);
  colours_[2] = DisplayColour(kStringSecondColour, 0);
  colours_[1] = DisplayColour(kStringThirdColour, 0);
  // The source keeps a pointer to this window until the destructor withdraws it.
  if (source_) source_->SetWindow(this);
  command_ = new LibraryCommand(factory, this, 25602, 25600, 4);
  // The header band: the resource library's frame pieces, the collection's
  // title in the header colour, the library's emblem.
  HMODULE program = AfxGetResourceHandle();
  // Without an application object the program's own module supplies the frame bitmap.
  HMODULE library = AppBase::Instance() ? HMODULE(AppBase::Instance()->GetResourceHandle()) : program;
  header_.SetKeys(BitmapKey(kHeaderFrameBitmap, library, kHeaderStyles, program),
                  BitmapKey(kHeaderEmblemBitmap, program, kHeaderStyles, program));
  TextStyle& text = header_.Text().Style();
  LOGFONTA font = {};
  ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfWeight = FW_BOLD;
  text.SetFont(font);
  text.SetColours(colours_[0], colours_[0]);
  const ResourceString* title = source_ ? source_->GetTitle() : nullptr;
  text.SetText(title && title->Text() ? title->Text() : "");
  // Hidden until LayOut finds room for a band higher than 0.
  header_.SetVisible(0);
  Root().AddChild(&header_);
}

// The order matters. The history entry is updated while pane A still exists, since the base
// destructor deletes it. The window is destroyed before the button objects that stand behind its
// child windows. The header is a member and so is taken out of the root's child list before it is
// destroyed.
LibraryViewWindow::~LibraryViewWindow() {
  delete command_;  // and the search window it opened
  command_ = nullptr;
  if (shown_) RecordInHistory(1);
  if (source_ && source_->GetWindow() == this) source_->SetWindow(nullptr);
  if (m_hWnd) DestroyWindow();
  for (ButtonElement* button : buttons_) delete button;
  buttons_.clear();
  if (header_.GetParent() == &Root()) Root().RemoveChild(header_.GetNumber());
}

int LibraryViewWindow::CreateItem(const TemplateItem& item) {
  if (item.IsClass(TDK_LIBRARY_BUTTON)) return MakeLibraryButton(item);
  return LibraryWindow::CreateItem(item);
}

// The template item's fields have other uses here: cx is the face bitmap's id, cy the tip's id or
// 0 for no tip, and x and y are signed distances back from the client's bottom-right corner. With
// a client of 400 by 300, x 60, y 50 and a face of 24 by 22, the button covers 340,250 to 364,272.
int LibraryViewWindow::MakeLibraryButton(const TemplateItem& item) {
  auto* button = new ButtonElement(BitmapKey(item.cx, AfxGetResourceHandle(), kLibraryButtonStyles, AfxGetResourceHandle()));
  button->SetOutsidePane(1);
  button->SetParentNode(&Root());
  SIZE face = button->FaceSize();
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // PlaceButtons moves buttons by the change from this size, so it must be the size their
  // positions were worked out from.
  lastClient_ = {client.right, client.bottom};
  // From its distance to the bottom-right corner, the size of its face.
  int left = client.right - int16_t(item.x), top = client.bottom - int16_t(item.y);
  RECT r = {left, top, left + face.cx, top + face.cy};
  // An empty face gives no size for the button, so it is treated as a failure, like a window that
  // cannot be created.
  if (face.cx <= 0 || face.cy <= 0 ||
      !button->Create(item.text.Text(), item.style | WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r, this, item.id)) {
    delete button;
    return 0;
  }
  button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetPanelFont()), 0);
  if (item.cy != 0) TipWindow::AddTip(button->m_hWnd, item.cy, AfxGetResourceHandle(), -1, 1, nullptr, 500);
  buttons_.push_back(button);
  return 1;
}

// Keeps each button at its distance from the bottom-right corner by moving it as far as the corner
// moved. From 400 by 300 to 500 by 280 the step is +100 and -20, so a button at 340,250 goes to
// 440,230. The new size is stored first, so a repeated call with the same size moves nothing.
void LibraryViewWindow::PlaceButtons(int cx, int cy) {
  int dx = cx - lastClient_.cx, dy = cy - lastClient_.cy;
  lastClient_ = {cx, cy};
  if (dx == 0 && dy == 0) return;
  for (ButtonElement* button : buttons_) {
    if (!button->m_hWnd) continue;
    RECT r;
    ::GetWindowRect(button->m_hWnd, &r);
    ::MapWindowPoints(HWND_DESKTOP, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::SetWindowPos(button->m_hWnd, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void LibraryViewWindow::UpdateButtons() {
  // Runs the ON_UPDATE_COMMAND_UI handlers for the buttons. FALSE leaves a button without a
  // handler in its present state.
  if (m_hWnd && !buttons_.empty()) UpdateDialogControls(this, FALSE);
}

void LibraryViewWindow::Refresh() { UpdateButtons(); }

CCmdTarget* LibraryViewWindow::GetCommandTarget() { return command_; }

// One page: the header pane's text above the main pane's, under the
// collection's title.
void LibraryViewWindow::OnPrint() {
  if (!paneA_) return;
  LibraryPrintJob job(paneB_, paneA_);
  const ResourceString* title = source_ ? source_->GetTitle() : nullptr;
  job.Print(title ? title->Text() : "", this);
}

// Calls nest: LayOut does nothing until each suspend has been matched. A surplus resume is held at
// 0, so it cannot cancel a later suspend.
void LibraryViewWindow::SuspendLayout(int on) {
  suspended_ += on ? 1 : -1;
  if (suspended_ < 0) suspended_ = 0;
}

void LibraryViewWindow::InitialUpdate() {
  // The base update zooms the panes one after another. Layout is held back meanwhile and done once
  // at the end.
  SuspendLayout(1);
  LibraryWindow::InitialUpdate();
  SuspendLayout(0);
  if (paneA_) {
    paneA_->SetViewValue(0, 1);
    if (paneA_->m_hWnd) ::UpdateWindow(paneA_->m_hWnd);
  }
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // The client area may have changed since the buttons were made, so they are brought to the
  // present corner before the panes are laid out.
  PlaceButtons(client.right, client.bottom);
  LayOut();
}

// Records pane A's present place. ShowReference passes updateOnly 1 for the place being left and 0
// for the one just reached. The reference is on the heap because the sink is handed the pointer;
// when there is no sink, or the view has no current place, it is deleted here.
StatusCode LibraryViewWindow::RecordInHistory(int updateOnly) {
  if (!paneA_ || !paneA_->GetView()) return kStatusGeneralFailure;
  ReferenceItem* reference = new ReferenceItem();
  if (!reference) return kStatusNoMemory;
  StatusCode status = paneA_->GetView()->GetCurrentReference(*reference);
  if (status != kStatusOk) {
    delete reference;
    return status;
  }
  reference->sourceIndex = source_ ? source_->GetIndex() : 0;
  if (!g_history) {
    delete reference;
    return kStatusOk;
  }
  return g_history->Record(reference, updateOnly);
}

StatusCode LibraryViewWindow::GoTo(const ReferenceItem& reference) { return ShowReference(reference, 1, 1); }

// Moves the header pane and then the main pane to the target. Nothing happens, and no history is
// added, when pane A already shows it. With a pane A the status returned is that pane's, so a
// failed header alone does not fail the call.
StatusCode LibraryViewWindow::ShowReference(const ReferenceItem& target, int redraw, int bothPanes) {
  if (paneA_ && paneA_->GetView()) {
    ReferenceItem current;
    if (paneA_->GetView()->GetCurrentReference(current) == kStatusOk && current.IsSameReference(target))
      return kStatusOk;
  }
  WaitCursor wait;
  // Painting is off while the panes move, so half-changed pages are not seen. Both branches below
  // turn it on again.
  SetRedraw(FALSE);
  ReferenceItem reference;
  reference.CopyFrom(target);
  reference.collection = target.collection;
  StatusCode status = kStatusOk;
  if (bothPanes && paneB_) {
    reference.flag = 1;
    status = paneB_->GoToReference(reference, 0);
    // A target without header text of its own shows the start place's header instead.
    if (status != kStatusOk && source_) {
      ReferenceItem start;
      if (source_->GetStartReference(start) == kStatusOk) {
        start.flag = 1;
        paneB_->GoToReference(start, 0);
      }
    }
  }
  if (paneA_) {
    // Must come before the move: it saves the position of the page being left, which pane A can no
    // longer report afterwards. Before the first page there is nothing to save.
    if (shown_) RecordInHistory(1);
    reference.flag = 0;
    status = paneA_->GoToReference(reference, 0);
    if (status == kStatusOk) {
      shown_ = 1;
      RecordInHistory(0);
    }
  }
  // With redraw set, painting comes back before the layout and the panes are repainted whole.
  // Otherwise the layout is finished while painting is still off, and no pane is told to repaint.
  if (redraw) {
    SetRedraw(TRUE);
    LayOut();
    if (bothPanes && paneB_) paneB_->RedrawAll();
    if (paneA_) paneA_->RedrawAll();
  } else {
    LayOut();
    SetRedraw(TRUE);
  }
  UpdateButtons();
  return status;
}

// Stacks pane B at its text's height, then the header band, and gives pane A the rest. With a
// client of 407 by 357 the usable area is 400 by 300; a B of 60 and a band of 40 leave A 200 high
// from 100. It also sets the frame's caption, so a change of page reaches the title through here.
void LibraryViewWindow::LayOut() {
  if (suspended_ || !m_hWnd) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  RECT usable = {client.left, client.top, client.right - 7, client.bottom - 57};
  if (usable.right < usable.left) usable.right = usable.left;
  if (usable.bottom < usable.top) usable.bottom = usable.top;
  int top = usable.top;
  if (paneB_ && paneB_->m_hWnd) {
    RetrievalView* view = paneB_->GetView();
    if (view && view->HasContent()) {
      RECT width = {0, 0, usable.right - usable.left, usable.bottom - usable.top};
      // The text wraps, so its height is measured at the width the pane is about to get.
      SIZE extent = view->GetExtent(&width);
      int h = extent.cy < 0 ? 0 : extent.cy;
      if (top + h > usable.bottom) h = usable.bottom - top;
      ::SetWindowPos(paneB_->m_hWnd, nullptr, usable.left, top, usable.right - usable.left, h,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      top += h;
    } else {
      ::ShowWindow(paneB_->m_hWnd, SW_HIDE);
    }
  }
  // The header band under pane B.
  int band = header_.BandHeight();
  // Pane B is served first; the band takes what is left and is hidden when that is nothing.
  if (top + band > usable.bottom) band = usable.bottom - top;
  RECT bandRect = MakeRect(usable.left, top, usable.right, top + band);
  header_.SetRect(bandRect);
  header_.SetVisible(band > 0);
  ::InvalidateRect(m_hWnd, &bandRect, FALSE);
  top += band;
  if (paneA_ && paneA_->m_hWnd)
    ::SetWindowPos(paneA_->m_hWnd, nullptr, usable.left, top, usable.right - usable.left, usable.bottom - top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  TextString caption;
  GetCaption(caption);
  if (CWnd* frame = GetParentFrame())
    ::SetWindowTextA(frame->m_hWnd, caption.Text());
}

void LibraryViewWindow::GetCaption(TextString& caption) {
  if (paneA_ && paneA_->GetView()) {
    ReferenceItem current;
    // A place without a name falls through to the collection's title, and a missing title to an
    // empty caption.
    if (paneA_->GetView()->GetCurrentReference(current) == kStatusOk && current.locationName.Length()) {
      caption.AssignText(current.locationName.Text());
      return;
    }
  }
  const ResourceString* title = source_ ? source_->GetTitle() : nullptr;
  caption.AssignText(title && title->Text() ? title->Text() : "");
}

void LibraryViewWindow::OnSize(UINT type, int cx, int cy) {
  TemplatePanel::OnSize(type, cx, cy);
  // Sizes that arrive before any button exists are skipped, as lastClient_ is first set when a
  // button is made.
  if (!buttons_.empty()) PlaceButtons(cx, cy);
  LayOut();
}

BOOL LibraryViewWindow::PreTranslateMessage(MSG* msg) {
  // The right button anywhere in the window: the panel's context menu.
  if (msg->message == WM_RBUTTONDOWN && msg->hwnd && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    // The point is relative to the child that was clicked, so it is mapped to this window. The
    // casts to short keep negative coordinates negative.
    POINT p = {short(LOWORD(msg->lParam)), short(HIWORD(msg->lParam))};
    ::MapWindowPoints(msg->hwnd, m_hWnd, &p, 1);
    ShowContextMenu(UINT(msg->wParam), CPoint(p.x, p.y));
    return TRUE;
  }
  // Keys are offered to pane A whichever child has the focus; one it does not use goes on to the
  // normal handling.
  if (msg->message == WM_KEYDOWN && paneA_ && paneA_->ScrollKey(static_cast<UINT>(msg->wParam))) return TRUE;
  return LibraryWindow::PreTranslateMessage(msg);
}

// The context menu's items take their commands' states, as the buttons do.
void LibraryViewWindow::OnInitMenuPopup(CMenu* menu, UINT, BOOL systemMenu) {
  if (!systemMenu) AfxUpdateMenuItems(menu, this, FALSE);
}

// Turns "$plan.bmp#12" into "plan.bmp": the marker is found at offset 5, and eight characters are
// copied from offset 1. Text without the leading dollar sign, or without a marker, is copied
// unchanged.
void LibraryViewWindow::CutMarkedText(const char* text, TextString& out) {
  out.AssignText(text ? text : "");
  if (!text || text[0] != '$') return;
  for (const char* marker : kMarkers) {
    const char* m = std::strstr(text + 1, marker);
    if (!m) continue;
    out.AssignBytes(text + 1, static_cast<size_t>(m + 4 - (text + 1)));
    return;
  }
}

LRESULT LibraryViewWindow::OnFollowLink(WPARAM, LPARAM lParam) {
  return FollowLink(reinterpret_cast<ResultEntry*>(lParam));
}

// Acts on a clicked link by its kind. The return value settles ownership: 1 means the entry was
// deleted here, 0 that it still belongs to the sender. Return, picture and worksheet links answer
// 0 even after they have been acted on.
LRESULT LibraryViewWindow::FollowLink(ResultEntry* entry) {
  if (!entry) return 0;
  int taken = 0;
  if (entry->kind == ResultEntry::kReference && entry->reference) {
    ShowReference(*entry->reference, 1, 1);
    taken = 1;
  } else if (entry->kind == ResultEntry::kPopupReference && entry->reference) {
    // Without a link host no popup appears, but the entry still counts as taken and is deleted.
    if (g_links) g_links->ShowPopup(this, *entry->reference, entry->rect);
    taken = 1;
  } else if (entry->kind == ResultEntry::kText && entry->text.Text()) {
    TextString text;
    CutMarkedText(entry->text.Text(), text);
    const char* t = text.Text() ? text.Text() : "";
    ResourceString returnLink;
    returnLink.Load(kStringReturnLink);
    // The return link is recognised by its whole text, which must equal the string resource
    // exactly.
    if (returnLink.Length() && std::strcmp(t, returnLink.Text()) == 0) {
      if (CWnd* main = AfxGetMainWnd()) ::SendMessageA(main->m_hWnd, WM_COMMAND, kCmdMainReturn, 0);
    } else if (EndsWith(t, kPictureEnding)) {
      if (IsPlainDataName(t) && g_links) g_links->ShowPicture((GetParentFrame() ? static_cast<CWnd*>(GetParentFrame()) : static_cast<CWnd*>(this)), t, entry->rect);
    } else if (EndsWith(t, kWorksheetEnding)) {
      // name@type.wks: the name goes to the tool window under its type.
      const char* at = std::strchr(t, '@');
      size_t n = std::strlen(t);
      if (at && at > t && at + 1 < t + n - 4) {
        TextString name, type;
        name.AssignBytes(t, static_cast<size_t>(at - t));
        type.AssignBytes(at + 1, static_cast<size_t>(t + n - 4 - (at + 1)));
        if (IsPlainDataName(name.Text()) && g_links) g_links->AddItem(name.Text(), type.Text());
      }
    } else if (t[0] == '*') {
      // The key lies between the star and the first closing bracket, so "*intro]more" looks up
      // "intro". The entry is taken even when the key is not found.
      const char* close = std::strchr(t + 1, ']');
      if (close && source_) {
        TextString key;
        key.AssignBytes(t + 1, static_cast<size_t>(close - (t + 1)));
        ReferenceItem place;
        if (source_->FindReference(place, reinterpret_cast<LONG>(key.Text())) == kStatusOk && g_links)
          g_links->ShowPopup(this, place, entry->rect);
        taken = 1;
      }
    }
  }
  if (!taken) return 0;
  // Deleted last, because the reference, rectangle and text used above belong to the entry.
  delete entry;
  return 1;
}

// The key is handed to the source as its address in a LONG, so the text must stay valid during the
// call. An unknown key returns the lookup's status and leaves the page as it is.
StatusCode LibraryViewWindow::ShowKey(const char* key) {
  if (!source_) return kStatusGeneralFailure;
  ReferenceItem place;
  StatusCode status = source_->FindReference(place, reinterpret_cast<LONG>(key));
  if (status != kStatusOk) return status;
  return ShowReference(place, 1, 1);
}

// The view supplies the neighbouring item, and ShowReference then makes the move, so the header,
// history and buttons follow. When there is no neighbour nothing changes.
void LibraryViewWindow::StepItem(int backward) {
  if (!paneA_ || !paneA_->GetView()) return;
  ReferenceItem next;
  if (paneA_->GetView()->StepItem(next, backward) == kStatusOk) ShowReference(next, 1, 1);
}

void LibraryViewWindow::OnNextItem() { StepItem(0); }
void LibraryViewWindow::OnPreviousItem() { StepItem(1); }
void LibraryViewWindow::OnNextHit() {
  // A hit is reached inside pane A without ShowReference, so the buttons have to be refreshed
  // separately.
  if (paneA_) paneA_->NextHit(0, 1);
  UpdateButtons();
}
void LibraryViewWindow::OnPreviousHit() {
  if (paneA_) paneA_->NextHit(1, 1);
  UpdateButtons();
}
void LibraryViewWindow::OnStartPlace() {
  WaitCursor wait;
  ShowKey(kStartPlaceKey);
}
// A library of the own-contents type shows its contents place; any other
// opens the contents library in the tool window. Where the program names no
// contents library, the library's own contents place serves.
void LibraryViewWindow::OnContents() {
  // FromHandlePermanent returns only the window object already attached to the handle, which is
  // what lets the cast find the host's real class. A parent that is not a tool host gives null.
  auto* host = dynamic_cast<LibraryToolHost*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
  uint16_t type = source_ ? uint16_t(source_->GetIndex()) : 0;
  if (host) type = host->NormalizeLibraryType(type);
  if (type != kTypeOwnContents && host && host->OpenContentsLibrary()) return;
  ResourceString key;
  key.Load(kStringContentsKey);
  if (key.Length()) ShowKey(key.Text());
}
void LibraryViewWindow::OnCopy() {
  if (paneA_ && paneA_->GetView()) paneA_->GetView()->CopySelection();
}
void LibraryViewWindow::OnMarks() {
  // The cast gives null when pane A is missing or of another class, and the command then does
  // nothing.
  auto* marked = dynamic_cast<LibraryMarkedTextWindow*>(paneA_);
  if (marked) marked->SetMarkFlag(!marked->GetMarkFlag(), 1);
}

void LibraryViewWindow::OnUpdateNextItem(CCmdUI* ui) {
  // This and the handlers below serve the menu items as well as the buttons. The argument matches
  // the step command's: 0 forward, 1 backward.
  ui->Enable(paneA_ && paneA_->GetView() && paneA_->GetView()->CanStepItem(0));
}
void LibraryViewWindow::OnUpdatePreviousItem(CCmdUI* ui) {
  ui->Enable(paneA_ && paneA_->GetView() && paneA_->GetView()->CanStepItem(1));
}
void LibraryViewWindow::OnUpdateNextHit(CCmdUI* ui) {
  ui->Enable(paneA_ && paneA_->GetView() && paneA_->GetView()->CanStepHit(0));
}
void LibraryViewWindow::OnUpdatePreviousHit(CCmdUI* ui) {
  ui->Enable(paneA_ && paneA_->GetView() && paneA_->GetView()->CanStepHit(1));
}
void LibraryViewWindow::OnUpdateCopy(CCmdUI* ui) {
  ui->Enable(paneA_ && paneA_->GetView() && paneA_->GetView()->HasSelection());
}
void LibraryViewWindow::OnUpdateMarks(CCmdUI* ui) {
  auto* marked = dynamic_cast<LibraryMarkedTextWindow*>(paneA_);
  HDC screen = ::GetDC(nullptr);
  // Bits per pixel times planes gives the colour depth: one bit on four planes is 4 and disables
  // the command, eight bits on one plane is 8 and enables it. Without a screen DC the depth counts
  // as 0.
  int bits = screen ? ::GetDeviceCaps(screen, BITSPIXEL) * ::GetDeviceCaps(screen, PLANES) : 0;
  if (screen) ::ReleaseDC(nullptr, screen);
  ui->Enable(marked && bits >= 8);
  ui->SetCheck(marked && marked->GetMarkFlag() ? 1 : 0);
}

// --- fixed header ---

BEGIN_MESSAGE_MAP(LibraryFixedHeaderWindow, LibraryViewWindow)
  ON_COMMAND(kCmdHomePlace, OnHomePlace)
  ON_UPDATE_COMMAND_UI(kCmdHomePlace, OnUpdateHomePlace)
END_MESSAGE_MAP()

StatusCode LibraryFixedHeaderWindow::ShowReference(const ReferenceItem& reference, int redraw, int) {
  WaitCursor wait;
  // Ignores the caller's bothPanes and passes 0, so pane B keeps its text. Links, item steps and
  // keys all come through this override.
  return LibraryViewWindow::ShowReference(reference, redraw, 0);
}

void LibraryFixedHeaderWindow::OnHomePlace() {
  ResourceString key;
  key.Load(kStringHomeKey);
  if (key.Length()) ShowKey(key.Text());
}

void LibraryFixedHeaderWindow::OnUpdateHomePlace(CCmdUI* ui) {
  ResourceString key;
  key.Load(kStringHomeKey);
  ReferenceItem home, current;
  // The command is disabled only when the home place was found and pane A is showing it. If any of
  // these steps fails, it stays enabled.
  if (key.Length() && source_ && paneA_ && paneA_->GetView() &&
      source_->FindReference(home, reinterpret_cast<LONG>(key.Text())) == kStatusOk &&
      paneA_->GetView()->GetCurrentReference(current) == kStatusOk && current.IsSameReference(home)) {
    ui->Enable(FALSE);
    return;
  }
  ui->Enable(TRUE);
}
