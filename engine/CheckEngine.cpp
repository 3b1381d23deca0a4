/*
 * Builds the list of report entries from the engine's library and, on request, fills an entry with
 * items for one return. Collect walks library forms and their instances, turning stored findings
 * into items, except for the overrides entry, which CollectOverrides derives from the field values
 * themselves. Nothing here runs the checks: results are as fresh as the last settling, which is
 * why CheckReturn settles before it asks Passes.
 */
#include "engine/CheckEngine.h"

#include <algorithm>

namespace {
// A warning raised by a Calc rule, rather than by a Check rule, marks an amount typed over that
// calculation. The bound on f.rule is tested before it indexes the rules.
bool IsOverrideFinding(const CalcFormProgram& p, const Finding& f) {
  return f.severity == kSeverityWarning && f.rule < p.rules.size() && p.rules[f.rule].kind == CalcRuleKind::Calc;
}
}  // namespace

CheckEngine::CheckEngine(FormEngine* engine, EngineHost* host) : engine_(engine), host_(host) { Reload(); }

void CheckEngine::Reload() {
  std::vector<ReportEntry> fresh;
  for (const CalcReport& r : engine_->Library().reports) {
    if (fresh.size() == kMaxEntries) break;
    fresh.push_back(ReportEntry{r.title, r.flag, r.severity});
  }
  if (fresh.empty())
    fresh = {
        {"Errors", 0, kReportErrors},
        {"Warnings", 0, kReportWarnings},
        {"Overridden amounts", 0, kReportOverrides},
        {"Missing information", 0, kReportMissing},
        {"Return summary", 1, kReportAll},
    };
  // Unchanged entries stay where they are: other readers hold them.
  auto same = [](const ReportEntry& a, const ReportEntry& b) {
    return a.text == b.text && a.flag == b.flag && a.filter == b.filter;
  };
  // Sizes are compared first because this form of std::equal takes no end for entries_ and would
  // read past it. Assigning below replaces the storage, so pointers from Entry are then no longer
  // valid.
  if (fresh.size() == entries_.size() && std::equal(fresh.begin(), fresh.end(), entries_.begin(), same)) return;
  entries_ = std::move(fresh);
}

std::string CheckEngine::LineLabel(InstanceId id, uint16_t field) const {
  std::string label = host_->FieldLabel(id, field);
  if (!label.empty()) return label;
  const uint16_t form = host_->FormOf(id);
  if (form < engine_->Library().forms.size()) {
    const CalcFormProgram& p = engine_->Library().forms[form];
    // Only rules that store into the field can lend it a label; a Check rule's text describes the
    // check. The first non-empty text wins.
    for (const CalcRule& r : p.rules)
      if (r.kind != CalcRuleKind::Check && r.target == field && r.textRow < p.texts.size() && !p.texts[r.textRow].empty())
        return p.texts[r.textRow];
  }
  return "Field " + std::to_string(field);
}

CheckItem CheckEngine::Item(InstanceId id, uint16_t field, uint8_t severity, const std::string& text) const {
  return CheckItem{id, field, 0, severity, EngineInstanceTitle(*engine_, *host_, id), LineLabel(id, field), text};
}

// Expects an instance of a library form, as Collect passes it, since the form index is used
// without a bounds test.
void CheckEngine::CollectOverrides(InstanceId id, std::vector<CheckItem>& out) const {
  const uint16_t form = host_->FormOf(id);
  const CalcFormProgram& p = engine_->Library().forms[form];
  const std::vector<Finding>& findings = engine_->FindingsOf(id);
  for (uint16_t r = 0; r < p.rules.size(); ++r) {
    const CalcRule& rule = p.rules[r];
    HostValue v;
    // Works from the stored value at sub 0, so an override is listed even when the engine holds no
    // finding for it.
    if (rule.kind != CalcRuleKind::Calc || !host_->Read(id, rule.target, 0, &v) || !v.IsSet() ||
        !(v.state & kHostEntered))
      continue;
    std::string text;
    for (const Finding& f : findings)
      if (f.rule == r && IsOverrideFinding(p, f)) text = f.text;
    // Without an override finding for the rule the typed amount is taken to equal the calculated
    // one, and the text says so.
    if (text.empty())
      text = LineLabel(id, rule.target) + " was entered as " + FormatEngineAmount(v.units, p.ScaleOf(rule.target)) +
             "; the calculation gives the same amount";
    out.push_back(Item(id, rule.target, kSeverityWarning, text));
  }
}

StatusCode CheckEngine::Collect(ReturnId ret, uint16_t entry, std::vector<CheckItem>& out) const {
  out.clear();
  if (entry >= entries_.size()) return kStatusBadIndex;
  // Missing information is what the library's info checks report.
  const uint8_t filter = entries_[entry].filter == kReportMissing ? uint8_t(kReportInfo) : entries_[entry].filter;
  const CalcLibrary& lib = engine_->Library();
  for (uint16_t form = 0; form < lib.forms.size(); ++form) {
    const InstanceSpan span = host_->InstancesOf(ret, form);
    for (size_t i = 0; i < span.count; ++i) {
      const InstanceId id = span.ids[i];
      if (filter == kReportOverrides) {
        CollectOverrides(id, out);
        continue;
      }
      for (const Finding& f : engine_->FindingsOf(id)) {
        // Filters are compared directly with severities, so the kReport values for errors,
        // warnings and info must equal their kSeverity counterparts. An override warning is left
        // out under kReportWarnings but kept under kReportAll.
        const bool wanted = filter == kReportAll ||
                            (f.severity == filter && !(filter == kReportWarnings && IsOverrideFinding(lib.forms[form], f)));
        if (wanted) out.push_back(Item(id, f.field, f.severity, f.text));
      }
    }
  }
  return kStatusOk;
}

uint16_t CheckEngine::Passes(ReturnId ret) const {
  // Queued work means the findings may be out of date, so the return does not pass yet.
  if (engine_->HasPendingWork(ret)) return 0;
  const CalcLibrary& lib = engine_->Library();
  for (uint16_t form = 0; form < lib.forms.size(); ++form) {
    const InstanceSpan span = host_->InstancesOf(ret, form);
    for (size_t i = 0; i < span.count; ++i)
      for (const Finding& f : engine_->FindingsOf(span.ids[i]))
        if (f.severity == kSeverityError) return 0;
  }
  return 1;
}

uint16_t CheckEngine::CheckReturn(StatusCode* status, ReturnId ret) {
  const StatusCode st = engine_->Settle(ret);
  if (status) *status = st;
  // Any nonzero status answers 0 without looking at the findings.
  return st ? 0 : Passes(ret);
}
