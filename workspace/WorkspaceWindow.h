#pragma once
// The central window of an open return: a panel laid out from template
// 21000 that shows one screen at a time in its pane through a
// PaneController. Every screen change goes through GoToScreen, which picks
// the controller kind, records the screen in the file's history and
// navigation state, and falls back to the controller's default code (one
// level) when showing fails.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "document/ScreenHistory.h"
#include "kit/TemplatePanel.h"
#include "workspace/ScreenCodes.h"

class DocumentObject;
class NavigationContext;
class NavigationState;
class PaneController;
class WorkspaceFactory;
class WorkspaceFonts;
class WorkspaceTabs;
class WorkspacePicturePanel;

class CPalette;

// The workspace's colours, read from the resource library's colour texts:
// twelve colours (PALETTERGB), twelve palette indices of the application's
// palette and thirteen colour ramps (text on background). Nothing is
// loaded without a palette. The band and highlight colours the windows
// draw with follow the loaded colours.
class WorkspaceStyle {
 public:
  virtual ~WorkspaceStyle() = default;
  // With the application's palette.
  virtual void Load(HMODULE resources);
  // The same with the palette given (null: nothing is loaded).
  void LoadWith(HMODULE resources, const CPalette* palette);
  enum { kColourCount = 12, kIndexCount = 12, kRampCount = 13 };
  // Colour n (1-based) is colours[n - 1]; colour 12 is the tab colour.
  COLORREF colours[kColourCount] = {};
  uint8_t indices[kIndexCount] = {};
  uint8_t ramps[kRampCount][4] = {};
  // Plain RGB: the band's text and background, and the item panel's frame
  // around the family shown.
  COLORREF bandText = RGB(255, 255, 255);
  COLORREF bandBackground = RGB(16, 57, 148);
  COLORREF highlight = RGB(255, 232, 72);
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }
};

// Goes to a screen in the document's return of another name (the
// document's workspace module does it); registered by the program. Without
// one, message 4024 shows the screen in the active return.
class ReturnScreenSwitch {
 public:
  virtual ~ReturnScreenSwitch() = default;
  virtual StatusCode GoToScreenInReturn(DocumentObject* document, ScreenCode code, const char* name) = 0;
};
void SetReturnScreenSwitch(ReturnScreenSwitch* target);

// What the window asks the command side when a screen is left: the
// navigation bit (1-based) a screen code maps to and the screen code of the
// navigation list's row for that bit; false when the code maps to none.
class ScreenBitMap {
 public:
  virtual ~ScreenBitMap() = default;
  virtual bool MapCodeToBit(uint16_t code, int* bit, uint16_t* value) = 0;
};
// The program's map (null: none; left screens mark only their own rows).
ScreenBitMap* GetScreenBitMap();
void SetScreenBitMap(ScreenBitMap* map);

class WorkspaceWindow : public TemplatePanel, public ScreenHistoryWorkspace {
  DECLARE_DYNAMIC(WorkspaceWindow)
 public:
  enum : uint16_t { kTemplate = 21000, kTitle = 90 };

  // The context is the document's navigation side (its file, library flag
  // and names); out receives this window, and null when it goes.
  WorkspaceWindow(DocumentObject* document, NavigationContext* context, WorkspaceFactory* factory,
                  WorkspaceWindow** out);
  ~WorkspaceWindow() override;

  // The only way the shown screen changes; (code, 1, 0, 0, 0, 0xFFFF, 0)
  // for a plain change.
  virtual StatusCode GoToScreen(ScreenCode code, int resume, uint32_t a, uint32_t b, uint32_t c, uint16_t entry,
                                uint32_t entryValue);
  // The size handler's last step.
  virtual void AfterSize() { PlaceBottomControl(); }
  // The factory's rules until the code no longer changes.
  virtual ScreenCode ResolveScreenCode(ScreenCode code);
  // A controller of the code's kind: the present one when it is of that
  // kind; else the old one is left, deleted and the new one made. 0, or 3
  // when none could be made.
  virtual StatusCode EnsurePaneController(ScreenCode code);

  enum ScreenFont { kBodyFont, kTextFont, kTitleFont, kFontCount };
  // The screens' fonts (the bundled face), made with the window: the body
  // font is the workspace fonts' first, the text and title fonts are made
  // from descriptions 4 and 5. Null where a font could not be made.
  HFONT GetScreenFont(ScreenFont which) const { return screenFonts_[which]; }
  WorkspaceFonts* GetFonts() const { return fonts_; }
  // A screen text's colour by its control id.
  static COLORREF TextColour(int id);

  void LockRedraw(int unlock);
  int GetRedrawLockCount() const { return lockCount_; }
  void SetScrollText(const char* text);
  const TextString& GetScrollText() const { return scrollText_; }
  int SetScrollColours(COLORREF text, COLORREF background);
  void ShowBottomControl(int flag);
  int IsBottomControlShown();
  void PlaceBottomControl();
  // Cuts a rectangle of the client off above the shown bottom control
  // (with a small gap) when the two overlap; empty when nothing is left.
  void KeepAboveBottomControl(RECT* r) const;
  enum { kBottomControlGap = 6 };
  // Drops pending keyboard, then mouse messages of the thread.
  void FlushInput();
  // Gives the caption an access key no control of the workspace uses: 1
  // when placed.
  int AssignMnemonic(TextString& caption);
  void CollectMnemonics(TextString& letters, int recurse, CWnd* window = nullptr);
  // The long-Back tip is wanted (the workspace module's option).
  void SetBackTipOption(int on) { backTip_ = on; }
  int GetBackTipOption() const { return backTip_; }
  // Over Back, while the tabs show a page: string 342 at once, one shot;
  // the history's Back run starts again.
  void ShowBackTip();
  // 4024's work: 10100 asks the controller's default code; a name index
  // naming another return than the active one goes there through the
  // registered switch.
  void GoToScreenByMessage(ScreenCode code, uint16_t nameIndex);

  // The picture panel: made on first use; with a name placed at (dx, dy) in
  // the pane, showing that clip's picture, and the answer; without one
  // hidden, and null. owner null: this window.
  CWnd* ShowPicturePanel(int dx, int dy, const char* name, CWnd* owner);
  CWnd* GetPicturePanel() const;
  int IsPicturePanelShown() const;

  // Lays the panels, the pane, Continue, Back and the tabs out again over
  // the client area, as a size does: for a controller whose page changed
  // height.
  void RelayoutPane();

  ScreenCode GetCurrentCode() const { return current_; }
  PaneController* GetPaneController() const { return controller_; }
  WorkspaceFactory* GetFactory() const { return factory_; }
  DocumentObject* GetDocumentObject() const { return document_; }
  NavigationContext* GetNavigationContext() const { return context_; }
  NavigationState* GetNavigationState();
  ScreenHistory* GetScreenHistory() const { return history_; }
  WorkspaceStyle* GetStyle() const { return style_; }
  WorkspaceTabs* GetTabs() const { return tabs_; }
  // The template's side panels (null without them).
  CWnd* GetItemPanel() const { return itemPanel_.get(); }
  CWnd* GetMonitorPanel() const { return monitorPanel_.get(); }
  // Selects the tab page and remembers it; nothing without tabs.
  void SelectTab(uint16_t id);
  // 0xFFFF without tabs.
  uint16_t GetCurrentTabId() const;
  HMODULE GetResourceDll() const;
  void GetPaneOffset(POINT* out) const { *out = paneOffset_; }
  CRect GetFirstAreaRect() const { return firstArea_; }
  CRect GetPaneAreaRect() const { return paneArea_; }
  CRect GetThirdAreaRect() const { return thirdArea_; }
  CRect GetContentRect() const { return content_; }
  // The band united with the family strip while the strip shows: what a
  // page below the workspace's header starts under.
  CRect GetHeaderArea() const;
  uint32_t GetInvalidateCount() const { return invalidations_; }

  // ScreenHistoryWorkspace.
  FormDocument* GetFormDocument() override;
  uint16_t FindOrAddName(StatusCode& status, const char* name) override;

  // TemplatePanel: a document window in an MDI child frame (kind 0).
  PanelFrame* CreateFrame(int kind) override;
  int CreateItem(const TemplateItem& item) override;
  // A bitmap button's face: the item's bitmap with style table 1506 for
  // Continue and Back, 1507 for the others, and 156 whatever the control
  // for bitmaps 156, 211 and 218; all in the resource library.
  BitmapKey ButtonKey(const TemplateItem& item) override;
  static uint16_t ButtonStyleTable(UINT id, uint16_t bitmap);
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
  afx_msg LRESULT OnGoToScreen(WPARAM wParam, LPARAM lParam);
  // The screens' timers go to the controller (its one-value notification).
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnBack();
  afx_msg void OnUpdateBack(CCmdUI* ui);
  afx_msg void OnUpdateContinue(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  StatusCode Show(ScreenCode code, int resume, uint32_t a, uint32_t b, uint32_t c, uint16_t entry,
                  uint32_t entryValue);
  StatusCode CreateParts();
  void ComputeContentRect();
  // The factory's item-list page as the first tab page (none: no page).
  void AddItemListPage();
  // Creates a panel item's window over the item's rectangle: 1, or 0 when
  // the factory made none or it could not be created.
  int CreatePanelItem(const TemplateItem& item, CWnd* panel, std::unique_ptr<CWnd>& slot);
  // The item-table row of the screen left (kind 1, keyed by its code and
  // the active return's name) is marked as left (flag 0x10) and refreshed;
  // so is the list row (kind 0) of the code's navigation bit when that bit
  // is set. 10250 without an active return.
  StatusCode RefreshLeftScreen(ScreenCode old);
  // The strip as wide as the window, the value panel at its right edge.
  void LayoutPanels(int cx);
  // The size's work over a client area of cx by cy.
  void LayOutClient(int cx, int cy);
  // The item panel's highlight follows the screen shown.
  void HighlightFamily();
  void Layout();
  // Places Continue and Back at the pane's bottom, or on the foot row of a
  // window too short for the pane: true when they moved.
  bool LayoutPane();
  // The tabs below the pane, shown when the controller wants them and its
  // tab rectangle is wide enough and more than 50 pixels high.
  void LayoutTabs();
  void Invalidate(const CRect& r);
  void HidePicturePanel();
  // The shown panel's access keys: 1 when it took the key.
  int PicturePanelKey(MSG* msg);
  void DestroyPicturePanel();

  WorkspaceFactory* factory_;
  DocumentObject* document_;
  NavigationContext* context_;
  std::unique_ptr<CWnd> itemPanel_, monitorPanel_;
  std::unique_ptr<CWnd> itemListPage_;  // the first tab page, when the factory makes one
  uint16_t itemListTab_ = 0xFFFF;
  int lockCount_ = 0;
  ScreenCode current_ = kScreenHome;
  WorkspaceStyle* style_ = nullptr;
  WorkspaceTabs* tabs_ = nullptr;
  PaneController* controller_ = nullptr;
  POINT firstOffset_ = {0, 0}, paneOffset_ = {0, 0}, thirdOffset_ = {0, 0};
  CRect firstArea_, paneArea_, thirdArea_, content_;
  ScreenHistory* history_ = nullptr;
  WorkspaceWindow** out_;
  TextString scrollText_;
  COLORREF scrollFore_ = RGB(255, 255, 255), scrollBack_ = RGB(16, 57, 148);
  // Taken before each change.
  ScreenCode previous_ = kScreenHome;
  CRect pendingUpdate_, previousPane_;
  // Asked for while redrawing was locked.
  CRect lockedUpdate_;
  int previousBottomShown_ = 0;
  int bottomFlag_ = 1;
  int fallbackDepth_ = 0;
  int backTip_ = 0;
  uint32_t invalidations_ = 0;
  // A new pane controller took over: what the old one drew goes at the next layout.
  bool controllerChanged_ = false;
  WorkspaceFonts* fonts_ = nullptr;
  HFONT screenFonts_[kFontCount] = {};
  HFONT ownFonts_[kFontCount] = {};
  WorkspacePicturePanel* picturePanel_ = nullptr;
};
