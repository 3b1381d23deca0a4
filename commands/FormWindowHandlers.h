#pragma once
// The eight handlers ProgramDocument attaches to each form window's own
// handler list, in the order of CommandNames.h: named command targets
// that keep what they are bound to (their commands are not handled yet);
// the window owns them and deletes them with it.
#include <cstdint>
#include <string>

#include "app/NamedCommandTarget.h"
#include "commands/LinkedValues.h"
#include "foundation/Status.h"
#include "framework/Wnd.h"

class CCmdUI;
class CWnd;
class FormEngine;
class LinkType3Cell;
class FieldListDialog;
class FormInstance;
class ReturnFileDocument;

// An object, its data and a value under a fixed name.
class WindowDataHandlerBase : public NamedCommandTarget {
public:
  WindowDataHandlerBase(void* object, void* data, uint32_t value, const char* name);
  void* GetBoundObject() const { return object_; }
  void* GetData() const { return data_; }
  uint32_t GetValue() const { return value_; }

private:
  void* object_;
  void* data_;
  uint32_t value_;
};
// The form filed on the window's current line: the dialog of the value's
// template offers to show it (1000) or delete it (1001).
class WindowDataHandler : public WindowDataHandlerBase {
public:
  WindowDataHandler(void* object, void* data, uint32_t value, const char* name = nullptr);
  FormInstance* GetInstance() const { return static_cast<FormInstance*>(GetBoundObject()); }
  ReturnFileDocument* GetDocument() const { return static_cast<ReturnFileDocument*>(GetData()); }
  // The form filed on the instance's current line, or null.
  FormInstance* LinkedInstance() const;
  // The dialog's answer carried out: 1000 shows, 1001 deletes; the result.
  int RunLinkedForm();
  // The document's delete command on the instance, asking first: 1 when it
  // ran the delete, else 0.
  virtual int RunDelete(FormInstance* instance);

  afx_msg void OnLinkedForm();
  afx_msg void OnUpdateLinkedForm(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

protected:
  // The document's delete command run with or without its question.
  int RunDocumentDelete(FormInstance* instance, int ask);
};
// 1: the window's instance, its document and a text id (12210). A form
// whose values came from the accounting data asks 20502 first and is let
// go from the link, then deleted without a second question.
class ConfirmingDataHandler : public WindowDataHandler {
public:
  ConfirmingDataHandler(FormInstance* instance, ReturnFileDocument* document, uint32_t textId);
  int RunDelete(FormInstance* instance) override;
  // The question of the text with the style: 0 unless Yes; for 20502 the
  // link's release then answers.
  int ConfirmDelete(FormInstance* instance, uint16_t textId, uint32_t style);

private:
  LinkedFormRelease* FindRelease() const;
};

// 2: the window, under a name (the table's when null): the zoom commands,
// 60 to 200 percent of the window's width and the whole page.
class WindowCommandHandler : public NamedCommandTarget {
public:
  explicit WindowCommandHandler(CWnd* window, const char* name = nullptr);
  CWnd* GetWindow() const { return window_; }
  // The page at n percent of the window's width.
  virtual StatusCode SetZoom(uint16_t percent);
  // 1 while the page is at n percent of the width (not fitted whole).
  virtual int IsZoom(uint16_t percent) const;
  StatusCode FitPage();
  // 1 while the whole page is fitted.
  int IsFitPage() const;
  // The percentage of a zoom command (60 for the first, 20 more each).
  static uint16_t ZoomOfCommand(UINT id);

  afx_msg void OnZoom(UINT id);
  afx_msg void OnUpdateZoom(CCmdUI* ui);
  afx_msg void OnZoomFit();
  afx_msg void OnUpdateZoomFit(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

private:
  CWnd* window_;
};

// 3: the window and a value (0), under a name: goes to a field picked in
// the field list of the window's form (template 12208).
class WindowValueHandler : public NamedCommandTarget {
public:
  explicit WindowValueHandler(CWnd* window, const char* name = nullptr);
  ~WindowValueHandler() override;
  CWnd* GetWindow() const { return window_; }
  uint32_t GetValue() const { return value_; }
  // Makes the dialog when there is none: 3 when it cannot be made.
  virtual StatusCode MakeFieldDialog();
  // 1 while the window's return takes the command (an active return whose
  // library is not of flag 0x1000).
  int IsAvailable() const;
  // Runs the dialog; OK moves the window to the picked field.
  StatusCode GoToPickedField();

  afx_msg void OnGoToField();
  afx_msg void OnUpdateGoToField(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

private:
  CWnd* window_;
  uint32_t value_ = 0;
  FieldListDialog* dialog_ = nullptr;
};

// 4: one pointer (the form window), under a name. Find next moves the
// window to the next field marked as an estimate or noted, after its
// current position and wrapping at the end of the form.
enum : StatusCode { kStatusNoMarkedField = 11050 };
enum : uint16_t { kIdsNoMarkedField = 12334 };
class NamedDataHandler : public NamedCommandTarget {
public:
  explicit NamedDataHandler(void* data, const char* name = nullptr);
  void* GetData() const { return data_; }
  // Moves the window (a form view) to its next (or previous) marked field:
  // 0, 11050 when no other field of the form is marked, 6 without a form view.
  StatusCode StepMarkedField(int backwards);
  // StepMarkedField forwards; 11050 is said in the program's message box
  // (12334, information, OK).
  StatusCode FindNext();

  afx_msg void OnFindNext();
  afx_msg void OnUpdateFindNext(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

protected:
  virtual void ReportNone();

private:
  void* data_;
};

// 5: the window.
class FieldWindowModule : public NamedCommandTarget {
public:
  explicit FieldWindowModule(CWnd* window);
  CWnd* GetWindow() const { return window_; }
  // The question of the text with the style; Yes to 20502 imports the
  // cell's field again and answers that refresh's result. Else 0.
  int ConfirmRefresh(LinkType3Cell* cell, uint16_t textId, uint32_t style);
  // ConfirmRefresh with 20502, Yes and No (No the default), exclamation.
  int AskRefresh(LinkType3Cell* cell);

private:
  CWnd* window_;
};

// 6 and 7: the window, under a name. Mode one goes to the form a field's
// value comes from (its menu text, ending in the letter o, gains that
// form's title); mode two brings back the field's calculated value.
class BoundFormModeOneCommand : public NamedCommandTarget {
public:
  explicit BoundFormModeOneCommand(CWnd* window, const char* name = nullptr);
  CWnd* GetWindow() const { return window_; }
  // 1 when the window's current field has a link of the mode; the linked
  // form's title for mode one.
  int IsAvailable(int mode, std::string* title) const;
  // Resolves the link of the mode: mode one shows the target, mode two
  // tells the program's windows the instance changed. 25600 without a
  // document, 501 without an instance.
  StatusCode RunLink(int mode);

  afx_msg void OnGoToLinked();
  afx_msg void OnUpdateGoToLinked(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

private:
  CWnd* window_;
};
class BoundFormModeTwoCommand : public NamedCommandTarget {
public:
  explicit BoundFormModeTwoCommand(CWnd* window, const char* name = nullptr);
  CWnd* GetWindow() const { return window_; }

  afx_msg void OnRestoreLinked();
  afx_msg void OnUpdateRestoreLinked(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

private:
  CWnd* window_;
};

// 8: the window and the session's form engine: the copies of the window's
// form (the same form under the same parent in the same return) in copy
// order, next and previous wrapping at the ends, and a new copy.
class EngineWindowHandler : public NamedCommandTarget {
public:
  EngineWindowHandler(CWnd* window, FormEngine* engine);
  CWnd* GetWindow() const { return window_; }
  FormEngine* GetEngine() const { return engine_; }

  // The copy shown; 0 when it was shown, 6 without another copy.
  StatusCode ShowNextCopy(bool forward);
  // A new copy of the window's form, shown at field 0; the new instance
  // (null with the status on failure).
  FormInstance* MakeNewCopy(StatusCode* status);

  afx_msg void OnNextCopy();
  afx_msg void OnPreviousCopy();
  afx_msg void OnNewCopy();
  afx_msg void OnUpdateCopyStep(CCmdUI* ui);
  afx_msg void OnUpdateNewCopy(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

private:
  FormInstance* WindowInstance() const;
  ReturnFileDocument* WindowDocument() const;
  CWnd* window_;
  FormEngine* engine_;
};

// The window's form instance and its document, when the window is a form
// window of a return document.
FormInstance* FormWindowInstance(CWnd* window);
ReturnFileDocument* FormWindowDocument(CWnd* window);
