// The component classes of the document layer, registered in one place so
// that every class is linked in and in the chain before the first lookup.
#include "document/DocumentComponent.h"
#include "document/FieldRefList.h"
#include "document/ImportedRows.h"
#include "document/ItemTable.h"
#include "document/LinkSettings.h"
#include "document/NameIndexComponent.h"
#include "document/NavigationState.h"
#include "document/ReferenceComponent.h"
#include "document/ScreenHistory.h"
#include "document/SettingsComponent.h"

void RegisterDocumentComponentClasses() {
  ComponentClassInfo::Register(&FieldRefList::classInfo);
  ComponentClassInfo::Register(&NavigationState::classInfo);
  ComponentClassInfo::Register(&ScreenHistory::classInfo);
  ComponentClassInfo::Register(&SettingsComponent10005::classInfo);
  ComponentClassInfo::Register(&NameIndexComponent::classInfo);
  ComponentClassInfo::Register(&ItemTableComponent::classInfo);
  ComponentClassInfo::Register(&LinkSettings::classInfo);
  ComponentClassInfo::Register(&ImportedRows::classInfo);
  ComponentClassInfo::Register(&SelectionRecord::classInfo);
  ComponentClassInfo::Register(&ReferenceComponent::classInfo);
}
