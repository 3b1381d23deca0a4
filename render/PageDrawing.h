#pragma once
// Win32 only. The drawing base of the page views: one form instance's page
// drawn through a renderer from the form's page layout, with hit-tests and
// field rectangles. Drawing, hit-tests and every rectangle use one mapping,
// CellToDevice, so a hit always lands where the pixels are.
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "foundation/RootObject.h"
#include "foundation/TextString.h"
#include "render/PageEngine.h"
#include "render/PageLayout.h"

class FormInstance;
class FormShape;

// Where a view's texts come from: the display text and attributes of one
// value (field, sub-position; sub 0 for a single field, 1... for table rows).
class FieldTextSource {
public:
  virtual ~FieldTextSource() = default;
  virtual StatusCode CellText(FormInstance* instance, uint16_t field, uint16_t sub, TextString& text,
                              uint16_t& attrWord, uint8_t& attrByte) = 0;
};
// The source every view uses; null restores the default over the value
// formats of document/value.
void SetFieldTextSource(FieldTextSource* source);
FieldTextSource& GetFieldTextSource();

struct RectFine {
  int16_t x = 0, y = 0, w = 0, h = 0;
};

// A table's visible rows in device pixels.
struct TableGeometry {
  int16_t x = 0, y = 0, w = 0, h = 0;
  uint16_t rows = 0, repeat = 0, top = 1;
  int16_t pitch = 0;
  int frame = 0;
  int16_t header = 0;
};

// How a text fits its cell, decided once in layout space.
struct FitDecision {
  uint8_t points = 10;     // the point size drawn
  uint16_t length = 0;     // characters drawn
  bool shrunk = false, cut = false;
};

class PageDrawing : public RootObject {
public:
  enum : int { kPageResX = 10, kPageResY = 6 };
  PageDrawing(StatusCode* status, FormInstance* instance, int flags);
  ~PageDrawing() override;
  PageDrawing(const PageDrawing&) = delete;
  PageDrawing& operator=(const PageDrawing&) = delete;

  // Takes the renderer (owned unless owned is 0); answers the previous one,
  // which the caller now owns (null when there was none or it was not owned).
  EnginePageRenderer* SetRenderer(StatusCode* status, EnginePageRenderer* renderer, int owned = 1);
  EnginePageRenderer* Renderer() const { return renderer_; }
  FormInstance* Instance() const { return instance_; }
  const FormShape* Shape() const { return shape_; }
  const PageLayout* Layout() const { return layout_; }
  // A layout decoded by the caller (tests, benchmarks); taken over.
  void UseLayout(const FormShape* shape, PageLayout* layout);

  // Draws the device rectangle: clip to it; full 1: background, static art
  // and fields, 0: the fields only, each cell repainting its own box.
  StatusCode DrawRect(int16_t l, int16_t t, int16_t r, int16_t b, int clip, int full);
  // 10260 and (0, 0) on a miss.
  StatusCode HitTest(int16_t x, int16_t y, uint16_t& field, uint16_t& sub);
  StatusCode GetFieldRect(uint16_t field, uint16_t sub, int16_t& x, int16_t& y, int16_t& w, int16_t& h);
  StatusCode GetPageSize(int16_t& w, int16_t& h);
  StatusCode DrawFieldAt(uint16_t field, uint16_t sub, int16_t x, int16_t y, int16_t w, int16_t h,
                         int highlight, int flags);
  int IsTableField(uint16_t field, uint16_t sub) const;
  StatusCode GetTable(uint16_t key, TableGeometry& out);
  uint16_t GetTopRow(uint16_t key) const;
  StatusCode SetTopRow(uint16_t key, uint16_t row);
  StatusCode ReleaseTable(uint16_t key, int flags);
  StatusCode GetCellPageRect(uint16_t field, uint16_t sub, RectFine& out);
  // The rows of table `key` this drawing shows at a time: a screen renderer
  // shows the layout's screen rows, printing every row; 0 without a table.
  uint16_t ShownRows(uint16_t key) const;
  bool OnScreen() const;

  // Fine units to device pixels, the one mapping of the view.
  int16_t CellToDeviceX(int32_t fine) const;
  int16_t CellToDeviceY(int32_t fine) const;
  // How a text fits a cell of that width at that point size (layout space).
  static FitDecision DecideFit(const char* text, uint16_t length, int16_t widthFine,
                               uint16_t fontCode, uint8_t kind, int multiLine);

protected:
  // The table key (repeat-group index) of a field, 0xFFFF when it has none.
  uint16_t TableOf(uint16_t field) const;
  bool CellRect(uint16_t field, uint16_t sub, RectFine& out) const;
  StatusCode DrawCell(uint16_t field, uint16_t sub, const RectFine& fine, int repaint);
  StatusCode DrawOp(const PageOp& op);
  // The op as drawn: a table's art cut to the rows shown on screen; false
  // when nothing of it is drawn.
  bool ShownOp(const PageOp& op, PageOp& out) const;
  void DeviceBox(const RectFine& f, RECT& out) const;

private:
  FormInstance* instance_;
  const FormShape* shape_ = nullptr;
  PageLayout* layout_ = nullptr;
  EnginePageRenderer* renderer_ = nullptr;
  int owned_ = 0;
  std::map<uint16_t, uint16_t> topRows_;
  std::map<std::string, FitDecision> fits_;
};
