#pragma once
// One form of a return: a resource set with a form kind, a copy limit, a
// field directory in two parts (types 1900 and 1901: u16 count, 14-byte
// entries), a repeat-group table in two parts (2000 and 2001: u16 count,
// 16-byte entries), and on demand field texts (2100), notes (2102) and
// repeat-group links (2150). Field numbers are 1-based through the first
// directory part, then the second.
//
// Directory entry: 8-byte name, u8 kind (the value-type code), u8 second
// kind (the sub-kind, in both parts), u32 flags (0x40: in a repeat group).
// Repeat-group entry: 8-byte name, u16 first and last field, i16 repeat
// count, u8 base index character ('0'-'9' numbered, else lettered), u8
// unused. A part whose count does not fit its item is refused with 204.
#include <cstdint>

#include "foundation/NameKey.h"
#include "foundation/TextString.h"
#include "resources/ResourceSet.h"

class FormDefinition;

enum : uint16_t {
  kTypeFieldDirectory1 = 1900,
  kTypeFieldDirectory2 = 1901,
  kTypeRepeatGroups1 = 2000,
  kTypeRepeatGroups2 = 2001,
  kTypeFieldTexts = 2100,
  kTypeFieldNotes = 2102,
  kTypeRepeatLinks = 2150,
  kTypeFieldLinks = 1500,
};

constexpr uint32_t kFieldEntrySize = 14;
constexpr uint32_t kRepeatEntrySize = 16;
constexpr uint32_t kFieldFlagRepeats = 0x40;
// Descriptor field 16 of a form definition.
constexpr const char* kFormDefinitionTypeText = "FORMDEF";

struct TableDirectoryPart {
  uint16_t count = 0;
  ResourceItem* item = nullptr;
  uint8_t* entries = nullptr;
};

class FieldDirectory : public RootObject {
public:
  StatusCode Lock(FormDefinition& set, uint16_t swapFlag);
  void Unlock(FormDefinition& set);
  const TableDirectoryPart& Part1() const { return part1_; }
  const TableDirectoryPart& Part2() const { return part2_; }
  int16_t LockCount() const { return lockCount_; }

private:
  StatusCode LoadPart(FormDefinition& set, TableDirectoryPart& part, uint16_t type);
  void ReleasePart(FormDefinition& set, TableDirectoryPart& part);

  int16_t lockCount_ = 0;
  TableDirectoryPart part1_;
  TableDirectoryPart part2_;
  int32_t loadTime_ = 0;
  uint16_t swapCounts_ = 0;
};

class RepeatGroupTable : public RootObject {
public:
  StatusCode Lock(FormDefinition& set);
  void Unlock(FormDefinition& set);
  const TableDirectoryPart& Part1() const { return part1_; }
  const TableDirectoryPart& Part2() const { return part2_; }

private:
  StatusCode LoadPart(FormDefinition& set, TableDirectoryPart& part, uint16_t type);
  void ReleasePart(FormDefinition& set, TableDirectoryPart& part);

  int16_t lockCount_ = 0;
  TableDirectoryPart part1_;
  TableDirectoryPart part2_;
  int32_t loadTime_ = 0;
};

// What the program knows about one field.
class FieldInfo {
public:
  FieldInfo() = default;
  FieldInfo(StatusCode* status, FormDefinition* form, uint16_t number);
  static FieldInfo FieldInfoByName(StatusCode* status, FormDefinition* form, const NameKey& name);

  StatusCode Fill(FormDefinition& form, uint16_t number);
  int UsesLetterIndex() const { return !(baseChar >= '0' && baseChar <= '9'); }
  uint8_t RepeatIndexChar(uint16_t repeat) const;
  uint16_t RepeatIndexOffset(uint16_t value) const;
  int IsValidRepeatIndex(const char* index) const;

  NameKey name;
  uint16_t number = 0;
  TextString displayName;
  uint8_t kind = 0;
  uint8_t kind2 = 0;
  uint32_t flags = 0;
  uint16_t inPart2 = 0;
  uint16_t isKind3 = 0;
  uint16_t repeats = 0;
  int16_t repeatCount = 0;
  uint16_t firstField = 0;
  uint16_t lastField = 0;
  uint8_t baseChar = 0;
  uint16_t groupIndex = 0;
};

class FormDefinition : public ResourceSet {
public:
  // Names given by FieldKindKey: kinds 10, 11, 12, and every other kind.
  static constexpr const char* kKindKey10 = "DOLLARS";
  static constexpr const char* kKindKey11 = "DOLLARS+";
  static constexpr const char* kKindKey12 = "CENTS";
  static constexpr const char* kKindKeyOther = "OTHER";

  FormDefinition();
  // name = descriptor field 0, number = field 2; 208 (name emptied) for number 0.
  FormDefinition(StatusCode* status, MemoryBlock& descriptor, uint16_t descriptorId);
  ~FormDefinition() override = default;
  uint16_t ClassId() const override { return 104; }

  // Fewer than 5 fields: the source is only appended. Else field 16 must be
  // the form type text (215) and the source goes first; flags = field 4,
  // maxCopies = field 10, formKind = field 5.
  StatusCode Load(MemoryBlock& descriptor, ResourceSourceRef* source, uint16_t descriptorId);

  uint16_t GetFormKind() const { return formKind_; }
  uint16_t GetMaxCopies() const { return maxCopies_; }
  FieldDirectory& GetFieldDirectory() { return fieldDirectory_; }
  RepeatGroupTable& GetRepeatGroupTable() { return repeatGroups_; }

  // Nested; when the second lock fails the first is undone.
  StatusCode LockTables(uint16_t swapFlag = 0);
  StatusCode UnlockTables();

  // ---- with the tables locked ----
  uint16_t GetFieldCount() const;
  uint16_t FindField(const NameKey& name) const;
  uint16_t FindField(const char* name) const { return FindField(NameKey(name)); }
  // The 14-byte entry as stored, or null.
  const uint8_t* GetFieldEntry(uint16_t number) const;
  int IsPart2Field(uint16_t number) const { return number > fieldDirectory_.Part1().count; }
  uint16_t GetRepeatGroupCount() const;
  const uint8_t* GetRepeatGroup(uint16_t index) const;
  uint16_t FindRepeatGroup(uint16_t number) const;
  uint16_t FindRepeatGroupIndex(const NameKey& name) const;
  const uint8_t* FindRepeatGroupByName(const NameKey& name) const;
  uint16_t FindRepeatGroupOfField(const NameKey& field) const;
  int16_t GetRepeatCount(uint16_t number) const;
  uint8_t GetRepeatBaseChar(uint16_t number) const;

  // ---- locking the tables themselves ----
  StatusCode FindKind12Field(uint16_t number, uint8_t* kind, uint16_t* found);
  StatusCode GetFieldKindKey(NameKey& out, uint16_t number);
  StatusCode GetRepeatGroupLink(const NameKey& group, NameKey& out);
  StatusCode GetRepeatGroupLinkAt(uint16_t index, NameKey& out);

  // Field texts fall back to the display form of the field's name.
  StatusCode GetFieldText(uint16_t number, TextString& out);
  StatusCode GetFieldTextByName(const NameKey& name, TextString& out);
  // Notes: 200 when the field has none (out unchanged).
  StatusCode GetFieldNote(uint16_t number, TextString& out);
  StatusCode GetFieldNoteByName(const NameKey& name, TextString& out);

  void FillFieldInfo(uint16_t number, FieldInfo& info);
  void FillFieldInfoByName(const NameKey& name, FieldInfo& info);

private:
  StatusCode LinkOfGroup(uint16_t index, NameKey& out);
  StatusCode NameOf(uint16_t number, NameKey& out);

  uint16_t formKind_ = 0;
  uint16_t maxCopies_ = 0;
  FieldDirectory fieldDirectory_;
  RepeatGroupTable repeatGroups_;
};

// FieldKindKey: one of four fixed names by kind; 803 for kinds other than 10-12.
StatusCode FieldKindKey(uint8_t kind, NameKey& out);

// Library callbacks.
int16_t CompareSetNameToKey(const void* set, const void* key, uint32_t userData);
int16_t CompareSetNames(const void* a, const void* b, uint32_t userData);
int SetNameEquals(const ResourceSet* set, const NameKey& key);
int FormKindEquals(const FormDefinition* form, uint16_t kind);
