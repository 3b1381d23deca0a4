#pragma once
// What the document model needs of the resource database, as three narrow
// interfaces: a form's field directory (FormShape), a form library
// (FormCatalog) and the resource root (ResourceCatalog). The resource
// database's FormDefinition, FormLibrary and ResourceRoot are bound to them
// by adapters; the Memory* classes below serve tests, benchmarks and tools.
//
// Field numbers are 1-based; a field's value-type code (directory byte 8) is
// also the "field kind" the option-group rules test: 1 exclusive head,
// 2 counting head, 3 option, 22 and 23 fields without value.
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/NameKey.h"
#include "foundation/RootObject.h"
#include "foundation/TextString.h"

enum : uint32_t {
  kEntryEngineField = 0x80,  // calculated by the form engine (first flags byte 0x80)
  kEntryInGroup = 0x40,      // member of a repeat group
  kEntryMarker = 0x10000,    // a value the program keeps for itself: no cell, never printed
};

enum : uint16_t { kNoGroup = 0xFFFF, kVariableRows = 0xFFF0 };

struct FieldRule;

struct FieldEntry {
  NameKey name;
  uint8_t code = 7;        // value-type code
  uint8_t subKind = 0;     // directory byte 9
  uint32_t flags = 0;
  uint16_t group = kNoGroup;  // repeat group index
  bool part2 = false;      // a part-2 field: no value, not a position
};

struct RepeatGroup {
  uint16_t rows = 1;               // kVariableRows: as many as the instance uses
  std::vector<uint16_t> columns;   // field numbers, left to right
  char baseChar = '1';             // first occurrence label: a digit or a letter
};

// Form definition flags the model tests.
enum : uint32_t {
  kFormChildMayGo = 4,       // a child form that goes with its parent
  kFormUnnumbered = 8,       // copies are not numbered
  kFormInDocumentFile = 16,  // keeps its instances in the document file (also 32)
  kFormInDocumentFile2 = 32,
};

class FormShape {
public:
  virtual ~FormShape() = default;
  virtual const NameKey& FormName() const = 0;
  virtual uint16_t FormKind() const = 0;
  virtual uint16_t MaxCopies() const = 0;           // 0: no limit
  virtual uint32_t FormFlags() const = 0;
  virtual const NameKey& ParentForm() const = 0;    // kind 4: the form it hangs under
  virtual const char* Title() const = 0;
  virtual uint16_t InstanceClass() const { return 0; }  // 0, 1 or 2
  // The field's rule (required flag, own limits; FieldRules.h): 0, or 200
  // when the form gives the field none.
  virtual StatusCode FieldRuleOf(uint16_t field, FieldRule& out) const;
  // The field whose text names a copy of a multi-copy form; 0 for none.
  virtual uint16_t LabelField() const { return 0; }
  virtual uint16_t FieldCount() const = 0;
  virtual const FieldEntry* Entry(uint16_t field) const = 0;  // null out of range
  virtual uint16_t GroupCount() const = 0;
  virtual const RepeatGroup* Group(uint16_t index) const = 0;
  // Keeps the directory loaded between the two calls.
  virtual StatusCode LockTables() const { return kStatusOk; }
  virtual void UnlockTables() const {}

  // 0 when the form has no field of that name.
  uint16_t FindField(const NameKey& name) const;
  // Rows of a field's group (1 for a single field, kVariableRows for a variable group).
  uint16_t RepeatCount(uint16_t field) const;
  bool InDocumentFile() const { return (FormFlags() & (kFormInDocumentFile | kFormInDocumentFile2)) != 0; }
};

class FormCatalog {
public:
  virtual ~FormCatalog() = default;
  virtual const TextString& LibraryName() const = 0;
  virtual uint32_t LibraryFlags() const = 0;
  virtual FormShape* FindForm(const NameKey& name) = 0;
  virtual uint16_t MemberCount() const = 0;
  virtual FormShape* MemberAt(uint16_t index) = 0;
  // Row 0 of the library's main-form table; kNoMainFormName means none.
  virtual StatusCode MainFormName(NameKey& out) = 0;
  // Text index of the library's descriptor; a catalogue without descriptor
  // texts answers kStatusGeneralFailure and leaves out empty.
  virtual StatusCode DescriptorText(uint16_t index, TextString& out) {
    (void)index;
    out.Clear();
    return kStatusGeneralFailure;
  }
  // The bytes of the library's typed resource of that type (occurrence 0);
  // kStatusGeneralFailure when the catalogue has none.
  virtual StatusCode ReadTypedResource(uint16_t type, std::vector<uint8_t>& out) {
    (void)type;
    out.clear();
    return kStatusGeneralFailure;
  }
  // Changes each time the library's resources are read again (0: never).
  virtual uint32_t ResourceStamp() const { return 0; }
  bool NeedsDocumentFile();
};

class ResourceCatalog {
public:
  virtual ~ResourceCatalog() = default;
  virtual FormCatalog* FindLibrary(const char* name) = 0;
  virtual uint16_t LibraryCount() const = 0;
  virtual FormCatalog* LibraryAt(uint16_t index) = 0;
  virtual uint32_t Stamp() const = 0;
};

// The main-form name that means "this library has no main form".
extern const char* const kNoMainFormName;

// In-memory forms, libraries and roots.
class MemoryForm : public FormShape {
public:
  MemoryForm(const char* name, uint16_t kind = 0, uint16_t maxCopies = 0, uint32_t flags = 0);
  // Appends a field; answers its number.
  uint16_t AddField(const char* name, uint8_t code, uint32_t flags = 0, uint8_t subKind = 0);
  // Appends a repeat group over new fields named by the list; answers its index.
  uint16_t AddGroup(uint16_t rows, const std::vector<const char*>& columnNames, uint8_t code, char base = '1');
  void SetParent(const char* name) { parent_.AssignText(name); }
  void SetTitle(const char* title) { title_ = title; }
  void SetInstanceClass(uint16_t c) { instanceClass_ = c; }
  void SetFormFlags(uint32_t f) { flags_ = f; }
  void SetLabelField(uint16_t field) { labelField_ = field; }
  // Gives the field a rule (required flag, limit texts).
  void SetRule(uint16_t field, uint8_t flags, const char* lower = "", const char* upper = "");
  StatusCode FieldRuleOf(uint16_t field, FieldRule& out) const override;

  const NameKey& FormName() const override { return name_; }
  uint16_t FormKind() const override { return kind_; }
  uint16_t MaxCopies() const override { return maxCopies_; }
  uint32_t FormFlags() const override { return flags_; }
  const NameKey& ParentForm() const override { return parent_; }
  const char* Title() const override { return title_; }
  uint16_t InstanceClass() const override { return instanceClass_; }
  uint16_t LabelField() const override { return labelField_; }
  uint16_t FieldCount() const override { return static_cast<uint16_t>(fields_.size()); }
  const FieldEntry* Entry(uint16_t field) const override;
  uint16_t GroupCount() const override { return static_cast<uint16_t>(groups_.size()); }
  const RepeatGroup* Group(uint16_t index) const override;

private:
  NameKey name_, parent_;
  uint16_t kind_, maxCopies_;
  uint32_t flags_;
  uint16_t instanceClass_ = 0;
  uint16_t labelField_ = 0;
  struct Rule {
    uint16_t field;
    uint8_t flags;
    const char* lower;
    const char* upper;
  };
  std::vector<Rule> rules_;
  const char* title_ = "";
  std::vector<FieldEntry> fields_;
  std::vector<RepeatGroup> groups_;
};

class MemoryLibrary : public FormCatalog {
public:
  MemoryLibrary(const char* name, const char* mainForm, uint32_t flags = 0);
  ~MemoryLibrary() override;
  // Takes the form.
  MemoryForm* Add(MemoryForm* form);
  const TextString& LibraryName() const override { return name_; }
  uint32_t LibraryFlags() const override { return flags_; }
  FormShape* FindForm(const NameKey& name) override;
  uint16_t MemberCount() const override { return static_cast<uint16_t>(forms_.size()); }
  FormShape* MemberAt(uint16_t index) override;
  StatusCode MainFormName(NameKey& out) override { out = main_; return kStatusOk; }
  // Holds a typed resource for ReadTypedResource; each call changes the stamp.
  void SetTypedResource(uint16_t type, const std::vector<uint8_t>& bytes);
  StatusCode ReadTypedResource(uint16_t type, std::vector<uint8_t>& out) override;
  uint32_t ResourceStamp() const override { return resourceStamp_; }

private:
  TextString name_;
  NameKey main_;
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> resources_;
  uint32_t resourceStamp_ = 0;
  uint32_t flags_;
  std::vector<MemoryForm*> forms_;
};

class MemoryCatalog : public ResourceCatalog {
public:
  explicit MemoryCatalog(uint32_t stamp = 1) : stamp_(stamp) {}
  ~MemoryCatalog() override;
  MemoryLibrary* Add(MemoryLibrary* library);
  FormCatalog* FindLibrary(const char* name) override;
  uint16_t LibraryCount() const override { return static_cast<uint16_t>(libraries_.size()); }
  FormCatalog* LibraryAt(uint16_t index) override;
  uint32_t Stamp() const override { return stamp_; }
  void SetStamp(uint32_t s) { stamp_ = s; }

private:
  uint32_t stamp_;
  std::vector<MemoryLibrary*> libraries_;
};
