#include "kit/ListControl.h"

IMPLEMENT_DYNAMIC(ListControl, CListBox)
IMPLEMENT_DYNAMIC(OwnerDrawList, ListControl)

ListControl::ListControl(uint16_t contextId, uint32_t options, CWnd* commandWindow, int notify)
    : contextId_(contextId), options_(options), commandWindow_(commandWindow), notify_(notify) {}

BOOL ListControl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (notify_) style |= LBS_NOTIFY;
  return CListBox::Create(style | WS_CHILD, rect, parent, id);
}

BOOL ListControl::Attach(UINT id, CWnd* dialog) {
  if (dialog == nullptr || ::GetDlgItem(dialog->m_hWnd, int(id)) == nullptr) return FALSE;
  return SubclassDlgItem(id, dialog);
}

int ListControl::AddLine(const char* text, DWORD_PTR data, int index) {
  int at = index < 0 ? AddString(text) : InsertString(index, text);
  if (at < 0) return at;
  if (SetItemData(at, data) == LB_ERR) return LB_ERR;
  return at;
}

void ListControl::Tell(UINT code) {
  if (notify_ && commandWindow_ != nullptr && commandWindow_->m_hWnd != nullptr) {
    // A command (lParam 0), not a control notification the window would reflect.
    commandWindow_->SendMessage(WM_COMMAND, MAKEWPARAM(contextId_, code), 0);
  }
}

BOOL ListControl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND && (HIWORD(wParam) == LBN_DBLCLK || HIWORD(wParam) == LBN_SELCHANGE)) {
    Tell(HIWORD(wParam));
    return FALSE;  // the parent hears it too
  }
  return CListBox::OnChildNotify(message, wParam, lParam, pResult);
}

int ListControl::VKeyToItem(UINT nKey, UINT nIndex) {
  if (nKey == VK_RETURN && notify_) {
    Tell(LBN_DBLCLK);
    return -2;
  }
  return CListBox::VKeyToItem(nKey, nIndex);
}

BOOL OwnerDrawList::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  style &= ~DWORD(LBS_OWNERDRAWVARIABLE);
  return ListControl::Create(style | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, rect, parent, id);
}

void OwnerDrawList::SetRowHeight(int height) {
  rowHeight_ = height;
  if (m_hWnd != nullptr) ::SendMessageA(m_hWnd, LB_SETITEMHEIGHT, 0, MAKELPARAM(height, 0));
}

void OwnerDrawList::MeasureItem(LPMEASUREITEMSTRUCT mis) { mis->itemHeight = UINT(rowHeight_); }

void OwnerDrawList::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (dis->itemID == UINT(-1)) return;
  RECT r = dis->rcItem;
  int w = r.right - r.left, h = r.bottom - r.top;
  bool selected = (dis->itemState & ODS_SELECTED) != 0, focused = (dis->itemState & ODS_FOCUS) != 0;
  if (buffer_.Prepare(dis->hDC, w, h) == 0) {
    RECT local = {0, 0, w, h};
    DrawRow(buffer_.DC(), local, int(dis->itemID), selected, focused);
    buffer_.CopyOut(dis->hDC, r.left, r.top, local);
  } else {
    DrawRow(dis->hDC, r, int(dis->itemID), selected, focused);
  }
}

void OwnerDrawList::DrawRow(HDC dc, const RECT& rect, int index, bool selected, bool focused) {
  ::FillRect(dc, &rect, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  CString text;
  GetText(index, text);
  HGDIOBJ old = ::SelectObject(dc, HFONT(SendMessage(WM_GETFONT)) != nullptr ? HGDIOBJ(HFONT(SendMessage(WM_GETFONT)))
                                                                             : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT t = {rect.left + 2, rect.top, rect.right - 2, rect.bottom};
  ::DrawTextA(dc, text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  ::SelectObject(dc, old);
  if (focused) ::DrawFocusRect(dc, &rect);
}
