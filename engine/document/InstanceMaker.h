#pragma once
// Obtains a form instance for a definition: the document makes one, its user
// sets it up and asks it once. The shell's maker may add a choice step (a
// variant, a replacement); DocumentInstanceMaker makes the instance directly.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Status.h"

class FormDocument;
class FormInstance;
class FormShape;

constexpr StatusCode kStatusChoiceCancelled = 25001;

// Offers the forms a form can be replaced by and answers the one chosen
// (its index), or 25001 when the user cancels.
class VariantChooser {
public:
  virtual ~VariantChooser() = default;
  virtual StatusCode Choose(const std::vector<FormShape*>& variants, size_t* chosen) = 0;
};

class InstanceMaker {
public:
  virtual ~InstanceMaker() = default;
  // A new instance of `definition` in `document`, under `parent` (null: top
  // level); a statement is attached to (parentField, parentSub) of its parent.
  virtual void SetForm(FormDocument* document, FormShape* definition, FormInstance* parent,
                       uint16_t parentField = 0, uint16_t parentSub = 0) = 0;
  // The instance obtained, or null with the status (25001 when the user
  // cancels a choice step).
  virtual FormInstance* MakeInstance(StatusCode* status) = 0;
  // Sets the maker to replace `instance` by a variant of its form.
  virtual void SetReplacement(FormInstance* instance) { (void)instance; }
  // The choice step alone: 0, or 25001 when the user cancels.
  virtual StatusCode ChooseVariant() { return kStatusOk; }
};

class DocumentInstanceMaker : public InstanceMaker {
public:
  void SetForm(FormDocument* document, FormShape* definition, FormInstance* parent, uint16_t parentField = 0,
               uint16_t parentSub = 0) override;
  // Attaches the next copy of the form; the attach's failure is the status
  // (520 when the maker was never set up).
  FormInstance* MakeInstance(StatusCode* status) override;

  // Replacement: the variants are the forms of the instance's library that
  // its form's row of the library's variants table names (1420). The
  // chooser picks one, even of one (none set: the first); the new
  // instance takes the entered values of the fields of the same name and
  // type, then the old instance is removed. A failure before the removal
  // removes the new instance and leaves the old one as it was.
  void SetReplacement(FormInstance* instance) override;
  void SetChooser(VariantChooser* chooser) { chooser_ = chooser; }
  StatusCode ChooseVariant() override;
  // The forms offered for the replaced instance (status 10250 without one).
  StatusCode Variants(std::vector<FormShape*>& out) const;
  FormInstance* Replaced() const { return replaced_; }

  FormDocument* Document() const { return document_; }
  FormShape* Definition() const { return definition_; }
  FormInstance* Parent() const { return parent_; }
  uint16_t ParentField() const { return parentField_; }

private:
  FormDocument* document_ = nullptr;
  FormShape* definition_ = nullptr;
  FormInstance* parent_ = nullptr;
  uint16_t parentField_ = 0, parentSub_ = 0;
  FormInstance* replaced_ = nullptr;
  VariantChooser* chooser_ = nullptr;
  bool chosen_ = false;
};
