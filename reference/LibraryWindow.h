#pragma once
// Win32 only. The windows that show one library: LibraryWindow, a panel
// laid out from the template PANEL<window kind> whose LibPane items are the
// library's text panes (A 1003, B 1002, C 1000, D 1001; A and B the main
// pair), and LibraryViewWindow, the reading window with a header pane (B)
// over the main pane (A), commands, links and the places it shows.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "kit/ButtonElement.h"
#include "kit/TemplatePanel.h"
#include "reference/LibrarySource.h"
#include "reference/LibraryTextVariants.h"
#include "reference/ReferenceList.h"
#include "render/nodes/PictureElement.h"
#include "render/nodes/TextElement.h"

enum : uint16_t {
  kPaneC = 1000,
  kPaneD = 1001,
  kPaneB = 1002,
  kPaneA = 1003,
  kKindFixedHeader = 25806,
  kStringReturnLink = 25933,    // the link text that sends kCmdMainReturn
  kStringContentsKey = 25935,
  kStringHomeKey = 25941,
  kCmdMainReturn = 25814,       // sent to the main window
  kCmdLibraryPrint = 25823,
  kCmdNextItem = 25830,
  kCmdPreviousItem = 25831,
  kCmdNextHit = 25832,
  kCmdPreviousHit = 25833,
  kCmdStartPlace = 25834,
  kCmdContents = 25835,
  kCmdCopy = 25836,
  kCmdMarks = 25837,
  kCmdSmallText = 25838,
  kCmdNormalText = 25839,
  kCmdLargeText = 25840,
  kCmdHomePlace = 25841,
  kHeaderFrameBitmap = 114,      // of the resource library
  kHeaderStyles = 5650,          // the program's: 114's frame pieces
  kHeaderEmblemBitmap = 25803,
  kLibraryButtonStyles = 25854,  // the bitmap buttons' faces
};

// The fixed key of the start place, the "$" markers and the link endings.
extern const char kStartPlaceKey[];
extern const char kPictureEnding[];    // ".bmp"
extern const char kWorksheetEnding[];  // ".wks"

class LibraryCommand;
class LibraryViewWindow;

// The band under the header pane: the nine frame pieces of its frame key
// (cells 5640-5648, corners, edges and middle in reading order), the text
// inside margins (2, 0, the emblem's width, 4) and the emblem at the right.
class LibraryHeaderElement : public ViewNode {
public:
  LibraryHeaderElement();
  ~LibraryHeaderElement() override;
  void SetKeys(const BitmapKey& frame, const BitmapKey& emblem);
  TextElement& Text() { return text_; }
  PictureElement& Emblem() { return emblem_; }
  // The band's height: the emblem's and the bottom margin, at least the
  // frame's top and bottom pieces.
  int BandHeight() const;
  void SetRect(const RECT& rect) override;
  void PaintSelf(NodePainter* painter) override;
  static constexpr int kLeftMargin = 2, kBottomMargin = 4;

private:
  BitmapKey frame_;
  TextElement text_;
  PictureElement emblem_;
};

// Where the places a library window shows go: the reference list module of
// the active document registers one. The sink takes the reference.
class LibraryHistorySink {
public:
  virtual ~LibraryHistorySink() = default;
  virtual StatusCode Record(ReferenceItem* reference, int updateOnly) = 0;
};
void SetLibraryHistorySink(LibraryHistorySink* sink);
LibraryHistorySink* GetLibraryHistorySink();

// What links lead to outside the library window: the picture dialog, the
// definition popup and the reference tool window's items. The program
// registers one; without it those links are not followed (answer 0).
class LibraryLinkHost {
public:
  virtual ~LibraryLinkHost() = default;
  // name: a plain name inside the data folder; rect: the link on the screen.
  virtual int ShowPicture(CWnd* frame, const char* name, const RECT& rect) = 0;
  virtual int ShowPopup(LibraryViewWindow* window, const ReferenceItem& reference, const RECT& rect) = 0;
  virtual int AddItem(const char* name, const char* typeText) = 0;
};
void SetLibraryLinkHost(LibraryLinkHost* host);
LibraryLinkHost* GetLibraryLinkHost();

// The reference tool window a library window is shown in (its parent).
class LibraryToolHost {
public:
  virtual ~LibraryToolHost() = default;
  virtual uint16_t NormalizeLibraryType(uint16_t type) = 0;
  // Opens the contents library (item type 25756) in the tool window, once
  // the current command is done, when its file is found (the preparer may
  // be asked for it); 0 when the program names no such library.
  virtual int OpenContentsLibrary() = 0;
};

enum : uint16_t {
  kTypeOwnContents = 25757,  // a library whose contents place is its own
  kTypeContentsLibrary = 25756,
};

class LibraryWindow : public TemplatePanel {
public:
  LibraryWindow(LibraryWindow** ownerSlot, CWnd* parent, LibrarySource* source, LibraryFactory* factory,
                uint16_t kind, int value1, int value2);
  ~LibraryWindow() override;

  // Creates the window as a child of the parent and runs its initial update.
  BOOL CreateLibrary(const RECT& rect, UINT id);
  virtual void InitialUpdate();

  int CreateItem(const TemplateItem& item) override;

  LONG GetZoom();
  LONG GetSecondZoom();
  StatusCode SetZoom(LONG percent, int redraw);
  StatusCode SetSecondZoom(LONG percent, int redraw);
  static LONG ZoomForTextSize(int size) { return size == 0 ? 72 : size == 2 ? 128 : 100; }
  static LONG ZoomSmall() { return 72; }
  static LONG ZoomNormal() { return 100; }
  static LONG ZoomLarge() { return 128; }
  StatusCode SetPaneValue(uint16_t paneId, LONG value);
  StatusCode GoToStart(int mainPair);
  RECT GetPaneRect(uint16_t paneId);

  LibraryTextWindow* GetPane(uint16_t paneId) const;
  LibrarySource* GetSource() const { return source_; }
  LibraryFactory* GetFactory() const { return factory_; }
  ReferenceHistory& GetHistory() { return history_; }
  ReferenceList& GetList() { return list_; }

  BOOL EraseBackground(CDC* dc) override;

protected:
  virtual void Prepare() {}
  virtual void Refresh() {}
  virtual void LayOut() {}
  // Shows the reference in the main pair, recording it.
  virtual StatusCode GoTo(const ReferenceItem& reference) = 0;
  void SetTextSize(LONG percent);
  void UpdateTextSize(CCmdUI* ui, LONG percent);

  afx_msg void OnSmallText();
  afx_msg void OnNormalText();
  afx_msg void OnLargeText();
  afx_msg void OnUpdateSmallText(CCmdUI* ui);
  afx_msg void OnUpdateNormalText(CCmdUI* ui);
  afx_msg void OnUpdateLargeText(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

  LibraryWindow** ownerSlot_;
  LibrarySource* source_;
  LibraryFactory* factory_;
  int value1_, value2_;
  ReferenceHistory history_{40};
  ReferenceList list_;
  LibraryTextWindow* paneA_ = nullptr;
  LibraryTextWindow* paneB_ = nullptr;
  LibraryTextWindow* paneC_ = nullptr;
  LibraryTextWindow* paneD_ = nullptr;
};

class LibraryViewWindow : public LibraryWindow {
public:
  LibraryViewWindow(LibraryWindow** ownerSlot, CWnd* parent, LibrarySource* source, LibraryFactory* factory,
                    uint16_t kind, int value1, int value2);
  ~LibraryViewWindow() override;

  virtual StatusCode ShowReference(const ReferenceItem& reference, int redraw, int bothPanes);
  StatusCode RecordInHistory(int updateOnly);
  // A followed link (message 2032): 1 when the entry was taken (and deleted).
  LRESULT FollowLink(ResultEntry* entry);
  // The text of a text link that names something: cut at a "$" marker.
  static void CutMarkedText(const char* text, TextString& out);

  void InitialUpdate() override;
  int CreateItem(const TemplateItem& item) override;
  int GetShown() const { return shown_; }
  int GetLayoutSuspension() const { return suspended_; }
  void SuspendLayout(int on);
  COLORREF GetHeaderColour() const { return colours_[0]; }
  // The caption the frame shows: pane A's location name, else the title.
  void GetCaption(TextString& caption);
  // Opens the search window, or brings it back.
  LibraryCommand* GetSearchCommand() const { return command_; }
  CCmdTarget* GetCommandTarget() override;
  LibraryHeaderElement& GetHeader() { return header_; }
  const std::vector<ButtonElement*>& GetButtons() const { return buttons_; }
  // Enables the buttons by their commands' states.
  void UpdateButtons();

protected:
  void LayOut() override;
  void Refresh() override;
  // A bitmap button of the template: its x and y count from the client
  // area's bottom-right corner, cx is its bitmap (faces of table 25854), cy
  // its tip text; it keeps that distance when the window is resized.
  int MakeLibraryButton(const TemplateItem& item);
  void PlaceButtons(int cx, int cy);
  StatusCode GoTo(const ReferenceItem& reference) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  afx_msg LRESULT OnFollowLink(WPARAM, LPARAM);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnInitMenuPopup(CMenu* menu, UINT index, BOOL systemMenu);
  afx_msg void OnNextItem();
  afx_msg void OnPreviousItem();
  afx_msg void OnNextHit();
  afx_msg void OnPreviousHit();
  afx_msg void OnStartPlace();
  afx_msg void OnContents();
  afx_msg void OnCopy();
  afx_msg void OnMarks();
  afx_msg void OnPrint();
  afx_msg void OnUpdateNextItem(CCmdUI* ui);
  afx_msg void OnUpdatePreviousItem(CCmdUI* ui);
  afx_msg void OnUpdateNextHit(CCmdUI* ui);
  afx_msg void OnUpdatePreviousHit(CCmdUI* ui);
  afx_msg void OnUpdateCopy(CCmdUI* ui);
  afx_msg void OnUpdateMarks(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

  void StepItem(int backward);
  StatusCode ShowKey(const char* key);

  int shown_ = 0;
  int suspended_ = 0;
  LibraryCommand* command_ = nullptr;
  COLORREF colours_[3];
  LibraryHeaderElement header_;
  std::vector<ButtonElement*> buttons_;  // owned
  SIZE lastClient_ = {0, 0};
};

// The window of kind 25806: its header pane stays where it is.
class LibraryFixedHeaderWindow : public LibraryViewWindow {
public:
  using LibraryViewWindow::LibraryViewWindow;
  StatusCode ShowReference(const ReferenceItem& reference, int redraw, int bothPanes) override;

protected:
  afx_msg void OnHomePlace();
  afx_msg void OnUpdateHomePlace(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()
};
