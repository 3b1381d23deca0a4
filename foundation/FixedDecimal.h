#pragma once
// FixedDecimal: an exact decimal for money and rates, mantissa / 10^scale
// with a signed 32-bit mantissa and a scale of 0 to 9 places.
//
// Arithmetic keeps results exact where they fit and reduces precision in
// fixed ways where they do not. The range of every operation is
// +-2147483647: no result has the mantissa -2^31 (a sum of exactly -2^31 is
// the negative overflow), and an operand built with it is taken as the exact
// number it stands for. No operation returns a status: a result that cannot
// be represented becomes the overflow value (mantissa 2147483647 at scale 0;
// -2147483647 for a negative overflow in addition) and the process-wide
// overflow handler is called with 9 (overflow or invalid scale) or 8
// (division by zero). Without a handler the overflow value is the only sign;
// used as an operand it is an ordinary number.
//
// Every operation with an out number leaves its result there; out may be
// this number or an operand.
#include <cstdint>

#include "foundation/RootObject.h"

// Receives 9 (overflow, invalid scale) or 8 (division by zero).
typedef void (*DecimalOverflowHandler)(int32_t code);

class FixedDecimal : public RootObject {
public:
  static constexpr int32_t kOverflowMantissa = 2147483647;
  static constexpr uint16_t kMaxScale = 9;
  static constexpr int32_t kOverflowCode = 9;
  static constexpr int32_t kDivideByZeroCode = 8;

  explicit FixedDecimal(int32_t mantissa = 0, uint16_t scale = 0) { Set(mantissa, scale); }
  FixedDecimal(const FixedDecimal& other) : RootObject(other) { Set(other.mantissa_, other.scale_); }
  FixedDecimal& operator=(const FixedDecimal& other) {
    Assign(other);
    return *this;
  }

  // Stores both; a scale above 9 gives the overflow value and handler 9.
  void Set(int32_t mantissa, uint16_t scale);
  // Relabels the mantissa with a new scale (the value changes by a power of
  // ten); above 9: the overflow value and handler 9.
  void SetScale(uint16_t scale);
  void SetMantissa(int32_t mantissa) { mantissa_ = mantissa; }
  void Assign(const FixedDecimal& other) {
    mantissa_ = other.mantissa_;
    scale_ = other.scale_;
  }
  int32_t Mantissa() const { return mantissa_; }
  uint16_t Scale() const { return scale_; }
  // The mantissa multiplied by 0.1 once per place.
  double ToDouble() const;
  bool IsOverflow() const { return mantissa_ == kOverflowMantissa && scale_ == 0; }

  static void SetOverflowHandler(DecimalOverflowHandler handler);
  static DecimalOverflowHandler OverflowHandler();

  // Keeps every place of the finer operand when the sum fits; otherwise as
  // many places as fit, the exact sum rounded half away from zero.
  void Add(const FixedDecimal& b, FixedDecimal& out) const;
  void Subtract(const FixedDecimal& b, FixedDecimal& out) const;
  // Places add up; digits that do not fit in 31 bits or past 9 places are
  // truncated.
  void Multiply(const FixedDecimal& b, FixedDecimal& out) const;
  // At most nine significant digits, truncated. 8 for b = 0; 9 when the
  // quotient passes 999999999 at scale 0.
  void Divide(const FixedDecimal& b, FixedDecimal& out) const;
  // a - q * b, q = a / b cut to a whole number toward zero.
  void Remainder(const FixedDecimal& b, FixedDecimal& out) const;

  // Change this number to the given places and copy it to out: toward plus
  // infinity, toward minus infinity, half away from zero. More places
  // multiply the mantissa (overflow value and 9 when it does not fit, or
  // when the places pass 9).
  void RoundUp(FixedDecimal& out, uint16_t places);
  void RoundDown(FixedDecimal& out, uint16_t places);
  void RoundNearest(FixedDecimal& out, uint16_t places);
  // Direction words of the reporting roundings.
  enum : uint16_t { kExact = 0, kBelow = 1, kAbove = 2 };
  // out = this rounded half away from zero to fewer places, with whether out
  // is below (1) or above (2) the exact value, or equal (0); this number is
  // unchanged. At the same or more places out is a copy and the direction 0.
  void RoundReport(FixedDecimal& out, uint16_t* direction, uint16_t places) const;
  // The mantissa this number would have at the given places (rounded as
  // RoundReport); more places: direction 0, or 2147483647 and handler 9
  // when it would not fit.
  int32_t MantissaAt(uint16_t places, uint16_t* direction) const;
  // mantissa * 10 + digit at one more place; false (nothing changes) when
  // |mantissa| > 214748364, the result would change sign or overflow, or
  // the scale is already 9.
  bool AppendDigit(int32_t digit);
  void Abs(FixedDecimal& out) const;
  // The middle of the band of width |w| (whole) that holds |a|, at a's
  // scale (rounded up); negative for a negative a; 0 for w = 0.
  void BracketMidpoint(FixedDecimal& out, const FixedDecimal& width) const;
  // The position-th decimal digit of the mantissa from its last (1), signed
  // like the mantissa, at scale 0; 10 gives mantissa / 10^9; others 0.
  void Digit(FixedDecimal& out, uint16_t position) const;
  // a / b clamped to 0..1.
  void Ratio(const FixedDecimal& b, FixedDecimal& out) const;

  // Exact orderings of the two values (no overflow is reported).
  bool operator<(const FixedDecimal& b) const { return CompareValue(b) < 0; }
  bool operator>(const FixedDecimal& b) const { return CompareValue(b) > 0; }
  bool operator<=(const FixedDecimal& b) const { return CompareValue(b) <= 0; }
  bool operator>=(const FixedDecimal& b) const { return CompareValue(b) >= 0; }
  bool operator==(const FixedDecimal& b) const { return CompareValue(b) == 0; }
  bool operator!=(const FixedDecimal& b) const { return CompareValue(b) != 0; }
  // -1, 0 or 1.
  int CompareValue(const FixedDecimal& b) const;

  // The whole part, truncated toward zero.
  int32_t WholePart() const;

private:
  enum class RoundMode { kUp, kDown, kNearest };
  void Round(RoundMode mode, FixedDecimal& out, uint16_t places);
  static void AddExact(int64_t fine, uint16_t fineScale, int64_t coarse, uint16_t coarseScale,
                       FixedDecimal& out);
  void SetOverflow(int32_t mantissa, int32_t code);

  int32_t mantissa_;
  uint16_t scale_;
};
