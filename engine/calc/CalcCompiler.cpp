#include "engine/calc/CalcCompiler.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

uint8_t CalcScaleOfCode(uint8_t code) {
  switch (code) {
    case 1: case 2: case 6: case 10: case 11: case 14: case 15: return 0;
    case 12: case 13: return 2;
    case 16: return 6;  // a percentage's 4 places of percent are 6 places of fraction
    case 17: case 18: case 19: case 20: return 4;
    default: return kCalcNotNumber;
  }
}

uint32_t CalcDirectoryHash(const CalcFormEntry& form) {
  uint32_t h = 2166136261u;
  auto mix = [&h](uint8_t b) { h = (h ^ b) * 16777619u; };
  for (const CalcFieldEntry& f : form.fields) {
    for (size_t i = 0; i < 8; ++i)
      mix(static_cast<uint8_t>(i < f.name.size() ? std::toupper(static_cast<unsigned char>(f.name[i])) : ' '));
    mix(f.code);
    mix(static_cast<uint8_t>(f.rows >> 8));
    mix(static_cast<uint8_t>(f.rows));
  }
  return h;
}

namespace {
std::string LineText(int line, const std::string& text) { return "line " + std::to_string(line) + ": " + text; }

// ---- Directory text -------------------------------------------------------

}  // namespace

StatusCode ParseCalcDirectory(const std::string& text, CalcDirectory& out, std::vector<CalcDiagnostic>& diags) {
  out = CalcDirectory();
  size_t pos = 0;
  int line = 0;
  const size_t before = diags.size();
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(pos, end - pos);
    pos = end + 1;
    ++line;
    const size_t hash = row.find('#');
    if (hash != std::string::npos) row.erase(hash);
    std::vector<std::string> words;
    size_t i = 0;
    while (i < row.size()) {
      while (i < row.size() && std::isspace(static_cast<unsigned char>(row[i]))) ++i;
      size_t j = i;
      while (j < row.size() && !std::isspace(static_cast<unsigned char>(row[j]))) ++j;
      if (j > i) words.push_back(row.substr(i, j - i));
      i = j;
    }
    if (words.empty()) continue;
    if (words[0] == "form" && words.size() == 2) {
      out.forms.push_back(CalcFormEntry{words[1], {}});
    } else if ((words.size() == 2 || words.size() == 3) && !out.forms.empty()) {
      char* stop = nullptr;
      const long code = std::strtol(words[1].c_str(), &stop, 10);
      if (*stop || code < 1 || code > 255) {
        diags.push_back({line, LineText(line, "bad type code " + words[1])});
        continue;
      }
      long rows = 1;
      if (words.size() == 3) {
        rows = std::strtol(words[2].c_str(), &stop, 10);
        if (*stop || rows < 1 || rows > kCalcMaxRows) {
          diags.push_back({line, LineText(line, "bad row count " + words[2])});
          continue;
        }
      }
      out.forms.back().fields.push_back(
          CalcFieldEntry{words[0], static_cast<uint8_t>(code), static_cast<uint16_t>(rows)});
    } else {
      diags.push_back({line, LineText(line, "expected `form NAME` or `FIELD CODE [ROWS]`")});
    }
  }
  return diags.size() == before ? StatusCode(kStatusOk) : StatusCode(kStatusCalcSourceRefused);
}

namespace {
// ---- Tokens ---------------------------------------------------------------

enum class Tok { End, Ident, Number, String, Op };

struct Token {
  Tok kind;
  std::string text;
  int line;
  int64_t units = 0;
  uint8_t scale = 0;
};

// Lines are counted from `firstLine`, so several sources share one numbering.
bool Tokenize(const std::string& src, std::vector<Token>& out, std::vector<CalcDiagnostic>& diags,
              int firstLine = 1) {
  int line = firstLine;
  size_t i = 0;
  bool ok = true;
  while (i < src.size()) {
    const char c = src[i];
    if (c == '\n') { ++line; ++i; continue; }
    if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
    if (c == '#') { while (i < src.size() && src[i] != '\n') ++i; continue; }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = i;
      while (j < src.size() && (std::isalnum(static_cast<unsigned char>(src[j])) || src[j] == '_')) ++j;
      out.push_back({Tok::Ident, src.substr(i, j - i), line});
      i = j;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      Token t{Tok::Number, "", line};
      int64_t v = 0;
      size_t j = i;
      bool overflow = false;
      auto digit = [&](char d) {
        if (v > (INT64_MAX - 9) / 10) overflow = true; else v = v * 10 + (d - '0');
      };
      while (j < src.size() && std::isdigit(static_cast<unsigned char>(src[j]))) digit(src[j++]);
      int scale = 0;
      if (j + 1 < src.size() && src[j] == '.' && std::isdigit(static_cast<unsigned char>(src[j + 1]))) {
        ++j;
        while (j < src.size() && std::isdigit(static_cast<unsigned char>(src[j]))) { digit(src[j++]); ++scale; }
      }
      if (j < src.size() && src[j] == '%') { scale += 2; ++j; }
      t.text = src.substr(i, j - i);
      if (overflow || scale > 6) {
        diags.push_back({line, LineText(line, "number " + t.text + " out of range (at most 6 decimal places)")});
        ok = false;
      }
      t.units = v;
      t.scale = static_cast<uint8_t>(std::min(scale, 6));
      out.push_back(t);
      i = j;
      continue;
    }
    if (c == '"') {
      size_t j = i + 1;
      while (j < src.size() && src[j] != '"' && src[j] != '\n') ++j;
      if (j >= src.size() || src[j] != '"') {
        diags.push_back({line, LineText(line, "text not closed")});
        ok = false;
        i = j;
        continue;
      }
      out.push_back({Tok::String, src.substr(i + 1, j - i - 1), line});
      i = j + 1;
      continue;
    }
    static const char* const kOps[] = {"..", "<=", ">=", "<>", "->", "{", "}", "[", "]", "+", "-", "*", "/", "(", ")", ",", ".", "<", ">", "="};
    bool matched = false;
    for (const char* op : kOps) {
      const size_t n = std::char_traits<char>::length(op);
      if (src.compare(i, n, op) == 0) {
        out.push_back({Tok::Op, op, line});
        i += n;
        matched = true;
        break;
      }
    }
    if (!matched) {
      diags.push_back({line, LineText(line, std::string("unexpected character '") + c + "'")});
      ok = false;
      ++i;
    }
  }
  out.push_back({Tok::End, "", line});
  return ok;
}

// ---- Parser and code generator ---------------------------------------------

struct Node {  // a (form, field) of the library, or a check (field = 0x8000 + rule)
  uint16_t form, field;
  bool operator<(const Node& o) const { return form != o.form ? form < o.form : field < o.field; }
  bool operator==(const Node& o) const { return form == o.form && field == o.field; }
};

struct PendingRule {
  CalcRule rule;
  std::vector<uint8_t> code;
  std::vector<Node> sources;   // ordered dependencies (prev edges left out)
  int line;
  Node node;
  std::string text, id;
};

struct FormWork {
  std::vector<PendingRule> rules;
  CalcFormProgram prog;
};

class Compiler {
public:
  Compiler(const CalcDirectory& dir, std::vector<CalcDiagnostic>& diags) : dir_(dir), diags_(diags) {}

  StatusCode Run(const std::vector<CalcSource>& sources, CalcLibrary& out);

private:
  const Token& Peek(size_t k = 0) const { return toks_[std::min(pos_ + k, toks_.size() - 1)]; }
  const Token& Next() { const Token& t = Peek(); if (pos_ < toks_.size() - 1) ++pos_; return t; }
  bool IsOp(const char* op, size_t k = 0) const { return Peek(k).kind == Tok::Op && Peek(k).text == op; }
  bool IsWord(const char* w, size_t k = 0) const { return Peek(k).kind == Tok::Ident && Peek(k).text == w; }
  bool Error(int line, const std::string& text) {
    diags_.push_back({line, LineText(line, text)});
    return false;
  }
  bool Expect(const char* op) {
    if (IsOp(op)) { Next(); return true; }
    return Error(Peek().line, std::string("expected '") + op + "'");
  }
  bool StartsStatement() const {
    return IsWord("form") || IsWord("calc") || IsWord("default") || IsWord("check") || IsWord("main") ||
           IsWord("entry") || IsWord("report") || IsWord("transfer") || IsWord("detail") ||
           (IsWord("statement") && !IsOp("(", 1)) || Peek().kind == Tok::End;
  }
  void SkipStatement() {
    Next();
    while (!StartsStatement()) Next();
  }

  uint16_t FindForm(const std::string& n) const {
    for (size_t i = 0; i < dir_.forms.size(); ++i)
      if (dir_.forms[i].name == n) return static_cast<uint16_t>(i);
    return kCalcNone;
  }
  uint16_t FindField(uint16_t form, const std::string& n) const {
    const auto& f = dir_.forms[form].fields;
    for (size_t i = 0; i < f.size(); ++i)
      if (f[i].name == n) return static_cast<uint16_t>(i + 1);
    return 0;
  }
  bool FieldOf(uint16_t form, const Token& t, uint16_t* field) {
    *field = FindField(form, t.text);
    if (!*field) return Error(t.line, "unknown field " + t.text + " on form " + dir_.forms[form].name);
    if (CalcScaleOfCode(dir_.forms[form].fields[*field - 1].code) == kCalcNotNumber)
      return Error(t.line, dir_.forms[form].name + "." + t.text + " is not a number field");
    return true;
  }
  bool FormName(const Token& t, uint16_t* form) {
    *form = FindForm(t.text);
    if (*form == kCalcNone) return Error(t.line, "unknown form " + t.text);
    return true;
  }

  void Emit(uint8_t b) { cur_->code.push_back(b); }
  void Emit16(uint16_t v) { Emit(static_cast<uint8_t>(v >> 8)); Emit(static_cast<uint8_t>(v)); }
  uint16_t RefIndex(const CalcRef& ref) {
    auto& refs = work_->prog.refs;
    for (size_t i = 0; i < refs.size(); ++i) {
      const CalcRef& r = refs[i];
      if (r.relation == ref.relation && r.form == ref.form && r.field == ref.field && r.field2 == ref.field2 &&
          r.rows == ref.rows && r.row == ref.row)
        return static_cast<uint16_t>(i);
    }
    refs.push_back(ref);
    return static_cast<uint16_t>(refs.size() - 1);
  }
  void AddSource(CalcRelation rel, uint16_t form, uint16_t field) {
    if (rel == CalcRelation::Prev || field == 0) return;
    cur_->sources.push_back(Node{form, field});
  }
  // `row` kCalcSameRow on a field of one row reads that row.
  void EmitRef(uint8_t op, CalcRelation rel, uint16_t form, uint16_t field, uint16_t field2 = 0, uint16_t rows = 0,
               uint16_t row = kCalcSameRow) {
    const uint8_t scale = field ? CalcScaleOfCode(dir_.forms[form].fields[field - 1].code) : 0;
    if (rows || !field || (row == kCalcSameRow && dir_.forms[form].fields[field - 1].rows <= 1)) row = 0;
    Emit(op);
    Emit16(RefIndex(CalcRef{rel, scale, form, field, field2, rows, row}));
    AddSource(rel, form, field);
  }
  // After a field: `[*]`, every row of its table (the row count in `rows`);
  // `[N]`, its row N counted from 1 (`row` = N - 1). Without either, `rows` is
  // 0 and `row` kCalcSameRow: the row the rule works out. False after a
  // diagnostic.
  bool Rows(uint16_t form, uint16_t field, uint16_t* rows, uint16_t* row) {
    *rows = 0;
    *row = kCalcSameRow;
    if (!IsOp("[")) return true;
    const int line = Next().line;
    const CalcFieldEntry& f = dir_.forms[form].fields[field - 1];
    const std::string name = dir_.forms[form].name + "." + f.name;
    if (Peek().kind == Tok::Number) {
      const Token n = Next();
      if (!Expect("]")) return false;
      if (n.scale != 0 || n.units < 1 || n.units > f.rows)
        return Error(line, "row " + n.text + " of " + name + " does not exist; it has " +
                               (f.rows == 1 ? std::string("one row") : "rows 1 to " + std::to_string(f.rows)));
      *row = static_cast<uint16_t>(n.units - 1);
      return true;
    }
    if (!Expect("*") || !Expect("]")) return false;
    if (f.rows <= 1) return Error(line, name + " is not a table line; [*] sums a table's rows");
    *rows = f.rows;
    return true;
  }

  // A reference: answers false after a diagnostic. With countOnly, `all F` and
  // `children F` may stand without a field.
  bool Reference(uint8_t op, bool countOnly);
  bool Primary();
  bool Unary();
  bool Mul();
  bool Add();
  bool Compare();
  bool Not();
  bool And();
  bool Expr();
  bool Args(const std::string& fn, int* count, bool ranges);
  bool Rule(CalcRuleKind kind);
  bool Check();
  bool Entry();
  bool Report();
  bool Transfer();
  bool Detail();
  // FORM.FIELD, or FIELD of the form being read; any field type.
  bool QualifiedField(uint16_t* form, uint16_t* field);

  StatusCode Compile(CalcLibrary& out, size_t before);
  // The place of a line of the joined sources: "line N", or "FILE line N"
  // when it lies in another source than `here`.
  std::string Place(int line, int here) const;
  // The source holding a line of the joined sources, and its line there.
  size_t SourceOf(int line, int* local) const;

  const CalcDirectory& dir_;
  std::vector<CalcDiagnostic>& diags_;
  std::vector<CalcSource> sources_;
  std::vector<int> firstLines_;     // the joined line of each source's line 1
  std::vector<size_t> sourceStarts_;  // the token that opens each source after the first
  std::vector<Token> toks_;
  size_t pos_ = 0;
  std::vector<FormWork> forms_;
  FormWork* work_ = nullptr;
  PendingRule* cur_ = nullptr;
  uint16_t formIndex_ = kCalcNone;
  uint16_t mainForm_ = kCalcNone, statementForm_ = kCalcNone;
  std::vector<CalcEntry> entries_;
  std::vector<CalcReport> reports_;
  std::vector<CalcTransfer> transfers_;
  std::vector<CalcDetail> details_;
};

bool Compiler::QualifiedField(uint16_t* form, uint16_t* field) {
  const Token first = Next();
  if (first.kind != Tok::Ident) return Error(first.line, "expected a field, found '" + first.text + "'");
  Token name = first;
  if (IsOp(".")) {
    Next();
    if (!FormName(first, form)) return false;
    name = Next();
  } else if (formIndex_ == kCalcNone) {
    return Error(first.line, "field " + first.text + " outside a form needs its form: FORM." + first.text);
  } else {
    *form = formIndex_;
  }
  *field = FindField(*form, name.text);
  if (!*field) return Error(name.line, "unknown field " + name.text + " on form " + dir_.forms[*form].name);
  return true;
}

// entry "TEXT" level N form FORM [field FIELD]
bool Compiler::Entry() {
  const int line = Next().line;
  const Token text = Next();
  if (text.kind != Tok::String) return Error(line, "entry needs its text: entry \"TEXT\" level N form FORM");
  if (!IsWord("level") || Peek(1).kind != Tok::Number) return Error(line, "expected `level N` after the entry's text");
  Next();
  const Token level = Next();
  if (level.scale != 0 || level.units < 1 || level.units > 5) return Error(level.line, "entry level " + level.text + " is not 1 to 5");
  if (!IsWord("form")) return Error(line, "expected `form FORM` after the entry's level");
  Next();
  CalcEntry e{text.text, static_cast<uint8_t>(level.units), 0, 0};
  if (!FormName(Next(), &e.form)) return false;
  if (IsWord("field")) {
    Next();
    const Token f = Next();
    e.field = FindField(e.form, f.text);
    if (!e.field) return Error(f.line, "unknown field " + f.text + " on form " + dir_.forms[e.form].name);
  }
  entries_.push_back(e);
  return true;
}

// report "TITLE" errors|warnings|info|overrides|missing|all|form
bool Compiler::Report() {
  const int line = Next().line;
  const Token title = Next();
  if (title.kind != Tok::String) return Error(line, "report needs its title: report \"TITLE\" errors");
  const Token what = Next();
  static const struct { const char* word; uint8_t flag, severity; } kKinds[] = {
      {"errors", 0, kReportErrors}, {"warnings", 0, kReportWarnings}, {"info", 0, kReportInfo},
      {"overrides", 0, kReportOverrides}, {"missing", 0, kReportMissing}, {"all", 0, kReportAll},
      {"form", 1, kReportAll}};
  for (const auto& k : kKinds) {
    if (what.kind == Tok::Ident && what.text == k.word) {
      if (reports_.size() == kCalcMaxReports) return Error(line, "more than 10 report entries");
      reports_.push_back(CalcReport{title.text, k.flag, k.severity});
      return true;
    }
  }
  return Error(what.line, "expected errors, warnings, info, overrides, missing, all or form after the report's title");
}

// transfer from LIBRARY { FORM.FIELD = FORM.FIELD ... }
bool Compiler::Transfer() {
  const int line = Next().line;
  if (!IsWord("from")) return Error(line, "expected `transfer from LIBRARY {`");
  Next();
  const Token lib = Next();
  if ((lib.kind != Tok::Ident && lib.kind != Tok::Number) || lib.text.size() > 8)
    return Error(lib.line, "expected the source library's name after `transfer from`");
  if (!Expect("{")) return false;
  CalcTransfer t{lib.text, {}};
  while (!IsOp("}")) {
    if (Peek().kind == Tok::End) return Error(line, "transfer from " + lib.text + " is not closed with }");
    CalcTransferRow row{};
    if (!QualifiedField(&row.targetForm, &row.targetField) || !Expect("=")) return false;
    const Token sf = Next();
    if (sf.kind != Tok::Ident || sf.text.size() > 8 || !IsOp(".")) return Error(sf.line, "expected the source's FORM.FIELD");
    Next();
    const Token sfield = Next();
    if (sfield.kind != Tok::Ident || sfield.text.size() > 8) return Error(sfield.line, "expected the source's FORM.FIELD");
    row.sourceForm = sf.text;
    row.sourceField = sfield.text;
    for (const CalcTransferRow& r : t.rows)
      if (r.targetForm == row.targetForm && r.targetField == row.targetField)
        return Error(sf.line, "transfer from " + lib.text + " fills " + dir_.forms[row.targetForm].name + "." +
                                  dir_.forms[row.targetForm].fields[row.targetField - 1].name + " twice");
    t.rows.push_back(row);
  }
  Next();
  transfers_.push_back(std::move(t));
  return true;
}

// detail [FORM.]FIELD -> statement|FORM
bool Compiler::Detail() {
  const int line = Next().line;
  CalcDetail d{0, 0, 0, 0};
  if (!QualifiedField(&d.form, &d.field) || !Expect("->")) return false;
  const Token target = Next();
  if (target.kind == Tok::Ident && target.text == "statement") {
    if (statementForm_ == kCalcNone) return Error(line, "detail -> statement needs the library's `statement FORM`");
    d.kind = 0;
    d.targetForm = statementForm_;
  } else {
    d.kind = 1;
    if (!FormName(target, &d.targetForm)) return false;
  }
  for (const CalcDetail& e : details_)
    if (e.form == d.form && e.field == d.field) return Error(line, "two details on " + dir_.forms[d.form].name + "." + dir_.forms[d.form].fields[d.field - 1].name);
  details_.push_back(d);
  return true;
}

bool Compiler::Reference(uint8_t op, bool countOnly) {
  const Token t = Next();
  const uint16_t self = formIndex_;
  uint16_t field = 0, form = 0;
  if ((t.text == "children" || t.text == "all") && Peek().kind == Tok::Ident) {
    const CalcRelation rel = t.text == "all" ? CalcRelation::All : CalcRelation::Children;
    if (!FormName(Next(), &form)) return false;
    uint16_t rows = 0, row = kCalcSameRow;
    if (IsOp(".")) {
      Next();
      if (!FieldOf(form, Next(), &field) || !Rows(form, field, &rows, &row)) return false;
    } else if (!countOnly) {
      return Error(t.line, t.text + " " + dir_.forms[form].name + " needs a field");
    }
    EmitRef(op, rel, form, field, 0, rows, row);
    if (field == 0) cur_->sources.push_back(Node{form, 0});  // existence only
    return true;
  }
  if (t.text == "statement" && IsOp("(")) {
    Next();
    uint16_t line = 0;
    if (!FieldOf(self, Next(), &line) || !Expect(")") || !Expect(".")) return false;
    if (statementForm_ == kCalcNone) return Error(t.line, "statement() needs the library's `statement FORM`");
    uint16_t rows = 0, row = kCalcSameRow;
    if (!FieldOf(statementForm_, Next(), &field) || !Rows(statementForm_, field, &rows, &row)) return false;
    EmitRef(op, CalcRelation::Statement, statementForm_, field, line, rows, row);
    return true;
  }
  if ((t.text == "parent" || t.text == "main" || t.text == "prev") && IsOp(".")) {
    Next();
    CalcRelation rel = CalcRelation::Prev;
    form = self;
    if (t.text == "parent") {
      rel = CalcRelation::Parent;
      form = work_->prog.parentForm;
      if (form == kCalcNone) return Error(t.line, "parent. needs `under PARENT` on form " + dir_.forms[self].name);
    } else if (t.text == "main") {
      rel = CalcRelation::Main;
      form = mainForm_;
      if (form == kCalcNone) return Error(t.line, "main. needs the library's `main FORM`");
    }
    uint16_t rows = 0, row = kCalcSameRow;
    if (!FieldOf(form, Next(), &field) || !Rows(form, field, &rows, &row)) return false;
    EmitRef(op, rel, form, field, 0, rows, row);
    return true;
  }
  uint16_t rows = 0, row = kCalcSameRow;
  if (IsOp(".")) {
    if (!FormName(t, &form)) return false;
    Next();
    if (!FieldOf(form, Next(), &field) || !Rows(form, field, &rows, &row)) return false;
    EmitRef(op, CalcRelation::FirstCopy, form, field, 0, rows, row);
    return true;
  }
  if (!FieldOf(self, t, &field) || !Rows(self, field, &rows, &row)) return false;
  EmitRef(op, CalcRelation::Self, self, field, 0, rows, row);
  return true;
}

bool Compiler::Args(const std::string& fn, int* count, bool ranges) {
  if (!Expect("(")) return false;
  *count = 0;
  if (IsOp(")")) { Next(); return true; }
  for (;;) {
    if (ranges && Peek().kind == Tok::Ident && IsOp("..", 1)) {
      const Token a = Next();
      Next();
      const Token b = Next();
      uint16_t fa = 0, fb = 0;
      if (!FieldOf(formIndex_, a, &fa) || !FieldOf(formIndex_, b, &fb)) return false;
      if (fb < fa) return Error(a.line, "range " + a.text + " .. " + b.text + " runs backwards");
      for (uint16_t f = fa; f <= fb; ++f) {
        if (CalcScaleOfCode(dir_.forms[formIndex_].fields[f - 1].code) == kCalcNotNumber) continue;
        if (f == cur_->rule.target) continue;  // a total's own line is not its input
        EmitRef(kOpLoad, CalcRelation::Self, formIndex_, f);
        ++*count;
      }
    } else {
      if (!Expr()) return false;
      ++*count;
    }
    if (IsOp(",")) { Next(); continue; }
    if (!Expect(")")) return false;
    break;
  }
  if (*count > 255) return Error(Peek().line, fn + " of more than 255 values");
  return true;
}

bool Compiler::Primary() {
  const Token& t = Peek();
  if (t.kind == Tok::Number) {
    Next();
    auto& consts = work_->prog.consts;
    uint16_t idx = kCalcNone;
    for (size_t i = 0; i < consts.size(); ++i)
      if (consts[i].units == t.units && consts[i].scale == t.scale) idx = static_cast<uint16_t>(i);
    if (idx == kCalcNone) {
      consts.push_back(CalcConst{t.scale, t.units});
      idx = static_cast<uint16_t>(consts.size() - 1);
    }
    Emit(kOpConst);
    Emit16(idx);
    return true;
  }
  if (IsOp("(")) {
    Next();
    return Expr() && Expect(")");
  }
  if (t.kind != Tok::Ident) return Error(t.line, "expected a value, found '" + t.text + "'");
  const std::string fn = t.text;
  if (IsOp("(", 1) && fn != "statement") {
    const int line = t.line;
    Next();
    int n = 0;
    if (fn == "sum" || fn == "min" || fn == "max") {
      if (!Args(fn, &n, true)) return false;
      if (n == 0) return Error(line, fn + "() of nothing");
      Emit(fn == "sum" ? kOpSum : fn == "min" ? kOpMin : kOpMax);
      Emit(static_cast<uint8_t>(n));
      return true;
    }
    if (fn == "count") {
      if (!Expect("(") || !Reference(kOpCount, true)) return false;
      return Expect(")");
    }
    if (fn == "abs" || fn == "round" || fn == "isset") {
      if (!Args(fn, &n, false)) return false;
      if (n != 1) return Error(line, fn + "() takes one value");
      Emit(fn == "abs" ? kOpAbs : fn == "round" ? kOpRound : kOpIsSet);
      return true;
    }
    if (fn == "first") {
      if (!Args(fn, &n, false)) return false;
      if (n != 0) return Error(line, "first() takes no value");
      Emit(kOpFirst);
      cur_->sources.push_back(Node{formIndex_, 0});
      return true;
    }
    if (fn == "if") {
      if (!Expect("(") || !Expr() || !Expect(",")) return false;
      Emit(kOpJz);
      const size_t jz = cur_->code.size();
      Emit16(0);
      if (!Expr() || !Expect(",")) return false;
      Emit(kOpJmp);
      const size_t jmp = cur_->code.size();
      Emit16(0);
      const size_t elseAt = cur_->code.size();
      if (!Expr() || !Expect(")")) return false;
      const size_t endAt = cur_->code.size();
      if (endAt - jmp - 2 > 0xFFFF) return Error(line, "if() too long");
      const uint16_t d1 = static_cast<uint16_t>(elseAt - jz - 2), d2 = static_cast<uint16_t>(endAt - jmp - 2);
      cur_->code[jz] = static_cast<uint8_t>(d1 >> 8); cur_->code[jz + 1] = static_cast<uint8_t>(d1);
      cur_->code[jmp] = static_cast<uint8_t>(d2 >> 8); cur_->code[jmp + 1] = static_cast<uint8_t>(d2);
      return true;
    }
    if (fn == "allocate") {
      if (!Expect("(") || !Expr() || !Expect(",")) return false;
      uint16_t share = 0;
      if (!FieldOf(formIndex_, Next(), &share)) return false;
      bool last = false;
      if (IsOp(",")) {
        Next();
        if (!IsWord("last")) return Error(line, "allocate()'s third word can only be `last`");
        Next();
        last = true;
      }
      if (!Expect(")")) return false;
      EmitRef(last ? kOpAllocLast : kOpAlloc, CalcRelation::All, formIndex_, share, 0, 0, 0);
      return true;
    }
    return Error(line, "unknown function " + fn + "()");
  }
  return Reference(kOpLoad, false);
}

bool Compiler::Unary() {
  if (IsOp("-")) { Next(); if (!Unary()) return false; Emit(kOpNeg); return true; }
  return Primary();
}
bool Compiler::Mul() {
  if (!Unary()) return false;
  while (IsOp("*") || IsOp("/")) {
    const bool mul = Next().text == "*";
    if (!Unary()) return false;
    Emit(mul ? kOpMul : kOpDiv);
  }
  return true;
}
bool Compiler::Add() {
  if (!Mul()) return false;
  while (IsOp("+") || IsOp("-")) {
    const bool add = Next().text == "+";
    if (!Mul()) return false;
    Emit(add ? kOpAdd : kOpSub);
  }
  return true;
}
bool Compiler::Compare() {
  if (!Add()) return false;
  static const struct { const char* op; uint8_t code; } kCmp[] = {
      {"<", kOpLt}, {"<=", kOpLe}, {">", kOpGt}, {">=", kOpGe}, {"=", kOpEq}, {"<>", kOpNe}};
  for (const auto& c : kCmp) {
    if (IsOp(c.op)) {
      Next();
      if (!Add()) return false;
      Emit(c.code);
      return true;
    }
  }
  return true;
}
bool Compiler::Not() {
  if (IsWord("not")) { Next(); if (!Not()) return false; Emit(kOpNot); return true; }
  return Compare();
}
bool Compiler::And() {
  if (!Not()) return false;
  while (IsWord("and")) { Next(); if (!Not()) return false; Emit(kOpAnd); }
  return true;
}
bool Compiler::Expr() {
  if (!And()) return false;
  while (IsWord("or")) { Next(); if (!And()) return false; Emit(kOpOr); }
  return true;
}

bool Compiler::Rule(CalcRuleKind kind) {
  const int line = Next().line;
  const Token target = Next();
  uint16_t field = FindField(formIndex_, target.text);
  if (!field) return Error(target.line, "unknown field " + target.text + " on form " + dir_.forms[formIndex_].name);
  const uint8_t code = dir_.forms[formIndex_].fields[field - 1].code;
  if (code == 3) {
    // A check box of its own may be calculated (checked while the rule
    // gives 1); an option of a group is the group's.
    const auto& fields = dir_.forms[formIndex_].fields;
    uint16_t head = field - 1;
    while (head > 0 && fields[head - 1].code == 3) --head;
    if (head > 0 && (fields[head - 1].code == 1 || fields[head - 1].code == 2))
      return Error(target.line, dir_.forms[formIndex_].name + "." + target.text + " is an option of group " +
                                    fields[head - 1].name + "; a rule cannot set it");
    work_->prog.fieldScale[field - 1] = 0;
  } else if (CalcScaleOfCode(code) == kCalcNotNumber) {
    return Error(target.line, dir_.forms[formIndex_].name + "." + target.text + " is not a number field");
  }
  work_->rules.push_back(PendingRule{});
  cur_ = &work_->rules.back();
  cur_->line = line;
  cur_->rule = CalcRule{kind, 0, field, 0, 0, 0, kCalcNone, kCalcNone};
  cur_->node = Node{formIndex_, field};
  if (!Expect("=") || !Expr()) return false;
  Emit(kOpEnd);
  cur_->text = Peek().kind == Tok::String ? Next().text : target.text;
  return true;
}

bool Compiler::Check() {
  const int line = Next().line;
  const Token id = Next();
  if (id.kind != Tok::Ident) return Error(id.line, "expected the check's id");
  const Token sev = Next();
  uint8_t severity;
  if (sev.text == "error") severity = kSeverityError;
  else if (sev.text == "warning") severity = kSeverityWarning;
  else if (sev.text == "info") severity = kSeverityInfo;
  else return Error(sev.line, "expected error, warning or info, found '" + sev.text + "'");
  if (!IsWord("on")) return Error(Peek().line, "expected `on FIELD`");
  Next();
  const Token on = Next();
  const uint16_t field = FindField(formIndex_, on.text);
  if (!field) return Error(on.line, "unknown field " + on.text + " on form " + dir_.forms[formIndex_].name);
  if (!IsWord("when")) return Error(Peek().line, "expected `when`");
  Next();
  work_->rules.push_back(PendingRule{});
  cur_ = &work_->rules.back();
  cur_->line = line;
  cur_->rule = CalcRule{CalcRuleKind::Check, severity, field, 0, 0, 0, kCalcNone, kCalcNone};
  cur_->node = Node{formIndex_, static_cast<uint16_t>(0x8000 + work_->rules.size() - 1)};
  cur_->id = id.text;
  if (!Expr()) return false;
  Emit(kOpEnd);
  if (Peek().kind != Tok::String) return Error(line, "check " + id.text + " needs its message text");
  cur_->text = Next().text;
  return true;
}

size_t Compiler::SourceOf(int line, int* local) const {
  size_t k = 0;
  while (k + 1 < firstLines_.size() && line >= firstLines_[k + 1]) ++k;
  *local = line - firstLines_[k] + 1;
  return k;
}

std::string Compiler::Place(int line, int here) const {
  int local = 0, hereLocal = 0;
  const size_t k = SourceOf(line, &local);
  if (sources_.size() <= 1 || k == SourceOf(here, &hereLocal)) return "line " + std::to_string(local);
  return sources_[k].file + " line " + std::to_string(local);
}

StatusCode Compiler::Run(const std::vector<CalcSource>& sources, CalcLibrary& out) {
  const size_t before = diags_.size();
  sources_ = sources;
  int nextLine = 1;
  for (size_t k = 0; k < sources.size(); ++k) {
    if (!toks_.empty()) toks_.pop_back();  // the previous source's end
    if (k > 0) sourceStarts_.push_back(toks_.size());
    firstLines_.push_back(nextLine);
    Tokenize(sources[k].text, toks_, diags_, nextLine);
    nextLine += static_cast<int>(std::count(sources[k].text.begin(), sources[k].text.end(), '\n')) + 1;
  }
  if (toks_.empty()) toks_.push_back({Tok::End, "", 1});
  const StatusCode status = Compile(out, before);
  // Each finding names its own source and its line there.
  for (size_t i = before; i < diags_.size(); ++i) {
    CalcDiagnostic& d = diags_[i];
    if (d.line <= 0) continue;
    int local = 0;
    const size_t k = SourceOf(d.line, &local);
    const std::string prefix = "line " + std::to_string(d.line) + ": ";
    if (d.text.compare(0, prefix.size(), prefix) == 0) d.text = "line " + std::to_string(local) + ": " + d.text.substr(prefix.size());
    d.line = local;
    if (sources_.size() > 1) d.file = sources_[k].file;
  }
  return status;
}

// `before`: the diagnostics given before the sources were read.
StatusCode Compiler::Compile(CalcLibrary& out, size_t before) {
  forms_.resize(dir_.forms.size());
  for (size_t i = 0; i < dir_.forms.size(); ++i) {
    forms_[i].prog.name = dir_.forms[i].name;
    forms_[i].prog.directoryHash = CalcDirectoryHash(dir_.forms[i]);
    for (const auto& f : dir_.forms[i].fields) {
      forms_[i].prog.fieldScale.push_back(CalcScaleOfCode(f.code));
      forms_[i].prog.fieldRows.push_back(f.rows);
    }
  }
  // Library headers first, wherever they stand, so forms may use main. early.
  for (size_t i = 0; i + 1 < toks_.size(); ++i) {
    const bool start = i == 0 || toks_[i - 1].kind != Tok::Op || (toks_[i - 1].text != "." && toks_[i - 1].text != "->");
    if (!start || toks_[i].kind != Tok::Ident || toks_[i + 1].kind != Tok::Ident) continue;
    if (toks_[i].text == "main" || (toks_[i].text == "statement")) {
      uint16_t f = FindForm(toks_[i + 1].text);
      if (f == kCalcNone) continue;  // reported in the main pass
      (toks_[i].text == "main" ? mainForm_ : statementForm_) = f;
    }
  }
  std::map<Node, int> targets;  // node -> line of its rule
  while (Peek().kind != Tok::End) {
    if (std::find(sourceStarts_.begin(), sourceStarts_.end(), pos_) != sourceStarts_.end()) {
      formIndex_ = kCalcNone;  // a source's rules follow a form of its own
      work_ = nullptr;
    }
    const Token& t = Peek();
    const size_t start = pos_;
    bool ok = true;
    if (IsWord("main") || IsWord("statement")) {
      Next();
      uint16_t f;
      ok = FormName(Next(), &f);
    } else if (IsWord("form")) {
      Next();
      uint16_t f;
      if (!(ok = FormName(Next(), &f))) {
        formIndex_ = kCalcNone;
      } else {
        formIndex_ = f;
        work_ = &forms_[f];
        if (IsWord("under")) {
          Next();
          uint16_t p;
          if ((ok = FormName(Next(), &p))) work_->prog.parentForm = p;
        }
      }
    } else if (IsWord("entry")) {
      ok = Entry();
    } else if (IsWord("report")) {
      ok = Report();
    } else if (IsWord("transfer")) {
      ok = Transfer();
    } else if (IsWord("detail")) {
      ok = Detail();
    } else if (IsWord("calc") || IsWord("default") || IsWord("check")) {
      if (formIndex_ == kCalcNone) {
        ok = Error(t.line, "rule outside a form");
      } else if (IsWord("check")) {
        ok = Check();
      } else {
        ok = Rule(IsWord("calc") ? CalcRuleKind::Calc : CalcRuleKind::Default);
        if (ok) {
          auto it = targets.find(cur_->node);
          if (it != targets.end()) {
            ok = Error(cur_->line, "two rules on " + dir_.forms[formIndex_].name + "." +
                                       dir_.forms[formIndex_].fields[cur_->node.field - 1].name +
                                       " (the first at " + Place(it->second, cur_->line) + ")");
          } else {
            targets[cur_->node] = cur_->line;
          }
        }
      }
    } else {
      ok = Error(t.line, "expected form, calc, default, check, entry, report, transfer or detail, found '" + t.text + "'");
    }
    if (!ok) {
      if (work_ && cur_ && !work_->rules.empty() && cur_ == &work_->rules.back()) work_->rules.pop_back();
      cur_ = nullptr;
      if (pos_ == start) Next();
      while (!StartsStatement()) Next();
    } else if (!StartsStatement()) {
      Error(Peek().line, "unexpected '" + Peek().text + "'");
      while (!StartsStatement()) Next();
    }
    cur_ = nullptr;
  }
  if (diags_.size() != before) return kStatusCalcSourceRefused;

  // Rank every rule in one library-wide topological order; report each cycle.
  std::map<Node, const PendingRule*> byNode;
  for (const FormWork& w : forms_)
    for (const PendingRule& r : w.rules) byNode[r.node] = &r;
  std::map<Node, int> colour;  // 0 new, 1 on the path, 2 done
  std::map<Node, uint16_t> rank;
  std::vector<Node> path;
  uint32_t nextRank = 1;
  auto nodeName = [&](const Node& n) { return dir_.forms[n.form].name + "." + dir_.forms[n.form].fields[n.field - 1].name; };
  bool cyclic = false;
  // Iterative depth-first search in source order, so the diagnostics are stable.
  std::function<void(const Node&)> visit = [&](const Node& n) {
    colour[n] = 1;
    path.push_back(n);
    const PendingRule* r = byNode[n];
    for (const Node& s : r->sources) {
      if (!byNode.count(s)) continue;  // an input
      const int c = colour[s];
      if (c == 1) {
        auto from = std::find(path.begin(), path.end(), s);
        std::string text = "cycle: ";
        for (auto it = from; it != path.end(); ++it) text += nodeName(*it) + " -> ";
        text += nodeName(s);
        diags_.push_back({byNode[s]->line, LineText(byNode[s]->line, text)});
        cyclic = true;
      } else if (c == 0) {
        visit(s);
      }
    }
    path.pop_back();
    colour[n] = 2;
    rank[n] = static_cast<uint16_t>(std::min<uint32_t>(nextRank++, 0xFFFE));
  };
  for (const FormWork& w : forms_)
    for (const PendingRule& r : w.rules)
      if (colour[r.node] == 0) visit(r.node);
  if (cyclic) return kStatusCalcSourceRefused;
  if (nextRank > 0xFFFE) {
    diags_.push_back({0, "more than 65,533 rules in one library"});
    return kStatusCalcSourceRefused;
  }

  CalcLibrary lib;
  lib.mainForm = mainForm_;
  lib.statementForm = statementForm_;
  lib.entries = std::move(entries_);
  lib.reports = std::move(reports_);
  lib.transfers = std::move(transfers_);
  lib.details = std::move(details_);
  for (FormWork& w : forms_) {
    std::stable_sort(w.rules.begin(), w.rules.end(),
                     [&](const PendingRule& a, const PendingRule& b) { return rank[a.node] < rank[b.node]; });
    for (PendingRule& r : w.rules) {
      if (w.prog.code.size() + r.code.size() > 0xFFFF) {
        diags_.push_back({r.line, LineText(r.line, "form " + w.prog.name + " has more than 64 KB of program")});
        return kStatusCalcSourceRefused;
      }
      r.rule.rank = rank[r.node];
      r.rule.codeOffset = static_cast<uint16_t>(w.prog.code.size());
      r.rule.codeLength = static_cast<uint16_t>(r.code.size());
      w.prog.code.insert(w.prog.code.end(), r.code.begin(), r.code.end());
      w.prog.texts.push_back(r.text);
      r.rule.textRow = static_cast<uint16_t>(w.prog.texts.size() - 1);
      if (!r.id.empty()) {
        w.prog.texts.push_back(r.id);
        r.rule.idRow = static_cast<uint16_t>(w.prog.texts.size() - 1);
      }
      w.prog.rules.push_back(r.rule);
    }
    lib.forms.push_back(std::move(w.prog));
  }
  std::string why;
  if (VerifyCalcLibrary(lib, &why)) {
    diags_.push_back({0, "compiled program failed verification: " + why});
    return kStatusCalcSourceRefused;
  }
  out = std::move(lib);
  return kStatusOk;
}
}  // namespace

StatusCode CompileCalc(const CalcDirectory& dir, const std::string& source, CalcLibrary& out,
                       std::vector<CalcDiagnostic>& diags) {
  Compiler c(dir, diags);
  return c.Run({CalcSource{std::string(), source}}, out);
}

StatusCode CompileCalc(const CalcDirectory& dir, const std::vector<CalcSource>& sources, CalcLibrary& out,
                       std::vector<CalcDiagnostic>& diags) {
  Compiler c(dir, diags);
  return c.Run(sources, out);
}
