#pragma once
// The frame's document link over the application's documents and its
// document manager (the navigation module). Installed by the program at
// start-up. Win32 only.
#include "app/DocumentLink.h"

class AppDocumentLink : public DocumentLink {
 public:
  CommandBarSet* ActivateDocument(DocumentObject* document, int active) override;
  CWnd* GetActiveWindow(DocumentObject* document) override;
  CCmdTarget* CommandTarget(DocumentObject* document) override;
  // A return-file document.
  int IsReturnDocument(DocumentObject* document) override;
  CString GetFileName(DocumentObject* document) override;
  void SendToWindows(DocumentObject* document, UINT message, WPARAM wParam, LPARAM lParam) override;
  void CloseAndDelete(DocumentObject* document) override;
  int SaveIfModified(DocumentObject* document, int* proceed) override;
  StatusCode OpenFileAt(const char* path, uint16_t reportTextId) override;
  HMENU GetMenu(CommandBarSet* set) override;
  CToolBar* GetToolBar(CommandBarSet* set) override;
  uint16_t GetAcceleratorId(CommandBarSet* set) override;
};
