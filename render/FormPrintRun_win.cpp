#include "render/FormPrintRun.h"

#include <cstring>

#include "render/PageLayout.h"
#include "render/ResourceString.h"

FormPrintRun::FormPrintRun(const std::vector<FormInstance*>& forms) : forms_(forms) {}

const char* FormPrintRun::ClientCopyBanner() { return "CLIENT COPY \x97 DO NOT FILE"; }

PageDrawing* FormPrintRun::MakeDrawing(StatusCode* status, FormInstance* instance) {
  return new PageDrawing(status, instance, 0);
}

void FormPrintRun::ReadOffsets(int16_t* x, int16_t* y) {
  StatusCode st = kStatusOk;
  const TextString none, section(&st, "Print");
  ProfileString ox(none, section, TextString(&st, "OffsetX"), kNoStringId);
  ProfileString oy(none, section, TextString(&st, "OffsetY"), kNoStringId);
  *x = ox.GetShort();
  *y = oy.GetShort();
}

StatusCode FormPrintRun::Run(PrintPageTarget* target, int16_t trueSize, int16_t, int16_t filingCopy, int16_t copies,
                             const char* title, int32_t value, int16_t, int16_t, int16_t useOffsets) {
  pages_ = 0;
  if (target == nullptr || target->Hdc() == nullptr) return kStatusNoDC;
  if (copies < 1) copies = 1;
  StatusCode status = target->BeginDocument(title != nullptr ? title : "", value);
  if (status != kStatusOk) return status;
  for (int copy = 0; copy < copies && status == kStatusOk; ++copy) {
    for (FormInstance* instance : forms_) {
      status = PrintForm(target, instance, trueSize, filingCopy == 0, useOffsets);
      if (status != kStatusOk) break;
      if (target->IsStopped()) {
        status = kStatusStopped;
        break;
      }
    }
  }
  if (status == kStatusOk) return target->EndDocument();
  target->AbortDocument();
  return status;
}

StatusCode FormPrintRun::PrintForm(PrintPageTarget* target, FormInstance* instance, int trueSize, int clientCopy,
                                   int useOffsets) {
  StatusCode status = kStatusOk;
  PageDrawing* page = MakeDrawing(&status, instance);
  if (page == nullptr || status != kStatusOk || page->Layout() == nullptr) {
    delete page;
    return kStatusFormNotPrintable;
  }
  // A sheet of several printed pages is laid out stacked: each page is
  // fitted alone and drawn with the sheet moved up to its top.
  const PageLayout* layout = page->Layout();
  const uint8_t count = layout->PageCount() > 0 ? layout->PageCount() : 1;
  for (uint8_t p = 0; p < count && status == kStatusOk; ++p) {
    status = PrintPage(target, page, p, trueSize, clientCopy, useOffsets);
    if (status == kStatusOk && p + 1 < count && target->IsStopped()) status = kStatusStopped;
  }
  StatusCode ignored = kStatusOk;
  page->SetRenderer(&ignored, nullptr, 0);
  delete page;
  target->ClearFixedPlacement();
  return status;
}

StatusCode FormPrintRun::PrintPage(PrintPageTarget* target, PageDrawing* page, uint8_t index, int trueSize,
                                   int clientCopy, int useOffsets) {
  HDC dc = target->Hdc();
  const PageLayout* layout = page->Layout();
  const uint8_t count = layout->PageCount() > 0 ? layout->PageCount() : 1;
  target->SetZoom(100);
  const int16_t sheetW = static_cast<int16_t>(layout->SheetWidth() / 10);
  const int16_t pageH = static_cast<int16_t>(layout->SheetHeight() / count / 10);
  if (trueSize) {
    // Page 0 at the paper's edge: the printable area starts at the physical
    // offset; the INI's offsets move the page right and down.
    int16_t offX = 0, offY = 0;
    if (useOffsets) ReadOffsets(&offX, &offY);
    FixedPlacement placement;
    placement.originX = ::GetDeviceCaps(dc, PHYSICALOFFSETX) - offX * ::GetDeviceCaps(dc, LOGPIXELSX) / 100;
    placement.originY = ::GetDeviceCaps(dc, PHYSICALOFFSETY) - offY * ::GetDeviceCaps(dc, LOGPIXELSY) / 100;
    target->SetFixedPlacement(placement);
  } else {
    target->ClearFixedPlacement();
  }
  StatusCode status = target->FitPage(0, 0, 0, 0, sheetW, pageH, 0);
  if (status == kStatusOk) page->SetRenderer(&status, target, 0);
  if (status != kStatusOk) return status;
  int16_t w = 0, h = 0;
  page->GetPageSize(w, h);
  const int32_t top = count > 1 ? layout->PageTop(index) : 0;
  const int shift = page->CellToDeviceY(top) - page->CellToDeviceY(0);
  // A page above another ends a pixel short of the next one's top, which
  // would otherwise count as meeting this page.
  const int height = count > 1 ? page->CellToDeviceY(top + layout->PageHeight()) - page->CellToDeviceY(top) -
                                     (index + 1 < count ? 1 : 0)
                               : h;
  int16_t x0 = 0, y0 = 0;
  target->PageToDevice(0, 0, x0, y0);
  // The window origin moves the sheet up, so the page's top meets the
  // paper's; the clip keeps the pages below off this one.
  POINT old = {};
  ::SetWindowOrgEx(dc, 0, shift, &old);
  status = page->DrawRect(x0, static_cast<int16_t>(y0 + shift), static_cast<int16_t>(x0 + w),
                          static_cast<int16_t>(y0 + shift + height), 1, 1);
  ::SetWindowOrgEx(dc, old.x, old.y, nullptr);
  if (status == kStatusOk && clientCopy) DrawBanner(target);
  if (status == kStatusOk) status = target->OutputPage();
  if (status == kStatusOk) ++pages_;
  return status;
}

void FormPrintRun::DrawBanner(PrintPageTarget* target) {
  HDC dc = target->Hdc();
  const int dpiY = ::GetDeviceCaps(dc, LOGPIXELSY);
  LOGFONTA lf = {};
  lf.lfHeight = -(14 * dpiY / 72);
  lf.lfWeight = FW_BOLD;
  lf.lfQuality = PROOF_QUALITY;
  lstrcpynA(lf.lfFaceName, "Liberation Sans", LF_FACESIZE);
  HFONT font = ::CreateFontIndirectA(&lf);
  HGDIOBJ old = ::SelectObject(dc, font);
  const char* text = ClientCopyBanner();
  const int length = static_cast<int>(std::strlen(text));
  SIZE size = {};
  ::GetTextExtentPoint32A(dc, text, length, &size);
  // Centred across the paper, in the top margin a sixth of an inch down.
  const int paperW = ::GetDeviceCaps(dc, PHYSICALWIDTH);
  int x = (paperW - size.cx) / 2 - ::GetDeviceCaps(dc, PHYSICALOFFSETX);
  int y = dpiY / 6 - ::GetDeviceCaps(dc, PHYSICALOFFSETY);
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = ::SetTextColor(dc, RGB(0, 0, 0));
  ::TextOutA(dc, x, y, text, length);
  ::SetTextColor(dc, oldColour);
  ::SetBkMode(dc, oldMode);
  ::SelectObject(dc, old);
  ::DeleteObject(font);
}
