#pragma once
// Win32 only. The small modeless window shown while a library search runs;
// its Cancel sets the library's cancel flag, which the engine's callback
// reads. RunLibrarySearch runs a search and collects its references under
// it, with the library's frame and the main window disabled meanwhile.
#include <windows.h>

#include "reference/LibrarySource.h"
#include "reference/ReferenceList.h"
#include "ui/StatusDialog.h"

enum : uint16_t {
  kDialogLibraryProgress = 25602,
  kStringLibraryProgress = 25600,
  kStringNoResults = 25650,
  kStringResultCount = 25651,
  kStringFirstFifty = 25653,
};
enum : int { kLibraryProgressEnd = 33280 };

class LibraryProgressDialog : public StatusDialog {
public:
  explicit LibraryProgressDialog(CWnd* parent);
  // Cancel (id 2) is enabled while not busy.
  void EnableCancel(int busy);
  // Sets the control's text when both exist.
  void SetItemText(const char* text, int id);
  void Close() override;
};

// Search (the query language) and collect the references into results,
// replacing them. refine: inside the previous results. The engine's message
// comes back in message. A cancel leaves the results empty.
StatusCode RunLibrarySearch(LibrarySource* source, const char* query, int refine, ReferenceList& results,
                            TextString& message, CWnd* frame);
