/*
 * Opens the detail form that stands behind a form line when the statement command arrives.
 * OnCmdMsg takes the line from GetContext and hands it to ApplyToField, which gets the detail form
 * through RequestDetail, shows it through ShowFormGrid and then checks whether it is still in the
 * document. The bound variant reads the line from its edit window at each call, so it follows
 * whatever field that window holds. For an imported line it also asks, after the form was shown,
 * whether to reload the amounts.
 */
#include "pages/LinkedValueCommand.h"

#include <string>

#include "app/AppBase.h"
#include "app/SessionEnvironment.h"
#include "commands/DocumentFieldWindow.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/value/FieldRules.h"
#include "engine/document/ReturnEngine.h"
#include "framework/Afx.h"
#include "pages/EntryWindows.h"
#include "render/ResourceString.h"
#include "ui/MessageBox.h"

namespace {

enum : UINT { kCommandStatementId = 10011 };

// Copies the text out, because the ResourceString ends with this call; a null text becomes an
// empty string.
std::string StringText(uint16_t id) {
  ResourceString text(id);
  return text.Text() != nullptr ? text.Text() : "";
}

}  // namespace

FormInstance* LinkedValueCommand::RequestDetail(StatusCode* status, FormInstance* instance, uint16_t field,
                                                uint16_t sub, uint16_t* targetField, uint16_t* targetSub) {
  SessionEnvironment* environment = SessionEnvironment::Instance();
  DocumentEngineHost* host = environment != nullptr ? environment->GetSessionEngine().GetHost() : nullptr;
  // Without a session host or an instance no engine can be made, so the caller gets null and
  // status 4.
  if (host == nullptr || instance == nullptr) {
    *status = 4;
    return nullptr;
  }
  ReturnEngine engine(host, instance->GetDocument());
  FormInstance* detail = nullptr;
  int changed = 0;
  *status = engine.DetailRequest(instance, field, 1, sub, &detail, targetField, targetSub, &changed);
  return detail;
}

void LinkedValueCommand::ShowFormGrid(StatusCode* status, DocumentObject* document, FormInstance* detail,
                                      uint16_t field, uint16_t sub) {
  *status = ShowFormInDialog(document, detail, field, sub) < 0 ? 4 : kStatusOk;
}

// The base takes no notice of the link flags; the bound override needs them after this has run.
// The answer tells whether the detail form exists afterwards, not whether the dialog succeeded.
int LinkedValueCommand::ApplyToField(uint32_t, DocumentObject* document, FormInstance* instance, uint16_t field,
                                     uint16_t sub) {
  if (instance == nullptr || field == 0) return 0;
  StatusCode status = kStatusOk;
  // 0xFFFF marks a target field the engine did not set; it is passed to the dialog as 0, while a
  // target of 12 goes through as 12.
  uint16_t targetField = 0xFFFF, targetSub = 0;
  FormInstance* detail = RequestDetail(&status, instance, field, sub, &targetField, &targetSub);
  if (detail == nullptr) return 0;
  // The id is read before the dialog opens, since the form may be gone when it closes. The search
  // below therefore compares ids and does not touch the detail pointer again.
  const uint32_t id = detail->GetInstanceId();
  ShowFormGrid(&status, document, detail, targetField == 0xFFFF ? 0 : targetField, targetSub);
  // A statement left empty goes with its dialog.
  FormDocument* ret = instance->GetDocument();
  if (ret == nullptr) return 0;
  for (FormInstance* f : ret->GetInstanceList()) {
    if (f->GetInstanceId() == id) return 1;
  }
  return 0;
}

// Works out the line afresh at each call, so the answer follows the current field. A missing line,
// form definition or rule gives 0, the same as a rule without the statement flag.
int LinkedValueCommand::IsEnabled() {
  DocumentObject* document = nullptr;
  FormInstance* instance = nullptr;
  uint16_t field = 0, sub = 0;
  if (!GetContext(&document, &instance, &field, &sub) || instance == nullptr || field == 0) return 0;
  const FormShape* shape = instance->GetDefinition();
  FieldRule rule;
  return shape != nullptr && shape->FieldRuleOf(field, rule) == kStatusOk && (rule.flags & kRuleStatement) != 0 ? 1
                                                                                                               : 0;
}

BOOL LinkedValueCommand::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // Other command ids go on to the base class; from here on the id is the statement command.
  if (nID != kCommandStatementId) return NamedCommandTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  if (nCode == CN_UPDATE_COMMAND_UI) {
    if (pExtra != nullptr) static_cast<CCmdUI*>(pExtra)->Enable(IsEnabled());
    return TRUE;
  }
  if (nCode != CN_COMMAND) return FALSE;
  // Checked again at the click, because the line may have changed since the menu or button was
  // last updated.
  if (!IsEnabled()) return FALSE;
  // A non-null pHandlerInfo means the framework is asking whether a handler exists, so the command
  // is reported as handled but must not run.
  if (pHandlerInfo != nullptr) return TRUE;
  DocumentObject* document = nullptr;
  FormInstance* instance = nullptr;
  uint16_t field = 0, sub = 0;
  GetContext(&document, &instance, &field, &sub);
  LinkedValueSource* link = LinkedValueSource::Get();
  // The link state is read before the form is shown, so the reload question depends on the line as
  // it was when the command was given.
  const uint32_t flags = link != nullptr && link->IsLinked(instance, field, sub) ? kLinkImported : 0;
  ApplyToField(flags, document, instance, field, sub);
  return TRUE;
}

BoundLinkedValueCommand::BoundLinkedValueCommand(EntryEditWindow* window)
    : LinkedValueCommand("BoundLinkedValueCommand"), window_(window) {}

// The outputs are written only when the window has a field value with an instance; on 0 the
// caller's values stay as they were.
int BoundLinkedValueCommand::GetContext(DocumentObject** document, FormInstance** instance, uint16_t* field,
                                        uint16_t* sub) {
  FieldValue* value = window_ != nullptr ? window_->GetFieldValue() : nullptr;
  if (value == nullptr || value->GetInstance() == nullptr) return 0;
  AppBase* app = AppBase::Instance();
  *document = app != nullptr ? app->GetActiveDocument() : nullptr;
  *instance = value->GetInstance();
  *field = value->GetField();
  *sub = value->GetSub();
  return 1;
}

int BoundLinkedValueCommand::ApplyToField(uint32_t flags, DocumentObject* document, FormInstance* instance,
                                          uint16_t field, uint16_t sub) {
  const int answer = LinkedValueCommand::ApplyToField(flags, document, instance, field, sub);
  if (answer == 0) return 0;
  if ((flags & kLinkImported) == 0) return answer;
  // The second button is the default, so pressing Enter without reading answers No and leaves the
  // amounts alone.
  MessageBoxDialog ask(StringText(kStringLinkedStatement).c_str(), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
  if (ask.Run(window_) != IDYES) return 0;
  if (instance == nullptr || field == 0) return 0;
  if (LinkedValueSource* link = LinkedValueSource::Get()) link->Reload(instance, field, sub);
  return answer;
}
