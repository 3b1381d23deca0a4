// The step screens 10112-10115, the item-type screen and 10109.
#include <windows.h>

#include <cstring>
#include <string>

#include "framework/Afx.h"
#include "foundation/ResourceScope.h"
#include "kit/ShellHost.h"
#include "document/DocumentFile.h"
#include "document/FormDocument.h"
#include "document/NameIndexComponent.h"
#include "document/NavigationState.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/ValueStore.h"
#include "workspace/PaneController.h"
#include "workspace/WorkspaceTabs.h"
#include "workspace/WorkspaceWindow.h"
#include "workspace/screens/FamilyScreens.h"
#include "workspace/screens/ScreenCommandIds.h"
#include "workspace/screens/ScreenPorts.h"
#include "commands/ReferenceListModule.h"
#include "kit/ButtonElement.h"
#include "render/BitmapCache.h"
#include "ui/TipWindow.h"
#include "workspace/screens/NavigationTable.h"
#include "workspace/screens/TableItemBuilder.h"

// One carried value is as good as many: the count is reduced to 1 or 0.
int BranchScreen::PassesBranchTest(WorkspaceWindow* window) { return CarriedValueCount(window) > 0 ? 1 : 0; }

// The second way leads to 10114 only while there are carried values. With none, it falls through
// to the base class's choice, as does a screen finished by neither way.
ScreenCode BranchScreen::GetNextScreenCode() {
  if (FinishedWith(*this, kIdFirstWay)) return 10113;
  if (FinishedWith(*this, kIdSecondWay) && PassesBranchTest(GetController()->GetWorkspaceWindow())) return 10114;
  return ScreenBase::GetNextScreenCode();
}

// Finish sets what GetNextScreenCode later tests, so it runs before the item panel is notified. A
// result of 1 means the command was taken here, 0 that it was not.
int BranchScreen::HandleCommand(UINT id) {
  if (id == kIdSecondWay) {
    Finish(kIdSecondWay);
    NotifyItemPanel(GetController(), 10801);
    return 1;
  }
  if (id == kCmdPostCommand10000) {
    GetShellHost().PostCommand(10000, 0, 0);
    return 1;
  }
  return 0;
}

ScreenCode ModuleStepScreen::GetNextScreenCode() {
  if (FinishedWith(*this, kIdFileTest)) return 10114;
  return ScreenBase::GetNextScreenCode();
}

// kCmdRunModule answers 1 whether or not the module was found and did its work. Only a nonzero
// result from Run finishes the screen with kIdFileTest, which is what makes GetNextScreenCode give
// 10114; after kIdFirstWay the base class chooses.
int ModuleStepScreen::HandleCommand(UINT id) {
  if (id == kCmdRunModule) {
    auto* module = FindPort<StepModulePort>(GetController(), screen_modules::kCarryOver);
    if (module && module->Run(0, 0, nullptr)) Finish(kIdFileTest);
    return 1;
  }
  if (id == kIdFirstWay) {
    Finish(kIdFirstWay);
    NotifyItemPanel(GetController(), 10801);
    return 1;
  }
  return 0;
}

// The tab page holds a plain pointer to the preview window, so the page is removed first and the
// window destroyed after it. IsWindow covers a workspace whose own window has already gone, and
// 0xFFFF from FindPage means there is no page to remove.
InstanceReviewScreen::~InstanceReviewScreen() {
  WorkspaceWindow* window = GetController()->GetWorkspaceWindow();
  if (preview_ && window && window->m_hWnd && ::IsWindow(window->m_hWnd)) {
    if (WorkspaceTabs* tabs = window->GetTabs()) {
      uint16_t id = tabs->FindPage(preview_.get());
      if (id != 0xFFFF) tabs->RemovePage(id);
    }
  }
  if (preview_ && preview_->m_hWnd) preview_->DestroyWindow();
}

// An early failure can leave list_ or preview_ empty, which is why Selected, Activate and
// RefreshPreview test them before use.
StatusCode InstanceReviewScreen::Create() {
  StatusCode status = ScreenBase::Create();
  if (status) return status;
  list_ = FindPart(kIdInstanceList);
  if (list_ == nullptr) return 3;
  // In a short window the list ends above the workspace's foot button.
  if (WorkspaceWindow* workspace = GetController()->GetWorkspaceWindow()) {
    // GetWindowRect answers in screen coordinates; mapping the two corners turns them into the
    // workspace's client coordinates before KeepAboveBottomControl gets the rectangle.
    RECT r;
    ::GetWindowRect(list_->m_hWnd, &r);
    ::MapWindowPoints(nullptr, workspace->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    RECT kept = r;
    workspace->KeepAboveBottomControl(&kept);
    // Only the height can need changing, so SWP_NOMOVE makes the two zero position arguments count
    // for nothing. An empty result or an unchanged bottom edge leaves the list as it was.
    if (!::IsRectEmpty(&kept) && kept.bottom != r.bottom) {
      ::SetWindowPos(list_->m_hWnd, nullptr, 0, 0, kept.right - kept.left, kept.bottom - kept.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  instances_.clear();
  FormDocument* form = GetController()->GetFormDocument();
  if (form) {
    for (FormInstance* instance : form->GetInstanceList()) {
      // The pointers are borrowed from the document's instance list, so the instances must stay
      // alive while this screen refers to them.
      if (instance && CarriedFieldCount(instance) > 0) instances_.push_back(instance);
    }
  }
  for (size_t i = 0; i < instances_.size(); ++i) {
    TextString name;
    instances_[i]->GetQualifiedName(name, 0, 1);
    LRESULT at = list_->SendMessage(LB_ADDSTRING, 0, LPARAM(name.Text()));
    // Each row carries its index into instances_, so a row still finds its instance when its
    // position in the list box is a different number.
    if (at >= 0) list_->SendMessage(LB_SETITEMDATA, WPARAM(at), LPARAM(i));
  }
  // When no instance qualified, this selects nothing; Selected then returns null and
  // RefreshPreview disables the release button.
  list_->SendMessage(LB_SETCURSEL, 0, 0);
  // The preview of the selected form, as a tab below the pane.
  WorkspaceWindow* window = GetController()->GetWorkspaceWindow();
  RECT r;
  GetController()->GetTabRect(&r);
  preview_.reset(new (std::nothrow) CWnd);
  // A preview window that cannot be created is dropped at once, so that later tests of preview_ do
  // not meet an object without a window.
  if (!preview_ || !preview_->CreateEx(WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_VSCROLL | LBS_NOSEL, r,
                                       window, kIdPreview)) {
    preview_.reset();
    return 3;
  }
  if (HFONT font = window->GetScreenFont(WorkspaceWindow::kTextFont)) preview_->SendMessage(WM_SETFONT, WPARAM(font), 0);
  if (WorkspaceTabs* tabs = window->GetTabs()) {
    auto* page = new (std::nothrow) TabPageInfo;
    if (page == nullptr) return 3;
    page->window = preview_.get();
    page->flag = 1;
    page->firstId = 280;
    page->captionId = 281;
    // Failing to add the page is not fatal: selecting it is skipped and Create still returns 0.
    StatusCode added = 0;
    uint16_t id = tabs->AddPage(&added, page);
    if (added == 0) tabs->SelectPage(id, 1);
  }
  RefreshPreview();
  return 0;
}

void InstanceReviewScreen::Activate() {
  RefreshPreview();
  if (list_) list_->SetFocus();
}

// Goes from the selected row to its item data and from there to instances_. LB_GETCURSEL gives a
// negative value when nothing is selected, and the index is checked against the vector before use.
FormInstance* InstanceReviewScreen::Selected() const {
  if (list_ == nullptr) return nullptr;
  LRESULT at = list_->SendMessage(LB_GETCURSEL, 0, 0);
  if (at < 0) return nullptr;
  LRESULT i = list_->SendMessage(LB_GETITEMDATA, WPARAM(at), 0);
  return i >= 0 && size_t(i) < instances_.size() ? instances_[size_t(i)] : nullptr;
}

void InstanceReviewScreen::RefreshPreview() {
  FormInstance* instance = Selected();
  HWND window = GetController()->GetWorkspaceWindow()->m_hWnd;
  // The button is looked up in the workspace window and set before the test of preview_, so its
  // state is right even without a preview.
  if (HWND remove = ::GetDlgItem(window, kIdRelease)) ::EnableWindow(remove, instance ? TRUE : FALSE);
  if (!preview_) return;
  preview_->SendMessage(LB_RESETCONTENT, 0, 0);
  if (instance == nullptr) return;
  const ValueStore& values = instance->Values();
  const FormShape* shape = instance->GetDefinition();
  for (uint16_t i = 0; i < values.SlotCount(); ++i) {
    const FieldObject& slot = values.SlotAt(i);
    // A slot is shown only if it was transferred and also holds a value; either condition alone is
    // not enough.
    if (!(slot.state & kStateTransferred) || !slot.IsSet()) continue;
    TextString text;
    slot.FormatText(text, 1);
    const FieldEntry* entry = shape ? shape->Entry(slot.field) : nullptr;
    char name[16] = "";
    if (entry) entry->name.ToText(name);
    // A slot without a shape entry, or with an empty name, is labelled "field", so its value still
    // appears.
    std::string line = std::string(name[0] ? name : "field") + "\t" + text.Text();
    preview_->SendMessage(LB_ADDSTRING, 0, LPARAM(line.c_str()));
  }
}

// With no selection the question is not asked, because the instance is tested first. The preview
// is refreshed in either case, which also updates the release button.
void InstanceReviewScreen::ReleaseSelected() {
  FormInstance* instance = Selected();
  if (instance && ShowScreenMessage(GetController(), kIdsReleaseCarried, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    ReleaseCarried(instance);
    LRESULT at = list_->SendMessage(LB_GETCURSEL, 0, 0);
    // Only the row goes; instances_ keeps its entry so that the other rows' stored indexes stay
    // valid. After row 1 of three is deleted, the new row 1 still carries index 2 and finds
    // instances_[2].
    list_->SendMessage(LB_DELETESTRING, WPARAM(at), 0);
    LRESULT count = list_->SendMessage(LB_GETCOUNT, 0, 0);
    // Deleting the last of three rows gives at 2 and count 2, so row 1 is selected. Deleting the
    // only row gives -1, which clears the selection.
    if (at >= count) at = count - 1;
    list_->SendMessage(LB_SETCURSEL, WPARAM(at), 0);
  }
  RefreshPreview();
}

int InstanceReviewScreen::HandleCommand(UINT id) {
  if (id == kIdRelease) {
    ReleaseSelected();
    return 1;
  }
  if (id == kIdContinue) {
    OnContinue();
    NotifyItemPanel(GetController(), 10801);
    return 1;
  }
  return 0;
}

// A list box sends LBN_SELCHANGE for the user's choice but not for LB_SETCURSEL, so Create and
// ReleaseSelected call RefreshPreview themselves.
int InstanceReviewScreen::HandleNotification(UINT id, int code) {
  if (id == kIdInstanceList && code == LBN_SELCHANGE) {
    RefreshPreview();
    return 1;
  }
  return 0;
}

// The scope is opened before GatherFiles because Text loads the search strings through
// AfxGetResourceHandle. The files are gathered once here; Create only displays them.
FoundFileScreen::FoundFileScreen(PaneController* controller) : ScreenBase(controller, 10115) {
  ResourceScope scope(controller->GetResourceDll());
  if (GatherFiles(&files_, 1) == 0) files_.clear();
}

StatusCode FoundFileScreen::Create() {
  StatusCode status = ScreenBase::Create();
  if (status) return status;
  list_ = FindPart(kIdFileList);
  if (list_ == nullptr) return 3;
  for (size_t i = 0; i < files_.size(); ++i) {
    const std::string& path = files_[i];
    // The colon counts as a separator too: both "C:\A\B.X" and "C:B.X" are shown as "B.X".
    size_t slash = path.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    LRESULT at = list_->SendMessage(LB_ADDSTRING, 0, LPARAM(name.c_str()));
    // The row shows only the bare name, which can occur in several folders, so the index is what
    // leads back to the full path.
    if (at >= 0) list_->SendMessage(LB_SETITEMDATA, WPARAM(at), LPARAM(i));
  }
  list_->SendMessage(LB_SETCURSEL, 0, 0);
  return 0;
}

ScreenCode FoundFileScreen::GetNextScreenCode() {
  if (FinishedWith(*this, kIdFileTest) || FinishedWith(*this, kIdStepDone)) return 10114;
  return ScreenBase::GetNextScreenCode();
}

// Finishes the screen only when the module was found and its Run gave a nonzero result; otherwise
// the screen stays unfinished and the user can choose again.
void FoundFileScreen::OpenSelected() {
  if (list_ == nullptr) return;
  LRESULT at = list_->SendMessage(LB_GETCURSEL, 0, 0);
  if (at < 0) return;
  LRESULT i = list_->SendMessage(LB_GETITEMDATA, WPARAM(at), 0);
  if (i < 0 || size_t(i) >= files_.size()) return;
  auto* module = FindPort<StepModulePort>(GetController(), screen_modules::kCarryOverFile);
  if (module && module->Run(0, 0, files_[size_t(i)].c_str())) Finish(kIdStepDone);
}

int FoundFileScreen::HandleCommand(UINT id) {
  switch (id) {
    case kCmdOpenSelected: OpenSelected(); return 1;
    case kCmdOpenAndReview:
      OpenSelected();
      RequestScreen(GetController(), 10114);
      return 1;
    // The braces give the module variable its own scope, without which the later case labels would
    // jump over its initialization.
    case kCmdRunModule: {
      auto* module = FindPort<StepModulePort>(GetController(), screen_modules::kCarryOverChoose);
      if (module && module->Run(0, 0, nullptr)) Finish(kIdStepDone);
      return 1;
    }
    case kIdFirstWay:
      Finish(kIdFirstWay);
      NotifyItemPanel(GetController(), 10801);
      return 1;
    default: return 0;
  }
}

// --- Finding earlier years' files ---------------------------------------------

namespace {

enum : UINT {
  kIdsRecentSection = 20677,
  kIdsRecentKey = 20678,
  kIdsYearCodes = 20679,
  kIdsDataFolders = 20680,
  kIdsProgramIni = 20681,
  kIdsSecondIni = 20682,
  kIdsFilePattern = 20683,
  kIdsPointerIni = 20703,
  kIdsPointerSection = 20704,
  kIdsPointerKey = 20705,
  kIdsPointerPattern = 20706,
};

// What surrounds each folder name of the list.
const char kFolderPrefix[] = "C:\\";
const char kFolderSuffix[] = "\\";

// A string that cannot be loaded comes back empty, and the callers below rely on that to skip a
// search. Longer strings are cut to 255 characters.
std::string Text(UINT id) {
  char buffer[256] = "";
  ::LoadStringA(AfxGetResourceHandle(), id, buffer, sizeof buffer);
  return buffer;
}

bool Listed(const std::vector<std::string>& list, const std::string& path) {
  for (const std::string& p : list) {
    if (_stricmp(p.c_str(), path.c_str()) == 0) return true;
  }
  return false;
}

// The fifth character of the key is replaced by 1 to 4, which is why a shorter key is refused. An
// entry whose file is missing or is a folder is passed over, while an empty entry stops the loop.
// With a null list the first existing file is enough.
int AddRecentFiles(std::vector<std::string>* list, const std::string& ini) {
  std::string section = Text(kIdsRecentSection), key = Text(kIdsRecentKey);
  if (key.size() < 5) return 0;
  int count = 0;
  for (char digit = '1'; digit <= '4'; ++digit) {
    key[4] = digit;
    char value[256] = "";
    ::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value, 255, ini.c_str());
    // An empty entry ends the list.
    if (value[0] == 0) break;
    DWORD a = ::GetFileAttributesA(value);
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) continue;
    ++count;
    if (list == nullptr) return 1;
    list->push_back(value);
  }
  return count;
}

// The codes are three characters each with commas between them. In a string of seven characters
// the codes start at 0 and 4, and the loop ends after the second. Each code replaces the first
// three characters of both ini names.
int AddRecentLists(std::vector<std::string>* list) {
  std::string codes = Text(kIdsYearCodes);
  std::string first = Text(kIdsProgramIni), second = Text(kIdsSecondIni);
  int count = 0;
  size_t at = 0;
  while (at + 3 <= codes.size()) {
    std::string code = codes.substr(at, 3);
    for (std::string* name : {&first, &second}) {
      if (name->size() < 3) continue;
      std::string ini = code + name->substr(3);
      count += AddRecentFiles(list, ini);
      if (list == nullptr && count) return count;
    }
    if (at + 3 >= codes.size() || codes[at + 3] != ',') break;
    at += 4;
  }
  return count;
}

// With a list, files already in it are skipped without regard to case and only new ones are
// counted. With a null list nothing is stored and each matching file counts.
int AddMatching(std::vector<std::string>* list, std::string folder, const std::string& pattern) {
  if (folder.empty()) return 0;
  if (folder.back() != '\\') folder += '\\';
  WIN32_FIND_DATAA found;
  HANDLE h = ::FindFirstFileA((folder + pattern).c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string path = folder + found.cFileName;
    if (list == nullptr) {
      ++count;
      continue;
    }
    if (Listed(*list, path)) continue;
    list->push_back(path);
    ++count;
  } while (::FindNextFileA(h, &found));
  ::FindClose(h);
  return count;
}

// The ini value is taken as a path of which only the folder part matters: everything after the
// last backslash is dropped. The result is 1 or 0, not a number of files.
int AddIniFolderFiles(std::vector<std::string>* list) {
  char windows[258] = "";
  ::GetWindowsDirectoryA(windows, 257);
  std::string ini = windows;
  if (ini.empty() || ini.back() != '\\') ini += '\\';
  ini += Text(kIdsPointerIni);
  char value[256] = "";
  ::GetPrivateProfileStringA(Text(kIdsPointerSection).c_str(), Text(kIdsPointerKey).c_str(), "", value, 255,
                             ini.c_str());
  std::string v = value;
  size_t slash = v.find_last_of('\\');
  if (slash == std::string::npos) return 0;
  return AddMatching(list, v.substr(0, slash + 1), Text(kIdsPointerPattern)) > 0 ? 1 : 0;
}

}  // namespace

// With all zero this only asks whether any file exists: the list is dropped so that the helpers
// store nothing, and the first hit returns 1. With all set, every source is searched. Recent files
// add just 1 to the count however many there are, so the result should be read as zero or nonzero.
int FoundFileScreen::GatherFiles(std::vector<std::string>* list, int all) {
  if (!all) list = nullptr;
  std::string firstFolder;
  int count = 0;
  size_t before = list ? list->size() : 0;
  if (AddRecentLists(list)) {
    count = 1;
    if (!all) return 1;
    if (list && list->size() > before) {
      const std::string& path = (*list)[before];
      size_t slash = path.find_last_of('\\');
      if (slash != std::string::npos) firstFolder = path.substr(0, slash + 1);
    }
  }
  std::string folders = Text(kIdsDataFolders), pattern = Text(kIdsFilePattern);
  size_t at = 0;
  while (at <= folders.size() && !folders.empty()) {
    size_t comma = folders.find(',', at);
    std::string element = folders.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    std::string folder = std::string(kFolderPrefix) + element + kFolderSuffix;
    // An element "DATA" gives "C:\DATA\". If the first recent file lies there, its folder is
    // forgotten, so that it is not searched a second time after the loop.
    if (!firstFolder.empty() && _stricmp(folder.c_str(), firstFolder.c_str()) == 0) firstFolder.clear();
    count += AddMatching(list, folder, pattern);
    if (!all && count) return 1;
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (!firstFolder.empty()) count += AddMatching(list, firstFolder, pattern);
  count += AddIniFolderFiles(list);
  if (!all && count) return 1;
  return count;
}

// --- The item-type screen ------------------------------------------------------

ItemTypeListScreen::ItemTypeListScreen(PaneController* controller, ScreenCode code) : PaneScreen(controller, code) {
  // The bottom control is turned off for this screen's lifetime; the destructor turns it on again.
  controller->GetWorkspaceWindow()->ShowBottomControl(0);
}

TableItemBuilder* ItemTypeListScreen::CreateTableBuilder(DocumentItemTable* table) {
  WorkspaceWindow* window = GetController()->GetWorkspaceWindow();
  // The conditions are made once and kept by the screen, because a TableItemBuilder stores only a
  // pointer to them and does not free them.
  if (!conditions_) conditions_.reset(CreateWindowRowConditions(window));
  return CreateNavigationBuilder(window, table, conditions_.get());
}

StatusCode ItemTypeListScreen::Create() {
  StatusCode status = PaneScreen::Create();
  if (status) return status;
  // The document file's navigation list comes from this screen's builder.
  StatusCode installed = 0;
  InstallNavigationTable(GetController()->GetWorkspaceWindow(), &installed);
  return 0;
}

ItemTypeListScreen::~ItemTypeListScreen() {
  for (auto& button : buttons_)
    if (button->m_hWnd) button->DestroyWindow();
  WorkspaceWindow* window = GetController()->GetWorkspaceWindow();
  if (window && window->m_hWnd && ::IsWindow(window->m_hWnd)) window->ShowBottomControl(1);
}

// The item's size fields are not used as a size: cx chooses the bitmap and cy is the tip's text
// id, zero for no tip. The button takes its size from the bitmap cell, so a cell 40 wide at left
// 10 ends at 50.
int ItemTypeListScreen::AddButtonItem(const TemplateItem& item) {
  if (item.style & 6) return 0;
  WorkspaceWindow* window = GetController()->GetWorkspaceWindow();
  HMODULE resources = window->GetResourceDll();
  RECT r = item.Rect();
  ToPaneRect(&r);
  const BitmapKey key(item.cx, resources, kItemButtonStyle, resources);
  RECT cell;
  if (!key.GetCellRect(kCellFace, &cell, 1)) return 0;
  r.right = r.left + (cell.right - cell.left);
  r.bottom = r.top + (cell.bottom - cell.top);
  std::unique_ptr<ButtonElement> button(new (std::nothrow) ButtonElement(key, kCellFace, cell, 1));
  if (!button) return 0;
  if (!button->Create(item.text.Text(), item.style | 0x1000000B, r, window, item.id)) return 0;
  if (item.cy != 0) TipWindow::AddTip(button->GetSafeHwnd(), int32_t(item.cy), resources, -1, 1, nullptr, 500);
  buttons_.push_back(std::move(button));
  return 1;
}

bool ItemTypeListScreen::IsItemTypeCommand(UINT id) {
  return id >= 25750 && id <= 25757 && id != 25756;
}

uint16_t ItemTypeListScreen::LookedUpType(UINT id) {
  auto* module = dynamic_cast<ReferenceListModule*>(FindDocumentModule(GetController(), screen_modules::kReferenceList));
  if (module == nullptr || !IsItemTypeCommand(id)) return 0;
  return module->GetTypeTable().Lookup(uint16_t(id));
}

// An item-type command returns 1 even when the module, the type or its file is not found, so it
// never reaches the base class.
int ItemTypeListScreen::HandleCommand(UINT id) {
  if (!IsItemTypeCommand(id)) return PaneScreen::HandleCommand(id);
  auto* module = dynamic_cast<ReferenceListModule*>(FindDocumentModule(GetController(), screen_modules::kReferenceList));
  const uint16_t type = LookedUpType(id);
  if (module == nullptr || type == 0) return 1;
  // The type's file is looked for (the module asks where it is, or says it
  // is missing); the reference window then shows the type's items. The
  // first five by their own id, 25755 and 25757 by the library's variant.
  if (!module->FindItemFile(type, GetController()->GetWorkspaceWindow(), 1)) return 1;
  module->OnOpenListWindow();
  CWnd* list = module->GetListWindow();
  const uint16_t shown = id <= 25754 ? uint16_t(id) : type;
  if (list && ::IsWindow(list->GetSafeHwnd())) list->SendMessage(kMsgToolShow, shown, 0);
  return 1;
}
