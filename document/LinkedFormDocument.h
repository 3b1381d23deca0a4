#pragma once
// A return that hangs on another return, its owner: defined by a library of
// its own, living in the owner's document file, sharing the owner's main
// form. Other code recognises it by class code 317 and works with the owner.
#include "document/FormDocument.h"

class LinkedFormDocument : public FormDocument {
public:
  // Builds the return on the owner's file (520 for an unknown library: then
  // the owner's main form is not opened), then opens the owner's main form.
  LinkedFormDocument(StatusCode* status, FormDocument* owner, const char* libraryName);
  uint16_t ClassId() const override { return 317; }
  // The return itself when it is a linked return, else null.
  static LinkedFormDocument* AsLinked(FormDocument* document);
  FormDocument* GetOwner() const { return owner_; }
  // The owner, followed through owners until a return of another class.
  static FormDocument* Resolve(FormDocument* document);

private:
  FormDocument* owner_;
};
