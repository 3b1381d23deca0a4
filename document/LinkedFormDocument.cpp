#include "document/LinkedFormDocument.h"

#include "document/FormInstance.h"

LinkedFormDocument::LinkedFormDocument(StatusCode* status, FormDocument* owner, const char* libraryName)
    : FormDocument(status, owner ? owner->GetFile() : nullptr, libraryName), owner_(owner) {
  if (*status) return;
  FormInstance* main = nullptr;
  uint16_t f = 0, s = 0;
  *status = owner_->OpenMainForm(&main, &f, &s);
}

LinkedFormDocument* LinkedFormDocument::AsLinked(FormDocument* document) {
  return document && document->ClassId() == 317 ? static_cast<LinkedFormDocument*>(document) : nullptr;
}

FormDocument* LinkedFormDocument::Resolve(FormDocument* document) {
  for (int guard = 0; guard < 16; ++guard) {
    LinkedFormDocument* linked = AsLinked(document);
    if (!linked || !linked->owner_) return document;
    document = linked->owner_;
  }
  return document;
}
