/*
 * Prints up to two library panes on a single page by drawing separate views of their text, so the
 * views on screen are not used for drawing. BeginPrinting makes one print view for each pane given
 * and derives the margins from the device; PrintPage then draws those views one below the other.
 * PrintPage relies on BeginPrinting having run first, since both the views and the margins come
 * from there.
 */
#include "reference/LibraryPrintJob.h"

#include "framework/Gdi.h"
#include "reference/RetrievalSession.h"

LibraryPrintJob::LibraryPrintJob(LibraryTextWindow* header, LibraryTextWindow* main, uint16_t textId,
                                 uint16_t iconId, uint16_t flags)
    : PrintJobBase(textId, iconId, flags), header_(header), main_(main) {}

LibraryPrintJob::~LibraryPrintJob() {
  delete headerView_;
  delete mainView_;
}

// Replaces *view with a new view placed at the reference the pane shows. Every failure leaves
// *view null, and a half-made view is deleted here; on success the view belongs to the job, whose
// destructor deletes it.
StatusCode LibraryPrintJob::MakePrintView(LibraryTextWindow* pane, RetrievalView** view) {
  delete *view;
  *view = nullptr;
  RetrievalView* shown = pane->GetView();
  RetrievalSession* session = shown ? shown->GetSession() : nullptr;
  if (!session) return kStatusGeneralFailure;
  StatusCode status = kStatusOk;
  RetrievalView* made = session->CreateView(&status, pane->m_hWnd);
  if (!made) return status != kStatusOk ? status : StatusCode(kStatusNoMemory);
  if (status != kStatusOk) {
    delete made;
    return status;
  }
  ReferenceItem place;
  status = shown->GetCurrentReference(place);
  if (status == kStatusOk) status = made->GoToReference(place, 1);
  // The new view may already stand at the reference, which counts as success.
  if (status == kStatusNothingToChange) status = kStatusOk;
  if (status != kStatusOk) {
    delete made;
    return status;
  }
  *view = made;
  return kStatusOk;
}

StatusCode LibraryPrintJob::BeginPrinting(CDC* dc, PrintInfo* info) {
  StatusCode status = PrintJobBase::BeginPrinting(dc, info);
  if (status != kStatusOk) return status;
  if (header_ && (status = MakePrintView(header_, &headerView_)) != kStatusOk) return status;
  if (main_ && (status = MakePrintView(main_, &mainView_)) != kStatusOk) return status;
  HDC h = dc->GetSafeHdc();
  // The capabilities are pixels per inch, so 600 dpi gives a margin of 150 pixels.
  margins_.cx = ::GetDeviceCaps(h, LOGPIXELSX) / 4;
  margins_.cy = ::GetDeviceCaps(h, LOGPIXELSY) / 4;
  info->maxPage = 1;
  return kStatusOk;
}

StatusCode LibraryPrintJob::PrintPage(CDC* dc, PrintInfo*) {
  HDC h = dc->GetSafeHdc();
  RECT page = {0, 0, ::GetDeviceCaps(h, HORZRES), ::GetDeviceCaps(h, VERTRES)};
  // A memory DC (a preview) answers the screen's size: its bitmap is the page.
  BITMAP bitmap;
  if (::GetObjectType(h) == OBJ_MEMDC &&
      ::GetObjectA(::GetCurrentObject(h, OBJ_BITMAP), sizeof bitmap, &bitmap) == sizeof bitmap) {
    page.right = bitmap.bmWidth;
    page.bottom = bitmap.bmHeight;
  }
  ::InflateRect(&page, -margins_.cx, -margins_.cy);
  StatusCode status = kStatusOk;
  // The header first; the main text in what it leaves below.
  for (RetrievalView* view : {headerView_, mainView_}) {
    if (!view) continue;
    status = view->DrawToDC(h, page, &page);
  }
  return status;
}
