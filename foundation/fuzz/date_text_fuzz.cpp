// Parses arbitrary date texts under arbitrary flags: a parse never reads
// past the text, and a success leaves a valid date whose day number gives
// the same date back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/JulianDate.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint16_t flags = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  JulianDate::SetDefaultYear(1999);
  JulianDate date;
  Check(date.SetDate(6, 15, 2001) == kStatusOk);
  uint32_t before = date.DayNumber();
  const char* end = nullptr;
  StatusCode status = date.Parse(text.c_str(), flags, &end);
  Check(end >= text.c_str() && end <= text.c_str() + text.size());
  if (status != kStatusOk) {
    Check(status == kStatusBadDate && date.DayNumber() == before && end == text.c_str());
    return 0;
  }
  uint16_t month, day, year;
  date.GetParts(&month, &day, &year);
  Check(IsValidDate(month, day, year) && year >= 100);
  JulianDate again(date.DayNumber());
  uint16_t m2, d2, y2;
  again.GetParts(&m2, &d2, &y2);
  Check(m2 == month && d2 == day && y2 == year);
  return 0;
}
