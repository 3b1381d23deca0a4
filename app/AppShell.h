#pragma once
// The application's second level: the idle-work lock, the field-status text
// map, the start-up (InitInstance) with the version check and the recorded
// outcome, and the idle step.
//
// Win32 only.
#include <cstdint>

#include "app/AppBase.h"
#include "app/ShellParts.h"
#include "foundation/Status.h"

class AppShell : public AppBase {
 public:
  AppShell();
  ~AppShell() override;

  static AppShell* Instance();

  BOOL InitInstance() override;
  BOOL OnIdle(LONG count) override;

  // The active document when it is a return document, else null.
  DocumentObject* GetCurrentDocument();

  void SuspendIdleWork() { ++idleLock_; }
  void ResumeIdleWork() { if (idleLock_ > 0) --idleLock_; }
  int IsIdleWorkAllowed() const { return idleLock_ == 0 ? 1 : 0; }
  uint32_t IdleLock() const { return idleLock_; }

  // 1 when this start is a first run (the stored version differs, or Ctrl
  // is down); status 1004 when the INI file does not exist.
  int CheckVersion(StatusCode* status);
  void TouchMarkerFile();
  // Stores the outcome text of status (nothing for 1004); 1 when it is 0.
  int RecordStartupStatus(StatusCode status, uint16_t textId);
  void ShowStartupFailure();
  uint16_t GetFieldStatusText(uint32_t type, uint32_t kind, uint32_t flags, uint32_t flags2, int flag,
                              int flag2) const;
  FieldStatusTextMap* GetFieldStatusTextMap() const { return fieldStatusTexts_; }

  // The start-up step and document of the levels above.
  virtual StatusCode RunStartupStep(int firstRun) = 0;
  virtual StatusCode OpenStartupDocument(const char* path, size_t moreWords) = 0;
  virtual FieldStatusTextMap* CreateFieldStatusTextMap();
  // The pending form work the idle step works off; null: none.
  virtual PendingWorkSource* WorkSource() { return nullptr; }

  // The profile value section/key (string-table ids) with a default text id
  // (0xFFFF: empty), and its write.
  CString ReadSetting(uint16_t section, uint16_t key, uint16_t defaultId);
  void WriteSetting(uint16_t section, uint16_t key, const char* value);
  static CString Text(uint16_t id);

 protected:
  // The held-Ctrl test of the version check (tests replace it).
  virtual bool IsControlDown() const { return GetKeyState(VK_CONTROL) < 0; }

 private:
  uint32_t idleLock_ = 1;
  FieldStatusTextMap* fieldStatusTexts_ = nullptr;
};
