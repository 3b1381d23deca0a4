#pragma once
// Win32 only. The page-rendering engine: a renderer on a DC that draws the
// primitives of form pages (lines, frames, fills, check boxes, combs, push
// buttons, bitmaps, text runs and field texts) in device pixels, answers the
// device's resolution and areas for its DeviceMapping, and runs printed
// documents page by page. PrinterDC makes the printer's DC.
#include <windows.h>

#include <cstdint>
#include <string>

#include "foundation/TextString.h"
#include "framework/Gdi.h"
#include "render/DeviceMapping.h"
#include "render/FontCodeList.h"
#include "resources/FormRecords.h"

class FontSpec;

enum : StatusCode {
  kStatusNoDC = 10251,     // the renderer has no DC for the call
  kStatusStopped = 10261,  // the user stopped printing
  kStatusDocFailed = 10263,
  kStatusNoFontCode = 10264,  // a font code the list lacks (the defaults are used)
};

// A text in a box: the point of the call is the box's top-left.
struct TextRun {
  int16_t w = 0, h = 0;
  uint16_t font = 20;
  uint8_t align = 0;   // 0 left, 1 right, 2 centre
  uint8_t valign = 0;  // 0 bottom, 1 top, 2 middle
  uint8_t flags = 0;   // PageRecords text flags: 1 rotate, 2 leaders, 4 wrap
  COLORREF colour = 0;
  const char* text = nullptr;
  uint16_t length = 0;
  int16_t spacing = 0;
  uint16_t breaks = 0;
  int16_t shrink = 0;  // device pixels off the font's height
};

// A field's value in its cell.
struct FieldText {
  int16_t w = 0, h = 0;
  uint16_t font = 20;
  uint8_t align = 0;      // 0 left, 1 right, 2 centre, 3 split
  uint8_t attrByte = 0;
  uint16_t attrWord = 0;  // the value's state bits
  uint16_t fill = 0xFFFF; // 0 white, 0xFFFF none
  uint8_t lines = 1;
  uint8_t kind = 0;       // the field's value-type code
  const char* text = nullptr;
  uint16_t length = 0;
  uint8_t comb = 0;
  int16_t shrink = 0;
  uint16_t breaks = 0;
};

// What FitText works on: the text is fitted to width by its length and shrink.
struct TextFit {
  int16_t width = 0;
  CodeField font;
  const char* text = nullptr;
  uint16_t length = 0;
  int16_t textWidth = 0;
  uint16_t breaks = 0;
  uint8_t kind = 0;
  int16_t shrink = 0;
  int32_t a = 0, b = 0;
};

// The program's font codes, loaded once from RCDATA 6149 of the program.
const FontCodeList& ProgramFontCodes();
// For tests and tools: the list to use instead.
void SetProgramFontCodes(const FontCodeList* list);

class EnginePageRenderer : public DeviceMapping {
public:
  enum : int { kPrint = 0, kScreen = 1 };
  explicit EnginePageRenderer(int use);
  ~EnginePageRenderer() override;
  EnginePageRenderer(const EnginePageRenderer&) = delete;
  EnginePageRenderer& operator=(const EnginePageRenderer&) = delete;

  int Use() const { return use_; }
  void AttachDC(CDC* dc);
  CDC* GetDC() const { return dc_; }
  HDC Hdc() const { return dc_ ? dc_->GetSafeHdc() : nullptr; }
  virtual void GetDrawOrigin(int16_t& x, int16_t& y) const;
  void SetDrawOrigin(int16_t x, int16_t y) {
    drawX_ = x;
    drawY_ = y;
  }

  StatusCode QueryDeviceResolution(int16_t& x, int16_t& y) override;
  StatusCode QueryDeviceArea(int16_t& w, int16_t& h) override;
  StatusCode QueryPrintableArea(int16_t& w, int16_t& h) override;
  StatusCode QueryPrintableOffset(int16_t& x, int16_t& y) override;

  StatusCode OpenPass();
  StatusCode ClosePass();
  int PassDepth() const { return passes_; }
  void SetUpdateRect(int16_t x, int16_t y, int16_t w, int16_t h);
  void GetUpdateRect(int16_t& x, int16_t& y, int16_t& w, int16_t& h) const;

  virtual StatusCode BeginDocument(const char* name, int32_t value);
  virtual StatusCode EndDocument();
  virtual StatusCode AbortDocument();
  StatusCode ClosePage();
  StatusCode CloseDocument(int abort);
  StatusCode OutputPage();
  virtual int IsStopped();
  int InDocument() const { return inDocument_; }
  int PagesOutput() const { return pages_; }

  // The seven point operations (device pixels).
  virtual StatusCode DrawLine(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t kind);
  virtual StatusCode DrawFrame(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t kind);
  virtual StatusCode FillArea(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t shade);
  virtual StatusCode DrawComb(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t cells, uint8_t kind);
  virtual StatusCode DrawCheckBox(int16_t x, int16_t y, int16_t size, uint8_t checked);
  virtual StatusCode DrawPushButton(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t state);
  virtual StatusCode DrawBitmap(int16_t x, int16_t y, uint16_t id);
  virtual StatusCode DrawTextRun(int16_t x, int16_t y, const TextRun& run);
  virtual StatusCode DrawFieldText(int16_t x, int16_t y, const FieldText& text);
  virtual StatusCode FitText(TextFit& fit);

  StatusCode MeasureLine(const CodeField& font, int16_t shrink, int16_t& height);
  StatusCode MeasureText(const CodeField& font, int16_t shrink, const char* text, uint16_t length,
                         int16_t& width);
  // what 1: the fill of field `arg`'s cell (0 white, 0xFFFF none).
  virtual int32_t QueryValue(int16_t what, int16_t arg);

  StatusCode FillLogFont(const CodeField& font, int16_t shrink, LOGFONTA& out);
  StatusCode FillLogFont(const CodeField& font, LOGFONTA& out) { return FillLogFont(font, 0, out); }
  StatusCode GetFullFontName(const CodeField& font, TextString& out);
  // The screen's page background and texture under the sheet; nothing on paper.
  virtual StatusCode PaintBackground(int16_t x, int16_t y, int16_t w, int16_t h);
  // The room kept between a cell's edge and its text (1 point).
  int16_t Inset() const { return PointsToDeviceX(1); }
  static CodeField Code(uint16_t code) {
    CodeField c;
    c.SetCode(code, 1);
    return c;
  }

protected:
  // The font of a code at a shrink, selected into the DC until the returned
  // desc is released with ReleaseFont.
  HGDIOBJ SelectFont(const CodeField& font, int16_t shrink, int rotate, FontSpec* desc);
  void ReleaseFont(HGDIOBJ old, const FontSpec& desc);
  void Rect(int x, int y, int w, int h, HBRUSH brush);
  StatusCode EnsurePage();
  // The device's StartPage (a seam for tests of a failing printer).
  virtual int StartDevicePage(HDC dc) { return ::StartPage(dc); }

private:
  int use_;
  CDC* dc_ = nullptr;
  int16_t drawX_ = 0, drawY_ = 0;
  int passes_ = 0;
  int saved_ = 0;
  int16_t updX_ = 0, updY_ = 0, updW_ = 0, updH_ = 0;
  int inDocument_ = 0, pageOpen_ = 0, pages_ = 0;
  // A refused StartPage, kept until the page is output: the drawing calls
  // that met it do not all report it.
  int pageRefused_ = 0;
};

// The printer's DC: kind 1 makes a DC of the printer DEVNAMES and DEVMODE
// name, or of the default printer when both are null.
class PrinterDC : public CDC {
public:
  PrinterDC() = default;
  BOOL Create(int kind, HGLOBAL names, HGLOBAL mode);
  // Option 3: the orientation (1 portrait, 2 landscape) for the next page.
  void SetOption(int what, int value);
  StatusCode AttachTo(EnginePageRenderer& renderer);
};
