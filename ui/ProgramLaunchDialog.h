#pragma once
// The question a workspace command asks when the screen does not suit the
// program: a stop icon (21000) and the template's message, with two ways
// on: continue (posts command 21002 and ends with 21505), or start the
// display settings program from the Windows folder and close this program
// (ends with 21506, then the main window hears ID_APP_EXIT). Template 21002
// and program string 21507 on Windows 95, 21001 and 21506 elsewhere.
//
// The program is started by its quoted full path. When it does not start,
// message 21513 names it and the dialog stays: the program goes on.
//
// Win32 only.
#include <windows.h>

#include "ui/BaseDialog.h"

enum : UINT {
  kTemplateLaunch = 21001,
  kTemplateLaunch95 = 21002,
  kCmdLaunchContinue = 21002,  // posted by the continue button
  kLaunchContinued = 21505,
  kLaunchStarted = 21506,
  kStringLaunchProgram = 21506,
  kStringLaunchProgram95 = 21507,
  kStringLaunchFailed = 21513,  // %1 the program's path
  kLaunchIcon = 21000,
  kLaunchContinue = 21003,
  kLaunchStart = 21004,
};

class ProgramLaunchDialog : public BaseDialog {
  DECLARE_DYNAMIC(ProgramLaunchDialog)
 public:
  ProgramLaunchDialog();
  ~ProgramLaunchDialog() override;

  BOOL OnInitDialog() override;
  afx_msg void OnContinue();
  afx_msg void OnLaunch();
  afx_msg void OnBeep();
  // The command line of the program: the Windows folder and the name, quoted.
  static CString ProgramCommandLine(const char* folder, const char* name);
  DECLARE_MESSAGE_MAP()

 private:
  bool windows95_;
  HICON icon_ = nullptr;
};
