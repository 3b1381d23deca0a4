#include "document/FormShape.h"

#include <cstring>

#include "document/value/FieldRules.h"
#include "resources/ResourceStatus.h"

const char* const kNoMainFormName = "NOMAIN";

uint16_t FormShape::FindField(const NameKey& name) const {
  uint16_t n = FieldCount();
  for (uint16_t f = 1; f <= n; ++f) {
    const FieldEntry* e = Entry(f);
    if (e && e->name == name) return f;
  }
  return 0;
}

uint16_t FormShape::RepeatCount(uint16_t field) const {
  const FieldEntry* e = Entry(field);
  if (!e || e->group == kNoGroup) return 1;
  const RepeatGroup* g = Group(e->group);
  return g ? g->rows : 1;
}

bool FormCatalog::NeedsDocumentFile() {
  uint16_t n = MemberCount();
  for (uint16_t i = 0; i < n; ++i) {
    FormShape* f = MemberAt(i);
    if (f && f->InDocumentFile()) return true;
  }
  return false;
}

MemoryForm::MemoryForm(const char* name, uint16_t kind, uint16_t maxCopies, uint32_t flags)
    : name_(name), kind_(kind), maxCopies_(maxCopies), flags_(flags) {}

uint16_t MemoryForm::AddField(const char* name, uint8_t code, uint32_t flags, uint8_t subKind) {
  FieldEntry e;
  e.name.AssignText(name);
  e.code = code;
  e.subKind = subKind;
  e.flags = flags;
  fields_.push_back(e);
  return static_cast<uint16_t>(fields_.size());
}

uint16_t MemoryForm::AddGroup(uint16_t rows, const std::vector<const char*>& columnNames, uint8_t code,
                              char base) {
  RepeatGroup g;
  g.rows = rows;
  g.baseChar = base;
  uint16_t index = static_cast<uint16_t>(groups_.size());
  for (const char* n : columnNames) {
    uint16_t f = AddField(n, code, kEntryInGroup);
    fields_[f - 1].group = index;
    g.columns.push_back(f);
  }
  groups_.push_back(g);
  return index;
}

const FieldEntry* MemoryForm::Entry(uint16_t field) const {
  if (field == 0 || field > fields_.size()) return nullptr;
  return &fields_[field - 1];
}

const RepeatGroup* MemoryForm::Group(uint16_t index) const {
  return index < groups_.size() ? &groups_[index] : nullptr;
}

MemoryLibrary::MemoryLibrary(const char* name, const char* mainForm, uint32_t flags)
    : main_(mainForm), flags_(flags) {
  StatusCode st = name_.AssignText(name);
  (void)st;
}

MemoryLibrary::~MemoryLibrary() {
  for (MemoryForm* f : forms_) delete f;
}

MemoryForm* MemoryLibrary::Add(MemoryForm* form) {
  forms_.push_back(form);
  return form;
}

FormShape* MemoryLibrary::FindForm(const NameKey& name) {
  for (MemoryForm* f : forms_) {
    if (f->FormName() == name) return f;
  }
  return nullptr;
}

FormShape* MemoryLibrary::MemberAt(uint16_t index) {
  return index < forms_.size() ? forms_[index] : nullptr;
}

MemoryCatalog::~MemoryCatalog() {
  for (MemoryLibrary* l : libraries_) delete l;
}

MemoryLibrary* MemoryCatalog::Add(MemoryLibrary* library) {
  libraries_.push_back(library);
  return library;
}

FormCatalog* MemoryCatalog::FindLibrary(const char* name) {
  for (MemoryLibrary* l : libraries_) {
    if (std::strcmp(l->LibraryName().Text(), name) == 0) return l;
  }
  return nullptr;
}

FormCatalog* MemoryCatalog::LibraryAt(uint16_t index) {
  return index < libraries_.size() ? libraries_[index] : nullptr;
}

StatusCode FormShape::FieldRuleOf(uint16_t, FieldRule& out) const {
  out = FieldRule();
  return kStatusResNoText;
}

void MemoryForm::SetRule(uint16_t field, uint8_t flags, const char* lower, const char* upper) {
  rules_.push_back({field, flags, lower, upper});
}

StatusCode MemoryForm::FieldRuleOf(uint16_t field, FieldRule& out) const {
  out = FieldRule();
  for (const Rule& r : rules_) {
    if (r.field != field) continue;
    out.flags = r.flags;
    StatusCode st = out.lower.AssignText(r.lower);
    if (!st) st = out.upper.AssignText(r.upper);
    return st;
  }
  return kStatusResNoText;
}

void MemoryLibrary::SetTypedResource(uint16_t type, const std::vector<uint8_t>& bytes) {
  ++resourceStamp_;
  for (auto& r : resources_) {
    if (r.first == type) {
      r.second = bytes;
      return;
    }
  }
  resources_.emplace_back(type, bytes);
}

StatusCode MemoryLibrary::ReadTypedResource(uint16_t type, std::vector<uint8_t>& out) {
  for (const auto& r : resources_) {
    if (r.first == type) {
      out = r.second;
      return kStatusOk;
    }
  }
  out.clear();
  return kStatusGeneralFailure;
}
