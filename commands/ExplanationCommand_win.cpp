/*
 * Opens the element list on the current field of the active return. The catalog is created on
 * first use and then kept, and it is given the active return before each display. The menu update
 * also keeps the catalog on the active return, even when the command is never chosen.
 */
#include "commands/ExplanationCommand.h"

#include "app/AppBase.h"
#include "app/AppShell.h"
#include "app/ReturnFileDocument.h"
#include "commands/ElementListDialog.h"
#include "document/FormDocument.h"
#include "framework/App.h"
#include "framework/CmdTarget.h"

BEGIN_MESSAGE_MAP(ExplanationCommand, CCmdTarget)
  ON_COMMAND(kCmdExplainLine, OnExplainLine)
  ON_UPDATE_COMMAND_UI(kCmdExplainLine, OnUpdateExplainLine)
END_MESSAGE_MAP()

ExplanationCommand::ExplanationCommand() : NamedCommandTarget("ExplanationCommand") {}

// An open list built on this catalog must close first, because the catalog is freed when this
// destructor ends.
ExplanationCommand::~ExplanationCommand() {
  ElementListDialog* open = ElementListDialog::Current();
  if (open != nullptr && catalog_ != nullptr && open->GetCatalog() == catalog_.get()) {
    ElementListDialog::CloseOpen();
  }
}

// The folder is read once, when the object is made. Null means that memory ran out, and the next
// call tries again.
FileCatalog* ExplanationCommand::Catalog() {
  if (catalog_ == nullptr) {
    catalog_.reset(new (std::nothrow) FileCatalog);
    if (catalog_ != nullptr) {
      CString folder = AppBase::GetProgramFolder();
      catalog_->LoadFolder(static_cast<const char*>(folder));
    }
  }
  return catalog_.get();
}

// Each step may give null, so any other kind of document simply means no return.
FormDocument* ExplanationCommand::ActiveReturn() {
  auto* shell = dynamic_cast<AppShell*>(AfxGetApp());
  DocumentObject* document = shell != nullptr ? shell->GetCurrentDocument() : nullptr;
  auto* returns = dynamic_cast<ReturnFileDocument*>(document);
  return returns != nullptr ? returns->GetActiveReturn() : nullptr;
}

void ExplanationCommand::OnExplainLine() {
  FormDocument* forms = ActiveReturn();
  FileCatalog* catalog = Catalog();
  if (forms == nullptr || catalog == nullptr) return;
  catalog->SetReturn(forms);
  catalog->ShowForCurrentField();
}

void ExplanationCommand::OnUpdateExplainLine(CCmdUI* ui) {
  FormDocument* forms = ActiveReturn();
  // The open element list goes with the return it shows.
  if (catalog_ != nullptr && catalog_->GetReturn() != forms) catalog_->SetReturn(forms);
  ui->Enable(forms != nullptr && forms->GetCurrentInstance() != nullptr);
}
