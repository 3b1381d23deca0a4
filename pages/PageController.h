#pragma once
// Win32 only. Drives the interview engine of a return page by page for a
// page pane: shows the page the engine stands on, runs the page checks on
// Continue (the engine's Step until it settles: a follow-up question, form
// work to run first, the end of the sequence), steps back on Back, and
// counts how deep the preparer went into the screen so that the depth
// comes back with the screen. Continue (21050) and Back (21051) are the
// workspace's buttons; Enter moves on like Tab and presses Continue when it
// lands there.
#include <windows.h>

#include "framework/CmdTarget.h"

#include <cstdint>
#include <memory>

#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "pages/PageEngine.h"

class CWnd;
class EntryPanel;
class FieldBinding;
class FormInstance;
class InputEntryList;
class InterviewPosition;
class NameKey;
class PagePicture;
class PageWindow;
class ReferenceWindow;
struct PageReference;

enum : int {
  kControlContinue = 21050,
  kControlBack = 21051,
  kControlEnter = 21100,    // Enter pressed in an entry (lParam: the focus window)
  kControlPagesDone = 21102,
};

enum : uint16_t {
  kStringFollowUp = 1286, kStringFollowUpCaption = 1287,
  kStringContinueOn = 1288, kStringContinueOff = 1289, kStringBackOn = 1290, kStringBackOff = 1291,
  kCommandFollowUp = 10002,
};

// What the controller needs of its pane and workspace.
class PageSite {
 public:
  virtual ~PageSite() = default;
  // The window that holds Continue and Back and, without an entry panel,
  // the entries.
  virtual CWnd* GetWorkspace() = 0;
  virtual int IsActive() = 0;
  // Cleared while an entry window holds back a refused value.
  virtual void SetActive(int) {}
  // Leaves the pages towards the previous screen.
  virtual StatusCode GoBack() = 0;
  virtual int CanGoBack() = 0;
  // The page that follows the finished sequence (null: none); the mode.
  virtual StatusCode GetRedirectPage(InterviewPosition** page, short* mode) = 0;
  // The follow-up question (text 1286, caption 1287, Yes/No): 1 for Yes.
  virtual int AskFollowUp() = 0;
  virtual int IsCommandEnabled(UINT id) = 0;
  virtual void SendCommand(UINT id) = 0;
  // The form work pending in the return (with its progress shown).
  virtual StatusCode RunPendingWork() = 0;
  // The screen history's entry for the workspace's screen: its value (1
  // when the current entry is for the workspace's code).
  virtual int GetHistoryValue(uint16_t* value) = 0;
  virtual void SetHistoryValue(uint16_t value) = 0;
  // The run of Back steps the history counts while its mark is set.
  virtual int HistoryMarkSet() = 0;
  virtual void ResetBackRun() = 0;
  virtual void CountBackStep() = 0;
  virtual int IsLongBackRun() = 0;
  virtual void ShowBackTip() = 0;
  virtual void OnContinueKey() {}
  // The end of the sequence: the message box.
  virtual void ShowEndMessage() = 0;
  // The page show of the controller's page (entries, text, picture).
  virtual StatusCode ShowPageContent(const PageDescription&) { return kStatusOk; }
  virtual void ClearPageContent() {}
  // The window the entries are children of.
  virtual CWnd* GetEntryParent() { return GetWorkspace(); }
  // Where the entries go, in the workspace's client coordinates (after
  // ShowPageContent).
  virtual void GetEntryArea(RECT* out) { ::SetRect(out, 10, 10, 590, 390); }
  // The entries end at this bottom (entry-parent coordinates; 0 when they
  // scroll in an entry panel): the site may give the page the height that
  // keeps Continue and Back below them.
  virtual void FitEntries(LONG) {}
  // Where the page tab's window goes, in the workspace's client
  // coordinates (empty: no page tab).
  virtual void GetTabRect(RECT* out) { ::SetRectEmpty(out); }
  // 1 when the pages hold their entries in a scrolling entry panel (the
  // program's INI switch).
  virtual int ReadEntryPanelSwitch() { return 0; }
};

class PageController {
 public:
  // Kinds 1 and 3 run the engine in mode 1, the others in mode 2; kind 1
  // tracks the position across Continue and Back.
  PageController(StatusCode* status, PageSite* site, PageEngine* engine, uint16_t pageKind, int32_t tabChoice);
  virtual ~PageController();

  StatusCode ShowCurrent(StatusCode* status);
  StatusCode GoTo(InterviewPosition* page, uint16_t field, uint16_t sub);
  StatusCode Restart(InterviewPosition* page);
  // Goes to the page of the cursor's row (0-based indexes) and shows it.
  StatusCode GoToNamedEntry(uint16_t index, uint16_t subIndex);
  StatusCode Commit();
  // 1 when the id was the controller's.
  int OnControlNotify(StatusCode* result, int id, int code, uint16_t* finished, uint16_t* moved);
  virtual BOOL PreTranslateMessage(MSG* msg);

  StatusCode OnContinue(uint16_t* finished, uint16_t* moved);
  StatusCode OnBack(uint16_t* moved);
  StatusCode RunPageChecks(uint16_t* finished, uint16_t* moved);
  StatusCode ShowPage();
  StatusCode CommitPage();
  void RecordStep(int back);
  int ComputeBackState(uint16_t engineBack);

  uint16_t GetStepDepth() const { return depth_; }
  const TextString& GetChosenText() const { return chosen_; }
  void SetChosenText(const char* text) { chosen_.AssignText(text); }
  const TextString& GetBandText() const { return band_; }
  int32_t GetMode() const { return mode_; }
  PageEngine* GetEngine() const { return engine_; }
  PageSite* GetSite() const { return site_; }
  HWND GetContinueControl() const { return continue_; }
  HWND GetBackControl() const { return back_; }
  InputEntryList* GetEntryList() const { return entries_.get(); }
  // Where the page writes: its form instance and the field being answered
  // (null while the engine has no return).
  FieldBinding* GetFieldBinding() const { return binding_.get(); }
  // The field's page in the reference tool window (its help page):
  // ShowCatalogItem non-zero when the return's reference list has one,
  // QueryCatalogItem opens it (its status; 0 without a reference list).
  int ShowCatalogItem(FormInstance* instance, const NameKey& field);
  StatusCode QueryCatalogItem(FormInstance* instance, const NameKey& field);
  // Commits every entry before the page is left; 0 when a refused value
  // keeps the page (the refusal shows once the focus is back).
  int CommitEntries(StatusCode* status);
  // The page tab's window (null before the first page, or without tabs)
  // and its tab id (0xFFFF: none).
  PageWindow* GetPageWindow() const { return pageWindow_; }
  // The window the entries are children of: the entry panel when the
  // switch is on, else the site's.
  CWnd* GetEntryParent() const;
  EntryPanel* GetEntryPanel() const { return panel_.get(); }
  // The shown page's reference card (null: the page names no item the
  // return's reference list offers).
  ReferenceWindow* GetReferenceWindow() const { return reference_.get(); }
  // Makes the card at the area's top and moves the top below it; nothing
  // without a reference.
  void CreateReferenceWindow(const PageReference* reference, RECT* area);
  // The bitmap the page wants at its left: none when the page names a
  // picture clip or says it has no picture, else the one of its picture
  // code, else by the mode for pages of kinds 1 and 3.
  uint16_t WantedPicture(const PageDescription& page) const;
  // Shows the wanted bitmap at the area's left (below the reference card)
  // and moves the area's left past it; removes the picture when none is
  // wanted. 3 when the bitmap's size cannot be read. No picture without
  // the workspace's resource library.
  StatusCode UpdatePicture(const PageDescription& page, RECT* area);
  void RemovePicture();
  uint16_t GetPictureId() const { return pictureId_; }
  PagePicture* GetPicture() const { return picture_.get(); }
  uint16_t GetPageTab() const { return pageTab_; }
  // Makes the page tab on the first show: 3 without memory, else the
  // window's own status. Nothing without the workspace's tabs.
  StatusCode EnsurePageWindow();
  // 0 selects nothing, 1 the page tab, any other choice the first tab;
  // on the first show 0 stands for the initial choice.
  StatusCode SelectTab(int32_t choice);
  // The scrolling panel of the entries over the area (workspace
  // coordinates): made on the first page, moved on the next ones.
  StatusCode EnsureEntryPanel(const RECT& area);
  // The form work has run on the instance (null: on every instance): the
  // edit entries of the page's form show its values again.
  void OnInstanceChanged(uint32_t value, FormInstance* instance);
  // Commands: the page window, then the entry edit window that has the
  // focus.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

 protected:
  // Called before Continue or Back runs.
  virtual void OnBeforeStep() {}

 private:
  void AskFollowUp();
  void PostPagesDone();
  // The page checks from where the engine was put, then the page shown
  // (or the end of the sequence).
  StatusCode SettleAndShow();
  void SetCaption(HWND control, uint16_t id);

  PageSite* site_;
  PageEngine* engine_;
  uint16_t pageKind_;
  int32_t tabChoice_;
  int32_t mode_ = 0;
  TextString chosen_, band_;
  HWND continue_ = nullptr, back_ = nullptr;
  uint16_t depth_ = 0;
  uint16_t committing_ = 0;
  uint16_t backInSequence_ = 0;
  uint16_t engineBack_ = 0;
  int firstShow_ = 1;
  std::unique_ptr<InputEntryList> entries_;
  std::unique_ptr<FieldBinding> binding_;
  int entryPanelSwitch_ = 0;
  std::unique_ptr<EntryPanel> panel_;
  PageWindow* pageWindow_ = nullptr;  // deletes itself with its window
  uint16_t pageTab_ = 0xFFFF;
  std::unique_ptr<ReferenceWindow> reference_;
  uint16_t pictureId_ = 0;
  std::unique_ptr<PagePicture> picture_;
};
