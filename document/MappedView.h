#pragma once
// A mapped view of a return (class code 315): an object of the instance layer
// that stands for positions of other instances. Its position map turns a
// (field number, sub-position) of the view into an instance and a position
// of that instance. It is never attached to the return: components that are
// asked for on it go to the instances its map names.
#include "document/FormInstance.h"
#include "document/LinkedFormDocument.h"

enum : uint16_t { kMappedViewClass = 315 };

class MappedView : public FormInstance {
public:
  // The map is not owned; it must outlive the view.
  MappedView(FormDocument* document, RequestPositionMap* map) : FormInstance(document), map_(map) {}
  uint16_t ClassId() const override { return kMappedViewClass; }
  RequestPositionMap* GetPositionMap() const { return map_; }
  // The instance as a mapped view, or null for any other instance.
  static MappedView* AsMapped(FormInstance* instance) {
    return instance && instance->ClassId() == kMappedViewClass ? static_cast<MappedView*>(instance) : nullptr;
  }

private:
  RequestPositionMap* map_;
};
