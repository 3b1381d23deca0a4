#pragma once
// Walks the form instances of a document's active return (the walk of
// ReturnInstanceWalk); *status receives 543 when the document has no return.
#include "document/ReturnInstanceWalk.h"
#include "foundation/Status.h"

class DocumentObject;

class DocumentFormIterator : public ReturnInstanceWalk {
 public:
  DocumentFormIterator(StatusCode* status, DocumentObject* document);
  FormInstance* FirstMatch() { return First(); }
  FormInstance* NextMatch() { return Next(); }
  DocumentObject* Document() const { return document_; }

 private:
  DocumentObject* document_;
};
