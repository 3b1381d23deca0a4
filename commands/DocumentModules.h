#pragma once
// The document's command modules after the library switch, in the order
// ProgramDocument attaches them (CommandNames.h), each a named command
// target under its fixed name that keeps what it is bound to, with the
// commands it handles. LinkController
// (module 16) lives with the accounting-data link, NavigationModule
// (module 9) in NavigationModule.h.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/NamedCommandTarget.h"
#include "foundation/Status.h"
#include "framework/Wnd.h"
#include "ui/BaseDialog.h"
#include "ui/InstanceQuestionDialog.h"
#include "app/PrintCommand.h"
#include "commands/FormChooserModule.h"
#include "foundation/ItemArray.h"
#include "commands/ReferenceListModule.h"
#include "commands/LookupWindowModule.h"
#include "workspace/CaptionPanel.h"
#include "workspace/ListPanel.h"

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
class CaptionPanel;
class OwnerCommandModule;
// The tool maker of an OwnerCommandModule: the check review. Its job is an
// ItemSelection of the active return, the job's dialog the report choice
// (ItemChoiceDialog 11100) and its tool window the CaptionPanel of the
// document's FormPartsModule in a tool frame.
class SecondModuleStrategy {
public:
  virtual ~SecondModuleStrategy() = default;
  // The job (owned by the caller); null with *status set on failure.
  virtual CObject* MakeJob(StatusCode* status, OwnerCommandModule* module);
  // The job's modal dialog (owned by the caller); null when it cannot be made.
  virtual BaseDialog* MakeJobDialog(CObject* job);
  // The tool window of the document into *holder, shown in its frame; its
  // status (3 when it cannot be made).
  virtual StatusCode MakeTool(ReturnFileDocument* document, CaptionPanel** holder);
};

// The list a form to add is picked from: the item pick dialog unless one
// is set.
class FormPickChooser {
public:
  virtual ~FormPickChooser() = default;
  // The form picked from the list, or null when the user cancelled. title:
  // the list's caption in place of the pick dialog's own, when not null.
  virtual FormShape* ChooseForm(CWnd* owner, const std::vector<FormShape*>& forms, const char* title) = 0;
};
void SetFormPickChooser(FormPickChooser* chooser);
FormPickChooser* GetFormPickChooser();
// The pick list in use: the one set, else the item pick dialog.
FormPickChooser* CurrentFormPicker();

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

// 3: bound to the document and its dialog's template (12209 from the
// document): Form > Show Forms... lists the return's forms (a form holding
// no value marked with 12305) and opens every one selected, in list order.
class ShowFormsModule : public NamedCommandTarget {
public:
  ShowFormsModule(ReturnFileDocument* document, uint32_t value);
  ReturnFileDocument* GetDocument() const { return document_; }
  uint32_t GetValue() const { return value_; }

  afx_msg void OnShowForms();
  afx_msg void OnUpdateShowForms(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

private:
  ReturnFileDocument* document_;
  uint32_t value_;
};

// The form list of Show Forms: list 1004, several lines selectable, each
// line's data its instance.
class FormListDialog : public BaseDialog {
public:
  FormListDialog(ReturnFileDocument* document, UINT templateId, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  // The lines the list holds: each listed form's display name, 12305 added
  // to one holding no value.
  static std::vector<std::pair<std::string, FormInstance*>> Lines(ReturnFileDocument* document);

private:
  ReturnFileDocument* document_;
};

enum : UINT {
  kMsgFormInstanceClosing = 3030,  // sent to the program's windows: lParam the instance that goes
};

// The document's form window the user works in: its active window, else
// the one in the main window's active frame; null when none.
CWnd* ActiveFormWindow(DocumentObject* document);

// Closes the document's windows of the instance (a window in a frame of its
// own closes with the frame; one never created is deleted).
void CloseFormWindows(ReturnFileDocument* document, FormInstance* instance);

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

// 5: bound to nothing: the calculation commands of the current document,
// one range entry (Form > Calculation): the active return worked out again,
// the active window's form worked out again, the current field's typed-over
// amount giving way to its calculation, and how the current field's amount
// is worked out (the program's message box, caption 12335).
class EngineRangeModule : public NamedCommandTarget {
public:
  EngineRangeModule();
  // The commands' targets: the current document and its active form window.
  static ReturnFileDocument* CurrentDocument();
  // 1 when the command can run now.
  int IsAvailable(UINT id) const;
  // Runs one command; 0, or why it could not.
  StatusCode RunCommand(UINT id);
  // The current field's calculation as one line; empty without one.
  std::string ExplainCurrentField() const;

  afx_msg void OnEngineCommand(UINT id);
  afx_msg void OnUpdateEngineCommand(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()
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

// The review list a review panel shows: the program's is the session
// engine's snapshot of the active return's errors.
class ReviewSource {
public:
  virtual ~ReviewSource() = default;
  virtual uint32_t Count() const = 0;
  // The item's text, its form and line first.
  virtual StatusCode Text(uint32_t index, std::string& out) const = 0;
  virtual StatusCode Reference(uint32_t index, FormInstance** instance, uint16_t* field, uint16_t* sub) const = 0;
  // A new snapshot of the return.
  virtual StatusCode RunReview(FormDocument* active) = 0;
};
// The session engine's review list; null without a session engine.
ReviewSource* SessionReviewSource();

class ListPanel;
// The review panel of the active return (Tools > Review List); 7 is the
// document's. The panel keeps the items as they were when it was filled: an
// item opened after the list changed under it (a later review) is not
// opened, and the panel is filled again instead.
class ListCommandModule : public NamedCommandTarget, public ListPanelOwner {
public:
  // A null source: the session's.
  ListCommandModule(ReturnFileDocument* document, const char* name, ReviewSource* source = nullptr);
  ~ListCommandModule() override;
  ListCommandModule(const ListCommandModule&) = delete;
  ListCommandModule& operator=(const ListCommandModule&) = delete;
  ReturnFileDocument* GetDocument() const { return document_; }
  ListPanel* GetPanel() const { return panel_; }

  // Reviews the active return and shows its panel (an open one comes to the
  // front, filled again); 3 when it cannot be made.
  StatusCode ShowPanel();
  // Reviews the active return again and refills a shown panel; 0 otherwise.
  StatusCode RefreshPanel();

  // ListPanelOwner.
  int GetEntryCount() override { return static_cast<int>(items_.size()); }
  void GetEntryText(int index, TextString& out) override;
  StatusCode Rebuild() override;
  int IsEntryCurrent(int index) override;
  StatusCode OpenEntry(int index) override;

  afx_msg void OnShowList();
  afx_msg void OnUpdateShowList(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

protected:
  // The panel, as a window of the document held in a tool frame.
  virtual ListPanel* CreatePanel(StatusCode* status);
  // Opens an item's place.
  virtual StatusCode ShowItem(FormInstance* instance, uint16_t field, uint16_t sub);
  ReviewSource* Source() const;

private:
  struct Item {
    std::string text;
    FormInstance* instance;
    uint16_t field, sub;
  };
  ReturnFileDocument* document_;
  ReviewSource* source_;
  ListPanel* panel_ = nullptr;
  std::vector<Item> items_;
};
class GuardedListCommandModule : public ListCommandModule {
public:
  explicit GuardedListCommandModule(ReturnFileDocument* document);
  uint16_t GetFlag() const { return flag_; }
  // 1 unless the workspace owns the screen.
  int IsAllowed() const;
  afx_msg void OnGuardedShowList();
  afx_msg void OnUpdateGuardedShowList(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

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

// 10: Form > Go to Line...: the library's named entries in the go-to list
// (template 23902), each the place (instance, field, 0) it opens; an entry
// whose form the return lacks makes its first copy when chosen. For a
// library with flag 0x1 the place goes through the workspace module (which
// leaves the workspace first); otherwise the base handler opens it in a
// form view.
struct PositionRecord {
  uint32_t chosen = 0;
  FormInstance* instance = nullptr;
  uint16_t field = 0;
  uint16_t sub = 0;
};
class PositionDialogModule : public NamedCommandTarget {
public:
  PositionDialogModule(ReturnFileDocument* document, uint32_t value);
  ReturnFileDocument* GetDocument() const { return document_; }
  uint32_t GetValue() const { return value_; }
  // Set by the list to have the follow-up run after it.
  void RequestFollowUp(uint32_t request) { followUp_ = request; }

  // 0, or the base handler's status.
  StatusCode OnGoToPosition();
  afx_msg void OnGoTo() { OnGoToPosition(); }
  afx_msg void OnUpdateGoTo(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

protected:
  // The list run modally over the record.
  virtual int RunPositionList(PositionRecord* record);
  // The base handler: the list, then the place in a form view.
  virtual StatusCode GoToInFormView();
  virtual void RunFollowUp() {}

private:
  ReturnFileDocument* document_;
  uint32_t value_;
  uint32_t followUp_ = 0;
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

// A module that owns its companion object (the maker of its tool window and
// job); 13 is the document's: Tools > Check Review shows the tool window,
// Tools > Print Check Reports runs the job's dialog and then Run, which
// prints the chosen reports. Both are enabled for a library with flag 0x20.
enum : uint32_t { kLibraryFlagCheckTool = 0x20 };
class OwnerCommandModule : public NamedCommandTarget {
public:
  OwnerCommandModule(SecondModuleStrategy* companion, ReturnFileDocument* document, const char* name);
  ~OwnerCommandModule() override;
  OwnerCommandModule(const OwnerCommandModule&) = delete;
  OwnerCommandModule& operator=(const OwnerCommandModule&) = delete;
  SecondModuleStrategy* GetCompanion() const { return companion_; }
  ReturnFileDocument* GetDocument() const { return document_; }
  CaptionPanel* GetTool() const { return tool_; }

  // The tool window made by the maker for the document; its status.
  virtual StatusCode CreateTool();
  // After the job's dialog answered OK: the chosen reports printed.
  virtual StatusCode Run();
  // 1 when the active return's library has flag 0x20 (kept per library).
  virtual int IsToolAvailable();

  // An open tool window comes to the front, else a new one is made; the
  // focus goes back to the window that had it.
  StatusCode ShowTool();
  // The job's dialog, then Run when it answered OK; 0 on a cancel.
  StatusCode RunJob();

  afx_msg void OnShowTool() { ShowTool(); }
  afx_msg void OnRunJob() {
    if (IsToolAvailable() != 0) RunJob();
  }
  afx_msg void OnUpdateTool(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

private:
  ReturnFileDocument* document_;
  SecondModuleStrategy* companion_;
  CObject* job_ = nullptr;
  CaptionPanel* tool_ = nullptr;
  const void* library_ = nullptr;
  uint16_t available_ = 0;
};
class GuardedOwnerCommandModule : public OwnerCommandModule {
public:
  GuardedOwnerCommandModule(SecondModuleStrategy* companion, ReturnFileDocument* document);
  uint16_t GetFlag() const { return flag_; }
  // 0 while the workspace owns the screen.
  int IsToolAvailable() override;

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
// 18 is also the owner of the check review's CaptionPanel: its selection is
// a FormItemSelection of the active return, its display a colour
// text, and its field goes to the place in a form view.
class FormPartsModule : public NamedCommandTarget, public SelectionReviewModule {
public:
  explicit FormPartsModule(ReturnFileDocument* document);
  ReturnFileDocument* GetDocument() const { return document_; }

  // Replaces the active form window's instance by a variant of its form
  // picked from the pick list: the windows of the instance and its children
  // close (3030 each, children last first), the new instance takes the
  // values of same-named fields, the old one is deleted and the new one is
  // shown. A cancel (25001) changes nothing; a failed replacement shows the
  // old instance again.
  FormInstance* ReplaceActiveForm(StatusCode* status);
  // 1 when the active form window's form has flag 0x40.
  int CanReplaceActiveForm() const;
  void OnReplaceForm();
  void OnUpdateReplaceForm(CCmdUI* ui);

  // The CaptionPanel with this module as owner (values 11101 and 11100) in
  // *holder, which it clears when it goes; a failed panel is deleted and the
  // holder cleared. Floating, it lives in a tool frame.
  StatusCode MakeCaptionPanel(CaptionPanel** holder, uint32_t value = kCaptionPanelTitle);

  // SelectionReviewModule.
  ReviewSelection* MakeSelection(StatusCode* status) override;
  ReviewDisplay* MakeDisplay(StatusCode* status, DocumentObject* document, CaptionPanel* panel,
                             const TemplateItem& item) override;
  StatusCode GoToField(uint32_t instance, uint16_t field, uint16_t sub) override;
  StatusCode CreatePanel(CaptionPanel** out, CWnd* parent) override;

private:
  ReturnFileDocument* document_;
  DECLARE_MESSAGE_MAP()
};
// The document's FormPartsModule as the owner of its check review; null
// when the document has none.
SelectionReviewModule* FindSelectionReviewModule(ReturnFileDocument* document);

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
