#pragma once
// The document's command modules after the library switch, in the order
// ProgramDocument attaches them (CommandNames.h), each a named command
// target under its fixed name that keeps what it is bound to. Each is, so
// far, what the document's attachment needs: its construction, its
// bindings and its name; the commands are not handled yet. LinkController
// (module 16) lives with the accounting-data link, NavigationModule
// (module 9) in NavigationModule.h.
#include <cstdint>
#include <string>
#include <vector>

#include "app/NamedCommandTarget.h"
#include "foundation/Status.h"
#include "framework/Wnd.h"
#include "ui/InstanceQuestionDialog.h"
#include "app/PrintCommand.h"
#include "commands/FormChooserModule.h"
#include "foundation/ItemArray.h"
#include "commands/ReferenceListModule.h"
#include "commands/LookupWindowModule.h"

class CCmdUI;
class CWnd;
class DocumentObject;
class FormEngine;
class FormInstance;
class FormShape;
class ReturnFileDocument;

// The companion objects two modules own: objects with only a virtual table.
class FirstModuleStrategy {
public:
  virtual ~FirstModuleStrategy() = default;
};
class SecondModuleStrategy {
public:
  virtual ~SecondModuleStrategy() = default;
};

// The list a form to add is picked from: the item pick dialog unless one
// is set.
class FormPickChooser {
public:
  virtual ~FormPickChooser() = default;
  // The form picked from the list, or null when the user cancelled.
  virtual FormShape* ChooseForm(CWnd* owner, const std::vector<FormShape*>& forms) = 0;
};
void SetFormPickChooser(FormPickChooser* chooser);
FormPickChooser* GetFormPickChooser();

// 2: bound to the document and the session's form engine: adds a copy of a
// form the active return can take another copy of, picked from the list,
// and shows it.
class AddFormModule : public NamedCommandTarget {
public:
  AddFormModule(ReturnFileDocument* document, FormEngine* engine);
  ReturnFileDocument* GetDocument() const { return document_; }
  FormEngine* GetEngine() const { return engine_; }
  // The new instance, shown at field 0; null when nothing was added (the
  // status then says why: 25001 when the user cancelled).
  FormInstance* AddForm(StatusCode* status);

  afx_msg void OnAddForm();
  afx_msg void OnUpdateAddForm(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

private:
  ReturnFileDocument* document_;
  FormEngine* engine_;
};

// 3: bound to the document and a value (12209 from the document).
class ShowFormsModule : public NamedCommandTarget {
public:
  ShowFormsModule(ReturnFileDocument* document, uint32_t value);
  ReturnFileDocument* GetDocument() const { return document_; }
  uint32_t GetValue() const { return value_; }

private:
  ReturnFileDocument* document_;
  uint32_t value_;
};

enum : UINT {
  kMsgFormInstanceClosing = 3030,  // sent to the program's windows: lParam the instance that goes
};

// The document's form window the user works in: its active window, else
// the one in the main window's active frame; null when none.
CWnd* ActiveFormWindow(DocumentObject* document);

// Deletes a form instance after its deletion test and the question; 4 is
// the document's. The deletion test runs on every request: an instance it
// refuses is never deleted (blocked: message 12308; a child that may not
// go: the instance tree with Yes disabled). An allowed delete asks the
// instance question; only Yes deletes.
class FormInstanceCommand : public NamedCommandTarget, public InstanceQuestionSite {
public:
  explicit FormInstanceCommand(ReturnFileDocument* document, const char* name = nullptr);
  ReturnFileDocument* GetDocument() const { return document_; }
  // The command is available: 1 at this level.
  virtual uint16_t IsEnabled() const { return 1; }
  // The delete: the children's windows close last first, each told with
  // 3030, then the instance's own; the instance goes, and for a form of
  // kind 8 its parent is told with 3025.
  virtual StatusCode RunOnInstance(FormInstance* instance);

  // ConfirmAndRun with the text of the id (empty for 0).
  int Run(FormInstance* instance, int ask, uint32_t textId);
  // 1 when the delete ran, else 0; the delete's status is kept.
  int ConfirmAndRun(FormInstance* instance, int ask, const char* text);
  // 3030 for the instance and, with the flag, each child last first.
  void NotifyInstanceClosing(FormInstance* instance, int withChildren);
  StatusCode GetLastStatus() const { return lastStatus_; }

  // The instance being processed: null between runs.
  FormInstance* GetInstance() const { return instance_; }
  // InstanceQuestionSite.
  FormInstance* GetQuestionInstance() const override { return instance_; }
  StatusCode ShowQuestionInstance(FormInstance* instance) override;

  afx_msg void OnDeleteForm();
  afx_msg void OnUpdateDeleteForm(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

protected:
  // Sends the message to the program's windows, the instance as lParam.
  virtual void SendBroadcast(UINT message, FormInstance* instance);
  // The instance of the document's active form window, or null.
  FormInstance* ActiveWindowInstance() const;

private:
  void CloseWindowOf(FormInstance* instance);
  ReturnFileDocument* document_;
  FormInstance* instance_ = nullptr;
  StatusCode lastStatus_ = 0;
};
// 1 while the document's active return, of a library with flag 0x1, is in
// workspace mode: the workspace owns the screen, and the guarded modules'
// form commands are disabled and do nothing until it is left.
int IsWorkspaceGuarded(ReturnFileDocument* document);

class GuardedFormInstanceCommand : public FormInstanceCommand {
public:
  explicit GuardedFormInstanceCommand(ReturnFileDocument* document);
  afx_msg void OnGuardedDelete();
  afx_msg void OnUpdateGuardedDelete(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

private:
  ReturnFileDocument* guarded_;
};

// 5: bound to nothing.
class EngineRangeModule : public NamedCommandTarget {
public:
  EngineRangeModule();
};

// 6: owns its companion object; bound to the document, whose return it
// prints (File > Print).
class PrintModule : public ReturnPrintCommand {
public:
  PrintModule(FirstModuleStrategy* companion, ReturnFileDocument* document);
  ~PrintModule() override;
  PrintModule(const PrintModule&) = delete;
  PrintModule& operator=(const PrintModule&) = delete;
  FirstModuleStrategy* GetCompanion() const { return companion_; }
  ReturnFileDocument* GetReturnDocument() const { return document_; }

private:
  FirstModuleStrategy* companion_;
  ReturnFileDocument* document_;
};

// A module over a list; 7 is the document's, with its list empty and its
// flag word 0.
class ListCommandModule : public NamedCommandTarget {
public:
  ListCommandModule(ReturnFileDocument* document, const char* name);
  ReturnFileDocument* GetDocument() const { return document_; }
  ItemArray& GetList() { return list_; }

private:
  ReturnFileDocument* document_;
  void* panel_ = nullptr;
  ItemArray list_;
  uint32_t word_ = 0;
};
class GuardedListCommandModule : public ListCommandModule {
public:
  explicit GuardedListCommandModule(ReturnFileDocument* document);
  uint16_t GetFlag() const { return flag_; }

private:
  uint16_t flag_ = 0;
};

// 8: bound to nothing: shows the notes file installed beside the program
// (string 10587) in the program's message box; with Ctrl held down it then
// sends 10034 to the main window.
// Disabled while the application's current document is workspace-guarded.
class GuardedTextValueModule : public NamedCommandTarget {
public:
  // The module whose folder holds the file: null for the program.
  explicit GuardedTextValueModule(HMODULE module = nullptr);
  // The file's lines, each ended by a line break; empty when it cannot be read.
  static std::string ReadProgramTextFile(HMODULE module, const char* name);

  afx_msg void ShowProgramTextFile();
  afx_msg void OnUpdateShowProgramTextFile(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

private:
  HMODULE module_;
};

// 10: bound to the document and a value (0); its command opens dialog 5658.
class PositionDialogModule : public NamedCommandTarget {
public:
  PositionDialogModule(ReturnFileDocument* document, uint32_t value);
  ReturnFileDocument* GetDocument() const { return document_; }
  uint32_t GetValue() const { return value_; }

private:
  ReturnFileDocument* document_;
  uint32_t value_;
};

// An on/off value of the active return; 11 is the document's: the
// "highlight entry fields" bit of the return's option word, which is saved
// with the return and shown by every form window of the document.
enum : uint16_t { kReturnOptionHighlight = 0x10 };
class ReturnToggleModule : public NamedCommandTarget {
public:
  ReturnToggleModule(ReturnFileDocument* document, const char* name);
  ReturnFileDocument* GetDocument() const { return document_; }
  // The active return's switch: 0 or 1 (0 without a return).
  uint16_t GetValue() const;
  // Stores a changed value and tells the document's form windows, the
  // active one last; the old value.
  uint16_t SetValue(uint16_t value);

  afx_msg void OnToggle();
  afx_msg void OnUpdateToggle(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

protected:
  // Shows the value in one form window: a repaint.
  virtual void TellWindow(CWnd* window, uint16_t value);

private:
  ReturnFileDocument* document_;
};
class GuardedReturnToggleModule : public ReturnToggleModule {
public:
  explicit GuardedReturnToggleModule(ReturnFileDocument* document);
  afx_msg void OnGuardedToggle();
  afx_msg void OnUpdateGuardedToggle(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()
};

// A module that owns a window (none yet); 12 is the document's.
class WindowOwnerModule : public NamedCommandTarget {
public:
  WindowOwnerModule(ReturnFileDocument* document, const char* name);
  ~WindowOwnerModule() override;
  WindowOwnerModule(const WindowOwnerModule&) = delete;
  WindowOwnerModule& operator=(const WindowOwnerModule&) = delete;
  ReturnFileDocument* GetDocument() const { return document_; }
  CWnd* GetWindow() const { return window_; }

private:
  ReturnFileDocument* document_;
  CWnd* window_ = nullptr;
};
class GuardedWindowOwnerModule : public WindowOwnerModule {
public:
  explicit GuardedWindowOwnerModule(ReturnFileDocument* document);
};

// A module that owns its companion object (the maker of its tool window),
// with no tool window or job yet; 13 is the document's.
class OwnerCommandModule : public NamedCommandTarget {
public:
  OwnerCommandModule(SecondModuleStrategy* companion, ReturnFileDocument* document, const char* name);
  ~OwnerCommandModule() override;
  OwnerCommandModule(const OwnerCommandModule&) = delete;
  OwnerCommandModule& operator=(const OwnerCommandModule&) = delete;
  SecondModuleStrategy* GetCompanion() const { return companion_; }
  ReturnFileDocument* GetDocument() const { return document_; }

private:
  ReturnFileDocument* document_;
  SecondModuleStrategy* companion_;
  CWnd* tool_ = nullptr;
};
class GuardedOwnerCommandModule : public OwnerCommandModule {
public:
  GuardedOwnerCommandModule(SecondModuleStrategy* companion, ReturnFileDocument* document);
  uint16_t GetFlag() const { return flag_; }

private:
  uint16_t flag_ = 0;
};

// 14: ReferenceListModule (ReferenceListModule.h).

// 15: FormChooserModule (FormChooserModule.h).

// 17 and 18: bound to the document.
class Row4FormModule : public NamedCommandTarget {
public:
  explicit Row4FormModule(ReturnFileDocument* document);
  ReturnFileDocument* GetDocument() const { return document_; }

private:
  ReturnFileDocument* document_;
};
class FormPartsModule : public NamedCommandTarget {
public:
  explicit FormPartsModule(ReturnFileDocument* document);
  ReturnFileDocument* GetDocument() const { return document_; }

private:
  ReturnFileDocument* document_;
};

// 19: LookupWindowModule (LookupWindowModule.h).

// 20: bound to the document under the fixed name it is given: the zoom of
// every form window of the document at once, kept in the program's INI
// file (section 10591: zoom under key 12420, fit under 12421) for every
// form window opened later. The values are written only once every window
// took the zoom.
class ZoomCommandModule : public NamedCommandTarget {
public:
  ZoomCommandModule(ReturnFileDocument* document, const char* name);
  ReturnFileDocument* GetDocument() const { return document_; }
  // A new form window of the document; the last one is kept.
  void OnFormWindowOpened(CWnd* window) { lastWindow_ = window; }
  CWnd* GetLastFormWindow() const { return lastWindow_; }

  // Every form window but the grids of form dialogs at the percentage; the
  // first failure, which leaves the stored values as they were.
  virtual StatusCode SetZoomAll(uint16_t percent);
  // 1 when the stored zoom is the percentage and not fitted.
  virtual int IsZoomAll(uint16_t percent) const;
  // Every form window fitted whole; stored as 100 and 100.
  StatusCode FitAll();
  // 1 when the stored zoom and fit are both 100.
  int IsFitAll() const;
  // A new window takes the stored zoom (or the fit).
  StatusCode ApplyStoredZoom(CWnd* window);
  // The stored values.
  uint16_t StoredZoom() const;
  uint16_t StoredFit() const;

  afx_msg void OnZoom(UINT id);
  afx_msg void OnUpdateZoom(CCmdUI* ui);
  afx_msg void OnFit();
  afx_msg void OnUpdateFit(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

private:
  bool HasFormWindow() const;
  void Store(uint16_t zoom, uint16_t fit);
  ReturnFileDocument* document_;
  CWnd* lastWindow_ = nullptr;
};
