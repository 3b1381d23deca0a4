#include "render/PrintJob.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/App.h"
#include "framework/Wnd.h"
#include "render/ResourceString.h"

namespace {

std::string LoadText(uint16_t id, const char* fallback) {
  ResourceString s;
  if (s.Load(id) != kStatusOk || s.Text() == nullptr || *s.Text() == '\0') return fallback;
  return s.Text();
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsBreak(char c) { return c == '\r' || c == '\n' || c == '\f'; }

const char kNumberSuffix[] = ".";
const char kLevel4Marker[] = "-";
const char kLevel5Marker[] = "*";
const char kTab[] = "\t";

}  // namespace

// ---------------------------------------------------------------- PrintJobBase

PrintJobBase::PrintJobBase(uint16_t textId, uint16_t iconId, uint16_t flags)
    : textId_(textId), iconId_(iconId), flags_(flags) {}

PrintJobBase::~PrintJobBase() { SetJobDC(nullptr, false); }

void PrintJobBase::SetJobDC(CDC* dc, bool owned) {
  if (dc_ != nullptr && ownsDc_ && dc_ != dc) {
    dc_->DeleteDC();
    delete dc_;
  }
  dc_ = dc;
  ownsDc_ = owned;
}

PrinterDC* PrintJobBase::MakePrinterDC(HGLOBAL names, HGLOBAL mode) {
  auto* dc = new PrinterDC;
  if (!dc->Create(1, names, mode)) {
    delete dc;
    return nullptr;
  }
  return dc;
}

StatusCode PrintJobBase::CreatePrinterDC() {
  PrinterDC* dc = MakePrinterDC(nullptr, nullptr);
  if (dc == nullptr) return kStatusJobNoMemory;
  SetJobDC(dc, true);
  return kStatusOk;
}

StatusCode PrintJobBase::BeginPrinting(CDC*, PrintInfo*) { return kStatusOk; }
StatusCode PrintJobBase::PreparePage(CDC*, PrintInfo*) { return kStatusOk; }
StatusCode PrintJobBase::EndPrinting(CDC*, PrintInfo*) { return kStatusOk; }

void PrintJobBase::PrintText(CDC* dc, int x, int y, const char* text, int length) {
  ::TextOutA(dc->GetSafeHdc(), x, y, text, length);
}

StatusCode PrintJobBase::Print(const char* title, CWnd*) {
  pagesPrinted_ = 0;
  if (dc_ == nullptr) {
    const StatusCode made = CreatePrinterDC();
    if (made != kStatusOk) return made;
  }
  CDC* dc = dc_;
  HDC hdc = dc != nullptr ? dc->GetSafeHdc() : nullptr;
  if (hdc == nullptr) return kStatusJobNoMemory;

  // The main window is disabled and the cancel window open until the guard goes.
  PrintAbortGuard guard(factory_);
  StatusCode status = guard.Begin(nullptr);
  if (status != kStatusOk && status != kStatusNoCancelWindow) return status;
  status = kStatusOk;
  PrintAbortGuard::InstallAbortProc(hdc);
  if (PrintCancelWindow* window = PrintAbortGuard::OpenCancelWindow()) {
    if ((flags_ & 4) != 0) window->ShowDocument(title != nullptr ? title : "");
    if ((flags_ & 2) != 0) window->ShowPage(1);
  }

  DOCINFOA doc = {};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = title != nullptr ? title : "";
  if (DoStartDoc(hdc, doc) <= 0) return kStatusDocFailed;

  PrintInfo info;
  status = BeginPrinting(dc, &info);
  bool spoolerFailed = false;
  while (status == kStatusOk && info.continuePrinting && info.currentPage <= info.maxPage) {
    status = PreparePage(dc, &info);
    if (status != kStatusOk || !info.continuePrinting) break;
    if (PrintCancelWindow* window = PrintAbortGuard::OpenCancelWindow()) {
      if ((flags_ & 2) != 0) window->ShowPage(info.currentPage);
    }
    if (DoStartPage(hdc) <= 0) {
      spoolerFailed = true;
      break;
    }
    status = PrintPage(dc, &info);
    if (DoEndPage(hdc) <= 0) {
      spoolerFailed = true;
      break;
    }
    ++pagesPrinted_;
    if (status != kStatusOk) break;
    PrintAbortGuard::AbortProc(hdc, 0);
    if (PrintAbortGuard::IsStopRequested()) {
      status = kStatusStopped;
      break;
    }
    ++info.currentPage;
  }
  const StatusCode ended = EndPrinting(dc, &info);
  if (spoolerFailed) status = kStatusDocFailed;
  if (status == kStatusOk) status = ended;
  if (status == kStatusOk) {
    if (DoEndDoc(hdc) <= 0) status = kStatusDocFailed;
  } else {
    DoAbortDoc(hdc);
  }
  return status;
}

// ---------------------------------------------------------------- PrintJob

PrintJob::PrintJob(PrintItemSource* source, HGLOBAL* setup, uint16_t textId, uint16_t iconId, uint16_t flags)
    : PrintJobBase(textId, iconId, flags), source_(source), setup_(setup) {}

PrintJob::~PrintJob() {
  for (HFONT f : {headingFont_, boldFont_, boldItalicFont_, normalFont_, symbolFont_}) {
    if (f != nullptr) ::DeleteObject(f);
  }
}

StatusCode PrintJob::CreatePrinterDC() {
  HGLOBAL mode = setup_ != nullptr ? setup_[0] : nullptr;
  HGLOBAL names = setup_ != nullptr ? setup_[1] : nullptr;
  PrinterDC* dc = MakePrinterDC(names, mode);
  if (dc == nullptr) return kStatusJobNoMemory;
  SetJobDC(dc, true);
  return kStatusOk;
}

void PrintJob::Select(CDC* dc, HFONT font) {
  if (font != nullptr) ::SelectObject(dc->GetSafeHdc(), font);
}

int PrintJob::PageWidth(CDC* dc) const { return ::GetDeviceCaps(dc->GetSafeHdc(), HORZRES) - 2 * leftMargin_; }

StatusCode PrintJob::BeginPrinting(CDC* dc, PrintInfo* info) {
  StatusCode status = PrintJobBase::BeginPrinting(dc, info);
  if (status != kStatusOk) return status;
  HDC hdc = dc->GetSafeHdc();
  const int dpiX = ::GetDeviceCaps(hdc, LOGPIXELSX), dpiY = ::GetDeviceCaps(hdc, LOGPIXELSY);
  leftMargin_ = dpiX / 4;
  topMargin_ = dpiY / 4;

  const std::string symbolFace = LoadText(kStringReportSymbolFace, "Liberation Sans");
  const std::string face = LoadText(kStringReportFace, "Liberation Sans");
  const int points = std::atoi(LoadText(kStringReportPoints, "10").c_str());
  const int headingPoints = std::atoi(LoadText(kStringReportHeadingPoints, "12").c_str());
  auto make = [&](int pts, int weight, BYTE italic, BYTE charset, const std::string& name) {
    LOGFONTA lf = {};
    lf.lfHeight = (dpiY * pts) / -72;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfCharSet = charset;
    lstrcpynA(lf.lfFaceName, name.c_str(), LF_FACESIZE);
    return ::CreateFontIndirectA(&lf);
  };
  normalFont_ = make(points, 400, 0, DEFAULT_CHARSET, face);
  boldFont_ = make(points, 800, 0, DEFAULT_CHARSET, face);
  boldItalicFont_ = make(points, 800, 1, DEFAULT_CHARSET, face);
  // The markers are plain characters, so the marker font is an ordinary one.
  symbolFont_ = make(points, 400, 0, DEFAULT_CHARSET, symbolFace);
  headingFont_ = make(headingPoints, 800, 0, DEFAULT_CHARSET, face);
  if (normalFont_ == nullptr || boldFont_ == nullptr || boldItalicFont_ == nullptr || symbolFont_ == nullptr ||
      headingFont_ == nullptr) {
    return kStatusJobFailed;
  }

  oldFont_ = ::SelectObject(hdc, normalFont_);
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(hdc, &tm);
  lineHeight_ = tm.tmHeight;
  aveCharWidth_ = static_cast<int16_t>(tm.tmAveCharWidth);

  POINT size = {0, ::GetDeviceCaps(hdc, VERTRES) - 2 * topMargin_};
  POINT origin = {0, 0};
  ::DPtoLP(hdc, &origin, 1);
  ::DPtoLP(hdc, &size, 1);
  const int pageHeight = size.y - origin.y;
  if (lineHeight_ <= 0) {
    linesPerPage_ = 0;
    return kStatusJobFailed;
  }
  const int lines = pageHeight / lineHeight_ - 2;
  linesPerPage_ = static_cast<uint16_t>(lines > 0 ? lines : 0);
  // A page without room for a line would never take the body text.
  if (linesPerPage_ == 0) return kStatusJobFailed;

  info->currentPage = 1;
  info->maxPage = 999;
  body_.clear();
  heading_.clear();
  haveItem_ = false;
  status = source_ != nullptr ? source_->Start() : StatusCode(kStatusJobFailed);
  if (status != kStatusOk) return status;
  PrintItem item;
  while (source_->Next(&item)) {
    if (item.kind == 1 || item.kind == 2 || item.kind == 10) {
      item_ = item;
      haveItem_ = true;
      return kStatusOk;
    }
    if (item.kind == 9) heading_ += item.title;
  }
  return kStatusJobFailed;
}

StatusCode PrintJob::PreparePage(CDC* dc, PrintInfo* info) {
  const StatusCode status = PrintJobBase::PreparePage(dc, info);
  if (!haveItem_) info->continuePrinting = 0;
  return status;
}

StatusCode PrintJob::PrintPage(CDC* dc, PrintInfo* info) {
  if (!haveItem_) return kStatusJobFailed;
  HDC hdc = dc->GetSafeHdc();
  POINT oldOrigin = {};
  ::SetViewportOrgEx(hdc, leftMargin_, topMargin_, &oldOrigin);
  ++pageNumber_;
  currentLine_ = 1;
  PrintPageHeader(dc);
  PrintFirstPageBlock(dc);
  int more = 1;
  while (more) {
    PrintItemHeading(dc);
    if (!body_.empty()) {
      more = PrintBodyText(dc);
      ++currentLine_;
    }
    if (more) {
      PrintItem next;
      haveItem_ = source_->Next(&next);
      while (haveItem_ && !(next.kind == 1 || next.kind == 2 || next.kind == 10)) {
        haveItem_ = source_->Next(&next);
      }
      if (haveItem_) item_ = next;
      if (!haveItem_ || currentLine_ + 4 >= linesPerPage_) more = 0;
    }
  }
  info->continuePrinting = haveItem_ ? 1 : 0;
  PrintPageFooter(dc);
  ::SetViewportOrgEx(hdc, oldOrigin.x, oldOrigin.y, nullptr);
  if (oldFont_ != nullptr) ::SelectObject(hdc, oldFont_);
  return kStatusOk;
}

int PrintJob::AlignX(CDC* dc, const std::string& text, int alignment) {
  int widths[256] = {};
  ::GetCharWidthA(dc->GetSafeHdc(), 0, 255, widths);
  int sum = 0;
  for (unsigned char c : text) sum += widths[c];
  const int width = PageWidth(dc);
  if (alignment == 2) return (width - sum) / 2;
  if (alignment == 1) return width - sum;
  return 0;
}

StatusCode PrintJob::PrintPageHeader(CDC* dc) {
  PrintHeading(dc, currentLine_, 2);
  PrintDateLine(dc, currentLine_, 2);
  ++currentLine_;
  return kStatusOk;
}

void PrintJob::PrintHeading(CDC* dc, int line, int alignment) {
  Select(dc, headingFont_);
  if (heading_.empty()) return;
  PrintText(dc, AlignX(dc, heading_, alignment), line * lineHeight_, heading_.data(), int(heading_.size()));
  currentLine_ = static_cast<uint16_t>(line + 2);
}

void PrintJob::PrintDateLine(CDC* dc, int line, int alignment) {
  char date[128] = {};
  ::GetDateFormatA(LOCALE_USER_DEFAULT, 0, nullptr, DateFormat(), date, sizeof date);
  Select(dc, boldFont_);
  const std::string text = date;
  PrintText(dc, AlignX(dc, text, alignment), line * lineHeight_, text.data(), int(text.size()));
  currentLine_ = static_cast<uint16_t>(line + 1);
}

StatusCode PrintJob::PrintPageFooter(CDC* dc) {
  Select(dc, normalFont_);
  PrintPageNumber(dc, linesPerPage_ + 2, 2);
  return kStatusOk;
}

void PrintJob::PrintPageNumber(CDC* dc, int line, int alignment) {
  const std::string text = std::to_string(pageNumber_);
  PrintText(dc, AlignX(dc, text, alignment), line * lineHeight_, text.data(), int(text.size()));
  currentLine_ = static_cast<uint16_t>(line + 1);
}

StatusCode PrintJob::PrintFirstPageBlock(CDC*) { return kStatusOk; }

StatusCode PrintJob::PrintItemHeading(CDC* dc) {
  std::string title = (item_.kind == 1 || item_.kind == 2 || item_.kind == 10) ? item_.title : std::string();
  if (!title.empty() && !body_.empty()) {
    // The item goes on from the page before.
    title += ' ';
    title += LoadText(kStringReportContinued, "(continued)");
  } else {
    switch (item_.level) {
      case 1:
      case 2:
        outlineCounter_ = 0;
        textIndent_ = numberIndent_ = 0;
        outlineNumber_.clear();
        break;
      case 3:
        numberIndent_ = 0;
        textIndent_ = static_cast<int16_t>(4 * aveCharWidth_);
        ++outlineCounter_;
        outlineNumber_ = std::to_string(outlineCounter_) + kNumberSuffix;
        break;
      case 4:
        numberIndent_ = static_cast<int16_t>(4 * aveCharWidth_);
        textIndent_ = static_cast<int16_t>(7 * aveCharWidth_);
        outlineNumber_ = kLevel4Marker;
        break;
      case 5:
        numberIndent_ = static_cast<int16_t>(7 * aveCharWidth_);
        textIndent_ = static_cast<int16_t>(10 * aveCharWidth_);
        outlineNumber_ = kLevel5Marker;
        break;
      default:
        textIndent_ = 0;
        break;
    }
    if (item_.kind == 1 || item_.kind == 2) body_ = item_.body;
  }
  if (title.empty()) return kStatusOk;
  const int y = currentLine_ * lineHeight_;
  if (item_.level <= 2) {
    Select(dc, boldItalicFont_);
    PrintText(dc, 0, y, title.data(), int(title.size()));
  } else {
    if (!outlineNumber_.empty()) {
      Select(dc, item_.level == 3 ? boldFont_ : symbolFont_);
      PrintText(dc, numberIndent_, y, outlineNumber_.data(), int(outlineNumber_.size()));
    }
    Select(dc, boldFont_);
    PrintText(dc, textIndent_, y, title.data(), int(title.size()));
  }
  currentLine_ = static_cast<uint16_t>(currentLine_ + 2);
  return kStatusOk;
}

int PrintJob::FitLine(CDC* dc, const char* text, int start, int end, int width) {
  HDC hdc = dc->GetSafeHdc();
  int sum = 0, pos = start;
  while (pos < end) {
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c == '\t') {
      sum = tabWidth_ > 0 ? (sum / tabWidth_ + 1) * tabWidth_ : sum;
    } else {
      sum += charWidths_[c];
    }
    if (sum > width) break;
    ++pos;
  }
  int tabs[1] = {tabWidth_ > 0 ? tabWidth_ : 1};
  auto extent = [&](int stop) {
    return static_cast<int>(LOWORD(::GetTabbedTextExtentA(hdc, text + start, stop - start, 1, tabs)));
  };
  if (pos > start && extent(pos) > width) {
    while (pos > start && extent(pos) > width) --pos;
  } else {
    while (pos < end && extent(pos + 1) <= width) ++pos;
  }
  return pos;
}

int PrintJob::PrintBodyText(CDC* dc) {
  HDC hdc = dc->GetSafeHdc();
  Select(dc, normalFont_);
  tabWidth_ = static_cast<int>(LOWORD(::GetTabbedTextExtentA(hdc, kTab, 1, 0, nullptr)));
  if (!haveWidths_) {
    ::GetCharWidthA(hdc, 0, 255, charWidths_);
    haveWidths_ = true;
  }
  const int width = ::GetDeviceCaps(hdc, HORZRES) - 2 * leftMargin_ - textIndent_;
  const char* text = body_.c_str();
  const int length = static_cast<int>(body_.size());
  int pos = 0;
  bool full = false;
  while (pos < length && !full) {
    int lineEnd = pos;
    while (lineEnd < length && !IsBreak(text[lineEnd])) ++lineEnd;
    const bool formFeed = lineEnd < length && text[lineEnd] == '\f';
    if (lineEnd == pos) {
      if (linesPerPage_ < currentLine_ + 2) full = true;
      else ++currentLine_;
    } else {
      int start = pos;
      while (start < lineEnd && !full) {
        int fit = FitLine(dc, text, start, lineEnd, width);
        if (fit < lineEnd) {
          // Back to the last blank after the start (the fit position counts).
          int back = fit;
          while (back > start && !IsBlank(text[back])) --back;
          if (back > start) fit = back;
        }
        if (fit <= start) fit = start + 1;  // a character wider than the line
        PrintText(dc, textIndent_, currentLine_ * lineHeight_, text + start, fit - start);
        ++currentLine_;
        start = fit;
        while (start < lineEnd && IsBlank(text[start])) ++start;
        if (linesPerPage_ < currentLine_ + 2) full = true;
      }
      if (start < lineEnd) {
        pos = start;  // resumes on the next page within this line
        break;
      }
    }
    pos = lineEnd;
    // Past the line break: a form feed alone; else the CRs, one free LF, and
    // a line for every further LF.
    if (pos < length && text[pos] == '\f') {
      ++pos;
    } else {
      bool firstLf = true;
      while (pos < length && (text[pos] == '\r' || text[pos] == '\n')) {
        if (text[pos] == '\n') {
          if (!firstLf) ++currentLine_;
          firstLf = false;
        }
        ++pos;
      }
    }
    if (formFeed) full = true;
  }
  body_.erase(0, static_cast<size_t>(pos));
  return (!full || body_.empty()) ? 1 : 0;
}

// ---------------------------------------------------------------- TextPrintJob

TextPrintJob::TextPrintJob(FormattedText* content, uint16_t textId, uint16_t iconId, uint16_t flags)
    : PrintJobBase(textId, iconId, flags), content_(content) {}

TextPrintJob::TextPrintJob(StatusCode* status, const TextContentSource* control, uint16_t textId,
                           uint16_t iconId, uint16_t flags)
    : PrintJobBase(textId, iconId, flags) {
  if (status == nullptr || *status != kStatusOk) return;
  if (control == nullptr) {
    *status = kStatusNoTextContent;
    return;
  }
  content_ = control->CopyContent(status);
  if (content_ == nullptr && *status == kStatusOk) *status = kStatusNoTextContent;
}

TextPrintJob::~TextPrintJob() {
  delete block_;
  delete content_;
}

PrintTextBlock* TextPrintJob::CreateTextBlock(StatusCode* status, CDC* dc) {
  auto* block = new PrintTextBlock(status, dc->GetSafeHdc());
  return block;
}

StatusCode TextPrintJob::CreatePrinterDC() {
  PrinterDC* dc = MakePrinterDC(nullptr, nullptr);
  if (dc == nullptr) return kStatusJobNoMemory;
  dc->SetOption(3, 1);
  SetJobDC(dc, true);
  return kStatusOk;
}

StatusCode TextPrintJob::BeginPrinting(CDC* dc, PrintInfo* info) {
  StatusCode status = PrintJobBase::BeginPrinting(dc, info);
  if (status != kStatusOk) return status;
  if (content_ == nullptr || content_->Empty()) return kStatusJobFailed;
  HDC hdc = dc->GetSafeHdc();
  leftMargin_ = ::GetDeviceCaps(hdc, LOGPIXELSX);
  topMargin_ = ::GetDeviceCaps(hdc, LOGPIXELSY);
  status = kStatusOk;
  block_ = CreateTextBlock(&status, dc);
  if (block_ == nullptr || status != kStatusOk) return status != kStatusOk ? status : StatusCode(kStatusJobNoMemory);
  block_->SetContent(&status, content_);
  content_ = nullptr;  // the block owns it now
  POINT size = {::GetDeviceCaps(hdc, HORZRES) - 2 * leftMargin_, ::GetDeviceCaps(hdc, VERTRES) - 2 * topMargin_};
  POINT origin = {0, 0};
  ::DPtoLP(hdc, &origin, 1);
  ::DPtoLP(hdc, &size, 1);
  pageWidth_ = size.x - origin.x;
  pageHeight_ = size.y - origin.y;
  status = block_->LayOut(pageWidth_);
  if (status != kStatusOk) return status;
  if (pageHeight_ < 1) return kStatusJobFailed;
  pages_ = static_cast<int>((block_->Height() + pageHeight_ - 1) / pageHeight_);
  if (pages_ < 1) return kStatusJobFailed;
  info->maxPage = static_cast<uint16_t>(pages_);
  info->currentPage = 1;
  return kStatusOk;
}

StatusCode TextPrintJob::PrintPage(CDC* dc, PrintInfo* info) {
  if (block_ == nullptr) return kStatusJobFailed;
  HDC hdc = dc->GetSafeHdc();
  const int32_t top = (info->currentPage - 1) * pageHeight_;
  block_->SetTop(top);
  POINT old = {};
  ::GetViewportOrgEx(hdc, &old);
  ::SetViewportOrgEx(hdc, leftMargin_, topMargin_ + old.y, nullptr);
  block_->DrawLines(hdc, top, top + pageHeight_ - 1, 0, pageWidth_, RGB(0, 0, 0));
  ::SetViewportOrgEx(hdc, old.x, old.y, nullptr);
  return kStatusOk;
}

StatusCode TextPrintJob::EndPrinting(CDC* dc, PrintInfo* info) {
  delete block_;
  block_ = nullptr;
  return PrintJobBase::EndPrinting(dc, info);
}
