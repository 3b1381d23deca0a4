#pragma once
// Compiled calculation programs of a form library: one program per form with
// its references, constants, rules, bytecode and texts, and the checked
// reader and verifier that stand between a stored program and the evaluator.
//
// Stored form (all integers MSB first), one library image:
//   "CALC" u16 version, u16 form count, then per form:
//     counted name (u8 n, n bytes), u16 parent form (0xFFFF none),
//     u32 hash of the form's field directory (CalcDirectoryHash),
//     u16 field count, per field u8 scale (0xFF: not a number field) and
//        u16 rows (1, or the repeat count of its table line),
//     u16 ref count, refs (u8 relation, u8 scale, u16 form, u16 field, u16 field2,
//        u16 rows, u16 row),
//     u16 const count, consts (u8 scale, i64 units),
//     u16 rule count, rules (u8 kind, u8 severity, u16 target, u16 rank,
//        u16 code offset, u16 code length, u16 text row, u16 id row),
//     u16 code length, bytecode, u16 text count, texts (u16 n, n bytes).
//   Library trailer: u16 main form, u16 statement form (0xFFFF none), u16
//   detail count, details (u16 form, u16 field, u8 kind, u16 target form).
// The bytecode is a stack machine whose jumps go forward only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Status.h"

enum : StatusCode {
  kStatusCalcProgramVersion = 581,  // stored program of another version
  kStatusCalcVerifier = 583,        // a program failed verification
  kStatusCalcSettleCap = 584,       // a return's calculations did not settle
};

constexpr uint16_t kCalcVersion = 4;

// Library-level resources of a compiled form library: the calculation image
// (programs and their texts), then the library's named entries, transfers
// and report entries.
enum : uint16_t {
  kTypeCalcPrograms = 6100,
  kTypeCalcEntries = 6102,
  kTypeCalcTransfers = 6103,
  kTypeCalcReports = 6104,
};
constexpr uint16_t kCalcNone = 0xFFFF;
constexpr uint8_t kCalcNotNumber = 0xFF;
constexpr uint16_t kCalcMaxStack = 64;
constexpr uint16_t kCalcMaxRows = 0x7FFF;  // rows of one table line
constexpr uint16_t kCalcSameRow = 0xFFFF;  // a reference's row: the row the rule is working out

// How a reference finds its instances, seen from the instance evaluating.
enum class CalcRelation : uint8_t {
  Self = 0,       // field of the same instance
  FirstCopy = 1,  // copy 0 of another form of the return
  Parent = 2,     // the parent instance (form fixed by the form's `under`)
  Main = 3,       // the return's main form
  Prev = 4,       // the previous copy of the same form
  Children = 5,   // sum over this instance's children of a form
  All = 6,        // sum over every instance of a form in the return
  Statement = 7,  // sum over the statements attached to field2 of this instance
  Linked = 8,     // copy 0 of a form of the linked return (a field link's source)
  Count = 9,
};

inline bool CalcIsAggregate(CalcRelation r) {
  return r == CalcRelation::Children || r == CalcRelation::All || r == CalcRelation::Statement;
}

enum CalcOp : uint8_t {
  kOpConst = 1,   // u16 const index
  kOpLoad = 2,    // u16 ref index
  kOpCount = 3,   // u16 ref index: number of instances the reference reaches
  kOpAdd = 5, kOpSub, kOpMul, kOpDiv, kOpNeg,
  kOpLt = 10, kOpLe, kOpGt, kOpGe, kOpEq, kOpNe,
  kOpAnd = 16, kOpOr, kOpNot,
  kOpJz = 19,     // u16 forward distance from the end of the instruction
  kOpJmp = 20,    // u16 forward distance
  kOpMin = 21,    // u8 argument count
  kOpMax = 22,    // u8 argument count
  kOpSum = 23,    // u8 argument count
  kOpAbs = 24, kOpRound = 25,
  kOpAlloc = 26,  // u16 ref index (the shares, over every copy); total on the stack
  kOpFirst = 27,
  kOpIsSet = 28,
  kOpEnd = 29,    // the rule's result is the top of the stack
  kOpAllocLast = 30,  // u16 ref index: as kOpAlloc, the rounding remainder on the last copy
  kOpLimit = 31,
};

enum class CalcRuleKind : uint8_t { Calc = 0, Default = 1, Check = 2 };
enum : uint8_t { kSeverityInfo = 0, kSeverityWarning = 1, kSeverityError = 2 };

struct CalcRef {
  CalcRelation relation;
  uint8_t scale;
  uint16_t form;    // library form index (Self, Prev: the program's own form)
  uint16_t field;   // field number (1-based); 0 with Count only: existence
  uint16_t field2;  // Statement: the field the statements are attached to
  uint16_t rows = 0;  // 0: one sub-position (`row`); n: the sum of subs 0..n-1
  uint16_t row = 0;   // the sub-position read when rows is 0, or kCalcSameRow
};

struct CalcConst {
  uint8_t scale;
  int64_t units;
};

struct CalcRule {
  CalcRuleKind kind;
  uint8_t severity;
  uint16_t target;  // field number; checks: the field the finding is placed on
  uint16_t rank;    // library-wide topological position
  uint16_t codeOffset, codeLength;
  uint16_t textRow;  // checks: the message; calcs: the line's label
  uint16_t idRow;    // checks: the rule's id text
};

struct CalcFormProgram {
  std::string name;
  uint16_t parentForm = kCalcNone;
  uint32_t directoryHash = 0;       // of the field directory compiled against
  std::vector<uint8_t> fieldScale;  // index field-1
  std::vector<uint16_t> fieldRows;  // index field-1; empty: every field has one row
  std::vector<CalcRef> refs;
  std::vector<CalcConst> consts;
  std::vector<CalcRule> rules;      // in rank order
  std::vector<uint8_t> code;
  std::vector<std::string> texts;

  uint8_t ScaleOf(uint16_t field) const {
    return field >= 1 && field <= fieldScale.size() ? fieldScale[field - 1] : kCalcNotNumber;
  }
  // Sub-positions of a field: the repeat count of its table line, else 1. A
  // rule on a table line works out every row; a check on one looks at each.
  uint16_t RowsOf(uint16_t field) const {
    return field >= 1 && field <= fieldRows.size() ? fieldRows[field - 1] : 1;
  }
};

// Library-level declarations. Forms and fields are library form indexes and
// field numbers, as in the programs.
struct CalcEntry {  // a named entry of the form chooser
  std::string text;
  uint8_t level;
  uint16_t form;
  uint16_t field;  // 0: the form itself
};
struct CalcReport {  // a report entry of the check engine (at most kCalcMaxReports)
  std::string title;
  uint8_t flag;      // 1: printed by the form report job
  uint8_t severity;  // kReport*: the findings it lists
};
constexpr size_t kCalcMaxReports = 10;
enum : uint8_t {  // a report's severity filter
  kReportInfo = kSeverityInfo,        // findings of severity 0
  kReportWarnings = kSeverityWarning, // 1
  kReportErrors = kSeverityError,     // 2
  kReportOverrides = 3,               // the engine's override findings (amounts typed over a calculation)
  kReportMissing = 4,                 // required fields left empty
  kReportAll = 0xFF,                  // every finding; with flag 1 (a form report), none
};
struct CalcTransferRow {  // a target field filled from a field of the source return
  uint16_t targetForm, targetField;
  std::string sourceForm, sourceField;
};
struct CalcTransfer {  // `transfer from LIB { ... }`
  std::string sourceLibrary;
  std::vector<CalcTransferRow> rows;
};
struct CalcDetail {  // the explicit source of a field for detail requests
  uint16_t form, field;
  uint8_t kind;  // 0: its statements, 1: a form
  uint16_t targetForm;
};

struct CalcLibrary {
  std::vector<CalcFormProgram> forms;
  uint16_t mainForm = kCalcNone;
  uint16_t statementForm = kCalcNone;
  std::vector<CalcEntry> entries;
  std::vector<CalcReport> reports;
  std::vector<CalcTransfer> transfers;
  std::vector<CalcDetail> details;
  // Forms of the linked library whose field links were added as rules (not
  // stored): they are forms linkedFirst onwards, of library linkedLibrary.
  std::string linkedLibrary;
  uint16_t linkedFirst = kCalcNone;

  uint16_t FindForm(const std::string& name) const;
};

// Serialises a library image (the programs; the declarations are written apart).
std::vector<uint8_t> WriteCalcLibrary(const CalcLibrary& lib);

// The library-level declarations as their own images, all integers MSB first
// and texts as u16 length and bytes:
//   6102 entries:   u16 n, per entry text, u8 level, u16 form, u16 field;
//   6103 transfers: u16 n, per transfer source library text, u16 rows, per
//                   row u16 target form, u16 target field, source form text,
//                   source field text;
//   6104 reports:   u16 n (at most 10), per report title, u8 flag, u8 severity;
//   details follow the programs in the 6100 image (u16 n, per detail u16 form,
//   u16 field, u8 kind, u16 target form).
// `type` is one of kTypeCalcEntries, kTypeCalcTransfers, kTypeCalcReports;
// the image is empty when the library declares none of that kind.
std::vector<uint8_t> WriteCalcDeclarations(uint16_t type, const CalcLibrary& lib);
// Reads one declaration image into `lib`, whose programs are already read,
// and verifies the whole library again. 0, or 583 with `why` (the library's
// declarations of that kind are then left empty).
StatusCode ReadCalcDeclarations(uint16_t type, const uint8_t* data, size_t size, CalcLibrary& lib,
                                std::string* why = nullptr);

// Reads and verifies a library image. Every count, offset and index is checked
// against what the image holds; a program that fails verification is refused.
// Answers 0; 581 for another version; 583 for a malformed image or a program
// that fails verification (the library is then left empty). `why` names the
// first fault found.
StatusCode ReadCalcLibrary(const uint8_t* data, size_t size, CalcLibrary& out, std::string* why = nullptr);

// Verifies a library already in memory (as ReadCalcLibrary does after reading):
// every index in range (forms, fields, rows, references, constants, text rows:
// a check always has its message), every rule's code inside the bytecode, every jump forward
// and onto an instruction, a stack that never underflows, stays within
// kCalcMaxStack and holds one value at kOpEnd, and ranks ascending per form.
StatusCode VerifyCalcLibrary(const CalcLibrary& lib, std::string* why = nullptr);

// Length in bytes of the instruction with this op code, 0 for an unknown op.
inline uint8_t CalcOpLength(uint8_t op) {
  switch (op) {
    case kOpConst: case kOpLoad: case kOpCount: case kOpJz: case kOpJmp: case kOpAlloc: case kOpAllocLast:
      return 3;
    case kOpMin: case kOpMax: case kOpSum:
      return 2;
    case kOpAdd: case kOpSub: case kOpMul: case kOpDiv: case kOpNeg:
    case kOpLt: case kOpLe: case kOpGt: case kOpGe: case kOpEq: case kOpNe:
    case kOpAnd: case kOpOr: case kOpNot: case kOpAbs: case kOpRound:
    case kOpFirst: case kOpIsSet: case kOpEnd:
      return 1;
    default:
      return 0;
  }
}

// One rule's code as text, for dumps and tests: "LOAD self 3; LOAD self 4; SUB; END".
// Constants show as units/scale, references as relation, form and field, then
// a fixed row as [N] (counted from 1), the rule's own row as [row] and every
// row of a table line as [*N].
std::string DisassembleCalcRule(const CalcFormProgram& p, const CalcRule& r);
