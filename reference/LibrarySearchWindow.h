#pragma once
// Win32 only. The search window of a library window: a panel (template
// PANEL25603) with the query field, the search button, "search only these
// results", a count line, the results listed by title and a keep-open box.
// Search runs the query under the progress window and lists the references
// it collects; going to a result shows it in the library window. The window
// lives in a tool frame of its own (CreateFrame(1)) or in another window.
//
// LibraryCommand is the command target a library view window routes to: its
// search command opens the search window, or brings it back.
#include <windows.h>

#include <cstdint>

#include "app/NamedCommandTarget.h"
#include "kit/ListControl.h"
#include "kit/TemplatePanel.h"
#include "reference/LibrarySource.h"
#include "reference/ReferenceList.h"
#include "ui/BaseDialog.h"

class LibraryViewWindow;

enum : uint16_t {
  kPanelLibrarySearch = 25603,
  kStringSearchTitle = 25603,
  kItemKeepOpen = 25609,
  kItemQuery = 25612,
  kItemResults = 25613,
  kItemCount = 25614,
  kItemSearch = 25615,
  kItemRefine = 25616,     // "Search only these results"
  kCmdGoToResult = 25617,
  kCmdSearchClose = 25618,
  kCmdSearchInfo = 25619,
  kCmdToggleKeepOpen = 25620,
  kCmdSearchHeld = 25621,  // enabled and checked while another window holds the search window
  kCmdLibrarySearch = 25842,
  kDialogLibraryInfo = 25604,
  kStringLibraryInfo = 25601,
};

class LibrarySearchWindow : public TemplatePanel {
  DECLARE_DYNAMIC(LibrarySearchWindow)
 public:
  LibrarySearchWindow(LibrarySearchWindow** ownerSlot, LibraryFactory* factory, LibraryViewWindow* owner,
                      uint16_t templateId);
  ~LibrarySearchWindow() override;

  // The tool frame (kind 1) that holds the window; null for other kinds.
  PanelFrame* CreateFrame(int kind) override;
  // Makes the frame with the window in it, owned by owner; FALSE on failure.
  BOOL CreateInFrame(CWnd* owner);
  // The frame holding the window when it is its own, else null.
  CFrameWnd* GetOwnFrame() const;

  int CreateItem(const TemplateItem& item) override;
  void LayoutStep() override;
  // The dialog face colour under the controls.
  BOOL EraseBackground(CDC* dc) override;

  // Runs the query (refine: inside the current results) and lists what it
  // found; the status of the search.
  StatusCode RunSearch();
  // Lists the results by title and writes the count line.
  void Refresh();
  // Shows the selected result in the library window.
  void GoToResult();

  ReferenceList& GetResults() { return results_; }
  ListControl* GetResultsList() const { return list_; }
  LibraryViewWindow* GetOwner() const { return owner_; }
  StatusCode GetLastStatus() const { return lastStatus_; }
  const TextString& GetLastMessage() const { return message_; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnQueryChange();
  afx_msg void OnSearch();
  afx_msg void OnGoToResult();
  afx_msg void OnToggleKeepOpen();
  afx_msg void OnClose();
  afx_msg void OnInfo();
  afx_msg void OnUpdateSearch(CCmdUI* ui);
  afx_msg void OnUpdateGoToResult(CCmdUI* ui);
  afx_msg void OnUpdateHeld(CCmdUI* ui);
  afx_msg void OnUpdateAlways(CCmdUI* ui);
  afx_msg void OnUpdateRefine(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  void UpdateStates();
  int HasQuery() const;

  LibrarySearchWindow** ownerSlot_;
  LibraryFactory* factory_;
  LibraryViewWindow* owner_;
  ListControl* list_ = nullptr;
  ReferenceList results_;
  TextString message_;
  StatusCode lastStatus_ = kStatusOk;
  int readFailed_ = 0;
  bool inCommand_ = false;
};

// The information window of the search window: its close button sits 10
// pixels from the right and bottom edges of the content.
class LibraryInfoDialog : public BaseDialog {
 public:
  LibraryInfoDialog(UINT templateId, UINT textId, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  // The content's size: the client area.
  virtual SIZE ContentSize();

 private:
  UINT textId_;
};

class LibraryCommand : public NamedCommandTarget {
 public:
  static const char kName[];
  LibraryCommand(LibraryFactory* factory, LibraryViewWindow* owner, int value1, int value2, int value3);
  ~LibraryCommand() override;

  // Shows the search window, or makes it in a frame owned by frame (the
  // owner's document takes it when there is one): 0, or the failure.
  StatusCode Open(CWnd* frame);
  LibrarySearchWindow* GetWindow() const { return window_; }

 protected:
  afx_msg void OnSearch();
  afx_msg void OnUpdateSearch(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  LibraryFactory* factory_;
  LibraryViewWindow* owner_;
  LibrarySearchWindow* window_ = nullptr;
  int values_[3];
};
