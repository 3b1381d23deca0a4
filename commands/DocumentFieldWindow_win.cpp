#include "commands/DocumentFieldWindow.h"

#include <new>

#include "commands/LinkFieldCells.h"
#include "document/FormInstance.h"

FieldCellFactory* DocumentFieldWindow::CreateFieldCellFactory() {
  return new (std::nothrow) LinkFieldCellFactory(this);
}

FieldGridWindow* FixedFormGridDialog::CreateGridWindow(StatusCode* status) {
  FieldEditOptions options;
  options.horizontalBar = 0;
  return new (std::nothrow) DocumentFieldWindow(status, document_, instance_, FieldGridWindow::kViewDialog, options);
}

int ShowFormInDialog(DocumentObject* document, FormInstance* instance, uint16_t field, uint16_t sub) {
  if (instance == nullptr) return -1;
  if (field != 0) instance->SetPosition(field, sub);
  FixedFormGridDialog dialog(document, instance);
  return dialog.DoModal();
}
