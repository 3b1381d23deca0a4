/*
 * Answers the link's questions while nothing is installed. Callers reach whichever link is current
 * through GetDocumentLink, and the defaults reply at once with null, zero, an empty text or a
 * fixed status. Window activation alone is passed on to another object, the panel itself.
 */
#include "app/DocumentLink.h"

#include "kit/PanelWindow.h"

namespace {
DocumentLink g_defaultLink;
DocumentLink* g_link = nullptr;
}  // namespace

CommandBarSet* DocumentLink::ActivateDocument(DocumentObject*, int) { return nullptr; }

CommandBarSet* DocumentLink::ActivateWindow(CWnd* window, int active) {
  auto* panel = dynamic_cast<PanelWindow*>(window);
  return panel != nullptr ? panel->OnActivateWindow(static_cast<int16_t>(active)) : nullptr;
}

CWnd* DocumentLink::GetActiveWindow(DocumentObject*) { return nullptr; }

CCmdTarget* DocumentLink::CommandTarget(DocumentObject*) { return nullptr; }

int DocumentLink::IsReturnDocument(DocumentObject*) { return 0; }

CString DocumentLink::GetFileName(DocumentObject*) { return CString(); }

void DocumentLink::SendToWindows(DocumentObject*, UINT, WPARAM, LPARAM) {}

void DocumentLink::CloseAndDelete(DocumentObject*) {}

// The 0 says no manager was asked; *proceed still becomes 1, so callers must pass a valid pointer.
int DocumentLink::SaveIfModified(DocumentObject*, int* proceed) {
  *proceed = 1;
  return 0;
}

StatusCode DocumentLink::OpenFileAt(const char*, uint16_t) { return kStatusNoDocuments; }

HMENU DocumentLink::GetMenu(CommandBarSet*) { return nullptr; }

CToolBar* DocumentLink::GetToolBar(CommandBarSet*) { return nullptr; }

uint16_t DocumentLink::GetAcceleratorId(CommandBarSet*) { return 0xFFFF; }

// The installed link is not owned, so it must be uninstalled before it is destroyed.
DocumentLink& GetDocumentLink() { return g_link != nullptr ? *g_link : g_defaultLink; }

void SetDocumentLink(DocumentLink* link) { g_link = link; }
