#pragma once
// A return that hangs on another return, its owner: defined by a library of
// its own, living in the owner's document file, sharing the owner's main
// form. Other code recognises it by class code 317 and works with the owner.
// It registers in the owner's link record for its life, and refuses, with
// the system alert and status 554, the operations only a stand-alone return
// has: renaming its library and the text form's header.
#include "document/FormDocument.h"

// Maps a request's (a, b) to an instance and field position; 556 when the
// request names no target. create allows making the instance.
class RequestPositionMap {
public:
  virtual ~RequestPositionMap() = default;
  virtual StatusCode Map(uint16_t a, uint16_t b, bool create, FormInstance** instance, uint16_t* field,
                         uint16_t* sub) = 0;
};

// The alert text of a refused operation.
extern const char* const kRefusedOperationFormat;  // "%s (%u)"
extern const char* const kRefusedOperationText;

class LinkedFormDocument : public FormDocument {
public:
  // Builds the return on the owner's file (520 for an unknown library: then
  // it neither registers with the owner nor opens the owner's main form),
  // registers in the owner's link record, then opens the owner's main form.
  LinkedFormDocument(StatusCode* status, FormDocument* owner, const char* libraryName);
  // Clears the owner's link before the return's own destruction runs.
  ~LinkedFormDocument() override;
  uint16_t ClassId() const override { return 317; }
  // The return itself when it is a linked return, else null.
  static LinkedFormDocument* AsLinked(FormDocument* document);
  FormDocument* GetOwner() const { return owner_; }
  void ReleaseOwner() { if (owner_) owner_->ReleaseLink(0); }
  // Called by an owner that goes first: the return then works without one.
  void ForgetOwner() { owner_ = nullptr; }
  // The owner, followed through owners until a return of another class.
  static FormDocument* Resolve(FormDocument* document);

  // The instance and field a request points to: through the request's map
  // when there is a request and a is not 0 (no target is not an error; an
  // instance of a form with flag 4 is dropped), else, or when that finds
  // nothing, the owner's main form at its first field.
  StatusCode FindRequestTarget(FormInstance** instance, uint16_t* field, uint16_t* sub, RequestPositionMap* request,
                               uint16_t a, uint16_t b);

  // Refused (diagnostics 293 and 337).
  StatusCode SetLibraryName(const char* name) override;
  StatusCode WriteTextHeader(StreamBase& stream, uint16_t mode, uint16_t a, bool flag, uint16_t reserved,
                             uint16_t b) override;

  // Shows the refusal alert for the diagnostic; answers the alert's answer.
  static int16_t Refuse(uint16_t diagnostic);

private:
  FormDocument* owner_;
};
