#include "commands/FormWindowHandlers.h"

#include "commands/CommandNames.h"

namespace {
const char* Or(const char* name, FormWindowHandler h) { return name ? name : FormWindowHandlerName(h); }
}  // namespace

WindowDataHandlerBase::WindowDataHandlerBase(void* object, void* data, uint32_t value, const char* name)
    : NamedCommandTarget(name), object_(object), data_(data), value_(value) {}

WindowDataHandler::WindowDataHandler(void* object, void* data, uint32_t value, const char* name)
    : WindowDataHandlerBase(object, data, value, Or(name, FormWindowHandler::kConfirmingData)) {}

ConfirmingDataHandler::ConfirmingDataHandler(FormInstance* instance, ReturnFileDocument* document, uint32_t textId)
    : WindowDataHandler(instance, document, textId, FormWindowHandlerName(FormWindowHandler::kConfirmingData)) {}

WindowCommandHandler::WindowCommandHandler(CWnd* window, const char* name)
    : NamedCommandTarget(Or(name, FormWindowHandler::kWindowCommand)), window_(window) {}

WindowValueHandler::WindowValueHandler(CWnd* window, const char* name)
    : NamedCommandTarget(Or(name, FormWindowHandler::kWindowValue)), window_(window) {}

NamedDataHandler::NamedDataHandler(void* data, const char* name)
    : NamedCommandTarget(Or(name, FormWindowHandler::kNamedData)), data_(data) {}

FieldWindowModule::FieldWindowModule(CWnd* window)
    : NamedCommandTarget(FormWindowHandlerName(FormWindowHandler::kFieldWindow)), window_(window) {}

BoundFormModeOneCommand::BoundFormModeOneCommand(CWnd* window, const char* name)
    : NamedCommandTarget(Or(name, FormWindowHandler::kBoundFormModeOne)), window_(window) {}

BoundFormModeTwoCommand::BoundFormModeTwoCommand(CWnd* window, const char* name)
    : NamedCommandTarget(Or(name, FormWindowHandler::kBoundFormModeTwo)), window_(window) {}

EngineWindowHandler::EngineWindowHandler(CWnd* window, FormEngine* engine)
    : NamedCommandTarget(FormWindowHandlerName(FormWindowHandler::kEngineWindow)), window_(window), engine_(engine) {}
