/*
 * Presents loaded form resources through three layers: RootForms holds a LibraryForms for each
 * form library, which holds a DefinitionShape for each form. The constructors walk the resource
 * lists once and copy names, fields and repeat groups, so look-ups run on these copies. Flags,
 * stamps, descriptor texts and field rules are still asked of the underlying objects, which must
 * therefore outlive the wrappers. Each layer deletes the wrappers it made but not the resources
 * behind them.
 */
#include "document/ResourceForms.h"

#include <cstring>

#include "document/DocumentStatus.h"
#include "document/value/FieldRules.h"
#include "resources/FormDefinition.h"
#include "resources/FormLibrary.h"
#include "resources/RecordParser.h"
#include "resources/ResourceRoot.h"
#include "resources/TypedResource.h"

namespace {

constexpr uint16_t kMainFormTable = 7000;
// The row of a form's descriptor table that names its copy-label field.
constexpr uint16_t kLabelFieldRow = 12;

}  // namespace

DefinitionShape::DefinitionShape(StatusCode* status, FormDefinition* definition) : definition_(definition) {
  if (*status) return;
  definition_->CopyName(name_);
  kind_ = definition_->GetFormKind();
  maxCopies_ = definition_->GetMaxCopies();
  TextString title;
  // A title that cannot be read is no error; title_ is simply left unset.
  if (definition_->GetTitle(title) == kStatusOk) {
    title.TrimRight();
    title_ = title;
  }
  // The raw group and field entries are read between this lock and UnlockTables below.
  StatusCode st = definition_->LockTables(0);
  if (st) {
    *status = st;
    return;
  }
  uint16_t n = definition_->GetFieldCount();
  uint16_t groups = definition_->GetRepeatGroupCount();
  groups_.resize(groups);
  for (uint16_t g = 1; g <= groups; ++g) {
    const uint8_t* raw = definition_->GetRepeatGroup(g);
    // The slot stays in place with its default values, so later groups keep their index.
    if (!raw) continue;
    RepeatGroup& group = groups_[g - 1];
    group.baseChar = static_cast<char>(raw[14]);
  }
  for (uint16_t f = 1; f <= n; ++f) {
    const uint8_t* raw = definition_->GetFieldEntry(f);
    FieldEntry e;
    // A missing entry is still pushed as a default one, because field f must sit at fields_[f -
    // 1].
    if (raw) {
      // The stored name fills 8 bytes with no room for a terminator, so a ninth byte supplies it.
      char text[9];
      std::memcpy(text, raw, 8);
      text[8] = 0;
      e.name.AssignText(text);
      e.code = raw[8];
      e.subKind = raw[9];
      e.flags = resbytes::U32(raw + 10);
      e.part2 = definition_->IsPart2Field(f) != 0;
      // The definition numbers groups from 1 and 0 means none, while FieldEntry::group counts from
      // 0: group 1 is stored as 0.
      uint16_t g = (e.flags & kFieldFlagRepeats) ? definition_->FindRepeatGroup(f) : 0;
      if (g) {
        e.group = static_cast<uint16_t>(g - 1);
        RepeatGroup& group = groups_[g - 1];
        // Each column of the group sets the row count again, so the last one decides. Columns
        // collect 1-based field numbers in ascending order.
        group.rows = static_cast<uint16_t>(definition_->GetRepeatCount(f));
        group.columns.push_back(f);
      }
    }
    fields_.push_back(e);
  }
  definition_->UnlockTables();
  // This comes last because it looks a field name up in this form.
  labelField_ = ReadLabelField();
}

// Returns 0, which is no valid field number, when there is no descriptor table, it does not open,
// or the row is missing or blank.
uint16_t DefinitionShape::ReadLabelField() const {
  if (!definition_->GetDescriptorId()) return 0;
  StringTableResource table(definition_, definition_->GetDescriptorId());
  if (table.Open()) return 0;
  TextString row;
  StatusCode st = table.GetString(kLabelFieldRow, row);
  // Closing before the status is tested covers the failure path as well.
  table.Close();
  if (st) return 0;
  row.TrimRight();
  if (!row.Length()) return 0;
  NameKey name;
  name.AssignText(row.Text());
  return FindField(name);
}

uint32_t DefinitionShape::FormFlags() const { return definition_->GetFlags(); }

const FieldEntry* DefinitionShape::Entry(uint16_t field) const {
  // Field numbers start at 1, so 0 gives null just like a number past the end. Group below takes
  // an index from 0 instead.
  return field >= 1 && field <= fields_.size() ? &fields_[field - 1] : nullptr;
}

const RepeatGroup* DefinitionShape::Group(uint16_t index) const {
  return index < groups_.size() ? &groups_[index] : nullptr;
}

StatusCode DefinitionShape::LockTables() const { return definition_->LockTables(0); }

void DefinitionShape::UnlockTables() const { definition_->UnlockTables(); }

LibraryForms::LibraryForms(StatusCode* status, FormLibrary* library) : library_(library) {
  if (*status) return;
  library_->GetName(name_);
  PtrArray& list = library_->GetMemberList();
  for (uint16_t i = 0; i < list.Count() && !*status; ++i) {
    FormDefinition* def = static_cast<FormDefinition*>(list.At(i));
    // Empty list slots are skipped, so an index for MemberAt need not equal the position in the
    // library's list.
    if (!def) continue;
    DefinitionShape* shape = new DefinitionShape(status, def);
    if (!shape) {
      *status = kStatusNoMemory;
      break;
    }
    // A shape whose constructor set the status is kept too, so the destructor frees it; the loop
    // condition then ends the walk.
    members_.push_back(shape);
  }
}

LibraryForms::~LibraryForms() {
  for (DefinitionShape* s : members_) delete s;
}

uint32_t LibraryForms::LibraryFlags() const { return library_->GetFlags(); }

StatusCode LibraryForms::DescriptorText(uint16_t index, TextString& out) {
  return library_->GetDescriptorText(index, out);
}

StatusCode LibraryForms::ReadTypedResource(uint16_t type, std::vector<uint8_t>& out) {
  out.clear();
  ResourceItem* item = library_->AcquireItem(type);
  if (!item) return kStatusGeneralFailure;
  const uint8_t* data = static_cast<const uint8_t*>(item->Data());
  uint32_t size = item->DataSize();
  // The bytes are copied while the item is held, so the caller's vector does not depend on it
  // after ReleaseItem.
  if (data) out.assign(data, data + size);
  library_->ReleaseItem(item);
  // Null data is a failure, but an item with data and size 0 succeeds with an empty vector.
  return data ? kStatusOk : kStatusGeneralFailure;
}

uint32_t LibraryForms::ResourceStamp() const { return static_cast<uint32_t>(library_->ChangeTime()); }

FormShape* LibraryForms::FindForm(const NameKey& name) {
  for (DefinitionShape* s : members_) {
    if (s->FormName() == name) return s;
  }
  return nullptr;
}

FormShape* LibraryForms::MemberAt(uint16_t index) { return index < members_.size() ? members_[index] : nullptr; }

StatusCode LibraryForms::MainFormName(NameKey& out) {
  StringTableResource table(library_, kMainFormTable);
  StatusCode st = table.Open();
  if (st) return st;
  TextString row;
  // Row 0 of the table names the main form. On an error out is left untouched.
  st = table.GetString(0, row);
  table.Close();
  if (st) return st;
  row.TrimRight();
  out.AssignText(row.Text());
  return kStatusOk;
}

RootForms::RootForms(StatusCode* status, ResourceRoot* root) : root_(root) {
  if (*status) return;
  PtrArray& sets = root_->GetSetList();
  for (uint16_t i = 0; i < sets.Count() && !*status; ++i) {
    ResourceSet* set = static_cast<ResourceSet*>(sets.At(i));
    if (!set) continue;
    FormLibrary* library = root_->FindLibrary(set->NameText());
    // The list can hold sets that are not the form library found under their name. Only a set that
    // the look-up returns as the same object is wrapped.
    if (library != set) continue;
    LibraryForms* forms = new LibraryForms(status, library);
    if (!forms) {
      *status = kStatusNoMemory;
      break;
    }
    // Kept even after a failure, so that the destructor deletes it.
    libraries_.push_back(forms);
  }
}

RootForms::~RootForms() {
  for (LibraryForms* l : libraries_) delete l;
}

FormCatalog* RootForms::FindLibrary(const char* name) {
  for (LibraryForms* l : libraries_) {
    // The match is exact, case included, and the first library with the name wins.
    if (std::strcmp(l->LibraryName().Text(), name) == 0) return l;
  }
  return nullptr;
}

FormCatalog* RootForms::LibraryAt(uint16_t index) {
  return index < libraries_.size() ? libraries_[index] : nullptr;
}

uint32_t RootForms::Stamp() const { return root_->GetStamp(); }

StatusCode DefinitionShape::FieldRuleOf(uint16_t field, FieldRule& out) const {
  // The rule is read from the definition on each call and is not part of the copied entries.
  return ReadFieldRule(*definition_, field, out);
}
