/*
 * Shows an instance and its descendants as a tree in which items can be marked 1 or 2, and asks
 * Yes or No about them. OnInitDialog attaches the tree and fills it through FillTree and the
 * recursive AddChildren; each item's data is the instance pointer, which OnOpenSelected hands back
 * to the command site. Buttons 1006 and 1005 set the marks through Mark, and the selection and
 * mark notices keep both buttons in step with the selected item.
 */
#include "ui/InstanceTreeDialog.h"

#include "document/FormInstance.h"

IMPLEMENT_DYNAMIC(InstanceTreeDialog, BaseDialog)

BEGIN_MESSAGE_MAP(InstanceTreeDialog, BaseDialog)
  ON_BN_CLICKED(IDYES, OnYes)
  ON_BN_CLICKED(IDNO, OnNo)
  ON_BN_CLICKED(1006, OnMarkFirst)
  ON_BN_CLICKED(1005, OnMarkSecond)
  ON_NOTIFY(NM_DBLCLK, 1004, OnOpenSelected)
  ON_NOTIFY(TreeControl::kSelChanged, 1004, OnSelectionChanged)
  ON_NOTIFY(TreeControl::kMarkChanged, 1004, OnItemMarkChanged)
END_MESSAGE_MAP()

InstanceTreeDialog::InstanceTreeDialog(InstanceQuestionSite* command, uint32_t flags)
    : BaseDialog(kTemplateInstanceTree, nullptr), command_(command), flags_(flags), tree_(kTreeConstant, TreeControl::kNotifyMarks) {}

InstanceTreeDialog::InstanceTreeDialog(InstanceQuestionSite* command, const TextString& text, uint32_t flags)
    : BaseDialog(kTemplateInstanceTreeText, nullptr),
      command_(command),
      text_(text),
      flags_(flags),
      tree_(kTreeConstant, TreeControl::kNotifyMarks) {}

BOOL InstanceTreeDialog::OnInitDialog() {
  // The filling below needs the tree control, so nothing more is set up when it cannot be
  // attached.
  if (!tree_.Attach(1004, this)) return FALSE;
  // The mark buttons wait for a selected item.
  EnableControl(1005, 0);
  EnableControl(1006, 0);
  FillTree();
  if (text_.Length() != 0) SetDlgItemText(1001, text_.Text());
  if (CWnd* spare = GetDlgItem(1007)) {
    spare->EnableWindow(FALSE);
    spare->ShowWindow(SW_HIDE);
  }
  // With kNoYes the dialog can only be declined, so the focus is put on No.
  if (flags_ & kNoYes) {
    EnableControl(IDYES, 0);
    if (CWnd* no = GetDlgItem(IDNO)) GotoDlgCtrl(no);
  }
  return FALSE;
}

// Counts the ancestors: 0 for a root or for null, 2 for a grandchild of a root.
uint16_t InstanceTreeDialog::GetDepth(const FormInstance* instance) {
  uint16_t depth = 0;
  for (const FormInstance* p = instance ? instance->GetParent() : nullptr; p != nullptr; p = p->GetParent()) ++depth;
  return depth;
}

void InstanceTreeDialog::FillTree() {
  FormInstance* instance = command_ != nullptr ? command_->GetQuestionInstance() : nullptr;
  if (instance == nullptr) return;
  TextString name;
  instance->GetDisplayName(name, 0);
  // The item holds a plain pointer and owns nothing, so the instances must outlive the dialog.
  HTREEITEM root = tree_.AddRoot(name.Text(), reinterpret_cast<LPARAM>(instance));
  if (root == nullptr) return;
  AddChildren(instance, root);
  tree_.Expand(root);
}

void InstanceTreeDialog::AddChildren(const FormInstance* instance, HTREEITEM item) {
  // The related instances, depth first; each hangs one level below its parent.
  for (FormInstance* child : instance->GetChildList()) {
    TextString name;
    child->GetQualifiedName(name, 0, 0);
    HTREEITEM childItem = tree_.AddItem(item, name.Text(), reinterpret_cast<LPARAM>(child));
    // An item that could not be added takes its whole subtree with it, while its siblings are
    // still tried.
    if (childItem == nullptr) continue;
    AddChildren(child, childItem);
    // Expanding comes after the children are in, since a tree view does not expand an item that
    // has none.
    tree_.Expand(childItem);
  }
}

void InstanceTreeDialog::OnYes() {
  // Checked here as well as in OnInitDialog, so an IDYES command that arrives while the button is
  // disabled does not end the dialog.
  if (flags_ & kNoYes) return;
  EndDialog(IDYES);
}

void InstanceTreeDialog::OnNo() { EndDialog(IDNO); }

void InstanceTreeDialog::OnOpenSelected(NMHDR*, LRESULT* result) {
  if (result != nullptr) *result = 0;
  HTREEITEM item = tree_.GetSelected();
  FormInstance* instance = item != nullptr ? reinterpret_cast<FormInstance*>(tree_.GetData(item)) : nullptr;
  if (instance != nullptr && command_ != nullptr) command_->ShowQuestionInstance(instance);
}

// Gives the selected item the mark and leaves only the other mark's button enabled. Mark(1), for
// example, enables 1005, moves the focus there if 1006 had it, sets the mark and then disables
// 1006. The order matters: a disabled control that keeps the focus leaves the dialog without
// keyboard input.
void InstanceTreeDialog::Mark(int mark) {
  CWnd* second = GetDlgItem(1005);
  CWnd* first = GetDlgItem(1006);
  // The button of the present mark is the disabled one; the focus leaves it
  // before the mark's notice disables it.
  CWnd* on = mark == 1 ? second : first;
  CWnd* off = mark == 1 ? first : second;
  if (on != nullptr && off != nullptr) {
    on->EnableWindow(TRUE);
    if (::GetFocus() == off->m_hWnd) GotoDlgCtrl(on);
  }
  tree_.SetMark(tree_.GetSelected(), mark);
  if (on != nullptr && off != nullptr) off->EnableWindow(FALSE);
}

void InstanceTreeDialog::OnMarkFirst() { Mark(1); }

void InstanceTreeDialog::OnMarkSecond() { Mark(2); }

void InstanceTreeDialog::OnSelectionChanged(NMHDR* record, LRESULT* result) {
  if (result != nullptr) *result = 0;
  const NMTREEVIEWA* tv = reinterpret_cast<const NMTREEVIEWA*>(record);
  HTREEITEM item = tv != nullptr ? tv->itemNew.hItem : nullptr;
  if (item != nullptr && tree_.GetData(item) != 0) {
    // Any mark other than 2, including none, counts as the first state: 1005 is enabled and 1006
    // disabled.
    bool second = tree_.GetMark(item) == 2;
    EnableControl(1005, second ? 0 : 1);
    EnableControl(1006, second ? 1 : 0);
  } else {
    EnableControl(1005, 0);
    EnableControl(1006, 0);
  }
}

void InstanceTreeDialog::OnItemMarkChanged(NMHDR* record, LRESULT* result) {
  if (result != nullptr) *result = 0;
  const TreeMarkNotify* n = reinterpret_cast<const TreeMarkNotify*>(record);
  // The buttons describe the selected item, so a mark changed on another item must not alter them.
  if (n == nullptr || n->item != tree_.GetSelected()) return;
  bool second = n->mark == 2;
  EnableControl(1005, second ? 0 : 1);
  EnableControl(1006, second ? 1 : 0);
}
