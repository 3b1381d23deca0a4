#pragma once
// The application's third level: the program INI file, the session
// environment, the workspace factory and the resource holder, the toolbar,
// InitApplication, the start-up step and the start-up document.
//
// Win32 only.
#include <cstdint>

#include "app/AppShell.h"
#include "app/SessionEnvironment.h"

#include "app/MdiFrameBase.h"

class CheckEngine;

// The application's toolbar.
class AppToolBar : public ProgramToolBar {
  DECLARE_DYNAMIC(AppToolBar)
};

extern int16_t StartupSwitch;

// Validates the saved library links of the session's libraries (rebuilt
// when stale); its status (107 when the file cannot be written) is the
// start-up step's last result.
void CheckSavedListFile(StatusCode* status);

// The session's form work queue as the pending work runner sees it.
class SessionWorkSource : public PendingWorkSource {
 public:
  explicit SessionWorkSource(SessionEnvironment& environment) : environment_(environment) {}
  uint32_t PendingCount() const override;
  FormInstance* RunWorkItem(StatusCode* status, uint32_t a, int flag) override;

 private:
  SessionEnvironment& environment_;
};

class MainApp : public AppShell {
 public:
  MainApp();
  ~MainApp() override;

  static MainApp* Instance();

  BOOL InitApplication() override;
  int ExitInstance() override;

  StatusCode RunStartupStep(int firstRun) override;
  StatusCode OpenStartupDocument(const char* path, size_t moreWords) override;
  // The document of the INI's last-document value, else command 10000; 0.
  StatusCode OpenLastDocument();
  // Opens the document at path through the application's document manager;
  // 9028 while the program has none.
  virtual StatusCode OpenDocumentAt(const char* path);
  virtual StatusCode CreateWorkspaceFactory() = 0;
  // Makes the frame's toolbar from bitmap bitmapId and the button ids.
  StatusCode CreateToolBar(uint16_t bitmapId, MdiFrameBase* frame, const uint32_t* ids, uint32_t count);
  CToolBar* GetToolBar() const { return toolBar_; }

  PendingWorkSource* WorkSource() override { return &workSource_; }

  SessionEnvironment& Environment() { return environment_; }
  // The session's check engine over the form engine, its entries reread
  // from the loaded library; null before the engine is made.
  CheckEngine* GetCheckEngine();
  ResourceHolder* GetResourceHolder() const { return resourceHolder_; }
  WorkspaceFactoryBase* GetWorkspaceFactory() const { return workspaceFactory_; }
  const CString& ProfilePath() const { return profilePath_; }
  int IniFlag() const { return iniFlag_; }

 protected:
  // The INI file's path: the Windows folder and text 9042 (tests replace it);
  // empty when it does not fit MAX_PATH.
  virtual CString MakeProfilePath();
  void SetWorkspaceFactory(WorkspaceFactoryBase* factory) { workspaceFactory_ = factory; }

 private:
  void PointProfileAt(const CString& path);

  WorkspaceFactoryBase* workspaceFactory_ = nullptr;
  SessionEnvironment environment_;
  SessionWorkSource workSource_{environment_};
  CString profilePath_;
  LPCSTR savedProfileName_ = nullptr;
  bool profileSaved_ = false;
  ResourceHolder* resourceHolder_ = nullptr;
  int iniFlag_ = 0;
  CToolBar* toolBar_ = nullptr;
  CheckEngine* checkEngine_ = nullptr;
};
