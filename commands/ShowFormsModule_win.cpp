/*
 * Lists the document's forms in a dialog and brings the ones the user selects to the front. The
 * command module opens the dialog only while a return is active. Lines gathers text and instance
 * pairs, OnInitDialog stores each instance pointer as its row's item data, and OnOK reads the
 * pointers back from the selected rows.
 */
#include "app/DocumentFormIterator.h"
#include "app/ReturnFileDocument.h"
#include "commands/CommandNames.h"
#include "commands/DocumentModules.h"
#include "commands/FormCommandIds.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "framework/Afx.h"
#include "render/ResourceString.h"

namespace {
enum : UINT { kFormList = 1004 };
enum : uint16_t { kIdsNoValueMark = 12305 };
}  // namespace

BEGIN_MESSAGE_MAP(ShowFormsModule, CCmdTarget)
  ON_COMMAND(ID_CMD_SHOW_FORMS, OnShowForms)
  ON_UPDATE_COMMAND_UI(ID_CMD_SHOW_FORMS, OnUpdateShowForms)
END_MESSAGE_MAP()

ShowFormsModule::ShowFormsModule(ReturnFileDocument* document, uint32_t value)
    : NamedCommandTarget(DocumentModuleName(DocumentModule::kShowForms)), document_(document), value_(value) {}

void ShowFormsModule::OnShowForms() {
  if (document_ == nullptr || document_->GetActiveReturn() == nullptr) return;
  FormListDialog dialog(document_, value_, AfxGetMainWnd());
  dialog.DoModal();
}

void ShowFormsModule::OnUpdateShowForms(CCmdUI* ui) {
  ui->Enable(document_ != nullptr && document_->GetActiveReturn() != nullptr ? TRUE : FALSE);
}

FormListDialog::FormListDialog(ReturnFileDocument* document, UINT templateId, CWnd* parent)
    : BaseDialog(templateId, parent), document_(document) {}

// Forms that are not listed, or whose listing or name query fails, are left out without an error;
// if the walk cannot start, the result is empty. A form whose state is 0 gets the mark appended to
// its name.
std::vector<std::pair<std::string, FormInstance*>> FormListDialog::Lines(ReturnFileDocument* document) {
  std::vector<std::pair<std::string, FormInstance*>> lines;
  StatusCode status = kStatusOk;
  DocumentFormIterator walk(&status, document);
  if (status != kStatusOk) return lines;
  ResourceString mark;
  // A missing mark text is no reason to fail: the names then appear without it.
  if (mark.Load(kIdsNoValueMark) != kStatusOk) mark.AssignText("");
  for (FormInstance* instance = walk.FirstMatch(); instance != nullptr; instance = walk.NextMatch()) {
    StatusCode st = kStatusOk;
    if (instance->QueryListed(st) == 0 || st != kStatusOk) continue;
    TextString name;
    if (instance->GetDisplayName(name, 0) != kStatusOk) continue;
    std::string line = name.Text() != nullptr ? name.Text() : "";
    st = kStatusOk;
    if (instance->QueryState(st) == 0 && mark.Text() != nullptr) line += mark.Text();
    lines.emplace_back(line, instance);
  }
  return lines;
}

BOOL FormListDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, kFormList);
  if (list == nullptr) return TRUE;
  for (const auto& [text, instance] : Lines(document_)) {
    // The returned row is used, not a counter, because a sorted list box may insert the line
    // anywhere. A negative row means the line was not added.
    const LRESULT row = ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (row >= 0) ::SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(instance));
  }
  return TRUE;
}

// The selection is collected before the dialog ends, because it lives in the list box. LB_GETSEL
// returns a positive value for a selected row, 0 for an unselected one and LB_ERR, which is
// negative, on failure; hence the test for more than 0.
void FormListDialog::OnOK() {
  HWND list = ::GetDlgItem(m_hWnd, kFormList);
  std::vector<FormInstance*> chosen;
  const LRESULT count = list != nullptr ? ::SendMessageA(list, LB_GETCOUNT, 0, 0) : 0;
  for (LRESULT row = 0; row < count; ++row)
    if (::SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(row), 0) > 0)
      chosen.push_back(reinterpret_cast<FormInstance*>(::SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0)));
  // Closed first: each opened form then takes the front in turn.
  EndDialog(IDOK);
  for (FormInstance* instance : chosen)
    if (instance != nullptr && document_ != nullptr) document_->ShowFormInstance(instance, 0, 0);
}
