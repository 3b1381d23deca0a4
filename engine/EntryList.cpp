/*
 * Gathers pointers to the library's own entries and resolves one, by index, to its field and the
 * first copy of its form in a return.
 */
#include "engine/EntryList.h"

EntryList::EntryList(StatusCode* status, const FormEngine& engine) {
  if (status && *status) return;
  if (!engine.CalculationsOn()) return;
  for (const CalcEntry& e : engine.Library().entries) entries_.push_back(&e);  // verified with the library
}

InstanceId EntryList::Resolve(const EngineHost& host, ReturnId ret, uint32_t index, uint16_t* field) const {
  if (field) *field = 0;
  const NamedEntry* e = At(index);
  if (!e) return kNoInstance;
  // Set before the lookup, so the caller gets the field even when no copy exists.
  if (field) *field = e->field;
  const InstanceSpan span = host.InstancesOf(ret, e->form);
  return span.count ? span.ids[0] : kNoInstance;
}
