// FormPartsModule's replacement of the active form by a variant of its form.
#include <vector>

#include "app/AppBase.h"
#include "app/ReturnFileDocument.h"
#include "commands/DocumentModules.h"
#include "commands/FormCommandIds.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "engine/document/InstanceMaker.h"
#include "framework/Afx.h"
#include "framework/Frame.h"
#include "framework/Wnd.h"
#include "resources/VariantTable.h"
#include "ui/FormBoundWindow.h"

namespace {

// The variants in the program's pick list.
class PickListVariantChooser : public VariantChooser {
public:
  // The picker answers a form but the caller needs its index, so the pick is searched for by
  // pointer. A pick that matches no entry leaves *chosen untouched and counts as a cancelled
  // choice.
  StatusCode Choose(const std::vector<FormShape*>& variants, size_t* chosen) override {
    char title[128] = "";
    ::LoadStringA(AfxGetResourceHandle(), IDS_VARIANT_PICK_TITLE, title, sizeof title);
    // The title stays empty when the string cannot be loaded; null is then passed instead of an
    // empty title.
    FormShape* picked = CurrentFormPicker()->ChooseForm(AfxGetMainWnd(), variants, title[0] != 0 ? title : nullptr);
    for (size_t i = 0; i < variants.size(); ++i) {
      if (variants[i] == picked) {
        *chosen = i;
        return kStatusOk;
      }
    }
    return kStatusChoiceCancelled;
  }
};

void Broadcast(FormInstance* instance) {
  auto* app = dynamic_cast<AppBase*>(AfxGetApp());
  if (app != nullptr) app->BroadcastMessage(kMsgFormInstanceClosing, 0, reinterpret_cast<LPARAM>(instance));
}

// The document's own windows on the instance are closed first, then the rest of the program is
// told. The message carries the bare instance pointer, so this must run while the instance still
// exists.
void CloseWindowsOf(ReturnFileDocument* document, FormInstance* instance) {
  CloseFormWindows(document, instance);
  Broadcast(instance);
}

FormInstance* ActiveInstance(ReturnFileDocument* document) {
  auto* bound = DYNAMIC_DOWNCAST(FormBoundWindow, ActiveFormWindow(document));
  return bound != nullptr ? bound->GetFormInstance() : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(FormPartsModule, CCmdTarget)
  ON_COMMAND(ID_CMD_REPLACE_FORM, OnReplaceForm)
  ON_UPDATE_COMMAND_UI(ID_CMD_REPLACE_FORM, OnUpdateReplaceForm)
END_MESSAGE_MAP()

void FormPartsModule::OnReplaceForm() {
  StatusCode status = kStatusOk;
  ReplaceActiveForm(&status);
}

void FormPartsModule::OnUpdateReplaceForm(CCmdUI* ui) { ui->Enable(CanReplaceActiveForm()); }

int FormPartsModule::CanReplaceActiveForm() const {
  FormInstance* instance = ActiveInstance(document_);
  FormShape* form = instance != nullptr ? instance->GetDefinition() : nullptr;
  return form != nullptr && (form->FormFlags() & kVariantFormFlag) != 0 ? 1 : 0;
}

// The variant is chosen before any window is closed, so a cancelled choice leaves the screen and
// the document as they were. Status 6 means that no form window with an instance is active.
FormInstance* FormPartsModule::ReplaceActiveForm(StatusCode* status) {
  *status = kStatusOk;
  FormInstance* old = ActiveInstance(document_);
  if (old == nullptr) {
    *status = 6;
    return nullptr;
  }
  PickListVariantChooser chooser;
  DocumentInstanceMaker maker;
  maker.SetReplacement(old);
  maker.SetChooser(&chooser);
  *status = maker.ChooseVariant();
  if (*status != kStatusOk) return nullptr;
  // The child list is copied, so the loop does not depend on the instance's own list while windows
  // close. Children are handled last to first, and the old instance after them.
  const std::vector<FormInstance*> children = old->GetChildList();
  for (auto it = children.rbegin(); it != children.rend(); ++it) CloseWindowsOf(document_, *it);
  CloseWindowsOf(document_, old);
  // Replacement happens here, after the windows bound to the old instance have been closed.
  FormInstance* made = maker.MakeInstance(status);
  if (made == nullptr || *status != kStatusOk) {
    // The old instance is kept on a failure: it is shown again.
    if (made == nullptr) document_->ShowFormInstance(old, 0, 0);
    return made;
  }
  document_->SetModified(1);
  *status = document_->ShowFormInstance(made, 0, 0);
  return made;
}
