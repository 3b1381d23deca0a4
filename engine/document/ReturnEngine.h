#pragma once
// The engine object of one return: what the commands, the field detail and
// the link resolver ask of the form engine about that return. Short-lived:
// made for a request and deleted after it; the return must outlive it.
//
// Links of a field:
//   mode 1  the source of a calculated field: the instance and field its
//           rule's first reference outside the instance reads ("Go to Form
//           1125-A"); a missing source form is made when the detail setting
//           is 1; 501 when the field has no such source. A field link's
//           source is copy 0 of its form in the linked return (the owner):
//           never made, 501 while that return or form is missing.
//   mode 2  "Restore calculated value": available while the field holds the
//           user's override; the calculation comes back and the return is
//           settled.
#include <cstdint>

#include "engine/EngineHost.h"
#include "engine/calc/CalcProgram.h"
#include "foundation/RootObject.h"

class DocumentEngineHost;
class EntryList;
class FormDocument;
class FormInstance;
class FormShape;
class InstanceMaker;

enum : int { kLinkSource = 1, kLinkRestore = 2 };

class ReturnEngine : public RootObject {
public:
  // Registers the return with the host when it is not yet.
  ReturnEngine(DocumentEngineHost* host, FormDocument* document);

  FormDocument* Document() const { return document_; }
  ReturnId Id() const;

  // Settles the return; 1 when nothing is left queued and no error finding
  // stands, else 0.
  uint16_t PassesHandOn();
  // 1 when some instance of the return holds a value the user typed or
  // carried in (state 2 or 4), else 0.
  uint16_t HasUserData();
  // Settles the return; 1 when some form of it holds a value that the engine
  // did not calculate, else 0.
  uint16_t RunFormWork(int value);
  // Works this return's queued instances now, each announced through the
  // engine's call-back. 0, or 25208 while the engine is already working.
  StatusCode Settle();

  // 1 when the field has a link of the mode, else 0. For mode 1 *linked (when
  // given) is the source form's definition, whose title names the command;
  // for mode 2 it is null.
  int LinkAt(FormInstance* instance, uint16_t field, uint16_t sub, int mode, FormShape** linked);
  // Resolves a link into a target instance and position. Mode 1: the source
  // (made through `maker`, or directly without one, when missing and the
  // detail setting is 1; *changedData is then 1). Mode 2: the override is
  // lifted, the return settled; the target is the field itself and
  // *changedData 1. 501 without an instance or a link of that mode; a
  // maker's failure is returned as it is.
  StatusCode Resolve(int mode, InstanceMaker* maker, FormInstance* instance, uint16_t field, uint16_t sub,
                     FormInstance** target, uint16_t* targetField, uint16_t* targetSub, int* changedData);
  // The field detail request: mode 1 with the process-wide detail setting
  // given (1 makes a missing source form), the maker made here.
  StatusCode DetailRequest(FormInstance* instance, uint16_t field, int setting, uint16_t sub, FormInstance** detail,
                           uint16_t* targetField, uint16_t* targetSub, int* changedData);
  // A new copy of the current instance: the same definition under the same
  // parent (and parent field). 501 without an instance or a maker.
  StatusCode PrepareMaker(InstanceMaker* maker, FormInstance* current);

  // The detail request setting: 1 (the default) makes a missing source form.
  void SetDetailSetting(int setting) { detailSetting_ = setting; }

  // The library's named entries for the form chooser, which the caller
  // deletes; null with 3 without memory (or when *status is already set).
  EntryList* MakeEntryList(StatusCode* status);

private:
  bool SourceRef(InstanceId id, uint16_t field, CalcRef* out) const;
  FormInstance* FindSource(InstanceId id, const CalcRef& ref) const;
  StatusCode MakeSource(InstanceMaker* maker, FormInstance* instance, const CalcRef& ref, FormInstance** made);
  bool IsOverridden(FormInstance* instance, uint16_t field, uint16_t sub) const;

  DocumentEngineHost* host_;
  FormDocument* document_;
  int detailSetting_ = 1;
};
