#pragma once
// Obtains a form instance for a definition: the document makes one, its user
// sets it up and asks it once. The shell's maker may add a choice step (a
// variant, a replacement); DocumentInstanceMaker makes the instance directly.
#include <cstdint>

#include "foundation/Status.h"

class FormDocument;
class FormInstance;
class FormShape;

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
};

class DocumentInstanceMaker : public InstanceMaker {
public:
  void SetForm(FormDocument* document, FormShape* definition, FormInstance* parent, uint16_t parentField = 0,
               uint16_t parentSub = 0) override;
  // Attaches the next copy of the form; the attach's failure is the status
  // (520 when the maker was never set up).
  FormInstance* MakeInstance(StatusCode* status) override;

  FormDocument* Document() const { return document_; }
  FormShape* Definition() const { return definition_; }
  FormInstance* Parent() const { return parent_; }
  uint16_t ParentField() const { return parentField_; }

private:
  FormDocument* document_ = nullptr;
  FormShape* definition_ = nullptr;
  FormInstance* parent_ = nullptr;
  uint16_t parentField_ = 0, parentSub_ = 0;
};
