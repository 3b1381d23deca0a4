#include "engine/calc/CalcProgram.h"

#include <cstring>

uint16_t CalcLibrary::FindForm(const std::string& name) const {
  for (size_t i = 0; i < forms.size(); ++i)
    if (forms[i].name == name) return static_cast<uint16_t>(i);
  return kCalcNone;
}

namespace {
class Writer {
public:
  void U8(uint8_t v) { out.push_back(v); }
  void U16(uint16_t v) { U8(static_cast<uint8_t>(v >> 8)); U8(static_cast<uint8_t>(v)); }
  void U32(uint32_t v) { U16(static_cast<uint16_t>(v >> 16)); U16(static_cast<uint16_t>(v)); }
  void I64(int64_t v) {
    uint64_t u = static_cast<uint64_t>(v);
    for (int i = 7; i >= 0; --i) U8(static_cast<uint8_t>(u >> (8 * i)));
  }
  void Bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  void Text(const std::string& t) { U16(static_cast<uint16_t>(t.size())); Bytes(t.data(), t.size()); }
  std::vector<uint8_t> out;
};

// A reader whose error is sticky: once a read runs past the end, every later
// read answers 0 and Ok() stays false.
class Reader {
public:
  Reader(const uint8_t* d, size_t n) : data_(d), size_(n) {}
  bool Ok() const { return ok_; }
  bool Take(size_t n) {
    if (!ok_ || n > size_ - pos_) { ok_ = false; return false; }
    return true;
  }
  uint8_t U8() { if (!Take(1)) return 0; return data_[pos_++]; }
  uint16_t U16() { if (!Take(2)) return 0; uint16_t v = static_cast<uint16_t>(data_[pos_] << 8 | data_[pos_ + 1]); pos_ += 2; return v; }
  uint32_t U32() { const uint32_t hi = U16(); return hi << 16 | U16(); }
  int64_t I64() {
    if (!Take(8)) return 0;
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u = u << 8 | data_[pos_++];
    return static_cast<int64_t>(u);
  }
  bool Bytes(std::string& s, size_t n) {
    if (!Take(n)) return false;
    s.assign(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return true;
  }
  bool Bytes(std::vector<uint8_t>& v, size_t n) {
    if (!Take(n)) return false;
    v.assign(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return true;
  }
  bool Text(std::string& s) { return Bytes(s, U16()); }
  bool AtEnd() const { return ok_ && pos_ == size_; }

private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

StatusCode Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return kStatusCalcVerifier;
}

StatusCode VerifyRule(const CalcLibrary& lib, const CalcFormProgram& p, const CalcRule& r, std::string* why) {
  const std::string where = p.name + " rule on field " + std::to_string(r.target);
  if (r.kind > CalcRuleKind::Check) return Fail(why, where + ": unknown rule kind");
  if (r.severity > kSeverityError) return Fail(why, where + ": unknown severity");
  if (r.target == 0 || r.target > p.fieldScale.size()) return Fail(why, where + ": target outside the field directory");
  if (r.kind != CalcRuleKind::Check && p.fieldScale[r.target - 1] == kCalcNotNumber)
    return Fail(why, where + ": target is not a number field");
  // A check's message is shown with its finding: its text row is never none.
  if ((r.kind == CalcRuleKind::Check || r.textRow != kCalcNone) && r.textRow >= p.texts.size())
    return Fail(why, where + ": text row out of range");
  if (r.idRow != kCalcNone && r.idRow >= p.texts.size()) return Fail(why, where + ": id row out of range");
  const size_t begin = r.codeOffset, end = begin + r.codeLength;
  if (r.codeLength == 0 || end > p.code.size()) return Fail(why, where + ": code outside the bytecode");

  // depth[i]: stack depth on entry to byte begin+i, -1 while no path reaches it.
  std::vector<int> depth(r.codeLength + 1, -1);
  std::vector<bool> starts(r.codeLength + 1, false);
  std::vector<size_t> targets;
  depth[0] = 0;
  bool sawEnd = false;
  for (size_t pc = begin; pc < end;) {
    const size_t at = pc - begin;
    starts[at] = true;
    int d = depth[at];
    if (d < 0) return Fail(why, where + ": unreachable code at " + std::to_string(pc));
    const uint8_t op = p.code[pc];
    const uint8_t len = CalcOpLength(op);
    if (len == 0) return Fail(why, where + ": unknown op " + std::to_string(op));
    if (pc + len > end) return Fail(why, where + ": instruction runs past the rule");
    const uint16_t arg = len == 3 ? static_cast<uint16_t>(p.code[pc + 1] << 8 | p.code[pc + 2]) : 0;
    const uint8_t n = len == 2 ? p.code[pc + 1] : 0;
    int pops = 0, pushes = 1;
    bool falls = true;
    switch (op) {
      case kOpConst:
        if (arg >= p.consts.size()) return Fail(why, where + ": constant index out of range");
        pops = 0; break;
      case kOpLoad: case kOpCount: case kOpAlloc: case kOpAllocLast: {
        if (arg >= p.refs.size()) return Fail(why, where + ": reference index out of range");
        pops = op == kOpAlloc || op == kOpAllocLast ? 1 : 0;
        break;
      }
      case kOpAdd: case kOpSub: case kOpMul: case kOpDiv:
      case kOpLt: case kOpLe: case kOpGt: case kOpGe: case kOpEq: case kOpNe:
      case kOpAnd: case kOpOr:
        pops = 2; break;
      case kOpNeg: case kOpNot: case kOpAbs: case kOpRound: case kOpIsSet:
        pops = 1; break;
      case kOpMin: case kOpMax: case kOpSum:
        if (n == 0) return Fail(why, where + ": aggregate of no arguments");
        pops = n; break;
      case kOpFirst:
        pops = 0; break;
      case kOpJz: case kOpJmp: {
        pops = op == kOpJz ? 1 : 0;
        pushes = 0;
        const size_t target = at + len + arg;
        if (arg == 0 && op == kOpJmp) return Fail(why, where + ": empty jump");
        if (target + 1 > r.codeLength) return Fail(why, where + ": jump past the rule's end");
        const int after = d - pops;
        if (after < 0) return Fail(why, where + ": stack underflow");
        if (depth[target] >= 0 && depth[target] != after) return Fail(why, where + ": stack depths differ at a jump target");
        depth[target] = after;
        targets.push_back(target);
        falls = op == kOpJz;
        break;
      }
      case kOpEnd:
        if (d != 1) return Fail(why, where + ": rule ends with " + std::to_string(d) + " values on the stack");
        if (pc + 1 != end) return Fail(why, where + ": code after the end");
        sawEnd = true;
        falls = false;
        pops = 1; pushes = 0;
        break;
      default:
        return Fail(why, where + ": unknown op");
    }
    if (d < pops) return Fail(why, where + ": stack underflow");
    d = d - pops + pushes;
    if (d > kCalcMaxStack) return Fail(why, where + ": stack deeper than " + std::to_string(kCalcMaxStack));
    const size_t next = at + len;
    if (falls) {
      if (depth[next] >= 0 && depth[next] != d) return Fail(why, where + ": stack depths differ");
      depth[next] = d;
    }
    pc += len;
  }
  if (!sawEnd) return Fail(why, where + ": rule has no end");
  for (size_t t : targets)
    if (!starts[t]) return Fail(why, where + ": jump into the middle of an instruction");
  (void)lib;
  return kStatusOk;
}
}  // namespace

namespace {
bool FieldIn(const CalcLibrary& lib, uint16_t form, uint16_t field, bool formItself) {
  if (form >= lib.forms.size()) return false;
  return (formItself && field == 0) || (field >= 1 && field <= lib.forms[form].fieldScale.size());
}

StatusCode VerifyDeclarations(const CalcLibrary& lib, std::string* why) {
  for (const CalcEntry& e : lib.entries) {
    if (!FieldIn(lib, e.form, e.field, true)) return Fail(why, "entry \"" + e.text + "\": form or field out of range");
    if (e.text.size() > 0xFFFF) return Fail(why, "entry text too long");
  }
  if (lib.reports.size() > kCalcMaxReports) return Fail(why, "more than 10 report entries");
  for (const CalcReport& r : lib.reports) {
    if (r.flag > 1) return Fail(why, "report \"" + r.title + "\": unknown flag");
    if (r.severity > kReportMissing && r.severity != kReportAll) return Fail(why, "report \"" + r.title + "\": unknown filter");
    if (r.title.size() > 0xFFFF) return Fail(why, "report title too long");
  }
  if (lib.transfers.size() >= kCalcNone) return Fail(why, "too many transfers");
  for (const CalcTransfer& t : lib.transfers) {
    if (t.rows.size() >= kCalcNone || t.sourceLibrary.size() > 8) return Fail(why, "transfer from " + t.sourceLibrary + ": malformed");
    for (const CalcTransferRow& r : t.rows) {
      if (!FieldIn(lib, r.targetForm, r.targetField, false)) return Fail(why, "transfer from " + t.sourceLibrary + ": target out of range");
      if (r.sourceForm.empty() || r.sourceForm.size() > 8 || r.sourceField.empty() || r.sourceField.size() > 8)
        return Fail(why, "transfer from " + t.sourceLibrary + ": source name malformed");
    }
  }
  if (lib.details.size() >= kCalcNone) return Fail(why, "too many details");
  for (const CalcDetail& d : lib.details) {
    if (!FieldIn(lib, d.form, d.field, false)) return Fail(why, "detail: field out of range");
    if (d.kind > 1) return Fail(why, "detail: unknown kind");
    if (d.targetForm >= lib.forms.size()) return Fail(why, "detail: target form out of range");
    if (d.kind == 0 && d.targetForm != lib.statementForm) return Fail(why, "detail: statement target other than the statement form");
  }
  return kStatusOk;
}
}  // namespace

StatusCode VerifyCalcLibrary(const CalcLibrary& lib, std::string* why) {
  const size_t nForms = lib.forms.size();
  if (nForms >= kCalcNone) return Fail(why, "too many forms");
  if (lib.mainForm != kCalcNone && lib.mainForm >= nForms) return Fail(why, "main form out of range");
  if (lib.statementForm != kCalcNone && lib.statementForm >= nForms) return Fail(why, "statement form out of range");
  for (size_t self = 0; self < nForms; ++self) {
    const CalcFormProgram& p = lib.forms[self];
    if (p.parentForm != kCalcNone && p.parentForm >= nForms) return Fail(why, p.name + ": parent form out of range");
    if (p.fieldScale.size() >= kCalcNone) return Fail(why, p.name + ": too many fields");
    for (uint8_t s : p.fieldScale)
      if (s != kCalcNotNumber && s > 6) return Fail(why, p.name + ": field scale out of range");
    if (!p.fieldRows.empty() && p.fieldRows.size() != p.fieldScale.size())
      return Fail(why, p.name + ": row counts do not match the field directory");
    for (uint16_t n : p.fieldRows)
      if (n == 0 || n > kCalcMaxRows) return Fail(why, p.name + ": field row count out of range");
    for (const CalcConst& c : p.consts)
      if (c.scale > 6) return Fail(why, p.name + ": constant scale out of range");
    for (const CalcRef& ref : p.refs) {
      if (ref.relation >= CalcRelation::Count) return Fail(why, p.name + ": unknown relation");
      if (ref.form >= nForms) return Fail(why, p.name + ": reference to a form out of range");
      const CalcFormProgram& src = lib.forms[ref.form];
      if (ref.field == 0 ? !CalcIsAggregate(ref.relation) && ref.relation != CalcRelation::FirstCopy
                         : src.ScaleOf(ref.field) == kCalcNotNumber)
        return Fail(why, p.name + ": reference to a field that is not a number field");
      if (ref.field != 0 && ref.scale != src.ScaleOf(ref.field)) return Fail(why, p.name + ": reference scale differs from its field");
      if (ref.rows > kCalcMaxRows || (ref.rows != 0 && ref.field == 0)) return Fail(why, p.name + ": reference rows out of range");
      if (ref.rows != 0 && ref.rows != src.RowsOf(ref.field)) return Fail(why, p.name + ": reference rows differ from its table line");
      if (ref.row != kCalcSameRow && ref.row >= (ref.field ? src.RowsOf(ref.field) : 1))
        return Fail(why, p.name + ": reference row outside its field");
      if (ref.row != 0 && (ref.rows != 0 || ref.field == 0)) return Fail(why, p.name + ": reference row with a sum of rows");
      if (ref.relation == CalcRelation::Statement) {
        if (lib.statementForm == kCalcNone || ref.form != lib.statementForm) return Fail(why, p.name + ": statement reference without the statement form");
        if (ref.field2 == 0 || ref.field2 > p.fieldScale.size()) return Fail(why, p.name + ": statement line outside the field directory");
      }
      if ((ref.relation == CalcRelation::Self || ref.relation == CalcRelation::Prev) && ref.form != self)
        return Fail(why, p.name + ": own-form reference to another form");
      if (ref.relation == CalcRelation::Parent && ref.form != p.parentForm) return Fail(why, p.name + ": parent reference to a form other than the parent");
      if (ref.relation == CalcRelation::Main && ref.form != lib.mainForm) return Fail(why, p.name + ": main reference to a form other than the main form");
    }
    uint16_t lastRank = 0;
    for (size_t i = 0; i < p.rules.size(); ++i) {
      const CalcRule& r = p.rules[i];
      if (i > 0 && r.rank < lastRank) return Fail(why, p.name + ": rules out of rank order");
      lastRank = r.rank;
      StatusCode st = VerifyRule(lib, p, r, why);
      if (st) return st;
    }
  }
  return VerifyDeclarations(lib, why);
}

std::vector<uint8_t> WriteCalcLibrary(const CalcLibrary& lib) {
  Writer w;
  w.Bytes("CALC", 4);
  w.U16(kCalcVersion);
  w.U16(static_cast<uint16_t>(lib.forms.size()));
  for (const CalcFormProgram& p : lib.forms) {
    w.U8(static_cast<uint8_t>(p.name.size()));
    w.Bytes(p.name.data(), p.name.size());
    w.U16(p.parentForm);
    w.U32(p.directoryHash);
    w.U16(static_cast<uint16_t>(p.fieldScale.size()));
    for (uint16_t f = 1; f <= p.fieldScale.size(); ++f) { w.U8(p.fieldScale[f - 1]); w.U16(p.RowsOf(f)); }
    w.U16(static_cast<uint16_t>(p.refs.size()));
    for (const CalcRef& r : p.refs) {
      w.U8(static_cast<uint8_t>(r.relation)); w.U8(r.scale); w.U16(r.form); w.U16(r.field); w.U16(r.field2);
      w.U16(r.rows); w.U16(r.row);
    }
    w.U16(static_cast<uint16_t>(p.consts.size()));
    for (const CalcConst& c : p.consts) { w.U8(c.scale); w.I64(c.units); }
    w.U16(static_cast<uint16_t>(p.rules.size()));
    for (const CalcRule& r : p.rules) {
      w.U8(static_cast<uint8_t>(r.kind)); w.U8(r.severity); w.U16(r.target); w.U16(r.rank);
      w.U16(r.codeOffset); w.U16(r.codeLength); w.U16(r.textRow); w.U16(r.idRow);
    }
    w.U16(static_cast<uint16_t>(p.code.size()));
    w.Bytes(p.code.data(), p.code.size());
    w.U16(static_cast<uint16_t>(p.texts.size()));
    for (const std::string& t : p.texts) { w.U16(static_cast<uint16_t>(t.size())); w.Bytes(t.data(), t.size()); }
  }
  w.U16(lib.mainForm);
  w.U16(lib.statementForm);
  w.U16(static_cast<uint16_t>(lib.details.size()));
  for (const CalcDetail& d : lib.details) {
    w.U16(d.form); w.U16(d.field); w.U8(d.kind); w.U16(d.targetForm);
  }
  return w.out;
}

std::vector<uint8_t> WriteCalcDeclarations(uint16_t type, const CalcLibrary& lib) {
  Writer w;
  switch (type) {
    case kTypeCalcEntries:
      if (lib.entries.empty()) break;
      w.U16(static_cast<uint16_t>(lib.entries.size()));
      for (const CalcEntry& e : lib.entries) { w.Text(e.text); w.U8(e.level); w.U16(e.form); w.U16(e.field); }
      break;
    case kTypeCalcTransfers:
      if (lib.transfers.empty()) break;
      w.U16(static_cast<uint16_t>(lib.transfers.size()));
      for (const CalcTransfer& t : lib.transfers) {
        w.Text(t.sourceLibrary);
        w.U16(static_cast<uint16_t>(t.rows.size()));
        for (const CalcTransferRow& r : t.rows) {
          w.U16(r.targetForm); w.U16(r.targetField); w.Text(r.sourceForm); w.Text(r.sourceField);
        }
      }
      break;
    case kTypeCalcReports:
      if (lib.reports.empty()) break;
      w.U16(static_cast<uint16_t>(lib.reports.size()));
      for (const CalcReport& r : lib.reports) { w.Text(r.title); w.U8(r.flag); w.U8(r.severity); }
      break;
    default:
      break;
  }
  return w.out;
}

StatusCode ReadCalcDeclarations(uint16_t type, const uint8_t* data, size_t size, CalcLibrary& lib, std::string* why) {
  Reader r(data, size);
  CalcLibrary read;  // only the declarations of `type`, checked against lib's programs below
  const uint16_t n = r.U16();
  switch (type) {
    case kTypeCalcEntries:
      for (uint16_t i = 0; i < n && r.Ok(); ++i) {
        CalcEntry e;
        r.Text(e.text);
        e.level = r.U8(); e.form = r.U16(); e.field = r.U16();
        read.entries.push_back(std::move(e));
      }
      break;
    case kTypeCalcTransfers:
      for (uint16_t i = 0; i < n && r.Ok(); ++i) {
        CalcTransfer t;
        r.Text(t.sourceLibrary);
        const uint16_t rows = r.U16();
        if (!r.Take(size_t(rows) * 8)) break;
        for (uint16_t k = 0; k < rows && r.Ok(); ++k) {
          CalcTransferRow row;
          row.targetForm = r.U16(); row.targetField = r.U16();
          r.Text(row.sourceForm);
          r.Text(row.sourceField);
          t.rows.push_back(std::move(row));
        }
        read.transfers.push_back(std::move(t));
      }
      break;
    case kTypeCalcReports:
      if (n > kCalcMaxReports) return Fail(why, "more than 10 report entries");
      for (uint16_t i = 0; i < n && r.Ok(); ++i) {
        CalcReport rep;
        r.Text(rep.title);
        rep.flag = r.U8(); rep.severity = r.U8();
        read.reports.push_back(std::move(rep));
      }
      break;
    default:
      return Fail(why, "not a declaration type");
  }
  if (!r.Ok()) return Fail(why, "declarations cut short");
  if (!r.AtEnd()) return Fail(why, "bytes after the declarations");
  // Checked in place against lib's programs; a refused image puts lib's own
  // declarations of that kind back.
  auto exchange = [&] {
    if (type == kTypeCalcEntries) lib.entries.swap(read.entries);
    if (type == kTypeCalcTransfers) lib.transfers.swap(read.transfers);
    if (type == kTypeCalcReports) lib.reports.swap(read.reports);
  };
  exchange();
  const StatusCode st = VerifyDeclarations(lib, why);
  if (st) exchange();
  return st;
}

StatusCode ReadCalcLibrary(const uint8_t* data, size_t size, CalcLibrary& out, std::string* why) {
  out = CalcLibrary();
  Reader r(data, size);
  std::string magic;
  if (!r.Bytes(magic, 4) || magic != "CALC") return Fail(why, "not a calculation library");
  const uint16_t version = r.U16();
  if (!r.Ok()) return Fail(why, "image cut short");
  if (version != kCalcVersion) {
    if (why) *why = "program version " + std::to_string(version);
    return kStatusCalcProgramVersion;
  }
  CalcLibrary lib;
  const uint16_t nForms = r.U16();
  for (uint16_t i = 0; i < nForms && r.Ok(); ++i) {
    CalcFormProgram p;
    const uint8_t nameLen = r.U8();
    r.Bytes(p.name, nameLen);
    p.parentForm = r.U16();
    p.directoryHash = r.U32();
    const uint16_t nFields = r.U16();
    if (!r.Take(size_t(nFields) * 3)) break;
    for (uint16_t f = 0; f < nFields; ++f) {
      p.fieldScale.push_back(r.U8());
      p.fieldRows.push_back(r.U16());
    }
    const uint16_t nRefs = r.U16();
    if (!r.Take(size_t(nRefs) * 12)) break;
    for (uint16_t k = 0; k < nRefs; ++k) {
      CalcRef ref;
      ref.relation = static_cast<CalcRelation>(r.U8());
      ref.scale = r.U8(); ref.form = r.U16(); ref.field = r.U16(); ref.field2 = r.U16(); ref.rows = r.U16();
      ref.row = r.U16();
      p.refs.push_back(ref);
    }
    const uint16_t nConsts = r.U16();
    if (!r.Take(size_t(nConsts) * 9)) break;
    for (uint16_t k = 0; k < nConsts; ++k) {
      CalcConst c;
      c.scale = r.U8(); c.units = r.I64();
      p.consts.push_back(c);
    }
    const uint16_t nRules = r.U16();
    if (!r.Take(size_t(nRules) * 14)) break;
    for (uint16_t k = 0; k < nRules; ++k) {
      CalcRule rule;
      rule.kind = static_cast<CalcRuleKind>(r.U8());
      rule.severity = r.U8(); rule.target = r.U16(); rule.rank = r.U16();
      rule.codeOffset = r.U16(); rule.codeLength = r.U16(); rule.textRow = r.U16(); rule.idRow = r.U16();
      p.rules.push_back(rule);
    }
    const uint16_t codeLen = r.U16();
    r.Bytes(p.code, codeLen);
    const uint16_t nTexts = r.U16();
    if (!r.Take(size_t(nTexts) * 2)) break;
    for (uint16_t k = 0; k < nTexts && r.Ok(); ++k) {
      std::string t;
      r.Bytes(t, r.U16());
      p.texts.push_back(t);
    }
    lib.forms.push_back(std::move(p));
  }
  lib.mainForm = r.U16();
  lib.statementForm = r.U16();
  const uint16_t nDetails = r.U16();
  if (r.Take(size_t(nDetails) * 7)) {
    for (uint16_t k = 0; k < nDetails; ++k) {
      CalcDetail d;
      d.form = r.U16(); d.field = r.U16(); d.kind = r.U8(); d.targetForm = r.U16();
      lib.details.push_back(d);
    }
  }
  if (!r.Ok()) return Fail(why, "image cut short");
  if (!r.AtEnd()) return Fail(why, "bytes after the image");
  StatusCode st = VerifyCalcLibrary(lib, why);
  if (st) return st;
  out = std::move(lib);
  return kStatusOk;
}

std::string DisassembleCalcRule(const CalcFormProgram& p, const CalcRule& r) {
  static const char* const kRel[] = {"self", "first", "parent", "main", "prev", "children", "all", "statement", "linked"};
  std::string out;
  const size_t end = size_t(r.codeOffset) + r.codeLength;
  for (size_t pc = r.codeOffset; pc < end && pc < p.code.size();) {
    const uint8_t op = p.code[pc];
    const uint8_t len = CalcOpLength(op);
    if (len == 0 || pc + len > p.code.size()) { out += "?"; break; }
    const uint16_t arg = len == 3 ? static_cast<uint16_t>(p.code[pc + 1] << 8 | p.code[pc + 2]) : 0;
    if (!out.empty()) out += "; ";
    auto ref = [&](const char* name) {
      out += name;
      if (arg < p.refs.size()) {
        const CalcRef& rf = p.refs[arg];
        out += std::string(" ") + kRel[static_cast<int>(rf.relation) % 9];
        if (rf.relation != CalcRelation::Self && rf.relation != CalcRelation::Prev) out += " form " + std::to_string(rf.form);
        if (rf.relation == CalcRelation::Statement) out += " on " + std::to_string(rf.field2);
        out += " " + std::to_string(rf.field);
        if (rf.rows) out += "[*" + std::to_string(rf.rows) + "]";
        else if (rf.row == kCalcSameRow) out += "[row]";
        else if (rf.row) out += "[" + std::to_string(rf.row + 1) + "]";
      }
    };
    switch (op) {
      case kOpConst:
        out += "CONST";
        if (arg < p.consts.size()) out += " " + std::to_string(p.consts[arg].units) + "/" + std::to_string(p.consts[arg].scale);
        break;
      case kOpLoad: ref("LOAD"); break;
      case kOpCount: ref("COUNT"); break;
      case kOpAlloc: ref("ALLOC"); break;
      case kOpAllocLast: ref("ALLOCLAST"); break;
      case kOpJz: out += "JZ +" + std::to_string(arg); break;
      case kOpJmp: out += "JMP +" + std::to_string(arg); break;
      case kOpMin: out += "MIN " + std::to_string(p.code[pc + 1]); break;
      case kOpMax: out += "MAX " + std::to_string(p.code[pc + 1]); break;
      case kOpSum: out += "SUM " + std::to_string(p.code[pc + 1]); break;
      default: {
        static const char* const kNames[] = {"", "", "", "", "", "ADD", "SUB", "MUL", "DIV", "NEG", "LT", "LE", "GT",
                                             "GE", "EQ", "NE", "AND", "OR", "NOT", "", "", "", "", "", "ABS", "ROUND",
                                             "", "FIRST", "ISSET", "END"};
        out += op < kOpLimit ? kNames[op] : "?";
      }
    }
    pc += len;
  }
  return out;
}
