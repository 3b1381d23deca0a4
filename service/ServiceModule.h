#pragma once
// The application's online-service commands: the installed test, connecting,
// service pages, the file list, the update check and its installer, and the
// transmission of the return. ProgramServiceModule adds the application's
// own command entries and forwards them here.
//
// Win32 only.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/NamedCommandTarget.h"
#include "service/ServiceSession.h"
#include "service/UpdateReader.h"
#include "ui/BaseDialog.h"

class DocumentObject;
class FormInstance;

// The details of an update: one line per entry of the reader.
class UpdateDetailsDialog : public BaseDialog {
 public:
  UpdateDetailsDialog(UINT templateId, const UpdateReader& reader, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  static std::string EntryLine(const UpdateEntry& entry);

 private:
  const UpdateReader& reader_;
};

// Template 8009: the check runs as soon as the dialog is up; Install ends it
// with IDOK once the package is applied.
class UpdateDialog : public BaseDialog {
 public:
  UpdateDialog(UINT templateId, UpdateReader& reader, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  virtual BaseDialog* MakeDetailsDialog(UINT templateId, UpdateReader& reader);

 protected:
  afx_msg void OnCheck();
  afx_msg void OnInstall();
  afx_msg void OnDetails();
  DECLARE_MESSAGE_MAP()

 private:
  void Fail();
  UpdateReader& reader_;
};

class ServiceModule : public NamedCommandTarget {
 public:
  ServiceModule(uint32_t serviceTextId, uint32_t secondValue, const char* name = "ServiceModule");
  ~ServiceModule() override;
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  uint32_t ServiceTextId() const { return serviceTextId_; }
  uint32_t SecondValue() const { return secondValue_; }
  uint16_t Tested() const { return tested_; }
  uint16_t Available() const { return available_; }

  // 1 when the service file (string 11450) exists, as named or in the program folder.
  int IsServiceAvailable();
  // The cached answer: tested once, until Connect runs.
  int IsServiceAvailableCached();
  void OpenServicePage();
  void ShowServiceText();
  void Connect();
  // Asks first (11467); No sends nothing and answers 25001.
  uint16_t SendFileList(uint16_t textId, uint16_t defaultId);
  void CheckForUpdates();
  int TransmitReturn(const char* text);
  // The current return handed to the service in two passes (saved first
  // when modified); the result shown. The transfer's status, 2 when there is
  // no return document or another request runs.
  StatusCode TransferReturn();
  static std::string GetServiceProgramPath();
  static uint16_t TD_SERVICE_CALL ReportProgress(uint32_t event, const ServiceCompletionRecord* record);

  virtual BaseDialog* MakeUpdateDialog(UINT templateId, UpdateReader& reader);
  // Gates the request: 1 when the current return's main-form values could
  // be read into out.
  virtual int BuildRequestText(DocumentObject* document, const char* text, std::string& out);
  // Appends one piece for each value of the instance (locked meanwhile):
  // the field's name, "=" and the value as a form shows it (from the first
  // '-' on cut for a value whose flag byte is 1 or 4; no group commas in a
  // number), each translated and followed by the separator. 0 when the
  // instance cannot be locked, a value cannot be formatted or a field has
  // no name.
  int AppendFieldPieces(FormInstance* instance, std::string& out);

  // The received file's name after the transmission (the extension swapped).
  static std::string RenameReceived(const std::string& path);
  // 1 when path names a file directly inside folder (the folder the program gave).
  static int IsInFolder(const std::string& path, const std::string& folder);

 protected:
  // The data folders walked by the file list (the session's form folders).
  virtual std::vector<std::string> DataFolders();
  // The folder the received file arrives in.
  virtual std::string TargetFolder();
  // The return the transmission reads (the shell's current document).
  virtual DocumentObject* CurrentDocument();
  // Saves the active document when modified: 1 to go on.
  virtual int SaveBeforeUpdate();
  // Starts the installer; false when it did not start.
  virtual bool StartInstaller(const std::string& installer, const std::string& package);

  afx_msg void OnOpenServicePage();
  afx_msg void OnShowServiceText();
  afx_msg void OnConnect();
  afx_msg void OnSendFileList();
  afx_msg void OnEnableCached(CCmdUI* cmdUI);
  afx_msg void OnEnableDirect(CCmdUI* cmdUI);
  DECLARE_MESSAGE_MAP()

 private:
  DocumentObject* owner_ = nullptr;
  uint32_t serviceTextId_;
  uint32_t secondValue_;
  uint16_t tested_ = 0;
  uint16_t available_ = 1;
  ServiceSession session_{1, 0};
};

// The application's service module: its commands (check for updates, transmit
// the return, their enabling) forward to the module's operations.
class ProgramServiceModule : public ServiceModule {
 public:
  ProgramServiceModule(uint32_t serviceTextId, uint32_t secondValue)
      : ServiceModule(serviceTextId, secondValue, "ProgramServiceModule") {}

  afx_msg void OnCheckForUpdates() { CheckForUpdates(); }
  afx_msg void OnTransmitReturn();
  afx_msg void OnTransferReturn() { TransferReturn(); }
  afx_msg void OnEnableService(CCmdUI* cmdUI) { ServiceModule::OnEnableCached(cmdUI); }
  std::string ServiceProgramPath() const { return ServiceModule::GetServiceProgramPath(); }
  DECLARE_MESSAGE_MAP()
};

// The running transmission's busy window (null when none waits).
class StatusDialog;
StatusDialog* RunningBusyWindow();
