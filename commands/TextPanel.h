#pragma once
// Win32 only. The topic panel: the catalog's topics (its kind-1286 entries)
// as lines of list 11222, edit field 11221 in which typing the beginning of
// a topic's name selects it, and check box 11226 that keeps the panel open
// after a topic was opened or printed (shown only while the panel floats).
// A topic with variants asks which one is meant (VariantChoiceDialog); a
// cancelled choice (25001) opens and prints nothing and leaves the panel
// open. Open shows the text in the element list; Print prints it under the
// topic's name. Laid out from template PANEL11200: on resize the list takes
// the room, the edit field widens, the buttons keep their distance from the
// right edge and the controls below the list from the bottom.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "kit/LayoutRecord.h"
#include "kit/ListControl.h"
#include "kit/TemplatePanel.h"
#include "ui/VariantChoiceDialog.h"

class FileCatalog;
struct CatalogEntry;

enum : uint16_t {
  kTopicPanelTemplate = 11200,
  kTopicPanelTitle = 11203,  // a format: the application's name
  kTopicEdit = 11221,
  kTopicList = 11222,
  kTopicKeepOpen = 11226,
};

enum : UINT {
  kCmdOpenTopics = 11212,  // the document's command that opens the panel
  kCmdTopicOpen = 11223,
  kCmdTopicPrint = 11224,
  kCmdTopicClose = 11225,
  kCmdTopicDock = 11227,
};

enum : StatusCode {
  kStatusTopicsNeedReturn = 25421,    // the catalog is bound to no return
  kStatusVariantCancelled = 25001,    // the variant choice was cancelled
};

// One topic: its name without mnemonics, its text, and its variants.
class CatalogTopic : public VariantTopic {
 public:
  explicit CatalogTopic(const CatalogEntry* entry);
  const char* GetTopicName() const override { return name_.c_str(); }
  uint16_t GetVariantCount() const override;
  bool GetVariant(uint16_t index, const char** name, const char** value) const override;
  // 1 when a variant must be chosen before the topic has a text.
  int AsksVariant() const { return GetVariantCount() != 0 ? 1 : 0; }
  const char* GetText() const;

 private:
  const CatalogEntry* entry_;
  std::string name_;
};

class TopicList {
 public:
  void Clear() { topics_.clear(); }
  void Add(const CatalogEntry* entry) { topics_.emplace_back(entry); }
  int GetCount() const { return int(topics_.size()); }
  // Null for an index out of range.
  const CatalogTopic* GetAt(int index) const {
    return index >= 0 && index < GetCount() ? &topics_[size_t(index)] : nullptr;
  }

 private:
  std::vector<CatalogTopic> topics_;
};

class TextPanel : public TemplatePanel {
  DECLARE_DYNAMIC(TextPanel)
 public:
  // *status already set: nothing more. Else the panel publishes itself
  // through backPointer, takes a use of the catalog (25421 when it is bound
  // to no return, 10250 without one) and fills its topics.
  TextPanel(StatusCode* status, TextPanel** backPointer, FileCatalog* catalog, CWnd* parent,
            uint32_t value = kTopicPanelTitle, uint16_t templateId = kTopicPanelTemplate);
  ~TextPanel() override;

  virtual void UpdateFrameTitle();
  virtual StatusCode MakeMainLayoutRecord();
  virtual StatusCode FillList();

  int CreateControlItem(const TemplateItem& item) override;
  PanelFrame* CreateFrame(int kind) override;
  // The panel and its texts on the window colour.
  BOOL EraseBackground(CDC* pDC) override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

  ListControl* GetListControl() const { return list_.get(); }
  const TopicList& GetTopics() const { return topics_; }
  int KeepOpenChecked();
  const CatalogTopic* GetSelectedTopic();
  // 10250 without a selected topic; 25001 when its variant choice was cancelled.
  StatusCode GetSelectedText(TextString& text);
  StatusCode ChooseVariant(const CatalogTopic* topic, TextString& text);
  // Docks or floats the panel; 25005 (with a beep) when it cannot.
  StatusCode HandleBaseRequest(DWORD alignment);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnEditChange();
  afx_msg void OnSelectionChange();
  afx_msg void OnOpen();
  afx_msg void OnPrint();
  afx_msg void OnCut();
  afx_msg void OnCopy();
  afx_msg void OnPaste();
  afx_msg void OnToggleDock();
  afx_msg void OnClose();
  void CloseFrame();
  afx_msg LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam);
  afx_msg void OnUpdateHasSelection(CCmdUI* ui);
  afx_msg void OnUpdateToggleDock(CCmdUI* ui);
  afx_msg void OnUpdateAlwaysEnabled(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  void SendToEdit(UINT message);

  TextPanel** back_;
  FileCatalog* catalog_;
  FileCatalog* catalogObject_ = nullptr;
  TopicList topics_;
  std::unique_ptr<ListControl> list_;
  std::unique_ptr<LayoutRecord> mainRecord_;
  int lastLength_ = 0;
};

enum : UINT { kMsgTopicPanelClose = WM_USER + 321 };  // wParam low word 0: the panel goes
