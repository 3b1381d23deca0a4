#pragma once
// The program's message box: the system message box's style word (button
// sets, icons, default button) with button sets of its own and labels from
// the string table, an optional check box whose 16-bit word the caller keeps
// (a "don't ask again" choice), an optional icon from the resources and a
// placement against the main frame.
//
// MessageBoxDialog is a plain object the caller builds on the stack and runs
// (once or more); MessageBoxWindow is the dialog of one run, laid out at run
// time on the empty template 8000.
//
// Under the test hook a run is still built and laid out, then recorded as a
// message box (text, caption, style) and answered from the queue: the answer
// presses the button whose result it is; a box without such a button fails
// the test and ends with IDCANCEL.
#include <windows.h>

#include <cstdint>

#include "framework/AfxString.h"
#include "ui/BaseDialog.h"

enum : UINT {
  kMessageBoxTemplate = 8000,
  kIdsCheckLabel = 9006,
  kIdsAbort = 9007,
  kIdsRetry = 9008,
  kIdsIgnore = 9009,
  kIdsOk = 9010,
  kIdsCancel = 9011,
  kIdsYes = 9012,
  kIdsNo = 9013,
  kIdsYesToAll = 9014,
  kIdcMessageText = 1000,
  kIdcButton1 = 1002,     // to 1005
  kIdcCheckBox = 1006,
};

enum : uint32_t {
  kMbFourAnswers = 0x4000,    // yes, yes to all, no, cancel
  kMbCustomLabels = 0x8000,   // the caller's four labels
};

class MessageBoxDialog {
 public:
  // captionId 0xFFFF: the application's name; iconId 0xFFFF: the style's
  // icon; labels are used by the custom sets only.
  MessageBoxDialog(const char* text, uint32_t style, uint16_t captionId = 0xFFFF,
                   uint16_t* checkState = nullptr, uint16_t iconId = 0xFFFF, int placement = 0,
                   int useScreen = 0, uint16_t label1 = 0xFFFF, uint16_t label2 = 0xFFFF,
                   uint16_t label3 = 0xFFFF, uint16_t label4 = 0xFFFF);
  ~MessageBoxDialog();
  MessageBoxDialog(const MessageBoxDialog&) = delete;
  MessageBoxDialog& operator=(const MessageBoxDialog&) = delete;

  void SetCaption(const char* caption) { caption_ = caption; }
  // Index 0-3; another index changes nothing.
  void SetButtonLabel(int index, UINT stringId);
  void SetCheckBoxLabel(UINT stringId);
  // The pressed button's result, or the framework's failure value (-1)
  // when the window could not be made.
  int Run(CWnd* parent);

  const CString& Text() const { return text_; }
  const CString& Caption() const { return caption_; }
  const CString& CheckLabel() const { return checkLabel_; }
  const CString& Label(int index) const { return labels_[index]; }
  int ButtonCount() const { return buttonCount_; }
  int DefaultButton() const { return defaultButton_; }
  int CancelButton() const { return cancelButton_; }    // 1-4, -1 none
  uint16_t Result(int index) const { return results_[index]; }
  HICON Icon() const { return icon_; }
  uint32_t Style() const { return style_; }
  uint16_t* CheckState() const { return checkState_; }
  int Placement() const { return placement_; }
  int UseScreen() const { return useScreen_; }

 private:
  CString text_, caption_, checkLabel_;
  CString labels_[4];
  int defaultButton_ = 0;
  uint32_t iconId_;
  HICON icon_ = nullptr;
  bool ownIcon_ = false;
  uint16_t* checkState_;
  int placement_, useScreen_;
  uint16_t results_[4] = {1002, 1003, 1004, 0};
  uint32_t style_;
  int cancelButton_ = -1;
  int buttonCount_ = -1;
};

class MessageBoxWindow : public BaseDialog {
 public:
  MessageBoxWindow(MessageBoxDialog& box, CWnd* parent);

  BOOL OnInitDialog() override;
  int DoModal() override;

  // The layout's metrics (pixels), as computed by the last OnInitDialog.
  struct Metrics {
    int textLimit = 591, rowMargin = 0, bottomMargin = 0, buttonGap = 0, sideMargin = 0, lineHeight = 0;
    int buttonHeight = 0, buttonWidth = 0;
    int captionWidth = 0, iconWidth = 0, iconHeight = 0, textWidth = 0, textHeight = 0, checkWidth = 0;
    int rowWidth = 0, labelWidth[4] = {0, 0, 0, 0};
    int width = 0, height = 0;
  };
  const Metrics& GetMetrics() const { return m_; }

 protected:
  void RunModalWithTestHook() override;
  void OnCancel() override;
  afx_msg void OnButton1();
  afx_msg void OnButton2();
  afx_msg void OnButton3();
  afx_msg void OnButton4();
  afx_msg void OnCheckBox();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void ComputeMetrics();
  void MeasureCaption();
  void MeasureTextAndIcon();
  void MeasureCheckBox();
  void MeasureButtons();
  void SizeWindow();
  void CreateButtons();
  void CreateCheckBox();
  void CreateText();
  void ApplyCaption();
  void Press(int index);

  MessageBoxDialog& box_;
  CWnd buttons_[4];
  CWnd checkBox_;
  CWnd text_;
  Metrics m_;
};
