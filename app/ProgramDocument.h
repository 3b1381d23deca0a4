#pragma once
// The upper document levels. MainDocument keeps the document manager that
// made it and the program's way of showing a form instance: a request made
// while the document is in workspace mode is recorded and posted as 21002,
// and served when that command comes back. ProgramDocument is the document
// the application makes for every return file: it owns the menu,
// accelerators and toolbar of menu 30001, which the main window installs
// while the document is active, and the document's twenty command modules
// and its form windows, made by the makers the program registers.
//
// Win32 only.
#include <cstdint>

#include "app/ReturnFileDocument.h"

class DocumentPartsFactory;
class NamedCommandTarget;
class ProgramDocument;

enum : UINT {
  kCmdShowMainForm = 10018,     // posted for the return's main form
  kCmdShowPendingForm = 21002,  // posted for a recorded show request
};

class MainDocument : public ReturnFileDocument {
 public:
  MainDocument(StatusCode* status, DocumentSet* set) : ReturnFileDocument(status, set) {}
  MainDocument(StatusCode* status, DocumentSet* set, const char* path, bool quiet = false)
      : ReturnFileDocument(status, set, path, quiet) {}
  ~MainDocument() override;

  DocumentManager* GetDocumentManager() override { return manager_; }
  void SetDocumentManager(DocumentManager* manager) { manager_ = manager; }

  // A recorded request is served first (and cleared). The active return's
  // main form, asked for without a field, posts 10018, which the document
  // answers. In workspace mode
  // (the navigation switch on) the request is recorded and 21002 posted;
  // otherwise the instance's window is activated or opened. Without an
  // instance 6.
  StatusCode ShowFormInstance(FormInstance* instance, uint16_t field, uint16_t sub) override;
  // A resolver that answers the return's first instance of a form.
  InstanceMaker* CreateLinkResolver() override;
  // The document's parts maker (commands/DocumentPartsFactory.h), new and
  // owned by the caller; null without a registered maker or memory.
  DocumentPartsFactory* CreatePartsFactory();
  using PartsFactoryMaker = DocumentPartsFactory* (*)(MainDocument* document);
  static void SetPartsFactoryMaker(PartsFactoryMaker maker);

  // The process-wide pending-show record: a document, an instance of it, a
  // field and a sub-position. It is checked on use (the instance must still
  // be one of the document's) and cleared when its document goes.
  struct PendingShow {
    MainDocument* document = nullptr;
    FormInstance* instance = nullptr;
    uint16_t field = 0;
    uint16_t sub = 0;
  };
  static const PendingShow& GetPendingShow();
  static void ClearPendingShow();

  // 1 when the active return's library, resolved to the main library at the
  // top of its chain, has a string pair 4190 whose first name is not blank.
  int HasLibraryStartPair();
  // 1 when the active return's name is text 20688 or 20689, case ignored.
  int IsActiveReturnOfFixedKind();

  // The instance belongs to one of this document's returns.
  bool OwnsInstance(const FormInstance* instance) const;

  // Command 10018: the main form in the form view; in workspace mode it is
  // recorded and shown when the workspace has closed.
  void OnShowMainForm();
  DECLARE_MESSAGE_MAP()

 private:
  bool InWorkspaceMode();
  bool IsMainFormInstance(const FormInstance* instance);
  void RecordPendingShow(FormInstance* instance, uint16_t field, uint16_t sub);

  DocumentManager* manager_ = nullptr;
};

// Made by the workspace for each program document: its ninth command
// module. Until one is registered the slot stays empty, as for a module
// that cannot be made.
class WorkspaceModuleMaker {
 public:
  virtual ~WorkspaceModuleMaker() = default;
  // The document's workspace module, or null.
  virtual NamedCommandTarget* MakeWorkspaceModule(ProgramDocument* document) = 0;
};

class ProgramDocument : public MainDocument {
 public:
  // The document's command modules, in their order of precedence.
  static constexpr int kModuleSlots = 20;
  static constexpr int kWorkspaceSlot = 8;  // the ninth: the workspace's
  // Makes the module of one slot; null when it cannot be made.
  using ModuleMaker = NamedCommandTarget* (*)(ProgramDocument* document);
  // The program's makers (set once at start-up); a slot without one stays
  // empty. The workspace slot takes the workspace's maker.
  static void SetModuleMaker(int slot, ModuleMaker maker);
  static void SetWorkspaceModuleMaker(WorkspaceModuleMaker* maker);
  static WorkspaceModuleMaker* GetWorkspaceModuleMaker();
  // A form window for the instance with its handlers attached; null when
  // it cannot be made. None registered: the return document's form window.
  using FormWindowMaker = CWnd* (*)(ProgramDocument* document, FormInstance* instance);
  static void SetFormWindowMaker(FormWindowMaker maker);

  ProgramDocument(StatusCode* status, DocumentSet* set);
  ProgramDocument(StatusCode* status, DocumentSet* set, const char* path, bool quiet = false);
  ~ProgramDocument() override;

  // The same set every time.
  CommandBarSet* Activate(int flag) override;
  CommandBarSet& CommandBars() { return commandBars_; }
  virtual void* GetAttachedObject() const { return attached_; }
  virtual void SetAttachedObject(void* object) { attached_ = object; }

  // Makes and adds the modules slot by slot; always 0.
  StatusCode AttachCommandModules();
  // The command module under that name, or null.
  NamedCommandTarget* FindModule(const char* name);

  CWnd* CreateFormWindow(FormInstance* instance) override;

 private:
  CommandBarSet commandBars_;
  void* attached_ = nullptr;
};
