// The list print screen: the forms of one of the library's lists.
#include "app/PrintCommand.h"
#include "app/SessionEnvironment.h"
#include "commands/CommandNames.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "resources/KeyedTables.h"
#include "resources/ResourceRoot.h"
#include "workspace/PaneController.h"
#include "workspace/screens/FamilyScreens.h"
#include "workspace/screens/ScreenCommandIds.h"
#include "workspace/screens/ScreenPorts.h"

// Finds the resource set under the return's own name, then matches the names in one section of its
// list table against the return's instances. A missing session, return or set, or a table that
// won't open, gives an empty list, which PrintList treats as nothing to print.
std::vector<FormInstance*> CodeScreen10704::ListedForms(int row) {
  std::vector<FormInstance*> forms;
  FormDocument* form = GetController()->GetFormDocument();
  SessionEnvironment* session = SessionEnvironment::Instance();
  ResourceRoot* root = session ? session->GetResourceRoot() : nullptr;
  ResourceSet* set = root && form ? root->FindSet(form->GetName()) : nullptr;
  if (set == nullptr) return forms;
  // Rows 0, 2 and 3: the pair, every form, the statements (sections 1-3).
  uint16_t section = row == 0 ? 1 : row == 2 ? 2 : 3;
  StringPairResource4190 lists(set);
  if (lists.Open() != 0) return forms;
  // The table gives no count, so the first failed read or empty name ends the list. A name listed
  // twice adds its instances twice, and a name without an instance adds nothing.
  for (uint16_t i = 0;; ++i) {
    TextString name;
    if (lists.GetText(section, i, name) != 0 || name.Length() == 0) break;
    // Every copy of the form the return holds, in the return's order.
    const NameKey key(name.Text());
    for (FormInstance* instance : form->GetInstanceList()) {
      if (instance && instance->GetNameKey()->Compare(key) == 0) forms.push_back(instance);
    }
  }
  lists.Close();
  return forms;
}

// Does nothing without the print module, which is looked up first so that the message about an
// empty list appears only where printing is possible.
void CodeScreen10704::PrintList(int row) {
  PrintCommand* print = dynamic_cast<PrintCommand*>(
      FindDocumentModule(GetController(), DocumentModuleName(DocumentModule::kPrint)));
  if (print == nullptr) return;
  std::vector<FormInstance*> forms = ListedForms(row);
  if (forms.empty()) {
    ShowScreenMessage(GetController(), kIdsNothingToPrint, MB_OK);
    return;
  }
  StatusCode status = 0;
  int16_t printed = 0;
  print->PrintItems(&status, &printed, forms, 1);
}

// The rows don't follow the order of the ids: D passes row 3, which reads section 3, and C passes
// row 2, which reads section 2. A result of 1 means the id was recognised, not that anything was
// printed.
int CodeScreen10704::HandleCommand(UINT id) {
  switch (id) {
    case kCmdPrintListA: PrintList(0); return 1;
    case kCmdPrintListD: PrintList(3); return 1;
    case kCmdPrintListC: PrintList(2); return 1;
    default: return 0;
  }
}

