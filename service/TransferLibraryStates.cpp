/*
 * Keeps, as a component of a document file, a state per library and the merged entries of the
 * service's list answers. The static calls take the file, find its component and work on that
 * object; those that store something make it when it is missing, while the reading calls give an
 * empty result. A successful store marks the file as changed. Write and Read must keep the same
 * field order.
 */
#include "service/TransferLibraryStates.h"

#include "document/DocumentFile.h"
#include "document/DocumentStatus.h"

TD_COMPONENT_CLASS_RECORD(TransferLibraryStates, TransferLibraryStates::kKey, File, DocumentFile)

TransferLibraryStates::TransferLibraryStates(StatusCode* status, DocumentFile* file) { AttachToFile(status, file); }

void TransferLibraryStates::Register() { ComponentClassInfo::Register(&classInfo); }

TransferLibraryStates* TransferLibraryStates::Find(DocumentFile* file) {
  return file ? static_cast<TransferLibraryStates*>(file->FindComponent(kKey)) : nullptr;
}

namespace {
TransferLibraryStates* FindOrMake(DocumentFile* file, StatusCode* status) {
  TransferLibraryStates::Register();
  TransferLibraryStates* s = TransferLibraryStates::Find(file);
  if (s) return s;
  *status = kStatusOk;
  // The constructor attaches the new component to the file and reports through status. When that
  // fails, the object is deleted here and the caller gets null with the reason.
  s = new TransferLibraryStates(status, file);
  if (*status) {
    delete s;
    return nullptr;
  }
  return s;
}
}  // namespace

StatusCode TransferLibraryStates::ImportList(DocumentFile* file, const std::string& answerPath,
                                             const std::string& key) {
  if (!file) return 3;
  std::vector<transfer::AnswerEntry> answer;
  // The answer is read before the component is looked up, so an unreadable answer neither adds a
  // component nor marks the file as changed.
  const StatusCode read = transfer::ReadAnswerFile(answerPath, answer);
  if (read) return read;
  StatusCode st = kStatusOk;
  TransferLibraryStates* s = FindOrMake(file, &st);
  if (!s) return st ? st : 3;
  transfer::MergeListAnswer(s->held_, s->heldKey_, answer, key);
  file->MarkChanged();
  return kStatusOk;
}

transfer::HeldLists TransferLibraryStates::Lists(DocumentFile* file) {
  TransferLibraryStates* s = Find(file);
  return s ? transfer::SplitLists(s->held_) : transfer::HeldLists();
}

int TransferLibraryStates::HoldsLists(DocumentFile* file) {
  TransferLibraryStates* s = Find(file);
  return s && !s->held_.empty() ? 1 : 0;
}

StatusCode TransferLibraryStates::Set(DocumentFile* file, const std::string& library, uint16_t state) {
  // 0 is refused because Get uses it for a library without a state. The range is tested before the
  // file, so a bad state with a null file gives 2, not 3.
  if (state < 1 || state > 3) return 2;
  if (!file) return 3;
  StatusCode st = kStatusOk;
  TransferLibraryStates* s = FindOrMake(file, &st);
  if (!s) return st ? st : 3;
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
  // Version 2: the key and the held list entries as an answer text.
  const std::string lists = held_.empty() ? std::string() : transfer::AnswerFileText(held_);
  // Key and lists are written as a byte count followed by the bytes, key first. Without held
  // entries the count is 0, which lets Read skip the parsing.
  out.U32(uint32_t(heldKey_.size()));
  out.Bytes(heldKey_.data(), heldKey_.size());
  out.U32(uint32_t(lists.size()));
  out.Bytes(lists.data(), lists.size());
  return kStatusOk;
}

StatusCode TransferLibraryStates::Read(ByteReader& in, int& keep) {
  StatusCode st = DocumentComponent::Read(in, keep);
  if (st) return st;
  const uint16_t version = in.U16();
  const uint16_t count = in.U16();
  if (in.Failed()) return kStatusDocCorrupt;
  // An unknown version is not treated as damage: keep is cleared, the status is 0 and nothing more
  // is read.
  if (version != 1 && version != 2) {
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
  held_.clear();
  heldKey_.clear();
  // Version 1 ends after the states, so the lists stay empty as cleared above.
  if (version == 1) return kStatusOk;
  std::string texts[2];
  for (std::string& text : texts) {
    const uint32_t n = in.U32();
    // The count is checked against what remains and against the answer limit before any byte is
    // taken, so a damaged count cannot cause a huge read or allocation.
    if (in.Failed() || n > in.Remaining() || n > transfer::kAnswerMaxBytes) return kStatusDocCorrupt;
    const uint8_t* bytes = in.Take(n);
    text.assign(reinterpret_cast<const char*>(bytes), n);
  }
  heldKey_ = texts[0];
  if (!texts[1].empty() && transfer::ParseAnswerText(texts[1], held_) != transfer::kOk) {
    held_.clear();
    return kStatusDocCorrupt;
  }
  return kStatusOk;
}

