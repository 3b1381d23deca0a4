#include "foundation/FixedDecimal.h"

#include <cstdlib>

namespace {
DecimalOverflowHandler g_handler = nullptr;

constexpr int64_t kPow10[] = {1,         10,         100,         1000,        10000,
                              100000,    1000000,    10000000,    100000000,   1000000000,
                              10000000000LL};

bool Fits32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

void Report(int32_t code) {
  if (g_handler) g_handler(code);
}

int32_t Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

void FixedDecimal::SetOverflowHandler(DecimalOverflowHandler handler) { g_handler = handler; }
DecimalOverflowHandler FixedDecimal::OverflowHandler() { return g_handler; }

void FixedDecimal::SetOverflow(int32_t mantissa, int32_t code) {
  mantissa_ = mantissa;
  scale_ = 0;
  Report(code);
}

void FixedDecimal::Set(int32_t mantissa, uint16_t scale) {
  if (scale > kMaxScale) {
    SetOverflow(kOverflowMantissa, kOverflowCode);
    return;
  }
  mantissa_ = mantissa;
  scale_ = scale;
}

void FixedDecimal::SetScale(uint16_t scale) { Set(mantissa_, scale); }

double FixedDecimal::ToDouble() const {
  double v = mantissa_;
  for (uint16_t i = 0; i < scale_; ++i) v *= 0.1;
  return v;
}

// The sum of fine / 10^fineScale and coarse / 10^coarseScale (fineScale >=
// coarseScale; mantissas of up to 2^31 in magnitude, so that -(-2^31) is
// exact): every place of the finer operand when the sum fits, else the exact
// sum rounded half away from zero at the most places at which it fits in
// +-2147483647; none fitting is the overflow of the sum's sign.
void FixedDecimal::AddExact(int64_t fine, uint16_t fineScale, int64_t coarse, uint16_t coarseScale,
                            FixedDecimal& out) {
  int k = fineScale - coarseScale;
  int64_t exact = coarse * kPow10[k] + fine;  // at fineScale; |exact| < 2^62
  int64_t magnitude = exact < 0 ? -exact : exact;
  for (int drop = 0; drop <= k; ++drop) {
    int64_t unit = kPow10[drop];
    int64_t kept = magnitude / unit;
    if (2 * (magnitude % unit) >= unit) ++kept;
    if (kept <= kOverflowMantissa) {
      out.mantissa_ = static_cast<int32_t>(exact < 0 ? -kept : kept);
      out.scale_ = static_cast<uint16_t>(fineScale - drop);
      return;
    }
  }
  out.SetOverflow(exact < 0 ? -kOverflowMantissa : kOverflowMantissa, kOverflowCode);
}

void FixedDecimal::Add(const FixedDecimal& b, FixedDecimal& out) const {
  if (scale_ >= b.scale_) {
    AddExact(mantissa_, scale_, b.mantissa_, b.scale_, out);
  } else {
    AddExact(b.mantissa_, b.scale_, mantissa_, scale_, out);
  }
}

void FixedDecimal::Subtract(const FixedDecimal& b, FixedDecimal& out) const {
  int64_t negated = -static_cast<int64_t>(b.mantissa_);
  if (scale_ >= b.scale_) {
    AddExact(mantissa_, scale_, negated, b.scale_, out);
  } else {
    AddExact(negated, b.scale_, mantissa_, scale_, out);
  }
}

void FixedDecimal::Multiply(const FixedDecimal& b, FixedDecimal& out) const {
  bool negative = (mantissa_ < 0 && b.mantissa_ > 0) || (mantissa_ > 0 && b.mantissa_ < 0);
  uint64_t p = static_cast<uint64_t>(std::llabs(mantissa_)) *
               static_cast<uint64_t>(std::llabs(b.mantissa_));
  int places = scale_ + b.scale_;
  while ((p > 0x7FFFFFFFu && places > 0) || places > kMaxScale) {
    p /= 10;
    --places;
  }
  if (p > 0x7FFFFFFFu) {
    out.SetOverflow(kOverflowMantissa, kOverflowCode);
    return;
  }
  if (p == 0) {
    out.mantissa_ = 0;
    out.scale_ = 0;
    return;
  }
  out.mantissa_ = negative ? -static_cast<int32_t>(p) : static_cast<int32_t>(p);
  out.scale_ = static_cast<uint16_t>(places);
}

void FixedDecimal::Divide(const FixedDecimal& b, FixedDecimal& out) const {
  if (b.mantissa_ == 0) {
    out.SetOverflow(kOverflowMantissa, kDivideByZeroCode);
    return;
  }
  if (mantissa_ == 0) {
    out.mantissa_ = 0;
    out.scale_ = 0;
    return;
  }
  bool negative = (mantissa_ < 0) != (b.mantissa_ < 0);
  uint64_t n = static_cast<uint64_t>(std::llabs(mantissa_)) * kPow10[b.scale_];
  uint64_t d = static_cast<uint64_t>(std::llabs(b.mantissa_));
  int places = scale_;
  uint64_t quotient = n / d;
  uint64_t rest = n % d;
  while (quotient < 100000000u && places < kMaxScale) {
    ++places;
    rest *= 10;
    quotient = quotient * 10 + rest / d;
    rest %= d;
  }
  while (places > 0 && quotient > 999999999u) {
    quotient /= 10;
    --places;
  }
  if (quotient > 999999999u) {
    out.SetOverflow(kOverflowMantissa, kOverflowCode);
    return;
  }
  int32_t m = static_cast<int32_t>(quotient);
  out.mantissa_ = negative ? -m : m;
  out.scale_ = static_cast<uint16_t>(places);
}

void FixedDecimal::Remainder(const FixedDecimal& b, FixedDecimal& out) const {
  FixedDecimal q;
  Divide(b, q);
  if (q.mantissa_ < 0) {
    q.RoundUp(q, 0);
  } else {
    q.RoundDown(q, 0);
  }
  FixedDecimal product;
  q.Multiply(b, product);
  Subtract(product, out);
}

void FixedDecimal::Round(RoundMode mode, FixedDecimal& out, uint16_t places) {
  if (scale_ > places) {
    int64_t p = kPow10[scale_ - places];
    int64_t q = mantissa_ / p;
    int64_t r = mantissa_ % p;
    switch (mode) {
      case RoundMode::kUp:
        if (mantissa_ > 0 && r != 0) ++q;
        break;
      case RoundMode::kDown:
        if (mantissa_ < 0 && r != 0) --q;
        break;
      case RoundMode::kNearest:
        if (2 * std::llabs(r) >= p) q += Sign(mantissa_);
        break;
    }
    mantissa_ = static_cast<int32_t>(q);
    scale_ = places;
  } else if (scale_ < places) {
    int k = places - scale_;
    int64_t product = k > 9 ? 0 : static_cast<int64_t>(mantissa_) * kPow10[k];
    if (places > kMaxScale || product > kOverflowMantissa || product < -kOverflowMantissa) {
      SetOverflow(kOverflowMantissa, kOverflowCode);
    } else {
      mantissa_ = static_cast<int32_t>(product);
      scale_ = places;
    }
  }
  out.Assign(*this);
}

void FixedDecimal::RoundUp(FixedDecimal& out, uint16_t places) { Round(RoundMode::kUp, out, places); }
void FixedDecimal::RoundDown(FixedDecimal& out, uint16_t places) {
  Round(RoundMode::kDown, out, places);
}
void FixedDecimal::RoundNearest(FixedDecimal& out, uint16_t places) {
  Round(RoundMode::kNearest, out, places);
}

int32_t FixedDecimal::MantissaAt(uint16_t places, uint16_t* direction) const {
  uint16_t dir = kExact;
  int32_t result = mantissa_;
  if (places < scale_) {
    int64_t p = kPow10[scale_ - places];
    int64_t q = mantissa_ / p;
    int64_t r = mantissa_ % p;
    if (r > 0) {
      dir = kBelow;
      if (2 * r >= p) {
        ++q;
        dir = kAbove;
      }
    } else if (r < 0) {
      dir = kAbove;
      if (-2 * r >= p) {
        --q;
        dir = kBelow;
      }
    }
    result = static_cast<int32_t>(q);
  } else if (places > scale_) {
    int k = places - scale_;
    int64_t product = k > 9 ? 0 : static_cast<int64_t>(mantissa_) * kPow10[k];
    if (k > 9 || product > kOverflowMantissa || product < -kOverflowMantissa) {
      Report(kOverflowCode);
      result = kOverflowMantissa;
    } else {
      result = static_cast<int32_t>(product);
    }
  }
  if (direction) *direction = dir;
  return result;
}

void FixedDecimal::RoundReport(FixedDecimal& out, uint16_t* direction, uint16_t places) const {
  if (places >= scale_) {
    out.Assign(*this);
    if (direction) *direction = kExact;
    return;
  }
  int32_t m = MantissaAt(places, direction);
  out.mantissa_ = m;
  out.scale_ = places;
}

bool FixedDecimal::AppendDigit(int32_t digit) {
  if (scale_ >= kMaxScale || mantissa_ > 214748364 || mantissa_ < -214748364) return false;
  int64_t next = static_cast<int64_t>(mantissa_) * 10 + digit;
  if (!Fits32(next) || (mantissa_ != 0 && Sign(next) != 0 && Sign(next) != Sign(mantissa_))) {
    return false;
  }
  mantissa_ = static_cast<int32_t>(next);
  ++scale_;
  return true;
}

void FixedDecimal::Abs(FixedDecimal& out) const {
  if (mantissa_ == INT32_MIN) {
    out.SetOverflow(kOverflowMantissa, kOverflowCode);
    return;
  }
  out.mantissa_ = mantissa_ < 0 ? -mantissa_ : mantissa_;
  out.scale_ = scale_;
}

int32_t FixedDecimal::WholePart() const {
  return static_cast<int32_t>(mantissa_ / kPow10[scale_]);
}

void FixedDecimal::BracketMidpoint(FixedDecimal& out, const FixedDecimal& width) const {
  if (width.mantissa_ == 0) {
    out.Set(0, 0);
    return;
  }
  FixedDecimal w;
  width.Abs(w);
  w.RoundDown(w, 0);
  FixedDecimal a;
  Abs(a);
  FixedDecimal bands;
  a.Divide(w, bands);
  bands.RoundDown(bands, 0);
  FixedDecimal start;
  bands.Multiply(w, start);
  FixedDecimal half;
  w.Divide(FixedDecimal(2, 0), half);
  FixedDecimal m;
  start.Add(half, m);
  m.RoundUp(m, scale_);
  if (mantissa_ < 0) m.mantissa_ = -m.mantissa_;
  out.Assign(m);
}

void FixedDecimal::Digit(FixedDecimal& out, uint16_t position) const {
  int32_t d = 0;
  if (position >= 1 && position <= 9) {
    d = static_cast<int32_t>((mantissa_ / kPow10[position - 1]) % 10);
  } else if (position == 10) {
    d = static_cast<int32_t>(mantissa_ / kPow10[9]);
  }
  out.Set(d, 0);
}

void FixedDecimal::Ratio(const FixedDecimal& b, FixedDecimal& out) const {
  FixedDecimal q;
  Divide(b, q);
  if (q > FixedDecimal(1, 0)) {
    out.Set(1, 0);
  } else if (q.mantissa_ < 0) {
    out.Set(0, 0);
  } else {
    out.Assign(q);
  }
}

int FixedDecimal::CompareValue(const FixedDecimal& b) const {
  int scale = scale_ > b.scale_ ? scale_ : b.scale_;
  int64_t x = static_cast<int64_t>(mantissa_) * kPow10[scale - scale_];
  int64_t y = static_cast<int64_t>(b.mantissa_) * kPow10[scale - b.scale_];
  return x < y ? -1 : (x > y ? 1 : 0);
}
