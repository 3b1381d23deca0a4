#pragma once
// The upper document levels. MainDocument keeps the document manager that
// made it. ProgramDocument is the document the application makes for every
// return file: it owns the menu, accelerators and toolbar of menu 30001,
// which the main window installs while the document is active, and the
// document's command modules, made by the program's module maker.
//
// Win32 only.
#include "app/ReturnFileDocument.h"

class MainDocument : public ReturnFileDocument {
 public:
  MainDocument(StatusCode* status, DocumentSet* set) : ReturnFileDocument(status, set) {}
  MainDocument(StatusCode* status, DocumentSet* set, const char* path, bool quiet = false)
      : ReturnFileDocument(status, set, path, quiet) {}

  DocumentManager* GetDocumentManager() override { return manager_; }
  void SetDocumentManager(DocumentManager* manager) { manager_ = manager; }

 private:
  DocumentManager* manager_ = nullptr;
};

class ProgramDocument : public MainDocument {
 public:
  // Adds the document's command modules to its handler list, in their order
  // of precedence; a module that cannot be made is left out.
  using ModuleMaker = void (*)(ProgramDocument* document, HandlerList& handlers);
  // The program's maker (set once at start-up; none: no modules).
  static void SetModuleMaker(ModuleMaker maker);

  ProgramDocument(StatusCode* status, DocumentSet* set);
  ProgramDocument(StatusCode* status, DocumentSet* set, const char* path, bool quiet = false);
  ~ProgramDocument() override;

  // The same set every time.
  CommandBarSet* Activate(int flag) override;
  CommandBarSet& CommandBars() { return commandBars_; }
  void* GetAttachedObject() const { return attached_; }
  void SetAttachedObject(void* object) { attached_ = object; }

  // 0: the program's maker adds the modules.
  StatusCode AttachCommandModules();

 private:
  CommandBarSet commandBars_;
  void* attached_ = nullptr;
};
