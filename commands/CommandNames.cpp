#include "commands/CommandNames.h"

const CommandName kDocumentModuleNames[kDocumentModuleCount] = {
    {"LibrarySwitchModule", "LibrarySwitchModule"},
    {"AddFormModule", "AddFormModule"},
    {"ShowFormsModule", "ShowFormsModule"},
    {"GuardedFormInstanceCommand", "GuardedFormInstanceCommand"},
    {"EngineRangeModule", "EngineRangeModule"},
    {"PrintModule", "PrintModule"},
    {"GuardedListCommandModule", "GuardedListCommandModule"},
    {"GuardedTextValueModule", "GuardedTextValueModule"},
    {"NavigationModule", "NavigationModule"},
    {"PositionDialogModule", "PositionDialogModule"},
    {"GuardedReturnToggleModule", "GuardedReturnToggleModule"},
    {"GuardedWindowOwnerModule", "GuardedWindowOwnerModule"},
    {"GuardedOwnerCommandModule", "GuardedOwnerCommandModule"},
    {"ReferenceListModule", "ReferenceListModule"},
    {"FormChooserModule", "FormChooserModule"},
    {"LinkController", "LinkController"},
    {"Row4FormModule", "Row4FormModule"},
    {"FormPartsModule", "FormPartsModule"},
    {"LookupWindowModule", "LookupWindowModule"},
    {"ZoomCommandModule", "ZoomCommandModule"},
};

const CommandName kFormWindowHandlerNames[kFormWindowHandlerCount] = {
    {"ConfirmingDataHandler", "ConfirmingDataHandler"},
    {"WindowCommandHandler", "WindowCommandHandler"},
    {"WindowValueHandler", "WindowValueHandler"},
    {"NamedDataHandler", "NamedDataHandler"},
    {"FieldWindowModule", "FieldWindowModule"},
    {"BoundFormModeOneCommand", "BoundFormModeOneCommand"},
    {"BoundFormModeTwoCommand", "BoundFormModeTwoCommand"},
    {"EngineWindowHandler", "EngineWindowHandler"},
};

const char* DocumentModuleName(DocumentModule module) {
  const size_t k = static_cast<size_t>(module);
  return k < kDocumentModuleCount ? kDocumentModuleNames[k].name : nullptr;
}

const char* FormWindowHandlerName(FormWindowHandler handler) {
  const size_t k = static_cast<size_t>(handler);
  return k < kFormWindowHandlerCount ? kFormWindowHandlerNames[k].name : nullptr;
}
