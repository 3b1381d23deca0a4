#pragma once
// The `.calc` compiler: reads calculation sources against a library's field
// directory and produces a verified CalcLibrary, or a list of diagnostics.
//
// Source: `main FORM` and `statement FORM` name the library's main form and
// the form of its attached statements; `form NAME [under PARENT]` opens a
// form; then rules:
//   calc    TARGET = expr ["label"]          always follows its rule
//   default TARGET = expr ["label"]          follows its rule until the user types
//   check   ID error|warning|info on FIELD when expr "message"
//   detail  [FORM.]FIELD -> statement|FORM   what a detail request opens
// and, anywhere, the library's declarations:
//   entry "TEXT" level N form FORM [field FIELD]         a named entry
//   report "TITLE" errors|warnings|info|overrides|missing|all|form   (at most 10)
//   transfer from LIB { FORM.FIELD = SRCFORM.SRCFIELD ... }  fields of LIB's return
// Expressions: numbers (`21%`, `0.5`), fields of the form (`L1A`), `F.L` (copy 0
// of form F), `parent.L`, `main.L`, `prev.L`, `children F.L`, `all F.L`,
// `statement(L).X`; `[*]` after a table line's field sums its every row
// (`AMT[*]`, `statement(L26).AMT[*]`), `[N]` reads its row N counted from 1
// (`AMT[3]`), and a table line's field without either reads the row the rule
// works out (a rule on a table line works out each of its rows; elsewhere
// that is row 1); + - * / < <= > >= = <> and or not; sum count min max abs
// round if isset allocate first; `allocate(TOTAL, SHARE)` gives this copy's
// share of TOTAL by its SHARE field, the remainders to the largest fractions,
// and `allocate(TOTAL, SHARE, last)` each copy's share rounded, the remainder
// on the last copy with a share; `A .. B` inside sum/min/max expands to the
// number fields from A to B in directory order. `#` starts a comment.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/calc/CalcProgram.h"

enum : StatusCode { kStatusCalcSourceRefused = 585 };  // diagnostics were given

struct CalcFieldEntry {
  std::string name;
  uint8_t code;       // value-type code
  uint16_t rows = 1;  // sub-positions: the repeat count of its table, else 1
};

struct CalcFormEntry {
  std::string name;
  std::vector<CalcFieldEntry> fields;  // field number = index + 1
};

struct CalcDirectory {
  std::vector<CalcFormEntry> forms;
};

struct CalcDiagnostic {
  CalcDiagnostic(int l, std::string t, std::string f = std::string())
      : line(l), text(std::move(t)), file(std::move(f)) {}
  int line;          // 1-based source line; 0 for library-wide findings (cycles)
  std::string text;  // "line 4: unknown field L99 on form F1120"
  std::string file;  // the source's file name, when compiled from several sources
};

// One source of a library compiled from several (its own rules and the
// rules of the shared forms it includes).
struct CalcSource {
  std::string file;
  std::string text;
};

// Decimal places at which the calculations see a value-type code's stored
// units; kCalcNotNumber for text, masked, date and option codes. A percentage
// (code 16, 33.3333 stored as 333333) is seen as the fraction 0.333333.
uint8_t CalcScaleOfCode(uint8_t code);

// Hash of a form's field directory as the calculations see it: each field's
// name (upper case, blank-padded to 8 characters), value-type code and row
// count (u16, MSB first), in number order (32-bit FNV-1a). A stored program carries the hash of the
// directory it was compiled against, so a changed form is noticed.
uint32_t CalcDirectoryHash(const CalcFormEntry& form);

// Reads a field directory in its text form:
//   form F1120
//     L1A 10
//     L1B 10
//     AMT 10 12        (a table line of 12 rows)
// Answers 0, or 585 with diagnostics.
StatusCode ParseCalcDirectory(const std::string& text, CalcDirectory& out, std::vector<CalcDiagnostic>& diags);

// Compiles `source` against `dir`. Answers 0 with `out` verified, or 585 with
// one diagnostic per fault (unknown names with their line, a cycle with its
// path, two rules on one target, a rule on a text field or on an option of
// a group; a check box of its own may be a rule's target, at scale 0).
StatusCode CompileCalc(const CalcDirectory& dir, const std::string& source, CalcLibrary& out,
                       std::vector<CalcDiagnostic>& diags);

// Compiles several sources as one library, in the order given: declarations
// may stand in any of them, and each source opens with no form, so its rules
// follow a `form` of its own. A diagnostic names its source's file and its
// line there.
StatusCode CompileCalc(const CalcDirectory& dir, const std::vector<CalcSource>& sources, CalcLibrary& out,
                       std::vector<CalcDiagnostic>& diags);
