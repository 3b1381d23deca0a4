/*
 * Compiles an interview script into the encoded binary script of one form library. The text is cut
 * into lines of Windows-1252 tokens; Statement takes them in order, opens topics and pages, and
 * hands the rest to Entry or PageAttribute. These fill flat tables that refer to one another by
 * 16-bit index and count. Names are resolved against the parsed library as they are met, so a
 * topic's form, the variables form and the script's own choice lists must be stated ahead of their
 * use. Faults are collected while parsing goes on; bytes are encoded only when there are none,
 * then decoded once as a check.
 */
#include "tools/formlib/InterviewSource.h"

#include <cstdlib>
#include <map>
#include <set>

#include "document/value/ValueType.h"
#include "pages/interview/InterviewEngine.h"
#include "pages/interview/InterviewScript.h"
#include "render/FormattedText.h"
#include "tools/formlib/FormLibSource.h"

namespace {

// One word, parenthesis or quoted text of a line. The quoted flag keeps text apart from keywords:
// a quoted "if" is a label or a value, while a bare if starts a condition.
struct Token {
  std::string text;
  bool quoted = false;
};

// The tokens of one statement. For an intro << block the number is that of the intro line, so
// messages about the block point at its start.
struct Line {
  uint32_t number = 0;
  std::vector<Token> tokens;
};

// UTF-8 to Windows-1252; false at a character the code page lacks.
bool ToWindows1252(const std::string& in, std::string* out) {
  // Entry k is the code point of byte 0x80 + k; 0 marks a byte the code page leaves undefined,
  // such as 0x81. Example: the euro sign arrives as E2 82 AC, decodes to 0x20AC, matches entry 0
  // and becomes the byte 0x80.
  static const uint16_t kHigh[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                     0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                     0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
  out->clear();
  for (size_t i = 0; i < in.size();) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    uint32_t cp;
    size_t n;
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; n = 4; }
    else return false;
    // A sequence cut off by the end of the line is refused here, before the loop below reads its
    // continuation bytes.
    if (i + n > in.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      unsigned char d = static_cast<unsigned char>(in[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    i += n;
    // ASCII and 0xA0 to 0xFF have the same number in Unicode and in Windows-1252. The control
    // codes 0x80 to 0x9F do not pass here and are not in kHigh either, so they end in a failure.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out->push_back(static_cast<char>(cp));
      continue;
    }
    bool found = false;
    for (int k = 0; k < 32; ++k) {
      if (kHigh[k] && kHigh[k] == cp) {
        out->push_back(static_cast<char>(0x80 + k));
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// Holds the state of one script during one Run. Parsing appends to the tables in s_ and does not
// roll back: after a failed statement half-written code or actions may remain there, which does no
// harm because a recorded error keeps Run from encoding.
class Compiler {
 public:
  Compiler(const std::string& file, const LibrarySource& library) : file_(file), lib_(library) {}

  bool Run(const std::string& text, std::vector<uint8_t>* out, std::string* error);

 private:
  struct PendingPage {
    size_t index;
    uint32_t line;
    std::set<std::string> buttons;
  };

  void Fail(uint32_t line, const std::string& message) {
    // Parsing goes on after a fault so that one run can report many; past 50 messages further ones
    // are dropped, while the failure itself still stands because errors_ is not empty.
    if (errors_.size() < 50) errors_.push_back(file_ + ":" + std::to_string(line) + ": " + message);
  }
  bool Split(const std::string& text);
  void Statement(const Line& l);
  void Topic(const Line& l);
  void Page(const Line& l);
  void PageAttribute(const Line& l);
  void Entry(const Line& l, uint8_t kind);
  void FinishPage();
  void FinishTopic();

  // Conditions: tokens [at, end) → code; false after reporting.
  bool Condition(const Line& l, size_t& at, ScriptCondition* out);
  bool Or(const Line& l, size_t& at, size_t& depth, size_t& maxDepth);
  bool And(const Line& l, size_t& at, size_t& depth, size_t& maxDepth);
  bool Unary(const Line& l, size_t& at, size_t& depth, size_t& maxDepth);
  bool Term(const Line& l, size_t& at, size_t& depth, size_t& maxDepth);

  // Actions from tokens at `at`; appends to the action table.
  bool Actions(const Line& l, size_t& at, uint16_t* first, uint16_t* count);
  bool IsActionWord(const std::string& w) const;

  // Names.
  const FormSource* Form(const std::string& name) const { return lib_.FindForm(name); }
  // F.FIELD[#sub] or .FIELD (the page's form) → ref; 0 after a failure.
  bool FieldRef(const Line& l, const std::string& text, uint16_t* ref, const FieldSource** field,
                const FormSource** form);
  uint16_t AddRef(const std::string& form, const std::string& field, uint16_t sub);
  bool Variable(const Line& l, const std::string& text, uint16_t* id, const FieldSource** field);
  uint16_t AddText(const std::string& text);
  const FormSource* TopicFormSource() const;

  std::string file_;
  // Held by reference, and variables_ points into it, so the library has to outlive the compiler.
  const LibrarySource& lib_;
  std::vector<Line> lines_;
  std::vector<std::string> errors_;
  InterviewScript s_;
  // The script's own choice lists by name, filled by choices statements. Entry looks here before
  // it turns to the lists of the library and the form.
  std::map<std::string, std::vector<std::string>> lists_;
  // Indexes of what AddRef and AddText have already stored, so that a repeated name or literal
  // shares one table slot.
  std::map<std::string, uint16_t> refIndex_;
  std::map<std::string, uint16_t> textIndex_;
  // Keys seen so far in the whole script. They are not reset per topic, so two topics cannot both
  // have a page of the same key.
  std::set<std::string> topicKeys_, pageKeys_;
  const FormSource* variables_ = nullptr;
  bool haveHeader_ = false;
  // Index of the open topic and, below, of the open page; -1 means none is open. They are indexes
  // rather than pointers because the tables grow while parsing.
  int topic_ = -1;
  int page_ = -1;
  // Where the open page and topic began. FinishPage and FinishTopic run only when a later line or
  // the end of the script closes them, and report against these lines.
  uint32_t pageLine_ = 0, topicLine_ = 0;
  // Labels of the open page's buttons and, below, whether it has a list loop entry. Page resets
  // both.
  std::set<std::string> buttons_;
  bool pageHasListLoop_ = false;
};

// Cuts the text into lines_, leaving out blank and comment lines. Faults go to errors_ and the
// faulty line is dropped, so the result is true even then; Run goes by errors_ instead.
bool Compiler::Split(const std::string& text) {
  uint32_t number = 0;
  size_t pos = 0;
  std::string multi;
  bool inBlock = false;
  Line block;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string raw = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    // Without a further newline the position moves past the end, which stops the loop. An empty
    // text thus still counts as one empty line.
    pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line;
    if (!ToWindows1252(raw, &line)) {
      Fail(number, "a character that Windows-1252 does not have");
      continue;
    }
    // Inside intro << the line is taken as it stands: # and quotes are ordinary characters there.
    // Only a line holding nothing but >> ends the block.
    if (inBlock) {
      size_t a = line.find_first_not_of(" \t");
      if (a != std::string::npos && line.compare(a, 2, ">>") == 0 && line.find_first_not_of(" \t", a + 2) == std::string::npos) {
        // The block becomes the two tokens of intro "text", so PageAttribute handles both
        // spellings with the same code.
        block.tokens.push_back({multi, true});
        lines_.push_back(block);
        inBlock = false;
        multi.clear();
      } else {
        // Lines are joined by a newline and lose their indent. Blank lines before the first text
        // vanish, later ones stay: "a", "", "b" gives "a\n\nb".
        if (!multi.empty()) multi += '\n';
        multi += a == std::string::npos ? std::string() : line.substr(a);
      }
      continue;
    }
    Line l;
    l.number = number;
    size_t i = 0;
    bool bad = false;
    while (i < line.size()) {
      char c = line[i];
      if (c == ' ' || c == '\t') { ++i; continue; }
      // A # starts a comment only where a new token would begin. Within a bare word it is kept,
      // which is what lets F.NAME#2 carry its sub-position.
      if (c == '#') break;
      if (c == '"') {
        std::string t;
        ++i;
        bool closed = false;
        while (i < line.size()) {
          if (line[i] == '\\' && i + 1 < line.size()) { t += line[i + 1]; i += 2; continue; }
          if (line[i] == '"') { closed = true; ++i; break; }
          t += line[i++];
        }
        if (!closed) { Fail(number, "a quoted text without its closing quote"); bad = true; break; }
        l.tokens.push_back({t, true});
        continue;
      }
      if (c == '(' || c == ')') { l.tokens.push_back({std::string(1, c), false}); ++i; continue; }
      // A bare word ends at a blank, a parenthesis or a quote, and holds at least one character.
      // Operators do not end it: .A = 1 is three tokens, but .A=1 is a single word that no
      // condition accepts.
      size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '(' && line[i] != ')' && line[i] != '"') ++i;
      l.tokens.push_back({line.substr(start, i - start), false});
    }
    if (bad || l.tokens.empty()) continue;
    if (l.tokens.size() == 2 && !l.tokens[1].quoted && l.tokens[1].text == "<<" && l.tokens[0].text == "intro") {
      block = l;
      block.tokens.pop_back();
      inBlock = true;
      continue;
    }
    lines_.push_back(l);
  }
  if (inBlock) Fail(block.number, "intro << without its closing >>");
  return true;
}

// Gives the index of a condition's literal in the text table, storing it once. The table is shared
// with the entries' choices, which Entry appends directly without indexing them here.
uint16_t Compiler::AddText(const std::string& text) {
  auto it = textIndex_.find(text);
  if (it != textIndex_.end()) return it->second;
  uint16_t i = static_cast<uint16_t>(s_.choices.size());
  s_.choices.push_back(text);
  textIndex_[text] = i;
  return i;
}

// Gives the index of a form and field reference, storing it once. An empty field stands for the
// form as a whole, as create, loop copies and the copies condition use it; sub 0 means that no
// sub-position was given.
uint16_t Compiler::AddRef(const std::string& form, const std::string& field, uint16_t sub) {
  std::string key = form + "." + field + "#" + std::to_string(sub);
  auto it = refIndex_.find(key);
  if (it != refIndex_.end()) return it->second;
  ScriptRef r;
  r.form = NameKey(form.c_str());
  r.field = NameKey(field.c_str());
  r.sub = sub;
  uint16_t i = static_cast<uint16_t>(s_.refs.size());
  s_.refs.push_back(r);
  refIndex_[key] = i;
  return i;
}

// The form that .FIELD refers to: the looped form in a copies loop, otherwise the one given by the
// topic's form word. The topic keeps it only as a reference, so its key is turned back into text
// and looked up again. Null when no topic is open or it has no form yet.
const FormSource* Compiler::TopicFormSource() const {
  if (topic_ < 0) return nullptr;
  const ScriptTopic& t = s_.topics[static_cast<size_t>(topic_)];
  uint16_t ref = t.loopKind == kLoopCopies ? t.loopRef : t.formRef;
  if (ref == kNoRef) return nullptr;
  char name[NameKey::kSize + 1];
  s_.refs[ref].form.ToText(name);
  return Form(name);
}

// Resolves a field name and stores its reference. F.AMT#3 splits into form F, field AMT and sub 3;
// an empty form part, as in .AMT, takes the topic's form. The optional outputs give the caller the
// field's type and the form it was found on.
bool Compiler::FieldRef(const Line& l, const std::string& text, uint16_t* ref, const FieldSource** fieldOut,
                        const FormSource** formOut) {
  size_t dot = text.find('.');
  if (dot == std::string::npos) {
    Fail(l.number, "'" + text + "' names no field (FORM.FIELD or .FIELD)");
    return false;
  }
  std::string formName = text.substr(0, dot), fieldName = text.substr(dot + 1);
  uint16_t sub = 0;
  bool hasSub = false;
  size_t hash = fieldName.find('#');
  if (hash != std::string::npos) {
    std::string digits = fieldName.substr(hash + 1);
    // At most four digits, so the value stays within 9999 and fits 16 bits.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 4) {
      Fail(l.number, "bad sub-position in '" + text + "'");
      return false;
    }
    sub = static_cast<uint16_t>(std::atoi(digits.c_str()));
    hasSub = true;
    fieldName.resize(hash);
  }
  const FormSource* form = nullptr;
  if (formName.empty()) {
    form = TopicFormSource();
    if (!form) {
      Fail(l.number, "'" + text + "': the topic has no form");
      return false;
    }
  } else {
    form = Form(formName);
    if (!form) {
      Fail(l.number, "unknown form " + formName);
      return false;
    }
  }
  uint16_t number = form->FieldNumber(fieldName);
  if (!number) {
    Fail(l.number, "form " + form->name + " has no field " + fieldName);
    return false;
  }
  // The repeat count of the field's group bounds the sub-position.
  // Rows of a repeated field are 1 to its repeat count; a single field has none.
  uint16_t repeat = 0;
  // A field outside the groups keeps repeat 0, so any # on it is refused. A group whose repeat is
  // 0 or less sets no bound of its own: 0xFFFF lets every sub-position of four digits from 1 up
  // pass.
  for (const GroupSource& g : form->groups) {
    if (number >= g.first && number <= g.last) repeat = g.repeat > 0 ? static_cast<uint16_t>(g.repeat) : 0xFFFF;
  }
  if (hasSub && (sub < 1 || sub > repeat)) {
    Fail(l.number, "field " + form->name + "." + fieldName + " has no sub-position " + std::to_string(sub));
    return false;
  }
  *ref = AddRef(form->name, fieldName, sub);
  // Field numbers count from 1, the vector from 0.
  if (fieldOut) *fieldOut = form->Fields()[number - 1];
  if (formOut) *formOut = form;
  return true;
}

// Resolves $NAME to a field of the variables form. The id is that field's number, from 1, and not
// an index into the reference table as FieldRef gives; whoever stores it must also store which of
// the two it is.
bool Compiler::Variable(const Line& l, const std::string& text, uint16_t* id, const FieldSource** field) {
  if (!variables_) {
    Fail(l.number, "variable " + text + " without a variables statement");
    return false;
  }
  std::string name = text.substr(1);
  uint16_t number = variables_->FieldNumber(name);
  if (!number) {
    Fail(l.number, "unknown variable " + text + " (no field " + name + " on form " + variables_->name + ")");
    return false;
  }
  *id = number;
  if (field) *field = variables_->Fields()[number - 1];
  return true;
}

// ---- conditions ----

bool Compiler::Condition(const Line& l, size_t& at, ScriptCondition* out) {
  // Writes the condition as postfix code and records where it starts and how many words it has. A
  // comparison takes four words and each operator one, so .A set and .B set is 9 words. Parsing
  // stops at the first token that cannot continue the condition, and the caller goes on from at.
  out->first = static_cast<uint16_t>(s_.code.size());
  size_t depth = 0, maxDepth = 0;
  if (!Or(l, at, depth, maxDepth)) return false;
  size_t words = s_.code.size() - out->first;
  if (words > kMaxConditionWords) {
    Fail(l.number, "condition too long (at most " + std::to_string(kMaxConditionWords) + " words)");
    return false;
  }
  // maxDepth is the largest number of results waiting at once when the postfix code is evaluated
  // from left to right.
  if (maxDepth > kMaxConditionDepth) {
    Fail(l.number, "condition nested too deeply");
    return false;
  }
  out->count = static_cast<uint16_t>(words);
  return true;
}

// The lowest level of precedence: Or calls And, And calls Unary, so "and" binds tighter. .A set or
// .B set and .C set becomes A B C and or, with a depth of 3; .A set and .B set or .C set becomes A
// B and C or, with a depth of 2.
bool Compiler::Or(const Line& l, size_t& at, size_t& depth, size_t& maxDepth) {
  if (!And(l, at, depth, maxDepth)) return false;
  while (at < l.tokens.size() && !l.tokens[at].quoted && l.tokens[at].text == "or") {
    ++at;
    if (!And(l, at, depth, maxDepth)) return false;
    s_.code.push_back(kOpOr);
    // The operator takes two results and leaves one. And does the same; not replaces one result by
    // another and leaves the depth alone.
    --depth;
  }
  return true;
}

bool Compiler::And(const Line& l, size_t& at, size_t& depth, size_t& maxDepth) {
  if (!Unary(l, at, depth, maxDepth)) return false;
  while (at < l.tokens.size() && !l.tokens[at].quoted && l.tokens[at].text == "and") {
    ++at;
    if (!Unary(l, at, depth, maxDepth)) return false;
    s_.code.push_back(kOpAnd);
    --depth;
  }
  return true;
}

// Handles not and parentheses. Because not calls Unary again, it applies only to the next term or
// bracket: not .A set and .B set negates just the first. Parentheses add no code of their own;
// they only change the order in which it is written.
bool Compiler::Unary(const Line& l, size_t& at, size_t& depth, size_t& maxDepth) {
  if (at < l.tokens.size() && !l.tokens[at].quoted && l.tokens[at].text == "not") {
    ++at;
    if (!Unary(l, at, depth, maxDepth)) return false;
    s_.code.push_back(kOpNot);
    return true;
  }
  if (at < l.tokens.size() && !l.tokens[at].quoted && l.tokens[at].text == "(") {
    ++at;
    if (!Or(l, at, depth, maxDepth)) return false;
    if (at >= l.tokens.size() || l.tokens[at].text != ")") {
      Fail(l.number, "missing ) in condition");
      return false;
    }
    ++at;
    return true;
  }
  return Term(l, at, depth, maxDepth);
}

// Writes one comparison of four words. For copies FORM OP N these are the opcode, the comparison,
// the form's reference and N; otherwise the opcode, the operand kind with the comparison in the
// high byte, the operand and the literal's text index.
bool Compiler::Term(const Line& l, size_t& at, size_t& depth, size_t& maxDepth) {
  auto compareOf = [](const std::string& op) -> uint8_t {
    if (op == "=") return kCompareEqual;
    if (op == "<>") return kCompareNotEqual;
    if (op == "<") return kCompareLess;
    if (op == ">") return kCompareGreater;
    if (op == "<=") return kCompareLessEqual;
    if (op == ">=") return kCompareGreaterEqual;
    // 0 means that the word is no operator, so the comparison codes returned above must not be 0.
    return 0;
  };
  if (at >= l.tokens.size() || l.tokens[at].quoted) {
    Fail(l.number, "a condition expected");
    return false;
  }
  std::string operand = l.tokens[at].text;
  if (operand == "copies") {
    if (at + 3 >= l.tokens.size()) {
      Fail(l.number, "copies FORM OP N expected");
      return false;
    }
    const FormSource* form = Form(l.tokens[at + 1].text);
    uint8_t cmp = compareOf(l.tokens[at + 2].text);
    const std::string& n = l.tokens[at + 3].text;
    if (!form) {
      Fail(l.number, "unknown form " + l.tokens[at + 1].text);
      return false;
    }
    if (!cmp || n.empty() || n.find_first_not_of("0123456789") != std::string::npos || n.size() > 4) {
      Fail(l.number, "copies FORM OP N expected");
      return false;
    }
    s_.code.push_back(kOpCopies);
    s_.code.push_back(cmp);
    s_.code.push_back(AddRef(form->name, "", 0));
    s_.code.push_back(static_cast<uint16_t>(std::atoi(n.c_str())));
    at += 4;
  } else {
    uint8_t kind;
    uint16_t target = 0;
    if (operand[0] == '$') {
      kind = kOperandVariable;
      if (!Variable(l, operand, &target, nullptr)) return false;
    } else {
      // .FIELD is still resolved to the topic's form at this point; the kind additionally records
      // that it was written as a field of the page.
      kind = operand[0] == '.' ? kOperandPageField : kOperandField;
      if (!FieldRef(l, operand, &target, nullptr, nullptr)) return false;
    }
    ++at;
    if (at >= l.tokens.size() || l.tokens[at].quoted) {
      Fail(l.number, "a comparison expected after " + operand);
      return false;
    }
    std::string op = l.tokens[at].text;
    // Stays kNoRef for set and empty, which compare with nothing.
    uint16_t literal = kNoRef;
    uint8_t cmp;
    if (op == "set") {
      cmp = kCompareSet;
      ++at;
    } else if (op == "empty") {
      cmp = kCompareEmpty;
      ++at;
    } else {
      cmp = compareOf(op);
      if (!cmp || at + 1 >= l.tokens.size()) {
        Fail(l.number, "unknown comparison '" + op + "'");
        return false;
      }
      // Exactly one token is taken as the literal, quoted or bare. In guard .A = "x" "message" the
      // second text is therefore left for the guard.
      literal = AddText(l.tokens[at + 1].text);
      at += 2;
    }
    s_.code.push_back(kOpTerm);
    s_.code.push_back(static_cast<uint16_t>(kind | (cmp << 8)));
    s_.code.push_back(target);
    s_.code.push_back(literal);
  }
  // Each comparison leaves one result for the operators to combine.
  ++depth;
  if (depth > maxDepth) maxDepth = depth;
  return true;
}

// ---- actions ----

bool Compiler::IsActionWord(const std::string& w) const {
  // Actions and Entry both use this list to tell where actions begin and end. A word added here
  // needs its own branch in Actions or an entry in kSimple, else kSimple.at throws.
  static const std::set<std::string> kWords = {"set", "clear", "create", "add", "change", "remove",
                                               "done", "yes", "no", "finish"};
  return kWords.count(w) != 0;
}

// Reads actions up to the first quoted token or word that is no action, and gives them as one run
// of the action table. Finding none is not a fault here: count is then 0 and the caller decides.
bool Compiler::Actions(const Line& l, size_t& at, uint16_t* first, uint16_t* count) {
  *first = static_cast<uint16_t>(s_.actions.size());
  // These pointers hold throughout the loop because actions add references but no topics or pages.
  const ScriptTopic* topic = topic_ >= 0 ? &s_.topics[static_cast<size_t>(topic_)] : nullptr;
  const ScriptPage* page = page_ >= 0 ? &s_.pages[static_cast<size_t>(page_)] : nullptr;
  while (at < l.tokens.size()) {
    const Token& t = l.tokens[at];
    if (t.quoted || !IsActionWord(t.text)) break;
    ScriptAction a;
    const std::string& w = t.text;
    ++at;
    if (w == "set" || w == "clear") {
      if (at >= l.tokens.size() || l.tokens[at].quoted) {
        Fail(l.number, w + " needs a field or variable");
        return false;
      }
      std::string target = l.tokens[at++].text;
      if (target[0] == '$') {
        a.opcode = w == "set" ? kActSetVariable : kActClearVariable;
        if (!Variable(l, target, &a.target, nullptr)) return false;
      } else {
        a.opcode = w == "set" ? kActSet : kActClear;
        if (!FieldRef(l, target, &a.target, nullptr, nullptr)) return false;
      }
      if (w == "set") {
        if (at >= l.tokens.size()) {
          Fail(l.number, "set needs a value");
          return false;
        }
        // The token after the target is the value whatever it says: set .A yes yes sets .A to
        // "yes" and then performs the yes action.
        a.literal = l.tokens[at++].text;
      }
    } else if (w == "create") {
      if (at >= l.tokens.size() || !Form(l.tokens[at].text)) {
        Fail(l.number, "create needs a form of the library");
        return false;
      }
      a.target = AddRef(Form(l.tokens[at].text)->name, "", 0);
      ++at;
      a.opcode = kActCreate;
      if (at < l.tokens.size() && !l.tokens[at].quoted && l.tokens[at].text == "tell") {
        a.opcode = kActCreateTell;
        ++at;
      }
    } else {
      static const std::map<std::string, uint8_t> kSimple = {{"add", kActAdd}, {"change", kActChange},
                                                             {"remove", kActRemove}, {"done", kActDone},
                                                             {"yes", kActYes}, {"no", kActNo},
                                                             {"finish", kActFinish}};
      a.opcode = kSimple.at(w);
      bool loopWord = a.opcode == kActAdd || a.opcode == kActChange || a.opcode == kActRemove;
      if (loopWord && (!topic || topic->loopKind == kLoopNone)) {
        Fail(l.number, w + " belongs to the pages of a loop topic");
        return false;
      }
      // The flag is tested as the line is parsed, so confirm has to come ahead of the page's yes
      // and no buttons.
      if ((a.opcode == kActYes || a.opcode == kActNo) && (!page || !(page->flags & kPageConfirm))) {
        Fail(l.number, w + " belongs to a confirm page");
        return false;
      }
    }
    s_.actions.push_back(a);
  }
  *count = static_cast<uint16_t>(s_.actions.size() - *first);
  return true;
}

// ---- statements ----

void Compiler::Topic(const Line& l) {
  // The open page and topic are closed first, while the tables still end with their own rows. If
  // this line then proves malformed no topic is open, and the pages after it are reported as
  // belonging to none.
  FinishPage();
  FinishTopic();
  if (l.tokens.size() < 3 || l.tokens[1].quoted || !l.tokens[2].quoted) {
    Fail(l.number, "topic KEY \"title\" expected");
    return;
  }
  ScriptTopic t;
  t.key = l.tokens[1].text;
  t.title = l.tokens[2].text;
  // A key given twice is reported, but the topic is still opened so that its pages get checked
  // too.
  if (!topicKeys_.insert(t.key).second) Fail(l.number, "topic " + t.key + " given twice");
  t.firstPage = static_cast<uint16_t>(s_.pages.size());
  s_.topics.push_back(t);
  topic_ = static_cast<int>(s_.topics.size() - 1);
  topicLine_ = l.number;
  ScriptTopic& topic = s_.topics.back();
  const GroupSource* loopGroup = nullptr;
  size_t at = 3;
  // The options are read in the order written, and it matters: form has to come before loop rows
  // and before a condition that uses .FIELD. Example: topic K "Title" form F loop rows G max 5
  // name N.
  while (at < l.tokens.size()) {
    const std::string w = l.tokens[at].text;
    if (l.tokens[at].quoted) {
      Fail(l.number, "unexpected text \"" + w + "\"");
      return;
    }
    ++at;
    if (w == "form" && at < l.tokens.size()) {
      const FormSource* f = Form(l.tokens[at].text);
      if (!f) {
        Fail(l.number, "unknown form " + l.tokens[at].text);
        return;
      }
      topic.formRef = AddRef(f->name, "", 0);
      ++at;
    } else if (w == "level" && at < l.tokens.size()) {
      // atoi gives 0 for a word without a number, which the range check then refuses. The limits
      // of max, picture, focus, width, lines and the version work the same way.
      int n = std::atoi(l.tokens[at++].text.c_str());
      if (n < 1 || n > 9) {
        Fail(l.number, "level is 1 to 9");
        return;
      }
      topic.level = static_cast<uint8_t>(n);
    } else if (w == "if") {
      if (!Condition(l, at, &topic.condition)) return;
    } else if (w == "loop" && at + 1 < l.tokens.size()) {
      std::string how = l.tokens[at++].text;
      std::string what = l.tokens[at++].text;
      if (how == "copies") {
        const FormSource* f = Form(what);
        if (!f) {
          Fail(l.number, "unknown form " + what);
          return;
        }
        topic.loopKind = kLoopCopies;
        topic.loopRef = AddRef(f->name, "", 0);
      } else if (how == "rows") {
        const FormSource* f = TopicFormSource();
        if (!f) {
          Fail(l.number, "loop rows needs the topic's form first");
          return;
        }
        const GroupSource* group = nullptr;
        for (const GroupSource& g : f->groups) {
          if (g.name == what) group = &g;
        }
        loopGroup = group;
        if (!group) {
          Fail(l.number, "form " + f->name + " has no repeat group " + what);
          return;
        }
        topic.loopKind = kLoopRows;
        // For rows the reference names the group's first field, which identifies the group; for
        // copies it names just the form. group->first is a field number from 1, hence the - 1.
        topic.loopRef = AddRef(f->name, f->Fields()[group->first - 1]->name, 0);
      } else {
        Fail(l.number, "loop copies FORM or loop rows GROUP expected");
        return;
      }
      // max and name belong to the loop and are read only directly after it; elsewhere on the
      // topic line they are unknown words.
      while (at < l.tokens.size() && (l.tokens[at].text == "max" || l.tokens[at].text == "name")) {
        std::string key = l.tokens[at++].text;
        if (at >= l.tokens.size()) {
          Fail(l.number, key + " needs a value");
          return;
        }
        if (key == "max") {
          int n = std::atoi(l.tokens[at++].text.c_str());
          if (n < 1 || n > 9999) {
            Fail(l.number, "max is 1 to 9999");
            return;
          }
          topic.max = static_cast<uint16_t>(n);
        } else {
          std::string field = l.tokens[at++].text;
          char formName[NameKey::kSize + 1];
          // The loop's reference holds the form for both kinds of loop, so the name field is
          // looked up the same way for copies and rows.
          s_.refs[topic.loopRef].form.ToText(formName);
          const FormSource* f = Form(formName);
          uint16_t number = f ? f->FieldNumber(field) : 0;
          if (!number) {
            Fail(l.number, "form " + std::string(formName) + " has no field " + field);
            return;
          }
          if (topic.loopKind == kLoopRows) {
            // With a rows loop the name must be a field of the repeated group, so that each row
            // has one of its own.
            if (!loopGroup || number < loopGroup->first || number > loopGroup->last) {
              Fail(l.number, "name field " + field + " is not in the loop's group");
              return;
            }
          }
          topic.nameRef = AddRef(f->name, field, 0);
        }
      }
      if (topic.nameRef == kNoRef) {
        Fail(l.number, "a loop needs name FIELD");
        return;
      }
    } else {
      Fail(l.number, "unknown word '" + w + "'");
      return;
    }
  }
}

// Closes the open topic, if there is one. Its pages are the rows added since firstPage, since
// pages of another topic cannot come in between.
void Compiler::FinishTopic() {
  if (topic_ < 0) return;
  ScriptTopic& t = s_.topics[static_cast<size_t>(topic_)];
  t.pageCount = static_cast<uint16_t>(s_.pages.size() - t.firstPage);
  if (t.pageCount == 0) Fail(topicLine_, "topic " + t.key + " has no page");
  if (t.loopKind != kLoopNone && t.pageCount && !(s_.pages[t.firstPage].flags & kPageHub))
    Fail(topicLine_, "loop topic " + t.key + " opens with its hub page");
  topic_ = -1;
}

// Opens a page in the current topic. The first indexes are set to the present ends of the tables;
// FinishPage later works out the entry and guard counts from how far those tables have grown.
void Compiler::Page(const Line& l) {
  FinishPage();
  if (topic_ < 0) {
    Fail(l.number, "a page belongs to a topic");
    return;
  }
  if (l.tokens.size() < 3 || l.tokens[1].quoted || !l.tokens[2].quoted) {
    Fail(l.number, "page KEY \"band title\" expected");
    return;
  }
  ScriptPage g;
  g.key = l.tokens[1].text;
  g.band = l.tokens[2].text;
  g.topic = static_cast<uint16_t>(topic_);
  g.firstEntry = static_cast<uint16_t>(s_.entries.size());
  g.firstGuard = static_cast<uint16_t>(s_.guards.size());
  g.firstAction = static_cast<uint16_t>(s_.actions.size());
  if (!pageKeys_.insert(g.key).second) Fail(l.number, "page " + g.key + " given twice");
  s_.pages.push_back(g);
  page_ = static_cast<int>(s_.pages.size() - 1);
  pageLine_ = l.number;
  buttons_.clear();
  pageHasListLoop_ = false;
  // The page line may carry the page's flag words and its condition.
  size_t at = 3;
  while (at < l.tokens.size()) {
    const Token& t = l.tokens[at];
    if (!t.quoted && t.text == "if") {
      ++at;
      if (!Condition(l, at, &s_.pages.back().condition)) return;
      continue;
    }
    // Each flag word is repacked as a statement of its own, so the page line obeys the same checks
    // as separate lines. hub continue off turns into the statements hub and continue off.
    Line flag;
    flag.number = l.number;
    flag.tokens.push_back(t);
    ++at;
    if (!t.quoted && (t.text == "continue" || t.text == "back") && at < l.tokens.size()) flag.tokens.push_back(l.tokens[at++]);
    static const std::set<std::string> kFlags = {"hub", "confirm", "uncounted", "continue", "back"};
    if (t.quoted || !kFlags.count(t.text)) return Fail(l.number, "unknown word '" + t.text + "'");
    PageAttribute(flag);
  }
}

// Closes the open page, if there is one, and makes the checks that need all its entries. Topic,
// Page and Run call it, so a page lasts until the next page, the next topic or the end.
void Compiler::FinishPage() {
  if (page_ < 0) return;
  ScriptPage& g = s_.pages[static_cast<size_t>(page_)];
  g.entryCount = static_cast<uint16_t>(s_.entries.size() - g.firstEntry);
  g.guardCount = static_cast<uint16_t>(s_.guards.size() - g.firstGuard);
  // focus counts entries from 1 and may be written above them, so whether the entry exists can be
  // told only now.
  if (g.focus > g.entryCount) Fail(pageLine_, "focus names entry " + std::to_string(g.focus) + " of " +
                                                std::to_string(g.entryCount));
  if ((g.flags & kPageHub) && !pageHasListLoop_) Fail(pageLine_, "a hub page lists its loop (list loop)");
  page_ = -1;
}

// Handles one statement that describes the open page, whether it had a line of its own or came
// from the page line. Statement and Page make sure that a page is open before calling.
void Compiler::PageAttribute(const Line& l) {
  ScriptPage& g = s_.pages[static_cast<size_t>(page_)];
  const std::string& w = l.tokens[0].text;
  // Gives an empty text past the end of the line, so a missing word simply fails the comparisons
  // below.
  auto word = [&](size_t i) -> std::string { return i < l.tokens.size() ? l.tokens[i].text : std::string(); };
  // n counts the statement word itself; a mismatch is reported here.
  auto expect = [&](size_t n) {
    if (l.tokens.size() != n) {
      Fail(l.number, w + ": wrong number of words");
      return false;
    }
    return true;
  };
  const ScriptTopic& topic = s_.topics[g.topic];
  if (w == "picture") {
    if (!expect(2)) return;
    if (word(1) == "none") {
      g.flags |= kPageNoPicture;
    } else {
      int n = std::atoi(word(1).c_str());
      if (n < 1 || n > 65535) return Fail(l.number, "picture is a number or none");
      g.picture = static_cast<uint16_t>(n);
    }
  } else if (w == "clip") {
    if (!expect(2) || !l.tokens[1].quoted) return Fail(l.number, "clip \"name\" expected");
    g.clip = word(1);
  } else if (w == "mode") {
    if (!expect(2) || (word(1) != "0" && word(1) != "1" && word(1) != "2")) return Fail(l.number, "mode is 0, 1 or 2");
    g.mode = static_cast<uint8_t>(word(1)[0] - '0');
    // 0 is a mode of its own, so this flag is what tells mode 0 from a page without a mode
    // statement.
    g.flags |= kPageHasMode;
  } else if (w == "tab") {
    if (!expect(2)) return;
    if (word(1) == "keep") g.tab = 0;
    else if (word(1) == "form") g.tab = 1;
    else if (word(1) == "list") g.tab = 2;
    else Fail(l.number, "tab is keep, form or list");
  } else if (w == "ref") {
    if (l.tokens.size() != 4 || !l.tokens[2].quoted || !l.tokens[3].quoted)
      return Fail(l.number, "ref TYPE \"key\" \"title\" expected");
    g.refType = word(1);
    g.refKey = word(2);
    g.refTitle = word(3);
  } else if (w == "continue" || w == "back") {
    if (!expect(2) || word(1) != "off") return Fail(l.number, w + " off expected");
    g.flags |= w == "continue" ? kPageContinueOff : kPageBackOff;
  } else if (w == "uncounted") {
    if (expect(1)) g.flags |= kPageUncounted;
  } else if (w == "hub") {
    if (!expect(1)) return;
    if (topic.loopKind == kLoopNone) return Fail(l.number, "hub belongs to a loop topic");
    // Since the hub has to be the topic's first page, FinishTopic can look for it at firstPage
    // alone. The flag must also be set before the list loop entry, which Entry refuses on a page
    // that is no hub yet.
    if (static_cast<size_t>(page_) != topic.firstPage) return Fail(l.number, "the hub is the loop topic's first page");
    g.flags |= kPageHub;
  } else if (w == "confirm") {
    if (!expect(1)) return;
    if (topic.loopKind == kLoopNone) return Fail(l.number, "confirm belongs to a loop topic");
    g.flags |= kPageConfirm;
  } else if (w == "focus") {
    if (!expect(2)) return;
    int n = std::atoi(word(1).c_str());
    if (n < 1 || n > 255) return Fail(l.number, "focus is an entry number from 1");
    g.focus = static_cast<uint8_t>(n);
  } else if (w == "intro") {
    if (!expect(2) || !l.tokens[1].quoted) return Fail(l.number, "intro \"text\" or intro << expected");
    if (!g.markup.empty()) return Fail(l.number, "a page has one intro");
    g.markup = word(1);
    // The text must parse once the inserted values are taken out.
    std::string plain;
    // Each {...} is replaced by a single x so that the markup parser sees ordinary text in its
    // place: "Due {F.DAY} at noon" is tested as "Due x at noon". The stored markup keeps the
    // braces.
    for (size_t i = 0; i < g.markup.size(); ++i) {
      if (g.markup[i] == '{') {
        size_t close = g.markup.find('}', i);
        if (close == std::string::npos) return Fail(l.number, "{ without }");
        i = close;
        plain += 'x';
        continue;
      }
      plain += g.markup[i];
    }
    FormattedText parsed;
    if (ParseMarkup(plain.c_str(), &parsed)) Fail(l.number, "the intro's markup is not well formed");
  } else if (w == "guard") {
    size_t at = 1;
    ScriptGuard guard;
    if (!Condition(l, at, &guard.condition)) return;
    // The condition must leave exactly one token, the quoted message.
    if (at + 1 != l.tokens.size() || !l.tokens[at].quoted) return Fail(l.number, "guard COND \"message\" expected");
    guard.message = l.tokens[at].text;
    s_.guards.push_back(guard);
  } else if (w == "on") {
    if (word(1) != "continue") return Fail(l.number, "on continue ACTION... expected");
    // The page stores a single run of actions, so a second on continue would have nowhere to go.
    if (g.actionCount) return Fail(l.number, "a page has one on continue");
    size_t at = 2;
    uint16_t first = 0, count = 0;
    if (!Actions(l, at, &first, &count)) return;
    if (at < l.tokens.size()) return Fail(l.number, "unknown word '" + l.tokens[at].text + "'");
    if (!count) return Fail(l.number, "on continue needs an action");
    ScriptPage& again = s_.pages[static_cast<size_t>(page_)];
    // Replaces the start set by Page: buttons above this line may have added their own actions
    // since then.
    again.firstAction = first;
    again.actionCount = count;
  } else {
    Fail(l.number, "unknown statement '" + w + "'");
  }
}

// Parses one entry line: the kind, an optional target (field NAME, var $NAME or loop), the quoted
// label, then options in any order. Example: edit field AMT "Amount" place right width 10
// required. The entry is built locally and added at the end, so a faulty line leaves no entry
// behind.
void Compiler::Entry(const Line& l, uint8_t kind) {
  ScriptPage& g = s_.pages[static_cast<size_t>(page_)];
  const ScriptTopic& topic = s_.topics[g.topic];
  ScriptEntry e;
  e.kind = kind;
  e.placement = kPlaceBelow;
  size_t at = 1;
  const FieldSource* field = nullptr;
  const FormSource* form = nullptr;
  auto word = [&](size_t i) -> const Token* { return i < l.tokens.size() ? &l.tokens[i] : nullptr; };
  if (word(at) && !word(at)->quoted) {
    const std::string& w = word(at)->text;
    if (w == "field") {
      if (!word(at + 1) || word(at + 1)->quoted) return Fail(l.number, "field NAME expected");
      std::string name = word(at + 1)->text;
      const FormSource* pageForm = TopicFormSource();
      if (!pageForm) return Fail(l.number, "a field entry needs its topic's form");
      // The leading dot makes FieldRef use the topic's form, and NAME may carry a #n. Only this
      // branch sets form; for a variable it stays null, which the choice list and group checks
      // below rely on.
      if (!FieldRef(l, "." + name, &e.target, &field, &form)) return;
      e.flags |= kEntryFlagField;
      e.valueType = field->code;
      at += 2;
    } else if (w == "var") {
      if (!word(at + 1) || word(at + 1)->text.empty() || word(at + 1)->text[0] != '$')
        return Fail(l.number, "var $NAME expected");
      // The target is a field number of the variables form here but a reference index for a field;
      // the flag set next tells them apart.
      if (!Variable(l, word(at + 1)->text, &e.target, &field)) return;
      e.flags |= kEntryFlagVariable;
      e.valueType = field->code;
      at += 2;
    } else if (w == "loop") {
      if (kind != kEntryList) return Fail(l.number, "only a list entry lists a loop");
      if (!(g.flags & kPageHub)) return Fail(l.number, "a loop list belongs to the hub page");
      e.flags |= kEntryFlagLoopList;
      pageHasListLoop_ = true;
      ++at;
    }
  }
  if (!word(at) || !word(at)->quoted) return Fail(l.number, "the entry's \"label\" expected");
  e.label = word(at)->text;
  ++at;
  std::vector<std::string> choices;
  bool haveChoices = false;
  bool actionsSeen = false;
  while (at < l.tokens.size()) {
    const Token& t = l.tokens[at];
    if (t.quoted) return Fail(l.number, "unexpected text \"" + t.text + "\"");
    const std::string& w = t.text;
    if (w == "place" && word(at + 1)) {
      static const std::map<std::string, uint8_t> kPlaces = {
          {"same", kPlaceSame}, {"right", kPlaceRight}, {"below", kPlaceBelow}, {"line", kPlaceLine}, {"column", kPlaceColumn}};
      auto it = kPlaces.find(word(at + 1)->text);
      if (it == kPlaces.end()) return Fail(l.number, "place is same, right, below, line or column");
      e.placement = it->second;
      at += 2;
    } else if ((w == "width" || w == "lines") && word(at + 1)) {
      int n = std::atoi(word(at + 1)->text.c_str());
      if (n < 1 || n > 255) return Fail(l.number, w + " is 1 to 255");
      (w == "width" ? e.width : e.lines) = static_cast<uint8_t>(n);
      at += 2;
    } else if (w == "choices") {
      ++at;
      haveChoices = true;
      if (word(at) && word(at)->quoted) {
        while (word(at) && word(at)->quoted) choices.push_back(l.tokens[at++].text);
      } else if (word(at)) {
        // A named list is sought in the script first, then in the library and in the field's form.
        // The form's lists are searched last and overwrite a match, so they win over a library
        // list of the same name.
        std::string list = l.tokens[at++].text;
        auto own = lists_.find(list);
        if (own != lists_.end()) {
          choices = own->second;
        } else {
          const ChoiceListSource* found = nullptr;
          for (const ChoiceListSource& c : lib_.choices) {
            if (c.name == list) found = &c;
          }
          if (form) {
            for (const ChoiceListSource& c : form->choices) {
              if (c.name == list) found = &c;
            }
          }
          if (!found) return Fail(l.number, "unknown choice list " + list);
          // Only the value of each row is taken, not its display text.
          for (const auto& row : found->rows) choices.push_back(row.first);
        }
      } else {
        return Fail(l.number, "choices need texts or a list name");
      }
    } else if (w == "required") {
      e.flags |= kEntryFlagRequired;
      ++at;
    } else if (w == "link") {
      e.flags |= kEntryFlagLink;
      ++at;
    } else if (w == "if") {
      ++at;
      if (!Condition(l, at, &e.condition)) return;
    } else if (IsActionWord(w)) {
      if (kind != kEntryButton) return Fail(l.number, "only a button entry has actions");
      // Actions reads as far as it can, so meeting another action word means that something stood
      // in between, as in done required finish. The entry can hold only one unbroken run.
      if (actionsSeen) return Fail(l.number, "a button's actions come together");
      uint16_t first = 0, count = 0;
      if (!Actions(l, at, &first, &count)) return;
      e.firstAction = first;
      e.actionCount = count;
      actionsSeen = true;
    } else {
      return Fail(l.number, "unknown word '" + w + "'");
    }
  }
  // Without actions the entry points at the present end of the table.
  if (!actionsSeen) e.firstAction = static_cast<uint16_t>(s_.actions.size());
  // What each kind needs.
  bool choiceKind = kind == kEntryRadio || kind == kEntryDrop || kind == kEntryList;
  // A loop list needs no choices; the other lists, radios and drops do.
  if (choiceKind && !(e.flags & kEntryFlagLoopList) && choices.empty())
    return Fail(l.number, "a " + l.tokens[0].text + " entry needs its choices");
  if (!choiceKind && haveChoices) return Fail(l.number, "only radio, drop and list entries have choices");
  if ((kind == kEntryButton || kind == kEntryText) && (e.flags & (kEntryFlagField | kEntryFlagVariable)))
    return Fail(l.number, "a " + l.tokens[0].text + " entry writes nothing: no field or variable");
  if ((kind == kEntryEdit || kind == kEntryCheck || choiceKind) && !(e.flags & (kEntryFlagField | kEntryFlagVariable | kEntryFlagLoopList)))
    return Fail(l.number, "a " + l.tokens[0].text + " entry needs a field or a variable");
  if (field) {
    const ValueTypeInfo* type = FindValueType(field->code, field->kind);
    if (field->code == 22 || field->code == 23) return Fail(l.number, "field " + field->name + " holds no value");
    if (kind == kEntryCheck && type->storage != Storage::Check)
      return Fail(l.number, "a check entry needs a check field (" + field->name + " is not one)");
    if (kind == kEntryRadio && field->code == 1 && form) {
      // A one-of group: one option field after the head for each choice.
      uint16_t head = form->FieldNumber(field->name);
      std::vector<const FieldSource*> all = form->Fields();
      size_t options = 0;
      // head counts from 1, so as an index it is already the field after the head. If the head is
      // field 5 and fields 6 and 7 have code 3 but field 8 does not, there are 2 options, and an
      // entry with 3 choices is refused. Spare options are allowed.
      for (size_t i = head; i < all.size() && all[i]->code == 3; ++i) ++options;
      if (options < choices.size())
        return Fail(l.number, "group " + field->name + " has " + std::to_string(options) + " options for " +
                                  std::to_string(choices.size()) + " choices");
    }
  }
  if (kind == kEntryButton) {
    // Only button labels have to differ, and only within one page.
    if (!buttons_.insert(e.label).second) return Fail(l.number, "button \"" + e.label + "\" given twice on the page");
  }
  if (g.flags & kPageConfirm) {
    if (kind != kEntryButton && kind != kEntryText) return Fail(l.number, "a confirm page has only text and buttons");
  }
  (void)topic;
  // Taken only now because a condition on this line may have added its literal to the same table.
  // The choices are then appended without AddText, which could reuse scattered slots, while the
  // entry needs one run it can give by start and count.
  e.firstChoice = static_cast<uint16_t>(s_.choices.size());
  // An entry's choices are a run of their own in the text table.
  for (const std::string& c : choices) s_.choices.push_back(c);
  e.choiceCount = static_cast<uint16_t>(choices.size());
  s_.entries.push_back(e);
}

// Sends one line where it belongs: header first, then script-wide statements, topic and page, then
// the entry kinds. What remains goes to PageAttribute, which also reports unknown words.
void Compiler::Statement(const Line& l) {
  const std::string& w = l.tokens[0].text;
  if (l.tokens[0].quoted) return Fail(l.number, "a statement starts with a word");
  if (!haveHeader_) {
    if (w != "interview" || l.tokens.size() != 3) return Fail(l.number, "the script starts with interview LIB VERSION");
    // Set as soon as the line has the right shape. A wrong library or version is thus reported
    // once and the rest of the script is still checked.
    haveHeader_ = true;
    if (l.tokens[1].text != lib_.name)
      return Fail(l.number, "the script is for library " + l.tokens[1].text + ", not " + lib_.name);
    s_.library = NameKey(lib_.name.c_str());
    int v = std::atoi(l.tokens[2].text.c_str());
    if (v < 1 || v > 65535) return Fail(l.number, "the version is 1 to 65535");
    s_.version = static_cast<uint16_t>(v);
    return;
  }
  if (w == "interview") return Fail(l.number, "interview given twice");
  if (w == "variables") {
    if (l.tokens.size() != 2) return Fail(l.number, "variables FORM expected");
    if (variables_) return Fail(l.number, "variables given twice");
    // Variable resolves names at the point of use, so this statement has to stand above the first
    // $NAME.
    variables_ = Form(l.tokens[1].text);
    if (!variables_) return Fail(l.number, "unknown form " + l.tokens[1].text);
    s_.variablesForm = NameKey(variables_->name.c_str());
    return;
  }
  if (w == "choices") {
    if (l.tokens.size() < 3 || l.tokens[1].quoted) return Fail(l.number, "choices NAME \"text\"... expected");
    std::vector<std::string> texts;
    for (size_t i = 2; i < l.tokens.size(); ++i) {
      if (!l.tokens[i].quoted) return Fail(l.number, "choices NAME \"text\"... expected");
      texts.push_back(l.tokens[i].text);
    }
    if (!lists_.emplace(l.tokens[1].text, texts).second) return Fail(l.number, "choices " + l.tokens[1].text + " given twice");
    return;
  }
  if (w == "topic") return Topic(l);
  if (w == "page") return Page(l);
  static const std::map<std::string, uint8_t> kKinds = {{"button", kEntryButton}, {"text", kEntryText},
                                                        {"edit", kEntryEdit}, {"check", kEntryCheck},
                                                        {"radio", kEntryRadio}, {"drop", kEntryDrop},
                                                        {"list", kEntryList}};
  if (page_ < 0) return Fail(l.number, "'" + w + "' belongs to a page");
  auto kind = kKinds.find(w);
  if (kind != kKinds.end()) return Entry(l, kind->second);
  PageAttribute(l);
}

// Splits, runs the statements in order, closes the last page and topic, and encodes only if no
// fault was recorded. Lines that could be split are still checked when others could not, so both
// sorts of fault show up together.
bool Compiler::Run(const std::string& text, std::vector<uint8_t>* out, std::string* error) {
  Split(text);
  for (const Line& l : lines_) Statement(l);
  FinishPage();
  FinishTopic();
  // These two are reported only when nothing else was, so an empty script gives one message rather
  // than two.
  if (!haveHeader_ && errors_.empty()) Fail(1, "the script starts with interview LIB VERSION");
  if (s_.pages.empty() && errors_.empty()) Fail(1, "the script has no page");
  // Indexes were cut to 16 bits while parsing and are right only within these limits. References
  // and texts must also stay below kNoRef, which stands for "none" and cannot be an index.
  if (s_.refs.size() >= kNoRef || s_.choices.size() >= kNoRef || s_.code.size() > 0xFFFF ||
      s_.actions.size() > 0xFFFF || s_.entries.size() > 0xFFFF)
    Fail(1, "the script is too large");
  if (!errors_.empty()) {
    error->clear();
    for (const std::string& e : errors_) *error += (error->empty() ? "" : "\n") + e;
    return false;
  }
  *out = s_.Encode();
  // The output is read back as the program reads it.
  InterviewScript check;
  // Decode gives a true result on failure. By then *out is already filled, so the caller must go
  // by the return value and not by whether there are bytes.
  if (check.Decode(out->data(), out->size())) {
    *error = file_ + ": the compiled script does not load back";
    return false;
  }
  return true;
}

}  // namespace

// The way in from outside: the compiler object lives for this one script. file serves only to
// begin the messages; the text itself is passed in and no file is opened here.
bool CompileInterview(const std::string& file, const std::string& text, const LibrarySource& library,
                      std::vector<uint8_t>* out, std::string* error) {
  Compiler compiler(file, library);
  return compiler.Run(text, out, error);
}
