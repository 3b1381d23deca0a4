#pragma once
// The calculator's keys and display as a pocket calculator works them,
// without a window: digits and the decimal separator build the display's
// text, the operation keys work on an accumulator, and every refused key
// beeps. The display always shows a text: "0" and the separator when clear,
// the digits followed by the separator while a whole number is typed, up to
// four decimals after it, a leading '-' for a negative value; a result
// shows with at most four decimals, padded to two when one remains.
//
// States: 0 ready (cleared, or a result after equals), 1 typing a number,
// 2 an operation key was just pressed, 3 error (too long a number or a
// division by zero: input beeps until a clear key or the separator).
#include <cstdint>
#include <string>

class CalculatorKeys {
 public:
  enum State : int32_t { kReady = 0, kEntering = 1, kOperated = 2, kError = 3 };
  enum Operation : int32_t { kNone = 0, kAdd = 1, kSubtract = 2, kMultiply = 3, kDivide = 4, kEquals = 5 };
  // At 14 characters before the separator a number no longer fits.
  static const size_t kMaxWhole = 14;
  static const size_t kMaxDecimals = 4;

  // The separator is the user's decimal separator; the two texts are shown
  // for a number too long for the display and for a division by zero.
  CalculatorKeys(char separator, std::string overflowText, std::string divideText);

  void Digit(char digit);
  void Separator();
  void Backspace();
  void ChangeSign();
  void ClearEntry();
  void ClearAll();
  void Apply(Operation operation);
  // Before the display's value leaves for a field: false (a beep) in the
  // error state; otherwise the next digit starts a new number.
  bool BeginTransfer();
  // The display's value with '.' as the separator and no separator left at
  // the end, as a field takes typed input.
  std::string TransferText() const;

  const std::string& Display() const { return display_; }
  State GetState() const { return state_; }
  Operation GetPending() const { return pending_; }
  bool IsDecimalMode() const { return decimal_; }
  bool IsMinusArmed() const { return minus_; }
  double GetAccumulator() const { return accumulator_; }
  char GetSeparator() const { return separator_; }
  // Beeps since construction (or the last TakeBeeps).
  int TakeBeeps() {
    int n = beeps_;
    beeps_ = 0;
    return n;
  }
  void Beep() { ++beeps_; }

  // Shows the text; unless unchecked, a text with kMaxWhole or more
  // characters before its separator shows the overflow text instead, beeps
  // and answers false.
  bool SetDisplayText(const std::string& text, bool unchecked);
  void ClearDisplay();
  // A result with four decimals, trailing zeros dropped down to two (none
  // when all are zero); false when it does not fit.
  bool ShowNumber(double value);
  // The display's value, its separator read as '.'.
  double DisplayValue() const;
  // The text a value shows as, or empty when it needs kMaxWhole or more
  // characters before the separator (or is not a number).
  static std::string FormatNumber(double value, char separator);

 private:
  std::string ClearText() const { return std::string("0") + separator_; }

  char separator_;
  std::string overflowText_;
  std::string divideText_;
  std::string display_;
  State state_ = kReady;
  bool decimal_ = false;
  Operation pending_ = kNone;
  bool minus_ = false;
  double accumulator_ = 0.0;
  int beeps_ = 0;
};
