/*
 * Turns a calculation rule's stack program back into readable text. ExplainCalculation walks the
 * rule's bytes once, but its stack holds pairs of strings instead of numbers, one spelled with
 * line names and one with amounts, and each operator joins both in step. RefName and NamedSource
 * name the loads, and Bracketed adds parentheses where precedence calls for them. The final amount
 * comes from the engine's CalculatedValue, not from this walk. An opcode or stack shape it cannot
 * render drops the formula in favour of the rule's label.
 */
#include "engine/CalcExplain.h"

#include <cctype>
#include <vector>

namespace {

// One operand of the rebuilt formula: its names, its amounts, and how
// tightly it binds (3 a single term, 2 a product, 1 a sum).
struct Term {
  std::string names, amounts;
  int binding = 3;
};

std::string Lowered(std::string label) {
  if (label.compare(0, 5, "Line ") == 0) label[0] = 'l';
  return label;
}

// Brackets an operand that binds looser than `need`: a sum (1) inside a product (needs 2) becomes
// "(a + b)", while a single term (3) stays bare.
std::string Bracketed(const Term& t, int need, bool names) {
  const std::string& s = names ? t.names : t.amounts;
  return t.binding < need ? "(" + s + ")" : s;
}

// The instance a reference names when it reads one instance.
InstanceId NamedSource(const EngineHost& host, InstanceId id, const CalcRef& ref) {
  const ReturnId ret = host.ReturnOf(id);
  switch (ref.relation) {
    case CalcRelation::Self: return id;
    case CalcRelation::Parent: return host.ParentOf(id);
    case CalcRelation::Main: return host.MainOf(ret);
    default: {
      // Any other relation is named after the form's first copy in the return; without a copy,
      // RefName falls back on the field number and the library's form name.
      const InstanceSpan span = host.InstancesOf(ret, ref.form);
      return span.count > 0 ? span.ids[0] : kNoInstance;
    }
  }
}

std::string RefName(const FormEngine& engine, const EngineHost& host, InstanceId id, const CalcRef& ref) {
  const InstanceId source = NamedSource(host, id, ref);
  std::string line = source != kNoInstance ? host.FieldLabel(source, ref.field) : std::string();
  if (line.empty()) line = "field " + std::to_string(ref.field);
  line = Lowered(line);
  if (ref.relation == CalcRelation::Self) return line;
  std::string form = source != kNoInstance ? host.FormTitle(source) : std::string();
  if (form.empty()) form = engine.Library().forms[ref.form].name;
  const bool every = CalcIsAggregate(ref.relation);
  return (every ? "all " : "") + form + " " + line;
}

}  // namespace

std::string ExplainCalculation(FormEngine& engine, const EngineHost& host, InstanceId id, uint16_t field,
                               uint16_t sub) {
  const uint16_t form = host.FormOf(id);
  const CalcLibrary& lib = engine.Library();
  if (form >= lib.forms.size()) return std::string();
  const CalcFormProgram& p = lib.forms[form];
  const CalcRule* rule = nullptr;
  // The loop does not stop at a match, so the last Calc rule for the field is the one explained.
  for (const CalcRule& r : p.rules)
    if (r.kind == CalcRuleKind::Calc && r.target == field) rule = &r;
  HostValue result;
  if (rule == nullptr || !engine.CalculatedValue(id, field, &result)) return std::string();
  const uint8_t scale = p.ScaleOf(field) == kCalcNotNumber ? 0 : p.ScaleOf(field);
  std::string target = Lowered(host.FieldLabel(id, field));
  if (target.empty()) target = "field " + std::to_string(field);
  target[0] = static_cast<char>(toupper(static_cast<unsigned char>(target[0])));
  const std::string amount = result.IsSet() ? FormatEngineAmount(result.units, scale) : std::string("no amount");

  std::vector<Term> stack;
  // Tested before the walk, so that no read below passes the end of p.code.
  bool plain = rule->codeOffset + rule->codeLength <= p.code.size();
  bool amounts = true;  // every load read an amount
  size_t pc = rule->codeOffset;
  const size_t end = static_cast<size_t>(rule->codeOffset) + rule->codeLength;
  while (plain && pc < end) {
    const uint8_t op = p.code[pc];
    const uint8_t len = CalcOpLength(op);
    // A zero length would never advance pc, and an operand reaching past `end` does not belong to
    // this rule; either one ends the walk.
    if (len == 0 || pc + len > end) { plain = false; break; }
    // The operand is stored high byte first: 0x01 0x02 gives 258.
    const uint16_t arg = len == 3 ? static_cast<uint16_t>(p.code[pc + 1] << 8 | p.code[pc + 2]) : 0;
    const uint8_t n = len == 2 ? p.code[pc + 1] : 0;
    pc += len;
    switch (op) {
      case kOpConst: {
        if (arg >= p.consts.size()) { plain = false; break; }
        const std::string c = FormatEngineAmount(p.consts[arg].units, p.consts[arg].scale);
        stack.push_back({c, c, 3});
        break;
      }
      case kOpLoad: {
        if (arg >= p.refs.size()) { plain = false; break; }
        const CalcRef& ref = p.refs[arg];
        HostValue v;
        const bool read = engine.ReadReference(id, ref, sub, &v);
        // One failed read drops the whole amounts part at the end; a read that succeeds without a
        // set value is shown as 0.
        if (!read) amounts = false;
        stack.push_back({RefName(engine, host, id, ref), FormatEngineAmount(v.IsSet() ? v.units : 0, ref.scale), 3});
        break;
      }
      case kOpAdd: case kOpSub: case kOpMul: case kOpDiv: {
        if (stack.size() < 2) { plain = false; break; }
        // Copied because pop_back destroys the element; the left operand below it is then
        // overwritten with the joined term.
        const Term b = stack.back();
        stack.pop_back();
        Term& a = stack.back();
        const bool sum = op == kOpAdd || op == kOpSub;
        const int need = sum ? 1 : 2;
        // The right side of - and / binds tighter than its own level.
        const int right = op == kOpSub || op == kOpDiv ? need + 1 : need;
        const char* sign = op == kOpAdd ? " + " : op == kOpSub ? " - " : op == kOpMul ? " x " : " / ";
        a.names = Bracketed(a, need, true) + sign + Bracketed(b, right, true);
        a.amounts = Bracketed(a, need, false) + sign + Bracketed(b, right, false);
        a.binding = need;
        break;
      }
      case kOpNeg: {
        if (stack.empty()) { plain = false; break; }
        Term& a = stack.back();
        a.names = "-" + Bracketed(a, 3, true);
        a.amounts = "-" + Bracketed(a, 3, false);
        a.binding = 3;
        break;
      }
      case kOpSum: case kOpMin: case kOpMax: {
        if (stack.size() < n || n == 0) { plain = false; break; }
        Term f{op == kOpSum ? "sum(" : op == kOpMin ? "min(" : "max(", "", 3};
        f.amounts = f.names;
        // The top n terms are the arguments, in push order: with 4 terms and n = 3, indexes 1 to 3
        // are joined and index 0 stays for a later operator.
        for (size_t i = stack.size() - n; i < stack.size(); ++i) {
          const char* comma = i + 1 == stack.size() ? "" : ", ";
          f.names += stack[i].names + comma;
          f.amounts += stack[i].amounts + comma;
        }
        f.names += ")";
        f.amounts += ")";
        stack.resize(stack.size() - n);
        stack.push_back(f);
        break;
      }
      case kOpAbs: case kOpRound: {
        if (stack.empty()) { plain = false; break; }
        Term& a = stack.back();
        const std::string fn = op == kOpAbs ? "abs(" : "round(";
        a.names = fn + a.names + ")";
        a.amounts = fn + a.amounts + ")";
        a.binding = 3;
        break;
      }
      case kOpEnd:
        // The break leaves only the switch; moving pc to the end is what stops the loop.
        pc = end;
        break;
      default:
        plain = false;
        break;
    }
  }
  // A fully rebuilt formula leaves exactly one term; anything else is told by label, or by the
  // amount alone when the label is empty.
  if (!plain || stack.size() != 1) {
    const std::string label = rule->textRow < p.texts.size() ? p.texts[rule->textRow] : std::string();
    return target + (label.empty() ? "" : " = " + label) + " = " + amount;
  }
  const Term& t = stack.back();
  std::string text = target + " = " + t.names;
  // A formula of constants alone spells the same both ways, so it is not repeated.
  if (amounts && t.amounts != t.names) text += " = " + t.amounts;
  return text + " = " + amount;
}
