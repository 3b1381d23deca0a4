/*
 * Keeps two records with a return: a saved reference list held as raw bytes, and the selection of
 * entries as a mask with a current position. Each has a find-or-make function that deletes a new
 * record whose attaching failed. Changes mark the return modified, and Write and Read put the base
 * class part first.
 */
#include "document/ReferenceComponent.h"

#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/ScreenHistory.h"


TD_COMPONENT_CLASS_RECORD(ReferenceComponent, ReferenceComponent::kKey, Return, FormDocument)
TD_COMPONENT_CLASS_RECORD(SelectionRecord, SelectionRecord::kKey, Return, FormDocument)

ReferenceComponent::ReferenceComponent(StatusCode* status, FormDocument* document) {
  AttachToDocument(status, document);
}

ReferenceComponent* ReferenceComponent::GetOrCreate(StatusCode& status, FormDocument* document) {
  status = kStatusOk;
  if (!document) {
    status = kStatusNoWorkspace;
    return nullptr;
  }
  if (DocumentComponent* c = document->FindComponent(kKey)) return static_cast<ReferenceComponent*>(c);
  ReferenceComponent* c = new ReferenceComponent(&status, document);
  if (!c) {
    status = kStatusNoMemory;
  } else if (status) {
    delete c;
    c = nullptr;
  }
  return c;
}

void ReferenceComponent::SetListBytes(const uint8_t* data, size_t size) {
  list_.assign(data, data + size);
  MarkDocumentModified();
}

StatusCode ReferenceComponent::Write(ByteWriter& out) const {
  StatusCode st = DocumentComponent::Write(out);
  if (st) return st;
  out.U16(version_);
  // An empty list is written as a zero count, the two bytes that Read turns back into an empty
  // vector.
  if (list_.empty()) {
    out.U16(0);
  } else {
    out.Bytes(list_.data(), list_.size());
  }
  return kStatusOk;
}

StatusCode ReferenceComponent::Read(ByteReader& in, int& keep) {
  StatusCode st = DocumentComponent::Read(in, keep);
  if (st) return st;
  list_.clear();
  uint16_t version = in.U16();
  if (in.Failed()) return kStatusDocCorrupt;
  if (version != version_) return kStatusOk;  // a list of another version is left out
  // The list has no length of its own here: it is everything left in the reader, so nothing may be
  // stored after it.
  size_t n = in.Remaining();
  const uint8_t* bytes = in.Take(n);
  // Fewer than two bytes cannot hold even the list's count.
  if (n < 2) return kStatusDocCorrupt;
  if (!(bytes[0] == 0 && bytes[1] == 0 && n == 2)) list_.assign(bytes, bytes + n);
  return kStatusOk;
}

SelectionRecord* SelectionRecord::FindOrCreate(StatusCode* status, FormDocument* document) {
  // Unlike ReferenceComponent::GetOrCreate, this does not reset the status, so an earlier error
  // stops the call and is preserved.
  if (!status || *status || !document) return nullptr;
  if (DocumentComponent* c = document->FindComponent(kKey)) return static_cast<SelectionRecord*>(c);
  auto* record = new SelectionRecord(status, document);
  if (!record) {
    *status = kStatusNoMemory;
  } else if (*status) {
    delete record;
    record = nullptr;
  }
  return record;
}

void SelectionRecord::Choose(uint16_t n) {
  // The guard keeps the shift below 32. Entry 3 adds bit 0x8 and leaves the other choices alone.
  if (n < kMaxEntries) SetMask(mask_ | 1u << n);
}

StatusCode SelectionRecord::Write(ByteWriter& out) const {
  StatusCode st = DocumentComponent::Write(out);
  if (st) return st;
  out.U32(mask_);
  out.U16(current_);
  return kStatusOk;
}

StatusCode SelectionRecord::Read(ByteReader& in, int& keep) {
  StatusCode st = DocumentComponent::Read(in, keep);
  if (st) return st;
  mask_ = in.U32();
  current_ = in.U16();
  // One check after both reads covers a shortfall in either.
  return in.Failed() ? StatusCode{kStatusDocCorrupt} : StatusCode{kStatusOk};
}
