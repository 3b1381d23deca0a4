#include "app/ProgramDocument.h"

#include "app/ShellIds.h"

namespace {

ProgramDocument::ModuleMaker g_moduleMaker = nullptr;

}  // namespace

void ProgramDocument::SetModuleMaker(ModuleMaker maker) { g_moduleMaker = maker; }

ProgramDocument::ProgramDocument(StatusCode* status, DocumentSet* set)
    : MainDocument(status, set), commandBars_(IDR_DOCUMENT_MENU) {
  if (*status == 0) *status = AttachCommandModules();
}

ProgramDocument::ProgramDocument(StatusCode* status, DocumentSet* set, const char* path, bool quiet)
    : MainDocument(status, set, path, quiet), commandBars_(IDR_DOCUMENT_MENU) {
  if (*status == 0) *status = AttachCommandModules();
}

ProgramDocument::~ProgramDocument() {
  CloseWindows();
  Handlers().Remove(nullptr);
}

CommandBarSet* ProgramDocument::Activate(int flag) {
  MainDocument::Activate(flag);
  return &commandBars_;
}

StatusCode ProgramDocument::AttachCommandModules() {
  if (g_moduleMaker != nullptr) g_moduleMaker(this, Handlers());
  return 0;
}
