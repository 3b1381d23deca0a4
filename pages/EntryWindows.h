#pragma once
// Win32 only. The edit windows of interview entries. EntryEditWindow edits
// one field of a form instance through its FieldValue; EntryShortEditWindow
// edits an engine variable. Both commit their text when the focus moves on
// inside the workspace and when the page is continued. A value that is
// refused (a parse warning, or a store the return turns down) is reported
// after the focus has come back, through message 4025, and keeps the pane
// inactive until then, so Continue and Back wait and the typing is kept.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "document/value/ValueFormat.h"
#include "fields/FieldEdit.h"
#include "fields/value/FieldValue.h"
#include "foundation/Status.h"

class BoundLinkedValueCommand;
class FormInstance;
class InputEntry;
class PageSite;

// What the entries ask of the accounting link about a field's value; the
// link's module registers it (without it no value counts as linked).
class LinkedValueSource {
 public:
  virtual ~LinkedValueSource() = default;
  // 1 when the value was imported from the bookkeeping data.
  virtual int IsLinked(FormInstance* instance, uint16_t field, uint16_t sub) = 0;
  // 1 when its source cannot be imported again from here (20501).
  virtual int IsFixedSource(FormInstance* instance, uint16_t field, uint16_t sub) = 0;
  // Imports the field's amounts again (the import brought up to date first).
  virtual StatusCode Reload(FormInstance* instance, uint16_t field, uint16_t sub) = 0;
  static LinkedValueSource* Get();
  static void Set(LinkedValueSource* source);
};

enum : UINT {
  kMsgEntryWarning = 4025,  // wParam the warning, lParam the store's status
  kCommandStatement = 10011,
  kMenuFieldContext = 10002,
};
enum : uint16_t { kStringCalculatedLine = 10608, kStringLinkedReload = 20500, kStringLinkedFixed = 20501 };

// What the two windows share: the commit on leaving and the held-back warning.
class EntryCommit {
 public:
  virtual ~EntryCommit() = default;
  // Commits pending typing. 1 when the value went in (or nothing was
  // pending); 0 when it was refused: the refusal is then posted (4025) and
  // the pane stays inactive until it is shown.
  virtual int CommitNow() = 0;
};

class EntryEditWindow : public FieldValueEdit, public EntryCommit {
  DECLARE_DYNAMIC(EntryEditWindow)
 public:
  EntryEditWindow();
  ~EntryEditWindow() override;

  // Makes the control and shows the field's value, all of it selected.
  StatusCode Create(PageSite* site, CWnd* parent, const RECT& rect, FormInstance* instance, uint16_t field,
                    uint16_t sub, UINT id);
  // The field's value again, unless typing of a value that may still be
  // typed is pending.
  StatusCode SyncEditWindow();
  int CommitNow() override;
  FieldValue* GetFieldValue() { return &value_; }
  FormInstance* GetInstance() const { return value_.GetInstance(); }
  uint16_t IsPart2() const { return part2_; }
  // The text id that tells why a store was refused.
  uint16_t RefusalTextId();
  int IsLinked();
  // Delete or typing on an imported value: asks whether to import it again
  // (20500) and shows what the import gave; a source that cannot be
  // imported from here only says so (20501).
  void RefreshLinkedValue();
  // The line's statement command first, then the edit's own.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BoundLinkedValueCommand* GetLinkedValueCommand() const { return command_.get(); }
  // A window of the edit's parent shown at the edit's right; the edit takes
  // it and destroys it with itself (null: none).
  void SetCompanion(CWnd* companion);
  CWnd* GetCompanion() const { return companion_.get(); }
  // Shows the companion right of the edit, at the size it has, topmost
  // with onTop, or hides it. Nothing without a companion.
  void ShowCompanion(int show, int onTop);

  afx_msg void OnSetFocus(CWnd* oldWindow);
  afx_msg void OnKillFocus(CWnd* newWindow);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg UINT OnGetDlgCode();
  afx_msg LRESULT OnEntryWarning(WPARAM wParam, LPARAM lParam);
  // A double click asks for the line's statement (10011) when the program
  // offers it; the context menu is the form view's field menu.
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  // Shown or hidden by a direct call: the companion follows.
  afx_msg void OnShowWindow(BOOL show, UINT status);
  DECLARE_MESSAGE_MAP()

 private:
  void PostRefusal(uint16_t warning, StatusCode status);
  void DropCompanion();

  StatusCode status_ = 0;
  FieldValue value_;
  PageSite* site_ = nullptr;
  uint16_t part2_ = 0;
  uint16_t focusedOnce_ = 0;
  uint16_t closing_ = 0;  // no commit while the window goes
  std::unique_ptr<BoundLinkedValueCommand> command_;
  std::unique_ptr<CWnd> companion_;
};

// Edits the variable of its entry; the engine takes the parsed value.
class EntryShortEditWindow : public FieldEditBox, public EntryCommit {
  DECLARE_DYNAMIC(EntryShortEditWindow)
 public:
  explicit EntryShortEditWindow(InputEntry* entry);
  ~EntryShortEditWindow() override;

  StatusCode Create(const RECT& rect, UINT id);
  uint16_t Commit(StatusCode* status) override;
  int CommitNow() override;

  afx_msg void OnSetFocus(CWnd* oldWindow);
  afx_msg void OnKillFocus(CWnd* newWindow);
  afx_msg UINT OnGetDlgCode();
  afx_msg LRESULT OnEntryWarning(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  InputEntry* entry_;
  StatusCode status_ = 0;
  ValueFormat format_;
  uint16_t focusedOnce_ = 0;
  uint16_t closing_ = 0;
};
