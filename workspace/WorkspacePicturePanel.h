#pragma once
// Win32 only. The workspace's picture panel: the media clip panel shown over
// the pane on demand (WorkspaceWindow::ShowPicturePanel), whose list button
// opens the reference list its clip names.
#include <windows.h>

#include "reference/PicturePanel.h"

class DocumentObject;

// Opens the reference list of a clip's -X option: typeName (before the
// colon) names the item type, text (after it, else the clip's file name)
// the entry to show. The program registers the document's reference list;
// without one the list button does nothing.
class PictureListOpener {
 public:
  virtual ~PictureListOpener() = default;
  virtual void OpenPictureList(DocumentObject* document, const char* typeName, const char* text, CWnd* owner) = 0;
};
void SetPictureListOpener(PictureListOpener* opener);
PictureListOpener* GetPictureListOpener();

class WorkspacePicturePanel : public PicturePanel {
 public:
  WorkspacePicturePanel(CWnd* owner, DocumentObject* document);

 protected:
  void OnListButton() override;

 private:
  DocumentObject* document_;
};
