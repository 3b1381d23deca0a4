#pragma once
// Win32 only. ListPanel: a tool panel listing a list module's entries: a
// caption that counts them, the list, and commands to open the selected
// entry, dock or float the panel, close it and show its help. Laid out from
// template PANEL11301 (11308 the list, 11313 the caption, 11315 the icon
// place); on resize the list stretches, the caption widens, and the other
// controls keep their distance from the right edge and from the top or, when
// placed below the list, from the bottom.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "kit/ControlWindow.h"
#include "kit/ListControl.h"
#include "kit/TemplatePanel.h"

enum : uint16_t {
  kListPanelTemplate = 11301,
  kListPanelTitle = 11302,
  kListPanelList = 11308,
  kListPanelCaption = 11313,
  kListPanelIcon = 11315,
  kListPanelIconId = 11301,
  kStringNoEntries = 11350,
  kStringOneEntry = 11351,
  kStringEntryCount = 11352,  // one number placeholder: the count
  kStringCaptionFace = 11356,
  kStringListHeading = 11355,  // the printed list's heading
};

enum : UINT {
  kCmdListOpen = 11320,
  kCmdListDock = 11321,
  kCmdListClose = 11322,
  kCmdListHelp = 11323,
  kCmdListPrint = 11324,
  kListPanelHelpTopic = 8663,
  kMsgListChanged = WM_USER + 320,  // wParam low word not 0: refresh
};

// The entries a list panel shows.
class ListPanelOwner {
 public:
  virtual ~ListPanelOwner() = default;
  virtual int GetEntryCount() = 0;
  virtual void GetEntryText(int index, TextString& out) = 0;
  virtual StatusCode Rebuild() = 0;
  // Whether the index still names the entry it named.
  virtual int IsEntryCurrent(int index) = 0;
  virtual StatusCode OpenEntry(int index) = 0;
};

// The caption text for a count: 11350, 11351, or 11352 with the count put
// in (bounded; a format without exactly one number placeholder shows the
// bare count).
void ListCountText(HMODULE module, int count, char* out, size_t size);
// Formats one number into a string-table format of exactly one %d/%u/%i
// placeholder; false (out untouched) for any other format.
bool FormatOneNumber(const char* format, long number, char* out, size_t size);

class ListPanel : public TemplatePanel {
  DECLARE_DYNAMIC(ListPanel)
 public:
  ListPanel(StatusCode* status, ListPanel** backPointer, CWnd* parent, ListPanelOwner* owner,
            uint32_t value = kListPanelTitle, uint16_t templateId = kListPanelTemplate);
  ~ListPanel() override;

  StatusCode Refresh();
  int GetSelection() const { return selection_; }
  ListControl* GetListControl() const { return list_; }
  CWnd* GetCaptionWindow() const { return caption_.get(); }

  int CreateItem(const TemplateItem& item) override;
  virtual void UpdateFrameTitle();
  virtual ListControl* CreateListControl(const TemplateItem& item);
  virtual StatusCode MakeMainLayoutRecord();
  virtual StatusCode UpdateStatusText();
  virtual StatusCode FillList();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnSelectionChange();
  afx_msg void OnOpenEntry();
  // Prints the list's lines under string 11355 (0, or the job's status).
  StatusCode PrintList();
  afx_msg void OnPrint();
  // The list panel's help topic.
  afx_msg void OnHelp();
  afx_msg void OnToggleDock();
  afx_msg void OnCloseCommand();
  afx_msg LRESULT OnListChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  ListPanelOwner* owner_;
  ListControl* list_ = nullptr;
  std::unique_ptr<ListControl> listOwned_;
  std::unique_ptr<LayoutRecord> mainRecord_;
  int selection_ = -1;
  ListPanel** back_;
  HICON icon_ = nullptr;
  POINT iconAt_ = {0, 0};
  std::unique_ptr<ControlWindow> caption_;
  HFONT captionFont_ = nullptr;
};
