#pragma once
// The calculator: a modeless dialog (template 8001) made for a command
// module. Its keys work a CalculatorKeys: the digit, separator, backspace,
// change-of-sign, clear and operation keys, and the same characters typed
// (the user's separator, backspace, + - * / = and the digits). Enter is the
// equals key (1009). The transfer key (1005) puts the display's value into
// the current field of the active form window, as typed input with '.' as
// its separator; it is enabled only while such a window can take a value.
// Refused keys beep. Colours: a teal dialog, coloured key labels and a
// green-on-black display in a sunken frame.
//
// Win32 only.
#include <windows.h>

#include <memory>

#include "ui/BaseDialog.h"
#include "uicore/CalculatorKeys.h"

class CCmdTarget;
class FormBoundWindow;

enum : UINT {
  kCalcDisplay = 1000,
  kCalcBackspace = 1001,
  kCalcClearEntry = 1002,
  kCalcClearAll = 1003,
  kCalcAdd = 1004,
  kCalcTransfer = 1005,
  kCalcSubtract = 1006,
  kCalcMultiply = 1007,
  kCalcDivide = 1008,
  kCalcEquals = 1009,
  kCalcDigit0 = 1010,  // 1010 to 1019 the digits
  kCalcChangeSign = 1020,
  kCalcSeparator = 1021,
  kStringCalcOverflow = 9015,
  kStringCalcDivide = 9016,
};

class CalculatorDialog : public BaseDialog {
  DECLARE_DYNAMIC(CalculatorDialog)
 public:
  CalculatorDialog(CCmdTarget* owner, HINSTANCE textModule);
  ~CalculatorDialog() override;
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  // The user's decimal separator: GetProfileString("intl", "sDecimal", ".")
  // unless a test put its own reader in place (null: the system's).
  using SeparatorReader = char (*)();
  static void SetSeparatorReader(SeparatorReader reader);
  static char ReadSeparator();
  // The window a transfer goes to: the active form frame's window unless a
  // test put its own finder in place (null: the frame's).
  using TargetFinder = FormBoundWindow* (*)();
  static void SetTargetFinder(TargetFinder finder);
  static FormBoundWindow* FindTarget();

  CCmdTarget* Owner() const { return owner_; }
  HINSTANCE TextModule() const { return textModule_; }
  const CalculatorKeys& Keys() const { return *keys_; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override;
  void UpdateTransferKey();
  // The display frame around the rectangle: one ring, or two unless inner-only.
  static void DrawDisplayFrame(HDC dc, const RECT& r, int innerOnly);

  afx_msg void OnDigit(UINT id);
  afx_msg void OnSeparator();
  afx_msg void OnBackspace();
  afx_msg void OnChangeSign();
  afx_msg void OnClearEntry();
  afx_msg void OnClearAll();
  afx_msg void OnAdd();
  afx_msg void OnSubtract();
  afx_msg void OnMultiply();
  afx_msg void OnDivide();
  afx_msg void OnEquals();
  afx_msg void OnTransfer();
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  // After each key: the display's text shown, the beeps played.
  void Show();
  CString LoadText(UINT id) const;

  CCmdTarget* owner_;
  HINSTANCE textModule_;
  std::unique_ptr<CalculatorKeys> keys_;
  HBRUSH brush_ = nullptr;
};
