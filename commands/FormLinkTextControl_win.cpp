/*
 * Follows a form link by narrowing the key step by step: the form name is looked up in the active
 * return's library, its parent instance is found if it needs one, and a maker then answers the
 * instance that the document shows. Each step needs the result of the one before, and a failed
 * step returns before anything is shown.
 */
#include "commands/FormLinkTextControl.h"

#include <memory>

#include "app/ReturnFileDocument.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "engine/document/InstanceMaker.h"

IMPLEMENT_DYNAMIC(FormLinkTextControl, ColourTextControl)

FormLinkTextControl::FormLinkTextControl(StatusCode* status, DocumentObject* document)
    : ColourTextControl(TextDisplayControl::Shared(), status, document, 0) {}

void FormLinkTextControl::OnFormLink(const std::string& formKey) {
  auto* document = dynamic_cast<ReturnFileDocument*>(Document());
  FormDocument* active = document != nullptr ? document->GetActiveReturn() : nullptr;
  FormCatalog* library = active != nullptr ? active->GetFormLibrary() : nullptr;
  if (library == nullptr) return;
  const size_t dot = formKey.find('.');
  // With no dot, find gives npos and substr takes the whole key. "F4562.L17" splits into "F4562"
  // and "L17"; "F4562." leaves the field empty, which later means field number 0.
  const std::string form = formKey.substr(0, dot);
  const std::string field = dot == std::string::npos ? std::string() : formKey.substr(dot + 1);
  if (form.empty() || form.size() > 8 || field.size() > 8) return;
  FormShape* definition = library->FindForm(NameKey(form.c_str()));
  if (definition == nullptr) return;
  // A form filed under another hangs under that form's first copy.
  FormInstance* parent = nullptr;
  if (definition->ParentForm() != NameKey()) {
    parent = active->FindFirstOfForm(definition->ParentForm());
    if (parent == nullptr) return;
  }
  std::unique_ptr<InstanceMaker> resolver(document->CreateLinkResolver());
  if (resolver == nullptr) return;
  resolver->SetForm(active, definition, parent);
  // The maker may answer an instance the return already holds. Comparing the list's size before
  // and after tells the cases apart, so following a link to an existing form does not mark the
  // document modified.
  const size_t before = active->GetInstanceList().size();
  StatusCode status = kStatusOk;
  FormInstance* instance = resolver->MakeInstance(&status);
  if (instance == nullptr || status != kStatusOk) return;
  if (active->GetInstanceList().size() != before) document->SetModified(1);
  const uint16_t number = field.empty() ? 0 : definition->FindField(NameKey(field.c_str()));
  document->ShowFormInstance(instance, number, 0);
}
