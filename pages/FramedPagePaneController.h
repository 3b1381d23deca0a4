#pragma once
// Win32 only. The framed page panes: FramedPagePaneController (kind 3, code
// 99) and Pane94Controller (kind 5, code 94) show the interview pages of one
// entry of a list of entries at a time, under a frame with a picture and
// with the buttons of template 99. Back returns through the entries the
// preparer visited before it leaves the pane; the page shown prints as a
// text report.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "pages/PagePaneController.h"
#include "render/nodes/BackdropNode.h"
#include "render/nodes/PanelNode.h"
#include "render/nodes/PictureElement.h"
#include "render/FormattedText.h"
#include "render/PrintJob.h"
#include "workspace/ItemActions.h"
#include "workspace/ItemGroupRecordBuilder.h"

class InterviewPosition;
class PanelWindow;
struct ScriptTopic;

enum : uint16_t {
  kFramedButtonsTemplate = 99,
  kFramedPicture = 650,
  kFramedPictureStyles = 5650,  // the program's: the frame pieces of bitmap 114
  kFramedEdges = 114,
  kFramedPrintDialog = 11102,
  kFramedFrameId = 9900,       // the frame's window
  kCommandFramedPrint = 9901,  // template 99's Print button
  kCommandFramedNext = 9902,   // template 99's Next entry button
};

// The entries a framed pane walks. Indexes count from 0; -1 is none.
class FramedEntryList {
 public:
  virtual ~FramedEntryList() = default;
  virtual int GetEntryCount() = 0;
  virtual int GetCurrentIndex() = 0;
  // The entry before the current one (-1: none).
  virtual int GetPreviousIndex() = 0;
  // Makes the first entry current: its page (null without entries; the
  // caller deletes it) or a failure.
  virtual StatusCode GetStartPosition(InterviewPosition** out) = 0;
  // Makes the entry current: its page, or a failure (the entry list does not
  // change then).
  virtual StatusCode GetPositionOf(int index, InterviewPosition** out) = 0;
  // 1 when the entry's pages are shown under the frame.
  virtual int WantsFrame(int index) = 0;
  // 0, 1 or 2 by where the entries come from; other kinds leave the
  // workspace's colours.
  virtual int GetSourceKind() = 0;
  // The entry's value as text and its type (ItemEntryType); its nesting level.
  virtual int GetEntryText(int index, std::string* out) = 0;
  virtual uint16_t GetEntryLevel(int) { return 0; }
  // The entries are read again; the current one stays when it still exists.
  virtual void Refresh() {}
  virtual StatusCode Close() { return kStatusOk; }
  // The print choice over the printer set-up: 1 for OK with *chosen set
  // when the chosen entries print rather than the page shown; 0 when it was
  // cancelled or cannot be shown.
  virtual int RunPrintChoice(HGLOBAL*, int* chosen) {
    *chosen = 0;
    return 1;
  }
  virtual StatusCode PrintChosen(HGLOBAL*) { return kStatusOk; }
};

// The kind-15 rows that mirror an entry list's entries under the pane's
// group row of the item table (none without a table or its group row);
// removed with the mirror.
class EntryRowMirror {
 public:
  EntryRowMirror(DocumentItemTable* table, ItemGroupSource* source, int ownerKind);
  ~EntryRowMirror();
  // The rows written again from the source's entries.
  void Write();
  // Selects the entry's row (a negative index: none).
  void Select(int index);

 private:
  std::unique_ptr<ItemGroupRecordBuilder> rows_;
};

// The entries of the return's interview: one per topic of its script that
// is not repeated per copy or row, each walking the topic's pages; mirrored as kind-15 rows
// under the pane's group row of the item table when the table has one.
class OutlineEntryList : public FramedEntryList, public ItemGroupSource {
 public:
  // engine: the return's interview; table: the item list's table (or null).
  OutlineEntryList(InterviewEngine* engine, FormDocument* document, DocumentItemTable* table, int ownerKind);
  int GetEntryCount() override;
  int GetCurrentIndex() override { return current_; }
  int GetPreviousIndex() override { return current_ > 0 ? current_ - 1 : -1; }
  StatusCode GetStartPosition(InterviewPosition** out) override;
  StatusCode GetPositionOf(int index, InterviewPosition** out) override;
  int WantsFrame(int) override { return 1; }
  int GetSourceKind() override { return 0; }
  int GetEntryText(int index, std::string* out) override;
  uint16_t GetEntryLevel(int index) override;
  void Refresh() override;
  StatusCode Close() override;

  // ItemGroupSource.
  int EntryCount() override { return GetEntryCount(); }
  ItemGroupEntry* EntryAt(int index) override;

 private:
  class Entry : public ItemGroupEntry {
   public:
    int Kind() override { return 1; }
  };
  void ReadEntries();
  const ScriptTopic* TopicAt(int index) const;
  std::vector<uint16_t> entries_;  // the script's topic of each entry
  InterviewEngine* engine_;
  FormDocument* document_;
  int current_ = -1;
  Entry entry_;
  EntryRowMirror rows_;
};

// The shown page as a text print on the printer of a set-up pair (DEVMODE
// then DEVNAMES): its title in bold, then its text.
class PagePrintJob : public TextPrintJob {
 public:
  PagePrintJob(const std::string& title, const FormattedText& text, HGLOBAL* setup, uint16_t textId, uint16_t iconId,
               uint16_t flags);
  // What prints (null once the job has begun).
  const FormattedText* GetContent() const { return content_; }

 protected:
  StatusCode CreatePrinterDC() override;

 private:
  HGLOBAL* setup_;
};

// The entries a framed pane went to by the preparer's choice, two indexes a
// change (from, to), so that Back retraces them before it steps to the
// list's previous entry.
class EntryHistory {
 public:
  void Clear() { indexes_.clear(); }
  // A change from one entry to another; nothing when they are the same.
  void Record(int from, int to);
  // Where Back goes from the current entry: the entry a recorded change
  // came from when the current one is where it went (the change is
  // forgotten), else previous (negative: out of the list).
  int Back(int current, int previous);
  bool HasChange() const { return indexes_.size() >= 2; }
  const std::vector<int>& Indexes() const { return indexes_; }

 private:
  std::vector<int> indexes_;
};

class FramedPagePaneController : public PagePaneController, public FramedEntries {
 public:
  // pageKind: the page controller's kind (4 for code 99, 5 for code 94).
  FramedPagePaneController(WorkspaceWindow* window, uint16_t pageKind);
  ~FramedPagePaneController() override;

  // PaneController.
  ScreenCode ShowScreen(StatusCode* status, ScreenCode code) override;
  ScreenCode ResumeScreen(StatusCode* status, ScreenCode code) override { return ShowScreen(status, code); }
  ScreenCode ShowScreenAtEntry(StatusCode* status, ScreenCode code, uint16_t, uint32_t) override {
    return ShowScreen(status, code);
  }
  StatusCode LeaveScreen() override { return ClosePage(); }
  int OnCommand(int* handled, WPARAM wParam, LPARAM lParam) override;
  int GetKind() override { return 3; }
  // The code of the navigation state's third screen pair.
  ScreenCode GetDefaultScreenCode() override;
  void GetBandColours(COLORREF* text, COLORREF* background, int mode) override;
  StatusCode GoBack() override { return Back(); }
  int CanGoBack() override;

  // PageSite: the frame goes above the page's text.
  StatusCode ShowPageContent(const PageDescription& page) override;
  LONG LayOutFrame(const RECT& area) override;

  // FramedEntries.
  int GetEntryCount() override { return entries_ ? entries_->GetEntryCount() : 0; }
  int GetEntryText(int index, std::string* out) override;
  uint16_t GetEntryLevel(int index) override { return entries_ ? entries_->GetEntryLevel(index) : 0; }
  StatusCode GoToEntry(int index, int record) override { return SelectEntry(index, record); }

  // Own operations.
  StatusCode ClosePage();
  StatusCode MakeParts();
  StatusCode BuildButtons();
  // The buttons beside Back on the foot row.
  void PlaceButtons();
  void SetPaneRect(const RECT* rect) override;
  StatusCode StartPage();
  virtual StatusCode SelectEntry(int index, int record);
  StatusCode Back();
  StatusCode Restart();
  void SetFinished() { framedFinished_ = 1; }
  int IsFramedFinished() const { return framedFinished_; }
  // Lays out the frame at the area's top when the current entry wants one
  // (removing it otherwise); the height it takes, 0 without a frame.
  LONG BuildFrame(const RECT& area);
  void RemoveFrame();
  void Print();

  FramedEntryList* GetEntries() const { return entries_.get(); }
  const EntryHistory& GetHistory() const { return history_; }
  PanelWindow* GetFrameWindow() const { return frame_.get(); }
  const std::vector<std::unique_ptr<CWnd>>& GetButtons() const { return buttons_; }
  const HGLOBAL* GetPrinterSetup() const { return setup_; }
  COLORREF GetColour(int n) const { return colours_[n]; }

 protected:
  uint16_t PageKind() const override { return pageKind_; }
  // The item list's table of the window's tabs (null: no item list).
  static DocumentItemTable* GetItemListTable(WorkspaceWindow* window);
  // The pane's entry list (null: none could be made).
  virtual FramedEntryList* CreateEntryList(StatusCode* status);
  // Runs the job of the page shown (a seam for tests).
  virtual StatusCode RunPrintJob(PagePrintJob& job, const char* title);

 private:
  void FreeSetup();
  COLORREF colours_[6] = {};
  std::vector<std::unique_ptr<CWnd>> buttons_;
  std::unique_ptr<FramedEntryList> entries_;
  std::unique_ptr<PanelWindow> frame_;
  BackdropNode backdrop_;
  FrameNode border_;
  PictureElement picture_;
  int framedFinished_ = 0;
  uint16_t pageKind_;
  EntryHistory history_;
  HGLOBAL setup_[2] = {nullptr, nullptr};
  std::string pageTitle_;
  FormattedText pageText_;
};

class Pane94Controller : public FramedPagePaneController {
 public:
  explicit Pane94Controller(WorkspaceWindow* window, uint16_t pageKind = 5)
      : FramedPagePaneController(window, pageKind) {}
  int GetKind() override { return 5; }

 protected:
  // The return's chosen report entries.
  FramedEntryList* CreateEntryList(StatusCode* status) override;
};

// The framed controller of a code: 10701-10704 and 95 a framed pane of page
// kind 4; 10601-10650, 93 and 94 a Pane94Controller; any other code a
// framed pane of page kind 2.
FramedPagePaneController* MakeFramedPageController(WorkspaceWindow* window, ScreenCode code);
