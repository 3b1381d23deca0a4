// The tool window's frame, its selector bar and the saved-references dialog.
#include <algorithm>
#include <string>

#include "framework/App.h"
#include "kit/ListControl.h"
#include "reference/ItemListWindow.h"
#include "render/ResourceString.h"

// ToolFrameWindow

BEGIN_MESSAGE_MAP(ToolFrameWindow, PanelToolFrame)
  ON_COMMAND(kCmdCloseTool, OnCloseTool)
  ON_WM_GETMINMAXINFO()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

RECT& ToolFrameWindow::RememberedRect() {
  // One rectangle shared by all frames for the life of the process. Empty means that no place is
  // remembered, and CreateFrameWindow then works one out.
  static RECT rect = {0, 0, 0, 0};
  return rect;
}

POINT ToolFrameWindow::FirstOffset(int screenWidth) {
  return screenWidth > 699 ? POINT{100, 100} : POINT{50, 10};
}

BOOL ToolFrameWindow::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  return PanelToolFrame::PreCreateWindow(cs);
}

BOOL ToolFrameWindow::CreateFrameWindow(const char* title, CWnd* owner) {
  SetResourceId(kFrameItemList);
  if (!PanelToolFrame::CreateFrameWindow(title, owner)) return FALSE;
  RECT r = RememberedRect();
  if (::IsRectEmpty(&r)) {
    SIZE size = {560, 420};
    if (ItemListWindow* list = dynamic_cast<ItemListWindow*>(GetPanel())) {
      CRect t = list->GetTemplateRect();
      // The template's size is taken as the client area, so the frame's borders, caption and menu
      // bar are added around it. Without a usable template the whole window is 560 by 420.
      if (t.Width() > 0 && t.Height() > 0) {
        RECT rr = {0, 0, t.Width(), t.Height()};
        ::AdjustWindowRectEx(&rr, DWORD(::GetWindowLongA(m_hWnd, GWL_STYLE)), TRUE,
                             DWORD(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)));
        // The adjusted rectangle grows to the left of and above 0, so its size has to come from
        // differences, not from right and bottom alone.
        size = SIZE{rr.right - rr.left, rr.bottom - rr.top};
      }
    }
    POINT offset = FirstOffset(::GetSystemMetrics(SM_CXSCREEN));
    r = RECT{offset.x, offset.y, offset.x + size.cx, offset.y + size.cy};
  }
  MoveWindow(&r, TRUE);
  ShowWindow(SW_SHOW);
  UpdateWindow();
  return TRUE;
}

void ToolFrameWindow::OnGetMinMaxInfo(MINMAXINFO* info) {
  PanelToolFrame::OnGetMinMaxInfo(info);
  // Added to the minimum the base class has just filled in, so the base call must come first.
  info->ptMinTrackSize.y += 20;
}

void ToolFrameWindow::OnDestroy() {
  // A minimized window's rectangle is not a place to reopen at, so the memory is emptied and the
  // next frame gets the default place. The rectangle is read before the base class handles the
  // destruction.
  if (IsIconic())
    ::SetRectEmpty(&RememberedRect());
  else
    GetWindowRect(&RememberedRect());
  PanelToolFrame::OnDestroy();
}

void ToolFrameWindow::OnCloseTool() { DestroyWindow(); }

// HeadingSelector

BEGIN_MESSAGE_MAP(HeadingSelector, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {
constexpr int kEntryHeight = 28;
// The faces' bevel and the current face's ring lie within this many pixels
// of their edges: they keep their size and the rest of a face stretches.
constexpr int kFaceEdge = 4;
// The text's inset inside its entry (inside the ring).
constexpr int kTextInsetX = 5;
constexpr int kTextInsetY = 2;
constexpr UINT kTextFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;

// Height of a text broken into lines at the given width.
int TextHeight(HDC dc, const std::string& text, int width) {
  // The width is kept at 1 or more because a narrow or missing window can make the caller's width
  // zero or negative.
  RECT t = {0, 0, width > 1 ? width : 1, 0};
  ::DrawTextA(dc, text.c_str(), -1, &t, kTextFormat | DT_CALCRECT);
  return t.bottom - t.top;
}

// Draws the face (src in mem's bitmap) over r in nine slices.
void DrawFace(HDC dc, const RECT& r, HDC mem, const RECT& src) {
  // The edge is limited to half of either rectangle's size, so opposite corners never overlap. A
  // face 100 by 28 drawn from a cell 20 by 6 gives min(4, 50, 14, 10, 3) = 3.
  const int e = std::min({kFaceEdge, int(r.right - r.left) / 2, int(r.bottom - r.top) / 2,
                          int(src.right - src.left) / 2, int(src.bottom - src.top) / 2});
  // Four cut positions make three columns, and likewise three rows. The outer slices are e pixels
  // in both source and target; only the middle ones stretch.
  const int dx[4] = {r.left, r.left + e, r.right - e, r.right};
  const int dy[4] = {r.top, r.top + e, r.bottom - e, r.bottom};
  const int sx[4] = {src.left, src.left + e, src.right - e, src.right};
  const int sy[4] = {src.top, src.top + e, src.bottom - e, src.bottom};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      if (dx[col + 1] > dx[col] && dy[row + 1] > dy[row])
        ::StretchBlt(dc, dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row], mem, sx[col], sy[row],
                     sx[col + 1] - sx[col], sy[row + 1] - sy[row], SRCCOPY);
}
}  // namespace

HeadingSelector::HeadingSelector() = default;

HeadingSelector::~HeadingSelector() {
  // The window goes first, since its painting uses the two bitmaps deleted next.
  if (m_hWnd) DestroyWindow();
  if (first_) ::DeleteObject(first_);
  if (second_) ::DeleteObject(second_);
}

BOOL HeadingSelector::CreateSelector(CWnd* parent, const RECT& rect, UINT id) {
  HINSTANCE module = AfxGetResourceHandle();
  // A bitmap that fails to load leaves a null handle, and Draw then does without the face.
  first_ = static_cast<HBITMAP>(::LoadImageA(module, MAKEINTRESOURCEA(25806), IMAGE_BITMAP, 0, 0, 0));
  second_ = static_cast<HBITMAP>(::LoadImageA(module, MAKEINTRESOURCEA(25805), IMAGE_BITMAP, 0, 0, 0));
  parent_ = parent;
  // The window is created without WS_VISIBLE, so the caller has to show it. The class styles
  // repaint it whole on a size change, because the line breaks depend on the width.
  return CreateEx(0, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW)), "",
                  WS_CHILD | WS_GROUP, rect, parent, id);
}

void HeadingSelector::AddEntry(uint16_t id, const char* text) {
  // ids_ and texts_ run in parallel: both grow here together, and one index serves for both.
  ids_.push_back(id);
  texts_.push_back(text ? text : "");
  if (m_hWnd) Invalidate();
}

void HeadingSelector::SetValue(uint16_t id) {
  // Only the drawing changes; the parent is not told. An id that no entry has leaves no entry
  // marked as current.
  if (value_ == id) return;
  value_ = id;
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

// Answers one element more than there are entries, so that entry i runs from tops[i] to tops[i +
// 1]. Heights of 28, 36 and 28 give 0, 28, 64, 92. Without a window nothing can be measured and
// each entry is 28 high.
std::vector<int> HeadingSelector::EntryTops() const {
  // An entry is as tall as its text needs at the selector's width (a long
  // library name takes two lines), never less than the face's height.
  std::vector<int> tops;
  tops.reserve(texts_.size() + 1);
  RECT client = {0, 0, 0, 0};
  HDC dc = m_hWnd ? ::GetDC(m_hWnd) : nullptr;
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  HGDIOBJ font = dc ? ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT)) : nullptr;
  int y = 0;
  for (const std::string& text : texts_) {
    tops.push_back(y);
    // A text 13 pixels high needs 13 + 10 = 23 and stays at 28; two such lines need 26 + 10 = 36
    // and the entry grows.
    int h = kEntryHeight;
    // Room for the current entry's frame (2 px) and the inset on each side.
    if (dc) h = std::max(h, TextHeight(dc, text, client.right - 2 * kTextInsetX) + 2 * (kTextInsetY + 3));
    y += h;
  }
  tops.push_back(y);
  if (dc) {
    ::SelectObject(dc, font);
    ::ReleaseDC(m_hWnd, dc);
  }
  return tops;
}

RECT HeadingSelector::EntryRect(int index) const {
  RECT r = {0, 0, 0, 0};
  // A bad index answers an empty rectangle.
  if (index < 0 || index >= int(ids_.size())) return r;
  RECT client = {0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  std::vector<int> tops = EntryTops();
  r = {0, tops[size_t(index)], client.right, tops[size_t(index) + 1]};
  return r;
}

int HeadingSelector::EntryAt(POINT p) const {
  // Without this test a point above the selector would count as the first entry. A point exactly
  // on a boundary belongs to the lower entry, and x is not looked at.
  if (p.y < 0) return -1;
  std::vector<int> tops = EntryTops();
  for (size_t i = 0; i < ids_.size(); ++i)
    if (p.y < tops[i + 1]) return int(i);
  return -1;
}

void HeadingSelector::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  Draw(dc);
  ::EndPaint(m_hWnd, &ps);
}

void HeadingSelector::Draw(HDC dc) {
  RECT client;
  GetClientRect(&client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  HDC mem = ::CreateCompatibleDC(dc);
  ::SetBkMode(dc, TRANSPARENT);
  HGDIOBJ font = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  // Measured once for the whole paint, and by the same method as EntryAt, so clicks match what is
  // drawn.
  const std::vector<int> tops = EntryTops();
  for (size_t i = 0; i < ids_.size(); ++i) {
    RECT r = {0, tops[i], client.right, tops[i + 1]};
    bool current = ids_[i] == value_;
    HBITMAP face = current ? second_ : first_;
    if (face) {
      // A strip of four faces: the normal one, or the third (current).
      BITMAP b;
      ::GetObject(face, sizeof b, &b);
      // A strip 112 pixels high has cells of 28, so the current face starts at 56.
      int cell = b.bmHeight / 4;
      HGDIOBJ old = ::SelectObject(mem, face);
      const int top = current ? 2 * cell : 0;
      DrawFace(dc, r, mem, RECT{0, top, b.bmWidth, top + cell});
      ::SelectObject(mem, old);
    } else if (current) {
      ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    if (current) {
      // The current entry is framed.
      HBRUSH mark = ::CreateSolidBrush(RGB(16, 57, 148));
      // Two one-pixel rings, the second one pixel further in, make a frame 2 pixels thick.
      RECT f = r;
      for (int k = 0; k < 2; ++k) {
        ::FrameRect(dc, &f, mark);
        ::InflateRect(&f, -1, -1);
      }
      ::DeleteObject(mark);
    }
    ::SetTextColor(dc, current && !face ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0));
    // The text's lines are centred in the entry as a block.
    RECT t = r;
    ::InflateRect(&t, -kTextInsetX, -kTextInsetY);
    const int h = TextHeight(dc, texts_[i], t.right - t.left);
    // In a 28-pixel entry the inset leaves 24, so a text of 13 moves down by (24 - 13) / 2 = 5. A
    // text that is too tall starts at the top.
    if (h < t.bottom - t.top) t.top += (t.bottom - t.top - h) / 2;
    ::DrawTextA(dc, texts_[i].c_str(), -1, &t, kTextFormat);
  }
  ::SelectObject(dc, font);
  ::DeleteDC(mem);
}

void HeadingSelector::OnLButtonDown(UINT, CPoint point) {
  int i = EntryAt(point);
  if (i < 0 || !parent_) return;
  // The click leaves value_ alone: the parent gets the id and decides whether to call SetValue.
  parent_->SendMessage(kMsgSelectorPick, ids_[size_t(i)], 0);
}

// NamedReferenceDialog

namespace {
constexpr UINT kIdcPlaceholder = 25804;
// The same number also names a bitmap in CreateSelector; control ids and resource ids do not
// clash.
constexpr UINT kIdcDelete = 25805;
constexpr UINT kImageSaved = 25866;
constexpr DWORD kListStyle = 0x50A10561;
}  // namespace

// The list is borrowed and must outlive the dialog; only the list box is deleted with it.
NamedReferenceDialog::NamedReferenceDialog(ReferenceList* list, UINT templateId, CWnd* parent)
    : BaseDialog(templateId, parent), list_(list) {}

NamedReferenceDialog::~NamedReferenceDialog() { delete listBox_; }

BOOL NamedReferenceDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  HWND placeholder = ::GetDlgItem(m_hWnd, kIdcPlaceholder);
  RECT r = {0, 0, 100, 100};
  DWORD style = 0;
  if (placeholder) {
    ::GetWindowRect(placeholder, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    // The style has to be read before the placeholder is destroyed.
    style = DWORD(::GetWindowLongA(placeholder, GWL_STYLE));
    ::DestroyWindow(placeholder);
  }
  // The list box of the program's own list class (context 25600) in its place;
  // the placeholder's style bits are kept. Lines are drawn from their texts,
  // so the owner-draw bits of the list class give way to plain lines.
  listBox_ = new ListControl(25600, 0, this, 0);
  DWORD made = (kListStyle | style) & ~DWORD(LBS_OWNERDRAWVARIABLE | LBS_OWNERDRAWFIXED);
  // The list box takes over the placeholder's id, which is how OnCommand recognizes its selection
  // changes.
  listBox_->Create(made, r, this, kIdcPlaceholder);
  Fill();
  return TRUE;
}

void NamedReferenceDialog::Fill() {
  if (!listBox_ || !listBox_->m_hWnd) return;
  int selected = listBox_->GetCurSel();
  listBox_->SetRedraw(FALSE);
  listBox_->ResetContent();
  for (uint16_t i = 0; i < list_->GetCount(); ++i) {
    StatusCode st = kStatusOk;
    NamedReference* r = static_cast<NamedReference*>(list_->GetAt(st, i));
    // Lines are added in list order because Delete uses the line number as the list index.
    if (r) listBox_->AddLine(r->name.Text(), kImageSaved);
  }
  listBox_->SetRedraw(TRUE);
  listBox_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  int count = listBox_->GetCount();
  if (count > 0) listBox_->SetCurSel(selected >= 0 && selected < count ? selected : 0);
  UpdateButtons();
}

void NamedReferenceDialog::UpdateButtons() {
  HWND del = ::GetDlgItem(m_hWnd, kIdcDelete);
  bool any = listBox_ && listBox_->GetCurSel() >= 0;
  // Focus must leave the button before it is disabled, or the keyboard would be stuck on a
  // disabled control. Cancel also becomes the default button.
  if (!any && del && ::GetFocus() == del) {
    if (HWND other = ::GetDlgItem(m_hWnd, IDCANCEL)) ::SetFocus(other);
    SendMessage(DM_SETDEFID, IDCANCEL, 0);
  }
  if (del) ::EnableWindow(del, any);
}

void NamedReferenceDialog::Delete() {
  if (!listBox_ || listBox_->GetCount() <= 0) return;
  int selected = listBox_->GetCurSel();
  if (selected < 0) return;
  // RemoveAt hands the entry back, so it is deleted here. The callback then sees the list already
  // changed, but the lines not yet refilled.
  delete list_->RemoveAt(uint16_t(selected));
  if (changed_) changed_(context_);
  Fill();
}

BOOL NamedReferenceDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kIdcDelete && HIWORD(wParam) == BN_CLICKED) {
    Delete();
    return TRUE;
  }
  // A selection change is still passed to the base class, unlike the delete click.
  if (LOWORD(wParam) == kIdcPlaceholder && HIWORD(wParam) == LBN_SELCHANGE) UpdateButtons();
  return BaseDialog::OnCommand(wParam, lParam);
}
