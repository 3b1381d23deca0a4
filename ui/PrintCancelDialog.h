#pragma once
// The cancel dialog of a print run (template 10005) and the print-target
// factory whose cancel window it is.
//
// The dialog is a StatusDialog with Cancel: it shows the program's icon, the
// template's text, and, as its flags ask, the document's title (4) and the
// number of the page being printed (2). Cancel asks the run to stop
// (PrintAbortGuard::SetStopRequested(1)); the run ends it when the document
// is done. Texts come from the template: control 1003 holds the format of
// the title line ("%s"), 1004 that of the page line ("%d").
#include <windows.h>

#include <cstdint>

#include "render/PageRenderer.h"
#include "ui/StatusDialog.h"

enum : uint16_t {
  kPrintCancelTemplate = 10005,
  kPrintCancelIcon = 8000,
  kPrintShowsPage = 2,
  kPrintShowsTitle = 4,
};

enum : int {
  kIdcPrintIcon = 1002,
  kIdcPrintTitle = 1003,
  kIdcPrintPage = 1004,
};

class PrintCancelDialog : public StatusDialog {
  DECLARE_DYNAMIC(PrintCancelDialog)
 public:
  // iconId: an icon of the current resource module; flags: kPrintShowsPage
  // and kPrintShowsTitle; textId 0: the template's text; cancel: whether
  // Cancel is offered.
  PrintCancelDialog(uint16_t iconId, uint16_t flags, uint32_t textId, int cancel, CWnd* parent = nullptr);
  ~PrintCancelDialog() override;

  void ShowDocument(const char* title);
  void ShowPage(int page);

  BOOL OnInitDialog() override;
  // Cancel requests the stop; the window stays until the run closes it.
  void Close() override;

 private:
  uint16_t iconId_;
  uint16_t showFlags_;
  HICON icon_ = nullptr;
  char titleFormat_[64] = "%s";
  char pageFormat_[64] = "%d";
};

// The cancel window a print run opens through its factory: the dialog above,
// made with (8000, 6, 0, 1).
class PrintCancelHolder : public PrintCancelWindow {
 public:
  PrintCancelHolder() = default;
  ~PrintCancelHolder() override;
  int CreateModeless(HWND parent) override;
  HWND Handle() const override;
  void Destroy() override;
  void ShowDocument(const char* title) override;
  void ShowPage(int page) override;
  PrintCancelDialog* Dialog() const;

 private:
  BaseDialog* holder_ = nullptr;
};

// A print-target factory whose cancel window is the dialog above.
class DialogPrintTargetFactory : public PrintTargetFactory {
 public:
  PrintCancelWindow* MakeCancelWindow(StatusCode* status) override;
};
