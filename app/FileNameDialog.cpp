/*
 * Prepares the common file dialog's OPENFILENAME record, runs it modally and hands out the chosen
 * path in parts. Run enters the initial path's folder, fills m_ofn, picks a hook, calls DoModal
 * and then puts the framework's hook back. The static hooks reach that hook through a file-level
 * pointer, so runs must not overlap. The save hook refuses names that CheckSaveName rejects; the
 * multi-selection hook copies the list's selection to the name field and the result buffer. After
 * a multi-selection run, NextFile must be called before each file's parts are read.
 */
#include "app/FileNameDialog.h"

#include <direct.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/App.h"
#include "render/DisplayMetrics.h"
#include "ui/MessageBox.h"

namespace {

// During a run: the framework's hook the program's hooks pass messages on to.
LPOFNHOOKPROC g_frameworkHook = nullptr;

const char kMultiSelectTemplate[] = "FILEOPENMULTI";
// Sent to the hook of the older dialog before it closes with OK.
const UINT kFileOkMessage = ::RegisterWindowMessageA(FILEOKSTRINGA);

// Outside a run the pointer is null and the answer is 0, which leaves the message to the dialog's
// default handling.
UINT_PTR PassOn(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return g_frameworkHook != nullptr ? g_frameworkHook(hWnd, message, wParam, lParam) : 0;
}

// Each search restarts at the beginning, so a replacement can form a new match: with "; " to ";",
// a semicolon and three blanks shrink to the semicolon alone in three rounds. The replacement must
// not contain the pattern, or the loop would not end.
void ReplaceAll(std::string& text, const char* pattern, const char* replacement) {
  const size_t n = strlen(pattern);
  for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern)) text.replace(at, n, replacement);
}

void ShowSaveNameRefused(HWND owner, const char* name) {
  CString text(name);
  CString tail;
  tail.LoadString(kIdsSaveNameRefused);
  text += tail;
  MessageBoxDialog box(text, MB_ICONHAND, kIdsFileErrorCaption);
  box.Run(CWnd::FromHandle(owner));
}

}  // namespace

FileNameDialog::FileNameDialog(int open, uint16_t filterId, uint16_t extensionId, uint16_t titleId,
                               uint32_t extraFlags)
    : CFileDialog(open != 0, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
      filter_(filterId),
      extension_(extensionId),
      titleId_(titleId),
      extraFlags_(extraFlags) {}

FileNameDialog::FileNameDialog(int open, const char* filter, const char* extension, uint16_t titleId,
                               uint32_t extraFlags)
    : CFileDialog(open != 0, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
      titleId_(titleId),
      extraFlags_(extraFlags) {
  // Null texts are stored as empty ones, and Run leaves the dialog's filter or default extension
  // as it was when the stored text is empty.
  filter_.AssignText(filter != nullptr ? filter : "");
  extension_.AssignText(extension != nullptr ? extension : "");
}

FileNameDialog::~FileNameDialog() = default;

CString FileNameDialog::MakeFilter(const char* filter) {
  std::string text(filter != nullptr ? filter : "");
  // Blanks around the ';' of a pattern list would be taken as part of the patterns.
  ReplaceAll(text, "; ", ";");
  ReplaceAll(text, " ;", ";");
  for (char& c : text) {
    if (c == '|') c = '\0';
  }
  // The length is passed because the text now holds NULs. "Text|*.txt|" becomes two NUL-ended
  // strings, and the terminator of the CString supplies the second NUL that closes the list.
  return CString(text.data(), int(text.size()));
}

int FileNameDialog::Run(int keepFolder, const char* initialPath) {
  // Drive and folder are saved before the initial path changes them. _getcwd allocates its result
  // here, so it is copied and freed at once.
  const int oldDrive = _getdrive();
  char* oldFolderRaw = _getcwd(nullptr, 0);
  std::string oldFolder(oldFolderRaw != nullptr ? oldFolderRaw : "");
  free(oldFolderRaw);

  // The initial name; a path that does not fit the room gives none.
  std::string initialName;
  if (initialPath != nullptr && *initialPath != '\0' && strlen(initialPath) < kInitialPathRoom) {
    // A path with a drive is split into folder and name, both in upper case; one without a drive
    // goes to the dialog whole. A drive without a backslash changes no folder and gives no initial
    // name.
    if (strchr(initialPath, ':') != nullptr) {
      std::string folder(initialPath);
      for (char& c : folder) c = char(toupper(static_cast<unsigned char>(c)));
      const size_t slash = folder.rfind('\\');
      if (slash != std::string::npos) {
        initialName = folder.substr(slash + 1);
        folder.resize(slash + 1);
        // _chdrive counts drives from 1 for A, hence the upper-casing above: 'C' is 67, and 67 -
        // 64 gives 3.
        _chdrive(folder[0] - 64);
        _chdir(folder.c_str());
      }
    } else {
      initialName = initialPath;
    }
  }

  const LPOFNHOOKPROC frameworkHook = m_ofn.lpfnHook;
  // The hooks are static and have no object to ask, so the framework's hook is put where PassOn
  // finds it before m_ofn.lpfnHook is replaced.
  g_frameworkHook = frameworkHook;
  m_ofn.Flags |= extraFlags_ | OFN_ENABLEHOOK | OFN_HIDEREADONLY;

  if (filter_.Length() != 0) {
    // m_ofn keeps bare pointers, so the filter, title and extension texts are held in members that
    // outlive DoModal.
    filterRun_ = MakeFilter(filter_.Text());
    m_ofn.lpstrFilter = filterRun_;
  }
  if (titleId_ != 0xFFFF) {
    titleText_.LoadString(titleId_);
    m_ofn.lpstrTitle = titleText_;
  }
  if (extension_.Length() != 0) {
    extensionRun_ = extension_.Text();
    m_ofn.lpstrDefExt = extensionRun_;
  }

  // Read from the merged flags, so AllowMultiSelect and the constructor's extra flags both count,
  // provided they are set before Run.
  const bool multi = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
  if (multi) {
    multiBuffer_.reset(new (std::nothrow) char[kMultiBufferSize]);
    if (multiBuffer_ != nullptr) {
      lstrcpynA(multiBuffer_.get(), initialName.c_str(), int(kMultiBufferSize));
      m_ofn.lpstrFile = multiBuffer_.get();
      m_ofn.nMaxFile = kMultiBufferSize - 1;
    } else {
      m_ofn.lpstrFile = nullptr;
      m_ofn.nMaxFile = 0;
    }
    // The older dialog, whose list and name field the hook knows, on the
    // program's template whose list takes several selections.
    m_ofn.Flags &= ~DWORD(OFN_EXPLORER);
    HINSTANCE module = AfxGetInstanceHandle();
    // Resource type 5 is a dialog template. Without it in the program's module the system's own
    // template is used, still with the multi-selection hook.
    if (::FindResourceA(module, kMultiSelectTemplate, MAKEINTRESOURCEA(5)) != nullptr) {
      m_ofn.hInstance = module;
      m_ofn.lpTemplateName = kMultiSelectTemplate;
      m_ofn.Flags |= OFN_ENABLETEMPLATE;
    }
    m_ofn.lpfnHook = &FileNameDialog::MultiSelectHook;
  } else {
    // When this allocation fails, lpstrFile and nMaxFile keep the values they had before.
    singleBuffer_.reset(new (std::nothrow) char[kSingleBufferSize]);
    if (singleBuffer_ != nullptr) {
      m_ofn.lpstrFile = singleBuffer_.get();
      m_ofn.nMaxFile = kSingleBufferSize - 1;
    }
    // The system reads this buffer as the initial name, so it must hold a terminated text in
    // either case. The new buffer is not cleared, and the copy or the single NUL makes it valid.
    if (initialName.size() < m_ofn.nMaxFile) {
      lstrcpynA(m_ofn.lpstrFile, initialName.c_str(), int(m_ofn.nMaxFile));
    } else {
      m_ofn.lpstrFile[0] = '\0';
    }
    // Open dialogs keep the framework's hook; only save dialogs need the name test.
    if (!m_bOpenFileDialog) m_ofn.lpfnHook = &FileNameDialog::SaveNameHook;
  }
  if (keepFolder != 0) m_ofn.Flags |= OFN_NOCHANGEDIR;

  const int result = int(DoModal());

  // A selection too long for the buffer also ends as IDCANCEL; the extended error tells it from a
  // real cancel, so the user learns why nothing was chosen.
  if (result == IDCANCEL && GetCommonDialogError() == FNERR_BUFFERTOOSMALL) {
    CString text;
    text.LoadString(kIdsSelectionTooLong);
    MessageBoxDialog box(text, MB_OK);
    box.Run(AfxGetMainWnd());
  }
  // OFN_NOCHANGEDIR does not cover the change made above for the initial path, so drive and folder
  // are put back here too.
  if (keepFolder != 0) {
    _chdrive(oldDrive);
    _chdir(oldFolder.c_str());
  }
  g_frameworkHook = nullptr;
  m_ofn.lpfnHook = frameworkHook;
  if (multi) StartSelection();
  return result;
}

// Sets the position before the first file and leaves no current one, so the part getters give
// empty texts until NextFile has been called. Setting multi_ also switches those getters from the
// framework's result to current_.
void FileNameDialog::StartSelection() {
  selection_ = GetStartPosition();
  current_.Empty();
  multi_ = 1;
}

int FileNameDialog::NextFile() {
  if (multi_ == 0) return 0;
  // A null position means that the last file was already handed out; current_ is cleared so that
  // its parts are not read again.
  if (selection_ == nullptr) {
    current_.Empty();
    return 0;
  }
  // GetNextPathName moves selection_ on and makes it null after the last file, which ends the
  // iteration on the following call.
  current_ = GetNextPathName(selection_);
  return 1;
}

CString& FileNameDialog::GetPart(CString& out, Part part) const {
  if (multi_ == 0) {
    switch (part) {
      case kFullPath: out = CFileDialog::GetPathName(); break;
      case kName: out = CFileDialog::GetFileName(); break;
      case kTitle: out = CFileDialog::GetFileTitle(); break;
      case kExtension: out = CFileDialog::GetFileExt(); break;
    }
    return out;
  }
  out.Empty();
  if (current_.IsEmpty()) return out;
  const int slash = current_.ReverseFind('\\');
  const CString name = slash < 0 ? current_ : current_.Mid(slash + 1);
  // The last dot counts: for "C:\DATA\A.TAR.GZ" the name is "A.TAR.GZ" and the title "A.TAR". A
  // name without a dot is its own title.
  const int dot = name.ReverseFind('.');
  switch (part) {
    case kFullPath: out = current_; break;
    case kName: out = name; break;
    case kTitle: out = dot < 0 ? name : name.Left(dot); break;
    case kExtension: {
      const int lastDot = current_.ReverseFind('.');
      out = lastDot < 0 ? CString() : current_.Mid(lastDot + 1);
      break;
    }
  }
  return out;
}

CString& FileNameDialog::GetPathName(CString& out) const { return GetPart(out, kFullPath); }
CString& FileNameDialog::GetFileName(CString& out) const { return GetPart(out, kName); }
CString& FileNameDialog::GetFileTitle(CString& out) const { return GetPart(out, kTitle); }
CString& FileNameDialog::GetFileExt(CString& out) const { return GetPart(out, kExtension); }

// Checks folders as well as the file name, one component per round. "C:\DATA\REPORT.TXT" skips
// "C:" and the first backslash, then passes DATA (4) and REPORT.TXT (6 and 3).
int FileNameDialog::IsShortFileName(const char* path) {
  if (path == nullptr) return 0;
  const char* p = path;
  if (const char* colon = strchr(p, ':')) p = colon + 1;
  if (*p == '\\') ++p;
  while (true) {
    const char* end = strchr(p, '\\');
    const size_t length = end != nullptr ? size_t(end - p) : strlen(p);
    const std::string component(p, length);
    // The first dot splits the component, so a second dot counts as part of the extension:
    // "A.B.TXT" has the extension "B.TXT", five characters, and fails. An empty component, as
    // after a final backslash, fails on its base length of 0.
    const size_t dot = component.find('.');
    const size_t base = dot == std::string::npos ? component.size() : dot;
    const size_t extension = dot == std::string::npos ? 0 : component.size() - dot - 1;
    if (base < 1 || base > 8 || extension > 3) return 0;
    if (end == nullptr) return 1;
    p = end + 1;
  }
}

// Asks the file system instead of parsing the path: an existing name passes at once, otherwise a
// trial file is created and deleted.
int FileNameDialog::CheckSaveName(const char* name, int platformKind) {
  if (name == nullptr || *name == '\0') return 0;
  if ((platformKind == 1 || platformKind == 2) && IsShortFileName(name) == 0) return 0;
  const DWORD attributes = ::GetFileAttributesA(name);
  if (attributes != INVALID_FILE_ATTRIBUTES) return 1;
  // Made exclusively, so a file that appeared meanwhile is not the test's to remove.
  HANDLE file = ::CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    ::CloseHandle(file);
    ::DeleteFileA(name);
    return 1;
  }
  const DWORD error = ::GetLastError();
  // Only errors that speak against the path or name itself refuse it. Others, such as denied
  // access, return 1 and leave the dialog to go on.
  return error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_NAME ||
                 error == ERROR_BAD_PATHNAME || error == ERROR_INVALID_DRIVE
             ? 0
             : 1;
}

UINT_PTR CALLBACK FileNameDialog::SaveNameHook(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The framework's hook sees every message first; its answer is replaced only when a name is
  // refused.
  const UINT_PTR answer = PassOn(hWnd, message, wParam, lParam);
  if (message == WM_COMMAND && HIWORD(wParam) == 0 && LOWORD(wParam) == IDOK) {
    // The older dialog: the typed name is in its name field.
    char name[1024] = {};
    ::SendDlgItemMessageA(hWnd, kFileNameFieldId, WM_GETTEXT, sizeof name, reinterpret_cast<LPARAM>(name));
    if (CheckSaveName(name, GetPlatformKind()) == 0) {
      ShowSaveNameRefused(hWnd, name);
      // A nonzero answer tells the dialog that the message is dealt with, so it stays open for
      // another name.
      return 1;
    }
  } else if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == UINT(CDN_FILEOK)) {
    // The Explorer form asks its hook before it closes.
    auto* notify = reinterpret_cast<OFNOTIFYA*>(lParam);
    const char* name = notify->lpOFN != nullptr ? notify->lpOFN->lpstrFile : nullptr;
    if (name != nullptr && CheckSaveName(name, GetPlatformKind()) == 0) {
      // In the Explorer form the hook's window is a child of the dialog, so the message box is
      // owned by its parent. The refusal needs both DWLP_MSGRESULT and the nonzero return value.
      ShowSaveNameRefused(::GetParent(hWnd), name);
      ::SetWindowLongPtrA(hWnd, DWLP_MSGRESULT, 1);
      return 1;
    }
  }
  return answer;
}

CString FileNameDialog::SelectionText(HWND list) {
  const int count = int(::SendMessageA(list, LB_GETSELCOUNT, 0, 0));
  if (count <= 0) return CString();
  std::vector<int> items(size_t(count), 0);
  // The list reports how many indexes it stored; an error gives a negative number, and the loop
  // below then does nothing.
  const int got = int(::SendMessageA(list, LB_GETSELITEMS, WPARAM(count), reinterpret_cast<LPARAM>(items.data())));
  std::string text;
  for (int i = 0; i < got; ++i) {
    const int length = int(::SendMessageA(list, LB_GETTEXTLEN, WPARAM(items[size_t(i)]), 0));
    if (length <= 0) continue;
    // LB_GETTEXTLEN leaves out the terminating NUL, hence the one extra byte.
    std::vector<char> item(size_t(length) + 1, '\0');
    ::SendMessageA(list, LB_GETTEXT, WPARAM(items[size_t(i)]), reinterpret_cast<LPARAM>(item.data()));
    if (!text.empty()) text += ' ';
    text += item.data();
  }
  if (!text.empty()) ::CharLowerBuffA(&text[0], DWORD(text.size()));
  return CString(text.c_str());
}

void FileNameDialog::FillNameFromSelection(HWND dialog) {
  const CString text = SelectionText(::GetDlgItem(dialog, kFileListId));
  HWND field = ::GetDlgItem(dialog, kFileNameFieldId);
  ::SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(text)));
  // The caret after the text.
  ::SendMessageA(field, EM_SETSEL, WPARAM(text.GetLength()), LPARAM(text.GetLength()));
}

// Runs of blanks count as one separator: folder "C:\DATA" with names " a.txt  b.txt" gives
// "C:\DATA a.txt b.txt". Null arguments count as empty.
CString FileNameDialog::SelectionResult(const char* folder, const char* names) {
  std::string result(folder != nullptr ? folder : "");
  for (const char* p = names; p != nullptr && *p != '\0';) {
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end != '\0' && *end != ' ') ++end;
    if (end > p) {
      result += ' ';
      result.append(p, size_t(end - p));
    }
    p = end;
  }
  return CString(result.c_str());
}

void FileNameDialog::StoreSelection(HWND dialog, OPENFILENAMEA* ofn) {
  HWND field = ::GetDlgItem(dialog, kFileNameFieldId);
  const int length = ::GetWindowTextLengthA(field);
  if (ofn == nullptr || ofn->lpstrFile == nullptr || length <= 0) return;
  std::vector<char> names(size_t(length) + 1, '\0');
  ::GetWindowTextA(field, names.data(), length + 1);
  // Without a blank there is just one name, and with a backslash or colon the user typed a path;
  // both leave lpstrFile as it is.
  if (strchr(names.data(), ' ') == nullptr || strpbrk(names.data(), "\\:") != nullptr) return;
  // The dialog's folder is the current one while it runs.
  char folder[MAX_PATH];
  const DWORD n = ::GetCurrentDirectoryA(sizeof folder, folder);
  if (n == 0 || n >= sizeof folder) return;
  const CString result = SelectionResult(folder, names.data());
  // The terminating NUL needs room as well: a result of 59998 characters just fits an nMaxFile of
  // 59999. A longer one is not copied, not even in part.
  if (DWORD(result.GetLength()) + 1 > ofn->nMaxFile) return;
  memcpy(ofn->lpstrFile, static_cast<LPCSTR>(result), size_t(result.GetLength()) + 1);
}

UINT_PTR CALLBACK FileNameDialog::MultiSelectHook(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kFileListId && HIWORD(wParam) == LBN_SELCHANGE) {
    // The name field is filled before the framework's hook runs, and the answer 1 then keeps the
    // dialog's own handling from writing over the text.
    FillNameFromSelection(hWnd);
    PassOn(hWnd, message, wParam, lParam);
    return 1;
  }
  if (message == kFileOkMessage) {
    // The result in the older dialog's form (folder, then the names), as the
    // name field lists them.
    StoreSelection(hWnd, reinterpret_cast<OPENFILENAMEA*>(lParam));
  }
  return PassOn(hWnd, message, wParam, lParam);
}
