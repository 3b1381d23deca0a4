#pragma once
// Dialogs whose main area is a form view made at run time. SharedDialog
// makes the content window above the template's bottom control (1003),
// frames it 3 pixels wide, shrinks itself to what the content needs and
// centres again, and hands the focus on to its own controls when the view
// is left by the keyboard (Tab past the end, Esc). FormEditDialog hosts a
// form view of any instance (template 10002). FormGridDialog runs a form of
// kind 8, such as a statement, in a modal dialog (template 10003): the form
// page sized to the dialog, Insert row (1000) and Delete row (1002) kept
// enabled as the open table allows, and, when it closes, the instance
// removed again when the user discarded it or it holds nothing.
#include <windows.h>

#include <cstdint>

#include "fields/FieldGridWindow.h"
#include "ui/BaseDialog.h"

class DocumentObject;
class FormInstance;

enum : UINT {
  kDialogFormEdit = 10002,
  kDialogFormGrid = 10003,
  kControlContentBottom = 1003,
  kTextFormGridTitle = 10569,
  kTextFormEditTitle = 10570,
  kTextDiscardStatement = 10572,
  kTextWaitForPrinting = 10602,
  kHelpFormEdit = 8662,
  kHelpFormGrid = 8670,
  kCmdForwarded = 10006,
  kMsgFormUpdated = 3025,
};

// Makes the handler of a dialog's form view (its zoom commands); the
// program installs it. Null (the default): the view has none.
using DialogViewHandlerMaker = NamedHandler* (*)(FieldGridWindow* view);
void SetDialogViewHandlerMaker(DialogViewHandlerMaker maker);

// The 3-pixel frame around a dialog's content window; the content is its child.
class ContentFrame : public CWnd {
  DECLARE_DYNAMIC(ContentFrame)
 public:
  BOOL CreateFrame(CWnd* dialog, DWORD style, const RECT& rect, UINT id);
  // Makes the frame the window's parent, the window inside the border.
  void SetChild(CWnd* window);
  HWND GetChildHandle() const { return child_; }
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  DECLARE_MESSAGE_MAP()

 private:
  HWND child_ = nullptr;
};

class SharedDialog : public BaseDialog {
  DECLARE_DYNAMIC(SharedDialog)
 public:
  SharedDialog(DocumentObject* document, FormInstance* instance, UINT templateId);
  ~SharedDialog() override;

  BOOL OnInitDialog() override;
  // Makes the content in the rectangle (dialog client coordinates), which
  // it may make smaller; null ends the dialog.
  virtual FieldGridWindow* CreateContent(RECT& rect) = 0;
  // A control's rectangle in client coordinates; empty without the control.
  RECT GetControlRect(int id);
  void Accept() { OnOK(); }
  FieldGridWindow* GetContent() const { return content_; }
  ContentFrame* GetFrame() const { return frame_; }
  DocumentObject* GetDocument() const { return document_; }
  FormInstance* GetInstance() const { return instance_; }

  // Command 10006 reaching the dialog goes on to the main window, not
  // while a print's cancel window is open (then text 10602); the focus
  // comes back where it was.
  afx_msg void OnForwardCommand();
  // The focus leaves the content for the next (or previous) tab stop of the
  // dialog; a push button reached becomes the default one. 1 when it moved.
  int MoveFocus(int backward);
  afx_msg LRESULT OnTabPastEnd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnViewEscape(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFocusEntering(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  DocumentObject* document_;
  FormInstance* instance_;
  FieldGridWindow* content_ = nullptr;
  ContentFrame* frame_ = nullptr;
};

// A form view of one instance in a dialog (template 10002).
class FormEditDialog : public SharedDialog {
  DECLARE_DYNAMIC(FormEditDialog)
 public:
  FormEditDialog(DocumentObject* document, FormInstance* instance, UINT templateId = kDialogFormEdit);
  FieldGridWindow* CreateContent(RECT& rect) override;
  // Closes once; a later request does nothing.
  void Close() override;
  BOOL DestroyWindow() override;
  afx_msg void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  int16_t closing_ = 0;
};

class FormGridDialog : public SharedDialog {
  DECLARE_DYNAMIC(FormGridDialog)
 public:
  FormGridDialog(DocumentObject* document, FormInstance* instance, UINT templateId = kDialogFormGrid);
  // Removes the instance when it was discarded or holds no value entered
  // or carried in (calculated totals alone do not keep it).
  ~FormGridDialog() override;

  FieldGridWindow* CreateContent(RECT& rect) override;
  // The dialog's form view (a subclass may make its own kind).
  virtual FieldGridWindow* CreateGridWindow(StatusCode* status);
  uint16_t IsDiscarded() const { return discarded_; }
  // Controls 1000 and 1002 follow the open table's insert and delete tests.
  void UpdateTableButtons();
  void OnIdleUpdate() override;

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Done: the open input is committed first; a refused one keeps the dialog.
  void OnOK() override;
  void OnCancel() override { OnDiscard(); }
  afx_msg void OnDiscard();
  afx_msg void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  uint16_t discarded_ = 0;
};

// Runs the form of kind 8 in its modal dialog, the view opened at the
// position; the dialog's result (IDOK, IDCANCEL; -1 without the template).
// The instance may be gone when this returns IDCANCEL (see FormGridDialog).
int RunFormGridDialog(DocumentObject* document, FormInstance* instance, uint16_t field, uint16_t sub);
