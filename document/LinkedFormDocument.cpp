#include "document/LinkedFormDocument.h"

#include <cstdio>

#include "document/DocumentStatus.h"
#include "document/FormInstance.h"
#include "foundation/Alert.h"

const char* const kRefusedOperationFormat = "%s (%u)";
const char* const kRefusedOperationText = "This operation is not available in a linked return.";

namespace {
constexpr uint32_t kFormGoesWithParent = 4;
}

LinkedFormDocument::LinkedFormDocument(StatusCode* status, FormDocument* owner, const char* libraryName)
    : FormDocument(status, owner ? owner->GetFile() : nullptr, libraryName), owner_(owner) {
  if (*status) return;
  if (!owner_) {
    *status = kStatusBadInstance;
    return;
  }
  owner_->SetLink(this);
  FormInstance* main = nullptr;
  uint16_t f = 0, s = 0;
  *status = owner_->OpenMainForm(&main, &f, &s);
}

LinkedFormDocument::~LinkedFormDocument() {
  if (owner_ && owner_->GetLink() == this) owner_->SetLink(nullptr);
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

StatusCode LinkedFormDocument::FindRequestTarget(FormInstance** instance, uint16_t* field, uint16_t* sub,
                                                 RequestPositionMap* request, uint16_t a, uint16_t b) {
  *instance = nullptr;
  *field = 0;
  *sub = 0;
  StatusCode st = kStatusOk;
  if (request && a) {
    st = request->Map(a, b, true, instance, field, sub);
    if (st == kStatusNoPathTarget) {
      st = kStatusOk;
      *instance = nullptr;
    }
    FormShape* def = *instance ? (*instance)->GetDefinition() : nullptr;
    if (def && (def->FormFlags() & kFormGoesWithParent)) *instance = nullptr;
  }
  if (!st && !*instance) {
    *field = 0;
    *sub = 0;
    if (!owner_) return kStatusBadInstance;
    st = owner_->OpenMainForm(instance, field, sub);
  }
  return st;
}

int16_t LinkedFormDocument::Refuse(uint16_t diagnostic) {
  char text[160];
  std::snprintf(text, sizeof text, kRefusedOperationFormat, kRefusedOperationText, static_cast<unsigned>(diagnostic));
  return ShowAlertMessage(text, nullptr, 10, 1);
}

StatusCode LinkedFormDocument::SetLibraryName(const char*) {
  Refuse(293);
  return kStatusRefused;
}

StatusCode LinkedFormDocument::WriteTextHeader(StreamBase&, uint16_t, uint16_t, bool, uint16_t, uint16_t) {
  Refuse(337);
  return kStatusRefused;
}
