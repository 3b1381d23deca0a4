#pragma once
// What the family screens ask of the document's command modules. Each
// module is found in the document's handler list by its fixed name and
// used through the interface below; a module that is missing, or that does
// not offer the interface, leaves the handler doing nothing.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/CarryOverModule.h"
#include "foundation/Status.h"
#include "workspace/ScreenCodes.h"

class DocumentObject;
class FormDocument;
class NamedHandler;
class PaneController;
class WorkspaceWindow;

// The fixed names of the modules the screens look up.
namespace screen_modules {
extern const char kSavedLists[];
extern const char kService[];
extern const char kOutsideLink[];
extern const char kCarryOver[];
extern const char kCarryOverFile[];
extern const char kCarryOverChoose[];
extern const char kReferenceList[];
}  // namespace screen_modules

// Moves the document to the return of a library.
class LibrarySwitchPort {
 public:
  virtual ~LibrarySwitchPort() = default;
  virtual StatusCode SwitchTo(const char* library, int show, int flag) = 0;
};

// The libraries saved for a library name.
class SavedListPort {
 public:
  virtual ~SavedListPort() = default;
  virtual void ReadEntries(const char* library, std::vector<std::string>& out) = 0;
};

// Runs one of the program's services (a text id and a value).
class ServicePort {
 public:
  virtual ~ServicePort() = default;
  virtual void RunService(uint16_t text, uint16_t value) = 0;
};

// A step run by a module (non-zero when it completed): StepModulePort.

// The accounting-data link as the link screens ask it.
class LinkPort {
 public:
  virtual ~LinkPort() = default;
  virtual int CanLinkPersonalFinance() = 0;
  virtual int CanLinkAccounting() = 0;
  virtual uint16_t PersonalFinanceVersion() = 0;
  virtual int IsLinkedToPersonalFinance() = 0;
  virtual int IsLinkedToAccounting() = 0;
  virtual StatusCode RunImport(int kind, int interactive) = 0;
};

// The document's module under the name, or null. The carry-over modules
// are made and added to a return document the first time they are asked for.
NamedHandler* FindDocumentModule(DocumentObject* document, const char* name);
NamedHandler* FindDocumentModule(PaneController* controller, const char* name);

template <class Port>
Port* FindPort(PaneController* controller, const char* name) {
  return dynamic_cast<Port*>(FindDocumentModule(controller, name));
}

// The document's saved-list lookup: a module under its own name, else the
// library switch module's; null without either.
SavedListPort* FindSavedLists(PaneController* controller);

// The document's link: a module under the link controller's name that
// offers LinkPort, or the link controller itself; null without either.
// The answer lives as long as the document's module.
LinkPort* FindLinkPort(DocumentObject* document);

// The active return's library flag (a missing return has none).
int ActiveLibraryHasFlag(PaneController* controller, uint32_t flag);
// The active return's library name ("" without one).
std::string ActiveLibraryName(PaneController* controller);
// The library name the switch module resolves the active return to; ok is
// 0 without the module.
std::string ResolvedLibraryName(PaneController* controller, int* ok);

// Asks the workspace to go to the code (with a library name, or none): the
// request is posted to the window, so the screen that asks is left only
// after its handler has returned.
void RequestScreen(PaneController* controller, ScreenCode code, const char* library = nullptr);
// Requests the code for the document, switches to the library and clears
// the request: nothing without the switch module.
void SwitchLibrary(PaneController* controller, ScreenCode code, const char* library);
// The program's message box (the test hook answers it).
int ShowScreenMessage(PaneController* controller, uint16_t text, UINT style, const char* extra = nullptr);
// The form-work engine's hand-on test: the return's review lists no error
// (no engine or no return: 0).
int ReturnHasNoReviewErrors(FormDocument* form);
// Leaves the workspace for the return's form view (posted).
void LeaveWorkspace(PaneController* controller);
// Tells the workspace's item panel of a step (none is shown yet).
inline void NotifyItemPanel(PaneController*, unsigned) {}
// A value carried from another return: state 4 under the carried mark (an
// import's state 4 is not).
struct FieldObject;
bool IsCarried(const FieldObject& slot);
// The number of the active return's instances holding carried values; 0
// without a return.
int CarriedValueCount(WorkspaceWindow* window);
class FormInstance;
// The instance's fields holding carried values.
int CarriedFieldCount(const FormInstance* instance);
// Clears the instance's carried values; the number cleared.
int ReleaseCarried(FormInstance* instance);
