#pragma once
// Win32 only. The link host that opens the library's own windows: pictures
// in the picture window, popup references in the reference popup. Items of
// the reference tool window go to the host it is given (none: not followed).
#include "reference/LibraryWindow.h"

class LibraryDialogLinks : public LibraryLinkHost {
 public:
  explicit LibraryDialogLinks(LibraryLinkHost* items = nullptr) : items_(items) {}
  int ShowPicture(CWnd* frame, const char* name, const RECT& rect) override;
  int ShowPopup(LibraryViewWindow* window, const ReferenceItem& reference, const RECT& rect) override;
  int AddItem(const char* name, const char* typeText) override;

 private:
  LibraryLinkHost* items_;
};
