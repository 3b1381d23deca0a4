/*
 * Runs a library search under a small modeless progress window and gathers the references found.
 * RunLibrarySearch opens the window, disables the frame and the main window, then searches and
 * collects. Closing the progress window sets a shared cancel flag, which RunLibrarySearch checks
 * after each of those two steps.
 */
#include "reference/LibraryProgressDialog.h"

#include "framework/App.h"

LibraryProgressDialog::LibraryProgressDialog(CWnd* parent)
    : StatusDialog(kDialogLibraryProgress, kStringLibraryProgress, kStatusCancelable, parent, kLibraryProgressEnd,
                   1) {}

void LibraryProgressDialog::EnableCancel(int busy) {
  if (!m_hWnd) return;
  if (HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL)) ::EnableWindow(cancel, busy == 0);
}

void LibraryProgressDialog::SetItemText(const char* text, int id) {
  if (!text || !m_hWnd) return;
  if (HWND item = ::GetDlgItem(m_hWnd, id)) ::SetWindowTextA(item, text);
}

void LibraryProgressDialog::Close() {
  SetLibraryCancel(1);
  StatusDialog::Close();
}

namespace {

// Disables a window for the length of an engine call, if it was enabled.
class Disabled {
public:
  // A window that is already disabled is stored as null, so the destructor does not enable what
  // someone else had disabled.
  explicit Disabled(HWND window) : window_(window && ::IsWindowEnabled(window) ? window : nullptr) {
    if (window_) ::EnableWindow(window_, FALSE);
  }
  ~Disabled() {
    if (window_) ::EnableWindow(window_, TRUE);
  }

private:
  HWND window_;
};

}  // namespace

StatusCode RunLibrarySearch(LibrarySource* source, const char* query, int refine, ReferenceList& results,
                            TextString& message, CWnd* frame) {
  if (!source || !source->GetSession()) return kStatusGeneralFailure;
  CWnd* main = AfxGetMainWnd();
  BaseDialog* holder = nullptr;
  LibraryProgressDialog* progress = new LibraryProgressDialog(frame ? frame : main);
  if (progress && !progress->Open(&holder, frame ? frame : main)) {
    // The search still runs when the progress window cannot open; the object is deleted here only
    // if it has no window.
    if (!progress->m_hWnd) delete progress;
    holder = nullptr;
  }
  StatusCode status;
  {
    Disabled a(frame ? frame->m_hWnd : nullptr);
    Disabled b(main && main != frame ? main->m_hWnd : nullptr);
    results.DeleteAll();
    status = source->Search(message, query, 0, refine, nullptr);
    // Too many hits still leaves references to collect, so it is treated like success here; status
    // keeps that value unless collecting fails.
    if ((status == kStatusOk || status == kStatusTooManyHits) && !IsLibraryCancelled()) {
      StatusCode collected = source->CollectResults(results);
      if (collected != kStatusOk) status = collected;
    }
    if (IsLibraryCancelled()) results.DeleteAll();
  }
  // This comes after the block, so both windows are enabled again before the progress window ends;
  // Windows does not pass activation to a disabled owner.
  if (holder) static_cast<StatusDialog*>(holder)->End();
  return status;
}
