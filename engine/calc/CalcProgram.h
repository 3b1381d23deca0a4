#pragma once
// Compiled calculation programs of a form library: one program per form with
// its references, constants, rules, bytecode and texts, and the checked
// reader and verifier that stand between a stored program and the evaluator.
//
// Stored form (all integers MSB first), one library image:
//   "CALC" u16 version, u16 form count, then per form:
//     counted name (u8 n, n bytes), u16 parent form (0xFFFF none),
//     u16 field count, per field u8 scale (0xFF: not a number field),
//     u16 ref count, refs (u8 relation, u8 scale, u16 form, u16 field, u16 field2),
//     u16 const count, consts (u8 scale, i64 units),
//     u16 rule count, rules (u8 kind, u8 severity, u16 target, u16 rank,
//        u16 code offset, u16 code length, u16 text row, u16 id row),
//     u16 code length, bytecode, u16 text count, texts (u16 n, n bytes).
//   Library trailer: u16 main form, u16 statement form (0xFFFF none).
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

constexpr uint16_t kCalcVersion = 1;
constexpr uint16_t kCalcNone = 0xFFFF;
constexpr uint8_t kCalcNotNumber = 0xFF;
constexpr uint16_t kCalcMaxStack = 64;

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
  Count = 8,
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
  kOpLimit = 30,
};

enum class CalcRuleKind : uint8_t { Calc = 0, Default = 1, Check = 2 };
enum : uint8_t { kSeverityInfo = 0, kSeverityWarning = 1, kSeverityError = 2 };

struct CalcRef {
  CalcRelation relation;
  uint8_t scale;
  uint16_t form;    // library form index (Self, Prev: the program's own form)
  uint16_t field;   // field number (1-based); 0 with Count only: existence
  uint16_t field2;  // Statement: the field the statements are attached to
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
  std::vector<uint8_t> fieldScale;  // index field-1
  std::vector<CalcRef> refs;
  std::vector<CalcConst> consts;
  std::vector<CalcRule> rules;      // in rank order
  std::vector<uint8_t> code;
  std::vector<std::string> texts;

  uint8_t ScaleOf(uint16_t field) const {
    return field >= 1 && field <= fieldScale.size() ? fieldScale[field - 1] : kCalcNotNumber;
  }
};

// Library-level declarations: named entries, report entries, transfers from
// other libraries' returns, and the detail targets of fields.
struct CalcEntry { std::string text; uint8_t level; uint16_t form; uint16_t field; };        // field 0: the form
struct CalcReport { std::string title; uint8_t flag; uint8_t severity; };
struct CalcTransferRow { uint16_t targetForm, targetField; std::string sourceForm, sourceField; };
struct CalcTransfer { std::string sourceLibrary; std::vector<CalcTransferRow> rows; };
struct CalcDetail { uint16_t form, field; uint8_t kind; uint16_t targetForm; };

// A report's severity filter: the findings of one severity (kSeverityInfo,
// kSeverityWarning, kSeverityError), the overridden amounts, or every finding.
enum : uint8_t { kReportOverrides = 3, kReportAllFindings = 0xFF };

struct CalcLibrary {
  std::vector<CalcFormProgram> forms;
  uint16_t mainForm = kCalcNone;
  uint16_t statementForm = kCalcNone;
  std::vector<CalcEntry> entries;
  std::vector<CalcReport> reports;
  std::vector<CalcTransfer> transfers;
  std::vector<CalcDetail> details;

  uint16_t FindForm(const std::string& name) const;
};

// Serialises a library image.
std::vector<uint8_t> WriteCalcLibrary(const CalcLibrary& lib);

// Reads and verifies a library image. Every count, offset and index is checked
// against what the image holds; a program that fails verification is refused.
// Answers 0; 581 for another version; 583 for a malformed image or a program
// that fails verification (the library is then left empty). `why` names the
// first fault found.
StatusCode ReadCalcLibrary(const uint8_t* data, size_t size, CalcLibrary& out, std::string* why = nullptr);

// Verifies a library already in memory (as ReadCalcLibrary does after reading):
// indexes in range, every rule's code inside the bytecode, every jump forward
// and onto an instruction, a stack that never underflows, stays within
// kCalcMaxStack and holds one value at kOpEnd, and ranks ascending per form.
StatusCode VerifyCalcLibrary(const CalcLibrary& lib, std::string* why = nullptr);

// Length in bytes of the instruction with this op code, 0 for an unknown op.
uint8_t CalcOpLength(uint8_t op);

// One rule's code as text, for dumps and tests: "LOAD self 3; LOAD self 4; SUB; END".
// Constants show as units/scale, references as relation, form and field.
std::string DisassembleCalcRule(const CalcFormProgram& p, const CalcRule& r);
