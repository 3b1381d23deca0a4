#include "service/TransferLibraryStates.h"

#include "document/DocumentFile.h"
#include "document/DocumentStatus.h"

TD_COMPONENT_CLASS_RECORD(TransferLibraryStates, TransferLibraryStates::kKey, File, DocumentFile)

TransferLibraryStates::TransferLibraryStates(StatusCode* status, DocumentFile* file) { AttachToFile(status, file); }

void TransferLibraryStates::Register() { ComponentClassInfo::Register(&classInfo); }

TransferLibraryStates* TransferLibraryStates::Find(DocumentFile* file) {
  return file ? static_cast<TransferLibraryStates*>(file->FindComponent(kKey)) : nullptr;
}

StatusCode TransferLibraryStates::Set(DocumentFile* file, const std::string& library, uint16_t state) {
  if (state < 1 || state > 3) return 2;
  if (!file) return 3;
  Register();
  TransferLibraryStates* s = Find(file);
  if (!s) {
    StatusCode st = kStatusOk;
    s = new TransferLibraryStates(&st, file);
    if (st) {
      delete s;
      return st;
    }
  }
  s->states_[library] = state;
  file->MarkChanged();
  return kStatusOk;
}

uint16_t TransferLibraryStates::Get(DocumentFile* file, const std::string& library) {
  TransferLibraryStates* s = Find(file);
  if (!s) return 0;
  auto it = s->states_.find(library);
  return it == s->states_.end() ? 0 : it->second;
}

StatusCode TransferLibraryStates::Write(ByteWriter& out) const {
  StatusCode st = DocumentComponent::Write(out);
  if (st) return st;
  out.U16(kVersion);
  out.U16(uint16_t(states_.size()));
  for (const auto& s : states_) {
    TextString name;
    name.AssignText(s.first.c_str());
    name.WriteTo(out);
    out.U16(s.second);
  }
  return kStatusOk;
}

StatusCode TransferLibraryStates::Read(ByteReader& in, int& keep) {
  StatusCode st = DocumentComponent::Read(in, keep);
  if (st) return st;
  const uint16_t version = in.U16();
  const uint16_t count = in.U16();
  if (in.Failed()) return kStatusDocCorrupt;
  if (version != kVersion) {
    keep = 0;
    return kStatusOk;
  }
  states_.clear();
  for (uint16_t i = 0; i < count; ++i) {
    TextString name;
    if ((st = name.ReadFrom(in))) return st;
    const uint16_t state = in.U16();
    if (in.Failed()) return kStatusDocCorrupt;
    states_[name.Text()] = state;
  }
  return kStatusOk;
}

