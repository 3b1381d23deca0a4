#pragma once
// Win32 only. CaptionPanel: a tool panel that walks, one item at a time,
// through the items a selection yields for the current return. A display
// control (made by the owner) shows the current item, a state picture one
// of three bitmaps for the selection's state, and a caption (docked) or the
// frame title (floating) names the current entry. Commands move to the next
// or previous item, start again, go to the item's field, print the shown
// text, dock or float the panel and close it.
//
// Laid out from template PANEL11100: item 11107 is the caption window, the
// TDK_PICTURE_AREA item places the state picture, the TDK_DISPLAY item is
// made by the owner. The state pictures are bitmaps 11100-11102 drawn with
// the key colour of string 11156 transparent.
#include <windows.h>

#include <cstdint>
#include <string>
#include <memory>

#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "kit/LayoutRecord.h"
#include "kit/OffscreenBuffer.h"
#include "kit/TemplatePanel.h"

class CaptionPanel;
class ControlWindow;
class DeviceBitmap;
class FormattedText;
class TextContentSource;

enum : uint16_t {
  kCaptionPanelTemplate = 11100,
  kCaptionPanelTitle = 11101,
  kCaptionPanelCaption = 11107,
  kStringReviewEnd = 11155,       // shown after the last item
  kStringReviewKeyColour = 11156,  // "r,g,b" of the pictures' transparent colour
  kStringReviewCaptionFace = 11157,
  kReviewPictureIdle = 11102,     // state 0, after the end, any other state
  kReviewPictureFirst = 11101,    // state 1
  kReviewPictureSecond = 11100,   // state 2
};

enum : UINT {
  kCmdReviewNext = 11110,
  kCmdReviewPrevious = 11111,
  kCmdReviewRestart = 11112,
  kCmdReviewGoToField = 11113,
  kCmdReviewPrint = 11114,
  kCmdReviewDock = 11115,
  kCmdReviewClose = 11116,
  kCmdReviewShown = 11108,  // posted to the main window for every item shown
};

// The walk the panel shows: the items of the current return's chosen
// entries, each item a formatted text the caller owns.
class ReviewSelection {
 public:
  virtual ~ReviewSelection() = default;
  virtual StatusCode Restart() = 0;
  virtual FormattedText* NextContent(StatusCode* status) = 0;
  virtual FormattedText* PreviousContent(StatusCode* status) = 0;
  virtual FormattedText* CurrentContent(StatusCode* status) = 0;
  // The state the picture shows (0, 1 or 2).
  virtual uint16_t SourceInfo() = 0;
  // 1 once the walk ran past its last item.
  virtual int IsWalkFinished() = 0;
  // 1 and the current entry's title; 0 without a current entry.
  virtual int GetCurrentEntryTitle(TextString& out) = 0;
  virtual int GetItemCount() = 0;
  // 1 when the walk has an item before the current one.
  virtual int HasPreviousItem() = 0;
  // The current item's form instance (0: none), field and sub-position.
  virtual StatusCode CurrentReference(uint32_t* instance, uint16_t* field, uint16_t* sub) = 0;
};

// The control that shows the items, made by the owner for the display item.
class ReviewDisplay {
 public:
  virtual ~ReviewDisplay() = default;
  // The control's window, laid out by the panel.
  virtual CWnd* GetWindow() = 0;
  // 1 when it has a text target to show items in.
  virtual int HasTarget() = 0;
  // Shows the item (taking it): a status.
  virtual StatusCode ShowItem(FormattedText* item) = 0;
  virtual StatusCode ShowText(const char* text) = 0;
  // What Print prints; null when there is nothing.
  virtual const TextContentSource* GetPrintSource() = 0;
};

// The panel's owner: the command module of the selection review. Its
// CreatePanel makes the panel (this module, the parent, value 11101,
// template 11100).
class SelectionReviewModule {
 public:
  virtual ~SelectionReviewModule() = default;
  // A new selection for the panel (owned by the panel).
  virtual ReviewSelection* MakeSelection(StatusCode* status) = 0;
  // The display of the template item, a child of the panel; null on failure.
  virtual ReviewDisplay* MakeDisplay(StatusCode* status, DocumentObject* document, CaptionPanel* panel,
                                     const TemplateItem& item) = 0;
  // Goes to the field in the return.
  virtual StatusCode GoToField(uint32_t instance, uint16_t field, uint16_t sub) = 0;
  // The panel in *out (kept there while it lives): 3 when it cannot be
  // made, else its status (the panel is deleted on failure).
  virtual StatusCode CreatePanel(CaptionPanel** out, CWnd* parent);
};

class CaptionPanel : public TemplatePanel {
  DECLARE_DYNAMIC(CaptionPanel)
 public:
  CaptionPanel(StatusCode* status, CaptionPanel** backPointer, SelectionReviewModule* owner, CWnd* parent,
               uint32_t value = kCaptionPanelTitle, uint16_t templateId = kCaptionPanelTemplate);
  ~CaptionPanel() override;

  virtual StatusCode UpdateFrameTitle();
  virtual StatusCode MakeMainLayoutRecord();
  virtual StatusCode ShowFirstItem();
  virtual StatusCode UpdatePicture();
  virtual StatusCode ShowNextItem();
  virtual StatusCode ShowPreviousItem();
  virtual void RenderPicture();

  int CreateItem(const TemplateItem& item) override;
  int CreateControlItem(const TemplateItem& item) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Docks or floats the panel at the alignment, then the frame title; a
  // refusal (25005) sounds the asterisk beep. The dock's status.
  StatusCode HandleBaseRequest(uint32_t alignment);

  ReviewSelection* GetSelection() const { return selection_.get(); }
  ReviewDisplay* GetDisplay() const { return display_.get(); }
  CWnd* GetCaptionWindow() const;
  int IsAtEnd() const { return end_; }
  CRect GetPictureRect() const { return pictureRect_; }
  int GetPictureState() const { return pictureState_; }
  SIZE GetBufferSize() const { return bufferSize_; }
  // How often a buffer was made (tests).
  int GetBufferCount() const { return buffers_; }
  COLORREF GetKeyColour() const { return keyColour_; }
  HFONT GetCaptionFont() const { return captionFont_; }

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnPaint();
  afx_msg LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam);
  afx_msg void OnNext();
  afx_msg void OnPrevious();
  afx_msg void OnRestart();
  afx_msg void OnGoToField();
  afx_msg void OnPrint();
  afx_msg void OnToggleDock();
  afx_msg void OnClose();
  afx_msg void OnUpdateNext(CCmdUI* ui);
  afx_msg void OnUpdatePrevious(CCmdUI* ui);
  afx_msg void OnUpdateGoToField(CCmdUI* ui);
  afx_msg void OnUpdateToggleDock(CCmdUI* ui);
  afx_msg void OnUpdateAlwaysEnabled(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  CaptionPanel** back_;
  SelectionReviewModule* owner_;
  std::unique_ptr<ReviewSelection> selection_;
  std::unique_ptr<ReviewDisplay> display_;
  std::unique_ptr<LayoutRecord> displayRecord_;
  int pictureState_ = -1;
  std::unique_ptr<OffscreenBuffer> buffer_;
  std::unique_ptr<DeviceBitmap> picture_;
  CRect pictureRect_;
  COLORREF keyColour_ = RGB(255, 0, 255);
  SIZE bufferSize_ = {0, 0};
  int end_ = 0;
  std::string titleFormat_;
  std::unique_ptr<ControlWindow> caption_;
  HFONT captionFont_ = nullptr;
  int buffers_ = 0;
};

// The message the panel answers for a close request (wParam low word 0:
// the panel destroys itself).
enum : UINT { kMsgReviewCloseRequest = WM_USER + 330 };
