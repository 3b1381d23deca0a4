#pragma once
// The session's check engine: the report entries of the loaded library and
// the items each entry lists for a return, taken from the form engine's
// findings and the return's overridden amounts. Readers (PrintItemReader)
// walk and print these items; the command layer asks it whether a return
// passes its checks.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/FormEngine.h"

// One report entry as the choice dialog and the print step see it.
struct ReportEntry {
  std::string text;
  uint8_t flag;    // 1: printed with the return's summary block
  uint8_t filter;  // kReport*: the findings it lists
};

// One thing an entry lists: a finding, or an amount typed over a calculation.
struct CheckItem {
  InstanceId instance;
  uint16_t field;
  uint16_t sub;
  uint8_t severity;  // kSeverityInfo, kSeverityWarning, kSeverityError
  std::string form;  // EngineInstanceTitle: "Form 1120", "K1S copy 2"
  std::string line;  // the field's label: "Line 1a"
  std::string text;
};

class CheckEngine : public RootObject {
public:
  static constexpr uint16_t kMaxEntries = kCalcMaxReports;  // the choice dialog's boxes

  CheckEngine(FormEngine* engine, EngineHost* host);

  // Rereads the entries from the engine's library: its declared reports (the
  // first kMaxEntries), or, when it declares none, Errors, Warnings,
  // Overridden amounts, Missing information and Return summary (flag 1).
  // Entry pointers stay valid unless the entries changed.
  void Reload();
  uint16_t EntryCount() const { return static_cast<uint16_t>(entries_.size()); }
  // Null past the count.
  const ReportEntry* Entry(uint16_t index) const { return index < entries_.size() ? &entries_[index] : nullptr; }

  // The items of one entry for a return, in library form order and copy
  // order, each instance's findings in the order its checks ran. Warnings
  // leave out the overrides, which have their own filter (every amount typed
  // over a calculation, also one equal to it); missing information is what
  // the library's info checks find; kReportAll lists every finding. 5 for an
  // entry past the count. Reads the findings as they stand: settle the return
  // first to see the latest.
  StatusCode Collect(ReturnId ret, uint16_t entry, std::vector<CheckItem>& out) const;

  // 1 when the return has no queued form work and no error finding (a
  // library with calculations off has neither), else 0. Cheap: for enabling.
  uint16_t Passes(ReturnId ret) const;
  // Settles the return, then answers Passes; 0 with the status when the
  // settling fails (25208 while the engine is busy).
  uint16_t CheckReturn(StatusCode* status, ReturnId ret);

  FormEngine* Engine() const { return engine_; }
  EngineHost* Host() const { return host_; }
  void SetHost(EngineHost* host) { host_ = host; }
  // The label lists give a field: the host's, else the label of the field's
  // calculation, else "Field N".
  std::string LineLabel(InstanceId id, uint16_t field) const;

private:
  void CollectOverrides(InstanceId id, std::vector<CheckItem>& out) const;
  CheckItem Item(InstanceId id, uint16_t field, uint8_t severity, const std::string& text) const;

  FormEngine* engine_;
  EngineHost* host_;
  std::vector<ReportEntry> entries_;
};
