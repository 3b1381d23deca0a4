#pragma once
// The application's document manager: AppDocumentManager makes the
// documents through the application's makers and takes the active document
// as the current one; AppNavigationModule, the module the application
// registers first in its handler list, keeps one pending navigation request
// that it serves when the requested document is ready.
//
// The frame finds the module by name (Find) to open dropped files and the
// start-up document.
//
// Win32 only.
#include <cstdint>

#include "app/DocumentManager.h"
#include "framework/Wnd.h"

class FormCatalog;
class ResourceCatalog;
class ReturnFileDocument;

class AppDocumentManager : public DocumentManager {
 public:
  // The application's ids and flags: filter 10500, default extension 10501,
  // save title 10502, open title 10503, no extra dialog flags, untitled name
  // 10504, single document, save question 10505, binary streams.
  AppDocumentManager();

  // Through the application's makers: an empty path makes a new document.
  DocumentObject* CreateDocument(StatusCode* status, const char* path, FileInputStream* stream) override;
  // The application's active document.
  DocumentObject* GetCurrentDocument(StatusCode* status) override;
};

// The File commands over the application's manager: New, Open, Close,
// Save, Save As and the recent files, each enabled only where it can act
// (Close and Save need a current document), with their failures reported
// once; a made or opened document becomes the active one.
class ProgramDocumentManager : public AppDocumentManager {
 public:
  ProgramDocumentManager() = default;

  // Without a path and with exactly one main library, a new document of
  // that library at once; otherwise Open, which asks for the kind.
  int OpenOrNew(StatusCode* status, DocumentObject** out, const char* path);
  // 1 and the library when exactly one library of the catalogue has flag
  // 0x10000 and not 0x800.
  static int FindSingleMainLibrary(ResourceCatalog* catalog, FormCatalog** library);
  // A new document with a return of the library, made as Open makes one
  // (the current document offered for saving and closed in single-document
  // mode); 1 when made.
  int NewForLibrary(StatusCode* status, DocumentObject** out, FormCatalog* library);

  // The document's calculations are worked off and it is activated in the
  // main window (its title, menu and toolbar follow): in its workspace when
  // one is registered and the document starts there, else in the form view
  // of its main form.
  void OnDocumentReady(DocumentObject* document, int opened) override;
  // With a workspace: the start screen from the returns the file holds,
  // then 1 when the document starts in workspace mode (the frame told).
  // Without one, or in the form view, 0.
  int StartInWorkspace(ReturnFileDocument* document);

  afx_msg void OnFileNew();
  afx_msg void OnFileOpen();
  afx_msg void OnFileClose();
  afx_msg void OnFileSave();
  afx_msg void OnFileSaveAs();
  afx_msg BOOL OnOpenRecentFile(UINT id);
  afx_msg void OnUpdateNeedsDocument(CCmdUI* cmdUI);
  DECLARE_MESSAGE_MAP()
};

class AppNavigationModule : public ProgramDocumentManager {
 public:
  enum RequestKind : uint32_t {
    kRequestNone = 0,
    kRequestDocument = 1,
    kRequestScreen = 2,
    kRequestScreenSwitched = 3,
    kRequestDocumentSwitched = 4,
    kRequestValue = 5,
  };

  // The seven values are accepted and not used.
  AppNavigationModule(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g);

  static const char* HandlerName();
  // The module in the application's handler list, or null.
  static AppNavigationModule* Find();

  // switched: the document's navigation switch is on.
  void RequestDocument(DocumentObject* document, int switched = 0);
  void RequestScreen(DocumentObject* document, uint32_t screen, uint32_t a, uint16_t b, uint16_t c,
                     int switched = 0);
  void RequestValue(DocumentObject* value);
  void ClearRequest();

  uint32_t RequestKindNow() const { return requestKind_; }
  DocumentObject* RequestedDocument() const { return requestDocument_; }
  uint32_t RequestedScreen() const { return requestScreen_; }

  // Serves the pending request when it is for this document, else the
  // manager's handling; the request is cleared in every case.
  void OnDocumentReady(DocumentObject* document, int opened) override;

 protected:
  // Kinds 2 and 3: the document shows the requested screen. Here the frame
  // hears of the document and the manager's handling runs; the workspace
  // takes the screen once documents have one.
  virtual void ServeScreenRequest(DocumentObject* document, int opened);

 private:
  uint32_t requestKind_ = kRequestNone;
  DocumentObject* requestDocument_ = nullptr;
  uint32_t requestScreen_ = 0;
  uint32_t requestA_ = 0;
  uint16_t requestB_ = 0;
  uint16_t requestC_ = 0;
};
