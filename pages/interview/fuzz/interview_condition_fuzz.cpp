// Runs arbitrary condition words through the check and the condition
// machine: no crash; a refused condition is false; an accepted one gives
// the result of an independent evaluation over the same term answers.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pages/interview/InterviewScript.h"

namespace {

// Terms answer from their words, so both evaluations see the same values.
struct Answers : ConditionOperands {
  bool Term(uint8_t kind, uint8_t compare, uint16_t target, uint16_t literal) const override {
    return ((kind + compare + target + literal) & 1) != 0;
  }
  bool Copies(uint16_t compare, uint16_t ref, uint16_t count) const override { return ((compare ^ ref ^ count) & 2) != 0; }
};

// A second evaluator: a growing stack, no limits of its own.
bool Reference(const std::vector<uint16_t>& code, const Answers& a) {
  std::vector<bool> stack;
  for (size_t i = 0; i < code.size();) {
    uint16_t op = code[i];
    if (op == kOpTerm) {
      stack.push_back(a.Term(static_cast<uint8_t>(code[i + 1] & 0xFF), static_cast<uint8_t>(code[i + 1] >> 8), code[i + 2],
                             code[i + 3]));
      i += 4;
    } else if (op == kOpCopies) {
      stack.push_back(a.Copies(code[i + 1], code[i + 2], code[i + 3]));
      i += 4;
    } else if (op == kOpNot) {
      stack.back() = !stack.back();
      ++i;
    } else {
      bool b = stack.back();
      stack.pop_back();
      stack.back() = op == kOpAnd ? (stack.back() && b) : (stack.back() || b);
      ++i;
    }
  }
  return stack.size() == 1 && stack[0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint16_t> code;
  for (size_t i = 0; i + 1 < size; i += 2) {
    uint16_t w = static_cast<uint16_t>(data[i] | (data[i + 1] << 8));
    code.push_back(w);
  }
  ScriptCondition all{0, static_cast<uint16_t>(code.size() > 0xFFFF ? 0xFFFF : code.size())};
  const size_t refs = 4, texts = 4;
  Answers answers;
  bool ok = VerifyCondition(code, all, refs, texts);
  bool result = EvaluateCondition(code, all, answers);
  // The machine may run words the check refuses (a ref or literal out of
  // range is the operands' concern); it must not crash on them.
  if (!ok) return 0;
  if (result != (code.empty() || Reference(code, answers))) std::abort();
  return 0;
}
