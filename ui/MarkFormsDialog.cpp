#include "ui/MarkFormsDialog.h"

#include <new>
#include <string>
#include <vector>

#include "document/FormInstance.h"
#include "document/ReturnInstanceWalk.h"
#include "foundation/TextString.h"
#include "render/PrintSettings.h"
#include "render/ResourceString.h"

IMPLEMENT_DYNAMIC(MarkFormsDialog, BaseDialog)

MarkFormsDialog::MarkFormsDialog(FormDocument* ret, UINT templateId) : BaseDialog(templateId), ret_(ret) {}

MarkFormsDialog* MarkFormsDialog::Create(FormDocument* ret, UINT templateId) {
  return new (std::nothrow) MarkFormsDialog(ret, templateId);
}

BOOL MarkFormsDialog::OnInitDialog() {
  HWND list = ::GetDlgItem(m_hWnd, kList);
  if (list == nullptr) return FALSE;
  StatusCode status = 0;
  ReturnInstanceWalk walk(&status, ret_);
  if (status != 0) return FALSE;
  ResourceString suffix;
  if (suffix.Load(kStringNoEntries) != 0) suffix.AssignText("");
  for (FormInstance* instance = walk.First(); instance != nullptr && status == 0; instance = walk.Next()) {
    if (instance->QueryListed(status) == 0 || status != 0) continue;
    TextString name;
    if (instance->GetDisplayName(name, 0) != 0) continue;
    std::string line = name.Text() != nullptr ? name.Text() : "";
    if (instance->QueryState(status) == 0 && suffix.Text() != nullptr) line += suffix.Text();
    const LRESULT index = ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (index == LB_ERR || index == LB_ERRSPACE) continue;
    ::SendMessageA(list, LB_SETITEMDATA, WPARAM(index), reinterpret_cast<LPARAM>(instance));
    if (instance->GetFlags() & kFormMarkedForPrint) ::SendMessageA(list, LB_SETSEL, TRUE, index);
  }
  return FALSE;
}

void MarkFormsDialog::OnOK() {
  if (HWND list = ::GetDlgItem(m_hWnd, kList)) {
    const LRESULT count = ::SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      auto* instance = reinterpret_cast<FormInstance*>(::SendMessageA(list, LB_GETITEMDATA, WPARAM(i), 0));
      if (instance == nullptr || reinterpret_cast<LRESULT>(instance) == LB_ERR) continue;
      if (::SendMessageA(list, LB_GETSEL, WPARAM(i), 0) > 0)
        instance->AddFlags(kFormMarkedForPrint);
      else
        instance->ClearFlags(kFormMarkedForPrint);
    }
  }
  EndDialog(IDOK);
}
