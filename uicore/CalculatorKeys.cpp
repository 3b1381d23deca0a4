#include "uicore/CalculatorKeys.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

CalculatorKeys::CalculatorKeys(char separator, std::string overflowText, std::string divideText)
    : separator_(separator != '\0' ? separator : '.'),
      overflowText_(std::move(overflowText)),
      divideText_(std::move(divideText)) {
  ClearDisplay();
}

bool CalculatorKeys::SetDisplayText(const std::string& text, bool unchecked) {
  if (!unchecked) {
    size_t at = text.find(separator_);
    if (at != std::string::npos && at >= kMaxWhole) {
      display_ = overflowText_;
      Beep();
      return false;
    }
  }
  display_ = text;
  return true;
}

void CalculatorKeys::ClearDisplay() { display_ = ClearText(); }

void CalculatorKeys::Digit(char digit) {
  if (state_ == kError) {
    Beep();
    return;
  }
  if (state_ != kEntering) ClearDisplay();
  std::string text = display_;
  size_t at = text.find(separator_);
  if (decimal_) {
    if (at != std::string::npos && text.size() - at >= kMaxDecimals + 1) {
      Beep();
      return;
    }
    if (at == std::string::npos) text += separator_;
    text += digit;
  } else if (text == ClearText()) {
    text[0] = digit;
  } else {
    if (at != std::string::npos && at >= 1) {
      if (at >= kMaxWhole) {
        Beep();
        return;
      }
      text.erase(at);
    }
    text += digit;
    text += separator_;
  }
  if (minus_) {
    minus_ = false;
    text.insert(text.begin(), '-');
  }
  state_ = SetDisplayText(text, false) ? kEntering : kError;
}

void CalculatorKeys::Separator() {
  if (state_ != kEntering) ClearDisplay();
  state_ = kEntering;
  decimal_ = true;
}

void CalculatorKeys::Backspace() {
  if (state_ == kError) {
    Beep();
    return;
  }
  if (state_ != kEntering) {
    ClearDisplay();
    return;
  }
  if (display_ == ClearText()) return;
  std::string text = display_;
  size_t at = text.find(separator_);
  if (decimal_) {
    if (at != std::string::npos && at + 1 < text.size()) {
      text.pop_back();
      SetDisplayText(text, false);
      return;
    }
    decimal_ = false;
  }
  size_t whole = at == std::string::npos ? text.size() : at;
  size_t digits = whole - (!text.empty() && text[0] == '-' ? 1 : 0);
  if (digits <= 1) {
    ClearDisplay();
    return;
  }
  text = text.substr(0, whole - 1);
  text += separator_;
  SetDisplayText(text, false);
}

void CalculatorKeys::ChangeSign() {
  if (state_ == kError) {
    Beep();
    return;
  }
  if (display_ == ClearText()) {
    minus_ = !minus_;
    return;
  }
  std::string text = display_;
  if (!text.empty() && text[0] == '-') {
    text.erase(0, 1);
  } else {
    text.insert(text.begin(), '-');
  }
  SetDisplayText(text, false);
}

void CalculatorKeys::ClearEntry() {
  state_ = kReady;
  decimal_ = false;
  minus_ = false;
  ClearDisplay();
}

void CalculatorKeys::ClearAll() {
  ClearEntry();
  pending_ = kNone;
  accumulator_ = 0.0;
}

double CalculatorKeys::DisplayValue() const {
  std::string text = display_;
  for (char& c : text) {
    if (c == separator_) c = '.';
  }
  return std::strtod(text.c_str(), nullptr);
}

void CalculatorKeys::Apply(Operation operation) {
  if (state_ == kError || state_ == kOperated) {
    Beep();
    return;
  }
  state_ = kOperated;
  decimal_ = false;
  double x = DisplayValue();
  bool computed = true;
  switch (pending_) {
    case kAdd: accumulator_ += x; break;
    case kSubtract: accumulator_ -= x; break;
    case kMultiply: accumulator_ *= x; break;
    case kDivide:
      if (x == 0.0) {
        state_ = kError;
        SetDisplayText(divideText_, true);
        Beep();
        return;
      }
      accumulator_ /= x;
      break;
    default:
      accumulator_ = x;
      computed = false;
      break;
  }
  pending_ = operation;
  if (operation == kEquals) state_ = kReady;
  if (computed && !ShowNumber(accumulator_)) {
    state_ = kError;
    pending_ = kNone;
  }
}

std::string CalculatorKeys::FormatNumber(double value, char separator) {
  if (!std::isfinite(value)) return std::string();
  // Bounded: a value whose whole part does not fit is refused before the
  // separator would be looked for.
  char buffer[48];
  int n = std::snprintf(buffer, sizeof buffer, "%.4f", value);
  if (n < 0 || size_t(n) >= sizeof buffer) return std::string();
  std::string text(buffer, size_t(n));
  size_t at = text.find('.');
  if (at == std::string::npos || at >= kMaxWhole) return std::string();
  text[at] = separator;
  while (text.size() > at + 1 && text.back() == '0') text.pop_back();
  if (text.size() == at + 2) text += '0';
  if (text == std::string("-0") + separator) text.erase(0, 1);
  return text;
}

bool CalculatorKeys::ShowNumber(double value) {
  std::string text = FormatNumber(value, separator_);
  if (text.empty()) {
    display_ = overflowText_;
    Beep();
    return false;
  }
  return SetDisplayText(text, false);
}

bool CalculatorKeys::BeginTransfer() {
  if (state_ == kError) {
    Beep();
    return false;
  }
  state_ = kReady;
  decimal_ = false;
  return true;
}

std::string CalculatorKeys::TransferText() const {
  std::string text = display_;
  for (char& c : text) {
    if (c == separator_) c = '.';
  }
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}
