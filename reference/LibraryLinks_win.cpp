/*
 * Answers link requests with a number: 1 once a window was opened, 0 when there is no window or
 * item host to serve the request.
 */
#include "reference/LibraryLinks.h"

#include "reference/LibraryPopupDialog.h"
#include "reference/PictureDialog.h"

int LibraryDialogLinks::ShowPicture(CWnd* frame, const char* name, const RECT& rect) {
  PictureDialog::Show(frame, name, rect);
  return 1;
}

int LibraryDialogLinks::ShowPopup(LibraryViewWindow* window, const ReferenceItem& reference, const RECT& rect) {
  if (!window) return 0;
  ReferencePopupDialog popup(window, window->GetSource(), window->GetFactory(), reference, rect);
  // DoModal returns only after the popup closes, so the popup can live on the stack.
  popup.DoModal();
  return 1;
}

int LibraryDialogLinks::AddItem(const char* name, const char* typeText) {
  return items_ ? items_->AddItem(name, typeText) : 0;
}
