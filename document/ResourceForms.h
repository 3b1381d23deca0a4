#pragma once
// The resource database seen through the document model's form interfaces:
// FormShape over a FormDefinition (its directory and repeat groups copied
// once under the definition's lock, its copy-label field read from row 12
// of its descriptor table), FormCatalog over a FormLibrary (main
// form from row 0 of its string table 7000) and ResourceCatalog over the
// ResourceRoot. The resource objects are not owned and must outlive these.
#include <cstdint>
#include <vector>

#include "document/FormShape.h"

class FormDefinition;
class FormLibrary;
class ResourceRoot;

class DefinitionShape : public FormShape {
public:
  DefinitionShape(StatusCode* status, FormDefinition* definition);
  FormDefinition* Definition() const { return definition_; }

  const NameKey& FormName() const override { return name_; }
  uint16_t FormKind() const override { return kind_; }
  uint16_t MaxCopies() const override { return maxCopies_; }
  uint32_t FormFlags() const override;
  const NameKey& ParentForm() const override { return parent_; }
  const char* Title() const override { return title_.Text(); }
  uint16_t FieldCount() const override { return static_cast<uint16_t>(fields_.size()); }
  const FieldEntry* Entry(uint16_t field) const override;
  uint16_t GroupCount() const override { return static_cast<uint16_t>(groups_.size()); }
  const RepeatGroup* Group(uint16_t index) const override;
  StatusCode LockTables() const override;
  void UnlockTables() const override;
  StatusCode FieldRuleOf(uint16_t field, FieldRule& out) const override;
  // The field named by row 12 of the form's descriptor table; 0 when the
  // row is missing, empty or names no field of the form.
  uint16_t LabelField() const override { return labelField_; }

private:
  uint16_t ReadLabelField() const;

  FormDefinition* definition_;
  NameKey name_, parent_;
  uint16_t kind_ = 0, maxCopies_ = 0;
  uint16_t labelField_ = 0;
  TextString title_;
  std::vector<FieldEntry> fields_;
  std::vector<RepeatGroup> groups_;
};

class LibraryForms : public FormCatalog {
public:
  LibraryForms(StatusCode* status, FormLibrary* library);
  ~LibraryForms() override;
  FormLibrary* Library() const { return library_; }
  const TextString& LibraryName() const override { return name_; }
  uint32_t LibraryFlags() const override;
  FormShape* FindForm(const NameKey& name) override;
  uint16_t MemberCount() const override { return static_cast<uint16_t>(members_.size()); }
  FormShape* MemberAt(uint16_t index) override;
  StatusCode MainFormName(NameKey& out) override;
  StatusCode DescriptorText(uint16_t index, TextString& out) override;
  StatusCode ReadTypedResource(uint16_t type, std::vector<uint8_t>& out) override;
  uint32_t ResourceStamp() const override;

private:
  FormLibrary* library_;
  TextString name_;
  std::vector<DefinitionShape*> members_;
};

class RootForms : public ResourceCatalog {
public:
  RootForms(StatusCode* status, ResourceRoot* root);
  ~RootForms() override;
  ResourceRoot* Root() const { return root_; }
  FormCatalog* FindLibrary(const char* name) override;
  uint16_t LibraryCount() const override { return static_cast<uint16_t>(libraries_.size()); }
  FormCatalog* LibraryAt(uint16_t index) override;
  uint32_t Stamp() const override;

private:
  ResourceRoot* root_;
  std::vector<LibraryForms*> libraries_;
};
