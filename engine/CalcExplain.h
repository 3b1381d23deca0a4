#pragma once
// How a calculated field's amount is worked out, as a preparer reads it:
//   "Line 3 = line 1c - line 2 = 120,000 - 45,000 = 75,000"
// The rule's formula is rebuilt from its program: loads name their lines
// (a line of another form adds the form's title), constants and the four
// operations, negation, and sum/min/max/abs/round as functions. A rule with
// comparisons, conditions or allocations is told by its label instead:
//   "Line 2 = Income tax, flat 21% = 15,750"
// Portable.
#include <cstdint>
#include <string>

#include "engine/FormEngine.h"

// Empty when the field has no calc rule (or the instance no calculations).
std::string ExplainCalculation(FormEngine& engine, const EngineHost& host, InstanceId id, uint16_t field,
                               uint16_t sub);
