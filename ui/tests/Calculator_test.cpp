// The calculator on a live dialog: key sequences clicked (WM_COMMAND) and
// typed (WM_CHAR through the dialog's message filter) with '.' and ',' as the
// user's separator, the beeps the hook records, Enter as the equals key, and
// the transfer into the window that can take a value.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "framework/Afx.h"
#include "ui/CalculatorDialog.h"
#include "ui/FormBoundWindow.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

// TestSeparator takes no arguments, so a case's separator reaches the dialog through this global.
// Open sets it before the dialog is built.
char g_separator = '.';
char TestSeparator() { return g_separator; }

// The window a transfer goes to: it takes what it is given, or refuses.
class TakingWindow : public FormBoundWindow {
 public:
  TakingWindow() : FormBoundWindow(nullptr, nullptr) {}
  // A test changes can and answer between clicks. TakeValue records the text before it returns
  // answer, so a refused value still counts in taken.
  uint16_t can = 1;
  StatusCode answer = 0;
  std::vector<std::string> taken;
  uint16_t CanTakeValue() override { return can; }
  StatusCode TakeValue(const char* text) override {
    taken.push_back(text);
    return answer;
  }
};
// Not owned: it points at a window on a test's stack, and TearDown clears it. Null stands for no
// window to transfer to.
TakingWindow* g_target = nullptr;
FormBoundWindow* TestTarget() { return g_target; }

// Counts over the whole transcript, so the result is a running total and not the beeps since the
// last call: the transfer test expects 1, then 2.
int Beeps() {
  int n = 0;
  for (const AfxTestHook::Shown& s : AfxTestHook::Transcript()) n += s.kind == AfxTestHook::kBeep ? 1 : 0;
  return n;
}

class CalculatorTest : public ::testing::Test {
 protected:
  // The separator and both callbacks are in place before the constructor runs, because the key's
  // caption and the first "0." already depend on them.
  void Open(char separator) {
    g_separator = separator;
    CalculatorDialog::SetSeparatorReader(TestSeparator);
    CalculatorDialog::SetTargetFinder(TestTarget);
    dialog_ = new CalculatorDialog(nullptr, ::GetModuleHandleA(nullptr));
    // holder_ is filled here and is expected to be null again once the window is destroyed. It
    // therefore tells whether dialog_ may still be used.
    ASSERT_TRUE(dialog_->CreateModeless(&holder_, nullptr));
    ASSERT_NE(holder_, nullptr);
  }
  void TearDown() override {
    // Runs twice in the sequence test, once by hand and once by the framework. The second run
    // finds holder_ null and has nothing to destroy.
    if (holder_ != nullptr) holder_->DestroyWindow();
    EXPECT_EQ(holder_, nullptr);  // the dialog went with its window
    CalculatorDialog::SetSeparatorReader(nullptr);
    CalculatorDialog::SetTargetFinder(nullptr);
    g_target = nullptr;
  }
  std::string Display() {
    char text[64] = "";
    ::GetDlgItemTextA(dialog_->m_hWnd, kCalcDisplay, text, sizeof text);
    return text;
  }
  // Sent and not posted, so the dialog has handled the click when this returns and a test can read
  // the display at once.
  void Click(UINT id) {
    dialog_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog_->m_hWnd, int(id))));
  }
  // A typed character as the application's loop hands it over.
  void Type(char c) {
    // The character is aimed at the digit 0 key, whatever it is, so the dialog's filter has to
    // pick it up. The cast through unsigned char keeps a character above 127 from being
    // sign-extended into WPARAM.
    MSG m = {::GetDlgItem(dialog_->m_hWnd, kCalcDigit0), WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 0, 0, {0, 0}};
    if (!dialog_->PreTranslateMessage(&m)) {
      ::TranslateMessage(&m);
      ::DispatchMessageA(&m);
    }
  }
  // Keys: digits; 's' the separator key; 'b' backspace; 'n' change of
  // sign; 'e' clear entry; 'c' clear all; + - * / = the operation keys.
  void Press(const std::string& keys) {
    for (char k : keys) {
      switch (k) {
        case 's': Click(kCalcSeparator); break;
        case 'b': Click(kCalcBackspace); break;
        case 'n': Click(kCalcChangeSign); break;
        case 'e': Click(kCalcClearEntry); break;
        case 'c': Click(kCalcClearAll); break;
        case '+': Click(kCalcAdd); break;
        case '-': Click(kCalcSubtract); break;
        case '*': Click(kCalcMultiply); break;
        case '/': Click(kCalcDivide); break;
        case '=': Click(kCalcEquals); break;
        // Relies on the ten digit ids being consecutive: '7' clicks kCalcDigit0 + 7. A character
        // without a case above must therefore be a digit.
        default: Click(UINT(kCalcDigit0 + (k - '0'))); break;
      }
    }
  }
  CalculatorDialog* dialog_ = nullptr;
  BaseDialog* holder_ = nullptr;
};

struct Sequence {
  const char* keys;  // clicked
  const char* typed; // then typed
  char separator;
  const char* display;
  // As the rows show it: 0 after equals, 1 while a number is being entered, 2 after an operation
  // key, 3 after an error.
  int state;
  int beeps;
};

TEST_F(CalculatorTest, KeySequencesShowTheirTexts) {
  // Beeps add up over a row. "7/0=" beeps once for the division, and typing "45" after it beeps
  // once for each refused digit, which makes 3. With 'e' in between the error is gone, so "4" is
  // accepted and the count stays at 1. Thirteen digits fit; the fourteenth gives "Overflow".
  const Sequence sequences[] = {
      {"12s5+3=", "", '.', "15.50", 0, 0},
      {"12s5+3=", "", ',', "15,50", 0, 0},
      {"", "12.5+3=", '.', "15.50", 0, 0},
      {"", "12,5+3=", ',', "15,50", 0, 0},
      {"", "2,5*2=", ',', "5,", 0, 0},
      {"", "2.5", ',', "25,", 1, 0},  // '.' is not the separator here
      {"7/0=", "", '.', "Cannot divide by 0", 3, 1},
      {"7/0=", "45", '.', "Cannot divide by 0", 3, 3},
      {"7/0=e", "4", '.', "4.", 1, 1},
      {"n4", "", ',', "-4,", 1, 0},
      {"", "1234567890123", '.', "1234567890123.", 1, 0},
      {"", "12345678901234", '.', "Overflow", 3, 1},
      {"s1234", "5", '.', "0.1234", 1, 1},
      {"12b", "", '.', "1.", 1, 0},
      {"", "1\b", '.', "0.", 1, 0},
      {"5", "++", '.', "5.", 2, 1},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(std::string(s.keys) + " / " + s.typed + " with " + s.separator);
    HookFailures failures;
    // A new hook scope and a new dialog for each row, so that beeps and calculator state from one
    // row don't reach the next.
    AfxTestHookScope hook(failures.Sink());
    Open(s.separator);
    char separator[4] = "";
    ::GetDlgItemTextA(dialog_->m_hWnd, kCalcSeparator, separator, sizeof separator);
    EXPECT_EQ(separator[0], s.separator);
    // A whole number is shown with the separator after it, even before the first key.
    EXPECT_EQ(Display(), std::string("0") + s.separator);
    Press(s.keys);
    for (const char* t = s.typed; *t != '\0'; ++t) Type(*t);
    EXPECT_EQ(Display(), s.display);
    EXPECT_EQ(dialog_->Keys().GetState(), s.state);
    EXPECT_EQ(Beeps(), s.beeps);
    // Closes this row's dialog while its hook is still in scope, and before the next Open
    // overwrites dialog_ and holder_.
    TearDown();
  }
}

TEST_F(CalculatorTest, EnterIsTheEqualsKeyWhateverHasTheFocus) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  Open('.');
  Type('6');
  Type('*');
  Type('7');
  ::SetFocus(::GetDlgItem(dialog_->m_hWnd, kCalcDigit0 + 7));
  // The focus is on the 7 key. If Enter pressed the focused button, a 7 would be entered and the
  // display would not come to 6 * 7 = 42.
  MSG enter = {::GetFocus(), WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_TRUE(dialog_->PreTranslateMessage(&enter));
  AfxPumpWaitingMessages();  // the posted equals key
  EXPECT_EQ(Display(), "42.");
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST_F(CalculatorTest, TransferGivesTheValueWithAPointAndFollowsTheTarget) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  TakingWindow target;
  ASSERT_TRUE(target.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  // Set before Open, so that the new dialog finds a target and starts with its transfer key
  // enabled.
  g_target = &target;
  Open(',');
  HWND transfer = ::GetDlgItem(dialog_->m_hWnd, kCalcTransfer);
  EXPECT_TRUE(::IsWindowEnabled(transfer));
  for (const char* t = "1234,5"; *t != '\0'; ++t) Type(*t);
  Click(kCalcTransfer);
  ASSERT_EQ(target.taken.size(), 1u);
  EXPECT_EQ(target.taken[0], "1234.5");
  EXPECT_EQ(dialog_->Keys().GetState(), 0);
  Type('7');  // the next digit starts a new number
  EXPECT_EQ(Display(), "7,");
  EXPECT_EQ(Beeps(), 0);

  // A refused value and a window that cannot take one beep.
  target.answer = 4;
  // The display holds 7, and the target records it but answers 4, so this click gives the first
  // beep and the second entry in taken.
  Click(kCalcTransfer);
  EXPECT_EQ(Beeps(), 1);
  target.can = 0;
  dialog_->UpdateTransferKey();
  EXPECT_FALSE(::IsWindowEnabled(transfer));
  // Click sends WM_COMMAND straight to the dialog, so it arrives although the key is disabled. The
  // dialog beeps and does not call TakeValue: taken stays at two.
  Click(kCalcTransfer);
  EXPECT_EQ(Beeps(), 2);
  EXPECT_EQ(target.taken.size(), 2u);
  // No window at all: disabled too.
  g_target = nullptr;
  target.can = 1;
  dialog_->UpdateTransferKey();
  EXPECT_FALSE(::IsWindowEnabled(transfer));
  target.DestroyWindow();
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST_F(CalculatorTest, ColoursOfKeysDisplayAndDialog) {
  Open('.');
  HDC dc = ::GetDC(dialog_->m_hWnd);
  struct Colour {
    UINT message;
    int id;
    COLORREF text;
  };
  // A COLORREF is 0x00BBGGRR: 0x000080 is dark red, 0x800000 dark blue, 0x800080 purple and
  // 0x00FF00 green.
  const Colour colours[] = {
      {WM_CTLCOLORBTN, kCalcTransfer, 0x800080}, {WM_CTLCOLORBTN, kCalcDigit0 + 3, 0x000080},
      {WM_CTLCOLORBTN, kCalcSeparator, 0x000080}, {WM_CTLCOLORBTN, kCalcAdd, 0x800000},
      {WM_CTLCOLORSTATIC, kCalcDisplay, 0x00FF00},
  };
  // Each round first sets a text colour that is not in the table, so a handler that leaves the
  // colour alone fails instead of passing on the previous key's colour.
  for (const Colour& c : colours) {
    SCOPED_TRACE(c.id);
    ::SetTextColor(dc, 0x123456);
    LRESULT brush = dialog_->SendMessage(c.message, reinterpret_cast<WPARAM>(dc),
                                         reinterpret_cast<LPARAM>(::GetDlgItem(dialog_->m_hWnd, c.id)));
    EXPECT_NE(brush, 0);
    EXPECT_EQ(::GetTextColor(dc), c.text);
  }
  // Stock objects are shared handles, so the display's background brush can be compared by value.
  EXPECT_EQ(dialog_->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog_->m_hWnd, kCalcDisplay))),
            reinterpret_cast<LRESULT>(::GetStockObject(BLACK_BRUSH)));
  ::ReleaseDC(dialog_->m_hWnd, dc);
}

}  // namespace
