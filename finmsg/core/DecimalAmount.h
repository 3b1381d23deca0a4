#pragma once
// An exact decimal: sign x 96-bit magnitude / 10^scale. Amounts, rates,
// prices and quantities of a message are held in it.
//
// Zero has one sign (+1): every operation that yields a zero magnitude gives
// +1, so 5 + -5 and -5 + 5 are the same zero.
// Errors: division by zero and a result beyond 96 bits (in parsing, adding,
// subtracting, multiplying, dividing or rescaling) give an error value.
// An error value has no text form, compares equal to nothing (all
// comparisons answer 0, NotEquals 1) and makes every result it enters an
// error value. Bits shifted out by ShiftLeft are lost, as a shift does.
#include <cstdint>

class DecimalAmount {
public:
  static constexpr uint16_t kMaxTextScale = 28;

  DecimalAmount() = default;
  // value / 10^scale.
  DecimalAmount(int32_t value, uint16_t scale);
  explicit DecimalAmount(const char* text);
  DecimalAmount(const DecimalAmount& other);
  DecimalAmount& operator=(const DecimalAmount& other);
  virtual ~DecimalAmount();

  // Replaces the value from a text of digits with an optional leading "-"
  // and a "."; the scale is the number of characters after the last point.
  // Any other character (or a "-" that is not first) is skipped and logged
  // once per text as diagnostic 4; a magnitude beyond 96 bits is logged the
  // same way and gives an error value.
  virtual DecimalAmount& Parse(const char* text);
  virtual void SetInt(int32_t value);
  virtual void Assign(const DecimalAmount& other);
  virtual uint16_t Equals(const DecimalAmount& other) const;
  virtual uint16_t NotEquals(const DecimalAmount& other) const;
  virtual uint16_t Greater(const DecimalAmount& other) const;
  virtual uint16_t GreaterOrEqual(const DecimalAmount& other) const;
  virtual uint16_t Less(const DecimalAmount& other) const;
  virtual uint16_t LessOrEqual(const DecimalAmount& other) const;
  virtual void ShiftLeft(uint16_t bits);
  virtual void ShiftRight(uint16_t bits);
  // this += other at this value's scale (other's further decimals dropped).
  virtual void AddAssign(const DecimalAmount& other);
  virtual void SubtractAssign(const DecimalAmount& other);
  virtual DecimalAmount Add(const DecimalAmount& other) const;
  virtual DecimalAmount Subtract(const DecimalAmount& other) const;
  // Quotient truncated toward zero; scale = this scale - other's, at least 0.
  virtual DecimalAmount Divide(const DecimalAmount& other) const;
  // Scale = the sum of the scales.
  virtual DecimalAmount Multiply(const DecimalAmount& other) const;
  virtual DecimalAmount Abs() const;
  // The fixed-width form: a sign, 28 digits and a point at position
  // 29 - scale, 30 characters; valid until the next call or destruction.
  // Null for an error value, a scale above 28 or a magnitude of 10^28 or more,
  // or when no memory is left.
  virtual const char* Text() const;
  // Keeps the value: decimals removed truncate, decimals added multiply.
  virtual void SetScale(uint16_t scale);
  virtual uint16_t Scale() const { return scale_; }
  virtual uint16_t FitsInt31() const;
  virtual uint16_t FitsUInt32() const;
  virtual int16_t Sign() const { return sign_; }
  virtual uint32_t LowWord() const { return mag_[0]; }
  // sign x low word as a signed 32-bit number.
  virtual int32_t ToInt() const;

  uint32_t MidWord() const { return mag_[1]; }
  uint32_t HighWord() const { return mag_[2]; }
  bool IsError() const { return error_; }
  bool IsZero() const { return !error_ && mag_[0] == 0 && mag_[1] == 0 && mag_[2] == 0; }
  // An error value (for results that cannot be formed).
  static DecimalAmount ErrorValue();

private:
  void Normalise();
  void SetError();
  // Aligns both magnitudes to the larger scale and compares them: -1, 0, 1.
  int CompareMagnitudes(const DecimalAmount& other) const;

  uint32_t mag_[3] = {0, 0, 0};
  int16_t sign_ = 1;
  uint16_t scale_ = 0;
  bool error_ = false;
  mutable char* text_ = nullptr;
};
