/*
 * Shows an owner's entries in a list box under a caption that counts them. CreateItem turns
 * template items into the list, the caption and the icon; OnCreate then records the list's margins
 * and does the first Refresh. Refresh is the path the data takes: the selection is checked, the
 * owner rebuilds, then caption, list and frame title follow. OnSize uses the recorded margins and
 * moves no control without them. Clicks, refills and opening an entry share selection_, where -1
 * means none.
 */
#include "workspace/ListPanel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/App.h"
#include "framework/Gdi.h"
#include "kit/ShellHost.h"
#include "workspace/ListPrintJob.h"

IMPLEMENT_DYNAMIC(ListPanel, TemplatePanel)

BEGIN_MESSAGE_MAP(ListPanel, TemplatePanel)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_LBN_SELCHANGE(kListPanelList, OnSelectionChange)
  ON_LBN_DBLCLK(kListPanelList, OnOpenEntry)
  ON_COMMAND(kCmdListOpen, OnOpenEntry)
  ON_COMMAND(kCmdListDock, OnToggleDock)
  ON_COMMAND(kCmdListPrint, OnPrint)
  ON_COMMAND(kCmdListHelp, OnHelp)
  ON_COMMAND(kCmdListClose, OnCloseCommand)
  ON_MESSAGE(kMsgListChanged, OnListChanged)
END_MESSAGE_MAP()

StatusCode ListPanel::PrintList() {
  // Having no list window counts as success: nothing is printed and 0 comes back.
  if (list_ == nullptr || list_->m_hWnd == nullptr) return 0;
  ListPrintJob job(list_->m_hWnd, kStringListHeading, 8005, 8000, 6);
  TextString title;
  GetTitle(title);
  return job.Print(title.Text() != nullptr ? title.Text() : "", this);
}

void ListPanel::OnPrint() { PrintList(); }

void ListPanel::OnHelp() { GetShellHost().ShowHelpTopic(kListPanelHelpTopic); }

// Works in two passes: the first checks the format, the second rewrites its placeholder to %ld to
// match the long argument. "%d of 5%%" becomes "%ld of 5%%", and 12 then prints as "12 of 5%".
bool FormatOneNumber(const char* format, long number, char* out, size_t size) {
  if (format == nullptr || out == nullptr || size == 0) return false;
  int placeholders = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    // A flag or width, as in %5d, is refused, and so is a lone % at the end, where p[1] is the
    // terminator.
    if (p[1] != 'd' && p[1] != 'u' && p[1] != 'i') return false;
    ++placeholders;
    ++p;
  }
  if (placeholders != 1) return false;
  // The one placeholder takes a long whatever its letter.
  std::string safe;
  for (const char* p = format; *p != '\0'; ++p) {
    safe += *p;
    if (*p == '%' && p[1] == '%') {
      safe += *++p;
    } else if (*p == '%') {
      safe += 'l';
      safe += 'd';
      ++p;
    }
  }
  snprintf(out, size, safe.c_str(), number);
  return true;
}

void ListCountText(HMODULE module, int count, char* out, size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  UINT id = count == 0 ? kStringNoEntries : count == 1 ? kStringOneEntry : kStringEntryCount;
  // Starts empty so that after a failed load there is no placeholder to find, and a count above
  // one is shown bare.
  char text[256] = "";
  ::LoadStringA(module, id, text, sizeof text);
  // Going through "%s" keeps a percent sign in the zero and one texts literal.
  if (id != kStringEntryCount) {
    snprintf(out, size, "%s", text);
  } else if (!FormatOneNumber(text, count, out, size)) {
    snprintf(out, size, "%d", count);
  }
}

ListPanel::ListPanel(StatusCode* status, ListPanel** backPointer, CWnd* parent, ListPanelOwner* owner, uint32_t value,
                     uint16_t templateId)
    : TemplatePanel(parent, value, templateId, nullptr, 0, 1), owner_(owner), back_(backPointer) {
  if ((status == nullptr || *status == 0) && back_ != nullptr) *back_ = this;
}

ListPanel::~ListPanel() {
  // Cleared only while it still points here, so a pointer since set to another panel survives.
  if (back_ != nullptr && *back_ == this) *back_ = nullptr;
  if (m_hWnd != nullptr) DestroyWindow();
  listOwned_.reset();
  list_ = nullptr;
  mainRecord_.reset();
  if (icon_ != nullptr) ::DestroyIcon(icon_);
  caption_.reset();
  // The font goes last, after the caption that was given it has been destroyed.
  if (captionFont_ != nullptr) ::DeleteObject(captionFont_);
}

int ListPanel::CreateItem(const TemplateItem& item) {
  switch (item.id) {
    case kListPanelList: {
      ListControl* list = CreateListControl(item);
      if (list == nullptr) return 0;
      if (GetPanelFont() != nullptr) list->SendMessage(WM_SETFONT, WPARAM(GetPanelFont()), FALSE);
      Register(item, list);
      return 1;
    }
    case kListPanelCaption: {
      auto caption = std::make_unique<ControlWindow>(nullptr, 0);
      if (!caption->Create(this, item.style, item.Rect(), item.id, item.text.Text())) return 0;
      Register(item, caption.get());
      caption_ = std::move(caption);
      return 1;
    }
    // The icon gets no window: its place is kept here and OnPaint draws it. A failed load still
    // returns 1, and OnPaint then draws nothing.
    case kListPanelIcon:
      icon_ = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(kListPanelIconId));
      iconAt_ = {int16_t(item.x), int16_t(item.y)};
      return 1;
    default:
      return TemplatePanel::CreateItem(item);
  }
}

ListControl* ListPanel::CreateListControl(const TemplateItem& item) {
  CWnd* main = AfxGetMainWnd();
  auto list = std::make_unique<ListControl>(kListPanelTitle, 0, main, 1);
  if (!list->Create(item.style | WS_CHILD, item.Rect(), this, item.id)) return nullptr;
  listOwned_ = std::move(list);
  list_ = listOwned_.get();
  return list_;
}

StatusCode ListPanel::MakeMainLayoutRecord() {
  if (list_ == nullptr || list_->m_hWnd == nullptr) return 10250;
  CRect r;
  list_->GetWindowRect(&r);
  // GetWindowRect gives screen coordinates, while the record's margins must be relative to the
  // panel's client area.
  ScreenToClient(&r);
  mainRecord_ = std::make_unique<LayoutRecord>(list_->m_hWnd, kListPanelList, r, GetTemplateRect());
  LayoutStep();
  return 0;
}

int ListPanel::OnCreate(LPCREATESTRUCT cs) {
  int status = TemplatePanel::OnCreate(cs);
  if (status == -1) return -1;
  MakeMainLayoutRecord();
  if (caption_ != nullptr && caption_->m_hWnd != nullptr) {
    CRect r;
    caption_->GetClientRect(&r);
    LOGFONTA lf = {};
    // The height is 11/30 of the caption's, so a caption 60 pixels high gets a font height of 22.
    lf.lfHeight = r.Height() * 11 / 30;
    lf.lfWeight = 699;
    ::LoadStringA(AfxGetResourceHandle(), kStringCaptionFace, lf.lfFaceName, LF_FACESIZE);
    captionFont_ = ::CreateFontIndirectA(&lf);
    caption_->Setup(0, captionFont_, RGB(0, 0, 0), RGB(255, 255, 255), DT_WORDBREAK);
    caption_->SendMessage(WM_SETFONT, WPARAM(captionFont_), FALSE);
  }
  Refresh();
  UpdateFrameTitle();
  return status;
}

StatusCode ListPanel::Refresh() {
  if (owner_ == nullptr) return 0;
  // A stale index is dropped before Rebuild, because FillList later selects whatever selection_
  // holds. If Rebuild fails, the old lines and caption stay on screen.
  if (!owner_->IsEntryCurrent(selection_)) selection_ = -1;
  StatusCode status = owner_->Rebuild();
  if (status != 0) return status;
  UpdateStatusText();
  status = FillList();
  UpdateFrameTitle();
  return status;
}

StatusCode ListPanel::FillList() {
  if (list_ == nullptr || list_->m_hWnd == nullptr || owner_ == nullptr) return 0;
  list_->SendMessage(WM_SETREDRAW, FALSE, 0);
  list_->SendMessage(LB_RESETCONTENT, 0, 0);
  StatusCode status = 0;
  int count = owner_->GetEntryCount();
  for (int i = 0; i < count; ++i) {
    TextString text;
    owner_->GetEntryText(i, text);
    // A negative result is taken as lack of memory. The loop breaks instead of returning, so that
    // redrawing is switched on again below; the lines already added stay.
    if (list_->AddLine(text.Text(), 0) < 0) {
      status = kStatusNoMemory;
      break;
    }
  }
  list_->SendMessage(WM_SETREDRAW, TRUE, 0);
  list_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  if (status != 0) return status;
  // A selection_ of -1 clears the list box's selection.
  if (count > 0) list_->SendMessage(LB_SETCURSEL, WPARAM(selection_), 0);
  return 0;
}

StatusCode ListPanel::UpdateStatusText() {
  if (caption_ == nullptr || caption_->m_hWnd == nullptr || owner_ == nullptr) return 0;
  char text[256];
  ListCountText(AfxGetResourceHandle(), owner_->GetEntryCount(), text, sizeof text);
  caption_->SetWindowText(text);
  caption_->Invalidate();
  return 0;
}

void ListPanel::UpdateFrameTitle() {
  if (m_hWnd == nullptr) return;
  CWnd* main = AfxGetMainWnd();
  if (main != nullptr) UpdateDialogControls(this, TRUE);
  // Only a floating panel has a frame of its own to title.
  if (IsDocked()) return;
  CWnd* frame = GetParent();
  if (frame == nullptr || frame->m_hWnd == nullptr || (frame->GetStyle() & WS_CAPTION) == 0) return;
  TextString title;
  GetTitle(title);
  frame->SetWindowText(title.Text());
}

void ListPanel::OnSize(UINT nType, int cx, int cy) {
  TemplatePanel::OnSize(nType, cx, cy);
  CWnd* frame = GetParent();
  if (frame != nullptr && frame->m_hWnd != nullptr && frame->IsIconic()) return;
  if (list_ == nullptr || mainRecord_ == nullptr || cx <= 0 || cy <= 0) return;
  CRect listRect;
  list_->GetWindowRect(&listRect);
  ScreenToClient(&listRect);
  for (const LayoutRecord& r : LayoutRecords()) {
    // The list itself is moved last, after the controls around it, and the icon place has no
    // window to move.
    if (r.hwnd == list_->m_hWnd || r.id == kListPanelIcon || !::IsWindow(r.hwnd)) continue;
    CRect now;
    ::GetWindowRect(r.hwnd, &now);
    ScreenToClient(&now);
    if (r.id == kListPanelCaption) {
      ::MoveWindow(r.hwnd, now.left, now.top, std::max(0, cx - r.left - r.right), now.Height(), TRUE);
      continue;
    }
    // Keeps the distance to the right edge: with cx 300, a right margin of 10 and a width of 60, x
    // is 230.
    int x = cx - r.right - now.Width();
    // Compares with the list's recorded bottom edge. For a list at top 40 and 200 high, a control
    // at 100 keeps its top; one at 250 follows the bottom, so cy 400, margin 12 and height 24 give
    // 364.
    int y = r.top < mainRecord_->top + mainRecord_->height ? r.top : cy - r.bottom - now.Height();
    ::MoveWindow(r.hwnd, x, y, now.Width(), now.Height(), TRUE);
  }
  const LayoutRecord& m = *mainRecord_;
  list_->MoveWindow(listRect.left, listRect.top, std::max(0, cx - m.left - m.right),
                    std::max(0, cy - m.top - m.bottom), TRUE);
  // Refills from the owner's present entries without asking it to rebuild.
  FillList();
}

void ListPanel::OnPaint() {
  // Built even when there is no icon, because it validates the update region; otherwise WM_PAINT
  // would keep coming.
  CPaintDC dc(this);
  if (icon_ != nullptr) ::DrawIcon(dc.m_hDC, iconAt_.x, iconAt_.y, icon_);
}

void ListPanel::OnSelectionChange() {
  // With nothing selected the list box answers LB_ERR, which is -1 and so matches the value for no
  // selection.
  if (list_ != nullptr) selection_ = int(list_->SendMessage(LB_GETCURSEL, 0, 0));
  CWnd* main = AfxGetMainWnd();
  if (main != nullptr) UpdateDialogControls(main, TRUE);
}

void ListPanel::OnOpenEntry() {
  if (owner_ != nullptr) owner_->OpenEntry(selection_);
}

void ListPanel::OnToggleDock() { ToggleDock(0x2800); }

void ListPanel::OnCloseCommand() {
  CWnd* parent = GetParent();
  // Destroying the parent takes this child window with it, so nothing of the panel is used
  // afterwards.
  if (parent != nullptr) parent->DestroyWindow();
}

LRESULT ListPanel::OnListChanged(WPARAM wParam, LPARAM) {
  if (LOWORD(wParam) != 0) Refresh();
  return 0;
}
