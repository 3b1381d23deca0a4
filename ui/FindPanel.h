#pragma once
// The find panel: a tool panel (template PANEL25400) in which the user types
// words or quoted phrases; Find runs the registered sources in order and
// lists their hits, Go to goes to the selected hit. Enter chooses Find or Go
// to by where the focus is; the side that has the focus holds the default
// button. Undocked, the panel hides before going unless "keep open" (25409)
// is checked, and then takes the focus back after a successful go-to.
//
// While a search runs a SearchProgressWindow is registered with the search
// model: it appears from the second progress report on, and its Cancel
// stops the search.
//
// Win32 only.
#include <windows.h>

#include <memory>
#include <vector>

#include "kit/LayoutRecord.h"
#include "kit/ListControl.h"
#include "kit/TemplatePanel.h"
#include "search/SearchSource.h"
#include "ui/StatusDialog.h"

enum : uint16_t {
  kFindTemplate = 25400,
  kFindQuery = 25402,
  kFindButton = 25403,
  kFindResults = 25405,
  kFindCount = 25406,
  kFindGoTo = 25407,
  kFindKeepOpen = 25409,
  kFindHelp = 25410,
  kFindProgressTemplate = 25420,
  kStringNoHits = 25450,
  kStringHitCount = 25451,  // one number placeholder: the count
  kFindHelpTopic = 8651,
};

// The progress window of a running search: Cancel sets the search's cancel
// flag. Shown from the second report on, so that a short search shows none.
class SearchProgressWindow : public StatusDialog {
  DECLARE_DYNAMIC(SearchProgressWindow)
 public:
  // holder: set while the window is open (the modeless holder protocol; the
  // object deletes itself when its window goes).
  SearchProgressWindow(CWnd* parent, BaseDialog** holder);
  ~SearchProgressWindow() override;
  // Registers itself with the search model; the destructor unregisters.
  void Register();
  void OnProgress(int total, int done);
  int GetReports() const { return reports_; }
  bool WasOpened() const { return opened_; }

 protected:
  void OnCancel() override;

 private:
  static void PumpOf(void* context);
  static void ProgressOf(void* context, int total, int done);
  CWnd* parent_;
  BaseDialog** holder_;
  int reports_ = 0;
  bool opened_ = false;
  bool registered_ = false;
};

class FindPanel : public TemplatePanel {
  DECLARE_DYNAMIC(FindPanel)
 public:
  // holder: the opener's pointer, set to the panel now and cleared when it goes.
  FindPanel(FindPanel** holder, DocumentObject* document);
  ~FindPanel() override;

  // The sources in search order; not owned.
  void AddSource(SearchSource* source) { sources_.push_back(source); }
  HitList& GetHits() { return hits_; }
  ListControl* GetResults() const { return list_; }

  // Runs the sources in order over the query; stops at a status or a cancel.
  StatusCode Search(uint32_t unused, const TextString& query, HitList& hits) override;
  // Rebuilds the count and the results list from the hits.
  StatusCode FillResults();
  // Goes to the selected hit.
  void GoToHit();
  // Searches with the query text and shows the hits.
  void RunFind();
  void FocusQuery();
  // Makes the push button the panel's default one.
  void MakeDefaultButton(UINT id);
  // The Enter key: Go to or Find by the focus.
  void OnEnter();
  void UpdateFrameTitle();
  // The panel moved between its frame and the dock bar of the alignment,
  // with the main window's redrawing held meanwhile; a refusal (25005)
  // beeps. The results are shown again; the move's status is the answer.
  StatusCode HandleBaseRequest(DWORD alignment);
  // The progress window of the running search (null when none is shown yet).
  SearchProgressWindow* GetProgress() const { return progress_; }

  int CreateControlItem(const TemplateItem& item) override;
  PanelFrame* CreateCompanion() override { return CreateFrame(1); }
  BOOL PreTranslateMessage(MSG* pMsg) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

 private:
  StatusCode MakeMainLayoutRecord();
  void UpdateButtons();
  // The progress window goes (a cancel, or the end of the search).
  static void OnProgressEnded(void* context, int code);
  FindPanel** holder_;
  std::unique_ptr<ListControl> list_owned_;
  ListControl* list_ = nullptr;
  std::unique_ptr<LayoutRecord> listRecord_;
  std::vector<SearchSource*> sources_;
  HitList hits_;
  SearchProgressWindow* progress_ = nullptr;  // while a search runs
  BaseDialog* progressHolder_ = nullptr;      // while its window is open
};
