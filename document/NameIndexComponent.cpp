/*
 * Gives each name a 16-bit index, its position in one vector, and stores that vector with the
 * file. The static calls that change the table reach it through GetOrCreate, which makes a missing
 * component; the look-ups go through Existing, which does not. NameTable knows nothing of the
 * file, so the component marks the file modified after its own changing calls, while a change made
 * directly on the table from GetTable leaves it unmarked.
 */
#include "document/NameIndexComponent.h"

#include <cstring>

#include "document/DocumentFile.h"
#include "document/DocumentStatus.h"
#include "document/ItemTable.h"
#include "document/ScreenHistory.h"

uint16_t NameTable::Find(const char* name) const {
  for (size_t i = 0; i < names_.size(); ++i) {
    // The comparison is exact, case included. The cast loses nothing because FindOrAdd and Read
    // keep the highest index at 0xFFFE.
    if (names_[i] == name) return static_cast<uint16_t>(i);
  }
  return kNone;
}

uint16_t NameTable::FindOrAdd(StatusCode& status, const char* name) {
  uint16_t i = Find(name);
  if (i != kNone) return i;
  // With 65534 names one more still fits, at index 0xFFFE; at 65535 a new name is refused, so no
  // real index equals kNone. A name of 255 characters passes and one of 256 does not, the same
  // limit Read applies.
  if (names_.size() >= kNone || std::strlen(name) > kNameLimit) {
    status = kStatusNoMemory;
    return kNone;
  }
  names_.push_back(name);
  return static_cast<uint16_t>(names_.size() - 1);
}

const char* NameTable::NameAt(uint16_t index) const {
  // The pointer is into the table's own string, so use or copy it before names are added or
  // dropped.
  return index < names_.size() ? names_[index].c_str() : nullptr;
}

StatusCode NameTable::Init() {
  names_.clear();
  return kStatusOk;
}

uint16_t NameTable::KeepFirst(StatusCode& status, uint16_t n) {
  // Refusing n above the count means the resize can only shrink. With 5 names and n = 3, indexes 3
  // and 4 go and 3 is returned.
  if (n > names_.size()) {
    status = kStatusNoWorkspace;
    return Count();
  }
  names_.resize(n);
  return n;
}

uint16_t NameTable::Clear() {
  uint16_t was = Count();
  names_.clear();
  return was;
}

void NameTable::Write(ByteWriter& out) const {
  out.U16(Count());
  for (const std::string& n : names_) {
    out.U16(static_cast<uint16_t>(n.size()));
    out.Bytes(n.data(), n.size());
  }
}

StatusCode NameTable::Read(ByteReader& in) {
  names_.clear();
  uint16_t count = in.U16();
  // Each name takes at least its two length bytes, so the count is checked before the loop: with
  // 10 bytes left, a count of 6 fails because 10 / 2 is 5.
  if (in.Failed() || count == kNone || in.Remaining() / 2 < count) return kStatusDocCorrupt;
  for (uint16_t k = 0; k < count; ++k) {
    uint16_t n = in.U16();
    const uint8_t* bytes = n <= kNameLimit ? in.Take(n) : nullptr;
    // A length over the limit also arrives here as null with n nonzero. A null for length 0 is no
    // error in itself.
    if (!bytes && n) return kStatusDocCorrupt;
    if (in.Failed()) return kStatusDocCorrupt;
    names_.emplace_back(reinterpret_cast<const char*>(bytes), n);
  }
  return kStatusOk;
}

TD_COMPONENT_CLASS_RECORD(NameIndexComponent, NameIndexComponent::kKey, File, DocumentFile)

NameIndexComponent* NameIndexComponent::GetOrCreate(StatusCode& status, DocumentFile* file) {
  status = kStatusOk;
  if (!file) {
    status = kStatusNoWorkspace;
    return nullptr;
  }
  if (DocumentComponent* c = file->FindComponent(kKey)) return static_cast<NameIndexComponent*>(c);
  NameIndexComponent* c = new NameIndexComponent(&status, file);
  if (!c) {
    status = kStatusNoMemory;
    return nullptr;
  }
  // Init runs only after a successful attach; a failure of either step deletes the new component
  // below.
  if (!status) status = c->table_.Init();
  if (status) {
    delete c;
    c = nullptr;
  }
  return c;
}

NameTable* NameIndexComponent::GetTable(DocumentFile* file) {
  StatusCode st = kStatusOk;
  NameIndexComponent* c = GetOrCreate(st, file);
  return c ? &c->table_ : nullptr;
}

namespace {
// A file without the component gives null and leaves the status as it was, so callers decide what
// a missing component means.
NameIndexComponent* Existing(StatusCode& status, DocumentFile* file) {
  if (!file) {
    status = kStatusNoWorkspace;
    return nullptr;
  }
  return static_cast<NameIndexComponent*>(file->FindComponent(NameIndexComponent::kKey));
}
}  // namespace

const char* NameIndexComponent::NameAt(StatusCode& status, uint16_t index, DocumentFile* file) {
  NameIndexComponent* c = Existing(status, file);
  // Leaving here keeps kStatusNoWorkspace from being overwritten by kStatusItemNotFound.
  if (!file) return nullptr;
  const char* name = c ? c->table_.NameAt(index) : nullptr;
  if (!name) status = kStatusItemNotFound;
  return name;
}

uint16_t NameIndexComponent::IndexOfName(StatusCode& status, const char* name, DocumentFile* file) {
  NameIndexComponent* c = Existing(status, file);
  return c && name ? c->table_.Find(name) : static_cast<uint16_t>(NameTable::kNone);
}

uint16_t NameIndexComponent::ChangeWithValue(StatusCode& status, uint16_t value, DocumentFile* file) {
  NameIndexComponent* c = GetOrCreate(status, file);
  if (!c) return NameTable::kNone;
  uint16_t result = c->table_.KeepFirst(status, value);
  c->MarkFileModified();
  return result;
}

uint16_t NameIndexComponent::Change(DocumentFile* file) {
  StatusCode st = kStatusOk;
  NameIndexComponent* c = GetOrCreate(st, file);
  if (!c) return NameTable::kNone;
  uint16_t result = c->table_.Clear();
  c->MarkFileModified();
  return result;
}

uint16_t NameIndexComponent::IndexOfNameAdding(StatusCode& status, const char* name) {
  uint16_t before = table_.Count();
  uint16_t i = table_.FindOrAdd(status, name);
  // A changed count is the sign that FindOrAdd appended; a name already there or refused leaves
  // the file unmarked.
  if (table_.Count() != before) MarkFileModified();
  return i;
}

StatusCode NameIndexComponent::Write(ByteWriter& out) const {
  // The base class part comes first in the stored form, and Read takes it in the same order.
  StatusCode st = DocumentComponent::Write(out);
  if (st) return st;
  table_.Write(out);
  return kStatusOk;
}

StatusCode NameIndexComponent::Read(ByteReader& in, int& keep) {
  StatusCode st = DocumentComponent::Read(in, keep);
  if (st) return st;
  return table_.Read(in);
}
