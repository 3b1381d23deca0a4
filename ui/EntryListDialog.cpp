/*
 * Shows the entries of an EntrySource as text: FormatEntries joins them into one string, and
 * OnInitDialog puts it into the edit control once the data exchange has bound it.
 */
#include "ui/EntryListDialog.h"

IMPLEMENT_DYNAMIC(EntryListDialog, BaseDialog)

namespace {
const char kSeparator[] = ": ";
// A multi-line edit control starts a new line at the pair of characters, not at a lone line feed.
const char kLineEnd[] = "\r\n";
}  // namespace

EntryListDialog::EntryListDialog(UINT templateId, EntrySource* session)
    : BaseDialog(templateId, nullptr), session_(session) {}

void EntryListDialog::DoDataExchange(CDataExchange* pDX) {
  BaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1000, edit_);
}

CString EntryListDialog::FormatEntries(const EntrySource& session) {
  CString text;
  uint16_t count = session.GetEntryCount();
  for (uint16_t i = 0; i < count; ++i) {
    const char* name = nullptr;
    const char* value = nullptr;
    // An index without an entry gives no line, not even an empty one.
    if (!session.GetEntry(i, &name, &value)) continue;
    text += name != nullptr ? name : "";
    text += kSeparator;
    text += value != nullptr ? value : "";
    text += kLineEnd;
  }
  return text;
}

BOOL EntryListDialog::OnInitDialog() {
  CDialog::OnInitDialog();  // the data exchange binds the edit control
  Place(0, 0);
  if (session_ != nullptr && edit_.m_hWnd != nullptr) edit_.SetWindowText(FormatEntries(*session_));
  return TRUE;
}
