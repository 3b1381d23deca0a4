// The component classes of the document layer, registered in one place so
// that every class is linked in and in the chain before the first lookup.
#include "document/DocumentComponent.h"
#include "document/ScreenHistory.h"

void RegisterDocumentComponentClasses() {
  ComponentClassInfo::Register(&ScreenHistory::classInfo);
}
