/*
 * Holds the references in memory and mirrors them into the document's ReferenceComponent. GetList
 * reads the stored bytes once, and the other methods here go through it first. Add and RemoveAt
 * end in Changed, which writes the whole list back and clears the read status.
 */
#include "reference/SavedReferences.h"

#include "document/FormDocument.h"
#include "document/ReferenceComponent.h"

NamedReferenceList* SavedReferences::GetList(StatusCode& status) {
  if (!document_) {
    status = kStatusGeneralFailure;
    return nullptr;
  }
  if (!loaded_) {
    // Set before the read, so a failed read is not tried again; its status stays in readStatus_.
    loaded_ = true;
    if (ReferenceComponent* c = static_cast<ReferenceComponent*>(document_->FindComponent(ReferenceComponent::kKey))) {
      const std::vector<uint8_t>& bytes = c->GetListBytes();
      if (!bytes.empty() && c->GetVersion() == ReferenceComponent::kVersion)
        readStatus_ = ReadListBytes(list_, bytes.data(), bytes.size());
    }
  }
  status = readStatus_;
  return &list_;
}

uint16_t SavedReferences::GetCount() {
  StatusCode st;
  GetList(st);
  return list_.GetCount();
}

NamedReference* SavedReferences::GetAtStatus(StatusCode& status, uint16_t index) {
  GetList(status);
  return static_cast<NamedReference*>(list_.GetAt(status, index));
}

StatusCode SavedReferences::Add(NamedReference* reference) {
  StatusCode st;
  // Only a missing document stops here. After a failed read GetList still answers the list, and
  // the reference joins what was read.
  if (!GetList(st) && st) {
    delete reference;
    return st;
  }
  st = list_.Add(reference);
  if (st) return st;
  return Changed();
}

StatusCode SavedReferences::RemoveAt(uint16_t index) {
  StatusCode st;
  if (!GetList(st) && st) return st;
  ReferenceItem* item = list_.GetAt(st, index);
  if (!item) return st;
  delete list_.RemoveAt(index);
  return Changed();
}

StatusCode SavedReferences::Changed() {
  StatusCode st = kStatusOk;
  // Reads the stored list first if that has not happened yet, so the write below does not replace
  // it with an empty one.
  GetList(st);
  st = kStatusOk;
  ReferenceComponent* c = ReferenceComponent::GetOrCreate(st, document_);
  if (!c) return st;
  ByteWriter out;
  st = list_.Write(out);
  if (st) return st;
  c->SetListBytes(out.Data(), out.Size());
  readStatus_ = kStatusOk;
  loaded_ = true;
  return kStatusOk;
}
