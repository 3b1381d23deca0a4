#pragma once
// One copy of one form inside a return: its definition, parent and children,
// copy number, instance id, flags, current field position and the field
// values (a ValueStore), with the field access operations that the entry
// windows, pages, field search and form engine use.
//
// Life: constructed on a return (or none) -> Attach: attached (in the
// return's lists, id and copy number set), placeholder (no definition and the
// placeholder name: not in the return) or failed (status; the caller deletes
// the object) -> Detach (children removed and deleted first, unlinked from
// parent and return, event 49) -> destroyed.
//
// Copy numbers: 0 asks Attach to assign the next one (the highest present
// under the same parent plus 1; 0 for the first copy of a one-copy form).
// A requested number creates the missing lower copies first, unless the form
// is unnumbered (flag 8); a number that exists under the same parent is
// refused with 506; one above the form's maximum with 534.
#include <cstdint>
#include <vector>

#include "document/ComponentList.h"
#include "document/FormShape.h"
#include "document/ValueStore.h"
#include "foundation/NameKey.h"
#include "foundation/RootObject.h"
#include "foundation/TextString.h"

class FormDocument;
class DocumentFile;
class StreamBase;
struct FieldRule;
class DocumentSet;

enum : uint16_t { kInstanceNoDelete = 8, kInstancePrint = 4 };
// Instance-id offsets of the instance classes 1 and 2.
enum : uint32_t { kInstanceClass1Offset = 3000000, kInstanceClass2Offset = 6000000 };

extern const char* const kInstanceInitialName;     // "?"
extern const char* const kInstanceUnsetName;       // "-"
extern const char* const kInstancePlaceholderName; // "*"
extern const char* const kCopyLabelTemplate;       // "Copy @"
extern const char kCopyLabelPlaceholder;           // '@'
extern const char* const kCopyLabelNone;           // "(no name)"
extern const char* const kFieldLabelStart;         // starts every field label
extern const char* const kFieldLabelSeparator;     // before the occurrence text

// A text stream's status, its end of input not counted.
StatusCode TextStreamStatus(const StreamBase& stream);

class FormInstance : public RootObject, private ValueListener {
public:
  explicit FormInstance(FormDocument* document);
  ~FormInstance() override;
  uint16_t ClassId() const override { return 301; }
  int16_t Compare(const RootObject* other) const override;

  StatusCode Attach(FormInstance* parent, FormShape* definition, const NameKey& name, uint16_t copy);
  // Attach of an instance read from the document file: the stored copy number
  // and id, no lower copies made, no notices; 506 for a duplicate.
  StatusCode AttachStored(FormInstance* parent, FormShape* definition, uint16_t copy, uint32_t id);
  void Detach(StatusCode& status);
  // Detach, then delete.
  void Remove(StatusCode& status);

  FormDocument* GetDocument() const { return document_; }
  FormInstance* GetParent() const { return parent_; }
  FormShape* GetDefinition() const { return definition_; }
  DocumentFile* GetFile() const;
  DocumentSet* GetDocumentSet() const;
  uint16_t GetFormKind() const { return formKind_; }
  const NameKey* GetNameKey() const { return &name_; }
  void CopyNameKey(NameKey& out) const { out = name_; }
  uint16_t GetCopyNumber() const { return copy_; }
  uint32_t GetInstanceId() const { return id_; }
  uint16_t GetFlags() const { return flags_; }
  void SetFlags(uint16_t flags) { flags_ = flags; }
  void AddFlags(uint16_t mask) { flags_ = static_cast<uint16_t>(flags_ | mask); }
  void ClearFlags(uint16_t mask) { flags_ = static_cast<uint16_t>(flags_ & ~mask); }
  bool HasChildren() const { return !children_.empty(); }
  const std::vector<FormInstance*>& GetChildList() const { return children_; }
  bool IsAttached() const { return attached_; }
  // Held in the document file: the form carries flag 16 or 32.
  bool IsFileHeld() const { return definition_ && definition_->InDocumentFile(); }
  void SetParentField(uint16_t field, uint16_t sub) { parentField_ = field; parentSub_ = sub; }
  uint16_t GetParentField() const { return parentField_; }
  uint16_t GetParentSub() const { return parentSub_; }

  // Field position: (0, 0) is none.
  void SetPosition(uint16_t field, uint16_t sub) { field_ = field; sub_ = sub; }
  StatusCode GetPosition(uint16_t& field, uint16_t& sub) const;

  // Children and ancestors.
  FormInstance* FindChild(const NameKey& name, uint16_t copy) const;
  FormInstance* FindChildByName(const NameKey& name) const;
  FormInstance* FindInChain(const NameKey& name);
  uint16_t GetChildCopyCount(const NameKey& name) const;
  // The same by the form of a definition; null or 0 without one.
  FormInstance* FindChildOfForm(const FormShape* definition, uint16_t copy) const;
  FormInstance* FindInChainOfForm(const FormShape* definition);
  uint16_t GetChildCopyCountOfForm(const FormShape* definition) const;
  // A new child of the form; null with the status on failure.
  FormInstance* CreateChildOfForm(StatusCode& status, FormShape* definition, uint16_t copy);
  FormInstance* FindChildAtField(StatusCode& status, uint16_t field, uint16_t sub) const;
  bool HasParentField() const { return parentField_ != 0; }
  // Hands every child of a form kind with bit 8 to visit with the instance
  // it hangs under, below this instance at any depth (other children are
  // walked first). A failure of visit is remembered while the walk goes on;
  // a failure from a deeper walk stops it. The first failure, or 0.
  using AttachedChildVisit = StatusCode (*)(void* context, FormInstance& child, FormInstance& owner);
  StatusCode VisitFieldAttachedChildren(AttachedChildVisit visit, void* context);

  // Orders link objects by address, larger first: -1 (0xFFFF) when b is
  // below a, 1 when above, 0 when the same.
  static int16_t CompareLinks(const void* a, const void* b) { return b < a ? -1 : b > a ? 1 : 0; }

  // Deletion checks: flag 8 blocks deletion; children must go with it (flag 4).
  uint16_t IsDeletable(StatusCode& status) const;
  // reasons: 1 blocked, 2 has children, 4 a kind-8 child, 8 a child that may not go.
  StatusCode CheckDelete(uint16_t& deletable, uint16_t& reasons) const;

  // Name: the parent chain, the form's title and the copy number.
  StatusCode GetQualifiedName(TextString& out, uint16_t fixedText, uint16_t withParents) const;
  StatusCode GetDisplayName(TextString& out, uint16_t fixedText) const { return GetQualifiedName(out, fixedText, 1); }

  // The names the entry, page and command layers use.
  StatusCode GetFieldNameByNumber(uint16_t field, NameKey& out) const { return GetFieldName(field, out); }
  uint16_t CanReceiveText(uint16_t field, uint16_t sub, StatusCode& status) { return CheckChoiceField(field, sub, status); }
  StatusCode CanDelete(uint16_t& allowed, uint16_t& reasons) const { return CheckDelete(allowed, reasons); }
  void Delete(StatusCode& status) { Remove(status); }

  // Locks: the instance lock brackets access to FieldObject pointers.
  StatusCode Lock() { values_.Lock(); return kStatusOk; }
  void Unlock() { values_.Unlock(); }
  StatusCode LockDefinition();
  void UnlockDefinition();

  // Directory access.
  const FieldEntry* GetFieldEntry(StatusCode& status, uint16_t field) const;
  // Null when the status is set or the form has no such field.
  const FieldEntry* GetFieldEntryByName(StatusCode& status, const NameKey& name) const;
  uint16_t GetFieldNumber(const NameKey& name, StatusCode& status) const;
  StatusCode GetFieldName(uint16_t field, NameKey& out) const;
  uint8_t GetFieldKind(StatusCode& status, uint16_t field) const;
  // kFieldLabelStart; then, for a field, its text; then, for a
  // sub-position, kFieldLabelSeparator and the occurrence text.
  StatusCode GetFieldLabel(TextString& out, uint16_t field, uint16_t sub) const;

  // Values. GetFieldObject: the live slot (valid while locked), or null.
  FieldObject* GetFieldObject(StatusCode& status, uint16_t field, uint16_t sub, bool create);
  FieldObject* FindField(StatusCode& status, const NameKey& name, uint16_t sub, bool create);
  // A new ValueRecord copy of the value that the caller deletes; null when
  // the field has no value object (3 without memory).
  ValueRecord* GetFieldValueObject(StatusCode& status, uint16_t field, uint16_t sub, bool create);
  // The same by field name; null when the form has no such field.
  ValueRecord* GetFieldValueObjectByName(StatusCode& status, const NameKey& name, uint16_t sub, bool create);
  // Stores the value (the caller keeps it; null clears). An option field
  // (kind 3) then updates its group's head. A user store that succeeded is
  // then checked (ValidateFieldValue: a failure goes to the hook, the store
  // stands); engine, transfer, detail and load stores are not checked.
  StatusCode SetFieldValue(uint16_t field, uint16_t sub, const ValueRecord* value, StoreOrigin origin);
  // The engine's reads and stores: no allocation.
  StatusCode ReadValue(uint16_t field, uint16_t sub, EngineValue& out) const { return values_.ReadValue(field, sub, out); }
  // The same without allocation; user stores are checked as by SetFieldValue.
  StatusCode StoreValue(uint16_t field, uint16_t sub, int64_t units, bool blank, StoreOrigin origin);
  uint16_t GetValueState(uint16_t field, uint16_t sub) const { return values_.GetValueState(field, sub); }
  ValueStore& Values() { return values_; }
  const ValueStore& Values() const { return values_; }
  // Rows a group uses (its last filled row).
  uint16_t UsedRows(uint16_t group) const { return values_.LastFilledRow(group); }
  StatusCode CreateFieldValues();

  // State tests.
  uint16_t CheckChoiceField(uint16_t field, uint16_t sub, StatusCode& status);
  uint16_t CheckFieldValueState(uint16_t field, uint16_t sub, StatusCode& status);
  uint16_t CheckAttachedField(uint16_t field, uint16_t sub, StatusCode& status);
  uint16_t HasValueInRun(StatusCode& status, uint16_t field, uint16_t sub, uint8_t kind);

  // Option groups: a head (kind 1 exclusive, 2 counting) and the option
  // fields (kind 3) right after it.
  StatusCode FindOptionGroupHead(uint16_t field, uint16_t sub, uint8_t& kind, uint16_t& head, uint16_t& headSub);
  StatusCode ClearOtherOptions(uint16_t head, uint16_t kept, uint16_t sub, StoreOrigin origin);
  StatusCode ClearOptionsAfter(uint16_t field, uint16_t sub, uint16_t stateMask, StoreOrigin origin);
  uint16_t CountSetOptions(StatusCode& status, uint16_t head, uint16_t sub, uint16_t& notEnteredFlag);
  StatusCode UpdateOptionGroup(uint16_t field, uint16_t sub, uint8_t changedKind, uint16_t newChoice,
                               uint16_t& headOut, StoreOrigin origin);

  // Occurrence labels of repeating fields: a digit or letter base.
  uint16_t GetRepeatIndexFromText(StatusCode& status, uint16_t field, const char* text) const;
  StatusCode GetRepeatIndexText(uint16_t field, uint16_t occurrence, TextString& out) const {
    return GetRepeatIndexTextOfForm(field, occurrence, out, definition_);
  }
  // The same for a form definition without an instance; empty outside a
  // repeat group and for occurrence 0; 501 without a definition.
  static StatusCode GetRepeatIndexTextOfForm(uint16_t field, uint16_t occurrence, TextString& out,
                                             const FormShape* definition);

  // Copy labels: the label field (FormShape::LabelField) of a repeating form
  // (kind 2, or kind 4 with a maximum other than one copy) names the copy.
  // Without a label field the set and test operations answer 0 and change
  // nothing. The default label is kCopyLabelTemplate with its placeholder
  // replaced by the copy number.
  // The label field, looked up once and kept; 0 for a form that names
  // none or is not repeating.
  uint16_t GetLabelFieldNumber() const;
  // Replaces the kept label field number (0: look it up again).
  void SetLabelFieldNumber(uint16_t field) { labelField_ = field; }
  StatusCode FormatDefaultCopyLabel(TextString& out) const;
  // Stores the default label unless keep is set and the field has a value.
  StatusCode SetDefaultCopyLabel(bool keep);
  // 1 when the value object is this copy's label field holding the default label.
  uint16_t IsDefaultCopyLabel(StatusCode& status, const FieldObject& value) const;
  // Stores text in the label field at sub-position 0 unless keep is set and
  // the field has a value; 202 when the form has no label field.
  StatusCode SetLabelFieldText(const char* text, uint16_t flag, bool keep);
  // The label text, or kCopyLabelNone when the copy has none.
  StatusCode GetCopyLabel(TextString& out) const;

  // The text of the form's label field (FormShape::LabelField), or the
  // instance's qualified name when the form names none.
  StatusCode GetEntryName(TextString& out) const;
  // Nonzero when form lists show the instance: attached, with a definition.
  virtual uint16_t QueryListed(StatusCode& status) const;
  // Nonzero when the instance holds a value; 0 makes form lists mark its
  // line as empty.
  virtual uint16_t QueryState(StatusCode& status) const;

  // Text form: the six header lines ("[FORM]", 0, "[VALUES]", "[LINKS]", 0,
  // "[DATA]"), the form name and copy number, then one line per set value:
  // field, sub-position and canonical text separated by tabs, and "[END]".
  virtual bool IsWrittenAsText() const { return attached_ && definition_; }
  StatusCode WriteTextHeader(StreamBase& stream) const;
  virtual StatusCode WriteText(StreamBase& stream) const;

  // Notices to the set's application hook.
  // Runs the value checks in order, the first failure stopping them: the
  // type's and the field rule's limits (546) and SSN/EIN validity (547); a
  // field the rule marks required left
  // empty (548); an exclusive group with two options set (544); then the
  // estimate rule (540/541). A failure goes to the hook; the result is 0.
  StatusCode ValidateFieldValue(FieldObject& value);
  // With the field's rule (FieldRules.h): its own limits and required flag.
  StatusCode CheckValueLimits(const FieldObject& value, const FieldRule& rule) const;
  static StatusCode CheckRuleLimits(const FieldObject& value, const FieldRule& rule);
  static StatusCode CheckRequiredValue(const FieldRule& rule, const FieldObject& value);
  StatusCode CheckExclusiveGroup(const FieldObject& value);
  void ReportFieldAttributes(const FieldObject* value);

  // Instance-scope and field-scope components (stored after the values of a
  // file-held instance, DocumentFormat.md).
  ComponentList& Components() { return components_; }
  ComponentList& FieldComponents() { return fieldComponents_; }
  const ComponentList& Components() const { return components_; }
  const ComponentList& FieldComponents() const { return fieldComponents_; }

private:
  void OnValueStored(void* owner, uint16_t field, uint16_t sub, StoreOrigin origin) override;
  uint16_t NextCopyNumber(const NameKey& name, FormInstance* parent) const;
  bool CopyExists(uint16_t copy) const;
  StatusCode CheckCopyNumber(uint16_t copy);
  bool IsOptionSet(uint16_t field, uint16_t sub) const;
  // ValidateFieldValue on the stored slot of (field, sub).
  void ValidateStored(uint16_t field, uint16_t sub);
  class DocumentAppHook* Hook() const;

  FormDocument* document_;
  FormInstance* parent_ = nullptr;
  FormShape* definition_ = nullptr;
  std::vector<FormInstance*> children_;
  NameKey name_;
  uint16_t formKind_ = 0;
  uint16_t copy_ = 0;
  uint32_t id_ = 0;
  uint16_t flags_ = 0;
  mutable uint16_t labelField_ = 0;  // 0: not looked up yet
  uint16_t field_ = 0, sub_ = 0;
  uint16_t parentField_ = 0, parentSub_ = 0;
  bool attached_ = false;
  bool inReturn_ = false;
  ValueStore values_;
  ComponentList components_;
  ComponentList fieldComponents_;
};
