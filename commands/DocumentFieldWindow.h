#pragma once
// Win32 only. The return's form views in a dialog: DocumentFieldWindow is
// the dialog's form view whose cells know the values the accounting link
// brought in (LinkFieldCellFactory), and FixedFormGridDialog runs a form of
// kind 8, such as a statement, in the form-grid dialog (template 10003) on
// such a view, so that an imported statement row asks before it is typed
// over as a line of a form window does.
#include <cstdint>

#include "fields/FieldGridWindow.h"
#include "fields/FormGridDialog.h"
#include "foundation/Status.h"

class CWnd;
class DocumentObject;
class FormInstance;

class DocumentFieldWindow : public FieldGridWindow {
 public:
  DocumentFieldWindow(StatusCode* status, DocumentObject* document, FormInstance* instance,
                      int32_t viewId = kViewDialog, const FieldEditOptions& options = FieldEditOptions())
      : FieldGridWindow(status, document, instance, viewId, options) {}
  FieldCellFactory* CreateFieldCellFactory() override;
};

class FixedFormGridDialog : public FormGridDialog {
 public:
  FixedFormGridDialog(DocumentObject* document, FormInstance* instance) : FormGridDialog(document, instance) {}
  // The base's view, as a DocumentFieldWindow.
  FieldGridWindow* CreateGridWindow(StatusCode* status) override;
};

// Runs the form of kind 8 in its FixedFormGridDialog, opened at the
// position (field 0: where the instance stands); the dialog's result
// (IDOK, IDCANCEL; -1 without an instance or the template). The instance
// may be gone when this returns IDCANCEL (FormGridDialog).
int ShowFormInDialog(DocumentObject* document, FormInstance* instance, uint16_t field = 0, uint16_t sub = 0);
