/*
 * Declares thin classes over the system's static, button, list box, combo box, edit and scroll bar
 * windows. They hold no data of their own: calls go down to the control, and its requests come
 * back through OnChildNotify, which the button, list box and combo box classes override to reach
 * their virtuals. A derived class therefore customizes drawing or measuring by overriding those
 * virtuals instead of handling messages.
 */
#pragma once
// Wrappers of the standard controls. Each is a CWnd made with Create or tied
// to a dialog's control with SubclassDlgItem. Owner-drawn buttons, list boxes
// and combo boxes receive their parent's WM_DRAWITEM, WM_MEASUREITEM,
// WM_COMPAREITEM and WM_DELETEITEM as the virtual DrawItem, MeasureItem,
// CompareItem and DeleteItem (see Wnd.h for the reflection and for the first
// WM_MEASUREITEM of a fixed-height control made by a dialog template).
#include <windows.h>

#include "framework/Wnd.h"

// The control shows an icon or bitmap only if its style says so, SS_ICON or SS_BITMAP. The class
// has no destructor that frees the handles, so they remain the caller's concern.
class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
 public:
  // The default id 0xFFFF is the usual one for labels nobody looks up; give a control its own id
  // if it must be found by id later.
  BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
  HICON SetIcon(HICON hIcon);
  HICON GetIcon() const;
  HBITMAP SetBitmap(HBITMAP hBitmap);
  HBITMAP GetBitmap() const;
};

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
 public:
  BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // 0 is unchecked, 1 checked and 2 the grey third state of a three-state button.
  int GetCheck() const;
  void SetCheck(int nCheck);
  UINT GetState() const;
  void SetState(BOOL bHighlight);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
  HBITMAP SetBitmap(HBITMAP hBitmap);
  HICON SetIcon(HICON hIcon);
  // An owner-drawn button (BS_OWNERDRAW) paints here.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Item indices count from 0. Methods returning int pass on the control's LB_ERR (-1) on failure,
// and adding or inserting may also give LB_ERRSPACE (-2) when memory runs out.
class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int nSelect);
  int GetSel(int nIndex) const;
  int SetSel(int nIndex, BOOL bSelect = TRUE);
  int GetSelCount() const;
  // rgIndex must have room for nMaxItems ints. Call GetSelCount first to size it; both give LB_ERR
  // for a single-selection list.
  int GetSelItems(int nMaxItems, LPINT rgIndex) const;
  int GetTopIndex() const;
  int SetTopIndex(int nIndex);
  int GetCaretIndex() const;
  int SetCaretIndex(int nIndex, BOOL bScroll = TRUE);
  DWORD_PTR GetItemData(int nIndex) const;
  int SetItemData(int nIndex, DWORD_PTR dwItemData);
  void* GetItemDataPtr(int nIndex) const;
  int SetItemDataPtr(int nIndex, void* pData);
  int GetItemRect(int nIndex, LPRECT lpRect) const;
  int GetItemHeight(int nIndex) const;
  int SetItemHeight(int nIndex, UINT cyItemHeight);
  // The buffer must hold GetTextLen(nIndex) characters plus the terminating null; no size is
  // passed, so nothing checks it. The CString form sizes its own buffer.
  int GetText(int nIndex, LPSTR lpszBuffer) const;
  void GetText(int nIndex, CString& rString) const;
  int GetTextLen(int nIndex) const;
  // Stops are in dialog units and take effect only in a list made with LBS_USETABSTOPS.
  BOOL SetTabStops(int nTabStops, const int* rgTabStops);
  int AddString(LPCSTR lpszItem);
  int InsertString(int nIndex, LPCSTR lpszItem);
  int DeleteString(UINT nIndex);
  void ResetContent();
  int FindString(int nStartAfter, LPCSTR lpszItem) const;
  int FindStringExact(int nIndexStart, LPCSTR lpszFind) const;
  int SelectString(int nStartAfter, LPCSTR lpszItem);

  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  // Returns -1, 0 or 1 as item 1 sorts before, with or after item 2.
  virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
  // The place to free memory an override keeps through the item data, as it runs for items removed
  // singly or by clearing the list.
  virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);
  // WM_VKEYTOITEM / WM_CHARTOITEM: -1 default action, -2 handled, else an item.
  virtual int VKeyToItem(UINT nKey, UINT nIndex);
  virtual int CharToItem(UINT nKey, UINT nIndex);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // A fixed-height owner-drawn list box made before this object measures its
  // items again here (see Wnd.h).
  void PreSubclassWindow() override;
};

// Follows the list box class, with CB_ERR (-1) for failure. The list part and the selection field
// are measured separately, so an override of MeasureItem should look at itemID, which is -1 for
// the field.
class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int nSelect);
  DWORD GetEditSel() const;
  // Has an effect only in boxes with an edit field, not in CBS_DROPDOWNLIST ones.
  BOOL SetEditSel(int nStartChar, int nEndChar);
  BOOL LimitText(int nMaxChars);
  DWORD_PTR GetItemData(int nIndex) const;
  int SetItemData(int nIndex, DWORD_PTR dwItemData);
  void* GetItemDataPtr(int nIndex) const;
  int SetItemDataPtr(int nIndex, void* pData);
  int GetLBText(int nIndex, LPSTR lpszText) const;
  void GetLBText(int nIndex, CString& rString) const;
  int GetLBTextLen(int nIndex) const;
  int SetItemHeight(int nIndex, UINT cyItemHeight);  // -1: the selection field
  int GetItemHeight(int nIndex) const;
  void ShowDropDown(BOOL bShowIt = TRUE);
  BOOL GetDroppedState() const;
  int AddString(LPCSTR lpszString);
  int InsertString(int nIndex, LPCSTR lpszString);
  int DeleteString(UINT nIndex);
  void ResetContent();
  int FindString(int nStartAfter, LPCSTR lpszString) const;
  int FindStringExact(int nIndexStart, LPCSTR lpszFind) const;
  int SelectString(int nStartAfter, LPCSTR lpszString);

  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
  virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void PreSubclassWindow() override;
};

// Positions and lines count from 0. Line breaks count as characters in positions.
class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CanUndo() const;
  int GetLineCount() const;
  BOOL GetModify() const;
  void SetModify(BOOL bModified = TRUE);
  DWORD GetSel() const;
  void GetSel(int& nStartChar, int& nEndChar) const;
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
  void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE);
  // The text is copied without a terminating null; use the returned count to end it.
  int GetLine(int nIndex, LPSTR lpszBuffer, int nMaxLength) const;
  // -1 asks about the line holding the caret.
  int LineIndex(int nLine = -1) const;
  int LineLength(int nLine = -1) const;
  void LineScroll(int nLines, int nChars = 0);
  // Restricts what the user can type, not text set by the program; 0 selects the control's largest
  // limit.
  void LimitText(int nChars = 0);
  void SetLimitText(UINT nMax) { LimitText(int(nMax)); }
  UINT GetLimitText() const;
  void SetPasswordChar(char ch);
  BOOL SetReadOnly(BOOL bReadOnly = TRUE);
  void EmptyUndoBuffer();
  BOOL Undo();
  void Clear();
  void Copy();
  void Cut();
  void Paste();
};

// For scroll bars that are windows of their own; it calls the scroll bar API where the other
// classes send messages.
class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetScrollPos() const;
  int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
  void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const;
  void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  void ShowScrollBar(BOOL bShow = TRUE);
  BOOL EnableScrollBar(UINT nArrowFlags = ESB_ENABLE_BOTH);
  BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
  BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
};
