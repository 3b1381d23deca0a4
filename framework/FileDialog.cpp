#include "framework/FileDialog.h"

#include <cstdio>
#include <cstring>

#include "framework/App.h"
#include "framework/TestHook.h"
#include "framework/Wnd.h"

namespace {

// Posted to the live dialog under the test hook: run the queued action, then
// press the queued result when the dialog is still open.
const UINT kMsgRunAction = WM_APP + 0x3F0;
const UINT kMsgApplyResult = WM_APP + 0x3F1;

struct LiveAnswer {
  CFileDialog* dialog = nullptr;
  AfxTestHook::Answer answer;
  bool pressed = false;
};
LiveAnswer* g_live = nullptr;

// The dialog's top window: the hook's own window in the older dialog, its
// parent in the Explorer form.
HWND TopDialog(HWND hook, const OPENFILENAMEA& ofn) {
  return (ofn.Flags & OFN_EXPLORER) != 0 ? ::GetParent(hook) : hook;
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : m_ofn(), m_bOpenFileDialog(bOpenFileDialog) {
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hwndOwner = pParentWnd != nullptr ? pParentWnd->GetSafeHwnd() : nullptr;
  m_ofn.hInstance = AfxGetInstanceHandle();
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof m_szFileName;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
  m_ofn.Flags = dwFlags | OFN_ENABLEHOOK | OFN_EXPLORER;
  m_ofn.lpfnHook = &CFileDialog::AfxFileDialogHook;
  m_ofn.lpstrDefExt = lpszDefExt;
  if (lpszFileName != nullptr) lstrcpynA(m_szFileName, lpszFileName, sizeof m_szFileName);
  if (lpszFilter != nullptr) {
    // MFC's form: parts separated by '|'.
    m_strFilter = lpszFilter;
    const int n = m_strFilter.GetLength();
    char* p = m_strFilter.GetBuffer(n);
    for (int i = 0; i < n; ++i) {
      if (p[i] == '|') p[i] = '\0';
    }
    m_strFilter.ReleaseBuffer(n);
    m_ofn.lpstrFilter = m_strFilter;
  }
}

UINT_PTR CALLBACK CFileDialog::AfxFileDialogHook(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* ofn = reinterpret_cast<OPENFILENAMEA*>(lParam);
    auto* self = ofn != nullptr ? reinterpret_cast<CFileDialog*>(ofn->lCustData) : nullptr;
    if (self != nullptr) {
      self->m_hWndDialog = TopDialog(hWnd, *ofn);
      if (g_live != nullptr && g_live->dialog == self) ::PostMessageA(hWnd, kMsgRunAction, 0, 0);
    }
    return TRUE;
  }
  if (g_live != nullptr && message == kMsgRunAction) {
    // The top window asked afresh: the hook's window is the one at hand.
    HWND top = TopDialog(hWnd, g_live->dialog->m_ofn);
    g_live->dialog->m_hWndDialog = top;
    if (g_live->answer.action) g_live->answer.action(CWnd::FromHandle(top));
    ::PostMessageA(hWnd, kMsgApplyResult, 0, 0);
    return TRUE;
  }
  if (g_live != nullptr && message == kMsgApplyResult) {
    // Still open: the action did not end it.
    HWND top = TopDialog(hWnd, g_live->dialog->m_ofn);
    if (!g_live->pressed) {
      g_live->pressed = true;
      const int id = g_live->answer.result == IDOK ? IDOK : IDCANCEL;
      ::PostMessageA(top, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(top, id)));
      ::PostMessageA(hWnd, kMsgApplyResult, 0, 0);
    } else {
      AfxTestHook::Fail("the file dialog stayed open after its answer");
      ::PostMessageA(top, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(top, IDCANCEL)));
    }
    return TRUE;
  }
  return FALSE;
}

INT_PTR CFileDialog::DoModal() {
  m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
  m_ofn.Flags |= OFN_ENABLEHOOK;
  if (m_ofn.lpfnHook == nullptr) m_ofn.lpfnHook = &CFileDialog::AfxFileDialogHook;
  if (m_ofn.hwndOwner == nullptr) {
    CWnd* main = AfxGetMainWnd();
    if (main != nullptr) m_ofn.hwndOwner = main->GetSafeHwnd();
  }
  m_dwError = 0;
  LiveAnswer live;
  if (AfxTestHook::IsActive()) {
    const char* what = m_bOpenFileDialog ? "open file" : "save file";
    if (!AfxTestHook::Take(AfxTestHook::kCommonDialog, what, &live.answer)) {
      AfxTestHook::Record({AfxTestHook::kCommonDialog, what, "", UINT(m_ofn.Flags), 0, IDCANCEL});
      return IDCANCEL;
    }
    if (!live.answer.action) {
      const INT_PTR result = RunWithTestHook(live.answer.text, live.answer.result);
      AfxTestHook::Record({AfxTestHook::kCommonDialog, what, live.answer.text, UINT(m_ofn.Flags), 0, int(result)});
      return result;
    }
    live.dialog = this;
    g_live = &live;
  }
  const BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
  m_dwError = ok ? 0 : ::CommDlgExtendedError();
  m_hWndDialog = nullptr;
  if (g_live == &live) {
    g_live = nullptr;
    AfxTestHook::Record({AfxTestHook::kCommonDialog, m_bOpenFileDialog ? "open file" : "save file",
                         m_ofn.lpstrFile, UINT(m_ofn.Flags), 0, ok ? IDOK : IDCANCEL});
  }
  return ok ? IDOK : IDCANCEL;
}

INT_PTR CFileDialog::RunWithTestHook(const CString& path, int result) {
  if (result != IDOK) return IDCANCEL;
  // The choice as the dialog leaves it, with the Explorer form's second NUL.
  const DWORD need = DWORD(path.GetLength()) + 2;
  if (m_ofn.lpstrFile == nullptr || m_ofn.nMaxFile < need) {
    m_dwError = FNERR_BUFFERTOOSMALL;
    return IDCANCEL;
  }
  memcpy(m_ofn.lpstrFile, static_cast<LPCSTR>(path), size_t(path.GetLength()));
  m_ofn.lpstrFile[path.GetLength()] = '\0';
  m_ofn.lpstrFile[path.GetLength() + 1] = '\0';
  const char* slash = strrchr(m_ofn.lpstrFile, '\\');
  const char* name = slash != nullptr ? slash + 1 : m_ofn.lpstrFile;
  const char* dot = strrchr(name, '.');
  m_ofn.nFileOffset = WORD(name - m_ofn.lpstrFile);
  m_ofn.nFileExtension = WORD(dot != nullptr ? dot + 1 - m_ofn.lpstrFile : path.GetLength());
  if (m_ofn.lpstrFileTitle != nullptr && m_ofn.nMaxFileTitle > 0) lstrcpynA(m_ofn.lpstrFileTitle, name, int(m_ofn.nMaxFileTitle));
  return IDOK;
}

CString CFileDialog::GetPathName() const {
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) == 0) return CString(m_ofn.lpstrFile);
  POSITION pos = GetStartPosition();
  return pos != nullptr ? GetNextPathName(pos) : CString();
}

CString CFileDialog::GetFileName() const {
  const CString path = GetPathName();
  const int slash = path.ReverseFind('\\');
  return slash < 0 ? path : path.Mid(slash + 1);
}

CString CFileDialog::GetFileTitle() const {
  const CString name = GetFileName();
  const int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFileExt() const {
  const CString name = GetFileName();
  const int dot = name.ReverseFind('.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

POSITION CFileDialog::GetStartPosition() const {
  if (m_ofn.lpstrFile == nullptr || m_ofn.lpstrFile[0] == '\0') return nullptr;
  return reinterpret_cast<POSITION>(m_ofn.lpstrFile);
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
  const char* start = reinterpret_cast<const char*>(pos);
  const char* buffer = m_ofn.lpstrFile;
  if (start == nullptr || buffer == nullptr) {
    pos = nullptr;
    return CString();
  }
  const bool explorer = (m_ofn.Flags & OFN_EXPLORER) != 0;
  const char separator = explorer ? '\0' : ' ';
  // The folder ends at the first separator; a lone path has none.
  const char* folderEnd = buffer;
  while (*folderEnd != '\0' && *folderEnd != separator) ++folderEnd;
  const bool several = explorer ? folderEnd[1] != '\0' : *folderEnd == ' ';
  if (!several || (m_ofn.Flags & OFN_ALLOWMULTISELECT) == 0) {
    pos = nullptr;
    return CString(buffer);
  }
  if (start == buffer) start = folderEnd + 1;
  while (!explorer && *start == ' ') ++start;
  const char* end = start;
  while (*end != '\0' && *end != separator) ++end;
  CString folder(buffer, int(folderEnd - buffer));
  CString name(start, int(end - start));
  // The next name, or the end.
  const char* next = end;
  if (explorer) {
    next = *end == '\0' && end[1] != '\0' ? end + 1 : nullptr;
  } else {
    while (*next == ' ') ++next;
    if (*next == '\0') next = nullptr;
  }
  pos = reinterpret_cast<POSITION>(const_cast<char*>(next));
  if (name.IsEmpty()) return CString();
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '\\') folder += '\\';
  return folder + name;
}
