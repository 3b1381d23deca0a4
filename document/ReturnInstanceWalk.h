#pragma once
// Walks every form instance of a return in list order (form name, copy
// number, parent). The walk holds the instance id of its place, so an
// instance removed or added on the way neither ends nor repeats it.
#include <cstdint>

#include "foundation/NameKey.h"
#include "foundation/Status.h"

class FormDocument;
class FormInstance;

class ReturnInstanceWalk {
public:
  // *status receives 543 without a return.
  ReturnInstanceWalk(StatusCode* status, FormDocument* document);
  virtual ~ReturnInstanceWalk() = default;
  FormInstance* First();
  FormInstance* Next();

private:
  FormDocument* document_;
  FormInstance* Take(uint16_t index);

  // The instance last answered: its place, id and list key.
  uint32_t lastId_ = 0;
  NameKey lastName_;
  uint16_t lastCopy_ = 0;
  uint16_t index_ = 0;
};
