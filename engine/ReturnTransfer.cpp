#include "engine/ReturnTransfer.h"

namespace {
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}
}  // namespace

ReturnTransfer::ReturnTransfer(FormEngine* engine, EngineHost* host, int mode, const std::string& sourceLibrary, int)
    : engine_(engine), host_(host), mode_(mode), source_(sourceLibrary) {}

int ReturnTransfer::Carry(ReturnId from, ReturnId into) {
  // The rows are the target library's: the loaded calculations', or, for a
  // return of another library, that library's as prepared, whose forms the
  // host finds by name.
  const CalcLibrary* other = engine_->PreparedCalculations(host_->LibraryName(into));
  const CalcLibrary& lib = other ? *other : engine_->Library();
  EngineHost* source = sourceHost_ && mode_ == 1 ? sourceHost_ : host_;
  const std::string fromLib = source->LibraryName(from);
  const CalcTransfer* block = nullptr;
  for (const CalcTransfer& t : lib.transfers)
    if (SameName(t.sourceLibrary, fromLib)) { block = &t; break; }
  if (!block) return 1;
  for (const CalcTransferRow& row : block->rows) {  // targets verified with the library
    InstanceId target = kNoInstance;
    if (other) {
      if (row.targetForm < lib.forms.size()) target = host_->FirstOfForm(into, lib.forms[row.targetForm].name);
    } else {
      const InstanceSpan span = host_->InstancesOf(into, row.targetForm);
      if (span.count) target = span.ids[0];
    }
    if (target == kNoInstance) continue;
    HostValue cur;
    if (!host_->Read(target, row.targetField, 0, &cur)) continue;
    if (cur.state & (kHostEntered | kHostLocked)) continue;  // the user's value stands
    const int r = source == host_
                      ? host_->TransferValue(from, row.sourceForm, row.sourceField, target, row.targetField)
                      : host_->CarryValue(*source, from, row.sourceForm, row.sourceField, target, row.targetField);
    if (r < 0) return 0;
    if (r > 0) ++carried_;
  }
  return 1;
}

int ReturnTransfer::Apply(ReturnId into) {
  carried_ = 0;
  if (mode_ == 0) {
    const ReturnId parent = host_->ParentReturn(into);
    return parent == kNoInstance ? 1 : Carry(parent, into);
  }
  if (sourceHost_) {
    const InstanceSpan all = sourceHost_->Returns();
    for (size_t i = 0; i < all.count; ++i)
      if (SameName(sourceHost_->LibraryName(all.ids[i]), source_)) return Carry(all.ids[i], into);
    return 0;
  }
  const InstanceSpan all = host_->Returns();
  for (size_t i = 0; i < all.count; ++i)
    if (all.ids[i] != into && SameName(host_->LibraryName(all.ids[i]), source_)) return Carry(all.ids[i], into);
  return 0;
}

StatusCode ReturnTransfer::Run() {
  carried_ = 0;
  const ReturnId active = host_->ActiveReturn();
  if (active == kNoInstance) return kStatusOk;
  return Apply(active) ? StatusCode(kStatusOk) : StatusCode(kStatusTransferRefused);
}
