#include "link/OutlineList.h"

#include "framework/App.h"
#include "framework/Gdi.h"
#include "link/CategoryTotals.h"
#include "link/LinkIds.h"

namespace {

constexpr COLORREF kKey = RGB(255, 255, 255);
constexpr COLORREF kNegative = RGB(255, 0, 0);
// Height of an entry without an item.
constexpr int kEmptyHeight = 40;

HBITMAP LoadRowBitmap(uint32_t id) {
  return static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_BITMAP,
                                           0, 0, LR_DEFAULTCOLOR));
}

void DrawPart(HDC dc, const std::string& text, RECT r, UINT format) {
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_NOPREFIX | DT_SINGLELINE);
}

}  // namespace

OutlineItem::OutlineItem(const std::string& text, uint32_t bitmapId, int32_t level, CategoryTotalsNode* node)
    : text_(text), bitmapId_(bitmapId), level_(level), node_(node) {}

OutlineItem::~OutlineItem() { Free(); }

void OutlineItem::Load() {
  if (bitmap_) return;
  bitmap_ = LoadRowBitmap(bitmapId_);
  BITMAP info = {};
  if (bitmap_ && ::GetObjectA(bitmap_, sizeof info, &info)) {
    width_ = info.bmWidth;
    height_ = info.bmHeight;
  }
}

void OutlineItem::Free() {
  if (bitmap_) ::DeleteObject(bitmap_);
  bitmap_ = nullptr;
}

void OutlineItem::SetBitmapId(uint32_t id) {
  Free();
  bitmapId_ = id;
  Load();
  Free();
}

int OutlineItem::IsTransactionRow() const {
  return node_ && node_->record.level == ImportedRecord::kLevelRecord ? 1 : 0;
}

int OutlineItem::HasNoChildren() const { return !node_ || !node_->children ? 1 : 0; }

void OutlineItem::GetBitmapSize(int& width, int& height) {
  Load();
  Free();
  width = width_;
  height = height_;
}

void OutlineItem::TransparentBlit(HDC dc, HBITMAP bitmap, int x, int y) {
  BITMAP info = {};
  if (!bitmap || !::GetObjectA(bitmap, sizeof info, &info)) return;
  HDC source = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(source, bitmap);
  ::TransparentBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, info.bmWidth, info.bmHeight, kKey);
  ::SelectObject(source, old);
  ::DeleteDC(source);
}

void OutlineItem::DrawRow(HDC dc, const RECT& rect, int selected, int columns, const int* tabs,
                          int listMode, int scale) {
  const bool screen = scale == 1;
  Load();
  const int w = width_;
  const COLORREF back = ::GetSysColor(COLOR_WINDOW), fore = ::GetSysColor(COLOR_WINDOWTEXT);
  ::SetBkColor(dc, back);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  HBITMAP connector = screen ? LoadRowBitmap(IDB_LINK_ROW_CONNECTOR) : nullptr;
  HGDIOBJ oldPen = screen ? nullptr : ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  int x = 0;
  // The ancestors' connectors, outermost first.
  for (int level = level_; level >= 1; --level) {
    const CategoryTotalsNode* ancestor = node_;
    for (int i = 0; i < level && ancestor; ++i) ancestor = ancestor->parent;
    if (ancestor && !ancestor->lastChild) {
      if (screen) {
        TransparentBlit(dc, connector, rect.left + x, rect.top);
      } else {
        const int cx = rect.left + x + scale * (w / 2);
        ::MoveToEx(dc, cx, rect.top, nullptr);
        ::LineTo(dc, cx, rect.bottom);
      }
    }
    x += scale * (w / 2);
  }
  if (screen) {
    TransparentBlit(dc, bitmap_, rect.left + x, rect.top);
  } else {
    const int mid = rect.top + (rect.bottom - rect.top) / 2;
    const int cx = rect.left + x + scale * (w / 2);
    ::MoveToEx(dc, cx, rect.top, nullptr);
    ::LineTo(dc, cx, (bitmapId_ & 1) ? mid : rect.bottom);
    ::MoveToEx(dc, cx, mid, nullptr);
    ::LineTo(dc, rect.left + x + scale * (w + 2), mid);
    if (bitmapId_ & 2) {
      ::MoveToEx(dc, rect.left + x + scale * w, mid, nullptr);
      ::LineTo(dc, rect.left + x + scale * w, rect.bottom);
    }
    ::SelectObject(dc, oldPen);
  }
  if (connector) ::DeleteObject(connector);
  x += scale * (w + 5);
  ::SetBkColor(dc, back);
  ::SetTextColor(dc, fore);
  HPEN dotted = ::CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ before = ::SelectObject(dc, dotted);
  ::MoveToEx(dc, tabs[2] - 7 * scale, rect.top, nullptr);
  ::LineTo(dc, tabs[2] - 7 * scale, rect.bottom);
  ::SelectObject(dc, before);
  ::DeleteObject(dotted);
  Free();

  // Columns: the text is cut at its TABs for drawing only.
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t tab = text_.find('\t', start);
    parts.push_back(text_.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  if (parts.size() < 2) return;
  const int accountingTop = level_ == 0 && node_ && node_->record.kind == ImportedRecord::kKindAccounting;
  DrawPart(dc, parts[0], RECT{rect.left + x, rect.top, tabs[0] - 4 * scale, rect.bottom}, DT_LEFT);
  if (accountingTop && listMode != OutlineList::kListModePages) return;
  const bool red = !selected && !parts[1].empty() && parts[1][0] == '-';
  if (red) ::SetTextColor(dc, kNegative);
  if (parts.size() < 3) {
    if (red) ::SetTextColor(dc, fore);
    return;
  }
  // The column's right edge keeps its gap in print mode too.
  DrawPart(dc, parts[1], RECT{tabs[0], rect.top, tabs[1] - 20 * scale, rect.bottom}, DT_RIGHT);
  if (red) ::SetTextColor(dc, fore);
  if (parts.size() < 4) return;
  DrawPart(dc, parts[2], RECT{tabs[1], rect.top, tabs[2] - 20 * scale, rect.bottom}, DT_RIGHT);
  if (accountingTop) return;
  std::string rest;
  for (size_t i = 3; i < parts.size(); ++i) {
    if (i > 3) rest += '\t';
    rest += parts[i];
  }
  const int count = columns - 3 > 0 ? columns - 3 : 0;
  ::TabbedTextOutA(dc, tabs[2], rect.top, rest.c_str(), static_cast<int>(rest.size()), count,
                   count ? tabs + 3 : nullptr, 0);
}

OutlineList::OutlineList(CFont* font) : font_(font), widths_(kColumns, 0) {}

OutlineList::~OutlineList() = default;

OutlineItem* OutlineList::ItemAt(int index) const {
  void* data = GetItemDataPtr(index);
  return data == reinterpret_cast<void*>(-1) ? nullptr : static_cast<OutlineItem*>(data);
}

int OutlineList::AddItem(const std::string& text, uint32_t bitmapId, int32_t level, CategoryTotalsNode* node) {
  auto* item = new OutlineItem(text, bitmapId, level, node);
  const int index = static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item)));
  if (index < 0) {
    delete item;
    return -1;
  }
  return index;
}

int OutlineList::InsertItem(int index, const std::string& text, uint32_t bitmapId, int32_t level,
                            CategoryTotalsNode* node) {
  auto* item = new OutlineItem(text, bitmapId, level, node);
  if (item->IsTransactionRow()) item->SetState(OutlineItem::kStateLeaf);
  const int at = static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index),
                                              reinterpret_cast<LPARAM>(item)));
  if (at < 0) {
    delete item;
    return -1;
  }
  return at;
}

void OutlineList::SetColumnGap(int gap) {
  if (gap == gap_) return;
  gap_ = gap;
  ComputeTabs();
}

void OutlineList::ResetColumnWidths() {
  for (int& w : widths_) w = 0;
}

void OutlineList::ComputeTabs() {
  tabs_[0] = kFirstTab;
  for (int i = 1; i < columnCount_ && i < kColumns; ++i) {
    tabs_[i] = tabs_[i - 1] + averageWidth_ * gap_ + widths_[static_cast<size_t>(i)] + (i == 1 ? 12 : 0);
  }
}

void OutlineList::Measure(OutlineItem* item) {
  int bw = 0, bh = 0;
  item->GetBitmapSize(bw, bh);
  HDC dc = ::GetDC(m_hWnd);
  HFONT own = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
  if (own) {
    HGDIOBJ before = ::SelectObject(dc, own);
    TEXTMETRICA tm = {};
    ::GetTextMetricsA(dc, &tm);
    averageWidth_ = tm.tmAveCharWidth;
    ::SelectObject(dc, before);
  } else {
    averageWidth_ = LOWORD(::GetDialogBaseUnits());
  }
  HGDIOBJ before = font_ && font_->m_hObject ? ::SelectObject(dc, font_->m_hObject) : nullptr;
  bool widened = false;
  const std::string& text = item->Text();
  size_t start = 0;
  for (int part = 0;; ++part) {
    if (columnCount_ < part + 1) {
      widths_.push_back(0);
      ++columnCount_;
    }
    const size_t tab = text.find('\t', start);
    const std::string piece = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    SIZE size = {};
    ::GetTextExtentPoint32A(dc, piece.c_str(), static_cast<int>(piece.size()), &size);
    int width = size.cx;
    if (part == 0) width += item->Level() * (bw / 2);
    if (width >= widths_[static_cast<size_t>(part)]) {
      widths_[static_cast<size_t>(part)] = width;
      widened = true;
    }
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  if (before) ::SelectObject(dc, before);
  ::ReleaseDC(m_hWnd, dc);
  if (widened) ComputeTabs();
}

LRESULT OutlineList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == LB_ADDSTRING || message == LB_INSERTSTRING) && lParam) {
    Measure(reinterpret_cast<OutlineItem*>(lParam));
    if (trace) trace->push_back({message, columnCount_, tabs_[1], GetCount()});
  } else if (message == WM_LBUTTONDOWN) {
    OnLeftButton(wParam, lParam);
  }
  return CListBox::WindowProc(message, wParam, lParam);
}

void OutlineList::OnLeftButton(WPARAM keys, LPARAM point) {
  if (keys != MK_LBUTTON) return;
  const int x = static_cast<short>(LOWORD(point)), y = static_cast<short>(HIWORD(point));
  RECT client = {};
  ::GetClientRect(m_hWnd, &client);
  if (x < client.left || x >= client.right || y < client.top || y >= client.bottom) return;
  const int count = GetCount();
  const int height = count > 0 ? GetItemHeight(0) : 0;
  if (height <= 0 || count <= 0) return;
  const int row = y / height + GetTopIndex();
  if (row >= count) return;
  OutlineItem* item = ItemAt(row);
  if (!item) return;
  int bw = 0, bh = 0;
  item->GetBitmapSize(bw, bh);
  const int rowTop = (row - GetTopIndex()) * height;
  const int indent = item->Level() * (bw / 2);
  if (x >= client.left + indent && x < client.left + indent + 9 && y >= rowTop + 4 && y < rowTop + 13)
    SendMessage(WM_LBUTTONDBLCLK, keys, point);
}

void OutlineList::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis || dis->itemID == static_cast<UINT>(-1) || !dis->itemData) return;
  auto* item = reinterpret_cast<OutlineItem*>(dis->itemData);
  if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const RECT& r = dis->rcItem;
    HDC target = dis->hDC;
    HDC memory = nullptr;
    HBITMAP surface = nullptr;
    HGDIOBJ oldSurface = nullptr;
    RECT drawRect = r;
    if (selected) {
      memory = ::CreateCompatibleDC(dis->hDC);
      surface = memory ? ::CreateCompatibleBitmap(dis->hDC, r.right - r.left, r.bottom - r.top) : nullptr;
      if (surface) {
        oldSurface = ::SelectObject(memory, surface);
        target = memory;
        drawRect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
      } else if (memory) {
        ::DeleteDC(memory);
        memory = nullptr;
      }
    }
    HGDIOBJ oldFont = font_ && font_->m_hObject ? ::SelectObject(target, font_->m_hObject) : nullptr;
    // The tab stops are the list's, in its client coordinates.
    int tabs[kColumns];
    for (int i = 0; i < kColumns; ++i) tabs[i] = tabs_[i] - (r.left - drawRect.left);
    item->DrawRow(target, drawRect, selected ? 1 : 0, columnCount_, tabs, listMode_, 1);
    if (oldFont) ::SelectObject(target, oldFont);
    if (selected) {
      ::InvertRect(target, &drawRect);
      if (surface) {
        ::BitBlt(dis->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, oldSurface);
        ::DeleteObject(surface);
        ::DeleteDC(memory);
      }
    }
  }
  if (dis->itemAction & ODA_FOCUS) ::DrawFocusRect(dis->hDC, &dis->rcItem);
}

void OutlineList::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  auto* item = reinterpret_cast<OutlineItem*>(mis->itemData);
  if (!item) {
    mis->itemHeight = kEmptyHeight;
    return;
  }
  int w = 0, h = 0;
  item->GetBitmapSize(w, h);
  mis->itemHeight = static_cast<UINT>(h > 0 ? h : kEmptyHeight);
}

void OutlineList::DeleteItem(LPDELETEITEMSTRUCT dis) {
  delete reinterpret_cast<OutlineItem*>(dis->itemData);
}
