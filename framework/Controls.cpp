/*
 * Turns C++ calls on the standard controls into window messages, or into scroll bar API calls, and
 * hands the control's answer back with a cast. The classes add no data members: text, selection,
 * check state and item data stay in the control, so a method needs the window to exist. Traffic
 * the other way enters through OnChildNotify, which unpacks what the parent reflected and calls a
 * virtual such as DrawItem. List and combo boxes share two templates, one dispatching owner-draw
 * messages and one measuring items again when PreSubclassWindow runs.
 */
#include "framework/Controls.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace {

// The owner-draw messages a control's parent reflected to it.
template <class T>
BOOL OwnerDrawNotify(T* pCtl, UINT message, LPARAM lParam, LRESULT* pResult) {
  // DrawItem and its companions are virtual, so the override of a derived class runs. This is a
  // template because CListBox and CComboBox each declare their own set of them.
  switch (message) {
    case WM_DRAWITEM:
      pCtl->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      break;
    case WM_MEASUREITEM:
      pCtl->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      break;
    case WM_COMPAREITEM: {
      // The comparison result is itself the reply, so this case returns early. Leaving through
      // break would replace it with TRUE, and a -1 (sorts before) would turn into 1 (sorts after).
      int r = pCtl->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      if (pResult != nullptr) *pResult = r;
      return TRUE;
    }
    case WM_DELETEITEM:
      pCtl->DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
      break;
    default:
      // Not an owner-draw message: *pResult stays untouched and the caller passes the message on
      // to CWnd.
      return FALSE;
  }
  if (pResult != nullptr) *pResult = TRUE;
  return TRUE;
}

// Measures a fixed-height owner-drawn control again through its MeasureItem.
template <class T>
void MeasureAgain(T* pCtl, UINT ctlType, UINT itemID, UINT setHeightMsg, WPARAM heightIndex) {
  // Zeroes the fields not filled in below, so MeasureItem sees an item width and item data of 0.
  MEASUREITEMSTRUCT mis = {};
  mis.CtlType = ctlType;
  mis.CtlID = UINT(pCtl->GetDlgCtrlID());
  mis.itemID = itemID;
  // Starts from the present height, so a MeasureItem that changes nothing, like the empty default,
  // sends back the height already in use. The get message has to belong to the same kind of
  // control as the set message.
  mis.itemHeight = UINT(pCtl->SendMessage(setHeightMsg == LB_SETITEMHEIGHT ? LB_GETITEMHEIGHT
                                                                          : CB_GETITEMHEIGHT,
                                          heightIndex));
  pCtl->MeasureItem(&mis);
  // Only heights from 1 to 255 are sent. A failed query also stops here: -1 becomes 0xFFFFFFFF as
  // a UINT, which is not below 256. A height of 20 goes out as MAKELPARAM(20, 0), that is 20.
  if (mis.itemHeight > 0 && mis.itemHeight < 256) {
    pCtl->SendMessage(setHeightMsg, heightIndex, MAKELPARAM(mis.itemHeight, 0));
  }
}

}  // namespace

// --- CStatic ----------------------------------------------------------------

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}
HICON CStatic::SetIcon(HICON hIcon) {
  // The returned handle is the icon shown before, or null if there was none; nothing here destroys
  // it.
  return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon)));
}
HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) {
  // IMAGE_BITMAP tells the control what kind of handle lParam carries. As with SetIcon, the
  // previous handle comes back and is not deleted here.
  return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}
HBITMAP CStatic::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }

// --- CButton ----------------------------------------------------------------

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
int CButton::GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, WPARAM(nCheck)); }
UINT CButton::GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
// Changes only the pushed look of the button; the check mark belongs to SetCheck.
void CButton::SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, bHighlight); }
// The BS_* bits fill the low word of the window style, and the mask drops the WS_* bits above it.
// A style of 0x50010003 gives 0x0003, BS_AUTOCHECKBOX.
UINT CButton::GetButtonStyle() const { return UINT(GetStyle() & 0xFFFF); }
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
HBITMAP CButton::SetBitmap(HBITMAP hBitmap) {
  return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}
HICON CButton::SetIcon(HICON hIcon) {
  return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon)));
}
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Drawing is the one reflected message a button handles itself. It counts as handled even when
  // DrawItem is the empty default, in which case nothing is painted.
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult != nullptr) *pResult = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// --- CListBox ---------------------------------------------------------------

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CListBox::GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
int CListBox::GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
// An index of -1 clears the selection; the control then returns LB_ERR although the call worked.
int CListBox::SetCurSel(int nSelect) { return int(SendMessage(LB_SETCURSEL, WPARAM(nSelect))); }
int CListBox::GetSel(int nIndex) const { return int(SendMessage(LB_GETSEL, WPARAM(nIndex))); }
// This message takes the flag in wParam and the index in lParam, the reverse of its neighbours. It
// is for multiple-selection lists, where index -1 applies the flag to every item.
int CListBox::SetSel(int nIndex, BOOL bSelect) { return int(SendMessage(LB_SETSEL, bSelect, nIndex)); }
int CListBox::GetSelCount() const { return int(SendMessage(LB_GETSELCOUNT)); }
int CListBox::GetSelItems(int nMaxItems, LPINT rgIndex) const {
  return int(SendMessage(LB_GETSELITEMS, WPARAM(nMaxItems), reinterpret_cast<LPARAM>(rgIndex)));
}
int CListBox::GetTopIndex() const { return int(SendMessage(LB_GETTOPINDEX)); }
int CListBox::SetTopIndex(int nIndex) { return int(SendMessage(LB_SETTOPINDEX, WPARAM(nIndex))); }
int CListBox::GetCaretIndex() const { return int(SendMessage(LB_GETCARETINDEX)); }
int CListBox::SetCaretIndex(int nIndex, BOOL bScroll) {
  // With bScroll FALSE the list scrolls until the item is fully visible; with TRUE a partly
  // visible item is enough.
  return int(SendMessage(LB_SETCARETINDEX, WPARAM(nIndex), MAKELPARAM(bScroll, 0)));
}
DWORD_PTR CListBox::GetItemData(int nIndex) const { return DWORD_PTR(SendMessage(LB_GETITEMDATA, WPARAM(nIndex))); }
int CListBox::SetItemData(int nIndex, DWORD_PTR d) { return int(SendMessage(LB_SETITEMDATA, WPARAM(nIndex), LPARAM(d))); }
// Message results are pointer-sized, so a stored pointer survives the casts. A bad index yields
// LB_ERR, which here is a pointer with all bits set and not null.
void* CListBox::GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
int CListBox::SetItemDataPtr(int nIndex, void* p) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(p)); }
int CListBox::GetItemRect(int nIndex, LPRECT r) const {
  return int(SendMessage(LB_GETITEMRECT, WPARAM(nIndex), reinterpret_cast<LPARAM>(r)));
}
int CListBox::GetItemHeight(int nIndex) const { return int(SendMessage(LB_GETITEMHEIGHT, WPARAM(nIndex))); }
int CListBox::SetItemHeight(int nIndex, UINT cy) {
  return int(SendMessage(LB_SETITEMHEIGHT, WPARAM(nIndex), MAKELPARAM(cy, 0)));
}
int CListBox::GetText(int nIndex, LPSTR buf) const {
  return int(SendMessage(LB_GETTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(buf)));
}
void CListBox::GetText(int nIndex, CString& rString) const {
  // Asks for the length first so that the buffer can be sized. An empty item gives 0 and is still
  // copied; only a negative result, LB_ERR for a bad index, takes the branch that empties the
  // string.
  int n = GetTextLen(nIndex);
  if (n < 0) {
    rString.Empty();
    return;
  }
  GetText(nIndex, rString.GetBuffer(n));
  rString.ReleaseBuffer();
}
int CListBox::GetTextLen(int nIndex) const { return int(SendMessage(LB_GETTEXTLEN, WPARAM(nIndex))); }
BOOL CListBox::SetTabStops(int n, const int* stops) {
  return BOOL(SendMessage(LB_SETTABSTOPS, WPARAM(n), reinterpret_cast<LPARAM>(stops)));
}
// A list with LBS_SORT places the string in order, so use the returned index and do not assume the
// end. InsertString does not sort, and its index -1 appends.
int CListBox::AddString(LPCSTR s) { return int(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
int CListBox::InsertString(int i, LPCSTR s) {
  return int(SendMessage(LB_INSERTSTRING, WPARAM(i), reinterpret_cast<LPARAM>(s)));
}
int CListBox::DeleteString(UINT i) { return int(SendMessage(LB_DELETESTRING, i)); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
int CListBox::FindString(int after, LPCSTR s) const {
  // Matches the beginning of an item without regard to case. The search starts after the given
  // index and wraps round, so -1 searches from the top.
  return int(SendMessage(LB_FINDSTRING, WPARAM(after), reinterpret_cast<LPARAM>(s)));
}
int CListBox::FindStringExact(int start, LPCSTR s) const {
  return int(SendMessage(LB_FINDSTRINGEXACT, WPARAM(start), reinterpret_cast<LPARAM>(s)));
}
int CListBox::SelectString(int after, LPCSTR s) {
  return int(SendMessage(LB_SELECTSTRING, WPARAM(after), reinterpret_cast<LPARAM>(s)));
}
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// 0 means equal, so without an override all items of a sorted owner-drawn list without strings
// rank the same.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}
int CListBox::VKeyToItem(UINT, UINT) { return -1; }
int CListBox::CharToItem(UINT, UINT) { return -1; }

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Both messages carry the key in the low word of wParam and the caret position in the high word.
  // They are answered before the owner-draw dispatch because their reply is an index or a negative
  // code, not TRUE.
  if (message == WM_VKEYTOITEM || message == WM_CHARTOITEM) {
    int r = message == WM_VKEYTOITEM ? VKeyToItem(LOWORD(wParam), HIWORD(wParam))
                                     : CharToItem(LOWORD(wParam), HIWORD(wParam));
    if (pResult != nullptr) *pResult = r;
    return TRUE;
  }
  if (OwnerDrawNotify(this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

void CListBox::PreSubclassWindow() {
  // Testing both bits and comparing with the fixed one leaves out variable-height lists, which are
  // measured item by item as items are added. GetStyle and SendMessage need the window already
  // attached at this point.
  if ((GetStyle() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) == LBS_OWNERDRAWFIXED) {
    MeasureAgain(this, ODT_LISTBOX, 0, LB_SETITEMHEIGHT, 0);
  }
}

// --- CComboBox --------------------------------------------------------------

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CComboBox::GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return int(SendMessage(CB_GETCURSEL)); }
int CComboBox::SetCurSel(int n) { return int(SendMessage(CB_SETCURSEL, WPARAM(n))); }
DWORD CComboBox::GetEditSel() const { return DWORD(SendMessage(CB_GETEDITSEL)); }
// The low word is the start and the high word the end. (0, -1) packs to 0xFFFF0000 and selects all
// the text of the edit field.
BOOL CComboBox::SetEditSel(int s, int e) { return BOOL(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(s, e))); }
BOOL CComboBox::LimitText(int n) { return BOOL(SendMessage(CB_LIMITTEXT, WPARAM(n))); }
DWORD_PTR CComboBox::GetItemData(int i) const { return DWORD_PTR(SendMessage(CB_GETITEMDATA, WPARAM(i))); }
int CComboBox::SetItemData(int i, DWORD_PTR d) { return int(SendMessage(CB_SETITEMDATA, WPARAM(i), LPARAM(d))); }
void* CComboBox::GetItemDataPtr(int i) const { return reinterpret_cast<void*>(GetItemData(i)); }
int CComboBox::SetItemDataPtr(int i, void* p) { return SetItemData(i, reinterpret_cast<DWORD_PTR>(p)); }
int CComboBox::GetLBText(int i, LPSTR buf) const {
  return int(SendMessage(CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf)));
}
void CComboBox::GetLBText(int i, CString& rString) const {
  int n = GetLBTextLen(i);
  // CB_ERR for a bad index is negative and leaves the caller's string empty, not holding its old
  // text.
  if (n < 0) {
    rString.Empty();
    return;
  }
  GetLBText(i, rString.GetBuffer(n));
  rString.ReleaseBuffer();
}
int CComboBox::GetLBTextLen(int i) const { return int(SendMessage(CB_GETLBTEXTLEN, WPARAM(i))); }
int CComboBox::SetItemHeight(int i, UINT cy) { return int(SendMessage(CB_SETITEMHEIGHT, WPARAM(i), LPARAM(cy))); }
int CComboBox::GetItemHeight(int i) const { return int(SendMessage(CB_GETITEMHEIGHT, WPARAM(i))); }
void CComboBox::ShowDropDown(BOOL b) { SendMessage(CB_SHOWDROPDOWN, b); }
BOOL CComboBox::GetDroppedState() const { return BOOL(SendMessage(CB_GETDROPPEDSTATE)); }
int CComboBox::AddString(LPCSTR s) { return int(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
int CComboBox::InsertString(int i, LPCSTR s) {
  return int(SendMessage(CB_INSERTSTRING, WPARAM(i), reinterpret_cast<LPARAM>(s)));
}
int CComboBox::DeleteString(UINT i) { return int(SendMessage(CB_DELETESTRING, i)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int CComboBox::FindString(int after, LPCSTR s) const {
  return int(SendMessage(CB_FINDSTRING, WPARAM(after), reinterpret_cast<LPARAM>(s)));
}
int CComboBox::FindStringExact(int start, LPCSTR s) const {
  return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(start), reinterpret_cast<LPARAM>(s)));
}
int CComboBox::SelectString(int after, LPCSTR s) {
  return int(SendMessage(CB_SELECTSTRING, WPARAM(after), reinterpret_cast<LPARAM>(s)));
}
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (OwnerDrawNotify(this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

void CComboBox::PreSubclassWindow() {
  if ((GetStyle() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) == CBS_OWNERDRAWFIXED) {
    // A combo box has two heights: index -1 is the selection field and 0 stands for all list items
    // of a fixed-height box. MeasureItem therefore runs twice and can tell the calls apart by
    // itemID.
    MeasureAgain(this, ODT_COMBOBOX, UINT(-1), CB_SETITEMHEIGHT, WPARAM(-1));
    MeasureAgain(this, ODT_COMBOBOX, 0, CB_SETITEMHEIGHT, 0);
  }
}

// --- CEdit ------------------------------------------------------------------

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CEdit::CanUndo() const { return BOOL(SendMessage(EM_CANUNDO)); }
int CEdit::GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
BOOL CEdit::GetModify() const { return BOOL(SendMessage(EM_GETMODIFY)); }
void CEdit::SetModify(BOOL b) { SendMessage(EM_SETMODIFY, b); }
DWORD CEdit::GetSel() const { return DWORD(SendMessage(EM_GETSEL)); }
void CEdit::GetSel(int& s, int& e) const {
  DWORD sel = GetSel();
  // The control packs both positions into one value: 0x00050002 means start 2 and end 5, the end
  // being the first character after the selection.
  s = LOWORD(sel);
  e = HIWORD(sel);
}
void CEdit::SetSel(int s, int e, BOOL bNoScroll) {
  // (0, -1) selects everything and a start of -1 removes the selection. EM_SETSEL does not bring
  // the caret into view, hence the separate message after it.
  SendMessage(EM_SETSEL, WPARAM(s), LPARAM(e));
  if (!bNoScroll) SendMessage(EM_SCROLLCARET);
}
void CEdit::ReplaceSel(LPCSTR s, BOOL bCanUndo) { SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(s)); }
int CEdit::GetLine(int nIndex, LPSTR buf, int nMax) const {
  // EM_GETLINE reads the buffer size from the first word of the buffer itself, so at least two
  // bytes must be there to write it. Smaller buffers report 0 characters and are left alone.
  if (nMax < 2) return 0;
  *reinterpret_cast<WORD*>(buf) = WORD(nMax);
  return int(SendMessage(EM_GETLINE, WPARAM(nIndex), reinterpret_cast<LPARAM>(buf)));
}
int CEdit::LineIndex(int nLine) const { return int(SendMessage(EM_LINEINDEX, WPARAM(nLine))); }
int CEdit::LineLength(int nLine) const { return int(SendMessage(EM_LINELENGTH, WPARAM(nLine))); }
// The message wants characters in wParam and lines in lParam, the opposite order to the
// parameters.
void CEdit::LineScroll(int nLines, int nChars) { SendMessage(EM_LINESCROLL, WPARAM(nChars), LPARAM(nLines)); }
void CEdit::LimitText(int n) { SendMessage(EM_LIMITTEXT, WPARAM(n)); }
UINT CEdit::GetLimitText() const { return UINT(SendMessage(EM_GETLIMITTEXT)); }
// The cast to BYTE prevents sign extension where char is signed: '\xB7' is sent as 0xB7, not as
// 0xFFFFFFB7. A value of 0 shows the typed text again.
void CEdit::SetPasswordChar(char ch) { SendMessage(EM_SETPASSWORDCHAR, WPARAM(BYTE(ch))); }
BOOL CEdit::SetReadOnly(BOOL b) { return BOOL(SendMessage(EM_SETREADONLY, b)); }
void CEdit::EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
BOOL CEdit::Undo() { return BOOL(SendMessage(EM_UNDO)); }
void CEdit::Clear() { SendMessage(WM_CLEAR); }
void CEdit::Copy() { SendMessage(WM_COPY); }
void CEdit::Cut() { SendMessage(WM_CUT); }
void CEdit::Paste() { SendMessage(WM_PASTE); }

// --- CScrollBar -------------------------------------------------------------

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID);
}
// SB_CTL addresses the control itself, not a scroll bar on a window's edge. The leading :: is
// needed here and below, since the member of the same name hides the API function.
int CScrollBar::GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
int CScrollBar::SetScrollPos(int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
void CScrollBar::GetScrollRange(LPINT a, LPINT b) const { ::GetScrollRange(m_hWnd, SB_CTL, a, b); }
void CScrollBar::SetScrollRange(int a, int b, BOOL r) { ::SetScrollRange(m_hWnd, SB_CTL, a, b, r); }
void CScrollBar::ShowScrollBar(BOOL bShow) { ::ShowScrollBar(m_hWnd, SB_CTL, bShow); }
BOOL CScrollBar::EnableScrollBar(UINT nArrowFlags) { return ::EnableScrollBar(m_hWnd, SB_CTL, nArrowFlags); }
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO si, BOOL bRedraw) {
  // Filled in here so callers need not set it; the API rejects a wrong size. The caller still
  // chooses in fMask which fields are applied.
  si->cbSize = sizeof(SCROLLINFO);
  ::SetScrollInfo(m_hWnd, SB_CTL, si, bRedraw);
  return TRUE;
}
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO si, UINT nMask) {
  si->cbSize = sizeof(SCROLLINFO);
  // Overwrites whatever mask the caller left in the structure; only fields named by nMask are
  // filled in.
  si->fMask = nMask;
  return ::GetScrollInfo(m_hWnd, SB_CTL, si);
}
