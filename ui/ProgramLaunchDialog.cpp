#include "ui/ProgramLaunchDialog.h"

#include "framework/Afx.h"
#include "kit/ShellHost.h"
#include "render/DisplayMetrics.h"
#include "ui/MessageBox.h"

IMPLEMENT_DYNAMIC(ProgramLaunchDialog, BaseDialog)

BEGIN_MESSAGE_MAP(ProgramLaunchDialog, BaseDialog)
  ON_BN_CLICKED(kLaunchContinue, OnContinue)
  ON_BN_CLICKED(kLaunchStart, OnLaunch)
  ON_CONTROL(STN_CLICKED, kLaunchIcon, OnBeep)
  ON_CONTROL(STN_DBLCLK, kLaunchIcon, OnBeep)
END_MESSAGE_MAP()

ProgramLaunchDialog::ProgramLaunchDialog()
    : BaseDialog(GetPlatformKind() == 3 ? kTemplateLaunch95 : kTemplateLaunch, nullptr),
      windows95_(GetPlatformKind() == 3) {}

ProgramLaunchDialog::~ProgramLaunchDialog() {
  if (icon_ != nullptr) ::DestroyIcon(icon_);
}

BOOL ProgramLaunchDialog::OnInitDialog() {
  SetTitle(AfxGetAppName());
  if (HWND control = ::GetDlgItem(m_hWnd, kLaunchIcon)) {
    icon_ = CopyIcon(::LoadIconA(nullptr, IDI_HAND));
    ::SendMessageA(control, STM_SETICON, reinterpret_cast<WPARAM>(icon_), 0);
  }
  return BaseDialog::OnInitDialog();
}

void ProgramLaunchDialog::OnContinue() {
  EndDialog(kLaunchContinued);
  GetShellHost().PostCommand(kCmdLaunchContinue, 0, 0);
}

CString ProgramLaunchDialog::ProgramCommandLine(const char* folder, const char* name) {
  CString path(folder);
  if (path.GetLength() != 0 && path[path.GetLength() - 1] != '\\') path += '\\';
  path += name;
  return CString("\"") + path + "\"";
}

void ProgramLaunchDialog::OnLaunch() {
  CString name;
  name.LoadString(windows95_ ? kStringLaunchProgram95 : kStringLaunchProgram);
  if (name.GetLength() != 0) {
    char folder[256] = "";
    UINT n = ::GetWindowsDirectoryA(folder, sizeof folder);
    if (n == 0 || n >= sizeof folder) folder[0] = '\0';
    CString line = ProgramCommandLine(folder, name);
    if (!AfxStartProgram(line)) {
      // Nothing started: say so and stay, so the program is not left for nothing.
      CString text;
      AfxFormatString1(text, kStringLaunchFailed, line);
      MessageBoxDialog box(text, MB_OK | MB_ICONEXCLAMATION);
      box.Run(this);
      return;
    }
  }
  EndDialog(kLaunchStarted);
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
}

void ProgramLaunchDialog::OnBeep() { AfxMessageBeep(MB_ICONASTERISK); }
