#pragma once
// The fixed name texts of the document's command modules and of a form
// window's handlers. A handler list finds a module by the sum of its name's
// characters, so no two names a list may hold can sum alike; the names'
// test checks every pair. Portable: the table builds natively too.
#include <cstddef>

// A document's twenty modules in the order ProgramDocument attaches them,
// which is their order of precedence for commands.
enum class DocumentModule {
  kLibrarySwitch,
  kAddForm,
  kShowForms,
  kGuardedFormInstance,
  kEngineRange,
  kPrint,
  kGuardedListCommand,
  kGuardedTextValue,
  kNavigation,
  kPositionDialog,
  kGuardedReturnToggle,
  kGuardedWindowOwner,
  kGuardedOwnerCommand,
  kReferenceList,
  kFormChooser,
  kLinkController,
  kRow4Form,
  kFormParts,
  kLookupWindow,
  kZoomCommand,
};
constexpr size_t kDocumentModuleCount = 20;

// A form window's eight handlers in the order they are attached.
enum class FormWindowHandler {
  kConfirmingData,
  kWindowCommand,
  kWindowValue,
  kNamedData,
  kFieldWindow,
  kBoundFormModeOne,
  kBoundFormModeTwo,
  kEngineWindow,
};
constexpr size_t kFormWindowHandlerCount = 8;

struct CommandName {
  const char* className;  // the class the name belongs to
  const char* name;       // its fixed name text
};

// The tables, in attachment order.
extern const CommandName kDocumentModuleNames[kDocumentModuleCount];
extern const CommandName kFormWindowHandlerNames[kFormWindowHandlerCount];

const char* DocumentModuleName(DocumentModule module);
const char* FormWindowHandlerName(FormWindowHandler handler);
