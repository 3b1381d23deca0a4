#pragma once
// Files that may lie on a removable disk: MediaFileLocator checks that a
// file exists and, when it does not and the caller allows it, asks the user
// to insert the disk (DiskPromptDialog) until the file is there or the user
// gives up (status 25700). The prompt names the drive, cancels itself when
// the user switches away, and retries at once on the program's registered
// message (DiskPromptMessage).
//
// Win32 only.
#include <windows.h>

#include <cstdint>

#include "foundation/Status.h"
#include "ui/BaseDialog.h"

enum : StatusCode { kStatusMediaFileMissing = 25700 };
enum : UINT {
  kDiskPromptTemplate = 25703,
  kDiskPromptTextId = 1010,
  kDiskPromptRetryCommand = 25600,
};
enum : uint16_t { kIdsFileNotOnFixedDisk = 25713 };

// The registered message of the prompt (its name is the program's).
extern const UINT DiskPromptMessage;

class MediaFileLocator {
 public:
  // The system's drive-type query (GetDriveType on "X:\"); tests replace it.
  using DriveTypeQuery = UINT (*)(const char* root);

  // Nothing when the status is set or no path is given. Otherwise the drive
  // ("X:\") goes into driveBuffer (4 characters), and while the file is
  // missing the user is asked (mayAsk) to insert the disk; 25700 when asking
  // is not allowed or the user declines.
  MediaFileLocator(char* driveBuffer, StatusCode* status, const char* path, UINT dialogId, CWnd* owner,
                   int mayAsk);
  const char* Drive() const { return drive_; }

  static int FileExists(const char* path);
  // A fixed disk gets message 25713 and 0; otherwise the prompt runs: 1 for OK.
  static int AskForDisk(const char* driveText, UINT dialogId, CWnd* owner);
  static void SetDriveTypeQuery(DriveTypeQuery query);

 private:
  char* drive_;
};

class DiskPromptDialog : public BaseDialog {
 public:
  DiskPromptDialog(UINT dialogId, const char* driveText, CWnd* owner);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  const char* DriveText() const { return driveText_; }
  int Answered() const { return answered_; }

  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg void OnActivateApp(BOOL active, DWORD thread);
  afx_msg LRESULT OnRegisteredMessage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnRetry();
  DECLARE_MESSAGE_MAP()

 private:
  void CancelWhenLeft(int state);

  char driveText_[4];
  uint16_t closing_ = 0;
  uint16_t answered_ = 0;
};
