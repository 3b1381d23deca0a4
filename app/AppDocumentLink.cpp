/*
 * Answers the frame's requests by forwarding them to the document or command bar set concerned,
 * with a neutral result when that pointer is null. Closing, saving and opening go through the
 * navigation module if one is found, and each has its own fallback if not.
 */
#include "app/AppDocumentLink.h"

#include "app/AppNavigationModule.h"
#include "app/DocumentManager.h"
#include "app/DocumentObject.h"
#include "app/ReturnFileDocument.h"

CommandBarSet* AppDocumentLink::ActivateDocument(DocumentObject* document, int active) {
  return document != nullptr ? document->Activate(active) : nullptr;
}

CWnd* AppDocumentLink::GetActiveWindow(DocumentObject* document) {
  return document != nullptr ? document->GetActiveWindow() : nullptr;
}

CCmdTarget* AppDocumentLink::CommandTarget(DocumentObject* document) { return document; }

int AppDocumentLink::IsReturnDocument(DocumentObject* document) {
  return dynamic_cast<ReturnFileDocument*>(document) != nullptr ? 1 : 0;
}

CString AppDocumentLink::GetFileName(DocumentObject* document) {
  CString name;
  if (document != nullptr) document->GetFileName(name);
  return name;
}

void AppDocumentLink::SendToWindows(DocumentObject* document, UINT message, WPARAM wParam, LPARAM lParam) {
  if (document != nullptr) document->BroadcastToWindows(message, wParam, lParam);
}

void AppDocumentLink::CloseAndDelete(DocumentObject* document) {
  if (document == nullptr) return;
  if (AppNavigationModule* manager = AppNavigationModule::Find()) {
    StatusCode status = 0;
    manager->CloseDocument(&status, document, nullptr);
    return;
  }
  // Close answers 0 when the document may go; with another answer it stays alive and is not
  // deleted.
  if (document->Close(0, 0) == 0) delete document;
}

int AppDocumentLink::SaveIfModified(DocumentObject* document, int* proceed) {
  DocumentManager* manager = document != nullptr ? document->GetDocumentManager() : nullptr;
  // The document's own manager comes first, the navigation module second. With neither, nothing is
  // saved: the caller may proceed, and the 0 returned tells it that no manager was involved.
  if (manager == nullptr) manager = AppNavigationModule::Find();
  if (manager == nullptr) {
    *proceed = 1;
    return 0;
  }
  StatusCode status = 0;
  *proceed = manager->SaveIfModified(&status, document);
  manager->ReportFileError(&status, kIdsSaveCaption);
  return 1;
}

StatusCode AppDocumentLink::OpenFileAt(const char* path, uint16_t reportTextId) {
  AppNavigationModule* manager = AppNavigationModule::Find();
  if (manager == nullptr) return DocumentLink::OpenFileAt(path, reportTextId);
  StatusCode status = 0;
  DocumentObject* document = nullptr;
  manager->OpenFileAt(&status, &document, path);
  // Taken before ReportFileError, which gets the address of status and could change it. An open
  // that reports no error but yields no document becomes kStatusNoDocuments.
  const StatusCode result = status != 0 ? status : (document != nullptr ? 0 : StatusCode{kStatusNoDocuments});
  manager->ReportFileError(&status, reportTextId);
  return result;
}

HMENU AppDocumentLink::GetMenu(CommandBarSet* set) { return set != nullptr ? set->m_hMenu : nullptr; }

CToolBar* AppDocumentLink::GetToolBar(CommandBarSet* set) { return set != nullptr ? set->GetToolBar() : nullptr; }

uint16_t AppDocumentLink::GetAcceleratorId(CommandBarSet* set) {
  // A null set gives 0xFFFF, not 0, so callers must test for that value.
  return set != nullptr ? static_cast<uint16_t>(set->GetAcceleratorId()) : uint16_t{0xFFFF};
}
