#pragma once
// Win32 only. The program's page views on top of the engine: PageRenderer
// (one form instance's page for the field editor, every operation with the
// DC to use), ScreenPageRenderer (its renderer: page colour, texture,
// placeholder, value override), PrintPageTarget (the target print runs draw
// on) and PrintAbortGuard (the main window disabled, the cancel window and
// the abort procedure while a document prints).
#include <windows.h>

#include <cstdint>

#include "render/DeviceBitmap.h"
#include "render/PageDrawing.h"

class PrintAbortGuard;
class PrintPageTarget;

// The modeless cancel window of a print run; its Cancel calls
// PrintAbortGuard::SetStopRequested(1).
class PrintCancelWindow {
public:
  virtual ~PrintCancelWindow() = default;
  // Non-zero when the window was made.
  virtual int CreateModeless(HWND parent) = 0;
  virtual HWND Handle() const = 0;
  virtual void Destroy() = 0;
  // What is printing: the document's title, the page being printed (from 1).
  virtual void ShowDocument(const char*) {}
  virtual void ShowPage(int) {}
};

// What the print command's factory makes for a print run.
class PrintTargetFactory {
public:
  virtual ~PrintTargetFactory() = default;
  virtual PrintPageTarget* MakeTarget(StatusCode* status);
  virtual PrintAbortGuard* MakeGuard(StatusCode* status);
  // The cancel window (dialog 10005 with 8000, 6, 0, 1); null: none is shown.
  virtual PrintCancelWindow* MakeCancelWindow(StatusCode* status) = 0;
};

class ScreenPageRenderer : public EnginePageRenderer {
public:
  explicit ScreenPageRenderer(int use = kScreen);
  ~ScreenPageRenderer() override;

  void SetValueOverride(int16_t flag) { override_ = flag; }
  int16_t GetValueOverride() const { return override_; }
  void SetFixedValue(int32_t value) { fixed_ = value; }
  int32_t GetFixedValue() const { return fixed_; }
  int32_t QueryValue(int16_t what, int16_t arg) override;
  void SetPageColour(COLORREF colour) { colour_ = colour; }
  COLORREF GetPageColour() const { return colour_; }
  StatusCode FillBackground(int16_t x, int16_t y, int16_t w, int16_t h);
  StatusCode DrawTexture(int16_t x, int16_t y);
  StatusCode PaintBackground(int16_t x, int16_t y, int16_t w, int16_t h) override;
  StatusCode DrawPlaceholder(const RECT& rect);
  static COLORREF DefaultPageColour();

private:
  int16_t override_ = 0;
  int32_t fixed_ = 0xFFFF;
  COLORREF colour_;
  DeviceBitmap* texture_ = nullptr;
};

class PageRenderer : public PageDrawing {
public:
  PageRenderer(StatusCode* status, FormInstance* instance);
  ~PageRenderer() override = default;

  virtual StatusCode DrawArea(int16_t l, int16_t t, int16_t r, int16_t b, CDC* dc);
  virtual StatusCode DrawAreaWhole(int16_t l, int16_t t, int16_t r, int16_t b, CDC* dc);
  virtual StatusCode DrawField(uint16_t field, uint16_t sub, CDC* dc);
  virtual StatusCode SetMargins(int16_t l, int16_t t, int16_t r, int16_t b, CDC* dc);
  virtual StatusCode HitTest(int16_t x, int16_t y, CDC* dc, uint16_t& field, uint16_t& sub);
  virtual StatusCode GetFieldRect(uint16_t field, uint16_t sub, CDC* dc, int16_t& x, int16_t& y,
                                  int16_t& w, int16_t& h);
  virtual StatusCode GetPageSizeAtZoom(uint16_t zoom, CDC* dc, int16_t& w, int16_t& h);
  virtual StatusCode GetPageSize(CDC* dc, int16_t& w, int16_t& h);
  virtual uint16_t GetZoom(CDC* dc);
  virtual StatusCode SetZoom(CDC* dc, uint16_t zoom);
  virtual StatusCode SetOrigin(CDC* dc, int16_t x, int16_t y);
  virtual StatusCode GetOrigin(CDC* dc, int16_t& x, int16_t& y);
  virtual StatusCode GetUnitSize(CDC* dc, int16_t& dx, int16_t& dy);

  void GetMargins(int16_t& l, int16_t& r, int16_t& t, int16_t& b) const;
  void SetPageColour(COLORREF colour);
  COLORREF GetPageColour() const;
  ScreenPageRenderer* GetRenderer() const { return screen_; }
  int32_t RendererCall(int16_t a, int16_t b);

private:
  // Gives the renderer the DC for one call when it is not already its own.
  class DcScope {
  public:
    DcScope(EnginePageRenderer* r, CDC* dc) : r_(r), attached_(r && dc && r->GetDC() != dc) {
      if (attached_) r_->AttachDC(dc);
    }
    ~DcScope() {
      if (attached_) r_->AttachDC(nullptr);
    }

  private:
    EnginePageRenderer* r_;
    bool attached_;
  };

  ScreenPageRenderer* screen_ = nullptr;
  int16_t left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
};

class PrintPageTarget : public EnginePageRenderer {
public:
  explicit PrintPageTarget(PrintTargetFactory* factory);
  ~PrintPageTarget() override;

  StatusCode BeginDocument(const char* name, int32_t value) override;
  StatusCode EndDocument() override;
  StatusCode AbortDocument() override;
  int IsStopped() override;

  StatusCode DrawLine(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t kind) override;
  StatusCode DrawFrame(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t kind) override;
  StatusCode FillArea(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t shade) override;
  StatusCode DrawComb(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t cells, uint8_t kind) override;
  StatusCode DrawCheckBox(int16_t x, int16_t y, int16_t size, uint8_t checked) override;
  StatusCode DrawPushButton(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t state) override;
  StatusCode DrawBitmap(int16_t x, int16_t y, uint16_t id) override;
  StatusCode DrawTextRun(int16_t x, int16_t y, const TextRun& run) override;
  StatusCode DrawFieldText(int16_t x, int16_t y, const FieldText& text) override;
  StatusCode FitText(TextFit& fit) override;

  int TextMode() const { return textMode_; }
  uint8_t ShrinkLimit() const { return shrinkLimit_; }
  void SetShrinkLimit(uint8_t points) { shrinkLimit_ = points; }
  PrintAbortGuard* Guard() const { return guard_; }

protected:
  // The engine's own operations, which the target's overrides call with the
  // origin added (seams for tests).
  virtual StatusCode BaseDrawLine(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t kind);
  virtual StatusCode BaseDrawTextRun(int16_t x, int16_t y, const TextRun& run);
  virtual StatusCode BaseDrawFieldText(int16_t x, int16_t y, const FieldText& text);

private:
  void Shift(int16_t& x, int16_t& y) const;

  PrintTargetFactory* factory_;
  PrintAbortGuard* guard_ = nullptr;
  int textMode_ = 0;
  uint8_t shrinkLimit_ = 6;
};

class PrintAbortGuard {
public:
  explicit PrintAbortGuard(PrintTargetFactory* factory);
  ~PrintAbortGuard();
  PrintAbortGuard(const PrintAbortGuard&) = delete;
  PrintAbortGuard& operator=(const PrintAbortGuard&) = delete;

  StatusCode Begin(PrintPageTarget* target);
  static StatusCode InstallAbortProc(HDC dc);
  static BOOL CALLBACK AbortProc(HDC dc, int error);
  static int IsStopRequested();
  static void SetStopRequested(int value);
  static PrintCancelWindow* OpenCancelWindow();

private:
  PrintTargetFactory* factory_;
  int32_t wasEnabled_ = 1;
  bool began_ = false;
};

enum : StatusCode { kStatusNoCancelWindow = 25012 };
