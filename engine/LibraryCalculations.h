#pragma once
// The calculations a compiled form library carries (its type-6100 image), read
// from a loaded FormLibrary and checked against the library's own forms: each
// form's stored directory hash must match the field directory loaded now.
#include <cstdint>
#include <string>

#include "engine/calc/CalcCompiler.h"
#include "engine/calc/CalcProgram.h"

class FormDefinition;
class FormEngine;
class FormLibrary;

enum : StatusCode {
  kStatusCalcDirectoryHash = 582,  // a form changed since its program was compiled
  kStatusNoCalculations = 202,     // the library carries no calculations
};

// A form's field directory as the calculations see it (names and type codes
// in number order). Answers the lock's status when the directory cannot be read.
StatusCode ReadFormDirectory(FormDefinition& form, CalcFormEntry& out);

// Reads and verifies the library's calculation image (6100) and its
// declarations (6102 entries, 6103 transfers, 6104 reports, each optional).
// 202 when the library carries no image; 581 / 583 as ReadCalcLibrary and
// ReadCalcDeclarations answer, `out` then left empty. `why` names the fault.
StatusCode ReadLibraryCalculations(FormLibrary& library, CalcLibrary& out, std::string* why = nullptr);

// 582 when a program's form is missing from the library or its directory hash
// differs from the loaded definition's; 0 when every form matches.
StatusCode CheckLibraryHashes(FormLibrary& library, const CalcLibrary& calc, std::string* why = nullptr);

// Adds the field links of the linked library's forms (type 1500) to the
// calculations of the library they point into: each linking form becomes a
// form of `calc` (from calc.linkedFirst on, calc.linkedLibrary naming the
// library) whose linking number fields carry an implicit rule reading the
// linked field of copy 0 of its form in the linked return, a `calc` rule when
// bit 0 of the link's flags is set, else a `default`. Links to a form or field
// the calculations do not know, and links of text fields, are left out. The
// rules rank after every rule of the library. Answers 0 (a library without
// field links adds nothing), or the resource's status with `calc` unchanged.
StatusCode AddFieldLinks(FormLibrary& linked, CalcLibrary& calc, std::string* why = nullptr);

// Reads, verifies and checks the library's calculations and hands them to the
// engine. The first fault is answered and the engine is left as it was.
StatusCode LoadLibraryCalculations(FormEngine& engine, FormLibrary& library, std::string* why = nullptr);
