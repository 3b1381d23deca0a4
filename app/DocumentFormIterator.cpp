/*
 * Starts a form walk on the active return of a ReturnFileDocument; a null or other document gives
 * the base walk a null return.
 */
#include "app/DocumentFormIterator.h"

#include "app/DocumentObject.h"
#include "app/ReturnFileDocument.h"

namespace {

FormDocument* ActiveReturn(DocumentObject* document) {
  auto* file = dynamic_cast<ReturnFileDocument*>(document);
  return file != nullptr ? file->GetActiveReturn() : nullptr;
}

}  // namespace

DocumentFormIterator::DocumentFormIterator(StatusCode* status, DocumentObject* document)
    : ReturnInstanceWalk(status, ActiveReturn(document)), document_(document) {}
