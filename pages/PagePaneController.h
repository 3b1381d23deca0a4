#pragma once
// Win32 only. The pane controllers that show interview pages in the
// workspace instead of a screen: PagePaneController (kind 2, code 98) and
// its two subclasses Pane93Controller (kind 4) and Pane95Controller (kind
// 6). Each makes one PageController on the first show, starts the
// interview at its first page or resumes it where the preparer left it,
// passes Continue and Back on, and remembers a form field the preparer
// asked to open, which it opens when it goes. The controller is also the
// page's site: the workspace's buttons, history, follow-up question, form
// work and end message.
#include <windows.h>

#include <memory>

#include "pages/PageController.h"
#include "pages/PageEngine.h"
#include "workspace/PaneController.h"

class PageTextControl;
class FormDocument;
class FormInstance;
class InterviewEngine;
class InterviewPosition;

// What the pages tell the workspace's item panel (10803 with 1: the
// interview is finished); the module that builds the panel registers it.
class ItemPanelNotice {
 public:
  virtual ~ItemPanelNotice() = default;
  virtual void Notify(WorkspaceWindow* window, uint16_t code, int32_t value) = 0;
  static ItemPanelNotice* Get();
  static void Set(ItemPanelNotice* notice);
};

enum : uint16_t { kNoticeInterviewFinished = 10803 };

class PagePaneController : public PaneController, public PageSite {
 public:
  explicit PagePaneController(WorkspaceWindow* window);
  ~PagePaneController() override;

  // PaneController.
  ScreenCode ShowScreen(StatusCode* status, ScreenCode code) override;
  ScreenCode ResumeScreen(StatusCode* status, ScreenCode code) override;
  ScreenCode ShowScreenAtEntry(StatusCode* status, ScreenCode code, uint16_t entry, uint32_t sub) override;
  StatusCode LeaveScreen() override;
  int PreTranslateMessage(MSG* msg) override;
  int OnCommand(int* handled, WPARAM wParam, LPARAM lParam) override;
  // The page's commands first.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  RECT* GetContentRect(RECT* out) override;
  void GetTabRect(RECT* out) override { *out = tabRect_; }
  RECT* GetPaneArea(RECT* out) override;
  int GetKind() override { return 2; }
  ScreenCode GetDefaultScreenCode() override { return 10401; }
  void SetPaneRect(const RECT* rect) override;
  StatusCode GetRedirectPage(int* page, short* mode) override {
    *page = 0;
    *mode = 0;
    return 0;
  }

  // Own operations.
  // The page below the workspace's header, of the content height; in a
  // short window no shorter than kLeastPageHeight, so that the tabs keep
  // kLeastTabHeight above the bottom control.
  // A page whose entries reach down to Continue and Back is made taller, so
  // that they sit below its entries.
  virtual void SetPageRect(const RECT& rect);
  void FitEntries(LONG entriesBottom) override;
  enum { kTabGap = 9, kLeastTabHeight = 51, kLeastPageHeight = 150, kFootGap = 6 };
  virtual void SetTabRect(const RECT& rect);
  virtual StatusCode EnsurePageController();
  virtual StatusCode PrepareShow() { return kStatusOk; }
  // Page and entry numbers from 1, of the engine's cursor.
  virtual StatusCode GoToPage(uint16_t page, uint16_t entry);
  // The page of the cursor's row (numbers from 1; entry 0 the row of the
  // form itself).
  StatusCode GoToNamedEntry(uint16_t page, uint16_t entry);
  // The interview's outline rows of the item list follow the answers; 0
  // without an item list, 0xFFFF when a row is missing.
  virtual StatusCode SyncItemTable();
  void UpdateRects();
  InterviewPosition* MakePosition(StatusCode* status);
  // Opens the field when this controller goes.
  StatusCode RequestField(FormInstance* instance, uint16_t field, uint16_t sub);
  int IsFinished() const { return finished_; }
  PageController* GetPageController() const { return pages_.get(); }
  InterviewEngine* GetInterviewEngine();
  // 1 when the window's return runs an interview whose script loads.
  static bool HasInterview(WorkspaceWindow* window);

  // PageSite.
  CWnd* GetWorkspace() override;
  int IsActive() override { return PaneController::IsActive(); }
  void SetActive(int flag) override { PaneController::SetActive(flag); }
  StatusCode GoBack() override { return PaneController::GoBack(); }
  int CanGoBack() override { return PaneController::CanGoBack(); }
  StatusCode GetRedirectPage(InterviewPosition** page, short* mode) override;
  int AskFollowUp() override;
  int IsCommandEnabled(UINT id) override;
  void SendCommand(UINT id) override;
  StatusCode RunPendingWork() override;
  int GetHistoryValue(uint16_t* value) override;
  void SetHistoryValue(uint16_t value) override;
  int HistoryMarkSet() override;
  void ResetBackRun() override;
  void CountBackStep() override;
  int IsLongBackRun() override;
  void ShowBackTip() override;
  void ShowEndMessage() override;
  StatusCode ShowPageContent(const PageDescription& page) override;
  void ClearPageContent() override;
  void GetEntryArea(RECT* out) override;
  int ReadEntryPanelSwitch() override;

 protected:
  virtual uint16_t PageKind() const { return 1; }
  // Lays out what the pane shows above the page in the area's top; the
  // height it takes (0: nothing).
  virtual LONG LayOutFrame(const RECT&) { return 0; }
  virtual int32_t TabValue() const { return 0; }

 private:
  std::unique_ptr<InterviewPageEngine> engine_;
  std::unique_ptr<PageController> pages_;
  std::unique_ptr<PageTextControl> text_;
  RECT pageRect_ = {0, 0, 0, 0};
  RECT tabRect_ = {0, 0, 0, 0};
  int finished_ = 0;
  LONG entryTop_ = 0;
  // The bottom of the page's entries (0: none that Continue must clear) and
  // the rectangle the page was last laid out in.
  LONG entriesBottom_ = 0;
  RECT paneRect_ = {0, 0, 0, 0};
  FormInstance* requestInstance_ = nullptr;
  uint16_t requestField_ = 0, requestSub_ = 0, requestFlag_ = 0;
};

class Pane93Controller : public PagePaneController {
 public:
  using PagePaneController::PagePaneController;
  int GetKind() override { return 4; }
  ScreenCode GetDefaultScreenCode() override { return 10627; }
  // Its pages have no outline rows.
  StatusCode SyncItemTable() override { return kStatusOk; }

 protected:
  int32_t TabValue() const override { return 1; }
};

// Starts at the library's start pair (row 1 of its type-4190 lists: a form
// and a field of it) whatever page it is asked for.
class Pane95Controller : public PagePaneController {
 public:
  using PagePaneController::PagePaneController;
  int GetKind() override { return 6; }
  ScreenCode GetDefaultScreenCode() override { return 10704; }
  StatusCode SyncItemTable() override { return kStatusOk; }
  StatusCode GoToPage(uint16_t page, uint16_t entry) override;
  // Points the position at the pair's form and field (a second name that is
  // no field of the form: the first page bound to the form): 530 without a
  // return, the lists' status when they do not open or read, 25305 when no
  // page has that place.
  static StatusCode FindStartPosition(FormDocument* document, InterviewPosition* position);

 protected:
  uint16_t PageKind() const override { return 3; }
  int32_t TabValue() const override { return 1; }
};
