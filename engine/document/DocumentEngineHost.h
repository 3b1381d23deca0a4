#pragma once
// The form engine's view of a real DocumentSet: form instances become dense
// instance ids (fixed while attached, reused after a detach), returns become
// return ids (never reused), an instance's form definition becomes the calc
// library's form index by name.
//
// Returns join on their first notice, or explicitly with AddReturn (instances
// read from a file send no notices). A return leaves when it closes (event 33)
// or its file closes (17): every instance then leaves the engine, children
// first, while its relations still stand. After a return is read (21) the
// file's returns are brought up to date with what the read attached.
//
// Sub-positions: the engine counts the rows of a table line from 0, the value
// store numbers the rows of a field in a repeat group from 1; the host
// translates both ways (a single field is sub 0 on both sides).
//
// The host must be destroyed before its DocumentSet; it stays registered as
// a listener of the set until then.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/ModelEvent.h"
#include "document/ValueStore.h"
#include "engine/FormEngine.h"

class DocumentFile;
class DocumentSet;
class FormDocument;
class FormInstance;
class FormShape;

class DocumentEngineHost : public EngineHost, private ModelListener {
public:
  explicit DocumentEngineHost(DocumentSet* set);
  ~DocumentEngineHost() override;
  DocumentEngineHost(const DocumentEngineHost&) = delete;
  DocumentEngineHost& operator=(const DocumentEngineHost&) = delete;

  // The engine the notices go to; its library gives the form indexes. Call
  // again after the engine's library changed (the indexes are worked out anew).
  void SetEngine(FormEngine* engine);
  FormEngine* Engine() const { return engine_; }
  // The form library whose returns the engine's calculations are for (empty:
  // every return's forms are matched by name). Instances of another
  // library's returns are then registered without calculations, except the
  // returns of the calculations' linked library, whose forms are matched
  // among the linked forms (and only there).
  void SetLibraryName(const char* name);
  DocumentSet* Set() const { return set_; }

  // Registers a return and every instance it holds (no engine notices: its
  // first activation calculates it whole). Answers its id (the same id while
  // it stays registered); kNoInstance for null.
  ReturnId AddReturn(FormDocument* document);
  // Every instance of the return leaves the engine; the return is forgotten.
  void DropReturn(FormDocument* document);
  // Registers what a read attached to the file's returns (and their new
  // instances with the engine); instances no longer there leave.
  void SyncFile(DocumentFile* file);

  // The return becomes active (registered first); its first activation in
  // the session queues its whole recalculation. Answers the engine's answer:
  // 0 when calculations are off (the return still opens), else 1.
  int ActivateReturn(FormDocument* document);
  // Deactivates one return, or every return with null; its work stays queued.
  void DeactivateReturn(FormDocument* document);

  ReturnId ReturnIdOf(const FormDocument* document) const;  // kNoInstance: not registered
  FormDocument* DocumentOf(ReturnId ret) const;             // null: none
  InstanceId IdOf(const FormInstance* instance) const;      // kNoInstance: not registered
  FormInstance* InstanceOf(InstanceId id) const;            // null: none

  // The document's notices, passed on to the engine after the id map is
  // brought up to date. A notice for an instance of a return not yet
  // registered registers that return first.
  void OnValueStored(FormInstance* instance, uint16_t field, uint16_t sub, StoreOrigin origin);
  void OnInstanceAttached(FormInstance* instance);
  void OnInstanceDetaching(FormInstance* instance);

  // EngineHost
  InstanceId IdLimit() const override { return static_cast<InstanceId>(slots_.size()); }
  uint16_t FormOf(InstanceId id) const override;
  ReturnId ReturnOf(InstanceId id) const override;
  InstanceId ParentOf(InstanceId id) const override;
  uint16_t AttachedField(InstanceId id) const override;
  InstanceSpan InstancesOf(ReturnId ret, uint16_t form) const override;
  InstanceSpan ChildrenOf(InstanceId id) const override;
  InstanceId MainOf(ReturnId ret) const override;
  InstanceSpan Returns() const override { return {live_.data(), live_.size()}; }
  bool Read(InstanceId id, uint16_t field, uint16_t sub, HostValue* out) const override;
  void StoreCalculated(InstanceId id, uint16_t field, uint16_t sub, const HostValue& value) override;
  void KeepCalculated(InstanceId id, uint16_t field, uint16_t sub, const HostValue& value) override;
  // Stored with origin Transfer: the value store keeps state 1|4 and the
  // link word's kLinkImported (both cleared with a blank); the engine does
  // not hear its own store.
  void StoreLinked(InstanceId id, uint16_t field, uint16_t sub, const HostValue& value) override;
  // The main form's NAME and EIN ("Acme Tools Inc. 12-3456789"); empty when
  // it has neither.
  std::string ReturnTitle(ReturnId ret) const override;
  // The definition's title up to its first comma outside parentheses
  // ("Form 1125-A" of "Form 1125-A, Cost of Goods Sold").
  std::string FormTitle(InstanceId id) const override;
  // "Line 1a" for a field whose text starts with its line number ("1a Gross
  // receipts or sales"), else the field's text; empty without one.
  std::string FieldLabel(InstanceId id, uint16_t field) const override;
  std::string LibraryName(ReturnId ret) const override;
  // The owner of a linked return, when that is registered.
  ReturnId ParentReturn(ReturnId ret) const override;
  // The owner of a linked return (class 317), when that is registered: the
  // return its field links read. kNoInstance for any other return.
  ReturnId LinkedReturn(ReturnId linking) const override;
  // The active return of the set's active file, when registered.
  ReturnId ActiveReturn() const override;
  InstanceId FirstOfForm(ReturnId ret, const std::string& form) const override;
  // Copy 0 of the named form of `from`, its named field, stored with origin
  // Transfer (numbers rescaled between the two fields' types, texts as they
  // are). 1 when the target changed, 0 when it did not or the source has no
  // such form or field, -1 when `from` is not a registered return.
  int TransferValue(ReturnId from, const std::string& form, const std::string& field, InstanceId to,
                    uint16_t toField) override;
  int CarryValue(const EngineHost& source, ReturnId from, const std::string& form, const std::string& field,
                 InstanceId to, uint16_t toField) override;

private:
  // Copies the named field of the source return's first copy of the form.
  int CopyField(FormDocument* source, const std::string& form, const std::string& field, InstanceId to,
                uint16_t toField);
  struct Slot {
    FormInstance* instance = nullptr;  // null: the id is free
    ReturnId ret = kNoInstance;
    uint16_t form = 0xFFFF;
    InstanceId parent = kNoInstance;
    std::vector<InstanceId> children;  // in copy order
  };
  struct ReturnRec {
    FormDocument* document = nullptr;  // null: dropped
    std::vector<std::vector<InstanceId>> byForm;  // [form] in copy order
  };

  StatusCode OnModelEvent(const ModelEvent& event, const void* source, uint32_t value) override;
  InstanceId Track(FormInstance* instance);
  void Untrack(InstanceId id);
  void LeaveEngine(InstanceId id);  // children first
  uint16_t FormIndexOf(const FormInstance* instance) const;
  void InsertOrdered(std::vector<InstanceId>& list, InstanceId id) const;
  void Reindex();

  DocumentSet* set_;
  FormEngine* engine_ = nullptr;
  bool quiet_ = false;  // storing for the engine: its notices are not passed on
  std::string library_;
  std::vector<Slot> slots_;
  std::vector<InstanceId> free_;
  std::unordered_map<const FormInstance*, InstanceId> ids_;
  std::vector<ReturnRec> returns_;
  std::vector<ReturnId> live_;
  std::unordered_map<const FormDocument*, ReturnId> returnIds_;
};
