/*
 * Runs the workspace's two side panels: a strip of family buttons that turns clicks into commands,
 * and a monitor that shows one labelled value of the active return beside an animated picture. The
 * monitor is driven by a one-second timer and by change messages. Each read first checks whether
 * the active return is still the same, rebuilds the record sources if not, looks up the form
 * instance and formats the field's text; a change leads to new node texts and a new layout. The
 * tooltip is built on demand from a third record of the same library.
 */
#include "workspace/WorkspacePanels.h"

#include <commctrl.h>

#include <algorithm>
#include <new>
#include <vector>

#include "document/FormDocument.h"
#include "framework/App.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/ResourceForms.h"
#include "foundation/LinkedList.h"
#include "foundation/ResourceScope.h"
#include "kit/ButtonElement.h"
#include "kit/ShellHost.h"
#include "render/PageDrawing.h"
#include "resources/FormLibrary.h"
#include "resources/KeyedTables.h"
#include "workspace/WorkspacePanelRules.h"
#include "workspace/WorkspaceWindow.h"

namespace {

const uint16_t kPushFaces = 81, kPushStyles = 1505;
const COLORREF kMonitorText = PALETTERGB(255, 232, 72);
const char kLabelEnd[] = ":";
const int kEdgeGap = 7, kPartGap = 3;

MonitorActivitySource theActivitySource = nullptr;

// Strips blanks at both ends, not tabs or line ends. A null pointer or a text of blanks gives an
// empty string.
std::string Trim(const char* s) {
  std::string t = s != nullptr ? s : "";
  size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
}

// Measures with a temporary font. The old font is selected back before the temporary one is
// deleted, as GDI requires; without a device context the size is 0 by 0.
SIZE TextSize(HWND window, const LOGFONTA& font, const std::string& text) {
  SIZE size = {0, 0};
  HDC dc = ::GetDC(window);
  if (dc == nullptr) return size;
  HFONT f = ::CreateFontIndirectA(&font);
  HGDIOBJ old = ::SelectObject(dc, f != nullptr ? HGDIOBJ(f) : ::GetStockObject(DEFAULT_GUI_FONT));
  ::GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
  ::SelectObject(dc, old);
  if (f != nullptr) ::DeleteObject(f);
  ::ReleaseDC(window, dc);
  return size;
}

// The first character of a win.ini [intl] value (none when empty).
char IntlCharacter(const char* key, const char* fallback) {
  // Room for one character and the terminator: a longer setting such as "USD" is cut to its first
  // character.
  char text[2] = "";
  ::GetProfileStringA("intl", key, fallback, text, sizeof text);
  return text[0];
}

}  // namespace

void SetMonitorActivitySource(MonitorActivitySource source) { theActivitySource = source; }

// ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(WorkspaceItemPanel, MarkedItemWindow)

BEGIN_MESSAGE_MAP(WorkspaceItemPanel, MarkedItemWindow)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

WorkspaceItemPanel::WorkspaceItemPanel(WorkspaceWindow* window) : window_(window) {
  SetDocument(window != nullptr ? window->GetDocumentObject() : nullptr);
  SetNavigationContext(window != nullptr ? window->GetNavigationContext() : nullptr);
}

WorkspaceItemPanel::~WorkspaceItemPanel() {
  // The window is destroyed here, while the buttons and the panel's own message handlers still
  // exist, and not later in a base destructor.
  if (m_hWnd != nullptr) DestroyWindow();
}

uint16_t WorkspaceItemPanel::CommandOfButton(int button) {
  // The family commands in family order: the fifth family's command is the
  // sixth and the sixth family's the fifth.
  static const uint16_t kCommands[kButtonCount] = {21030, 21031, 21032, 21033, 21035, 21034, 21036};
  // Buttons count from 1: button 5 gives 21035, button 6 gives 21034, and 0 or 8 gives 0.
  return button >= 1 && button <= kButtonCount ? kCommands[button - 1] : 0;
}

int WorkspaceItemPanel::OnCreate(LPCREATESTRUCT cs) {
  if (PanelWindow::OnCreate(cs) == -1) return -1;
  HMODULE library = window_ != nullptr ? window_->GetResourceDll() : nullptr;
  ResourceScope scope(library);
  BitmapKey key(kPushFaces, library, kPushStyles, library);
  HFONT font = window_ != nullptr ? window_->GetScreenFont(WorkspaceWindow::kBodyFont) : nullptr;
  for (int i = 0; i < kButtonCount; ++i) {
    char caption[64] = "";
    ::LoadStringA(library, kCaptionFirst + i, caption, sizeof caption);
    // The pointer owns the button until it moves into buttons_, so an early return frees it. The
    // move keeps the object's address, so the pointer handed to AddItem stays valid.
    auto button = std::unique_ptr<ButtonElement>(new (std::nothrow) ButtonElement(key));
    if (button == nullptr) return -1;
    if (!button->Create(caption, WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), this, CommandOfButton(i + 1)))
      return -1;
    if (font != nullptr) button->SendMessage(WM_SETFONT, WPARAM(font), FALSE);
    AddItem(button.get(), CommandOfButton(i + 1));
    buttons_[i] = std::move(button);
  }
  COLORREF colour = window_ != nullptr && window_->GetStyle() != nullptr ? window_->GetStyle()->highlight
                                                                           : RGB(255, 232, 72);
  SetHighlight(1, 2, 0, 0, colour);
  // The buttons were created at a placeholder size of 10 by 10; this gives them their real places.
  PlaceButtons(cs->cx, cs->cy);
  return 0;
}

void WorkspaceItemPanel::PlaceButtons(int cx, int cy) {
  // Equal buttons across the strip, 4 pixels apart and 4 from its edges.
  const int gap = 4, n = kButtonCount;
  // The n + 1 gaps are taken off first: for a width of 732, (732 - 32) / 7 is 100, and the buttons
  // start at 4, 108, 212 and so on. The minimum of 8 keeps a very narrow strip from giving
  // negative sizes.
  const int width = std::max(8, (cx - gap * (n + 1)) / n);
  const int height = std::max(8, cy - 2 * gap);
  for (int i = 0; i < n; ++i) {
    // A size message can come while buttons are still missing, for instance when creation stopped
    // half way.
    if (buttons_[i] == nullptr || buttons_[i]->m_hWnd == nullptr) continue;
    ::SetWindowPos(buttons_[i]->m_hWnd, nullptr, gap + i * (width + gap), gap, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The current item is selected again now that its button may have moved.
  SelectItem(Current(), -1);
}

void WorkspaceItemPanel::OnSize(UINT type, int cx, int cy) {
  PanelWindow::OnSize(type, cx, cy);
  PlaceButtons(cx, cy);
}

BOOL WorkspaceItemPanel::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  COLORREF back = window_ != nullptr && window_->GetStyle() != nullptr ? window_->GetStyle()->bandBackground
                                                                         : RGB(16, 57, 148);
  HBRUSH brush = ::CreateSolidBrush(back);
  ::FillRect(dc->m_hDC, &client, brush);
  ::DeleteObject(brush);
  // Nonzero tells Windows that the background is done.
  return TRUE;
}

StatusCode WorkspaceItemPanel::Highlight(uint16_t code) {
  StatusCode status = SelectByModule(code);
  // A code that cannot be selected takes the mark off, so the button of the previous screen does
  // not stay highlighted.
  if (status != 0) SelectItem(-1, -1);
  return status;
}

BOOL WorkspaceItemPanel::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A button's click is the family command, sent where the menu's goes: to
  // the main window (the workspace without one).
  if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
    CWnd* target = AfxGetMainWnd();
    if (target == nullptr || target->m_hWnd == nullptr) target = window_;
    // Posted, so the command runs after the button has finished its click. The control handle is
    // dropped: with an lParam of 0 the message looks like a menu command.
    if (target != nullptr && target->m_hWnd != nullptr) target->PostMessage(WM_COMMAND, MAKEWPARAM(LOWORD(wParam), 0), 0);
    return TRUE;
  }
  return MarkedItemWindow::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------------------

struct WorkspaceMonitorPanel::Sources {
  // All three records read from one library, so they are made and dropped together whenever the
  // active return changes.
  explicit Sources(FormLibrary* library) : main(library), second(library), tips(library) {}
  FormPairResource4205 main;
  FormPairResource4200 second;
  FormPairResource4220 tips;
};

IMPLEMENT_DYNAMIC(WorkspaceMonitorPanel, PanelWindow)

BEGIN_MESSAGE_MAP(WorkspaceMonitorPanel, PanelWindow)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_LBUTTONUP()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(kMsgReturnChanged, OnReturnChanged)
  ON_MESSAGE(kMsgInstanceChanged, OnInstanceChanged)
END_MESSAGE_MAP()

WorkspaceMonitorPanel::WorkspaceMonitorPanel(WorkspaceWindow* window) : window_(window) {
  SetDocument(window != nullptr ? window->GetDocumentObject() : nullptr);
  Root().AddChild(&picture_);
  Root().AddChild(&labelNode_);
  Root().AddChild(&valueNode_);
}

WorkspaceMonitorPanel::~WorkspaceMonitorPanel() {
  if (m_hWnd != nullptr) DestroyWindow();
  DropSources();
  // The nodes are members of the panel, not heap objects, so they leave the tree before they are
  // destroyed.
  Root().RemoveChild(valueNode_.GetNumber());
  Root().RemoveChild(labelNode_.GetNumber());
  Root().RemoveChild(picture_.GetNumber());
}

int WorkspaceMonitorPanel::OnCreate(LPCREATESTRUCT cs) {
  if (PanelWindow::OnCreate(cs) == -1) return -1;
  // Sets up the sources that SetSource and UpdateText read further down.
  CheckReturn();
  GetShellHost().RegisterWindow(this);
  symbol_ = IntlCharacter("sCurrency", "$");
  // The default is empty, which gives '\0', and MonitorShownText then cuts nothing.
  endMark_ = IntlCharacter("sPositiveSign", "");
  HMODULE library = window_ != nullptr ? window_->GetResourceDll() : nullptr;
  picture_.SetKey(BitmapKey(kPicture, library, kPictureStyles, library));
  // A count of 0 leaves the picture without a cell and keeps StartAnimation from doing anything.
  frameCount_ = picture_.GetKey().CountCells(kFrameCell);
  frame_ = 0;
  if (frameCount_ > 0) picture_.ShowCell(kFrameCell, 1);
  picture_.SizeToPicture();
  HFONT font = window_ != nullptr ? window_->GetScreenFont(WorkspaceWindow::kBodyFont) : nullptr;
  // font_ is both the font the nodes draw with and the one Layout measures with, so it must be
  // filled in either way; a missing or unreadable screen font falls back to the system's GUI font.
  if (font == nullptr || ::GetObjectA(font, sizeof font_, &font_) == 0)
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font_, &font_);
  for (TextElement* node : {&labelNode_, &valueNode_}) {
    node->Style().SetFont(font_);
    node->Style().SetMode(1);
    node->Style().SetDrawFlags(DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  }
  ApplyColours();
  CreateTip();
  // Sets the label from the main record first; UpdateText then reads the value and switches to the
  // second record if the main one gave none.
  SetSource(1, 0);
  UpdateText(0);
  SetTimer(kTickTimer, 1000, nullptr);
  return 0;
}

void WorkspaceMonitorPanel::OnDestroy() {
  // Stopping the animation timer when it is not running has no effect, so no test is needed.
  KillTimer(kTickTimer);
  KillTimer(kAnimationTimer);
  GetShellHost().UnregisterWindow(this);
  if (tip_ != nullptr) ::DestroyWindow(tip_);
  tip_ = nullptr;
  PanelWindow::OnDestroy();
}

void WorkspaceMonitorPanel::ApplyColours() {
  COLORREF back = window_ != nullptr && window_->GetStyle() != nullptr ? window_->GetStyle()->bandBackground
                                                                         : RGB(16, 57, 148);
  labelNode_.Style().SetColourPair(kMonitorText, back);
  valueNode_.Style().SetColourPair(kMonitorText, back);
}

BOOL WorkspaceMonitorPanel::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  // The nodes' own background colour, so the text areas do not stand out from the panel.
  // ApplyColours has to run before the first paint for this.
  HBRUSH brush = ::CreateSolidBrush(labelNode_.Style().GetSecondColour());
  ::FillRect(dc->m_hDC, &client, brush);
  ::DeleteObject(brush);
  return TRUE;
}

void WorkspaceMonitorPanel::DropSources() {
  sources_.reset();
  // The instance was found through these sources and goes with them.
  instance_ = nullptr;
}

FormLibrary* WorkspaceMonitorPanel::LibraryOf(FormDocument* ret) const {
  // The library may be of another kind than LibraryForms; the cast then gives null and the panel
  // runs without sources.
  auto* forms = ret != nullptr ? dynamic_cast<LibraryForms*>(ret->GetFormLibrary()) : nullptr;
  return forms != nullptr ? forms->Library() : nullptr;
}

int WorkspaceMonitorPanel::CheckReturn() {
  FormDocument* active = window_ != nullptr ? window_->GetFormDocument() : nullptr;
  // Without checked_, a first call with no active return would look unchanged, because watched_ is
  // null as well. The old pointer is compared and not followed, since its return may be closed by
  // now.
  if (checked_ && active == watched_) return 0;
  DropSources();
  checked_ = true;
  watched_ = active;
  if (FormLibrary* library = LibraryOf(active)) sources_.reset(new (std::nothrow) Sources(library));
  FindInstance();
  return 1;
}

StatusCode WorkspaceMonitorPanel::FindInstance() {
  instance_ = nullptr;
  // Callers here ignore the status and test instance_ instead. A status of 0 does not promise an
  // instance: the names may be readable while the return has no such copy.
  if (sources_ == nullptr || watched_ == nullptr) return 10250;
  NameKey form, field;
  StatusCode first = sources_->main.GetFirstName(form);
  StatusCode second = sources_->second.GetSecondName(field);
  // The main record's form is preferred. The second record's form is used when the main one cannot
  // be read or is blank.
  if (first != 0 || form == NameKey()) {
    if (sources_->second.GetFirstName(form) != 0) return second != 0 ? second : 10250;
  }
  instance_ = watched_->FindInstance(form, 0);
  return 0;
}

bool WorkspaceMonitorPanel::FieldText(const NameKey& form, const NameKey& field, std::string& out) const {
  out.clear();
  FormInstance* instance = watched_ != nullptr ? watched_->FindInstance(form, 0) : nullptr;
  const FormShape* shape = instance != nullptr ? instance->GetDefinition() : nullptr;
  // Field number 0 means not found, and a blank field name is treated the same way.
  const uint16_t f = shape != nullptr && field != NameKey() ? shape->FindField(field) : 0;
  if (f == 0) return false;
  TextString text;
  uint16_t attrWord = 0;
  uint8_t attrByte = 0;
  // True means that the field could be read, even if its text is empty; on false, out is empty.
  if (GetFieldTextSource().CellText(instance, f, 0, text, attrWord, attrByte) != 0) return false;
  out = Trim(text.Text());
  return true;
}

StatusCode WorkspaceMonitorPanel::ReadValue(std::string& text, int& mainFlag) {
  text.clear();
  mainFlag = 1;
  // The active return first (a closed one is never read), then the
  // instance, looked up on every read: a removed copy is never used.
  if (CheckReturn()) SetSource(1, 0);
  FindInstance();
  // Without an instance the filler text is the value, and mainFlag stays 1.
  if (instance_ == nullptr) {
    text = FillerText();
    return 0;
  }
  NameKey form, field;
  // A main field that is readable but empty ends the search here, so an empty value does not fall
  // through to the second record.
  if (sources_->main.GetFirstName(form) == 0 && sources_->main.GetSecondName(field) == 0 &&
      FieldText(form, field, text))
    return 0;
  // From here on the flag is 0, also when the second record fails too and the value ends up empty.
  mainFlag = 0;
  if (sources_->second.GetFirstName(form) == 0 && sources_->second.GetSecondName(field) == 0 &&
      FieldText(form, field, text))
    return 0;
  text.clear();
  return 0;
}

void WorkspaceMonitorPanel::SetSource(int mainFlag, int redraw) {
  TextString text;
  label_.clear();
  if (sources_ != nullptr) {
    // Both records are reached through their common base, so one GetText call serves either.
    FormPairResource& record =
        mainFlag ? static_cast<FormPairResource&>(sources_->main) : static_cast<FormPairResource&>(sources_->second);
    if (record.GetText(text) == 0) label_ = Trim(text.Text());
  }
  if (label_.empty()) {
    // Without a label the flag is forced to 0, whichever record was asked for.
    mainFlag = 0;
  } else {
    label_ += kLabelEnd;
  }
  mainFlag_ = mainFlag;
  labelNode_.Style().SetText(label_.c_str());
  Layout();
  if (redraw && m_hWnd != nullptr) Invalidate();
}

// Returns 1 when the shown text was rebuilt and 0 when nothing changed, which spares the panel a
// layout and repaint on quiet ticks.
int WorkspaceMonitorPanel::UpdateText(int redraw) {
  std::string value;
  int mainFlag = 1;
  ReadValue(value, mainFlag);
  // shown_ is empty until the first update, so that one goes through even when the value is empty
  // too.
  if (value == last_ && mainFlag == mainFlag_ && !shown_.empty()) return 0;
  bool emptiness = value.empty() != last_.empty();
  bool flagChanged = mainFlag != mainFlag_;
  last_ = value;
  // The label is read again only when the record changes or when the value turns from empty to
  // filled or back.
  if (flagChanged || emptiness) SetSource(mainFlag, 0);
  // SetSource may have forced the flag to 0 for want of a label. Storing the flag as read keeps
  // the next tick from seeing a change that is not there.
  mainFlag_ = mainFlag;
  // With '$' and '+', a value of "1200+" shows as "$1200". An empty value gets no symbol and shows
  // as one blank.
  shown_ = MonitorShownText(value, value.empty() ? '\0' : symbol_, endMark_);
  // The filler is shown as it is, without symbol or cut.
  if (value == FillerText()) shown_ = value;
  valueNode_.Style().SetText(shown_.c_str());
  // The window text says what the panel shows (for accessibility tools).
  if (m_hWnd != nullptr) ::SetWindowTextA(m_hWnd, (label_.empty() ? shown_ : label_ + " " + shown_).c_str());
  Layout();
  if (redraw && m_hWnd != nullptr) Invalidate();
  return 1;
}

void WorkspaceMonitorPanel::Layout() {
  // The texts can be set before the window exists; the first layout with a window then places
  // them.
  if (m_hWnd == nullptr || window_ == nullptr) return;
  CRect area = window_->GetFirstAreaRect();
  if (area.IsRectEmpty()) return;
  // In a workspace narrower than its template the panel keeps to its right edge.
  if (window_->m_hWnd != nullptr) {
    CRect client;
    window_->GetClientRect(&client);
    if (client.right > 0 && client.right < area.right) area.right = client.right;
  }
  SIZE value = TextSize(m_hWnd, font_, shown_);
  SIZE label = TextSize(m_hWnd, font_, label_);
  SIZE picture = picture_.PictureSize();
  // Picture, label and value side by side: widths 20, 60 and 40 give 20 + 3 + 60 + 3 + 40 = 126.
  // With the area's right edge at 800 the panel starts at 800 - 7 - 126 = 667, so it grows to the
  // left as the value gets longer.
  const int width = picture.cx + kPartGap + label.cx + kPartGap + value.cx;
  const int height = area.Height();
  // A part taller than the area starts at 0 instead of above the panel.
  auto centred = [height](int h) { return std::max(0, (height - h) / 2); };
  picture_.SetRect(CRect(0, centred(picture.cy), picture.cx, centred(picture.cy) + picture.cy));
  int x = picture.cx + kPartGap;
  labelNode_.SetRect(CRect(x, centred(label.cy), x + label.cx, centred(label.cy) + label.cy));
  x += label.cx + kPartGap;
  valueNode_.SetRect(CRect(x, centred(value.cy), x + value.cx, centred(value.cy) + value.cy));
  ::SetWindowPos(m_hWnd, nullptr, area.right - kEdgeGap - width, area.top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void WorkspaceMonitorPanel::ShowFrame(int frame) {
  frame_ = frame;
  // Frame 0 stands for a picture without cells, so no cell is chosen.
  if (frame_ > 0) picture_.ShowCell(kFrameCell, frame_);
  if (m_hWnd != nullptr) Invalidate(FALSE);
}

void WorkspaceMonitorPanel::StartAnimation() {
  // A second start while running is ignored.
  if (animating_ || frameCount_ <= 0) return;
  animating_ = 1;
  if (m_hWnd != nullptr) SetTimer(kAnimationTimer, 75, nullptr);
}

void WorkspaceMonitorPanel::StopAnimation() {
  if (!animating_) return;
  animating_ = 0;
  if (m_hWnd != nullptr) KillTimer(kAnimationTimer);
  // Back to the first cell, so the picture does not rest in the middle of its movement.
  ShowFrame(frameCount_ > 0 ? 1 : 0);
}

void WorkspaceMonitorPanel::OnTick() {
  // The value is read each second (a field edit shows once its
  // recalculation is in); each read checks the return first.
  UpdateText(1);
  // Without a source the activity counts as 0. The animation starts above the threshold but stops
  // only at 0, so activity hovering around the threshold does not make it flicker on and off.
  const uint32_t activity = theActivitySource != nullptr ? theActivitySource() : 0;
  if (!animating_ && activity > kBusyThreshold) {
    StartAnimation();
  } else if (animating_ && activity == 0) {
    StopAnimation();
  }
}

void WorkspaceMonitorPanel::OnTimer(UINT_PTR id) {
  if (id == kAnimationTimer) {
    ShowFrame(MonitorNextFrame(frame_, frameCount_));
  } else if (id == kTickTimer) {
    OnTick();
  } else {
    PanelWindow::OnTimer(id);
  }
}

LRESULT WorkspaceMonitorPanel::OnReturnChanged(WPARAM, LPARAM) {
  // A new return brings new sources, so the label is read again before the value is compared.
  if (CheckReturn()) SetSource(1, 0);
  UpdateText(1);
  return 0;
}

LRESULT WorkspaceMonitorPanel::OnInstanceChanged(WPARAM, LPARAM lParam) {
  // A changed or removed copy: the next read looks the instance up again.
  if (lParam == 0 || reinterpret_cast<FormInstance*>(lParam) == instance_) {
    instance_ = nullptr;
    UpdateText(1);
  }
  return 0;
}

void WorkspaceMonitorPanel::OnLButtonUp(UINT, CPoint) {
  CWnd* main = AfxGetMainWnd();
  if (main != nullptr && main->m_hWnd != nullptr) main->PostMessage(WM_COMMAND, kCmdShowMainForm, 0);
}

// Builds one line per labelled row of the tips record, with labels on the left and values pushed
// right. Without sources or usable rows the tip is the text from the resource library.
std::string WorkspaceMonitorPanel::BuildTip() {
  CheckReturn();
  std::string fallback;
  {
    char text[256] = "";
    ::LoadStringA(window_ != nullptr ? window_->GetResourceDll() : nullptr, kTipText, text, sizeof text);
    fallback = text;
  }
  if (sources_ == nullptr) return fallback;
  LinkedList rows;
  ReadFormPairRows(sources_->tips, rows);
  std::vector<FormPairItem*> items;
  LinkedListIterator it(&rows);
  // The rows go into a vector because they are walked three times: to find the longest label, to
  // build the lines and to free the items.
  for (void* p = it.First(); p != nullptr; p = it.Next()) items.push_back(static_cast<FormPairItem*>(p));
  size_t longest = 0;
  for (FormPairItem* item : items) longest = std::max(longest, Trim(item->text.Text()).size());
  std::string tip;
  for (FormPairItem* item : items) {
    const std::string label = Trim(item->text.Text());
    if (label.empty()) continue;
    std::string value;
    // A field that cannot be read still gets its line, with a blank for the value.
    if (!FieldText(item->firstName, item->secondName, value)) value.clear();
    std::string shown = MonitorShownText(value, value.empty() ? '\0' : symbol_, endMark_);
    // The longest label plus 9 columns: with a longest label of 10 the width is 19, so "Total" and
    // "$250" get 10 blanks between them. The columns line up exactly only in a fixed-pitch font.
    const size_t width = longest + 9;
    std::string line = label;
    // The test also guards the subtraction: the sizes are unsigned, and a line already too wide
    // would otherwise ask for a huge number of blanks.
    if (line.size() + shown.size() < width) line.append(width - line.size() - shown.size(), ' ');
    if (!tip.empty()) tip += '\n';
    tip += line + shown;
  }
  // The items belong to this method once they are read, so a return added between the reading and
  // this loop would leak them.
  for (FormPairItem* item : items) delete item;
  return tip.empty() ? fallback : tip;
}

// Makes a tooltip that covers the whole panel and asks for its text when it is about to show.
// Setting a maximum width is also what makes the control honour the line breaks in the text.
void WorkspaceMonitorPanel::CreateTip() {
  ::InitCommonControls();
  tip_ = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                           ::GetModuleHandleA(nullptr), nullptr);
  if (tip_ == nullptr) return;
  TOOLINFOA info = {};
  // The shorter structure size is accepted by older and newer versions of the common controls; an
  // older one refuses a size it does not know, and the tool would not be added.
  info.cbSize = TTTOOLINFOA_V1_SIZE;
  // The tool is identified by its window handle, and the control subclasses that window to see the
  // mouse, so the panel does not relay mouse messages.
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = m_hWnd;
  info.uId = UINT_PTR(m_hWnd);
  // The text is not stored in the control; it is requested through TTN_GETDISPINFO, which OnNotify
  // answers with current values.
  info.lpszText = LPSTR_TEXTCALLBACKA;
  ::SendMessageA(tip_, TTM_ADDTOOLA, 0, LPARAM(&info));
  ::SendMessageA(tip_, TTM_SETMAXTIPWIDTH, 0, 600);
}

BOOL WorkspaceMonitorPanel::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header == nullptr || header->hwndFrom != tip_ || header->code != TTN_GETDISPINFOA)
    return PanelWindow::OnNotify(wParam, lParam, result);
  auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
  // Kept in a member because the control receives a pointer and reads it after this method has
  // returned; a local string would be gone by then.
  tipText_ = BuildTip();
  info->lpszText = const_cast<char*>(tipText_.c_str());
  if (result != nullptr) *result = 0;
  return TRUE;
}
