#pragma once
// The return's saved references (document component 10070). The list is
// read from the component's bytes on first use and written back after every
// change, so saving the document stores it. A stored list that does not read
// whole keeps what was read, answers its status, and is not written back
// until the preparer changes the list.
#include <cstdint>

#include "reference/ReferenceList.h"

class FormDocument;

class SavedReferences {
public:
  explicit SavedReferences(FormDocument* document) : document_(document) {}

  // The list, read on first use; status: the read's (0, 502, 503 or 3), or
  // 10250 without a return.
  NamedReferenceList* GetList(StatusCode& status);
  StatusCode GetReadStatus() const { return readStatus_; }

  uint16_t GetCount();
  NamedReference* GetAtStatus(StatusCode& status, uint16_t index);
  // Takes the reference; the list is written back.
  StatusCode Add(NamedReference* reference);
  // Removes and deletes the entry; the list is written back.
  StatusCode RemoveAt(uint16_t index);
  // After a change made through GetList: writes the list into the component.
  StatusCode Changed();

private:
  FormDocument* document_;
  NamedReferenceList list_;
  bool loaded_ = false;
  StatusCode readStatus_ = kStatusOk;
};
