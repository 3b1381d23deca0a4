#include "commands/DocumentModules.h"

#include "app/ReturnFileDocument.h"
#include "commands/CommandNames.h"
#include "framework/Wnd.h"

namespace {
const char* NameOf(DocumentModule m) { return DocumentModuleName(m); }
}  // namespace

AddFormModule::AddFormModule(ReturnFileDocument* document, FormEngine* engine)
    : NamedCommandTarget(NameOf(DocumentModule::kAddForm)), document_(document), engine_(engine) {}

ShowFormsModule::ShowFormsModule(ReturnFileDocument* document, uint32_t value)
    : NamedCommandTarget(NameOf(DocumentModule::kShowForms)), document_(document), value_(value) {}

FormInstanceCommand::FormInstanceCommand(ReturnFileDocument* document, const char* name)
    : NamedCommandTarget(name ? name : NameOf(DocumentModule::kGuardedFormInstance)), document_(document) {}

GuardedFormInstanceCommand::GuardedFormInstanceCommand(ReturnFileDocument* document)
    : FormInstanceCommand(document, NameOf(DocumentModule::kGuardedFormInstance)) {}

EngineRangeModule::EngineRangeModule() : NamedCommandTarget(NameOf(DocumentModule::kEngineRange)) {}

PrintModule::PrintModule(FirstModuleStrategy* companion, ReturnFileDocument* document)
    : ReturnPrintCommand(NameOf(DocumentModule::kPrint), document), companion_(companion), document_(document) {}

PrintModule::~PrintModule() { delete companion_; }

ListCommandModule::ListCommandModule(ReturnFileDocument* document, const char* name)
    : NamedCommandTarget(name), document_(document), list_(true, 0, 1) {}

GuardedListCommandModule::GuardedListCommandModule(ReturnFileDocument* document)
    : ListCommandModule(document, NameOf(DocumentModule::kGuardedListCommand)) {}

GuardedTextValueModule::GuardedTextValueModule() : NamedCommandTarget(NameOf(DocumentModule::kGuardedTextValue)) {}

PositionDialogModule::PositionDialogModule(ReturnFileDocument* document, uint32_t value)
    : NamedCommandTarget(NameOf(DocumentModule::kPositionDialog)), document_(document), value_(value) {}

ReturnToggleModule::ReturnToggleModule(ReturnFileDocument* document, const char* name)
    : NamedCommandTarget(name), document_(document) {}

GuardedReturnToggleModule::GuardedReturnToggleModule(ReturnFileDocument* document)
    : ReturnToggleModule(document, NameOf(DocumentModule::kGuardedReturnToggle)) {}

WindowOwnerModule::WindowOwnerModule(ReturnFileDocument* document, const char* name)
    : NamedCommandTarget(name), document_(document) {}

WindowOwnerModule::~WindowOwnerModule() { delete window_; }

GuardedWindowOwnerModule::GuardedWindowOwnerModule(ReturnFileDocument* document)
    : WindowOwnerModule(document, NameOf(DocumentModule::kGuardedWindowOwner)) {}

OwnerCommandModule::OwnerCommandModule(SecondModuleStrategy* companion, ReturnFileDocument* document, const char* name)
    : NamedCommandTarget(name), document_(document), companion_(companion) {}

OwnerCommandModule::~OwnerCommandModule() { delete companion_; }

GuardedOwnerCommandModule::GuardedOwnerCommandModule(SecondModuleStrategy* companion, ReturnFileDocument* document)
    : OwnerCommandModule(companion, document, NameOf(DocumentModule::kGuardedOwnerCommand)) {}

ReferenceListModule::ReferenceListModule(ReturnFileDocument* document)
    : NamedCommandTarget(NameOf(DocumentModule::kReferenceList)), document_(document) {}

FormChooserModule::FormChooserModule(ReturnFileDocument* document)
    : NamedCommandTarget(NameOf(DocumentModule::kFormChooser)), document_(document) {}

Row4FormModule::Row4FormModule(ReturnFileDocument* document)
    : NamedCommandTarget(NameOf(DocumentModule::kRow4Form)), document_(document) {}

FormPartsModule::FormPartsModule(ReturnFileDocument* document)
    : NamedCommandTarget(NameOf(DocumentModule::kFormParts)), document_(document) {}

LookupWindowModule::LookupWindowModule(ReturnFileDocument* document)
    : NamedCommandTarget(NameOf(DocumentModule::kLookupWindow)), document_(document) {}

ZoomCommandModule::ZoomCommandModule(ReturnFileDocument* document, const char* name)
    : NamedCommandTarget(name ? name : NameOf(DocumentModule::kZoomCommand)), document_(document) {}
