#pragma once
// The document's workspace module: the command module that owns the
// document's workspace window and through which every screen is asked for.
// NavigationModule is the one each document carries (module 9, made by the
// application's workspace factory). Here it is what the document's
// attachment asks: its name, its navigation state made when missing, and
// no workspace window yet; its screens come with the workspace.
#include "app/NamedCommandTarget.h"
#include "foundation/Status.h"

class CWnd;
class NavigationContext;
class WorkspaceFactory;

class WorkspaceModule : public NamedCommandTarget {
public:
  // Does nothing more when *status holds an error; else the document's
  // navigation state is made when missing, and its failure (10250 without
  // a document or file, 3 without memory) becomes *status: the caller then
  // deletes the module. Neither the document nor the factory is owned.
  WorkspaceModule(StatusCode* status, NavigationContext* document, WorkspaceFactory* factory, const char* name);
  ~WorkspaceModule() override = default;
  NavigationContext* GetDocument() const { return document_; }
  WorkspaceFactory* GetFactory() const { return factory_; }
  // The workspace window: null before one is made.
  CWnd* GetWorkspaceWindow() const { return workspaceWindow_; }

private:
  NavigationContext* document_;
  WorkspaceFactory* factory_;
  CWnd* workspaceWindow_ = nullptr;
};

class NavigationModule : public WorkspaceModule {
public:
  NavigationModule(StatusCode* status, NavigationContext* document, WorkspaceFactory* factory);
};

class DocumentObject;
// The document's workspace module, found under its name; null when the
// document carries none.
WorkspaceModule* FindWorkspaceModule(DocumentObject* document);
