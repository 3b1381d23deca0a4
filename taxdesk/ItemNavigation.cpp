// The item list's way to the current document's workspace: its module goes
// to a row's screen, and maps a screen left to its navigation bit.
#include "commands/NavigationModule.h"
#include "workspace/ItemActions.h"
#include "workspace/PaneController.h"
#include "workspace/WorkspaceWindow.h"

namespace {

class ProgramItemNavigator : public ItemNavigator {
 public:
  ProgramItemNavigator() { SetItemNavigator(this); }
  StatusCode GoToScreen(uint16_t code, const char* name, int show, uint16_t g, uint32_t h) override {
    WorkspaceModule* module = FindWorkspaceModule();
    if (module == nullptr) return kStatusItemTable;
    return module->GoToScreen(code, name, show, nullptr, 0, 0, g, h);
  }
  // The page controllers come with the interview pages; until one is shown
  // a page row goes through its screen.
  bool GoToShownEntry(uint16_t, uint16_t) override { return false; }
  PaneController* GetShownController() override {
    WorkspaceModule* module = FindWorkspaceModule();
    WorkspaceWindow* window = module != nullptr ? module->GetWorkspaceWindow() : nullptr;
    return window != nullptr ? window->GetPaneController() : nullptr;
  }
};

ProgramItemNavigator theItemNavigator;

class ModuleScreenBits : public ScreenBitMap {
 public:
  ModuleScreenBits() { SetScreenBitMap(this); }
  bool MapCodeToBit(uint16_t code, int* bit, uint16_t* value) override {
    WorkspaceModule* module = FindWorkspaceModule();
    return module != nullptr && module->MapCodeToBit(code, bit, value) != 0;
  }
};

ModuleScreenBits theScreenBits;

}  // namespace
