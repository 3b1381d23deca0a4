#include "kit/TreeControl.h"

IMPLEMENT_DYNAMIC(TreeControl, CWnd)

TreeControl::~TreeControl() {
  if (m_hWnd != nullptr) DestroyWindow();
  if (marks_ != nullptr) ImageList_Destroy(marks_);
}

BOOL TreeControl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CreateEx(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "", style | WS_CHILD | constant_, rect, parent, id)) return FALSE;
  PrepareMarks();
  return TRUE;
}

BOOL TreeControl::Attach(UINT id, CWnd* dialog) {
  if (dialog == nullptr || ::GetDlgItem(dialog->m_hWnd, int(id)) == nullptr) return FALSE;
  if (!SubclassDlgItem(id, dialog)) return FALSE;
  PrepareMarks();
  return TRUE;
}

void TreeControl::PrepareMarks() {
  // State images 1 and 2 stand for the marks; the pictures are the tree's own.
  if (marks_ != nullptr) return;
  marks_ = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 0);
  if (marks_ == nullptr) return;
  HDC screen = ::GetDC(nullptr);
  for (int i = 0; i < 3; ++i) {
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT r = {0, 0, 16, 16};
    ::FillRect(dc, &r, HBRUSH(::GetStockObject(WHITE_BRUSH)));
    RECT box = {2, 2, 14, 14};
    if (i > 0) ::DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (i == 1 ? DFCS_CHECKED : DFCS_INACTIVE | DFCS_CHECKED));
    ::SelectObject(dc, old);
    ImageList_AddMasked(marks_, bmp, RGB(255, 255, 255));
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
  }
  ::ReleaseDC(nullptr, screen);
  SendMessage(TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(marks_));
}

HTREEITEM TreeControl::AddItem(HTREEITEM parent, const char* text, LPARAM data) {
  TVINSERTSTRUCTA ins = {};
  ins.hParent = parent;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
  ins.item.pszText = const_cast<char*>(text);
  ins.item.lParam = data;
  ins.item.stateMask = TVIS_STATEIMAGEMASK;
  ins.item.state = INDEXTOSTATEIMAGEMASK(0);
  return HTREEITEM(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
}

BOOL TreeControl::Expand(HTREEITEM item, bool expand) {
  return BOOL(SendMessage(TVM_EXPAND, expand ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM TreeControl::GetSelected() const {
  return HTREEITEM(::SendMessageA(m_hWnd, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

BOOL TreeControl::Select(HTREEITEM item) {
  return BOOL(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
}

LPARAM TreeControl::GetData(HTREEITEM item) const {
  TVITEMA tv = {};
  tv.mask = TVIF_PARAM | TVIF_HANDLE;
  tv.hItem = item;
  if (!::SendMessageA(m_hWnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv))) return 0;
  return tv.lParam;
}

int TreeControl::GetMark(HTREEITEM item) const {
  if (item == nullptr) return 0;
  UINT state = UINT(::SendMessageA(m_hWnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK));
  return int((state & TVIS_STATEIMAGEMASK) >> 12);
}

void TreeControl::SetMark(HTREEITEM item, int mark) {
  if (item == nullptr || mark < 0 || mark > 2 || GetMark(item) == mark) return;
  TVITEMA tv = {};
  tv.mask = TVIF_STATE | TVIF_HANDLE;
  tv.hItem = item;
  tv.stateMask = TVIS_STATEIMAGEMASK;
  tv.state = INDEXTOSTATEIMAGEMASK(mark);
  SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  HWND parent = ::GetParent(m_hWnd);
  if ((flags_ & kNotifyMarks) && parent != nullptr) {
    TreeMarkNotify n = {{m_hWnd, UINT_PTR(::GetDlgCtrlID(m_hWnd)), kMarkChanged}, item, mark};
    ::SendMessageA(parent, WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n));
  }
}
