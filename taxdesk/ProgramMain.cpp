// taxdesk.exe: the program's one application object, its workspace factory
// and resource holder, and the entry point.
#include <windows.h>

#include "app/ProgramApp.h"
#include "app/ShellParts.h"
#include "render/ProgramFonts.h"

namespace {

// The program's resource holder: the resource library beside the program.
class ProgramResourceHolder : public ResourceHolder {};

class ProgramWorkspaceFactory : public WorkspaceFactoryBase {
 public:
  ResourceHolder* CreateResourceHolder() override {
    auto* holder = new ProgramResourceHolder;
    if (holder != nullptr && holder->Load() != 0) {
      delete holder;
      return nullptr;
    }
    return holder;
  }
};

ProgramApp theApp;

}  // namespace

StatusCode ProgramApp::CreateWorkspaceFactory() {
  WorkspaceFactoryBase* factory = new ProgramWorkspaceFactory;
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
