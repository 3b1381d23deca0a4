#pragma once
// Win32 only. Formatted text in several lines: FormattedText (the content,
// render/FormattedText.h), TextLayoutBase (breaks the content into positioned runs for a
// width, through its hooks for measuring and word breaks), TextBlock (five
// fonts, draws the runs of a range of lines), ResourceTextBlock (the face
// from the string table, on the screen) and PrintTextBlock (a printer DC,
// 12-point fonts, drawn from a scroll position).
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Status.h"
#include "render/FormattedText.h"

class CDC;

enum : StatusCode { kStatusTextFont = 25013 };  // a font of the block cannot be made

// One positioned run of the layout.
struct LayoutRun {
  std::string text;
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;
  uint8_t flags = 0;
  bool Bold() const { return (flags & kRunBold) != 0; }
  bool Italic() const { return (flags & kRunItalic) != 0; }
  bool Link() const { return (flags & kRunLink) != 0; }
};

// Where a walk over the runs of a range stands.
struct TextRunCursor {
  size_t next = 0;
};

class TextLayoutBase {
 public:
  TextLayoutBase() = default;
  virtual ~TextLayoutBase() = default;
  TextLayoutBase(const TextLayoutBase&) = delete;
  TextLayoutBase& operator=(const TextLayoutBase&) = delete;

  // Takes the content (owned from now on); the layout is dropped.
  void SetContent(StatusCode* status, FormattedText* content);
  const FormattedText* Content() const { return content_.get(); }
  // Breaks the content into lines of at most width.
  StatusCode LayOutWidth(StatusCode* status, int32_t width);
  bool HasLayout() const { return laidOut_; }
  int32_t Height() const { return height_; }
  size_t RunCount() const { return runs_.size(); }
  const LayoutRun* Run(size_t index) const { return index < runs_.size() ? &runs_[index] : nullptr; }
  // The next run that meets the range (top..bottom inclusive, left..right), or null.
  const LayoutRun* NextRun(TextRunCursor& cursor, int32_t top, int32_t bottom, int32_t left, int32_t right) const;

 protected:
  // Hooks: the run's extent and ascent in its font; where its text must
  // break to fit width (0: nothing fits before a blank).
  virtual void MeasureRun(const LayoutRun& run, int32_t* width, int32_t* height, int32_t* ascent) = 0;
  virtual void FindBreak(const LayoutRun& run, int32_t width, int32_t* position) = 0;

 private:
  std::unique_ptr<FormattedText> content_;
  std::vector<LayoutRun> runs_;
  int32_t height_ = 0;
  bool laidOut_ = false;
};

class TextBlock : public TextLayoutBase {
 public:
  TextBlock() = default;
  ~TextBlock() override;

  StatusCode CreateFonts(StatusCode* status, HDC dc);
  void DeleteFonts();
  StatusCode RefreshFonts();
  int AverageCharWidth();
  StatusCode LayOut(int32_t width);
  void RunPosition(POINT* out, size_t index) const;
  // Draws the runs of lines top..bottom, links in linkColour.
  void DrawLines(HDC dc, int32_t top, int32_t bottom, int32_t left, int32_t right, COLORREF linkColour);

  HFONT NormalFont() const { return normal_; }
  HFONT BoldFont() const { return bold_; }
  HFONT BoldItalicFont() const { return boldItalic_; }
  HFONT LinkFont() const { return link_; }
  HFONT ItalicFont() const { return italic_; }
  HFONT FontFor(const LayoutRun& run) const;

  void MeasureRun(const LayoutRun& run, int32_t* width, int32_t* height, int32_t* ascent) override;
  void FindBreak(const LayoutRun& run, int32_t width, int32_t* position) override;

 protected:
  virtual std::string FaceName(HDC dc) = 0;
  virtual int16_t FontHeight() = 0;
  virtual HDC AcquireDC() = 0;
  virtual void ReleaseDC(HDC dc) = 0;
  virtual void DrawRun(HDC dc, const LayoutRun& run);
  void SelectRunFont(const LayoutRun& run);
  HDC DrawingDC() const { return drawing_; }

 private:
  HFONT normal_ = nullptr, boldItalic_ = nullptr, bold_ = nullptr, link_ = nullptr, italic_ = nullptr;
  HDC drawing_ = nullptr;
  HFONT selected_ = nullptr;
};

class ResourceTextBlock : public TextBlock {
 public:
  ResourceTextBlock(StatusCode* status, uint16_t faceStringId);
  ~ResourceTextBlock() override;

 protected:
  std::string FaceName(HDC dc) override;
  int16_t FontHeight() override { return 16; }
  HDC AcquireDC() override { return ::GetDC(nullptr); }
  void ReleaseDC(HDC dc) override { ::ReleaseDC(nullptr, dc); }

 private:
  std::string face_;
};

class PrintTextBlock : public TextBlock {
 public:
  PrintTextBlock(StatusCode* status, HDC printerDc);
  ~PrintTextBlock() override;
  void SetTop(int32_t y) { top_ = y; }
  int32_t Top() const { return top_; }

 protected:
  std::string FaceName(HDC dc) override;
  int16_t FontHeight() override { return static_cast<int16_t>(dpiY_ * 12 / 72); }
  HDC AcquireDC() override { return dc_; }
  void ReleaseDC(HDC) override {}
  void DrawRun(HDC dc, const LayoutRun& run) override;

 private:
  int16_t dpiY_ = 0;
  HDC dc_ = nullptr;
  int32_t top_ = 0;
};
