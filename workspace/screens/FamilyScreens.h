#pragma once
// The screens of the workspace's families: what each adds to the screen
// its template and record describe (the controls it shows, hides or
// enables, the rectangle it fills, its handlers and the code that follows
// it by the id it was finished with).
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/DialogTemplate.h"
#include "workspace/ScreenBase.h"

class DocumentFile;
class DocumentItemTable;
class FormDocument;
class FormInstance;
class ItemChoiceList;
class ItemRowConditions;
class TableItemBuilder;
class LinkPort;
class WorkspaceWindow;

// Leaves the screen with the finishing id; 0 unless an id is finishing.
inline bool FinishedWith(const ScreenBase& s, UINT id) { return s.IsLeaving() && s.GetPressedControl() == int(id); }

// A screen that fills the whole pane.
class PaneScreen : public ScreenBase {
 public:
  using ScreenBase::ScreenBase;
  RECT* GetRect(RECT* out) override;
};

class PaneHandlerScreen : public HandlerScreen {
 public:
  using HandlerScreen::HandlerScreen;
  RECT* GetRect(RECT* out) override;
};

// Home (10104, or 10117 for the special return): Form view stays hidden
// while it shows.
class CodeScreen10104 : public PaneScreen {
 public:
  CodeScreen10104(PaneController* controller, ScreenCode code);
  ~CodeScreen10104() override;
  void OnWorkspaceEvent(WPARAM) override {}
};

class CodeScreen10105 : public PaneScreen {
 public:
  explicit CodeScreen10105(PaneController* controller);
  ~CodeScreen10105() override;
  // The picture's timer (id 10105) shows Form view once.
  void OnTimer(UINT id);
  int IsButtonShown() const { return shown_; }

 private:
  int shown_ = 1;
};

class CodeScreen10301 : public PaneScreen {
 public:
  using PaneScreen::PaneScreen;
};

// The other returns of the file (10601/10603).
class CodeScreen10601 : public ScreenBase {
 public:
  using ScreenBase::ScreenBase;
  // Asks for 10625, switches to the library and clears the request.
  void SwitchTo(const char* library);
  void ChooseLibrary();

 protected:
  int HandleCommand(UINT id) override;
};

// The special return's variant (10602/10604).
class CodeScreen10602 : public CodeScreen10601 {
 public:
  using CodeScreen10601::CodeScreen10601;
  RECT* GetRect(RECT* out) override;
  ScreenCode GetNextScreenCode() override;
};

class CodeScreen10605 : public ScreenBase {
 public:
  using ScreenBase::ScreenBase;

 protected:
  int HandleCommand(UINT id) override;
};

// The saved libraries of the active one, the first not yet a return of the
// file preselected (10607, 10608).
class CodeScreen10607 : public CodeScreen10601 {
 public:
  using CodeScreen10601::CodeScreen10601;
  StatusCode Create() override;
  void UpdateChoice();
  const std::string* GetChoice() const { return chosen_; }
  void OpenChosen();

 protected:
  int HandleCommand(UINT id) override;
  int HandleNotification(UINT id, int code) override {
    if (id == 21343 && code == LBN_SELCHANGE) UpdateChoice();
    return 0;
  }

 private:
  CWnd* list_ = nullptr;
  std::vector<std::string> entries_;
  const std::string* chosen_ = nullptr;
};

// Closing: ends the session and starts the program the INI file names.
class CodeScreen10702 : public ScreenBase {
 public:
  using ScreenBase::ScreenBase;
  void CloseAndLaunch();
  void FinishAndExit();

 protected:
  int HandleCommand(UINT id) override;
};

// The hand-off screens.
class CodeScreen10501 : public HandlerScreen {
 public:
  using HandlerScreen::HandlerScreen;
  RECT* GetRect(RECT* out) override;
  void Activate() override;
  ScreenCode GetNextScreenCode() override;

 protected:
  int HandleCommand(UINT id) override;
};

class CodeScreen10504 : public HandlerScreen {
 public:
  using HandlerScreen::HandlerScreen;
  ScreenCode GetNextScreenCode() override;
};

class CodeScreen10507 : public HandlerScreen {
 public:
  using HandlerScreen::HandlerScreen;
  ScreenCode GetNextScreenCode() override;
};

class CodeScreen10509 : public HandlerScreen {
 public:
  using HandlerScreen::HandlerScreen;
  ScreenCode GetNextScreenCode() override;
};

class CodeScreen10510 : public HandlerScreen {
 public:
  using HandlerScreen::HandlerScreen;
  ScreenCode GetNextScreenCode() override;

 protected:
  int HandleCommand(UINT id) override;
};

// Prints (for 21359) and switches to the linked library when it is
// finished; its next code is always 10509.
class CodeScreen10514 : public HandlerScreen {
 public:
  using HandlerScreen::HandlerScreen;
  void SwitchToLinked(int print);
  ScreenCode GetNextScreenCode() override;

 protected:
  int HandleCommand(UINT id) override;
};

class CodeScreen10515 : public HandlerScreen {
 public:
  using HandlerScreen::HandlerScreen;
  StatusCode Create() override;
  void UpdateChoice();
  void OpenChosen();
  const std::string* GetChoice() const { return chosen_; }
  static int CompareLibraries(const std::string& a, const std::string& b);

 protected:
  int HandleCommand(UINT id) override;

 private:
  CWnd* list_ = nullptr;
  std::vector<std::string> libraries_;
  const std::string* chosen_ = nullptr;
};

// Ticking the entries of an entry list (10402, or 10403 for the special
// return): one check box 21080 + i per entry, at most 32.
class CodeScreen10402 : public ScreenBase {
 public:
  enum { kMaxEntries = 32 };
  // The entry list is not owned; without one the status is 10250.
  CodeScreen10402(StatusCode* status, PaneController* controller, ScreenCode code, ItemChoiceList* list);
  ~CodeScreen10402() override;
  RECT* GetRect(RECT* out) override;
  StatusCode Create() override;
  int AddButtonItem(const TemplateItem& item) override;
  // The boxes checked now (bit i: box 21080 + i).
  uint32_t CheckedMask() const;
  void StoreChoices();
  void EnableContinue(int flag);
  void UpdateContinue();
  void Accept();
  size_t GetBoxCount() const { return boxes_.size(); }

 protected:
  int HandleCommand(UINT id) override;

 private:
  ItemChoiceList* list_;
  std::unique_ptr<TemplateItem> prototype_;
  std::vector<std::unique_ptr<CWnd>> boxes_;
};

class CodeScreen10401 : public PaneScreen {
 public:
  using PaneScreen::PaneScreen;

 protected:
  int HandleCommand(UINT id) override;
};

class CodeScreen10404 : public ScreenBase {
 public:
  using ScreenBase::ScreenBase;
};

class CodeScreen10405 : public ScreenBase {
 public:
  using ScreenBase::ScreenBase;

 protected:
  int HandleCommand(UINT id) override;
};

class CodeScreen10703 : public PaneScreen {
 public:
  using PaneScreen::PaneScreen;
  ScreenCode GetNextScreenCode() override;

 protected:
  int HandleCommand(UINT id) override;
};

// Prints the forms of one of the library's lists (rows 0, 3 and 2 of its
// 4190 resource).
class CodeScreen10704 : public ScreenBase {
 public:
  using ScreenBase::ScreenBase;
  void PrintList(int row);
  // The return's instances of the forms the row names, in its order.
  std::vector<FormInstance*> ListedForms(int row);

 protected:
  int HandleCommand(UINT id) override;
};

// The library change screens: each marks its entry of the item table done.
class LibraryChangeScreen : public ScreenBase {
 public:
  using ScreenBase::ScreenBase;
  void MarkDone(ScreenCode code);
};

class CodeScreen10625 : public LibraryChangeScreen {
 public:
  using LibraryChangeScreen::LibraryChangeScreen;
  void Proceed();

 protected:
  int HandleCommand(UINT id) override;
};

class CodeScreen10626 : public LibraryChangeScreen {
 public:
  using LibraryChangeScreen::LibraryChangeScreen;
  void Proceed();
  ScreenCode GetNextScreenCode() override;
  // The animated picture sinks 4 pixels and moves 3 left a tick while it
  // stays above control 21345; then its timer stops.
  void OnTimer(UINT id) override;

 protected:
  int HandleCommand(UINT id) override;
};

class CodeScreen10627 : public LibraryChangeScreen {
 public:
  using LibraryChangeScreen::LibraryChangeScreen;
  ScreenCode GetNextScreenCode() override;
};

class CodeScreen10628 : public LibraryChangeScreen {
 public:
  using LibraryChangeScreen::LibraryChangeScreen;
  void Proceed();

 protected:
  int HandleCommand(UINT id) override;
};

class CodeScreen10629 : public LibraryChangeScreen {
 public:
  using LibraryChangeScreen::LibraryChangeScreen;
  void Proceed(ScreenCode code);

 protected:
  int HandleCommand(UINT id) override;
};

// The bookkeeping import family (10201-10211). The import runs in the
// Continue handler; the next code only reads its result.
class CodeScreen10201 : public ScreenBase {
 public:
  CodeScreen10201(PaneController* controller, ScreenCode code);
  RECT* GetRect(RECT* out) override;
  ScreenCode GetNextScreenCode() override;
  ScreenCode CheckPersonalFinance();
  ScreenCode CheckAccounting();
  ScreenCode CheckLinks(int order);
  StatusCode RunImport(int kind);
  void ChoosePersonalFinance();
  void ChooseAccounting();
  void ChooseThirdWay();
  int GetImportCount() const { return imports_; }

 protected:
  int HandleCommand(UINT id) override;

 private:
  void Decide(UINT id);
  void ShowLinkRefusal(uint16_t first, uint16_t second);
  LinkPort* link_;
  ScreenCode next_ = 0;  // 0: the record's answer
  int imports_ = 0;
};

// 10201 as the family's screen it means for the window's return.
ScreenCode ResolveLinkScreenCode(ScreenCode code, WorkspaceWindow* window);

// The step screens.
class BranchScreen : public ScreenBase {
 public:
  explicit BranchScreen(PaneController* controller) : ScreenBase(controller, 10112) {}
  int ShowsTabs() override { return 0; }
  ScreenCode GetNextScreenCode() override;
  // The active return holds carried values.
  static int PassesBranchTest(WorkspaceWindow* window);

 protected:
  int HandleCommand(UINT id) override;
};

class ModuleStepScreen : public ScreenBase {
 public:
  explicit ModuleStepScreen(PaneController* controller) : ScreenBase(controller, 10113) {}
  int ShowsTabs() override { return 0; }
  ScreenCode GetNextScreenCode() override;

 protected:
  int HandleCommand(UINT id) override;
};

// The forms holding figures brought in from last year, beside a preview
// tab of the selected one's carried values; Remove (21345, enabled while a
// form is selected) clears them after a confirmation.
class InstanceReviewScreen : public ScreenBase {
 public:
  explicit InstanceReviewScreen(PaneController* controller) : ScreenBase(controller, 10114) {}
  ~InstanceReviewScreen() override;
  StatusCode Create() override;
  void Activate() override;
  void RefreshPreview();
  void ReleaseSelected();
  const std::vector<FormInstance*>& GetInstances() const { return instances_; }
  CWnd* GetPreview() const { return preview_.get(); }

 protected:
  int HandleCommand(UINT id) override;
  int HandleNotification(UINT id, int code) override;

 private:
  FormInstance* Selected() const;
  std::vector<FormInstance*> instances_;
  std::unique_ptr<CWnd> preview_;
  CWnd* list_ = nullptr;
};

class FoundFileScreen : public ScreenBase {
 public:
  explicit FoundFileScreen(PaneController* controller);
  int ShowsTabs() override { return 0; }
  StatusCode Create() override;
  ScreenCode GetNextScreenCode() override;
  void OpenSelected();
  const std::vector<std::string>& GetFiles() const { return files_; }
  // The earlier years' data files: their programs' recent-file lists, the
  // listed folders and the folder an INI file of the Windows folder names.
  // With all 0 the search stops at the first file (1); list may be null.
  static int GatherFiles(std::vector<std::string>* list, int all);

 protected:
  int HandleCommand(UINT id) override;

 private:
  std::vector<std::string> files_;
  CWnd* list_ = nullptr;
};

// The reference item types (10106 for the special return, else 10116).
class ItemTypeListScreen : public PaneScreen {
 public:
  enum : uint16_t { kItemButtonStyle = 1509 };
  ItemTypeListScreen(PaneController* controller, ScreenCode code);
  ~ItemTypeListScreen() override;
  int ShowsTabs() override { return 0; }
  // The screen, then the document file's navigation list from its builder
  // (made, or rebuilt when stale).
  StatusCode Create() override;
  // An item with neither style bit 2 nor 4 becomes a bitmap button: its
  // width names the bitmap (faces from style table 1509, the size of cell
  // 5611), its height the tip's text (0 none). 1 when made.
  int AddButtonItem(const TemplateItem& item) override;
  size_t GetButtonCount() const { return buttons_.size(); }
  CWnd* GetButton(size_t i) const { return buttons_[i].get(); }
  // The reference item types the buttons open (the command ids).
  static bool IsItemTypeCommand(UINT id);
  // The looked-up type the command opens, 0 without the reference-list
  // module or when the return's library does not list it.
  uint16_t LookedUpType(UINT id);
  // A builder of the navigation list for the table (the caller owns it);
  // null when it cannot be made.
  TableItemBuilder* CreateTableBuilder(DocumentItemTable* table);

 protected:
  int HandleCommand(UINT id) override;

 private:
  std::unique_ptr<ItemRowConditions> conditions_;
  std::vector<std::unique_ptr<CWnd>> buttons_;
};

// 10109: the screen its template and record describe.
class CodeScreen10109 : public ScreenBase {
 public:
  using ScreenBase::ScreenBase;
};

// The list codes' plain screen, and the base of the hand-off chain's screens
// (10518-10542). The chain's state is the document file's settings: a mode
// (1-3) and a library name.
class ListCodeScreen : public HandlerScreen {
 public:
  using HandlerScreen::HandlerScreen;
  PaneController* GetPaneController() const { return GetController(); }

 protected:
  DocumentFile* SettingsFile() const;
  uint32_t SettingsMode() const;
  std::string SettingsName() const;
  void SetSettings(uint32_t mode, const char* name);
};

// 10518, 10519: how the return is handed on (21366 mode 1, 21368 mode 2,
// 21367 mode 3).
class ModeChoiceScreen : public ListCodeScreen {
 public:
  using ListCodeScreen::ListCodeScreen;

 protected:
  int HandleCommand(UINT id) override;
};

// 10520-10522: the return's review entries chosen by their second test
// (entries listing errors). kCmdReviewEntries finishes with 21074 (the
// review pages, 99); kCmdReviewInPages goes on to the library's pages (94).
// Either way the third screen pair becomes (10542, the library's name);
// nothing chosen leaves the screen as it was.
class HandlerActionScreen : public ListCodeScreen {
 public:
  using ListCodeScreen::ListCodeScreen;
  ~HandlerActionScreen() override;
  // The entries chosen from (not owned); without, the current return's
  // report entries.
  void SetEntries(EntryChoices* entries) { entries_ = entries; }
  // ChooseEntries over the entries with the flags; 1 when one was chosen.
  int RunAction(int flag, int goFlag);

 protected:
  int HandleCommand(UINT id) override;

 private:
  EntryChoices* entries_ = nullptr;
};

// The report entries of the current return as the handler screens choose
// them: test 0 an entry printed with the summary block, test 1 an entry
// listing errors. Null without a return or its entries.
std::unique_ptr<EntryChoices> MakeReportEntryChoices();

// 10523, or 10524 (the whole pane) when the document file holds answers.
class TransferScreen : public ListCodeScreen {
 public:
  using ListCodeScreen::ListCodeScreen;
  RECT* GetRect(RECT* out) override;
  // Asks (456), saves, sends the return in its two passes, marks the
  // libraries handed on, saves again, writes the export file under the
  // data folder and fetches the service's lists; leaves with 21372 when
  // the lists came. A failure is shown and the screen stays.
  void Transfer();
  // The export file's folder (the program's data folder unless set).
  void SetExportFolder(const std::string& folder) { exportFolder_ = folder; }

 protected:
  int HandleCommand(UINT id) override;

 private:
  std::string exportFolder_;

 public:
  // Mode 2 -> 10541, 3 -> 10540, 1 -> 10539.
  ScreenCode GetNextScreenCode() override;
};

// 10539-10541: 10525 after 21374, else 10501.
class TransferResultScreen : public ListCodeScreen {
 public:
  using ListCodeScreen::ListCodeScreen;
  ScreenCode GetNextScreenCode() override;
};

// 10525: the transfer's lines over the whole pane.
class TransferListScreen : public ListCodeScreen {
 public:
  using ListCodeScreen::ListCodeScreen;
  RECT* GetRect(RECT* out) override;
  // The screen, then list box 21384 filled with the file's held lists
  // (left as it is when there are none).
  StatusCode Create() override;
  // Fetches the service's lists (asking first, 453, when the file holds
  // none yet) and shows them.
  void FetchLists();
  // Prints the list box's lines.
  void PrintLines();

 protected:
  int HandleCommand(UINT id) override;

 private:
  StatusCode ShowLines();

 public:
  // 10527 when the file holds a state for the resolved library, 10528 for
  // the settings name.
  ScreenCode GetNextScreenCode() override;
};

class EntryEditWindow;
class LibrarySupport;
struct SupportEntry;

// 10527, 10528: each edit item of the template edits the field the library
// support names, on the return's first copy of its form (made when the
// return has none). An item whose field cannot be had is left out.
class FieldEntryScreen : public ListCodeScreen {
 public:
  using ListCodeScreen::ListCodeScreen;
  ~FieldEntryScreen() override;
  int AddEditItem(const TemplateItem& item) override;
  size_t GetEditCount() const { return edits_.size(); }
  EntryEditWindow* GetEdit(size_t i) const { return edits_[i].get(); }

 private:
  std::vector<std::unique_ptr<EntryEditWindow>> edits_;
};

// 10529, 10530: prints the library's print list (4159) after checking the
// library support's field; 21378 leaves.
class FormPrintScreen : public ListCodeScreen {
 public:
  using ListCodeScreen::ListCodeScreen;
  // The print list: each listed form the return holds (its first copy) as many
  // times as its row's count.
  std::vector<FormInstance*> ListedForms();
  void Print();

 protected:
  int HandleCommand(UINT id) override;
};

// 10531, 10532: a summary of the return over the whole pane, headings
// and entries from the library support: heading 0; heading 1 and the first
// field list's entries that hold a value, when one does; heading 2 and the
// second list's likewise; heading 3 and the return's review errors, when it
// has any. A text that would end below the pane stops the summary with 25803
// (what came before stays).
class SummaryListScreen : public ListCodeScreen {
 public:
  enum : StatusCode { kStatusSummaryFull = 25803 };
  // The first to fourth heading's bullets: bitmaps 311, 313, 315 and 317 of
  // the resource library, at the layout's left 5 pixels above the heading.
  enum : uint16_t { kFirstBullet = 311 };
  using ListCodeScreen::ListCodeScreen;
  ~SummaryListScreen() override;
  StatusCode Create() override;
  RECT* GetRect(RECT* out) override;
  // The name lookup's status other than 0: the handler screen's answer;
  // found: 10533 (10531) or 10534 (10532); not found: 10537 or 10536.
  ScreenCode GetNextScreenCode() override;
  struct Line {
    std::unique_ptr<CWnd> window;
    bool heading;
  };
  const std::vector<Line>& GetLines() const { return lines_; }
  struct Bullet {
    std::unique_ptr<CWnd> window;
    HBITMAP bitmap;
  };
  const std::vector<Bullet>& GetBullets() const { return bullets_; }

 private:
  StatusCode AddHeading(const LibrarySupport& support, int n);
  // The list's entries whose field holds a value (a field the form lacks
  // holds none): only counted (found) on
  // the test pass, else shown.
  StatusCode AddEntries(FormDocument* form, const std::vector<SupportEntry>& list, bool test, int* found);
  StatusCode AddLine(const std::string& text, bool heading);
  StatusCode AddBullet(uint16_t bitmapId);

  HDC dc_ = nullptr;
  RECT layout_ = {0, 0, 0, 0};
  int indent_ = 0;
  int headings_ = 1;
  std::vector<Line> lines_;
  std::vector<Bullet> bullets_;
};

// 10533, 10534: 21381 the settings name in its format, 21382 the library's
// hand-off note, 21383 the return's name.
class DynamicTextScreen : public ListCodeScreen {
 public:
  using ListCodeScreen::ListCodeScreen;
  int AddText(HFONT font, int ramp, const TemplateItem& item) override;
};

// 10536 -> 10535; 10537 -> 10528 when the file holds a state for the
// settings name, else 10535.
class LibraryCheckScreen : public ListCodeScreen {
 public:
  using ListCodeScreen::ListCodeScreen;
  ScreenCode GetNextScreenCode() override;
};

// 10538: which return is handed on. None qualifying: mode 1 and 10542; more
// than one: the choice dialog (Cancel: mode 1 and 10542); then 10518 when
// the chosen library passes its second test, else 10519.
class ReturnChoiceScreen : public ListCodeScreen {
 public:
  using ListCodeScreen::ListCodeScreen;
  ScreenCode GetNextScreenCode() override;
  // The returns of the file whose library passes the support's first test.
  std::vector<FormDocument*> QualifyingReturns() const;
};

// 10542: prints the forms of the second filter in modes 1 and 3, then
// leaves with 21350.
class PrintChoiceScreen : public ListCodeScreen {
 public:
  using ListCodeScreen::ListCodeScreen;

 protected:
  int HandleCommand(UINT id) override;
};

// The list kind's screen for a code.
ScreenBase* MakeListScreen(ScreenCode code, PaneController* controller);
// The list controller's check of the document: the document file holds the
// answers of a transfer (none until returns can be handed on).
int ListFileHoldsAnswers(PaneController* controller);
// The list controller's name lookup: the settings name, 1 when there is one.
int LookupListName(PaneController* controller, std::string* name, StatusCode* status);
