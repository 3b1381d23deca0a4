#pragma once
// Win32 only. Print jobs: PrintJobBase runs a job on a printer page by page
// (the abort guard and cancel window around StartDoc ... EndDoc, every
// spooler result checked), and PrintJob prints a report of items from a
// PrintItemSource: headings with outline numbering and body texts broken
// into lines, on numbered pages under a heading and the date.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Status.h"
#include "render/PageEngine.h"
#include "render/PageRenderer.h"
#include "render/TextBlock.h"

enum : StatusCode {
  kStatusJobNoMemory = 3,      // the printer's DC (or the job's parts) cannot be made
  kStatusJobFailed = 10250,    // fonts, page size or items the job needs are missing
};

enum : uint16_t {
  kStringReportSymbolFace = 11165,
  kStringReportFace = 11158,
  kStringReportPoints = 11159,
  kStringReportHeadingPoints = 11160,
  kStringReportContinued = 11161,
};

// What the print loop hands each step.
struct PrintInfo {
  int continuePrinting = 1;
  uint16_t currentPage = 1;
  uint16_t maxPage = 0xFFFF;
};

class PrintJobBase {
 public:
  // The cancel window's values: status text id, icon id, flags (2 the page
  // number, 4 the title).
  PrintJobBase(uint16_t textId, uint16_t iconId, uint16_t flags);
  virtual ~PrintJobBase();
  PrintJobBase(const PrintJobBase&) = delete;
  PrintJobBase& operator=(const PrintJobBase&) = delete;

  // Runs the job on its printer: 0, 10261 when the user stopped it, the
  // first step's failure, or kStatusDocFailed when the spooler refused a
  // document or page (the document is then aborted). parent may be null.
  StatusCode Print(const char* title, CWnd* parent);

  // Where the cancel window comes from (none without a factory).
  void SetFactory(PrintTargetFactory* factory) { factory_ = factory; }
  uint16_t TextId() const { return textId_; }
  uint16_t IconId() const { return iconId_; }
  uint16_t Flags() const { return flags_; }
  int PagesPrinted() const { return pagesPrinted_; }

  // TextOut on the job's DC (a seam for the report jobs and tests).
  virtual void PrintText(CDC* dc, int x, int y, const char* text, int length);

 protected:
  // Makes the job's printer DC (the default: the default printer); 3 when
  // it cannot be made.
  virtual StatusCode CreatePrinterDC();
  virtual StatusCode BeginPrinting(CDC* dc, PrintInfo* info);
  virtual StatusCode PreparePage(CDC* dc, PrintInfo* info);
  virtual StatusCode PrintPage(CDC* dc, PrintInfo* info) = 0;
  virtual StatusCode EndPrinting(CDC* dc, PrintInfo* info);

  // The spooler calls (seams for tests); each answers the system's result.
  virtual int DoStartDoc(HDC dc, const DOCINFOA& info) { return ::StartDocA(dc, &info); }
  virtual int DoStartPage(HDC dc) { return ::StartPage(dc); }
  virtual int DoEndPage(HDC dc) { return ::EndPage(dc); }
  virtual int DoEndDoc(HDC dc) { return ::EndDoc(dc); }
  virtual int DoAbortDoc(HDC dc) { return ::AbortDoc(dc); }

  // The DC the job prints on: made by CreatePrinterDC, or one a test gives.
  CDC* JobDC() const { return dc_; }
  void SetJobDC(CDC* dc, bool owned);
  PrinterDC* MakePrinterDC(HGLOBAL names, HGLOBAL mode);

 private:
  uint16_t textId_, iconId_, flags_;
  PrintTargetFactory* factory_ = nullptr;
  CDC* dc_ = nullptr;
  bool ownsDc_ = false;
  int pagesPrinted_ = 0;
};

// One item of a printed report.
struct PrintItem {
  uint16_t kind = 0;  // 1, 2 heading with body; 10 heading; 9 the report's heading text
  uint8_t level = 1;  // outline level 1-5
  std::string title;
  std::string body;
};

// The items a report prints, in order.
class PrintItemSource {
 public:
  virtual ~PrintItemSource() = default;
  // Positions before the first item.
  virtual StatusCode Start() = 0;
  // The next item; false at the end.
  virtual bool Next(PrintItem* item) = 0;
};

class PrintJob : public PrintJobBase {
 public:
  // setup: DEVMODE then DEVNAMES (either may be null: the default printer).
  PrintJob(PrintItemSource* source, HGLOBAL* setup, uint16_t textId, uint16_t iconId, uint16_t flags);
  ~PrintJob() override;

  uint16_t LinesPerPage() const { return linesPerPage_; }
  int32_t LineHeight() const { return lineHeight_; }
  const std::string& HeadingText() const { return heading_; }

  // The texts of the page: the date line's format (for GetDateFormat), the
  // level-3 number's suffix and the level-4 and level-5 markers.
  static const char* DateFormat() { return "MMMM d, yyyy"; }

 protected:
  StatusCode CreatePrinterDC() override;
  StatusCode BeginPrinting(CDC* dc, PrintInfo* info) override;
  StatusCode PreparePage(CDC* dc, PrintInfo* info) override;
  StatusCode PrintPage(CDC* dc, PrintInfo* info) override;

  virtual StatusCode PrintPageHeader(CDC* dc);
  virtual StatusCode PrintPageFooter(CDC* dc);
  // Nothing here; the form report prints the return's identification.
  virtual StatusCode PrintFirstPageBlock(CDC* dc);

  // Alignment: 0 left, 1 right, 2 centred within the page width.
  int AlignX(CDC* dc, const std::string& text, int alignment);
  void PrintHeading(CDC* dc, int line, int alignment);
  void PrintDateLine(CDC* dc, int line, int alignment);
  void PrintPageNumber(CDC* dc, int line, int alignment);
  StatusCode PrintItemHeading(CDC* dc);
  // 1 when the page can take more, 0 when it is full and text remains.
  int PrintBodyText(CDC* dc);
  int FitLine(CDC* dc, const char* text, int start, int end, int width);

  void Select(CDC* dc, HFONT font);
  int PageWidth(CDC* dc) const;

  PrintItemSource* source_;
  HGLOBAL* setup_;
  bool haveItem_ = false;
  PrintItem item_;
  int32_t lineHeight_ = 0;
  uint16_t linesPerPage_ = 0;
  int16_t aveCharWidth_ = 0;
  int16_t textIndent_ = 0, numberIndent_ = 0;
  uint16_t currentLine_ = 1;
  uint16_t pageNumber_ = 0;
  uint16_t outlineCounter_ = 0;
  std::string outlineNumber_;
  int32_t leftMargin_ = 0, topMargin_ = 0;
  HGDIOBJ oldFont_ = nullptr;
  HFONT headingFont_ = nullptr, boldFont_ = nullptr, boldItalicFont_ = nullptr, normalFont_ = nullptr,
        symbolFont_ = nullptr;
  std::string body_;
  std::string heading_;
  int tabWidth_ = 0;
  int charWidths_[256] = {};
  bool haveWidths_ = false;
};

// What a text display control offers a text print: a copy of its content
// (null with status 25421 when it has none, 3 when the copy fails).
class TextContentSource {
 public:
  virtual ~TextContentSource() = default;
  virtual FormattedText* CopyContent(StatusCode* status) const = 0;
};

enum : StatusCode { kStatusNoTextContent = 25421 };

// Prints a formatted text on pages with one-inch margins.
class TextPrintJob : public PrintJobBase {
 public:
  // Takes the content (owned).
  TextPrintJob(FormattedText* content, uint16_t textId, uint16_t iconId, uint16_t flags);
  // Copies the control's content; nothing is done when *status is set.
  TextPrintJob(StatusCode* status, const TextContentSource* control, uint16_t textId, uint16_t iconId,
               uint16_t flags);
  ~TextPrintJob() override;

  int PageCount() const { return pages_; }
  int32_t PageHeight() const { return pageHeight_; }

 protected:
  virtual PrintTextBlock* CreateTextBlock(StatusCode* status, CDC* dc);
  StatusCode CreatePrinterDC() override;
  StatusCode BeginPrinting(CDC* dc, PrintInfo* info) override;
  StatusCode PrintPage(CDC* dc, PrintInfo* info) override;
  StatusCode EndPrinting(CDC* dc, PrintInfo* info) override;

  FormattedText* content_ = nullptr;
  PrintTextBlock* block_ = nullptr;
  int32_t leftMargin_ = 0, topMargin_ = 0;
  int32_t pageWidth_ = 0, pageHeight_ = 0;
  int pages_ = 0;
};
