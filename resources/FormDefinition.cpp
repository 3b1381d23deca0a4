#include "resources/FormDefinition.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/MemoryBlock.h"
#include "resources/FormRecords.h"
#include "resources/RecordParser.h"
#include "resources/ResourceStatus.h"

using resbytes::U16;
using resbytes::U32;

namespace {
int32_t Now() { return static_cast<int32_t>(std::time(nullptr)); }

NameKey EntryName(const uint8_t* entry) {
  char text[9];
  std::memcpy(text, entry, 8);
  text[8] = 0;
  return NameKey(text);
}

uint32_t ToNumber(const TextString& t) {
  return static_cast<uint32_t>(std::strtoul(t.Text(), nullptr, 0));
}

// Takes the part's data: 203 without data, 204 when the count does not fit.
StatusCode TakeEntries(TableDirectoryPart& part, ResourceItem* item, uint32_t entrySize,
                       bool swap) {
  uint8_t* data = static_cast<uint8_t*>(item->Data());
  if (!data) return kStatusResNoData;
  uint32_t size = item->DataSize();
  if (size < 2) return kStatusResCorrupt;
  uint16_t count = U16(data);
  if (swap) count = static_cast<uint16_t>((count >> 8) | (count << 8));
  if (2 + static_cast<uint64_t>(count) * entrySize > size) return kStatusResCorrupt;
  part.count = count;
  part.entries = count ? data + 2 : nullptr;
  return kStatusOk;
}
}  // namespace

// ---- FieldDirectory --------------------------------------------------------

StatusCode FieldDirectory::LoadPart(FormDefinition& set, TableDirectoryPart& part,
                                    uint16_t type) {
  if (part.entries) return kStatusOk;
  if (part.item) {
    if (!part.item->Lock()) {
      part.item->Unlock();
      part.item = nullptr;
    }
  }
  if (!part.item) part.item = set.AcquireItem(type);
  if (!part.item) {
    part.count = 0;
    part.entries = nullptr;
    return kStatusOk;
  }
  StatusCode s = TakeEntries(part, part.item, kFieldEntrySize, swapCounts_ != 0);
  if (s != kStatusOk) {
    set.ReleaseItem(part.item);
    part.item = nullptr;
    part.count = 0;
    part.entries = nullptr;
  }
  return s;
}

void FieldDirectory::ReleasePart(FormDefinition& set, TableDirectoryPart& part) {
  if (part.item && part.item->IsLocked()) set.ReleaseItem(part.item);
  part.entries = nullptr;
  part.count = 0;
}

StatusCode FieldDirectory::Lock(FormDefinition& set, uint16_t swapFlag) {
  swapCounts_ = swapFlag;
  if (lockCount_ == 0) {
    if (part1_.item && set.ChangedSince(loadTime_)) part1_.item = nullptr;
    StatusCode s = LoadPart(set, part1_, kTypeFieldDirectory1);
    if (s != kStatusOk) {
      ReleasePart(set, part1_);
      return s;
    }
    if (part2_.item && set.ChangedSince(loadTime_)) part2_.item = nullptr;
    s = LoadPart(set, part2_, kTypeFieldDirectory2);
    if (s != kStatusOk) {
      ReleasePart(set, part1_);
      ReleasePart(set, part2_);
      return s;
    }
    loadTime_ = Now();
  }
  ++lockCount_;
  return kStatusOk;
}

void FieldDirectory::Unlock(FormDefinition& set) {
  if (lockCount_ <= 0) return;
  if (--lockCount_ == 0) {
    ReleasePart(set, part1_);
    ReleasePart(set, part2_);
  }
}

// ---- RepeatGroupTable ------------------------------------------------------

StatusCode RepeatGroupTable::LoadPart(FormDefinition& set, TableDirectoryPart& part,
                                      uint16_t type) {
  if (part.entries) return kStatusOk;
  if (part.item) {
    if (!part.item->Lock()) {
      part.item->Unlock();
      part.item = nullptr;
    }
  }
  if (!part.item) part.item = set.AcquireItem(type);
  if (!part.item) {
    part.count = 0;
    part.entries = nullptr;
    return kStatusOk;
  }
  StatusCode s = TakeEntries(part, part.item, kRepeatEntrySize, false);
  if (s != kStatusOk) {
    set.ReleaseItem(part.item);
    part.item = nullptr;
    part.count = 0;
    part.entries = nullptr;
  }
  return s;
}

void RepeatGroupTable::ReleasePart(FormDefinition& set, TableDirectoryPart& part) {
  if (part.item && part.item->IsLocked()) set.ReleaseItem(part.item);
  part.entries = nullptr;
  part.count = 0;
}

StatusCode RepeatGroupTable::Lock(FormDefinition& set) {
  if (lockCount_ == 0) {
    if (part1_.item && set.ChangedSince(loadTime_)) part1_.item = nullptr;
    if (part2_.item && set.ChangedSince(loadTime_)) part2_.item = nullptr;
    if (!part1_.item) loadTime_ = Now();
    StatusCode s = LoadPart(set, part1_, kTypeRepeatGroups1);
    if (s != kStatusOk) {
      ReleasePart(set, part1_);
      return s;
    }
    s = LoadPart(set, part2_, kTypeRepeatGroups2);
    if (s != kStatusOk) {
      ReleasePart(set, part1_);
      ReleasePart(set, part2_);
      return s;
    }
  }
  ++lockCount_;
  return kStatusOk;
}

void RepeatGroupTable::Unlock(FormDefinition& set) {
  if (lockCount_ <= 0) return;
  if (--lockCount_ == 0) {
    ReleasePart(set, part1_);
    ReleasePart(set, part2_);
  }
}

// ---- FormDefinition --------------------------------------------------------

FormDefinition::FormDefinition() = default;

FormDefinition::FormDefinition(StatusCode* status, MemoryBlock& descriptor,
                               uint16_t descriptorId) {
  *status = kStatusOk;
  prefixedRecords_ = (descriptorId >= 11000 && descriptorId <= 11999) ? 1 : 0;
  TextString name, number;
  StatusCode s = ReadDescriptorField(descriptor, descriptorId, 0, name);
  if (s == kStatusOk) s = ReadDescriptorField(descriptor, descriptorId, 2, number);
  if (s != kStatusOk) {
    *status = s;
    return;
  }
  SetName(name.Text());
  number_ = static_cast<uint16_t>(ToNumber(number));
  if (number_ == 0) {
    SetName("");
    *status = kStatusResNoNumber;
  }
}

StatusCode FormDefinition::Load(MemoryBlock& descriptor, ResourceSourceRef* source,
                                uint16_t descriptorId) {
  uint16_t count = 0;
  StatusCode s = CountDescriptorFields(descriptor, descriptorId, &count);
  if (s != kStatusOk) {
    maxCopies_ = 0;
    return s;
  }
  if (count < 5) return AddSource(source);
  TextString text;
  s = ReadDescriptorField(descriptor, descriptorId, 16, text);
  if (s != kStatusOk || !text.Equals(kFormDefinitionTypeText)) {
    maxCopies_ = 0;
    return kStatusResWrongType;
  }
  SetDescriptorId(descriptorId);
  s = AddSourceFirst(source);
  if (s != kStatusOk) {
    maxCopies_ = 0;
    return s;
  }
  TextString flags, copies, kind;
  ReadDescriptorField(descriptor, descriptorId, 4, flags);
  ReadDescriptorField(descriptor, descriptorId, 10, copies);
  ReadDescriptorField(descriptor, descriptorId, 5, kind);
  flags_ = ToNumber(flags);
  maxCopies_ = static_cast<uint16_t>(ToNumber(copies));
  formKind_ = static_cast<uint16_t>(ToNumber(kind));
  return kStatusOk;
}

StatusCode FormDefinition::LockTables(uint16_t swapFlag) {
  StatusCode s = fieldDirectory_.Lock(*this, swapFlag);
  if (s != kStatusOk) return s;
  s = repeatGroups_.Lock(*this);
  if (s != kStatusOk) fieldDirectory_.Unlock(*this);
  return s;
}

StatusCode FormDefinition::UnlockTables() {
  fieldDirectory_.Unlock(*this);
  repeatGroups_.Unlock(*this);
  return kStatusOk;
}

uint16_t FormDefinition::GetFieldCount() const {
  return static_cast<uint16_t>(fieldDirectory_.Part1().count + fieldDirectory_.Part2().count);
}

uint16_t FormDefinition::FindField(const NameKey& name) const {
  const TableDirectoryPart& p1 = fieldDirectory_.Part1();
  const TableDirectoryPart& p2 = fieldDirectory_.Part2();
  if ((p1.count && !p1.entries) || (p2.count && !p2.entries)) return 0;
  for (uint16_t i = 0; i < p1.count; ++i)
    if (std::memcmp(p1.entries + i * kFieldEntrySize, name.Bytes(), 8) == 0) return i + 1;
  for (uint16_t i = 0; i < p2.count; ++i)
    if (std::memcmp(p2.entries + i * kFieldEntrySize, name.Bytes(), 8) == 0)
      return static_cast<uint16_t>(p1.count + i + 1);
  return 0;
}

const uint8_t* FormDefinition::GetFieldEntry(uint16_t number) const {
  const TableDirectoryPart& p1 = fieldDirectory_.Part1();
  const TableDirectoryPart& p2 = fieldDirectory_.Part2();
  if (number == 0 || (p1.count && !p1.entries) || (p2.count && !p2.entries)) return nullptr;
  if (number <= p1.count) return p1.entries + (number - 1) * kFieldEntrySize;
  if (number <= p1.count + p2.count) return p2.entries + (number - p1.count - 1) * kFieldEntrySize;
  return nullptr;
}

uint16_t FormDefinition::GetRepeatGroupCount() const {
  return static_cast<uint16_t>(repeatGroups_.Part1().count + repeatGroups_.Part2().count);
}

const uint8_t* FormDefinition::GetRepeatGroup(uint16_t index) const {
  const TableDirectoryPart& p1 = repeatGroups_.Part1();
  const TableDirectoryPart& p2 = repeatGroups_.Part2();
  if (index == 0) return nullptr;
  if (index <= p1.count) return p1.entries ? p1.entries + (index - 1) * kRepeatEntrySize : nullptr;
  if (index <= p1.count + p2.count)
    return p2.entries ? p2.entries + (index - p1.count - 1) * kRepeatEntrySize : nullptr;
  return nullptr;
}

uint16_t FormDefinition::FindRepeatGroup(uint16_t number) const {
  if (number == 0) return 0;
  for (uint16_t i = 1; i <= GetRepeatGroupCount(); ++i) {
    const uint8_t* g = GetRepeatGroup(i);
    if (g && U16(g + 8) <= number && number <= U16(g + 10)) return i;
  }
  return 0;
}

uint16_t FormDefinition::FindRepeatGroupIndex(const NameKey& name) const {
  for (uint16_t i = 1; i <= GetRepeatGroupCount(); ++i) {
    const uint8_t* g = GetRepeatGroup(i);
    if (g && std::memcmp(g, name.Bytes(), 8) == 0) return i;
  }
  return 0;
}

const uint8_t* FormDefinition::FindRepeatGroupByName(const NameKey& name) const {
  uint16_t i = FindRepeatGroupIndex(name);
  return i ? GetRepeatGroup(i) : nullptr;
}

uint16_t FormDefinition::FindRepeatGroupOfField(const NameKey& field) const {
  uint16_t number = FindField(field);
  const uint8_t* entry = GetFieldEntry(number);
  if (!entry || !(U32(entry + 10) & kFieldFlagRepeats)) return 0;
  return FindRepeatGroup(number);
}

int16_t FormDefinition::GetRepeatCount(uint16_t number) const {
  const uint8_t* g = GetRepeatGroup(FindRepeatGroup(number));
  return g ? static_cast<int16_t>(U16(g + 12)) : 0;
}

uint8_t FormDefinition::GetRepeatBaseChar(uint16_t number) const {
  const uint8_t* g = GetRepeatGroup(FindRepeatGroup(number));
  return g ? g[14] : 0;
}

StatusCode FormDefinition::FindKind12Field(uint16_t number, uint8_t* kind, uint16_t* found) {
  StatusCode s = LockTables(0);
  if (s != kStatusOk) return s;
  for (uint16_t n = number; n >= 1; --n) {
    const uint8_t* entry = GetFieldEntry(n);
    if (!entry) {
      s = kStatusResNoField;
      break;
    }
    if (entry[8] == 1 || entry[8] == 2) {
      *kind = entry[8];
      *found = n;
      break;
    }
  }
  UnlockTables();
  return s;
}

StatusCode FieldKindKey(uint8_t kind, NameKey& out) {
  switch (kind) {
    case 10: out.Set(FormDefinition::kKindKey10); return kStatusOk;
    case 11: out.Set(FormDefinition::kKindKey11); return kStatusOk;
    case 12: out.Set(FormDefinition::kKindKey12); return kStatusOk;
    default: out.Set(FormDefinition::kKindKeyOther); return kStatusResNoMainForm;
  }
}

StatusCode FormDefinition::GetFieldKindKey(NameKey& out, uint16_t number) {
  StatusCode s = LockTables(0);
  if (s != kStatusOk) return s;
  const uint8_t* entry = GetFieldEntry(number);
  s = FieldKindKey(entry ? entry[8] : 0, out);
  UnlockTables();
  return s;
}

StatusCode FormDefinition::LinkOfGroup(uint16_t index, NameKey& out) {
  const uint8_t* g = GetRepeatGroup(index);
  if (!g) return kStatusOk;
  KeyedRecordResource links(this, kTypeRepeatLinks);
  StatusCode s = links.Open();
  if (s != kStatusOk) return s;
  NamePairField pair;
  s = links.FindByKey(U16(g + 8), pair);
  if (s == kStatusOk) out = pair.first;
  links.Close();
  return s;
}

StatusCode FormDefinition::GetRepeatGroupLink(const NameKey& group, NameKey& out) {
  StatusCode s = LockTables(0);
  if (s != kStatusOk) return s;
  s = LinkOfGroup(FindRepeatGroupIndex(group), out);
  UnlockTables();
  return s;
}

StatusCode FormDefinition::GetRepeatGroupLinkAt(uint16_t index, NameKey& out) {
  StatusCode s = LockTables(0);
  if (s != kStatusOk) return s;
  s = LinkOfGroup(index, out);
  UnlockTables();
  return s;
}

StatusCode FormDefinition::NameOf(uint16_t number, NameKey& out) {
  StatusCode s = LockTables(0);
  if (s != kStatusOk) return s;
  const uint8_t* entry = GetFieldEntry(number);
  if (entry) out = EntryName(entry);
  UnlockTables();
  return entry ? StatusCode(kStatusOk) : StatusCode(kStatusResNoField);
}

StatusCode FormDefinition::GetFieldText(uint16_t number, TextString& out) {
  FieldTextTable2100 texts(this);
  bool opened = texts.Open() == kStatusOk;
  StatusCode s = kStatusResNoText;
  if (opened) {
    CountedTextField text;
    s = texts.FindText(number, text);
    if (s == kStatusOk) s = text.ToString(out);
    texts.Close();
  }
  if (s == kStatusOk) return s;
  NameKey name;
  StatusCode named = NameOf(number, name);
  if (named != kStatusOk) {
    out.AssignText("");
    return named;
  }
  return FormatFormName(name, out, 0);
}

StatusCode FormDefinition::GetFieldTextByName(const NameKey& name, TextString& out) {
  FieldTextTable2100 texts(this);
  StatusCode s = texts.Open();
  if (s == kStatusOk) {
    if (LockTables(0) == kStatusOk) {
      uint16_t number = FindField(name);
      UnlockTables();
      CountedTextField text;
      s = number ? texts.FindText(number, text) : StatusCode(kStatusResNoField);
      if (s == kStatusOk) s = text.ToString(out);
    } else {
      s = kStatusResNoField;
    }
    texts.Close();
  }
  if (s == kStatusOk) return s;
  return FormatFormName(name, out, 0);
}

StatusCode FormDefinition::GetFieldNote(uint16_t number, TextString& out) {
  FieldTextTable2102 notes(this);
  StatusCode s = notes.Open();
  if (s != kStatusOk) return s;
  CountedTextField text;
  s = notes.FindText(number, text);
  if (s == kStatusOk) s = text.ToString(out);
  notes.Close();
  return s;
}

StatusCode FormDefinition::GetFieldNoteByName(const NameKey& name, TextString& out) {
  StatusCode s = LockTables(0);
  if (s != kStatusOk) return s;
  uint16_t number = FindField(name);
  UnlockTables();
  if (!number) return kStatusResNoText;
  return GetFieldNote(number, out);
}

void FormDefinition::FillFieldInfo(uint16_t number, FieldInfo& info) {
  if (LockTables(0) != kStatusOk) return;
  info.Fill(*this, number);
  UnlockTables();
}

void FormDefinition::FillFieldInfoByName(const NameKey& name, FieldInfo& info) {
  if (LockTables(0) != kStatusOk) return;
  info.Fill(*this, FindField(name));
  UnlockTables();
}

// ---- FieldInfo -------------------------------------------------------------

FieldInfo::FieldInfo(StatusCode* status, FormDefinition* form, uint16_t number) {
  if (!form) {
    *status = kStatusNullItem;
    return;
  }
  *status = Fill(*form, number);
}

FieldInfo FieldInfo::FieldInfoByName(StatusCode* status, FormDefinition* form,
                                     const NameKey& name) {
  FieldInfo info;
  if (!form) {
    *status = kStatusNullItem;
    return info;
  }
  *status = form->LockTables(0);
  if (*status != kStatusOk) return info;
  *status = info.Fill(*form, form->FindField(name));
  form->UnlockTables();
  return info;
}

StatusCode FieldInfo::Fill(FormDefinition& form, uint16_t n) {
  StatusCode s = form.LockTables(0);
  if (s != kStatusOk) return s;
  const uint8_t* entry = form.GetFieldEntry(n);
  number = n;
  repeatCount = 0;
  firstField = lastField = 0;
  baseChar = 0;
  groupIndex = 0;
  if (!entry) {
    kind = kind2 = 0;
    flags = 0;
    inPart2 = isKind3 = repeats = 0;
  } else {
    name = EntryName(entry);
    kind = entry[8];
    kind2 = entry[9];
    flags = U32(entry + 10);
    inPart2 = form.IsPart2Field(n) ? 1 : 0;
    isKind3 = kind == 3;
    FormatFormName(name, displayName, 0);
    repeats = (flags & kFieldFlagRepeats) ? 1 : 0;
    if (repeats) {
      groupIndex = form.FindRepeatGroup(n);
      const uint8_t* g = form.GetRepeatGroup(groupIndex);
      if (g) {
        firstField = U16(g + 8);
        lastField = U16(g + 10);
        repeatCount = static_cast<int16_t>(U16(g + 12));
        baseChar = g[14];
      }
    }
  }
  form.UnlockTables();
  return kStatusOk;
}

uint8_t FieldInfo::RepeatIndexChar(uint16_t repeat) const {
  if (!repeats) return 0;
  return static_cast<uint8_t>(baseChar + repeat - 1);
}

uint16_t FieldInfo::RepeatIndexOffset(uint16_t value) const {
  if (!repeats) return 0;
  return static_cast<uint16_t>(value + baseChar - 49);
}

int FieldInfo::IsValidRepeatIndex(const char* index) const {
  if (!repeats || !index) return 0;
  if (UsesLetterIndex()) {
    int c = static_cast<unsigned char>(index[0]);
    return c >= baseChar && c < baseChar + repeatCount;
  }
  long n = std::strtol(index, nullptr, 10);
  return n >= baseChar - 48 && n < baseChar + repeatCount - 48;
}

// ---- callbacks -------------------------------------------------------------

int16_t CompareSetNameToKey(const void* set, const void* key, uint32_t) {
  if (!set || !key) return 1;
  NameKey name;
  static_cast<const ResourceSet*>(set)->CopyName(name);
  int c = name.Compare(*static_cast<const NameKey*>(key));
  return static_cast<int16_t>(c < 0 ? -1 : c > 0);
}

int16_t CompareSetNames(const void* a, const void* b, uint32_t) {
  if (!a || !b) return 1;
  NameKey other;
  static_cast<const ResourceSet*>(b)->CopyName(other);
  return CompareSetNameToKey(a, &other, 0);
}

int SetNameEquals(const ResourceSet* set, const NameKey& key) {
  return CompareSetNameToKey(set, &key, 0) == 0;
}

int FormKindEquals(const FormDefinition* form, uint16_t kind) {
  return form && form->GetFormKind() == kind;
}
