#pragma once
// The document's workspace module: the command module that owns the
// document's workspace window, switches the return into and out of
// workspace mode and through which every screen is asked for.
// NavigationModule is the one each document carries (module 9, made by the
// application's workspace factory): it relates screen codes to the seven
// screen families and goes to a family's first screen.
#include <cstdint>

#include "app/NamedCommandTarget.h"
#include "foundation/Status.h"
#include "render/ResourceString.h"

class BaseDialog;
class CCmdUI;
class DocumentObject;
class FormInstance;
class NavigationContext;
class NavigationState;
class WorkspaceFactory;
class WorkspaceWindow;

enum : UINT {
  kMsgBeforeWorkspace = 4026,   // to the main window before a workspace window opens
  kMsgLeftWorkspace = 4027,     // to the main window when a return leaves workspace mode
  kMsgCloseForWorkspace = 4028, // to each document window: 0 lets it close
  kCmdLeaveWorkspace = 21001,
  kCmdPostLeave = 21002,
  kCmdOpenWorkspace = 21003,
  kCmdGoToRecorded = 21004,
  kCmdToggleWorkspaceOption = 21005,
  kCmdWorkspaceFailed = 21013,
  kCmdFamilyFirst = 21030,      // the seven family commands, 21030-21036
  kStringFamily7Start = 21531,  // the seventh command's text with a start screen
  kStringFamily7 = 21532,       // and without one
};

class WorkspaceModule : public NamedCommandTarget {
  DECLARE_MESSAGE_MAP()
public:
  // Does nothing more when *status holds an error; else the document's
  // navigation state is made when missing, and its failure (10250 without
  // a document or file, 3 without memory) becomes *status: the caller then
  // deletes the module. Neither the document nor the factory is owned.
  WorkspaceModule(StatusCode* status, NavigationContext* document, WorkspaceFactory* factory, const char* name);
  ~WorkspaceModule() override;
  NavigationContext* GetDocument() const { return document_; }
  WorkspaceFactory* GetFactory() const { return factory_; }
  // The workspace window: null before one is made.
  WorkspaceWindow* GetWorkspaceWindow() const { return workspaceWindow_; }
  int GetOption() const { return option_; }
  // Told by the window when it goes.
  void OnWindowGone() { workspaceWindow_ = nullptr; }

  // 10250 when the return is not in workspace mode; with the flag the
  // return leaves it and its form view shows.
  virtual StatusCode CloseWorkspace(int flag);
  // The family of a code (1-7, 0 none) and a family's first code.
  virtual int ClassifyScreenCode(uint16_t code) { return code ? 0 : 0; }
  virtual uint16_t FirstCodeOfKind(int) { return 10101; }
  // The navigation bit (1-based) of a code and the screen code of the
  // navigation list's row that stands for it: 1, or 0 (nothing set) when
  // the code maps to no bit.
  virtual int MapCodeToBit(uint16_t, int*, uint16_t*) { return 0; }
  virtual StatusCode GoToScreen(uint16_t code, const char* name, int show, FormInstance* instance, uint16_t field,
                                uint32_t sub, uint16_t g, uint32_t h);
  // A place of the return: the workspace is left first when the return is
  // in it, then the instance opens in a form view at the field.
  virtual StatusCode ShowFieldPosition(FormInstance* instance, uint16_t field, uint16_t sub);

  StatusCode CreateWorkspaceWindow();
  int IsInWorkspaceMode();
  int CanOpenWorkspace();

  void OpenWorkspace();
  void GoToRecordedScreen();
  void PostLeaveRequest();
  void LeaveWorkspace();
  void ToggleOption();
  // A screen could not be shown: says so and goes back to the form view.
  void OnScreenFailed();
  // The modeless busy panel (dialog 21000) under the wait cursor while the
  // workspace opens; one at a time. Hiding ends the wait cursor.
  void ShowBusyPanel();
  void HideBusyPanel();
  BaseDialog* GetBusyPanel() const { return busyPanel_; }
  enum : uint16_t { kBusyPanelTemplate = 21000 };
  void OnUpdateOpenWorkspace(CCmdUI* ui);
  void OnUpdateWorkspaceMode(CCmdUI* ui);
  void OnUpdateToggleOption(CCmdUI* ui);

  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

protected:
  DocumentObject* GetDocumentObject() const;
  NavigationState* GetState() const;

private:
  NavigationContext* document_;
  WorkspaceFactory* factory_;
  WorkspaceWindow* workspaceWindow_ = nullptr;
  BaseDialog* busyPanel_ = nullptr;  // null while none is shown
  bool busyCursor_ = false;          // the wait cursor the busy panel started
  int option_ = 0;
};

// The workspace module of the current document, or null.
WorkspaceModule* FindWorkspaceModule();

class NavigationModule : public WorkspaceModule {
  DECLARE_MESSAGE_MAP()
public:
  NavigationModule(StatusCode* status, NavigationContext* document, WorkspaceFactory* factory);
  int ClassifyScreenCode(uint16_t code) override;
  uint16_t FirstCodeOfKind(int family) override;
  // The bit is the code's family; the row the family's in the list.
  int MapCodeToBit(uint16_t code, int* bit, uint16_t* value) override;
  // The screen of a family command (1-7).
  static uint16_t FamilyCommandCode(int command, int startScreen);
  // The seventh command's menu text, by the start screen of the document's
  // return when the module was made.
  const TextString& GetFamily7Label() const { return family7Label_; }
  uint16_t GetFamily7LabelId() const { return family7LabelId_; }
  void GoToFamily(uint16_t code);
  void OnFamilyCommand(UINT id);
  void OnUpdateFamilyCommand(CCmdUI* ui);

private:
  uint16_t family7LabelId_;
  ResourceString family7Label_;
};

class DocumentObject;
// The document's workspace module, found under its name; null when the
// document carries none.
WorkspaceModule* FindWorkspaceModule(DocumentObject* document);
