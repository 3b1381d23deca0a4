/*
 * Does exact decimal arithmetic on whole numbers: a value is a 96-bit magnitude in three words, a
 * sign and a count of decimals. Work that could outgrow 96 bits loads the magnitude into the
 * 256-bit Wide, calculates there, checks Fits96 and then stores the result back with To. Zero must
 * keep the sign +1, because the comparisons look at signs before magnitudes; Normalise restores
 * that after a calculation. Comparisons, sums, products and quotients test the error flag before
 * they look at the numbers.
 */
#include "finmsg/core/DecimalAmount.h"

#include <cstring>

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/FmMemory.h"

namespace {
// Unsigned 256-bit working number, least significant word first.
struct Wide {
  static constexpr int kWords = 8;
  uint32_t w[kWords] = {};

  static Wide From(const uint32_t mag[3]) {
    Wide x;
    x.w[0] = mag[0];
    x.w[1] = mag[1];
    x.w[2] = mag[2];
    return x;
  }
  bool Fits96() const {
    for (int i = 3; i < kWords; ++i)
      if (w[i]) return false;
    return true;
  }
  bool IsZero() const {
    for (uint32_t v : w)
      if (v) return false;
    return true;
  }
  // Keeps just the low three words, so a number that may have grown must pass Fits96 first.
  void To(uint32_t mag[3]) const {
    mag[0] = w[0];
    mag[1] = w[1];
    mag[2] = w[2];
  }
  // this = this * m + add; false when it overflows 256 bits.
  bool MulAdd(uint32_t m, uint32_t add) {
    uint64_t carry = add;
    for (uint32_t& v : w) {
      // The largest value here is (2^32 - 1)^2 + (2^32 - 1) = 2^64 - 2^32, so t cannot overflow.
      uint64_t t = uint64_t(v) * m + carry;
      v = uint32_t(t);
      carry = t >> 32;
    }
    return carry == 0;
  }
  // this /= d; the remainder.
  uint32_t DivSmall(uint32_t d) {
    uint64_t rem = 0;
    // Long division from the top word down. rem stays below d, so each partial quotient fits 32
    // bits; d must not be 0.
    for (int i = kWords - 1; i >= 0; --i) {
      uint64_t cur = (rem << 32) | w[i];
      w[i] = uint32_t(cur / d);
      rem = cur % d;
    }
    return uint32_t(rem);
  }
  bool Add(const Wide& o) {
    uint64_t carry = 0;
    for (int i = 0; i < kWords; ++i) {
      uint64_t t = uint64_t(w[i]) + o.w[i] + carry;
      w[i] = uint32_t(t);
      carry = t >> 32;
    }
    return carry == 0;
  }
  // this -= o, for this >= o.
  void Sub(const Wide& o) {
    int64_t borrow = 0;
    for (int i = 0; i < kWords; ++i) {
      int64_t t = int64_t(w[i]) - o.w[i] - borrow;
      // A negative difference borrows 2^32 from the next word: 0 - 1 stores 0xFFFFFFFF and leaves
      // a borrow of 1.
      borrow = t < 0;
      w[i] = uint32_t(t + (borrow ? (int64_t(1) << 32) : 0));
    }
  }
  int Cmp(const Wide& o) const {
    for (int i = kWords - 1; i >= 0; --i)
      if (w[i] != o.w[i]) return w[i] < o.w[i] ? -1 : 1;
    return 0;
  }
  bool Bit(int n) const { return (w[n / 32] >> (n % 32)) & 1; }
  void Shl1() {
    // Runs from the top word down so that each word takes the old high bit of the word below it.
    for (int i = kWords - 1; i > 0; --i) w[i] = (w[i] << 1) | (w[i - 1] >> 31);
    w[0] <<= 1;
  }
  // Multiplies by 10^n; false on overflow of 256 bits.
  bool MulPow10(uint32_t n) {
    // Zero stays zero for every n, so it needs no rounds even for a very large scale difference.
    if (IsZero()) return true;
    for (uint32_t i = 0; i < n; ++i)
      if (!MulAdd(10, 0)) return false;
    return true;
  }
};

// Schoolbook multiplication of the low three words of each factor; higher words are ignored. The
// result has at most 192 bits, so it needs no overflow report.
Wide Product(const Wide& a, const Wide& b) {
  Wide r;
  for (int i = 0; i < 3; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < 3; ++j) {
      uint64_t t = uint64_t(a.w[i]) * b.w[j] + r.w[i + j] + carry;
      r.w[i + j] = uint32_t(t);
      carry = t >> 32;
    }
    // No earlier row has reached this word, so the carry is stored, not added.
    r.w[i + 3] = uint32_t(carry);
  }
  return r;
}

// Restoring division over all 256 bits.
Wide Quotient(const Wide& n, const Wide& d) {
  // Brings down one bit of n at a time into the remainder r and subtracts d where it fits. For 7 /
  // 2 the last three steps leave r = 1, 1, 1 and q = 0, 1, 3. d must not be zero; Divide rules
  // that out beforehand.
  Wide q, r;
  for (int bit = Wide::kWords * 32 - 1; bit >= 0; --bit) {
    r.Shl1();
    if (n.Bit(bit)) r.w[0] |= 1;
    q.Shl1();
    if (r.Cmp(d) >= 0) {
      r.Sub(d);
      q.w[0] |= 1;
    }
  }
  return q;
}

// Largest scale difference that alignment takes on: 10^48 times a 96-bit
// magnitude still fits 256 bits.
constexpr uint32_t kMaxAlign = 48;
}  // namespace

DecimalAmount::DecimalAmount(int32_t value, uint16_t scale) {
  SetInt(value);
  // Must follow SetInt, which resets the scale to 0.
  scale_ = scale;
}

DecimalAmount::DecimalAmount(const char* text) { Parse(text); }

DecimalAmount::DecimalAmount(const DecimalAmount& other) { Assign(other); }

DecimalAmount& DecimalAmount::operator=(const DecimalAmount& other) {
  if (this != &other) Assign(other);
  return *this;
}

DecimalAmount::~DecimalAmount() { FmFree(text_); }

DecimalAmount DecimalAmount::ErrorValue() {
  DecimalAmount e;
  e.SetError();
  return e;
}

void DecimalAmount::Normalise() {
  if (mag_[0] == 0 && mag_[1] == 0 && mag_[2] == 0) sign_ = 1;
}

void DecimalAmount::SetError() {
  mag_[0] = mag_[1] = mag_[2] = 0;
  sign_ = 1;
  error_ = true;
}

DecimalAmount& DecimalAmount::Parse(const char* text) {
  mag_[0] = mag_[1] = mag_[2] = 0;
  sign_ = 1;
  scale_ = 0;
  error_ = false;
  if (!text) return *this;
  // The common form, a sign, up to nine digits and one point, read directly;
  // anything else (and every text to be logged) takes the general way below.
  {
    const char* c = text;
    const bool negative = *c == '-';
    c += negative;
    const char* point = nullptr;
    uint32_t value = 0, digits = 0;
    for (;; ++c) {
      // The unsigned subtraction wraps for characters below '0', so the one test d <= 9 rejects
      // everything that is not a digit.
      const uint32_t d = uint32_t(static_cast<unsigned char>(*c)) - '0';
      if (d <= 9) {
        // Nine digits reach at most 999999999, which fits 32 bits; a tenth sends the text to the
        // general way.
        if (++digits > 9) break;
        value = value * 10 + d;
      } else if (*c == '.' && !point) {
        point = c;
      } else {
        break;
      }
    }
    // Only a text read to its end counts here: "12.50" gives 1250 with scale 5 - 2 - 1 = 2.
    // Otherwise value is dropped and the text is read again from its start.
    if (*c == 0) {
      mag_[0] = value;
      sign_ = negative && value ? -1 : 1;
      scale_ = point ? uint16_t(c - point - 1) : 0;
      return *this;
    }
  }
  size_t len = std::strlen(text);
  bool noted = false, overflow = false;
  // Up to 19 digits are gathered in 64 bits, where they cannot overflow.
  size_t digits = 0;
  // The count stops at 20, which is enough to know that 64 bits may not do; leading zeros count
  // too.
  for (size_t i = 0; i < len && digits <= 19; ++i) digits += text[i] >= '0' && text[i] <= '9';
  const bool narrow = digits <= 19;
  uint64_t small = 0;
  Wide m;
  for (size_t i = 0; i < len; ++i) {
    char c = text[i];
    bool bad = false;
    if (c >= '0' && c <= '9') {
      // Once a digit has pushed the magnitude past 96 bits, later digits are passed over, but the
      // loop runs on because a later point still sets the scale.
      if (narrow)
        small = small * 10 + uint32_t(c - '0');
      else if (!overflow && (!m.MulAdd(10, uint32_t(c - '0')) || !m.Fits96()))
        overflow = bad = true;
    } else if (c == '-') {
      sign_ = -1;
      bad = i != 0;
    } else if (c == '.') {
      size_t after = len - i - 1;
      scale_ = uint16_t(after > 0xFFFF ? 0xFFFF : after);
    } else {
      bad = true;
    }
    if (bad && !noted) {
      noted = true;
      DiagnosticLog::Instance().Add(kDiagBadValue, text, "", 371, nullptr);
    }
  }
  if (overflow) {
    uint16_t scale = scale_;
    SetError();
    scale_ = scale;
    return *this;
  }
  if (narrow) {
    m.w[0] = uint32_t(small);
    m.w[1] = uint32_t(small >> 32);
  }
  m.To(mag_);
  Normalise();
  return *this;
}

void DecimalAmount::SetInt(int32_t value) {
  // Negating in unsigned arithmetic also works for the lowest int32_t, whose magnitude 2147483648
  // has no positive int32_t.
  mag_[0] = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
  mag_[1] = mag_[2] = 0;
  sign_ = value < 0 ? -1 : 1;
  scale_ = 0;
  error_ = false;
}

// The text buffer is left alone: each object owns its own and frees it in the destructor, so a
// copied pointer would be freed twice.
void DecimalAmount::Assign(const DecimalAmount& other) {
  std::memcpy(mag_, other.mag_, sizeof mag_);
  sign_ = other.sign_;
  scale_ = other.scale_;
  error_ = other.error_;
}

int DecimalAmount::CompareMagnitudes(const DecimalAmount& other) const {
  Wide a = Wide::From(mag_), b = Wide::From(other.mag_);
  if (scale_ < other.scale_) {
    uint32_t diff = other.scale_ - scale_;
    // A nonzero magnitude times 10^49 or more exceeds any 96-bit number, so the order is known
    // without multiplying.
    if (!a.IsZero() && diff > kMaxAlign) return 1;
    a.MulPow10(diff);
  } else if (other.scale_ < scale_) {
    uint32_t diff = scale_ - other.scale_;
    if (!b.IsZero() && diff > kMaxAlign) return -1;
    b.MulPow10(diff);
  }
  return a.Cmp(b);
}

uint16_t DecimalAmount::Equals(const DecimalAmount& other) const {
  if (error_ || other.error_) return 0;
  return sign_ == other.sign_ && CompareMagnitudes(other) == 0;
}

uint16_t DecimalAmount::NotEquals(const DecimalAmount& other) const { return !Equals(other); }

uint16_t DecimalAmount::Greater(const DecimalAmount& other) const {
  if (error_ || other.error_) return 0;
  // With different signs the positive value is greater; zero counts as positive, so it is above
  // every negative value.
  if (sign_ != other.sign_) return sign_ == 1;
  int order = CompareMagnitudes(other);
  return sign_ == 1 ? order > 0 : order < 0;
}

uint16_t DecimalAmount::GreaterOrEqual(const DecimalAmount& other) const {
  return Greater(other) || Equals(other);
}

uint16_t DecimalAmount::Less(const DecimalAmount& other) const {
  if (error_ || other.error_) return 0;
  // The error test above is needed because GreaterOrEqual answers 0 for errors, which this
  // negation would turn into 1.
  return !GreaterOrEqual(other);
}

uint16_t DecimalAmount::LessOrEqual(const DecimalAmount& other) const {
  return Less(other) || Equals(other);
}

void DecimalAmount::ShiftLeft(uint16_t bits) {
  if (error_) return;
  // Only the magnitude moves and the scale stays: 1.5 shifted by 1 goes from 15 to 30, that is
  // 3.0. After 96 rounds no bit is left, so larger counts stop there.
  for (uint16_t i = 0; i < bits && i < 96; ++i) {
    mag_[2] = (mag_[2] << 1) | (mag_[1] >> 31);
    mag_[1] = (mag_[1] << 1) | (mag_[0] >> 31);
    mag_[0] <<= 1;
  }
  if (bits >= 96) mag_[0] = mag_[1] = mag_[2] = 0;
  Normalise();
}

void DecimalAmount::ShiftRight(uint16_t bits) {
  if (error_) return;
  for (uint16_t i = 0; i < bits && i < 96; ++i) {
    mag_[0] = (mag_[0] >> 1) | (mag_[1] << 31);
    mag_[1] = (mag_[1] >> 1) | (mag_[2] << 31);
    mag_[2] >>= 1;
  }
  Normalise();
}

void DecimalAmount::AddAssign(const DecimalAmount& other) {
  if (error_ || other.error_) return SetError();
  Wide b = Wide::From(other.mag_);
  if (other.scale_ < scale_) {
    // Brings other to this scale: 1.25 += 0.5 turns 5 into 50 and gives 175, that is 1.75. An
    // operand that outgrows 96 bits on the way is an error.
    if (!b.MulPow10(scale_ - other.scale_) || !b.Fits96()) return SetError();
  } else {
    // Drops other's extra decimals before adding: 0.5 += 1.25 cuts 125 to 12 and gives 17, that is
    // 1.7.
    for (uint32_t i = 0; i < uint32_t(other.scale_ - scale_) && !b.IsZero(); ++i) b.DivSmall(10);
  }
  Wide a = Wide::From(mag_);
  if (sign_ == other.sign_ || b.IsZero()) {
    if (!a.Add(b) || !a.Fits96()) return SetError();
  } else if (a.Cmp(b) >= 0) {
    a.Sub(b);
  } else {
    // Wide has no sign, so the smaller magnitude is taken from the larger, whose sign the result
    // gets.
    b.Sub(a);
    a = b;
    sign_ = other.sign_;
  }
  a.To(mag_);
  Normalise();
}

void DecimalAmount::SubtractAssign(const DecimalAmount& other) {
  DecimalAmount negated(other);
  // This may give a zero the sign -1 for a moment; AddAssign copes, as it tests b for zero and
  // normalises its result.
  negated.sign_ = other.sign_ == -1 ? 1 : -1;
  AddAssign(negated);
}

DecimalAmount DecimalAmount::Add(const DecimalAmount& other) const {
  DecimalAmount r(*this);
  r.AddAssign(other);
  return r;
}

DecimalAmount DecimalAmount::Subtract(const DecimalAmount& other) const {
  DecimalAmount r(*this);
  r.SubtractAssign(other);
  return r;
}

DecimalAmount DecimalAmount::Multiply(const DecimalAmount& other) const {
  if (error_ || other.error_) return ErrorValue();
  Wide p = Product(Wide::From(mag_), Wide::From(other.mag_));
  uint32_t scale = uint32_t(scale_) + other.scale_;
  // 1.5 * 0.25 is 15 * 25 = 375 with scale 1 + 2 = 3, that is 0.375. The sum of scales must still
  // fit 16 bits.
  if (!p.Fits96() || scale > 0xFFFF) return ErrorValue();
  DecimalAmount r;
  p.To(r.mag_);
  r.sign_ = (sign_ == 1) == (other.sign_ == 1) ? 1 : -1;
  r.scale_ = uint16_t(scale);
  r.Normalise();
  return r;
}

DecimalAmount DecimalAmount::Divide(const DecimalAmount& other) const {
  if (error_ || other.error_ || other.IsZero()) return ErrorValue();
  Wide n = Wide::From(mag_);
  if (scale_ < other.scale_) {
    uint32_t diff = other.scale_ - scale_;
    if (!n.IsZero() && diff > kMaxAlign) return ErrorValue();
    // Scales the dividend up when the divisor has more decimals: 6 / 0.25 becomes 600 / 25 = 24
    // with scale 0. With fewer, the difference stays as the result's scale: 1.00 / 3 is 100 / 3 =
    // 33 with scale 2, that is 0.33.
    n.MulPow10(diff);
  }
  Wide q = Quotient(n, Wide::From(other.mag_));
  if (!q.Fits96()) return ErrorValue();
  DecimalAmount r;
  q.To(r.mag_);
  r.sign_ = (sign_ == 1) == (other.sign_ == 1) ? 1 : -1;
  r.scale_ = scale_ > other.scale_ ? uint16_t(scale_ - other.scale_) : 0;
  r.Normalise();
  return r;
}

DecimalAmount DecimalAmount::Abs() const {
  DecimalAmount r(*this);
  r.sign_ = 1;
  return r;
}

const char* DecimalAmount::Text() const {
  if (error_ || scale_ > kMaxTextScale) return nullptr;
  // 28 digits from the 96-bit magnitude, dividing only its words still in
  // use, a half word at a time so every division is 32-bit.
  uint32_t m[3] = {mag_[0], mag_[1], mag_[2]};
  int top = 2;
  while (top >= 0 && m[top] == 0) --top;
  char digits[28];
  if (top <= 0) {
    // A magnitude of one word: its digits behind zeros.
    std::memset(digits, '0', sizeof digits);
    for (uint32_t v = m[0], i = 27; v; v /= 10, --i) digits[i] = char('0' + v % 10);
    top = -1;
  } else {
    for (int i = 27; i >= 0; --i) {
      uint32_t rem = 0;
      if (top == 0) {
        rem = m[0] % 10;
        m[0] /= 10;
      } else {
        for (int k = top; k >= 0; --k) {
          // rem is below 10, so hi is below 655360 and qh fits the upper half word again.
          const uint32_t hi = rem << 16 | m[k] >> 16, qh = hi / 10;
          const uint32_t lo = (hi % 10) << 16 | (m[k] & 0xFFFF), ql = lo / 10;
          rem = lo % 10;
          m[k] = qh << 16 | ql;
        }
      }
      digits[i] = char('0' + rem);
      while (top >= 0 && m[top] == 0) --top;
    }
  }
  // All 28 digits are taken and something is left over, so the number is too long for the fixed
  // width.
  if (top >= 0) return nullptr;  // 10^28 or more
  if (!text_) text_ = static_cast<char*>(FmAlloc(31));
  if (!text_) return nullptr;
  text_[0] = sign_ == 1 ? '+' : '-';
  // The digits with the point at 29 - scale (1 to 29).
  const int point = 29 - scale_;
  // With scale 2 the point is at 27: 26 digits go before it and 2 after it, up to position 29.
  std::memcpy(text_ + 1, digits, size_t(point - 1));
  text_[point] = '.';
  std::memcpy(text_ + point + 1, digits + (point - 1), size_t(29 - point));
  text_[30] = 0;
  return text_;
}

void DecimalAmount::SetScale(uint16_t scale) {
  if (error_) return;
  Wide m = Wide::From(mag_);
  if (scale > scale_) {
    // Zero can take any scale; any other magnitude must still fit 96 bits after the
    // multiplication.
    if (!m.IsZero() && (uint32_t(scale - scale_) > kMaxAlign || !m.MulPow10(scale - scale_) ||
                        !m.Fits96())) {
      SetError();
      scale_ = scale;
      return;
    }
  } else {
    for (uint32_t i = 0; i < uint32_t(scale_ - scale) && !m.IsZero(); ++i) m.DivSmall(10);
  }
  m.To(mag_);
  scale_ = scale;
  Normalise();
}

uint16_t DecimalAmount::FitsInt31() const {
  // Looks at the magnitude alone, without sign or scale, so -2147483648 does not fit.
  return !error_ && mag_[2] == 0 && mag_[1] == 0 && mag_[0] < 0x80000000u;
}

uint16_t DecimalAmount::FitsUInt32() const { return !error_ && mag_[2] == 0 && mag_[1] == 0; }

int32_t DecimalAmount::ToInt() const {
  // The scale is not applied: 12.50 gives 1250. An error value gives 0, since SetError clears the
  // magnitude.
  uint32_t v = sign_ == -1 ? 0u - mag_[0] : mag_[0];
  return int32_t(v);
}
