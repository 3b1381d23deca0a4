/*
 * Steps through a document's instances while some may come or go between steps. Take records the
 * place, id, name and copy number of the instance it answers. Next tries these in turn: the old
 * place if the instance is still there, then a search for the instance itself, then its recorded
 * key.
 */
#include "document/ReturnInstanceWalk.h"

#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"

ReturnInstanceWalk::ReturnInstanceWalk(StatusCode* status, FormDocument* document) : document_(document) {
  if (!*status && !document_) *status = kStatusNoDocumentFile;
}

FormInstance* ReturnInstanceWalk::Take(uint16_t index) {
  index_ = index;
  FormInstance* at = document_ ? document_->GetInstanceAt(index) : nullptr;
  lastId_ = at ? at->GetInstanceId() : 0;
  if (at) {
    lastName_ = *at->GetNameKey();
    lastCopy_ = at->GetCopyNumber();
  }
  return at;
}

FormInstance* ReturnInstanceWalk::First() { return Take(0); }

FormInstance* ReturnInstanceWalk::Next() {
  // A null answer from Take sets lastId_ to 0, so later calls keep answering null until First
  // starts again.
  if (!document_ || !lastId_) return nullptr;
  const auto& list = document_->GetInstanceList();
  FormInstance* still = document_->FindInstanceById(lastId_);
  if (index_ < list.size() && list[index_] == still) return Take(static_cast<uint16_t>(index_ + 1));
  uint16_t i = 0;
  if (still) {
    // The list changed around it: find its place anew.
    while (i < list.size() && list[i] != still) ++i;
    return Take(static_cast<uint16_t>(i + 1));
  }
  // Removed: go on with the first instance ordered after its key.
  while (i < list.size()) {
    int c = list[i]->GetNameKey()->Compare(lastName_);
    if (c > 0 || (c == 0 && list[i]->GetCopyNumber() > lastCopy_)) break;
    ++i;
  }
  return Take(i);
}
