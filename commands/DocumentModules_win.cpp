/*
 * Carries out commands on an open return document: adding and deleting forms, showing a notes
 * file, switching the highlight and zooming the form windows. Message maps send a command id to a
 * handler and to an update handler that enables, checks or retitles the menu item by the same
 * conditions. Form and highlight changes go through the document's active return and mark the
 * document modified, while the zoom lives in the profile. Deletion has a fixed order: windows
 * close and listeners are told while the instance still exists, then it is deleted. The guarded
 * delete and highlight commands ask IsWorkspaceGuarded first and then fall through to their plain
 * base handlers.
 */
#include "commands/DocumentModules.h"

#include <string>
#include <utility>
#include <vector>

#include "app/AppBase.h"
#include "app/ReturnFileDocument.h"
#include "commands/CommandNames.h"
#include "commands/FormCommandIds.h"
#include "commands/FormCommandRules.h"
#include "document/DocumentFile.h"
#include "document/FormDocument.h"
#include "document/NavigationState.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "engine/document/InstanceMaker.h"
#include "foundation/IteratorBase.h"
#include "foundation/StreamBase.h"
#include "framework/Afx.h"
#include "commands/FormWindowHandlers.h"
#include "fields/FieldGridWindow.h"
#include "framework/Frame.h"
#include "framework/Wnd.h"
#include "kit/ShellHost.h"
#include "render/ResourceString.h"
#include "ui/FieldEditWindow.h"
#include "ui/FormBoundWindow.h"
#include "ui/InstanceTreeDialog.h"
#include "ui/ItemPickDialog.h"
#include "ui/MessageBox.h"

namespace {
const char* NameOf(DocumentModule m) { return DocumentModuleName(m); }
}  // namespace

AddFormModule::AddFormModule(ReturnFileDocument* document, FormEngine* engine)
    : NamedCommandTarget(NameOf(DocumentModule::kAddForm)), document_(document), engine_(engine) {}

namespace {

// Null means that the built-in dialog is used; FormPicker makes that choice on each call.
FormPickChooser* gFormPickChooser = nullptr;

// A form as a line of the pick list: its title, its name below.
class FormPickItem : public PickItem {
 public:
  // Both strings are built once here because the getters hand out pointers into them. Those
  // pointers hold only while the item stays where it is, so a list of items must not grow once the
  // dialog reads it.
  explicit FormPickItem(FormShape* form) : form_(form) {
    char name[9] = "";
    form->FormName().ToText(name);
    name_ = name;
    // A form with a null or empty title shows its name on both lines, so the list has no blank
    // entry.
    title_ = form->Title() != nullptr && *form->Title() != 0 ? form->Title() : name_;
  }
  const char* GetPickName() const override { return title_.c_str(); }
  const char* GetPickDescription() const override { return name_.c_str(); }
  FormShape* Form() const { return form_; }

 private:
  FormShape* form_;
  std::string name_, title_;
};

// Walks the pick list's lines.
class PickItemIterator : public IteratorBase {
 public:
  // Keeps a reference and not a copy: the vector must outlive the walk and keep its size
  // meanwhile.
  explicit PickItemIterator(std::vector<FormPickItem>& items) : items_(items) {}
  // The cast to PickItem* comes before the conversion to void*, so a reader that casts the pointer
  // back to PickItem* gets the right base address. Any position past the end gives null.
  void* Current() override { return at_ < items_.size() ? static_cast<PickItem*>(&items_[at_]) : nullptr; }
  ::CompareCallback CompareCallback() const override { return nullptr; }
  uint32_t UserData() const override { return 0; }
  void* First() override { return Move(0); }
  // On an empty list this moves to 0, which is already past the end, so the result is null and
  // size() - 1 cannot wrap.
  void* Last() override { return Move(items_.empty() ? 0 : items_.size() - 1); }
  void* Next() override { return Move(at_ + 1); }
  // Stepping back from the first line parks the walk at size(), where Current gives null. With
  // three items, position 0 goes to 3 and returns null; another step back goes to 2, the last
  // item.
  void* Previous() override { return Move(at_ == 0 ? items_.size() : at_ - 1); }

 private:
  void* Move(size_t at) {
    at_ = at;
    return Current();
  }
  std::vector<FormPickItem>& items_;
  size_t at_ = 0;
};

// The program's pick list: the item pick dialog.
class DialogFormPicker : public FormPickChooser {
 public:
  FormShape* ChooseForm(CWnd*, const std::vector<FormShape*>& forms, const char* title) override {
    std::vector<FormPickItem> items;
    // The list is filled completely before the iterator is made, since growth of the vector would
    // move the items and their strings.
    for (FormShape* f : forms) items.emplace_back(f);
    PickItemIterator walk(items);
    PickItem* chosen = nullptr;
    ItemPickDialog dialog(&walk, &chosen);
    if (title != nullptr) dialog.SetTitle(title);
    // Cancelling and confirming without a choice both come back as null, which AddForm reports as
    // status 25001.
    if (dialog.DoModal() != IDOK || chosen == nullptr) return nullptr;
    // The downcast holds because the walk hands out nothing but FormPickItem objects. The form
    // pointer is taken out before items, which owns the chosen line, goes out of scope.
    return static_cast<FormPickItem*>(chosen)->Form();
  }
};

DialogFormPicker gDialogFormPicker;

FormPickChooser* FormPicker() { return gFormPickChooser != nullptr ? gFormPickChooser : &gDialogFormPicker; }

}  // namespace

// The chooser is borrowed and not deleted here, so it must stay alive until it is replaced.
// Passing null brings the dialog back.
void SetFormPickChooser(FormPickChooser* chooser) { gFormPickChooser = chooser; }
// Returns just what was set, null included, so a caller can save it and restore it later.
// CurrentFormPicker returns the one that will really be used.
FormPickChooser* GetFormPickChooser() { return gFormPickChooser; }
FormPickChooser* CurrentFormPicker() { return FormPicker(); }

BEGIN_MESSAGE_MAP(AddFormModule, CCmdTarget)
  ON_COMMAND(ID_CMD_ADD_FORM, OnAddForm)
  ON_UPDATE_COMMAND_UI(ID_CMD_ADD_FORM, OnUpdateAddForm)
END_MESSAGE_MAP()

FormInstance* AddFormModule::AddForm(StatusCode* status) {
  *status = kStatusOk;
  // Status 6 covers both a missing active return and a return with no form to add. OnUpdateAddForm
  // tests the same two conditions, so the menu item is grey in those cases.
  FormDocument* active = document_ != nullptr ? document_->GetActiveReturn() : nullptr;
  if (active == nullptr) {
    *status = 6;
    return nullptr;
  }
  const std::vector<FormShape*> forms = FormsTakingACopy(active);
  if (forms.empty()) {
    *status = 6;
    return nullptr;
  }
  FormShape* chosen = FormPicker()->ChooseForm(AfxGetMainWnd(), forms, nullptr);
  // Giving up the choice has its own status, so a caller can tell it from a real failure. Nothing
  // has been changed at this point.
  if (chosen == nullptr) {
    *status = 25001;
    return nullptr;
  }
  DocumentInstanceMaker maker;
  maker.SetForm(active, chosen, nullptr);
  FormInstance* made = maker.MakeInstance(status);
  if (made == nullptr || *status != kStatusOk) return nullptr;
  // The document is marked as soon as the instance exists, before its window is shown. If showing
  // fails, the new form stays, the document counts as modified, and the instance is returned
  // together with the failing status.
  document_->SetModified(1);
  *status = document_->ShowFormInstance(made, 0, 0);
  return made;
}

void AddFormModule::OnAddForm() {
  StatusCode status = kStatusOk;
  AddForm(&status);
}

void AddFormModule::OnUpdateAddForm(CCmdUI* ui) {
  FormDocument* active = document_ != nullptr ? document_->GetActiveReturn() : nullptr;
  ui->Enable(active != nullptr && !FormsTakingACopy(active).empty());
}


FormInstanceCommand::FormInstanceCommand(ReturnFileDocument* document, const char* name)
    : NamedCommandTarget(name ? name : NameOf(DocumentModule::kGuardedFormInstance)), document_(document) {}

namespace {


enum : int { kEnteredSubKind = 8 };  // the form kind filed on a line of its parent

}  // namespace


BEGIN_MESSAGE_MAP(FormInstanceCommand, CCmdTarget)
  ON_COMMAND(ID_CMD_DELETE_FORM, OnDeleteForm)
  ON_UPDATE_COMMAND_UI(ID_CMD_DELETE_FORM, OnUpdateDeleteForm)
END_MESSAGE_MAP()

int FormInstanceCommand::Run(FormInstance* instance, int ask, uint32_t textId) {
  // With textId 0 the text stays empty, and ConfirmAndRun then uses its dialogs without extra
  // text. The string object must live through that call, because only a pointer into it is passed
  // on.
  ResourceString text;
  if (textId != 0) text = ResourceString(static_cast<uint16_t>(textId));
  return ConfirmAndRun(instance, ask, text.Text());
}

// Returns 1 when the deletion was run, not when it succeeded; its result is in lastStatus_. A
// return of 0 covers a null instance, a failed CanDelete, a refusal and a declined question, and
// lastStatus_ is nonzero there only if CanDelete failed.
int FormInstanceCommand::ConfirmAndRun(FormInstance* instance, int ask, const char* text) {
  lastStatus_ = 0;
  if (instance == nullptr) return 0;
  // The dialogs below receive this command object, so the member is set before they open and
  // cleared again before the method returns.
  instance_ = instance;
  uint16_t allowed = 0, reasons = 0;
  StatusCode status = instance->CanDelete(allowed, reasons);
  bool goOn = false;
  CWnd* owner = AfxGetMainWnd();
  if (status != kStatusOk) {
    lastStatus_ = status;
  } else {
    // Only kAsk answered with yes and kRun lead to deletion. The other steps inform the user and
    // leave goOn false.
    switch (DeleteStepFor(allowed, reasons, ask != 0)) {
      case DeleteStep::kRefuse: {
        ResourceString message(kStringNoOperation);
        MessageBoxDialog box(message.Text(), MB_OK | MB_ICONEXCLAMATION, kStringNoOperationCaption);
        box.Run(owner);
        break;
      }
      // The tree's result is not read: this step shows the instances and ends without deleting,
      // whichever button closes it.
      case DeleteStep::kShowBlocking:
        if (text != nullptr && *text != 0) {
          TextString extra;
          extra.AssignText(text);
          InstanceTreeDialog tree(this, extra, InstanceTreeDialog::kNoYes);
          tree.DoModal();
        } else {
          InstanceTreeDialog tree(this, InstanceTreeDialog::kNoYes);
          tree.DoModal();
        }
        break;
      case DeleteStep::kAsk:
        if (text != nullptr && *text != 0) {
          TextString extra;
          extra.AssignText(text);
          InstanceQuestionDialog question(this, extra);
          // Closing the question in any way other than yes counts as no.
          goOn = question.DoModal() == IDYES;
        } else {
          InstanceQuestionDialog question(this);
          goOn = question.DoModal() == IDYES;
        }
        break;
      case DeleteStep::kRun:
        goOn = true;
        break;
    }
  }
  if (goOn) lastStatus_ = RunOnInstance(instance);
  // After a successful run the instance is gone, so the pointer must not be kept.
  instance_ = nullptr;
  if (document_ != nullptr) {
    // Looked up only now, since the deletion may have closed the window that was active before.
    // Focus goes to a form window that still has an instance and a real window handle.
    auto* active = DYNAMIC_DOWNCAST(FormBoundWindow, ActiveFormWindow(document_));
    if (active != nullptr && active->GetFormInstance() != nullptr && active->GetSafeHwnd() != nullptr)
      active->SetFocus();
  }
  return goOn ? 1 : 0;
}

StatusCode FormInstanceCommand::ShowQuestionInstance(FormInstance* instance) {
  return document_ != nullptr ? document_->ShowFormInstance(instance, 0, 0) : StatusCode{6};
}

void CloseFormWindows(ReturnFileDocument* document, FormInstance* instance) {
  if (document == nullptr) return;
  // Works on its own copy of the list, because RemoveWindow changes the document's list during the
  // loop.
  const std::vector<CWnd*> windows = document->GetWindowList();
  for (CWnd* w : windows) {
    auto* bound = DYNAMIC_DOWNCAST(FormBoundWindow, w);
    if (bound == nullptr || bound->GetFormInstance() != instance) continue;
    // The window leaves the document's list before it is destroyed, so the document holds no
    // pointer to a dead window.
    document->RemoveWindow(bound);
    CWnd* frame = bound->GetParentFrame();
    // A window object without a handle was never created on screen or has lost its window, so
    // there is nothing to destroy and the object is deleted directly.
    if (bound->GetSafeHwnd() == nullptr) {
      delete bound;
    } else if (frame != nullptr && frame != AfxGetMainWnd()) {
      frame->DestroyWindow();
    } else {
      bound->DestroyWindow();
    }
  }
}

StatusCode FormInstanceCommand::RunOnInstance(FormInstance* instance) {
  if (instance == nullptr) return 6;
  // The parent is read before the deletion, while the instance can still be asked. For kinds other
  // than 8 it stays null and no final message is sent.
  FormInstance* parent = instance->GetFormKind() == kEnteredSubKind ? instance->GetParent() : nullptr;
  const std::vector<FormInstance*> children = instance->GetChildList();
  // Children are handled last to first and before the instance itself: with children A and B the
  // order is B, A, instance. For each one the windows close before the message goes out.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    CloseFormWindows(document_, *it);
    NotifyInstanceClosing(*it, 0);
  }
  CloseFormWindows(document_, instance);
  NotifyInstanceClosing(instance, 0);
  StatusCode status = kStatusOk;
  // Must come after the closing messages, since they carry the instance's address and listeners
  // may still look at it.
  instance->Delete(status);
  // Set whatever status Delete returned; the caller gets that status separately.
  if (document_ != nullptr) document_->SetModified(1);
  // Sent after the deletion and with the parent, which still exists, not with the deleted
  // instance.
  if (parent != nullptr) SendBroadcast(kMsgFormInstanceDone, parent);
  return status;
}

void FormInstanceCommand::NotifyInstanceClosing(FormInstance* instance, int withChildren) {
  // RunOnInstance passes 0 for withChildren because it announces the children itself. With a
  // nonzero value the instance comes first and its children follow, last to first.
  SendBroadcast(kMsgFormInstanceClosing, instance);
  if (withChildren == 0 || instance == nullptr) return;
  const std::vector<FormInstance*> children = instance->GetChildList();
  for (auto it = children.rbegin(); it != children.rend(); ++it) SendBroadcast(kMsgFormInstanceClosing, *it);
}

void FormInstanceCommand::SendBroadcast(UINT message, FormInstance* instance) {
  // If the application object is not an AppBase, the message is dropped silently. Receivers get
  // the instance as a raw pointer in the LPARAM.
  auto* app = dynamic_cast<AppBase*>(AfxGetApp());
  if (app != nullptr) app->BroadcastMessage(message, 0, reinterpret_cast<LPARAM>(instance));
}

FormInstance* FormInstanceCommand::ActiveWindowInstance() const {
  auto* active = DYNAMIC_DOWNCAST(FormBoundWindow, ActiveFormWindow(document_));
  return active != nullptr ? active->GetFormInstance() : nullptr;
}

CWnd* ActiveFormWindow(DocumentObject* document) {
  if (document == nullptr) return nullptr;
  // The document's own record of its active window wins; the frames are searched only when that is
  // not a form window.
  if (auto* active = DYNAMIC_DOWNCAST(FormBoundWindow, document->GetActiveWindow())) return active;
  // The document's form window in the main window's active frame.
  CWnd* main = AfxGetMainWnd();
  auto* frame = main != nullptr ? dynamic_cast<CFrameWnd*>(main) : nullptr;
  CFrameWnd* activeFrame = frame != nullptr ? frame->GetActiveFrame() : nullptr;
  // MFC's GetActiveFrame returns the frame itself when it has no active child frame, so that case
  // means no form window is in front.
  if (activeFrame == nullptr || activeFrame == frame) return nullptr;
  for (CWnd* w : document->GetWindowList()) {
    auto* bound = DYNAMIC_DOWNCAST(FormBoundWindow, w);
    if (bound != nullptr && bound->GetParentFrame() == activeFrame) return bound;
  }
  return nullptr;
}

void FormInstanceCommand::OnDeleteForm() {
  // Asks before deleting; the empty text selects the question dialog without extra text.
  if (FormInstance* instance = ActiveWindowInstance()) ConfirmAndRun(instance, 1, "");
}

void FormInstanceCommand::OnUpdateDeleteForm(CCmdUI* ui) {
  FormInstance* instance = ActiveWindowInstance();
  const char* title = instance != nullptr && instance->GetDefinition() != nullptr ? instance->GetDefinition()->Title() : "";
  ResourceString pattern(IDS_DELETE_MENU);
  // m_pMenu is set only when the update is for a menu item. Without this test a toolbar button
  // would have its text replaced too.
  if (ui->m_pMenu != nullptr) ui->SetText(FormatMenuText(pattern.Text(), title).c_str());
  ui->Enable(instance != nullptr && IsEnabled() ? TRUE : FALSE);
}

namespace {
enum : uint32_t { kLibraryFlagWorkspace = 0x1 };  // the library's returns have a workspace
}  // namespace

// Gives 1 only if each link is there: a document, an active return, a library with the workspace
// flag, a document file with a navigation state, and a nonzero switch in it. Any missing link
// gives 0, so the commands stay open. The library's flag 10000 decides which switch is read.
int IsWorkspaceGuarded(ReturnFileDocument* document) {
  FormDocument* active = document != nullptr ? document->GetActiveReturn() : nullptr;
  FormCatalog* library = active != nullptr ? active->GetFormLibrary() : nullptr;
  if (library == nullptr || (library->LibraryFlags() & kLibraryFlagWorkspace) == 0) return 0;
  DocumentFile* file = document->GetDocumentFile();
  auto* state = file != nullptr ? static_cast<NavigationState*>(file->FindComponent(NavigationState::kKey)) : nullptr;
  return state != nullptr && state->GetSwitch(document->LibraryHasFlag10000()) != 0 ? 1 : 0;
}

GuardedFormInstanceCommand::GuardedFormInstanceCommand(ReturnFileDocument* document)
    : FormInstanceCommand(document, NameOf(DocumentModule::kGuardedFormInstance)), guarded_(document) {}

// This map handles the same command id as the base class. MFC searches the derived map first, so
// the guarded handlers run in place of the plain ones.
BEGIN_MESSAGE_MAP(GuardedFormInstanceCommand, FormInstanceCommand)
  ON_COMMAND(ID_CMD_DELETE_FORM, OnGuardedDelete)
  ON_UPDATE_COMMAND_UI(ID_CMD_DELETE_FORM, OnUpdateGuardedDelete)
END_MESSAGE_MAP()

void GuardedFormInstanceCommand::OnGuardedDelete() {
  // Tested again when the command runs, because a command message can arrive without the menu item
  // having been updated first.
  if (IsWorkspaceGuarded(guarded_) == 0) OnDeleteForm();
}

void GuardedFormInstanceCommand::OnUpdateGuardedDelete(CCmdUI* ui) {
  if (IsWorkspaceGuarded(guarded_) != 0) {
    ui->Enable(FALSE);
    return;
  }
  OnUpdateDeleteForm(ui);
}


PrintModule::PrintModule(FirstModuleStrategy* companion, ReturnFileDocument* document)
    : ReturnPrintCommand(NameOf(DocumentModule::kPrint), document), companion_(companion), document_(document) {}

// The module owns its companion: whoever passes it to the constructor must not delete it as well.
PrintModule::~PrintModule() { delete companion_; }


GuardedTextValueModule::GuardedTextValueModule(HMODULE module)
    : NamedCommandTarget(NameOf(DocumentModule::kGuardedTextValue)), module_(module) {}

namespace {
enum : uint16_t { kIdsNotesFile = 10587, kIconNotes = 31233 };
enum : UINT { kCmdNotesFollowUp = 10034 };
}  // namespace

BEGIN_MESSAGE_MAP(GuardedTextValueModule, CCmdTarget)
  ON_COMMAND(ID_CMD_SHOW_NOTES, ShowProgramTextFile)
  ON_UPDATE_COMMAND_UI(ID_CMD_SHOW_NOTES, OnUpdateShowProgramTextFile)
END_MESSAGE_MAP()

std::string GuardedTextValueModule::ReadProgramTextFile(HMODULE module, const char* name) {
  char path[512] = "";
  const DWORD length = ::GetModuleFileNameA(module, path, sizeof path - 1);
  // The call gets 511 as buffer size and returns 511 when the path did not fit. Such a cut path
  // would point to a wrong folder, so it counts as failure, like 0, and gives an empty text.
  if (length == 0 || length >= sizeof path - 1) return std::string();
  std::string file(path, length);
  const size_t slash = file.rfind('\\');
  // Keeps the folder with its backslash and swaps the file name: C:\App\prog.dll with name
  // notes.txt becomes C:\App\notes.txt. A path without a backslash leaves the bare name.
  file = (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) + (name != nullptr ? name : "");
  StatusCode status = kStatusOk;
  FileInputStream stream(&status, file.c_str(), StreamBase::kText);
  std::string text;
  // A file that cannot be opened gives an empty text, which the caller cannot tell from an empty
  // file.
  if (status != kStatusOk) return text;
  char line[512];
  while (stream.GetError() == kStatusOk) {
    const uint16_t count = stream.GetLine(line, sizeof line);
    // The read that meets the end of the file brings no line of its own.
    if (count == 0 && stream.GetError() != kStatusOk) break;
    // A count of 0 without an error is a blank line and is kept as a lone line break. A last line
    // without a line end is still added, and the loop stops at its next test.
    text.append(line).append("\n");
  }
  return text;
}

void GuardedTextValueModule::ShowProgramTextFile() {
  ResourceString name(kIdsNotesFile);
  const std::string text = ReadProgramTextFile(module_, name.Text());
  if (!text.empty()) {
    MessageBoxDialog box(text.c_str(), MB_OK, 0xFFFF, nullptr, kIconNotes);
    box.Run(nullptr);
  }
  // The high bit of the key state means that Ctrl is down. It is read after the box has run, and
  // also when there was no text to show.
  if ((::GetKeyState(VK_CONTROL) & 0x8000) != 0) {
    if (auto* app = dynamic_cast<AppBase*>(AfxGetApp())) app->SendCommand(kCmdNotesFollowUp, 0, 0);
  }
}

// Guarded by the application's current document.
void GuardedTextValueModule::OnUpdateShowProgramTextFile(CCmdUI* ui) {
  // This module holds no document, so it asks the shell for the active one. If there is none, or
  // it is not a return document, the cast gives null, the guard is 0 and the command is enabled.
  auto* current = dynamic_cast<ReturnFileDocument*>(GetShellHost().GetActiveDocument());
  ui->Enable(IsWorkspaceGuarded(current) != 0 ? FALSE : TRUE);
}


ReturnToggleModule::ReturnToggleModule(ReturnFileDocument* document, const char* name)
    : NamedCommandTarget(name), document_(document) {}

BEGIN_MESSAGE_MAP(ReturnToggleModule, CCmdTarget)
  ON_COMMAND(ID_CMD_HIGHLIGHT, OnToggle)
  ON_UPDATE_COMMAND_UI(ID_CMD_HIGHLIGHT, OnUpdateToggle)
END_MESSAGE_MAP()

uint16_t ReturnToggleModule::GetValue() const {
  FormDocument* active = document_ != nullptr ? document_->GetActiveReturn() : nullptr;
  // Reads the bit from the active return on each call and caches nothing, so it follows a change
  // of active return. Without a return the value is 0.
  return active != nullptr && (active->GetOptions() & kReturnOptionHighlight) != 0 ? 1 : 0;
}

// Returns the value from before the call. Without an active return, or when nothing would change,
// it leaves the document unmodified and the windows alone.
uint16_t ReturnToggleModule::SetValue(uint16_t value) {
  const uint16_t old = GetValue();
  FormDocument* active = document_ != nullptr ? document_->GetActiveReturn() : nullptr;
  // Reduces any nonzero value to 1 so that it compares with GetValue: 5 while the highlight is on
  // counts as no change.
  value = value != 0 ? 1 : 0;
  if (active == nullptr || value == old) return old;
  const uint16_t options = active->GetOptions();
  // Changes the highlight bit alone; the other options of the return are written back as they
  // were.
  active->SetOptions(static_cast<uint16_t>(value ? options | kReturnOptionHighlight : options & ~kReturnOptionHighlight));
  document_->SetModified(1);
  CWnd* last = ActiveFormWindow(document_);
  const std::vector<CWnd*> windows = document_->GetWindowList();
  for (CWnd* w : windows)
    if (w != last && DYNAMIC_DOWNCAST(FormBoundWindow, w) != nullptr) TellWindow(w, value);
  // The active form window was left out of the loop and comes last, after the other form windows
  // have been told.
  if (last != nullptr && DYNAMIC_DOWNCAST(FormBoundWindow, last) != nullptr) TellWindow(last, value);
  return old;
}

void ReturnToggleModule::TellWindow(CWnd* window, uint16_t) {
  // The handle test matters: InvalidateRect with a null handle would redraw all windows on the
  // desktop. The call only marks the window, which paints later.
  if (window->GetSafeHwnd() != nullptr) ::InvalidateRect(window->GetSafeHwnd(), nullptr, TRUE);
}

void ReturnToggleModule::OnToggle() { SetValue(GetValue() == 0 ? 1 : 0); }

void ReturnToggleModule::OnUpdateToggle(CCmdUI* ui) {
  ui->Enable(document_ != nullptr && document_->GetActiveReturn() != nullptr);
  ui->SetCheck(GetValue());
}

GuardedReturnToggleModule::GuardedReturnToggleModule(ReturnFileDocument* document)
    : ReturnToggleModule(document, NameOf(DocumentModule::kGuardedReturnToggle)) {}

BEGIN_MESSAGE_MAP(GuardedReturnToggleModule, ReturnToggleModule)
  ON_COMMAND(ID_CMD_HIGHLIGHT, OnGuardedToggle)
  ON_UPDATE_COMMAND_UI(ID_CMD_HIGHLIGHT, OnUpdateGuardedToggle)
END_MESSAGE_MAP()

void GuardedReturnToggleModule::OnGuardedToggle() {
  if (IsWorkspaceGuarded(GetDocument()) == 0) OnToggle();
}

void GuardedReturnToggleModule::OnUpdateGuardedToggle(CCmdUI* ui) {
  if (IsWorkspaceGuarded(GetDocument()) != 0) {
    ui->Enable(FALSE);
    return;
  }
  OnUpdateToggle(ui);
}

WindowOwnerModule::WindowOwnerModule(ReturnFileDocument* document, const char* name)
    : NamedCommandTarget(name), document_(document) {}

// The window object belongs to this module; deleting a null pointer does nothing, so it need not
// have been made.
WindowOwnerModule::~WindowOwnerModule() { delete window_; }

GuardedWindowOwnerModule::GuardedWindowOwnerModule(ReturnFileDocument* document)
    : WindowOwnerModule(document, NameOf(DocumentModule::kGuardedWindowOwner)) {}

OwnerCommandModule::OwnerCommandModule(SecondModuleStrategy* companion, ReturnFileDocument* document, const char* name)
    : NamedCommandTarget(name), document_(document), companion_(companion) {}

OwnerCommandModule::~OwnerCommandModule() {
  delete job_;
  if (tool_ != nullptr) {
    CWnd* tool = tool_;
    // Cleared before the window is destroyed, so code reached during the destruction finds no tool
    // instead of a dying one.
    tool_ = nullptr;
    if (tool->GetSafeHwnd() != nullptr) {
      CFrameWnd* frame = tool->GetParentFrame();
      // Same rule as in CloseFormWindows: the tool's own frame takes it down, but the main window
      // is spared.
      if (frame != nullptr && frame != AfxGetMainWnd()) frame->DestroyWindow(); else tool->DestroyWindow();
    }
  }
  // Owned as in PrintModule, and released last, after the job and the tool window.
  delete companion_;
}

GuardedOwnerCommandModule::GuardedOwnerCommandModule(SecondModuleStrategy* companion, ReturnFileDocument* document)
    : OwnerCommandModule(companion, document, NameOf(DocumentModule::kGuardedOwnerCommand)) {}

Row4FormModule::Row4FormModule(ReturnFileDocument* document)
    : NamedCommandTarget(NameOf(DocumentModule::kRow4Form)), document_(document) {}

FormPartsModule::FormPartsModule(ReturnFileDocument* document)
    : NamedCommandTarget(NameOf(DocumentModule::kFormParts)), document_(document) {}

ZoomCommandModule::ZoomCommandModule(ReturnFileDocument* document, const char* name)
    : NamedCommandTarget(name ? name : NameOf(DocumentModule::kZoomCommand)), document_(document) {}

namespace {

enum : uint16_t {
  kIdsZoomSection = 10591,
  kIdsZoomKey = 12420,
  kIdsFitKey = 12421,
  kIdsZoomDefault = 12422,
  kIdsFitDefault = 12423,
};

// The section and key names are string resources themselves, so they must match the ones Store
// uses or saved values are not found again.
uint16_t ReadZoomValue(uint16_t keyId, uint16_t defaultId) {
  ResourceString section(kIdsZoomSection);
  ResourceString key(keyId);
  ProfileString value(TextString(), section, key, defaultId);
  return value.GetU16();
}

}  // namespace

BEGIN_MESSAGE_MAP(ZoomCommandModule, CCmdTarget)
  ON_COMMAND_RANGE(ID_CMD_ZOOM_ALL_FIRST, ID_CMD_ZOOM_ALL_LAST, OnZoom)
  ON_UPDATE_COMMAND_UI_RANGE(ID_CMD_ZOOM_ALL_FIRST, ID_CMD_ZOOM_ALL_LAST, OnUpdateZoom)
  ON_COMMAND(ID_CMD_ZOOM_ALL_FIT, OnFit)
  ON_UPDATE_COMMAND_UI(ID_CMD_ZOOM_ALL_FIT, OnUpdateFit)
END_MESSAGE_MAP()

uint16_t ZoomCommandModule::StoredZoom() const { return ReadZoomValue(kIdsZoomKey, kIdsZoomDefault); }
uint16_t ZoomCommandModule::StoredFit() const { return ReadZoomValue(kIdsFitKey, kIdsFitDefault); }

// Writes both values in one go, because only the pair tells the state: (percent, 0) for a zoom and
// (100, 100) for fit to page.
void ZoomCommandModule::Store(uint16_t zoom, uint16_t fit) {
  ResourceString section(kIdsZoomSection);
  for (auto [keyId, number] : {std::pair<uint16_t, uint16_t>{kIdsZoomKey, zoom}, {kIdsFitKey, fit}}) {
    ResourceString key(keyId);
    ProfileString value(TextString(), section, key, 0xFFFF);
    value.SetU16(number);
    value.Write(0xFFFF, 0xFFFF);
  }
}

bool ZoomCommandModule::HasFormWindow() const {
  if (document_ == nullptr) return false;
  for (CWnd* w : document_->GetWindowList())
    if (DYNAMIC_DOWNCAST(FieldEditWindow, w) != nullptr) return true;
  return false;
}

StatusCode ZoomCommandModule::SetZoomAll(uint16_t percent) {
  if (document_ == nullptr) return 6;
  const std::vector<CWnd*> windows = document_->GetWindowList();
  for (CWnd* w : windows) {
    auto* view = DYNAMIC_DOWNCAST(FieldEditWindow, w);
    if (view == nullptr) continue;
    auto* grid = DYNAMIC_DOWNCAST(FieldGridWindow, w);
    // Grids in the dialog view keep their size and are passed over without an error.
    if (grid != nullptr && grid->GetViewId() == FieldGridWindow::kViewDialog) continue;
    const StatusCode status = view->FitWidth(percent, 1);
    // The first failure ends the loop: windows already done keep the new zoom, and the stored pair
    // remains the old one.
    if (status != kStatusOk) return status;
  }
  // Also reached when the document has no form window; the percentage is then stored for
  // ApplyStoredZoom to use later.
  Store(percent, 0);
  return kStatusOk;
}

// The fit value must be 0 as well. After FitAll the pair is (100, 100), so IsZoomAll(100) gives 0
// and the 100 percent item is not checked along with the fit item.
int ZoomCommandModule::IsZoomAll(uint16_t percent) const { return StoredZoom() == percent && StoredFit() == 0 ? 1 : 0; }

StatusCode ZoomCommandModule::FitAll() {
  if (document_ == nullptr) return 6;
  const std::vector<CWnd*> windows = document_->GetWindowList();
  for (CWnd* w : windows) {
    auto* view = DYNAMIC_DOWNCAST(FieldEditWindow, w);
    if (view == nullptr) continue;
    const StatusCode status = view->FitPage(1);
    if (status != kStatusOk) return status;
  }
  Store(100, 100);
  return kStatusOk;
}

int ZoomCommandModule::IsFitAll() const { return StoredZoom() == 100 && StoredFit() == 100 ? 1 : 0; }

// Brings one window to the stored state without writing the profile. A null window or one that is
// not a FieldEditWindow gives status 6.
StatusCode ZoomCommandModule::ApplyStoredZoom(CWnd* window) {
  auto* view = DYNAMIC_DOWNCAST(FieldEditWindow, window);
  if (view == nullptr) return 6;
  lastWindow_ = window;
  // Fit is tested first because its stored zoom is 100 too and would otherwise be taken for a
  // plain 100 percent.
  if (StoredFit() == 100) return view->FitPage(1);
  const uint16_t zoom = StoredZoom();
  // A stored zoom of 0 leaves the window as it is and counts as success.
  return zoom != 0 ? view->FitWidth(zoom, 1) : StatusCode{kStatusOk};
}

// Shifts the id into the single-window zoom range, whose table supplies the percentage:
// ID_CMD_ZOOM_ALL_FIRST + 2 becomes ID_CMD_ZOOM_FIRST + 2. Both ranges must therefore list the
// same steps in the same order.
void ZoomCommandModule::OnZoom(UINT id) { SetZoomAll(WindowCommandHandler::ZoomOfCommand(id - ID_CMD_ZOOM_ALL_FIRST + ID_CMD_ZOOM_FIRST)); }

void ZoomCommandModule::OnUpdateZoom(CCmdUI* ui) {
  const bool any = HasFormWindow();
  ui->Enable(any);
  // Without a form window nothing is checked, even if the stored percentage matches.
  ui->SetCheck(any && IsZoomAll(WindowCommandHandler::ZoomOfCommand(ui->m_nID - ID_CMD_ZOOM_ALL_FIRST + ID_CMD_ZOOM_FIRST)));
}

void ZoomCommandModule::OnFit() { FitAll(); }

void ZoomCommandModule::OnUpdateFit(CCmdUI* ui) {
  const bool any = HasFormWindow();
  ui->Enable(any);
  ui->SetCheck(any && IsFitAll());
}
