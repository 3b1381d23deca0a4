#pragma once
// The workspace's pane: one controller at a time shows its screens. The
// workspace asks it to show a code, offers it messages and commands first,
// and asks it for rectangles, colours and where to go by default or back.
#include <windows.h>

#include <cstdint>

#include "app/NamedCommandTarget.h"
#include "foundation/Status.h"
#include "workspace/ScreenCodes.h"

class DocumentObject;
class FormDocument;
class WorkspaceWindow;
class WorkspaceStyle;

enum : UINT {
  kMsgGoToScreen = 4024,      // wParam code, high word of lParam a name index
  kCmdScreenFailed = 21013,   // to the main window: a screen could not be shown
  kCmdDefaultFirst = 11200,
  kCmdDefaultSecond = 11203,
  kContinueControl = 21050,
  kBackControl = 21051,
  kBackPressed = 21052,
  kCmdHistoryBack = 21006,    // the window's Back command: one step back in the history
  kBottomControl = 21001,
  kBackTipText = 342,         // the long-Back tip's text (resource library)
  kBackTipId = 8008,          // its tip's control id over Back
};

class PaneController : public NamedCommandTarget {
 public:
  explicit PaneController(WorkspaceWindow* window);
  ~PaneController() override = default;

  virtual ScreenCode ShowScreen(StatusCode* status, ScreenCode code);
  virtual ScreenCode ResumeScreen(StatusCode* status, ScreenCode code);
  virtual ScreenCode ShowScreenAtPosition(StatusCode* status, ScreenCode code, uint32_t a, uint32_t b, uint32_t c);
  virtual ScreenCode ShowScreenAtEntry(StatusCode* status, ScreenCode code, uint16_t entry, uint32_t sub);
  virtual StatusCode LeaveScreen() { return 0; }
  virtual int PreTranslateMessage(MSG*) { return 0; }
  virtual int OnCommand(int* handled, WPARAM, LPARAM) {
    if (handled) *handled = 0;
    return 0;
  }
  virtual int ExecuteCommand(UINT) { return 0; }
  virtual void SetPaneRect(const RECT*) {}
  virtual void OnPaneMessage(WPARAM, LPARAM) {}
  virtual void InvokeDefaultCommand();
  virtual void OnWorkspaceEvent(WPARAM) {}
  virtual void OnWorkspaceStateChange(WPARAM) {}
  virtual void OnScreenShown(ScreenCode) {}
  virtual RECT* GetContentRect(RECT* out) = 0;
  virtual void GetTabRect(RECT* out) = 0;
  virtual void OnContentHeightChanged() {}
  virtual int ShowsTabs() { return 1; }
  virtual int GetSidePanelShowCommand() { return SW_SHOW; }
  virtual int WantsToLeave() { return 0; }
  virtual int GetKind() = 0;
  virtual ScreenCode GetDefaultScreenCode() = 0;
  virtual void AdjustPageRect(RECT*, int) {}
  // The style's band colours; the mode is not used here.
  virtual void GetBandColours(COLORREF* text, COLORREF* background, int mode);
  virtual void GetEntryFont(LOGFONTA* out);
  virtual RECT* GetPaneArea(RECT* out) = 0;
  virtual int CanContinue();
  virtual int CanGoBack();
  virtual LRESULT OnWorkspaceQuery(WPARAM) { return 0; }
  virtual LRESULT CheckFocusWindow(WPARAM, HWND) { return 0; }
  // Steps the history back and posts 4024 for the entry it reaches: 10250
  // with no previous entry or when posting fails.
  virtual StatusCode GoBack();
  virtual StatusCode GetRedirectPage(int* page, short* mode) {
    *page = 0;
    *mode = 0;
    return 0;
  }

  int GetContentHeight() const { return contentHeight_; }
  void SetContentHeight(int height) { contentHeight_ = height; }
  int IsActive() const { return active_; }
  void SetActive(int flag) { active_ = flag; }
  int ApplyBandColours(COLORREF text, COLORREF background);
  WorkspaceWindow* GetWorkspaceWindow() const { return window_; }
  DocumentObject* GetDocument() const;
  FormDocument* GetFormDocument() const;
  HMODULE GetResourceDll() const;
  WorkspaceStyle* GetStyle() const;
  void GetWorkspaceRect(RECT* out) const;
  void GetPaneOffset(POINT* out) const;
  void GetFirstAreaRect(RECT* out) const;
  void GetThirdAreaRect(RECT* out) const;
  void SetScrollText(const char* text);

  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

 private:
  WorkspaceWindow* window_;
  int contentHeight_ = 0;
  int active_ = 1;
};
