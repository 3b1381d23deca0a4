#include "app/MediaFile.h"

#include <direct.h>

#include <cctype>
#include <cstring>

#include "framework/App.h"
#include "ui/MessageBox.h"

const UINT DiskPromptMessage = ::RegisterWindowMessageA("TaxdeskDiskPromptRetry");

namespace {

UINT SystemDriveType(const char* root) { return ::GetDriveTypeA(root); }
MediaFileLocator::DriveTypeQuery g_driveType = &SystemDriveType;

// The drive template; its first character becomes the drive letter.
const char kDriveTemplate[] = "A:\\";

}  // namespace

void MediaFileLocator::SetDriveTypeQuery(DriveTypeQuery query) {
  g_driveType = query != nullptr ? query : &SystemDriveType;
}

MediaFileLocator::MediaFileLocator(char* driveBuffer, StatusCode* status, const char* path, UINT dialogId,
                                   CWnd* owner, int mayAsk)
    : drive_(driveBuffer) {
  if (status == nullptr || *status != 0 || path == nullptr || *path == '\0' || driveBuffer == nullptr) return;
  memcpy(driveBuffer, kDriveTemplate, sizeof kDriveTemplate);
  if (path[1] == ':' && isalpha(static_cast<unsigned char>(path[0]))) {
    driveBuffer[0] = char(toupper(static_cast<unsigned char>(path[0])));
  } else {
    // A path without a drive is on the current one.
    driveBuffer[0] = char('A' + _getdrive() - 1);
  }
  while (FileExists(path) == 0) {
    if (mayAsk == 0 || AskForDisk(driveBuffer, dialogId, owner) == 0) {
      *status = kStatusMediaFileMissing;
      return;
    }
  }
}

int MediaFileLocator::FileExists(const char* path) {
  if (path == nullptr || *path == '\0') return 0;
  const DWORD attributes = ::GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? 1 : 0;
}

int MediaFileLocator::AskForDisk(const char* driveText, UINT dialogId, CWnd* owner) {
  char root[4] = {driveText[0], ':', '\\', '\0'};
  if (g_driveType(root) == DRIVE_FIXED) {
    CString text;
    text.LoadString(kIdsFileNotOnFixedDisk);
    MessageBoxDialog box(text, 0);
    box.Run(owner);
    return 0;
  }
  DiskPromptDialog dialog(dialogId, driveText, owner);
  return dialog.DoModal() == IDOK ? 1 : 0;
}

BEGIN_MESSAGE_MAP(DiskPromptDialog, BaseDialog)
  ON_WM_ACTIVATE()
  ON_WM_ACTIVATEAPP()
  ON_REGISTERED_MESSAGE(DiskPromptMessage, OnRegisteredMessage)
  ON_COMMAND(kDiskPromptRetryCommand, OnRetry)
END_MESSAGE_MAP()

DiskPromptDialog::DiskPromptDialog(UINT dialogId, const char* driveText, CWnd* owner) : BaseDialog(dialogId, owner) {
  memcpy(driveText_, kDriveTemplate, sizeof driveText_);
  if (driveText != nullptr) {
    for (size_t i = 0; i < 3 && driveText[i] != '\0'; ++i) driveText_[i] = driveText[i];
  }
  driveText_[3] = '\0';
}

BOOL DiskPromptDialog::OnInitDialog() {
  SetDlgItemText(kDiskPromptTextId, driveText_);
  return BaseDialog::OnInitDialog();
}

void DiskPromptDialog::OnOK() {
  answered_ = 1;
  CDialog::OnOK();
}

void DiskPromptDialog::OnRetry() { OnOK(); }

void DiskPromptDialog::OnCancel() {
  if (closing_ != 0) return;
  closing_ = 1;
  Close();
  closing_ = 0;
}

void DiskPromptDialog::CancelWhenLeft(int state) {
  if (state == 0 && AfxGetMainWnd() != nullptr && answered_ == 0) OnCancel();
}

void DiskPromptDialog::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CancelWhenLeft(int(state));
  BaseDialog::OnActivate(state, other, minimized);
}

void DiskPromptDialog::OnActivateApp(BOOL active, DWORD thread) {
  CancelWhenLeft(active);
  BaseDialog::OnActivateApp(active, thread);
}

LRESULT DiskPromptDialog::OnRegisteredMessage(WPARAM, LPARAM) {
  PostMessage(WM_COMMAND, kDiskPromptRetryCommand, 0);
  return 1;
}
