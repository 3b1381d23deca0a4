#pragma once
// One return inside a DocumentFile, defined by one form library whose name is
// the return's name. It owns its form instances, kept sorted by (form name,
// copy number, parent) and also by instance id, knows its current instance
// and posts the return events.
//
// The virtual operations below are those of a stand-alone return; a linked
// return (LinkedFormDocument.h) overrides them: it refuses the thirteen
// whole-return operations (reset, save, options from the library, events 34
// and 35, renaming, the main form, the text header, the change test, the
// library by object, the forwarded slot, the load and create-by-name), and
// answers 0 or null to the event-83 value, the status query and the linked
// return look-up. Where only the linked return's refusal names an operation
// (save, the library by object, the forwarded slot, the linked return
// look-up), the return here does the least that is sound; each says so.
#include <cstdint>
#include <vector>

#include "document/ComponentList.h"
#include "document/FormShape.h"
#include "document/ModelEvent.h"
#include "foundation/NameKey.h"
#include "foundation/RootObject.h"
#include "foundation/TextString.h"

class DocumentFile;
class StreamBase;
class DocumentSet;
class FormInstance;

enum : uint16_t { kReturnOption1 = 1, kReturnOption2 = 2, kReturnOption8 = 8 };

class FormDocument : public RootObject {
public:
  // Finds the library by name in the file's resources (520 when there is
  // none: no library, not in the file, no event); otherwise joins the file's
  // returns (unless the library has flag 0x800) and posts event 32.
  FormDocument(StatusCode* status, DocumentFile* file, const char* libraryName);
  // A new return defined by the library object (520 for null, 543 without
  // a file): named after the library and always joining the file's
  // returns; posts event 32. Null on failure (3 without memory), the
  // half-made return deleted.
  static FormDocument* FormDocumentOfLibrary(StatusCode* status, DocumentFile* file, FormCatalog* library);
  // A new return without library or name (the library is named later by
  // SetLibraryName): not among the file's returns until then; posts event
  // 32. Null on failure (3 without memory).
  static FormDocument* FormDocumentEmpty(StatusCode* status, DocumentFile* file);
  // Destruction posts 33 unless the file is closing, detaches the instances
  // last first and leaves the file's returns.
  ~FormDocument() override;
  uint16_t ClassId() const override { return 300; }
  int16_t Compare(const RootObject* other) const override;

  DocumentFile* GetFile() const { return file_; }
  // GetFile as a virtual operation, for derived returns.
  virtual DocumentFile* GetOwningFile() const { return file_; }
  DocumentSet* GetDocumentSet() const;
  FormCatalog* GetFormLibrary() const { return library_; }
  // The form code the accounting programs name this return by: descriptor 9
  // of its library ("1120" for F1120). kStatusNoFormCode without a library or
  // with an empty text: such a return has no accounting link.
  enum : StatusCode { kStatusNoFormCode = 25412 };
  StatusCode GetFormCode(TextString& out) const;
  virtual const TextString& GetName() const { return libraryName_; }
  const std::vector<FormInstance*>& GetInstanceList() const { return instances_; }
  uint16_t GetInstanceCount() const { return static_cast<uint16_t>(instances_.size()); }
  FormInstance* GetInstanceAt(uint16_t i) const { return i < instances_.size() ? instances_[i] : nullptr; }
  uint16_t GetStateWord() const { return stateWord_; }
  uint16_t GetOptions() const { return options_; }
  void SetOptions(uint16_t o) { options_ = o; }
  void AddOptions(uint16_t o) { options_ = static_cast<uint16_t>(options_ | o); }
  void ClearOptions(uint16_t o) { options_ = static_cast<uint16_t>(options_ & ~o); }
  uint32_t GetLastInstanceId() const { return lastInstanceId_; }

  FormInstance* FindInstance(const NameKey& name, uint16_t copy) const;
  FormInstance* FindInstanceOfForm(const FormShape* definition, uint16_t copy) const;
  FormInstance* FindFirstOfForm(const NameKey& name) const;
  FormInstance* FindInstanceUnder(const NameKey& name, const FormInstance* parent) const;
  // The highest copy number of the form's instances; their number when all are copy 0.
  uint16_t CountCopies(const NameKey& name) const;
  // The same for the definition's form (0 for null).
  uint16_t CountCopiesOfForm(const FormShape* definition) const;
  FormInstance* FindInstanceById(uint32_t id) const;
  uint32_t NextInstanceId() { return ++lastInstanceId_; }
  void RaiseInstanceId(uint32_t id) { if (id > lastInstanceId_) lastInstanceId_ = id; }
  StatusCode AddInstance(FormInstance* instance);
  StatusCode RemoveInstance(FormInstance* instance);
  bool IsClosing() const;
  FormInstance* GetCurrentInstance() const { return current_; }
  void SetCurrentInstance(FormInstance* instance) { current_ = instance; }
  StatusCode GetCurrentPosition(FormInstance** instance, uint16_t* field, uint16_t* sub) const;
  bool HasFileInstances() const;
  StatusCode DropFileInstances();
  bool NeedsDocumentFile() const { return library_ && library_->NeedsDocumentFile(); }

  // Clears option bits 1, 2 and 8, then sets them from the library's flags
  // 0x10000, 0x20000 and 0x40000.
  virtual void TakeOptionsFromLibrary();
  // A new library by name: 539 when there is none (the return then has no
  // library); else the options follow it and the return joins the file.
  virtual StatusCode SetLibraryName(const char* name);
  // True when the return keeps no field references: none are read for it.
  virtual bool RefusesFieldRefs() const { return false; }
  // The same by library object (539 for null). Named only by the linked
  // return's refusal: it renames the return to the library's name.
  virtual StatusCode SetFormLibrary(FormCatalog* library);

  // Load: stale unless the stamp is not 0 and equals the resources' stamp; a
  // stale return passes stamp 0 on to LoadReturn. The three further
  // arguments pass through unchanged.
  StatusCode Load(uint32_t stamp, uint16_t a, uint16_t b, uint16_t c);
  // Reads the return's file-held part from its document file
  // (DocumentFile::ReadDocument); the stamp and a, b, c are left to derived
  // returns.
  virtual StatusCode LoadReturn(uint32_t stamp, uint16_t a, uint16_t b, uint16_t c);
  bool IsStale() const { return stale_; }
  // Reset: the return emptied of its file-held instances, as before its
  // stored part was read: stale again and not incomplete. The next save
  // writes it so.
  StatusCode Reset() { return ResetReturn(); }
  virtual StatusCode ResetReturn();
  // Named only by the linked return's refusal: writes this return to its
  // document file (DocumentFile::SaveReturn).
  virtual StatusCode SaveReturn();
  // Change test: with bit 1 of `what`, 1 when the return's instances or
  // values changed since it was read or saved; other bits ask nothing (0).
  virtual uint16_t HasChanges(uint16_t what) const;
  // Status query: 1 when the return is incomplete (records were skipped
  // while reading), else 0.
  virtual uint16_t QueryStatus() const { return incomplete_ ? 1 : 0; }
  // With the document file in mode 13 (saving): 0 when stale, else the
  // change test with 1; in any other mode 1 unless the status query answers
  // 1. The file has no mode query of its own: the caller passes its mode.
  uint16_t CheckState(uint16_t fileMode) const;
  // The value form event 83 carries: the number of instances.
  virtual uint16_t GetEventValue() const { return GetInstanceCount(); }
  // Passes the four arguments to SlotOperation and answers its result.
  int32_t ForwardToSlot(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return SlotOperation(a, b, c, d); }
  // Named only by the linked return's refusal: a return of this layer has no
  // slot operation and answers 0, doing nothing.
  virtual int32_t SlotOperation(uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }

  // The owner's link record: the linked return that hangs on this one.
  class LinkedFormDocument* GetLink() const { return link_; }
  // The linked return of this return when its library has that name (any
  // name for null); null when there is none. Named only by the linked
  // return, which answers null (linked returns do not chain).
  virtual class LinkedFormDocument* FindLinkedReturn(const char* library) const;
  void SetLink(class LinkedFormDocument* linked) { link_ = linked; }
  // Lets go of the linked return (keep 0 clears the link).
  void ReleaseLink(uint16_t keep) { if (!keep) link_ = nullptr; }

  // Makes and attaches a new instance of the form (top level without a
  // parent); null with the status on failure. copy 0 assigns the next number.
  virtual FormInstance* CreateInstance(StatusCode* status, const NameKey& name, uint16_t copy,
                                       FormInstance* parent = nullptr);
  FormInstance* CreateInstanceOf(StatusCode* status, FormShape* definition, uint16_t copy,
                                 FormInstance* parent = nullptr);
  // The library's main form, copy 0 (made when missing), at its first field.
  virtual StatusCode OpenMainForm(FormInstance** instance, uint16_t* field, uint16_t* sub);

  // The path text of a form (InstancePath.h) from the outermost form to it,
  // inserted in front of `out`: each repeating level takes the next copy
  // number of `copies` from its end (innermost last). With skipInner the
  // innermost levels up to and including the first repeating one are left
  // out. A form the library does not have leaves `out` alone (status 0).
  StatusCode BuildInstancePath(TextString& out, const NameKey& form, const std::vector<uint16_t>& copies,
                               bool skipInner) const;
  // The instance the path of (form, copies) names; made with its missing
  // levels unless noCreate. *instance is null when there is none.
  StatusCode FindOrCreateByPath(FormInstance** instance, const NameKey& form, const std::vector<uint16_t>& copies,
                                bool noCreate);
  // The return as text: the header (mode 2 with the flag, else 1), three
  // lines, then every instance to be written as its id line and its own
  // text, and a closing line. The stream's buffer is written out in any case.
  StatusCode WriteText(StreamBase& stream, uint16_t a, bool flag, uint16_t b);
  virtual StatusCode WriteTextHeader(StreamBase& stream, uint16_t mode, uint16_t a, bool flag, uint16_t reserved,
                                     uint16_t b);

  // A return some of whose instance records were skipped while reading:
  // it is never saved over the file.
  bool IsIncomplete() const { return incomplete_; }
  void SetIncomplete(bool on) { incomplete_ = on; }
  bool IsModified() const { return modified_; }
  void MarkModified(bool on = true) { modified_ = on; }

  // Return-scope components, stored after the return's instance records.
  ComponentList& Components() { return components_; }
  // The list components are found in: a linked return's is its owner's.
  const ComponentList& GetComponentList() const;
  // The return's own list, as stored in its section.
  const ComponentList& OwnComponentList() const { return components_; }
  class DocumentComponent* FindComponent(uint16_t key) const { return GetComponentList().Find(key); }

  // Events (return level).
  StatusCode PostEvent(uint16_t code, const EventContext& context);
  virtual StatusCode PostEvent34() { return PostEvent(kEventReturn34, EventContext::Empty()); }
  virtual StatusCode PostEvent35() { return PostEvent(kEventReturn35, EventContext::Empty()); }
  StatusCode AddListener(uint16_t code, ModelListener* listener);
  StatusCode RemoveListener(uint16_t code, ModelListener* listener);
  bool HasListener(uint16_t code, ModelListener* listener) const;

protected:
  struct LibraryTag {};
  struct EmptyTag {};
  // The constructors behind FormDocumentOfLibrary and FormDocumentEmpty, for
  // derived returns.
  FormDocument(StatusCode* status, DocumentFile* file, FormCatalog* library, LibraryTag);
  FormDocument(StatusCode* status, DocumentFile* file, EmptyTag);

  // Called when an instance left the return while it stays open: the return
  // is marked modified.
  virtual void OnInstanceRemoved(FormInstance*) { modified_ = true; }

private:
  const void* SourceFor(uint16_t code) const;
  size_t LowerBound(const FormInstance* instance) const;

  bool closing_ = false;
  DocumentFile* file_;
  TextString libraryName_;
  FormCatalog* library_ = nullptr;
  std::vector<FormInstance*> instances_;
  std::vector<FormInstance*> byId_;
  FormInstance* current_ = nullptr;
  uint32_t lastInstanceId_ = 0;
  uint16_t stateWord_ = 0;
  uint16_t options_ = 0;
  bool incomplete_ = false;
  bool modified_ = false;
  bool stale_ = true;
  bool inFile_ = false;
  ComponentList components_;
  class LinkedFormDocument* link_ = nullptr;
};
