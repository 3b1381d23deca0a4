#pragma once
// The base of every dialog of the program, modal or modeless: a tooltip
// window for its controls (the application's tip owner while it is
// initialised), a title set before the window exists, placement against the
// main frame, a modal run that disables the main frame and gives the focus
// back, modeless creation through a caller's holder (a second request fronts
// the open dialog), control helpers by id, palette handling, and one attached
// panel window that takes part in its document's window list.
//
// Modeless use: the caller keeps a holder (null while none is open), makes
// the dialog on the heap and calls CreateModeless(holder, parent). Closing it
// (the close box, Close, SC_CLOSE) destroys the window; OnDestroy clears the
// holder and PostNcDestroy deletes the dialog.
#include <windows.h>

#include <cstdint>

#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "framework/Dialog.h"

class PanelWindow;
class TipWindow;

class BaseDialog : public CDialog {
  DECLARE_DYNAMIC(BaseDialog)
 public:
  BaseDialog(UINT templateId, CWnd* parent = nullptr);
  ~BaseDialog() override;

  // Shown as the window text by OnInitDialog; empty keeps the template's caption.
  StatusCode SetTitle(const char* title);
  const TextString& GetTitleText() const { return title_; }
  // Makes the tip window and the tip owner, applies the title, centres on the
  // main frame; TRUE (the framework sets the focus). No data exchange runs.
  BOOL OnInitDialog() override;

  // Placement codes: 0 centre, 1 top left, 2 top right, 3 bottom right,
  // 4 bottom left (any other: where it is) on the main window's rectangle, or
  // the screen's with use-screen, a minimized or empty main window or none.
  void Place(int code, int useScreen) { PlaceWindow(this, code, useScreen); }
  static void PlaceWindow(CWnd* window, int code, int useScreen);

  // The dialog's result; 2 at once (nothing shown) for a modeless dialog.
  int DoModal() override;
  // 1 without creating anything when the holder already holds an open
  // dialog (that one comes to the front); else the creation's result.
  BOOL CreateModeless(BaseDialog** holder, CWnd* parent);
  // Esc, Cancel and the subclasses' giving up: asks AllowClose first; a
  // modeless dialog destroys its window, a modal one ends with IDCANCEL.
  virtual void Close();
  // Forgets the attached window, then destroys.
  BOOL DestroyWindow() override;
  // 1 lets Close go on.
  virtual int AllowClose();
  // Idle work of a modal dialog, from its WM_KICKIDLE answer.
  virtual void OnIdleUpdate();

  // Control helpers by id; a missing control gives 0 (GetCheck), -1 or nothing.
  int GetCheck(int id) const;
  void SetCheck(int id, int state);
  void EnableControl(int id, uint16_t enable);
  int GetListSelection(int id) const;
  int SetListSelection(int id, int index);
  int GetComboSelection(int id) const;
  int SetComboSelection(int id, int index);
  int InsertListString(int id, int index, UINT stringId);
  int InsertComboString(int id, int index, UINT stringId);

  // Moves the document window link to the window (null: none). Returns the
  // status of joining its document's window list (0 for null); on success
  // the main window hears 2026. The window always learns its dialog.
  StatusCode AttachWindow(PanelWindow* window);
  PanelWindow* GetAttachedWindow() const { return attached_; }
  TipWindow* GetTipWindow() const { return tip_; }
  BaseDialog** GetHolder() const { return holder_; }
  UINT GetTemplateId() const { return templateId_; }

 protected:
  void OnCancel() override { Close(); }
  void PostNcDestroy() override;

  afx_msg void OnDestroy();
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg int OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT nIndex);
  afx_msg int OnCharToItem(UINT nChar, CListBox* pListBox, UINT nIndex);
  afx_msg BOOL OnQueryNewPalette();
  afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg LRESULT OnAddTip(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoveTip(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowTipNow(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  int ListBoxKey(UINT message, CListBox* pListBox);

  UINT templateId_;
  BaseDialog** holder_ = nullptr;
  PanelWindow* attached_ = nullptr;
  TipWindow* tip_ = nullptr;
  TextString title_;
  bool selfDeleting_ = false;
};
