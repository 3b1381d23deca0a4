#include "engine/document/InstanceMaker.h"

#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"

void DocumentInstanceMaker::SetForm(FormDocument* document, FormShape* definition, FormInstance* parent,
                                    uint16_t parentField, uint16_t parentSub) {
  document_ = document;
  definition_ = definition;
  parent_ = parent;
  parentField_ = parentField;
  parentSub_ = parentSub;
}

FormInstance* DocumentInstanceMaker::MakeInstance(StatusCode* status) {
  *status = kStatusOk;
  if (!document_ || !definition_) {
    *status = kStatusNoLibrary;
    return nullptr;
  }
  FormInstance* made = new FormInstance(document_);
  if (!made) {
    *status = kStatusNoMemory;
    return nullptr;
  }
  // The parent field is set first, so the copy is numbered among the
  // statements of that field and the attach notice sees where it hangs.
  made->SetParentField(parentField_, parentSub_);
  const StatusCode st = made->Attach(parent_, definition_, definition_->FormName(), 0);
  if (st) {
    StatusCode ignored = kStatusOk;
    made->Remove(ignored);
    *status = st;
    return nullptr;
  }
  return made;
}
