#pragma once
// Win32 only. The reference tool window of a return: one content area that
// shows either the text pane (help pages of the current field in three
// modes, or named topics) or a library viewer over one open library; a
// selector bar on the right edge for the mode or library shown; a history
// of the places shown and a list of saved references; the tool frame that
// remembers where it was left. At most one exists in the process.
//
// What the window needs of the return's reference-list module (its catalog
// of page providers, its table of library types, finding a library's file)
// comes through ReferenceToolModule, which the program implements.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/NameKey.h"
#include "kit/ButtonElement.h"
#include "kit/PanelFrame.h"
#include "kit/TemplatePanel.h"
#include "reference/LibraryLinks.h"
#include "reference/LibraryWindow.h"
#include "reference/ReferenceList.h"
#include "ui/BaseDialog.h"
#include "ui/TextDisplayControl.h"

class CommandBarSet;
class FormDocument;
class FormInstance;
class FormattedText;
class ListControl;
class StatusDialog;

enum : UINT {
  kMsgFormCopyClosing = 3030,   // lParam: the form copy about to go
  kMsgToolSetField = 3039,      // lParam: ItemListPlace*
  kMsgToolShow = 3040,          // wParam: a mode or a library type
  kMsgToolShowTopic = 3041,     // wParam: a mode or a library type; lParam: the topic text
  kMsgToolSetProvider = 3042,   // lParam: ItemContentProvider*
};

enum : uint16_t {
  kPanelItemList = 25827,
  kTitleItemList = 25821,
  kMenuItemList = 25820,
  kChildSelector = 25801,
  kChildTextPane = 25802,
  kChildContentBar = 25803,
  kChildCloseButton = 25911,
  kChildTextControl = 1009,
  kFrameItemList = 25800,
  kTypeFirst = 25750,
  kCmdSavedFirst = 25860,
  kCmdSavedLast = 25879,
  kCmdHistoryFirst = 25880,
  kCmdHistoryLast = 25889,
  kCmdLibraryFirst = 25890,
  kCmdLibraryLast = 25909,
  kCmdCloseTool = 25910,
  // The window's own commands.
  kCmdToolBack = 25950,
  kCmdToolSave = 25951,
  kCmdToolOrganize = 25952,
  kCmdToolSearch = 25953,
  kCmdToolHome = 25954,
  kCmdToolPrint = 25955,
  kCmdToolClose = 25956,
  kCmdToolClosePosted = 25957,
  kCmdModeFormulas = 25958,  // mode 4
  kCmdModeHelp = 25959,      // mode 1
  kCmdModeLines = 25960,     // mode 2
  kCmdLibrary0 = 25961,      // the eight library commands: 25961-25968
  kSavedLimit = 19,
  kDialogNamedReferences = 25825,
  kDialogWait = 25823,
  kStringSavedFull = 25900,
  kStringNoSaved = 25901,
  kStringOwnListFile = 25934,
  kStatusNoProvider = 25423,
};

// A field made current (message 3039).
struct ItemListPlace {
  FormInstance* copy;
  NameKey field;
};

// A catalog entry that generates a field's help page.
class ItemContentProvider {
public:
  virtual ~ItemContentProvider() = default;
  // 11312: no page for this field (the pane shows its default page).
  virtual StatusCode GetContent(FormInstance* copy, const NameKey& field, FormattedText* text,
                                uint16_t* position) = 0;
};

class ReferenceToolModule {
public:
  virtual ~ReferenceToolModule() = default;
  // The window holds one use while it exists; the answer is the context
  // the text pane's control is given.
  virtual int TakeUse() = 0;
  virtual void ReleaseUse() = 0;
  // The catalog entry named by the names string, with its display name.
  virtual ItemContentProvider* FindListedItem(uint16_t namesId, TextString* name) = 0;
  // Library types, in table order (0 for an empty slot).
  virtual int GetTypeCount() const = 0;
  virtual uint16_t GetTypeAt(int index) const = 0;
  virtual uint16_t NormalizeType(uint16_t type) const { return type; }
  // 1 when the library's file is there (the preparer may be asked).
  virtual int FindItemFile(uint16_t type, int prompt) = 0;
  virtual StatusCode BuildItemFileName(uint16_t type, TextString& out) = 0;
  // The item of the library that belongs to the field (empty when none).
  virtual StatusCode GetContextItemName(uint16_t type, FormInstance* copy, const NameKey& field,
                                        TextString& out) = 0;
  // Without a current field: the module makes the mode's page current.
  virtual void ProvideModePage(int /*mode*/) {}
  // The module's own search window.
  virtual void OpenSearch(CWnd* /*window*/) {}
  // The folder of the own saved-list file (ends with a backslash).
  virtual std::string GetDataFolder() const = 0;
  // The window is being destroyed.
  virtual void WindowClosed(CWnd* /*window*/) {}
  // The library type whose text is the text (0 when none).
  virtual uint16_t FindTypeByText(const char* /*text*/) { return 0; }
  // Opens the library of the type in the tool window at the named item (at
  // its start without a name).
  virtual StatusCode AddToWindow(uint16_t /*type*/, const char* /*name*/, int /*flag*/) { return 10250; }
};

class ItemListWindow;

// The text half of the tool window: one help page at a time in a
// formatted-text control, fetched when the pane next refreshes.
class TextViewPane : public PanelWindow {
  DECLARE_DYNAMIC(TextViewPane)
public:
  TextViewPane(StatusCode* status, DocumentObject* document, ItemListWindow* owner, int value);
  ~TextViewPane() override;

  BOOL CreatePane(CWnd* parent, const RECT& rect, UINT id, DWORD style);
  void SetReference(FormInstance* copy, const NameKey& field);
  void SetText(const char* topic);
  // Keeps a provider already set unless the new one is null.
  void SetProvider(ItemContentProvider* provider);
  ItemContentProvider* GetProvider() const { return provider_; }
  virtual StatusCode Refresh();
  // The text of the content's first heading; nothing when status is set.
  void FindElementText(StatusCode& status, TextString& out);
  ColourTextControl* GetTextControl() const { return control_; }
  void ScrollToLine(int line);
  int GetFirstLine() const;
  int ScrollIfRange(int line, int expectedRange);
  LONG GetZoom() const { return zoom_ ? zoom_ : 100; }
  int32_t GetContentHeight();
  void SetPosition(uint16_t first, uint16_t second) { first_ = first, second_ = second; }
  uint16_t GetFirstPosition() const { return first_; }
  uint16_t GetSecondPosition() const { return second_; }
  int GetValue() const { return value_; }
  void SetFlag(int flag) { flag_ = flag; }
  FormInstance* GetCopy() const { return copy_; }
  const TextString& GetTopic() const { return topic_; }
  int IsDirty() const { return dirty_; }
  int IsLoaded() const { return loaded_; }
  BOOL PreTranslateMessage(MSG* msg) override;

protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()

private:
  ItemListWindow* owner_;
  FormInstance* copy_ = nullptr;
  NameKey field_;
  TextString topic_;
  ColourTextControl* control_ = nullptr;
  LONG zoom_ = 0;
  int32_t contentHeight_ = 0;
  uint16_t first_ = 0, second_ = 0;
  int dirty_ = 1;
  int value_;
  int flag_ = 1;
  int loaded_ = 0;
  ItemContentProvider* provider_ = nullptr;
};

// The selector bar: one entry per mode and library; a click tells the
// parent (message kMsgSelectorPick, wParam the entry id).
enum : UINT {
  kMsgSelectorPick = WM_APP + 0x241,
  kMsgOpenItemLater = WM_APP + 0x242,   // wParam: a library type; lParam: the item's name (copied)
  kMsgOpenItemPosted = WM_APP + 0x243,  // the tool window to itself: open the item asked for
};
class HeadingSelector : public CWnd {
public:
  HeadingSelector();
  ~HeadingSelector() override;
  BOOL CreateSelector(CWnd* parent, const RECT& rect, UINT id);
  void AddEntry(uint16_t id, const char* text);
  void SetValue(uint16_t id);
  void Reset(uint16_t id) { SetValue(id); }
  uint16_t GetValue() const { return value_; }
  const std::vector<uint16_t>& Entries() const { return ids_; }
  const std::vector<std::string>& Texts() const { return texts_; }
  int GetFlag() const { return flag_; }
  // The entry's rectangle in the selector's client area (empty when none).
  RECT EntryRect(int index) const;
  // Paints the entries into dc, the client area's coordinates.
  void Draw(HDC dc);

protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

private:
  int EntryAt(POINT p) const;
  // Each entry's top and, last, the bottom of the last one.
  std::vector<int> EntryTops() const;
  CWnd* parent_ = nullptr;
  HBITMAP first_ = nullptr, second_ = nullptr;
  std::vector<uint16_t> ids_;
  std::vector<std::string> texts_;
  uint16_t value_ = 0;
  int flag_ = 1;
};

// The tool window's frame; it remembers its screen rectangle between
// openings (not when it was left minimised).
class ToolFrameWindow : public PanelToolFrame {
public:
  explicit ToolFrameWindow(PanelWindow* panel) : PanelToolFrame(panel) {}
  BOOL CreateFrameWindow(const char* title, CWnd* owner) override;
  static RECT& RememberedRect();
  // The first placement's offset for a screen of that width.
  static POINT FirstOffset(int screenWidth);

protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg void OnCloseTool();
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class ItemListWindow : public TemplatePanel, public LibraryHistorySink, public LibraryToolHost {
  DECLARE_DYNAMIC(ItemListWindow)
public:
  ItemListWindow(DocumentObject* document, FormDocument* forms, ReferenceToolModule* module);
  ~ItemListWindow() override;
  static ItemListWindow* GetInstance();

  // Creates the window as the client of a new tool frame; null on failure.
  CFrameWnd* OpenInFrame(CWnd* owner);
  PanelFrame* CreateFrame(int kind) override;
  CFrameWnd* GetFrame() const;

  int CreateItem(const TemplateItem& item) override;
  CCmdTarget* GetCommandTarget() override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL EraseBackground(CDC* dc) override;

  // The return's saved list (not owned); null: the window's own file.
  void SetList(NamedReferenceList* list, void (*changed)(void*) = nullptr, void* context = nullptr);
  NamedReferenceList& GetListInUse();
  StatusCode AddToHistory(ReferenceItem* entry, int updateOnly);
  // The places the library viewer shows come here.
  StatusCode Record(ReferenceItem* reference, int updateOnly) override { return AddToHistory(reference, updateOnly); }
  ReferenceHistory& GetHistory() { return history_; }
  uint16_t NormalizeLibraryType(uint16_t type) override { return module_ ? module_->NormalizeType(type) : type; }
  int OpenContentsLibrary() override;

  StatusCode ShowTopic(int mode, const char* topic);
  StatusCode ShowMode(int mode);
  void SelectLibrary(uint16_t type);
  StatusCode ShowReference(const ReferenceItem& reference);
  StatusCode OpenLibraryItem(uint16_t type, const char* name);
  // The same once the current message is done (a library window asking may
  // be the one replaced).
  void OpenLibraryItemLater(uint16_t type, const char* name);
  StatusCode OpenLibrary(uint16_t type);

  StatusCode SaveOwnList();
  StatusCode LoadOwnList();
  StatusCode GetOwnListPath(std::string& out) const;

  TextViewPane* GetTextPane() const { return pane_; }
  LibraryWindow* GetViewer() const { return viewer_; }
  LibrarySource* GetLibrary() const { return library_; }
  HeadingSelector* GetSelector() const { return selector_; }
  ButtonElement* GetCloseButton() const { return close_; }
  int GetMode() const { return mode_; }
  int GetSavedSelector() const { return savedSelector_; }
  RECT GetContentRect() const;
  FormInstance* GetCurrentCopy() const { return copy_; }
  const NameKey& GetCurrentField() const { return field_; }
  void SetScreenDpi(int dpi) { dpi_ = dpi; }
  // The object deletes itself once its window is gone.
  void SetAutoDelete(bool on) { autoDelete_ = on; }

  // Menu updates (public for the tests): fill the popup that holds the item.
  void FillSavedMenu(CMenu* menu);
  void FillHistoryMenu(CMenu* menu);
  void FillLibraryMenu(CMenu* menu);

protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnSetField(WPARAM, LPARAM);
  afx_msg LRESULT OnShow(WPARAM, LPARAM);
  afx_msg LRESULT OnShowTopicMessage(WPARAM, LPARAM);
  afx_msg LRESULT OnSetProvider(WPARAM, LPARAM);
  afx_msg LRESULT OnCopyClosing(WPARAM, LPARAM);
  afx_msg LRESULT OnSelectorPick(WPARAM, LPARAM);
  afx_msg LRESULT OnOpenItemLater(WPARAM type, LPARAM name);
  afx_msg LRESULT OnOpenItemPosted(WPARAM, LPARAM);
  afx_msg void OnBack();
  afx_msg void OnSave();
  afx_msg void OnOrganize();
  afx_msg void OnSearch();
  afx_msg void OnHome();
  afx_msg void OnPrint();
  afx_msg void OnClose();
  afx_msg void OnClosePosted();
  afx_msg void OnMode(UINT id);
  afx_msg void OnLibraryCommand(UINT id);
  afx_msg void OnSaved(UINT id);
  afx_msg void OnHistory(UINT id);
  afx_msg void OnLibraryMenu(UINT id);
  afx_msg void OnUpdateBack(CCmdUI* ui);
  afx_msg void OnUpdateSave(CCmdUI* ui);
  afx_msg void OnUpdateOrganize(CCmdUI* ui);
  afx_msg void OnUpdateSaved(CCmdUI* ui);
  afx_msg void OnUpdateHistory(CCmdUI* ui);
  afx_msg void OnUpdateLibraryMenu(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

private:
  void ListChanged();
  void ShowWait();
  void CloseWait();
  void SaveSelector();
  void SetSelectorForType(uint16_t type);
  void ShowViewerChild();
  void RedrawAfterSwitch(HRGN update);
  void MakeTitle(int mode, TextString& title);
  void ContextItemName(uint16_t type, TextString& out);
  LONG DefaultZoom() const;
  void PointPaneAt(const TopicTarget& target, int* resolved);
  uint32_t NextTextHandle();

  FormDocument* forms_;
  ReferenceToolModule* module_;
  CommandBarSet* menu_ = nullptr;
  LibraryWindow* viewer_ = nullptr;
  LibraryFactory factory_;
  ReferenceHistory history_{40};
  NamedReferenceList ownList_;
  NamedReferenceList* docList_ = nullptr;
  void (*docListChanged_)(void*) = nullptr;
  void* docListContext_ = nullptr;
  LibrarySource* library_ = nullptr;
  uint16_t libraryType_ = 0;
  HeadingSelector* selector_ = nullptr;
  TextViewPane* pane_ = nullptr;
  BaseDialog* wait_ = nullptr;
  ButtonElement* close_ = nullptr;
  std::vector<ButtonElement*> buttons_;
  RECT margins_ = {0, 0, 0, 0};
  SIZE size_ = {0, 0};
  int mode_ = 1;
  int savedSelector_ = 0;
  int moduleContext_ = 0;
  bool hasUse_ = false;
  FormInstance* copy_ = nullptr;
  NameKey field_;
  int firstShow_ = 1;
  int dpi_ = 0;
  bool ownListRead_ = false;
  bool autoDelete_ = false;
  uint16_t pendingType_ = 0;  // OpenLibraryItemLater's
  std::string pendingName_;
  // The libraries' links while the window is open: pictures and popups in
  // the library's own windows, worksheet items through the module.
  class ItemLinks : public LibraryLinkHost {
  public:
    explicit ItemLinks(ItemListWindow* window) : window_(window) {}
    int ShowPicture(CWnd*, const char*, const RECT&) override { return 0; }
    int ShowPopup(LibraryViewWindow*, const ReferenceItem&, const RECT&) override { return 0; }
    int AddItem(const char* name, const char* typeText) override;
  private:
    ItemListWindow* window_;
  };
  ItemLinks itemLinks_{this};
  LibraryDialogLinks links_{&itemLinks_};
};

// The saved-references dialog: the names of the list's entries, Delete.
class NamedReferenceDialog : public BaseDialog {
public:
  NamedReferenceDialog(ReferenceList* list, UINT templateId, CWnd* parent);
  ~NamedReferenceDialog() override;
  BOOL OnInitDialog() override;
  void Fill();
  ListControl* GetList() const { return listBox_; }
  // Called after each delete (the return's list writes itself back).
  void SetChanged(void (*changed)(void*), void* context) { changed_ = changed, context_ = context; }

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
  void UpdateButtons();
  void Delete();
  ReferenceList* list_;
  ListControl* listBox_ = nullptr;
  void (*changed_)(void*) = nullptr;
  void* context_ = nullptr;
};

// The factory's maker of the tool window (not yet created).
ItemListWindow* CreateReferenceListWindow(DocumentObject* document, FormDocument* forms,
                                          ReferenceToolModule* module);

// The program's opening of the tool window: made, given the return's saved
// references (entries without a name dropped; each change written back into
// the return) and opened in its frame; the window deletes itself when it is
// closed. Null when there is a window already or it could not be made.
CWnd* OpenReferenceToolWindow(ReferenceToolModule* module, DocumentObject* document, FormDocument* forms,
                              CWnd* owner);
