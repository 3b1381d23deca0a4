#include "link/LinkReportPrintJob.h"

#include <cstdio>
#include <ctime>

#include "link/LinkController.h"
#include "link/LinkReport.h"
#include "link/OutlineList.h"

namespace {

constexpr int kLeft = 100;
constexpr char kFaceName[] = "Arial";
// The report font's height: a tenth of an inch less a little.
constexpr int kFontTenths = 9;
constexpr char kPageText[] = "Page ";
constexpr char kOfText[] = " of ";
constexpr char kTimeFormat[] = "%02d/%02d/%04d %02d:%02d:%02d";

}  // namespace

LinkReportPrintJob::LinkReportPrintJob(OutlineList* list, const std::string& title, int linkKind)
    : list_(list), title_(title), linkKind_(linkKind) {}

void LinkReportPrintJob::PrintText(HDC dc, int x, int y, const std::string& text) {
  ::TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

HFONT LinkReportPrintJob::MakeFont(HDC dc) const {
  const int height = -::MulDiv(::GetDeviceCaps(dc, LOGPIXELSY), kFontTenths, 100);
  return ::CreateFontA(height, 0, 0, 0, FW_THIN, 0, 0, 0, DEFAULT_CHARSET, OUT_DEVICE_PRECIS, 0, 0, 0, kFaceName);
}

StatusCode LinkReportPrintJob::BeginPrinting(HDC dc) {
  HFONT font = MakeFont(dc);
  HGDIOBJ before = ::SelectObject(dc, font);
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, before);
  ::DeleteObject(font);
  lineHeight_ = tm.tmHeight;
  const int rows = list_ ? list_->GetCount() : 0;
  return LinkReportPages::Plan(rows, ::GetDeviceCaps(dc, VERTRES), lineHeight_, &linesPerPage_, &pages_);
}

void LinkReportPrintJob::ComputeTabs(HDC dc, int* tabs) {
  HDC screen = ::GetDC(list_ ? list_->m_hWnd : nullptr);
  const int screenAspect = ::GetDeviceCaps(screen, ASPECTX);
  ::ReleaseDC(list_ ? list_->m_hWnd : nullptr, screen);
  const int printerAspect = ::GetDeviceCaps(dc, ASPECTX);
  scale_ = (screenAspect > 0 ? printerAspect / screenAspect : 0) + 1;
  const int* own = list_ ? list_->TabStops() : nullptr;
  for (int i = 0; i < OutlineList::kColumns; ++i) tabs[i] = (own ? own[i] : 0) * scale_;
}

int LinkReportPrintJob::PrintHeader(HDC dc, int x) {
  const int half = ::GetDeviceCaps(dc, HORZRES) / 2;
  std::time_t now = std::time(nullptr);
  std::tm local = {};
  if (const std::tm* t = std::localtime(&now)) local = *t;
  char when[64];
  std::snprintf(when, sizeof when, kTimeFormat, local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour,
                local.tm_min, local.tm_sec);
  const bool accounting = linkKind_ == 1;
  const struct {
    UINT label;
    std::string value;
  } lines[6] = {{24476, title_},
                {24370, when},
                {accounting ? 24477u : 24371u, programVersion},
                {accounting ? 24478u : 24372u, dataFile},
                {24374, returnName},
                {24375, documentPath}};
  int y = lineHeight_;
  for (const auto& l : lines) {
    PrintText(dc, x, y, LinkController::Text(l.label));
    if (!l.value.empty()) PrintText(dc, half, y, l.value);
    y += lineHeight_;
  }
  return 7;
}

int LinkReportPrintJob::PrintColumnTitles(HDC dc, int x, int y, int count, const int* tabs) {
  const bool accounting = linkKind_ == 1;
  const UINT titles[5] = {accounting ? 24323u : 24322u, 24324u, 24325u, 24326u, 24327u};
  const int right = ::GetDeviceCaps(dc, HORZRES);
  for (int i = 0; i < count && i < 5; ++i) {
    const int cx = i == 0 ? x : tabs[i - 1];
    ::MoveToEx(dc, cx - 4 * scale_, y - lineHeight_ / 4, nullptr);
    ::LineTo(dc, cx - 4 * scale_, y + lineHeight_);
    PrintText(dc, cx, y, LinkController::Text(titles[i]));
  }
  ::MoveToEx(dc, x - 4 * scale_, y - lineHeight_ / 4, nullptr);
  ::LineTo(dc, right - scale_, y - lineHeight_ / 4);
  ::LineTo(dc, right - scale_, y + lineHeight_);
  ::LineTo(dc, x - 4 * scale_, y + lineHeight_);
  ::LineTo(dc, x - 4 * scale_, y - lineHeight_ / 4);
  return 2;
}

StatusCode LinkReportPrintJob::PrintPage(HDC dc, int page) {
  if (lineHeight_ < 1 || linesPerPage_ < LinkReportPages::kMinimumLines) return LinkReportPages::kStatusNoLines;
  int tabs[OutlineList::kColumns];
  ComputeTabs(dc, tabs);
  const int right = ::GetDeviceCaps(dc, HORZRES);
  HPEN pen = ::CreatePen(PS_SOLID, 2 * scale_, RGB(0, 0, 0));
  HFONT font = MakeFont(dc);
  HGDIOBJ oldPen = ::SelectObject(dc, pen), oldFont = ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  PrintText(dc, kLeft, 0, kPageText + std::to_string(page) + kOfText + std::to_string(pages_));
  int line = 1;
  if (page == 1) line += PrintHeader(dc, kLeft);
  line += PrintColumnTitles(dc, kLeft, line * lineHeight_, OutlineList::kColumns, tabs);
  const int rows = list_ ? list_->GetCount() : 0;
  int row = LinkReportPages::FirstRow(page, linesPerPage_);
  const int last = row + LinkReportPages::RowsOnPage(page, linesPerPage_, rows);
  for (; row < last && line < linesPerPage_ + 1; ++row, ++line) {
    OutlineItem* item = list_->ItemAt(row);
    const int top = line * lineHeight_;
    if (item) {
      RECT r = {kLeft, top, right - 2 * scale_, top + lineHeight_};
      item->DrawRow(dc, r, 0, OutlineList::kColumns, tabs, list_->ListMode(), scale_);
      ::SelectObject(dc, pen);
    }
    ::MoveToEx(dc, kLeft - 4 * scale_, top, nullptr);
    ::LineTo(dc, kLeft - 4 * scale_, top + lineHeight_);
    ::MoveToEx(dc, right - scale_, top, nullptr);
    ::LineTo(dc, right - scale_, top + lineHeight_);
  }
  ::MoveToEx(dc, kLeft - 4 * scale_, line * lineHeight_, nullptr);
  ::LineTo(dc, right, line * lineHeight_);
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(font);
  ::DeleteObject(pen);
  return 0;
}

StatusCode LinkReportPrintJob::Print(HDC dc, const char* documentName) {
  StatusCode st = BeginPrinting(dc);
  if (st) return st;
  DOCINFOA info = {};
  info.cbSize = sizeof info;
  info.lpszDocName = documentName;
  if (::StartDocA(dc, &info) <= 0) return LinkReportPages::kStatusNoLines;
  for (int page = 1; page <= pages_ && !st; ++page) {
    if (::StartPage(dc) <= 0) {
      st = LinkReportPages::kStatusNoLines;
      break;
    }
    st = PrintPage(dc, page);
    ::EndPage(dc);
  }
  if (st) ::AbortDoc(dc);
  else ::EndDoc(dc);
  return st;
}
