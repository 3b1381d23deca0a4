#pragma once
// An EngineHost over plain tables, for the engine's tests and benchmark: a
// set of returns whose instances hold one value per field (sub 0) and the
// further rows of table lines (typed or calculated), with the user's stores made as the value layer
// makes them.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/FormEngine.h"
#include "engine/calc/CalcCompiler.h"

class FixtureHost : public EngineHost {
public:
  explicit FixtureHost(const CalcLibrary& lib) : lib_(lib) {}

  void SetEngine(FormEngine* e) { engine_ = e; }

  ReturnId AddReturn() {
    const ReturnId r = static_cast<ReturnId>(returns_.size());
    returns_.push_back(r);
    byForm_.emplace_back(lib_.forms.size());
    main_.push_back(kNoInstance);
    rets_.emplace_back();
    return r;
  }

  // Returns of a document file: library names, attached returns, the active
  // return, and a return whose reads fail.
  void SetLibraryName(ReturnId r, const std::string& name) { rets_[r].library = name; }
  void SetParentReturn(ReturnId r, ReturnId parent) { rets_[r].parent = parent; }
  void SetActiveReturn(ReturnId r) { active_ = r; }
  void SetReadable(ReturnId r, bool readable) { rets_[r].readable = readable; }
  // The return a return's field links read; a return taken off the loaded list.
  void SetLinkedReturn(ReturnId r, ReturnId linked) { rets_[r].linked = linked; }
  void SetLoaded(ReturnId r, bool loaded) {
    returns_.erase(std::remove(returns_.begin(), returns_.end(), r), returns_.end());
    if (loaded) returns_.push_back(r);
  }
  // Names for transfers (field names of the directory) and the texts lists show.
  void SetDirectory(const CalcDirectory* dir) { dir_ = dir; }
  void SetReturnTitle(ReturnId r, const std::string& title) { rets_[r].title = title; }
  void SetFormTitle(uint16_t form, const std::string& title) { formTitles_[form] = title; }
  void SetFieldLabel(uint16_t form, uint16_t field, const std::string& label) { labels_[{form, field}] = label; }

  // Attaches a new instance after the last copy of its form (or at `copyAt`).
  InstanceId Add(ReturnId ret, uint16_t form, InstanceId parent = kNoInstance, uint16_t attachedField = 0,
                 size_t copyAt = SIZE_MAX) {
    const InstanceId id = static_cast<InstanceId>(insts_.size());
    Inst in;
    in.attached = true;
    in.form = form;
    in.ret = ret;
    in.parent = parent;
    in.attachedField = attachedField;
    in.values.resize(lib_.forms[form].fieldScale.size() + 1);
    insts_.push_back(in);
    auto& list = byForm_[ret][form];
    list.insert(list.begin() + std::min(copyAt, list.size()), id);
    if (parent != kNoInstance) insts_[parent].children.push_back(id);
    if (form == lib_.mainForm && main_[ret] == kNoInstance) main_[ret] = id;
    if (engine_) engine_->OnInstanceAttached(id);
    return id;
  }

  // Detaches an instance and, first, its children.
  void Remove(InstanceId id) {
    while (!insts_[id].children.empty()) Remove(insts_[id].children.back());
    if (engine_) engine_->OnInstanceDetaching(id);
    Inst& in = insts_[id];
    auto& list = byForm_[in.ret][in.form];
    list.erase(std::find(list.begin(), list.end(), id));
    if (in.parent != kNoInstance) {
      auto& ch = insts_[in.parent].children;
      ch.erase(std::find(ch.begin(), ch.end(), id));
    }
    if (main_[in.ret] == id) main_[in.ret] = kNoInstance;
    in.attached = false;
  }

  // A store typed by the user: refused with 4 on a calculated field while its
  // override switch is off; an empty store lifts the override.
  StatusCode UserStore(InstanceId id, uint16_t f, bool set, int64_t units = 0) {
    uint16_t hint = 0;
    if (set && engine_) {
      StatusCode st = engine_->CheckUserStore(id, f, &hint);
      if (st) return st;
    }
    HostValue& v = insts_[id].values[f];
    const uint16_t keep = v.state & kHostOverrideSwitch;
    v = set ? HostValue{units, static_cast<uint16_t>(kHostSet | kHostEntered | keep)} : HostValue{0, keep};
    insts_[id].flagWords.erase(f);
    if (engine_) engine_->OnValueStored(id, f, 0, set ? HostOrigin::User : HostOrigin::Clear);
    return kStatusOk;
  }

  // A row of a table line typed by the user (sub-positions 1 to kRows - 1;
  // row 0 is UserStore's).
  static constexpr uint16_t kRows = 16;
  void UserStoreRow(InstanceId id, uint16_t f, uint16_t sub, int64_t units) {
    insts_[id].rows[{f, sub}] = HostValue{units, static_cast<uint16_t>(kHostSet | kHostEntered)};
    if (engine_) engine_->OnValueStored(id, f, sub, HostOrigin::User);
  }

  void SetSwitch(InstanceId id, uint16_t f, bool on) {
    HostValue& v = insts_[id].values[f];
    if (on) {
      v.state |= kHostOverrideSwitch;
    } else {  // switching off restores the calculation
      v = HostValue{};
      if (engine_) engine_->OnValueStored(id, f, 0, HostOrigin::Clear);
    }
  }

  const HostValue& Value(InstanceId id, uint16_t f) const { return insts_[id].values[f]; }
  // The flag word of a value (kHostLinkFlagWord when a field link carried it).
  uint16_t FlagWord(InstanceId id, uint16_t f) const {
    const auto it = insts_[id].flagWords.find(f);
    return it == insts_[id].flagWords.end() ? 0 : it->second;
  }
  HostValue RowValue(InstanceId id, uint16_t f, uint16_t sub) const {
    HostValue v;
    Read(id, f, sub, &v);
    return v;
  }
  bool Attached(InstanceId id) const { return id < insts_.size() && insts_[id].attached; }
  size_t InstanceCount() const { return insts_.size(); }
  uint64_t Stores() const { return stores_; }

  // Forgets every calculated value, keeping the user's, as a return before
  // its first recalculation.
  void ClearCalculated() {
    auto clear = [](HostValue& v) {
      if (v.state & kHostCalculated) v = HostValue{0, static_cast<uint16_t>(v.state & kHostOverrideSwitch)};
    };
    for (Inst& in : insts_) {
      for (HostValue& v : in.values) clear(v);
      for (auto& row : in.rows) clear(row.second);
    }
  }

  // EngineHost
  InstanceId IdLimit() const override { return static_cast<InstanceId>(insts_.size()); }
  uint16_t FormOf(InstanceId id) const override {
    return id < insts_.size() && insts_[id].attached ? insts_[id].form : 0xFFFF;
  }
  ReturnId ReturnOf(InstanceId id) const override { return insts_[id].ret; }
  InstanceId ParentOf(InstanceId id) const override { return insts_[id].parent; }
  uint16_t AttachedField(InstanceId id) const override { return insts_[id].attachedField; }
  InstanceSpan InstancesOf(ReturnId ret, uint16_t form) const override {
    if (ret >= byForm_.size() || form >= byForm_[ret].size()) return {};
    const auto& v = byForm_[ret][form];
    return {v.data(), v.size()};
  }
  InstanceSpan ChildrenOf(InstanceId id) const override {
    return {insts_[id].children.data(), insts_[id].children.size()};
  }
  InstanceId MainOf(ReturnId ret) const override { return ret < main_.size() ? main_[ret] : kNoInstance; }
  InstanceSpan Returns() const override { return {returns_.data(), returns_.size()}; }
  bool Read(InstanceId id, uint16_t f, uint16_t sub, HostValue* out) const override {
    if (id >= insts_.size() || f >= insts_[id].values.size() || sub >= kRows) return false;
    if (sub == 0) {
      *out = insts_[id].values[f];
    } else {
      const auto row = insts_[id].rows.find({f, sub});
      *out = row == insts_[id].rows.end() ? HostValue{} : row->second;
    }
    return true;
  }
  std::string ReturnTitle(ReturnId r) const override { return r < rets_.size() ? rets_[r].title : std::string(); }
  std::string FormTitle(InstanceId id) const override {
    auto it = formTitles_.find(insts_[id].form);
    return it == formTitles_.end() ? std::string() : it->second;
  }
  std::string FieldLabel(InstanceId id, uint16_t f) const override {
    auto it = labels_.find({insts_[id].form, f});
    return it == labels_.end() ? std::string() : it->second;
  }
  std::string LibraryName(ReturnId r) const override { return r < rets_.size() ? rets_[r].library : std::string(); }
  ReturnId ParentReturn(ReturnId r) const override { return r < rets_.size() ? rets_[r].parent : kNoInstance; }
  ReturnId ActiveReturn() const override { return active_; }
  ReturnId LinkedReturn(ReturnId r) const override {
    return r < rets_.size() && rets_[r].linked != kNoInstance ? rets_[r].linked : EngineHost::LinkedReturn(r);
  }
  void StoreLinked(InstanceId id, uint16_t f, uint16_t sub, const HostValue& v) override {
    HostValue& slot = sub == 0 ? insts_[id].values[f] : insts_[id].rows[{f, sub}];
    const uint16_t keep = slot.state & kHostOverrideSwitch;
    slot = v.IsSet() ? HostValue{v.units, static_cast<uint16_t>(kHostSet | kHostTransferred | keep)}
                     : HostValue{0, keep};
    if (sub == 0) {
      if (v.IsSet()) insts_[id].flagWords[f] = kHostLinkFlagWord;
      else insts_[id].flagWords.erase(f);
    }
    ++stores_;
  }
  int TransferValue(ReturnId from, const std::string& form, const std::string& field, InstanceId to,
                    uint16_t toField) override {
    if (from >= rets_.size() || !rets_[from].readable) return -1;
    const uint16_t f = lib_.FindForm(form);
    if (f == kCalcNone || !dir_) return 0;
    uint16_t srcField = 0;
    for (const CalcFormEntry& e : dir_->forms)
      if (e.name == form)
        for (size_t i = 0; i < e.fields.size(); ++i)
          if (e.fields[i].name == field) srcField = static_cast<uint16_t>(i + 1);
    const InstanceSpan span = InstancesOf(from, f);
    if (!srcField || !span.count) return 0;
    const HostValue& src = insts_[span.ids[0]].values[srcField];
    HostValue& slot = insts_[to].values[toField];
    if (src.IsSet() == slot.IsSet() && (!src.IsSet() || src.units == slot.units)) return 0;
    const uint16_t keep = slot.state & kHostOverrideSwitch;
    slot = src.IsSet() ? HostValue{src.units, static_cast<uint16_t>(kHostSet | kHostTransferred | keep)} : HostValue{0, keep};
    if (engine_) engine_->OnValueStored(to, toField, 0, HostOrigin::Transfer);
    return 1;
  }
  void StoreCalculated(InstanceId id, uint16_t f, uint16_t sub, const HostValue& v) override {
    HostValue& slot = sub == 0 ? insts_[id].values[f] : insts_[id].rows[{f, sub}];
    const uint16_t keep = slot.state & kHostOverrideSwitch;
    slot = v.IsSet() ? HostValue{v.units, static_cast<uint16_t>(kHostSet | kHostCalculated | keep)}
                     : HostValue{0, keep};
    ++stores_;
  }

private:
  struct Inst {
    bool attached = false;
    uint16_t form = 0;
    ReturnId ret = 0;
    InstanceId parent = kNoInstance;
    uint16_t attachedField = 0;
    std::vector<HostValue> values;  // index = field number
    std::map<std::pair<uint16_t, uint16_t>, HostValue> rows;  // (field, sub > 0)
    std::map<uint16_t, uint16_t> flagWords;                    // field -> its value's flag word
    std::vector<InstanceId> children;
  };
  struct Ret {
    std::string library, title;
    ReturnId parent = kNoInstance;
    ReturnId linked = kNoInstance;
    bool readable = true;
  };
  const CalcLibrary& lib_;
  FormEngine* engine_ = nullptr;
  const CalcDirectory* dir_ = nullptr;
  std::vector<Ret> rets_;
  ReturnId active_ = kNoInstance;
  std::map<uint16_t, std::string> formTitles_;
  std::map<std::pair<uint16_t, uint16_t>, std::string> labels_;
  std::vector<Inst> insts_;
  std::vector<ReturnId> returns_;
  std::vector<std::vector<std::vector<InstanceId>>> byForm_;
  std::vector<InstanceId> main_;
  uint64_t stores_ = 0;
};
