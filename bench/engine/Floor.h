#pragma once
// The benchmark's floor: the library's rules as compiled C++ over plain
// arrays, with the engine's arithmetic. Floor.cpp (generated) holds one
// function per form; each works out every rule of one instance in rank order
// and stores the results that differ.
#include <cstddef>
#include <cstdint>
#include <vector>

struct FloorValue {
  int64_t v = 0;
  uint8_t scale = 0;
  bool set = false;
};

// One return: each form's instances (field-indexed values, index 0 unused).
struct FloorReturn {
  std::vector<std::vector<std::vector<FloorValue>>> byForm;
  std::vector<FloorValue>* main = nullptr;
  const FloorValue* Main() const { return main->data(); }
  FloorValue SumAll(size_t form, size_t field) const {
    FloorValue r{0, 0, false};
    for (const auto& in : byForm[form]) {
      const FloorValue& x = in[field];
      if (!x.set) continue;
      if (__builtin_add_overflow(r.v, x.v, &r.v)) return FloorValue{};
      r.set = true;
    }
    return r;
  }
};

namespace floor_rules {
constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
constexpr int64_t kCap = 10000000000000LL;

inline int64_t DivRound(int64_t n, int64_t d) {
  int64_t q = n / d, r = n % d;
  if (r != 0) {
    const uint64_t ar = r < 0 ? 0 - static_cast<uint64_t>(r) : static_cast<uint64_t>(r);
    const uint64_t ad = d < 0 ? 0 - static_cast<uint64_t>(d) : static_cast<uint64_t>(d);
    if (ar >= ad - ar) q += ((n < 0) != (d < 0)) ? -1 : 1;
  }
  return q;
}
inline bool Align(FloorValue& a, FloorValue& b) {
  const uint8_t s = a.scale > b.scale ? a.scale : b.scale;
  if (__builtin_mul_overflow(a.v, kPow10[s - a.scale], &a.v) || __builtin_mul_overflow(b.v, kPow10[s - b.scale], &b.v))
    return false;
  a.scale = b.scale = s;
  return true;
}
inline FloorValue Scaled(FloorValue x, uint8_t scale) { x.scale = scale; return x; }
inline FloorValue Add(FloorValue a, FloorValue b) {
  if (!a.set && !b.set) return FloorValue{};
  if (!a.set) a = FloorValue{0, b.scale, true};
  if (!b.set) b = FloorValue{0, a.scale, true};
  if (!Align(a, b) || __builtin_add_overflow(a.v, b.v, &a.v)) return FloorValue{};
  return a;
}
inline FloorValue Sub(FloorValue a, FloorValue b) {
  if (!a.set && !b.set) return FloorValue{};
  if (!a.set) a = FloorValue{0, b.scale, true};
  if (!b.set) b = FloorValue{0, a.scale, true};
  if (!Align(a, b) || __builtin_sub_overflow(a.v, b.v, &a.v)) return FloorValue{};
  return a;
}
inline FloorValue Mul(FloorValue a, FloorValue b) {
  if (!a.set || !b.set) return FloorValue{};
  int64_t r;
  if (__builtin_mul_overflow(a.v, b.v, &r)) return FloorValue{};
  const uint8_t keep = a.scale > b.scale ? a.scale : b.scale;
  return FloorValue{DivRound(r, kPow10[a.scale + b.scale - keep]), keep, true};
}
inline FloorValue Round(FloorValue a) {
  if (a.set) { a.v = DivRound(a.v, kPow10[a.scale]); a.scale = 0; }
  return a;
}
inline FloorValue Max(FloorValue a, FloorValue b) {
  if (!b.set) return a;
  if (!a.set) return b;
  if (!Align(a, b)) return FloorValue{};
  return b.v > a.v ? b : a;
}
inline FloorValue Min(FloorValue a, FloorValue b) {
  if (!b.set) return a;
  if (!a.set) return b;
  if (!Align(a, b)) return FloorValue{};
  return b.v < a.v ? b : a;
}
// Stores the result at the field's scale when it differs; answers 1 then.
inline uint32_t Store(FloorValue& slot, FloorValue r, uint8_t scale) {
  if (r.set) {
    if (r.scale > scale) r.v = DivRound(r.v, kPow10[r.scale - scale]);
    else if (__builtin_mul_overflow(r.v, kPow10[scale - r.scale], &r.v)) r = FloorValue{};
    if (r.v > kCap || r.v < -kCap) r = FloorValue{};
    r.scale = scale;
  }
  if (slot.set == r.set && (!r.set || slot.v == r.v)) return 0;
  slot = FloorValue{r.v, scale, r.set};
  return 1;
}
}  // namespace floor_rules

using FloorFormFn = uint32_t (*)(FloorValue* in, const FloorReturn& ret);
extern const FloorFormFn kFloorForms[];
extern const size_t kFloorFormCount;
