#include "commands/NavigationModule.h"

#include "commands/CommandNames.h"
#include "app/DocumentObject.h"
#include "document/NavigationState.h"

WorkspaceModule::WorkspaceModule(StatusCode* status, NavigationContext* document, WorkspaceFactory* factory,
                                 const char* name)
    : NamedCommandTarget(name), document_(document), factory_(factory) {
  if (*status) return;
  NavigationState::GetOrCreate(*status, document);
}

NavigationModule::NavigationModule(StatusCode* status, NavigationContext* document, WorkspaceFactory* factory)
    : WorkspaceModule(status, document, factory, DocumentModuleName(DocumentModule::kNavigation)) {}

WorkspaceModule* FindWorkspaceModule(DocumentObject* document) {
  if (document == nullptr) return nullptr;
  return dynamic_cast<WorkspaceModule*>(document->Handlers().Find(DocumentModuleName(DocumentModule::kNavigation)));
}
