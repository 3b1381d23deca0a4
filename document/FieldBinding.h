#pragma once
// Where an entry page writes: one form instance of a return and a field
// position in it. The page window binds it to show the form at the line
// being answered; the interview engine fills it (Bind) when it describes a
// page.
#include <cstdint>

#include "foundation/RootObject.h"
#include "foundation/TextString.h"

class FormDocument;
class FormInstance;

// What a page links to in the reference window: its title, the key it is
// looked up by and the item type of the key.
struct PageReference {
  TextString title;
  TextString key;
  TextString itemType;
};

class FieldBinding : public RootObject {
 public:
  // 530 without a return.
  FieldBinding(StatusCode* status, FormDocument* document);

  FormDocument* GetDocument() const { return document_; }
  // The bound instance; null while unbound (status left 0). An instance
  // that has left the return since it was bound answers null with 118.
  FormInstance* GetFormInstance(StatusCode* status) const;
  // Moves the position inside the bound instance: 118 while unbound, 213
  // for a field the form does not have.
  StatusCode SetPosition(uint16_t field, uint16_t sub);
  // The field number (118 while unbound) and its sub-position.
  uint16_t GetFieldNumber(StatusCode* status) const;
  uint16_t GetSubPosition() const { return sub_; }
  // Binds the instance (of this return; 118 for null or another return's)
  // at the position; the engine's call.
  StatusCode Bind(FormInstance* instance, uint16_t field, uint16_t sub);
  void Unbind();
  bool IsBound() const { return instanceId_ != 0; }

 private:
  FormDocument* document_ = nullptr;
  uint32_t instanceId_ = 0;  // found again by id, so a deleted instance is noticed
  uint16_t field_ = 0;
  uint16_t sub_ = 0;
};
