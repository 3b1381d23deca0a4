#pragma once
// The named entries of a library that the form chooser lists: a name, a
// nesting level and the form (and field) the entry opens. The entries belong
// to the engine's library and stay valid while it stays loaded; the list
// itself may be destroyed as soon as the chooser is filled.
#include <cstdint>
#include <vector>

#include "engine/FormEngine.h"

using NamedEntry = CalcEntry;

class EntryList : public RootObject {
public:
  // Lists the entries of the engine's library; nothing is done when *status
  // is already set. A library with calculations off lists nothing.
  EntryList(StatusCode* status, const FormEngine& engine);

  uint32_t Count() const { return static_cast<uint32_t>(entries_.size()); }
  // Null past the count.
  const NamedEntry* At(uint32_t index) const { return index < entries_.size() ? entries_[index] : nullptr; }
  // The instance an entry opens in a return: copy 0 of its form, with the
  // entry's field (0: the form itself). kNoInstance when the return holds no
  // copy of the form yet (the caller's instance maker then makes it) or the
  // index is past the count.
  InstanceId Resolve(const EngineHost& host, ReturnId ret, uint32_t index, uint16_t* field) const;

private:
  std::vector<const CalcEntry*> entries_;
};
