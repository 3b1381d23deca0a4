/*
 * Keeps reference items in lists that own them and converts them to and from bytes: a 16-bit
 * count, then the entries. The shared reading loop takes a factory, so each kind of list creates
 * its own item type, whose virtual Read adds its fields after those of the base. Targets hold
 * either a named topic or a path to a form instance with a field key. The history keeps the newest
 * item first, up to its capacity.
 */
#include "reference/ReferenceList.h"

#include <cstring>

#include "document/DocumentStatus.h"

ReferenceList::ReferenceList() : items_(true) {}

ReferenceList::~ReferenceList() { DeleteAll(); }

void ReferenceList::DeleteAll() {
  while (items_.Count()) delete static_cast<ReferenceItem*>(items_.RemoveFirst());
}

// Takes ownership even on failure: the item is deleted when Append refuses it, so the caller must
// not touch it after an error.
StatusCode ReferenceList::Add(ReferenceItem* item) {
  if (!item) return kStatusGeneralFailure;
  StatusCode st = items_.Append(item);
  if (st) delete item;
  return st;
}

StatusCode ReferenceList::InsertAt(uint16_t index, ReferenceItem* item) {
  if (!item) return kStatusGeneralFailure;
  StatusCode st = items_.InsertAt(index, item);
  if (st) delete item;
  return st;
}

ReferenceItem* ReferenceList::GetAt(StatusCode& status, uint16_t index) const {
  if (items_.Count() == 0) {
    status = kStatusNoViewPosition;
    return nullptr;
  }
  if (index >= items_.Count()) {
    status = kStatusGeneralFailure;
    return nullptr;
  }
  status = kStatusOk;
  return static_cast<ReferenceItem*>(items_.At(index));
}

ReferenceItem* ReferenceList::RemoveAt(uint16_t index) {
  return static_cast<ReferenceItem*>(items_.RemoveAt(index));
}

// Entries read before an error stay in the list.
template <typename Make> StatusCode ReferenceList::ReadEntries(ByteReader& in, Make make) {
  uint16_t count = in.U16();
  if (in.Failed()) return kStatusDocTruncated;
  for (uint16_t i = 0; i < count; ++i) {
    // Each entry takes at least the six numbers and two text lengths.
    if (in.Remaining() < kReferenceItemMinSize) return kStatusDocTruncated;
    ReferenceItem* item = make();
    if (!item) return kStatusNoMemory;
    StatusCode st = item->Read(in);
    if (st) {
      delete item;
      return st;
    }
    // The qualified call bypasses any override and appends, which keeps the stored order. On
    // failure Add has already deleted the item.
    st = ReferenceList::Add(item);
    if (st) return st;
  }
  return kStatusOk;
}

StatusCode ReferenceList::Read(ByteReader& in) {
  return ReadEntries(in, [] { return new ReferenceItem(); });
}

StatusCode ReferenceList::Write(ByteWriter& out) const {
  out.U16(items_.Count());
  for (uint16_t i = 0; i < items_.Count(); ++i) {
    StatusCode st = static_cast<const ReferenceItem*>(items_.At(i))->Write(out);
    if (st) return st;
  }
  return kStatusOk;
}

StatusCode ReadListBytes(ReferenceList& list, const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  StatusCode st = list.Read(in);
  if (st) return st;
  // Bytes left over after the last entry make the whole block corrupt, even though the entries
  // were read.
  return in.AtEnd() ? StatusCode{kStatusOk} : StatusCode{kStatusDocCorrupt};
}

// TopicTarget

TopicTarget::TopicTarget(StatusCode* status, int32_t kind, const char* topic, const FormInstance* instance,
                         const NameKey& field)
    : kind_(kind) {
  StatusCode local = kStatusOk;
  // A null status is pointed at a local one, so the steps below can test *status either way.
  if (!status) status = &local;
  if (*status) return;
  // A non-empty topic wins; instance and field are then ignored.
  if (topic && *topic) {
    *status = topic_.AssignText(topic);
    return;
  }
  InstancePath path(status, instance);
  if (*status) return;
  *status = path_.SetText(path.GetText().Text());
  field_ = field;
}

FormInstance* TopicTarget::Resolve(FormDocument* document) const {
  // A target made with a topic has no path and gives null.
  if (path_.GetText().Length() == 0 || !document) return nullptr;
  StatusCode st = kStatusOk;
  InstancePath path(&st, document, path_.GetText().Text());
  if (st) return nullptr;
  return path.Find(st);
}

StatusCode TopicTarget::Read(ByteReader& in) {
  uint16_t kind = in.U16();
  uint16_t named = in.U16();
  if (in.Failed()) return kStatusDocTruncated;
  if (named > 1) return kStatusDocCorrupt;
  kind_ = kind;
  TextString text;
  StatusCode st = ReadStoredText(in, text);
  if (st) return st;
  if (named) {
    topic_ = text;
    return kStatusOk;
  }
  const uint8_t* key = in.Take(NameKey::kSize);
  if (!key) return kStatusDocTruncated;
  st = path_.SetText(text.Text());
  if (st) return st;
  // The key is stored without a terminator, so a zero is added before Set takes it as a string.
  char chars[NameKey::kSize + 1];
  std::memcpy(chars, key, NameKey::kSize);
  chars[NameKey::kSize] = 0;
  field_.Set(chars);
  return kStatusOk;
}

StatusCode TopicTarget::Write(ByteWriter& out) const {
  out.U16(static_cast<uint16_t>(kind_));
  if (IsNamedTopic()) {
    out.U16(1);
    WriteStoredText(out, topic_);
    return kStatusOk;
  }
  out.U16(0);
  WriteStoredText(out, path_.GetText());
  out.Bytes(field_.Bytes(), NameKey::kSize);
  return kStatusOk;
}

// ReferenceListEntry

StatusCode ReferenceListEntry::Read(ByteReader& in) {
  StatusCode st = ReferenceItem::Read(in);
  if (st) return st;
  uint16_t has = in.U16();
  if (in.Failed()) return kStatusDocTruncated;
  if (has > 1) return kStatusDocCorrupt;
  if (!has) return kStatusOk;
  TopicTarget* target = new TopicTarget();
  if (!target) return kStatusNoMemory;
  // Owned before it is read, so when Read fails the target is still deleted along with the item.
  SetOwned(target);
  return target->Read(in);
}

StatusCode ReferenceListEntry::Write(ByteWriter& out) const {
  StatusCode st = ReferenceItem::Write(out);
  if (st) return st;
  const TopicTarget* target = GetTarget();
  if (!target) {
    out.U16(0);
    return kStatusOk;
  }
  out.U16(1);
  return target->Write(out);
}

// ReferenceHistory

StatusCode ReferenceHistory::Add(ReferenceItem* reference, int updateOnly) {
  if (!reference) return kStatusGeneralFailure;
  if (capacity_ == 0) return kStatusOk;
  StatusCode st = kStatusOk;
  ReferenceItem* newest = items_.Count() ? GetAt(st, 0) : nullptr;
  // Coming back to the newest item only moves its position and offset; the title and the other
  // fields stay as first recorded, and no second entry is made.
  if (newest && newest->itemHandle == reference->itemHandle) {
    newest->position = reference->position;
    newest->offset = reference->offset;
    delete reference;
    return kStatusOk;
  }
  if (updateOnly) {
    delete reference;
    return kStatusOk;
  }
  // Makes room first: with a capacity of 3 and three entries, the last one goes and the new one
  // enters at index 0.
  while (items_.Count() >= capacity_) {
    ReferenceItem* oldest = static_cast<ReferenceItem*>(items_.RemoveLast());
    if (!oldest) {
      delete reference;
      return kStatusGeneralFailure;
    }
    delete oldest;
  }
  return InsertAt(0, reference);
}

// The caller owns the returned item; an empty history gives null.
ReferenceItem* ReferenceHistory::Pop() {
  return items_.Count() ? RemoveAt(0) : nullptr;
}

// NamedReference

NamedReference::NamedReference(StatusCode* status, ReferenceProvider* provider)
    : ReferenceListEntry(status, provider) {
  if (status && *status == kStatusOk) name = title;
}

StatusCode NamedReference::Read(ByteReader& in) {
  StatusCode st = ReferenceListEntry::Read(in);
  if (st) return st;
  return ReadStoredText(in, name);
}

StatusCode NamedReference::Write(ByteWriter& out) const {
  StatusCode st = ReferenceListEntry::Write(out);
  if (st) return st;
  WriteStoredText(out, name);
  return kStatusOk;
}

StatusCode NamedReferenceList::Read(ByteReader& in) {
  // Creating the derived type is enough: ReadEntries calls the virtual Read, which takes the name
  // as well.
  return ReadEntries(in, [] { return new NamedReference(); });
}
