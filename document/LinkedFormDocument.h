#pragma once
// A return that hangs on another return, its owner: defined by a library of
// its own, living in the owner's document file, sharing the owner's main
// form. Other code recognises it by class code 317 and works with the owner.
// It registers in the owner's link record for its life. Its instances are
// made by AttachInstanceOfDefinition and AttachInstanceByName.
//
// It refuses the operations only a stand-alone return has: each shows the
// system alert (no caption, kind 10, default answer 1) with
// kRefusedOperationText and the diagnostic number, then answers:
//   diagnostic  operation               answer
//   226         ResetReturn             554
//   238         SaveReturn              554
//   250         TakeOptionsFromLibrary  (nothing changed)
//   262         PostEvent34             0, nothing posted
//   293         SetLibraryName          554
//   306         PostEvent35             0, nothing posted
//   320         OpenMainForm            554 (the owner's is shared)
//   337         WriteTextHeader         554
//   349         HasChanges              554
//   361         SetFormLibrary          554
//   376         SlotOperation           the alert's answer
//   390         LoadReturn              554
//   408         CreateInstance          554 and null
// Without an alert: GetEventValue and QueryStatus answer 0, FindLinkedReturn
// null, and a removed instance changes nothing (the return has no change
// state of its own: it is saved through its owner).
#include "document/FormDocument.h"
#include "document/FormInstance.h"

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
// The form name AttachInstanceOfDefinition passes with the definition.
extern const char* const kLinkedDefinitionName;    // the unset name, "-"

// An instance of a linked return: attached with a copy number and the
// instance flags it starts with.
class LinkedInstance : public FormInstance {
public:
  explicit LinkedInstance(FormDocument* document) : FormInstance(document) {}
  // Attach (parent, definition, name, copy), then the flags; the flags are
  // left alone when the attach fails.
  StatusCode AttachLinked(FormInstance* parent, FormShape* definition, const NameKey& name, uint16_t copy,
                          uint16_t flags);
};

class LinkedFormDocument : public FormDocument {
public:
  // Builds the return on the owner's file (520 for an unknown library: then
  // it neither registers with the owner nor opens the owner's main form),
  // registers in the owner's link record, then opens the owner's main form.
  LinkedFormDocument(StatusCode* status, FormDocument* owner, const char* libraryName);
  // Clears the owner's link before the return's own destruction runs.
  ~LinkedFormDocument() override;
  enum : uint16_t { kClassId = 317 };
  uint16_t ClassId() const override { return kClassId; }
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

  // A new instance of the definition (copy a, 0 for the next; flags b) or of
  // the form of that name on this return; null with the status on failure
  // (3 without memory; the failed instance is detached and deleted).
  LinkedInstance* AttachInstanceOfDefinition(StatusCode* status, FormShape* definition, uint16_t a, uint16_t b);
  LinkedInstance* AttachInstanceByName(StatusCode* status, const NameKey& name, uint16_t a, uint16_t b);

  // Refused (the table above).
  StatusCode ResetReturn() override;
  StatusCode SaveReturn() override;
  void TakeOptionsFromLibrary() override;
  StatusCode PostEvent34() override;
  StatusCode PostEvent35() override;
  StatusCode SetLibraryName(const char* name) override;
  StatusCode OpenMainForm(FormInstance** instance, uint16_t* field, uint16_t* sub) override;
  StatusCode WriteTextHeader(StreamBase& stream, uint16_t mode, uint16_t a, bool flag, uint16_t reserved,
                             uint16_t b) override;
  uint16_t HasChanges(uint16_t what) const override;
  StatusCode SetFormLibrary(FormCatalog* library) override;
  int32_t SlotOperation(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override;
  StatusCode LoadReturn(uint32_t stamp, uint16_t a, uint16_t b, uint16_t c) override;
  FormInstance* CreateInstance(StatusCode* status, const NameKey& name, uint16_t copy,
                               FormInstance* parent = nullptr) override;

  // Answered without an alert.
  uint16_t GetEventValue() const override { return 0; }
  uint16_t QueryStatus() const override { return 0; }
  LinkedFormDocument* FindLinkedReturn(const char*) const override { return nullptr; }

  // Shows the refusal alert for the diagnostic; answers the alert's answer.
  static int16_t Refuse(uint16_t diagnostic);

protected:
  void OnInstanceRemoved(FormInstance*) override {}

private:
  LinkedInstance* AttachNew(StatusCode* status, FormShape* definition, const NameKey& name, uint16_t copy,
                            uint16_t flags);

  FormDocument* owner_;
};
