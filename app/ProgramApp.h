#pragma once
// The application object's concrete class: it creates the main frame with
// its toolbar and status line and makes the documents. The program's one
// object is static (taxdesk/); CreateWorkspaceFactory is defined there, as
// it makes objects of the folders above the shell.
//
// Win32 only.
#include "app/AppDocumentLink.h"
#include "app/MainApp.h"

class FormCatalog;
class MainFrame;
class NamedCommandTarget;
class StatusLine;

class ProgramApp : public MainApp {
  DECLARE_DYNAMIC(ProgramApp)
 public:
  ProgramApp();
  ~ProgramApp() override;

  static ProgramApp* Instance();
  // The window class the main frame registers and the driver looks for.
  static const char* FrameClassName();

  CWnd* CreateMainWindow() override;
  CWnd* GetStatusLine() override;
  StatusCode CreateWorkspaceFactory() override;
  // The program's service module (defined with the program's start-up, as
  // it makes an object of the folders above the shell); null without memory.
  static NamedCommandTarget* CreateServiceModule();
  int ExitInstance() override;

  // The document makers: a ProgramDocument of the file; a new one with a
  // return of the only main library, or of the type dialog's choice (null
  // with 25001 when it is cancelled). Null with the status on failure.
  virtual void* CreateDocumentForFile(StatusCode* status, const char* path);
  virtual void* CreateNewDocument(StatusCode* status);
  virtual void* CreateDocumentFromChoice(StatusCode* status, int a, int choice);
  // A new ProgramDocument with a return of the library.
  virtual void* CreateDocumentForLibrary(StatusCode* status, FormCatalog* library);

 private:
  StatusLine* statusLine_ = nullptr;
  AppDocumentLink documentLink_;
};
