/*
 * Keeps a name, a mode and two numbers as one component of a document file. The static getters
 * fall back to fixed answers when the file or the component is missing, and the static setters
 * change only a component that exists; GetOrCreate is the one that makes it. Write and Read must
 * keep the same field order.
 */
#include "document/SettingsComponent.h"

#include "document/DocumentFile.h"
#include "document/DocumentStatus.h"
#include "document/ScreenHistory.h"

const char* const kSettingsDefaultName = "Items";

TD_COMPONENT_CLASS_RECORD(SettingsComponent10005, SettingsComponent10005::kKey, File, DocumentFile)

SettingsComponent10005::SettingsComponent10005() { name_.AssignText(kSettingsDefaultName); }

SettingsComponent10005::SettingsComponent10005(StatusCode* status, DocumentFile* file) {
  StatusCode st = name_.AssignText(kSettingsDefaultName);
  // An error already in *status is kept; the name's own error is reported only when there was
  // none.
  if (st && status && !*status) *status = st;
  AttachToFile(status, file);
}

SettingsComponent10005* SettingsComponent10005::Find(DocumentFile* file) {
  return file ? static_cast<SettingsComponent10005*>(file->FindComponent(kKey)) : nullptr;
}

SettingsComponent10005* SettingsComponent10005::GetOrCreate(StatusCode& status, DocumentFile* file) {
  // Cleared first, so an earlier error in status cannot make the new component be deleted below.
  status = kStatusOk;
  if (!file) {
    status = kStatusNoWorkspace;
    return nullptr;
  }
  if (SettingsComponent10005* s = Find(file)) return s;
  SettingsComponent10005* s = new SettingsComponent10005(&status, file);
  if (!s) {
    status = kStatusNoMemory;
  } else if (status) {
    delete s;
    s = nullptr;
  }
  return s;
}

uint32_t SettingsComponent10005::GetMode(DocumentFile* file) {
  SettingsComponent10005* s = Find(file);
  return s ? s->mode_ : 0;
}

StatusCode SettingsComponent10005::GetName(TextString& out, DocumentFile* file) {
  SettingsComponent10005* s = Find(file);
  return s ? out.AssignObject(s->name_) : out.AssignText(kSettingsDefaultName);
}

int16_t SettingsComponent10005::GetFirstValue(DocumentFile* file) {
  SettingsComponent10005* s = Find(file);
  return s ? s->first_ : 0;
}

// Without a component this answers 0, while a newly made component holds 1.
int16_t SettingsComponent10005::GetSecondValue(DocumentFile* file) {
  SettingsComponent10005* s = Find(file);
  return s ? s->second_ : 0;
}

// Answers the stored value, or 0 when there is no component, so a 0 does not tell whether anything
// was stored.
int16_t SettingsComponent10005::SetFirstValue(int16_t value, DocumentFile* file) {
  SettingsComponent10005* s = Find(file);
  if (!s) return 0;
  return s->first_ = value;
}

int16_t SettingsComponent10005::SetSecondValue(int16_t value, DocumentFile* file) {
  SettingsComponent10005* s = Find(file);
  if (!s) return 0;
  return s->second_ = value;
}

StatusCode SettingsComponent10005::Write(ByteWriter& out) const {
  StatusCode st = DocumentComponent::Write(out);
  if (st) return st;
  out.U16(version_);
  name_.WriteTo(out);
  // Only the low 16 bits are stored, so a mode has to stay below 65536 to come back unchanged.
  out.U16(static_cast<uint16_t>(mode_));
  out.U16(static_cast<uint16_t>(first_));
  out.U16(static_cast<uint16_t>(second_));
  return kStatusOk;
}

StatusCode SettingsComponent10005::Read(ByteReader& in, int& keep) {
  StatusCode st = DocumentComponent::Read(in, keep);
  if (st) return st;
  version_ = in.U16();
  st = name_.ReadFrom(in);
  if (st) return st;
  mode_ = in.U16();
  first_ = static_cast<int16_t>(in.U16());
  // A version 1 record has no second value; second_ then keeps what it held, 1 in a new component.
  // A short read of the numbers shows only in the check below, after the members were changed.
  if (version_ > 1) second_ = static_cast<int16_t>(in.U16());
  return in.Failed() ? StatusCode{kStatusDocCorrupt} : StatusCode{kStatusOk};
}
