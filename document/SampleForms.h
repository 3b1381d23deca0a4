#pragma once
// A small sample return library for tests, fuzzing and benchmarks: a main
// form with an exclusive and a counting option group, a fixed repeat group
// and an engine field; a numbered schedule with a variable group; a child
// form; a form kept outside the document file; an unnumbered form; a form of
// instance class 2; and a second library.
#include <cstdint>

#include "document/FormShape.h"

// Field numbers of MAIN.
enum : uint16_t {
  kName = 1, kL1A = 2, kL1C = 3,
  kOptHead = 4, kOpt1 = 5, kOpt2 = 6, kOpt3 = 7, kOpt4 = 8,
  kCntHead = 9, kCnt1 = 10, kCnt2 = 11, kCnt3 = 12,
  kRow10 = 13, kRow11 = 14,
  kDate = 15,
};
// Field numbers of SCHED: a single field, then a variable group of two columns.
enum : uint16_t { kSchedTitle = 1, kSchedAmount = 2, kSchedNote = 3 };
enum : uint16_t { kIdsSsn = 1, kIdsEin = 2, kIdsRequired = 3, kIdsYear = 4, kIdsRate = 5 };

// fileFlag: the flag that keeps the forms in the document file (16), or 0.
MemoryCatalog* MakeSampleCatalog(uint32_t fileFlag);
