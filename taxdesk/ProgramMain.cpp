// taxdesk.exe: the program's one application object, its workspace factory
// and service module, and the entry point.
#include <windows.h>

#include "app/AppModules.h"
#include "app/FramePieces.h"
#include "app/ProgramApp.h"
#include "app/ProgramResourceHolder.h"
#include "app/ShellParts.h"
#include "render/ProgramFonts.h"
#include "service/ServiceModule.h"

namespace {

// A document's navigation module as far as the workspace needs it yet: a
// named command target that keeps its document and the factory.
class NavigationModule : public NamedCommandTarget {
 public:
  NavigationModule(StatusCode* status, DocumentObject* document, WorkspaceFactoryBase* factory)
      : NamedCommandTarget("NavigationModule"), document_(document), factory_(factory) {
    *status = 0;
  }
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }
  DocumentObject* Document() const { return document_; }
  WorkspaceFactoryBase* Factory() const { return factory_; }

 private:
  DocumentObject* document_;
  WorkspaceFactoryBase* factory_;
};

class WorkspaceFactory : public WorkspaceFactoryBase {
 public:
  ResourceHolder* CreateResourceHolder() override {
    auto* holder = new ProgramResourceHolder;
    if (holder != nullptr && holder->Initialize() != 0) {
      delete holder;
      return nullptr;
    }
    return holder;
  }
  NamedCommandTarget* CreateNavigationModule(DocumentObject* document) override {
    StatusCode status = 0;
    auto* module = new NavigationModule(&status, document, this);
    if (module != nullptr && status != 0) {
      delete module;
      return nullptr;
    }
    return module;
  }
  CWnd* CreateWorkspaceFramePiece(CWnd*) override { return new CentringFrame(0xFFFF); }
  CWnd* CreateModuleFramePiece(CCmdTarget*) override { return new CaptionFrame(0xFFFF); }
};

ProgramApp theApp;

}  // namespace

NamedCommandTarget* ProgramApp::CreateServiceModule() { return new ProgramServiceModule(20673, 11457); }

StatusCode ProgramApp::CreateWorkspaceFactory() {
  WorkspaceFactoryBase* factory = new WorkspaceFactory;
  if (factory == nullptr) return 3;
  SetWorkspaceFactory(factory);
  return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  // DLLs load only from the program's folder and the system's, whatever
  // folder a document or a dialog makes current.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  SetDllDirectoryA("");
  LoadProgramFonts();
  return AfxWinMain(instance, previous, commandLine, show);
}
