#pragma once
// The application's one maker of workspace parts: after the resource
// holder, the navigation module and the two frame pieces, the workspace
// window, its parts, the screen-code rules, the pane controllers and the
// screens. Parts that come with later work (the item-list page, the page
// controllers) answer null here.
#include <cstdint>

#include "app/ShellParts.h"
#include "workspace/ScreenCodes.h"

class CWnd;
class DocumentObject;
class PaneController;
class ScreenBase;
class CaptionPainter;
class WorkspaceFonts;
class WorkspaceStyle;
class WorkspaceTabs;
class WorkspaceWindow;

class WorkspaceFactory : public WorkspaceFactoryBase {
 public:
  // 5: the window of the document (written to out while it is made); null
  // and out null when it cannot be made.
  virtual WorkspaceWindow* CreateWorkspaceWindow(WorkspaceWindow** out, DocumentObject* document);
  virtual WorkspaceTabs* CreateTabs(WorkspaceWindow* window);
  // 7: the family strip (a WorkspaceItemPanel, not yet created).
  virtual CWnd* CreateItemPanel(WorkspaceWindow* window);
  virtual CWnd* CreateTabControl(void*) { return nullptr; }
  // 9: the value panel (a WorkspaceMonitorPanel, not yet created).
  virtual CWnd* CreateMonitorPanel(WorkspaceWindow* window);
  // 10: a caption painter; large selects the large font.
  virtual CaptionPainter* CreateCaptionPainter(int large);
  virtual WorkspaceStyle* CreateStyle();
  // 12: the fonts, not yet loaded.
  virtual WorkspaceFonts* CreateFonts();
  // 13: one application of the rules.
  virtual ScreenCode ResolveScreenCode(ScreenCode code, WorkspaceWindow* window);
  // 14: kind 7 for a list code, else kind 1.
  virtual PaneController* CreateScreenController(WorkspaceWindow* window, ScreenCode code);
  // 15-18: the interview controllers come with the entry pages.
  virtual PaneController* CreatePagePaneController(WorkspaceWindow*) { return nullptr; }
  virtual PaneController* CreatePane93Controller(WorkspaceWindow*) { return nullptr; }
  virtual PaneController* CreatePane95Controller(WorkspaceWindow*) { return nullptr; }
  virtual PaneController* CreateFramedPageController(WorkspaceWindow*, ScreenCode) { return nullptr; }
  // 19: the screen of the code, by the screen table.
  virtual ScreenBase* CreateScreen(ScreenCode code, PaneController* controller);
  // A list code's screen (kind 7): a handler screen of the code here.
  virtual ScreenBase* CreateListScreen(ScreenCode code, PaneController* controller);
  virtual CWnd* CreateItemListPage(WorkspaceWindow*) { return nullptr; }
  // The ItemAction of a record (null for a kind without one); names: the
  // file's NameTable.
  virtual void* CreateItemAction(const uint8_t* record, void* names);
  virtual int ReturnsZero(int) { return 0; }

  // 1 when the window's active return is named as text 228 of the
  // resource library (case ignored).
  static int IsSpecialReturn(WorkspaceWindow* window);
  // 1 when the window's active return's library has the flag.
  static int LibraryHasFlag(WorkspaceWindow* window, uint32_t flag);
  // Before a framed page controller is made: when the screen recorded in
  // the navigation state is 10401-10405 or 10627, the pages hand back to
  // 10628 (the active return's library) or 10404 (the library after its
  // redirections) as the third screen pair.
  static void RecordFramedReturnScreen(WorkspaceWindow* window);
};

// What a document answers for the start screen of its active return's
// family 7 (1: its library names a start form); a document without it
// answers 0.
class StartScreenSource {
 public:
  virtual ~StartScreenSource() = default;
  virtual int HasStartScreen() = 0;
};

// The start-screen answer of a document's active return: the document's
// own when it gives one, else the program document's start pair of the
// return's library; 0 for any other document or none.
int ChooseStartScreen(DocumentObject* document);
