#pragma once
// Result words of the program's operations. 0 is success; every other value is
// a failure unless an operation documents it as an answer (a position, a count).
#include <cstdint>

typedef uint16_t StatusCode;

enum : StatusCode {
  kStatusOk = 0,
  kStatusBadDate = 1,        // invalid calendar date or unreadable date text
  kStatusNoMemory = 3,       // an allocation failed
  kStatusBadIndex = 5,       // index past the end, or an end before the start
  kStatusDivideByZero = 8,   // decimal division by zero (overflow handler)
  kStatusOverflow = 9,       // decimal overflow (overflow handler)
  kStatusTextCut = 10,       // text cut to the room there is
  kStatusNullItem = 118,     // a null item met inside a pointer array
  kStatusGeneralFailure = 10250,
  kStatusNotFound = 0xFFFF,  // "not found" as a 16-bit position
};
