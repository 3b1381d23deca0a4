#pragma once
// Win32 only. ElementTextPanel: one page of the element list dialog. Two
// title lines (1011, 1012) name the form and the field, a framed scrolling
// colour-text display (1009) shows the catalog's text for the element (or a
// free text), and a button (1010) sits at the bottom. Hidden, the panel
// records what it showed and the display's scroll in its owner's history;
// shown, it brings the text up to date. In mode 3 it follows return changes.
//
// The panel has no template: the owner makes the title lines and the button
// as the panel's children; the panel makes the display (through its owner's
// display factory) and the frame around it.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "foundation/ItemArray.h"
#include "foundation/NameKey.h"
#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "kit/ControlWindow.h"
#include "kit/TemplatePanel.h"

class FormInstance;
class ElementTextPanel;

enum : uint16_t {
  kElementTextDisplayId = 1009,
  kElementTextButtonId = 1010,
  kElementTextTitle1Id = 1011,
  kElementTextTitle2Id = 1012,
  kElementTextFrameId = 0xFFFF,
  kElementTextRegisteredMode = 3,
};

// What a numbered topic's text starts with (the number follows).
constexpr char kElementTopicPrefix[] = "help:";

enum : StatusCode {
  kStatusNoTextCatalog = 25423,  // the panel has no catalog object to ask
  kStatusTextFromMessage = 11312,  // the catalog has no text: its message stands in
};

// A text content the catalog fills and the display shows.
class ElementTextContent {
 public:
  virtual ~ElementTextContent() = default;
};

// The scrolling colour-text display the panel shows its text in.
class ElementTextDisplay {
 public:
  virtual ~ElementTextDisplay() = default;
  virtual CWnd* Window() = 0;
  virtual void EnsureContent() = 0;
  virtual BOOL Create(CWnd* parent, DWORD style, const RECT& rect, UINT id) = 0;
  // Lets the display lay its text out again.
  virtual void Relayout() = 0;
  // The text member (kept beside a shown content).
  virtual void SetText(const TextString& text) = 0;
  virtual StatusCode ShowContent(ElementTextContent& content, int flag) = 0;
  virtual StatusCode ShowText(const TextString& text) = 0;
  virtual CSize ContentSize(int rows) = 0;
  // A content bound to the owner's return; a formatted text of a message.
  virtual std::unique_ptr<ElementTextContent> MakeContent() = 0;
  virtual std::unique_ptr<ElementTextContent> MakeMessageContent(StatusCode message) = 0;
};

// The catalog object that supplies element texts.
class ElementTextCatalog {
 public:
  virtual ~ElementTextCatalog() = default;
  // Fills content for (element, key); 11312: no text, the message stands in.
  virtual StatusCode FillElementText(ElementTextContent& content, FormInstance* element, const NameKey& key,
                                     int* flag) = 0;
};

// What the element list dialog does for its pages.
class ElementTextOwner {
 public:
  virtual ~ElementTextOwner() = default;
  virtual CWnd* GetOwnerWindow() = 0;
  virtual int GetDisplayFlag() = 0;
  // The display in the given mode (0, or 1 with the display flag set).
  virtual std::unique_ptr<ElementTextDisplay> MakeDisplay(int mode) = 0;
  // A history entry for a page; its 1-based number.
  virtual uint16_t AddHistoryEntry(uint32_t mode, FormInstance* element, const NameKey& key,
                                   const TextString& text, uint16_t last) = 0;
  virtual void StoreScroll(uint16_t entry, int position, int range) = 0;
  // Restores the panel's scroll from the entry (through RestoreScroll).
  virtual void RestoreScrollOf(uint16_t entry, ElementTextPanel& panel) = 0;
  // The last entry's number; setting it enables the owner's button 1002.
  virtual uint16_t GetLastEntry() = 0;
  virtual void SetLastEntry(uint16_t entry) = 0;
  virtual void ReportStatus(StatusCode status) = 0;
  // The form's short title and the key's field text of the element.
  virtual void GetElementTitles(FormInstance* element, const NameKey& key, TextString& form,
                                TextString& field) = 0;
  // The element list dialog's Show; false when this owner is not that dialog.
  virtual bool ShowInList(const TextString& text, int kind) = 0;
};

class ElementTextPanel : public TemplatePanel {
  DECLARE_DYNAMIC(ElementTextPanel)
 public:
  ElementTextPanel(ElementTextOwner* owner, uint32_t value, uint32_t mode, uint16_t titleId);
  ~ElementTextPanel() override;

  BOOL Create(const RECT& rect, uint32_t value);
  void SetText(FormInstance* element, const NameKey& key, const TextString& text);
  void SetTextOnly(const TextString& text);
  void SetCatalog(ElementTextCatalog* catalog) { catalog_ = catalog; }
  StatusCode Update();
  int OnActivatePage();
  int OnDeactivatePage();
  void ShowDisplay(int show);
  ElementTextDisplay* GetDisplay() const { return display_.get(); }
  int GetPreferredWidth() const { return width_ != 0 ? width_ : 100; }
  void SetPreferredWidth(int width) { width_ = width; }
  int GetPreferredHeight();
  void SetScrollMemory(uint16_t entry, uint16_t last) {
    entry_ = entry;
    last_ = last;
  }
  uint16_t GetHistoryEntry() const { return entry_; }
  void RestoreScroll(int position, int range);
  int IsShown() const { return shown_; }
  uint32_t GetMode() const { return mode_; }
  const TextString& GetTextValue() const { return text_; }

  BOOL PreTranslateMessage(MSG* pMsg) override;
  int ForwardKeyDown(MSG* pMsg);
  LRESULT OnReturnChanged(WPARAM wParam, LPARAM lParam);
  void OnHelp();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void UpdateTitles();
  CWnd* DisplayWindow() const { return display_ != nullptr ? display_->Window() : nullptr; }

  ElementTextOwner* owner_;
  uint32_t value_;
  std::unique_ptr<ElementTextDisplay> display_;
  ElementTextCatalog* catalog_ = nullptr;
  FormInstance* element_ = nullptr;
  NameKey key_;
  TextString text_;
  std::unique_ptr<FrameControl> frame_;
  ItemArray children_{false, 0, 1};
  int width_ = 0, height_ = 0;
  uint16_t entry_ = 0, last_ = 0;
  uint32_t mode_;
  uint16_t shown_ = 0, hasText_ = 0;
  TextString title_;
  uint16_t layout_ = 1;
};

// The message a registered panel gets when the return changed.
enum : UINT { kMsgReturnChanged = 3030 };
