// The drawing base of the page views: layout, mapping, cells and tables.
#include "render/PageDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/ResourceForms.h"
#include "document/value/ValueFormat.h"
#include "render/FontCache.h"

namespace {

// Display texts by the value formats of document/value.
class ValueFormatSource : public FieldTextSource {
public:
  StatusCode CellText(FormInstance* instance, uint16_t field, uint16_t sub, TextString& text,
                      uint16_t& attrWord, uint8_t& attrByte) override {
    attrWord = 0;
    attrByte = 0;
    text.AssignText("");
    if (!instance || !instance->GetDefinition()) return kStatusOk;
    const FieldEntry* entry = instance->GetDefinition()->Entry(field);
    if (!entry) return kStatusOk;
    StatusCode st = kStatusOk;
    std::unique_ptr<ValueRecord> value(instance->GetFieldValueObject(st, field, sub, false));
    attrWord = instance->GetValueState(field, sub);
    if (!value) return kStatusOk;
    ValueFormat format(&st, entry->code, entry->subKind);
    if (st != kStatusOk) return st;
    return format.Format(value.get(), text, 0);
  }
};

ValueFormatSource g_defaultSource;
FieldTextSource* g_source = nullptr;

// Reference metrics for fitting: 600 pixels to the inch, 6 to a fine unit across.
constexpr int kRefDpi = 600;
constexpr int kRefPerFine = 6;
constexpr uint8_t kMinPoints = 6;

int RefWidth(const char* text, uint16_t length, uint16_t fontCode, uint8_t points) {
  const FontCodeList& codes = ProgramFontCodes();
  const uint8_t* r = codes.Record(fontCode);
  std::string face = "Liberation Sans", full;
  codes.FaceOf(fontCode, &face, &full);
  FontSpec desc(face.c_str(), -static_cast<int>(std::lround(points * kRefDpi / 72.0)),
                r && (r[1] & FontCodeList::kBold));
  desc.lfItalic = r && (r[1] & FontCodeList::kItalic) ? TRUE : FALSE;
  desc.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  desc.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::string s(text, length);
  SIZE size = {0, 0};
  GetFontCache().MeasureText(desc, s.c_str(), &size);
  return size.cx;
}

bool IsAmountKind(uint8_t code) { return code >= 10 && code <= 14; }

}  // namespace

void SetFieldTextSource(FieldTextSource* source) { g_source = source; }
FieldTextSource& GetFieldTextSource() { return g_source ? *g_source : g_defaultSource; }

PageDrawing::PageDrawing(StatusCode* status, FormInstance* instance, int) : instance_(instance) {
  if (status) *status = kStatusOk;
  if (!instance) return;
  shape_ = instance->GetDefinition();
  if (const DefinitionShape* d = dynamic_cast<const DefinitionShape*>(shape_)) {
    PageLayout* layout = nullptr;
    if (PageLayout::Load(d->Definition(), &layout) == kStatusOk) layout_ = layout;
  }
}

PageDrawing::~PageDrawing() {
  if (owned_) delete renderer_;
  delete layout_;
}

void PageDrawing::UseLayout(const FormShape* shape, PageLayout* layout) {
  delete layout_;
  shape_ = shape;
  layout_ = layout;
}

EnginePageRenderer* PageDrawing::SetRenderer(StatusCode* status, EnginePageRenderer* renderer, int owned) {
  EnginePageRenderer* previous = owned_ ? renderer_ : nullptr;
  renderer_ = renderer;
  owned_ = owned;
  StatusCode s = kStatusOk;
  if (renderer) {
    s = renderer->SetPageResolution(kPageResX, kPageResY);
    if (s == kStatusNoResolution) s = kStatusOk;  // identity until a DC comes
  }
  if (status) *status = s;
  return previous;
}

int16_t PageDrawing::CellToDeviceX(int32_t fine) const {
  if (!renderer_) return 0;
  int16_t ox, oy;
  renderer_->GetOriginCopy(ox, oy);
  return TruncTo16(renderer_->PageToDeviceFactorX() * fine / pagerec::kFinePerUnit + 1e-7) - ox;
}

int16_t PageDrawing::CellToDeviceY(int32_t fine) const {
  if (!renderer_) return 0;
  int16_t ox, oy;
  renderer_->GetOriginCopy(ox, oy);
  return TruncTo16(renderer_->PageToDeviceFactorY() * fine / pagerec::kFinePerUnit + 1e-7) - oy;
}

void PageDrawing::DeviceBox(const RectFine& f, RECT& out) const {
  out.left = CellToDeviceX(f.x);
  out.top = CellToDeviceY(f.y);
  out.right = CellToDeviceX(int32_t(f.x) + f.w);
  out.bottom = CellToDeviceY(int32_t(f.y) + f.h);
}

uint16_t PageDrawing::TableOf(uint16_t field) const {
  if (!shape_) return 0xFFFF;
  const FieldEntry* e = shape_->Entry(field);
  if (!e || e->group == kNoGroup || !layout_ || !layout_->Table(e->group)) return 0xFFFF;
  return e->group;
}

int PageDrawing::IsTableField(uint16_t field, uint16_t) const { return TableOf(field) != 0xFFFF; }

bool PageDrawing::OnScreen() const { return renderer_ && renderer_->Use() == EnginePageRenderer::kScreen; }

uint16_t PageDrawing::ShownRows(uint16_t key) const {
  const TableLayout* t = layout_ ? layout_->Table(key) : nullptr;
  return t ? t->ShownRows(OnScreen()) : uint16_t(0);
}

bool PageDrawing::ShownOp(const PageOp& op, PageOp& out) const {
  out = op;
  if (!OnScreen() || !layout_) return true;
  for (uint16_t key = 0; key < layout_->TableCount(); ++key) {
    const TableLayout* t = layout_->Table(key);
    if (!t || t->ShownRows(true) >= t->rows) continue;
    const int32_t top = int32_t(t->y) - t->headerH, bottom = int32_t(t->y) + t->h;
    const int32_t shown = int32_t(t->y) + int32_t(t->Pitch()) * t->ShownRows(true);
    // The table's art lies within its rectangle and heading.
    if (op.x < t->x || int32_t(op.x) + op.w > int32_t(t->x) + t->w || op.y < top || int32_t(op.y) + op.h > bottom)
      continue;
    if (op.y >= shown) return op.y == shown && op.h == 0;  // the rule under the last shown row stays
    if (int32_t(op.y) + op.h > shown) out.h = static_cast<int16_t>(shown - op.y);
    return true;
  }
  return true;
}

uint16_t PageDrawing::GetTopRow(uint16_t key) const {
  auto found = topRows_.find(key);
  return found == topRows_.end() ? 0 : found->second;
}

StatusCode PageDrawing::SetTopRow(uint16_t key, uint16_t row) {
  if (!layout_ || !layout_->Table(key)) return kStatusNoLayout;
  topRows_[key] = row;
  return kStatusOk;
}

StatusCode PageDrawing::ReleaseTable(uint16_t key, int flags) {
  if (flags & 1) topRows_.erase(key);
  return kStatusOk;
}

bool PageDrawing::CellRect(uint16_t field, uint16_t sub, RectFine& out) const {
  if (!layout_) return false;
  const CellLayout* c = layout_->Cell(field);
  if (!c) return false;
  out.x = c->x;
  out.y = c->y;
  out.w = c->w;
  out.h = c->h;
  const uint16_t key = TableOf(field);
  if (key != 0xFFFF) {
    const TableLayout* t = layout_->Table(key);
    const uint16_t top = GetTopRow(key);
    if (sub < top || sub >= top + t->ShownRows(OnScreen())) return false;
    out.y = static_cast<int16_t>(c->y + (sub - top) * t->Pitch());
  }
  return true;
}

StatusCode PageDrawing::GetCellPageRect(uint16_t field, uint16_t sub, RectFine& out) {
  return CellRect(field, sub, out) ? StatusCode(kStatusOk) : StatusCode(kStatusNoLayout);
}

StatusCode PageDrawing::GetFieldRect(uint16_t field, uint16_t sub, int16_t& x, int16_t& y, int16_t& w,
                                     int16_t& h) {
  x = y = w = h = 0;
  RectFine f;
  if (!renderer_ || !CellRect(field, sub, f)) return kStatusNoLayout;
  RECT r;
  DeviceBox(f, r);
  x = static_cast<int16_t>(r.left);
  y = static_cast<int16_t>(r.top);
  w = static_cast<int16_t>(r.right - r.left);
  h = static_cast<int16_t>(r.bottom - r.top);
  return kStatusOk;
}

StatusCode PageDrawing::GetPageSize(int16_t& w, int16_t& h) {
  w = h = 0;
  if (!renderer_ || !layout_) return kStatusNoLayout;
  w = static_cast<int16_t>(CellToDeviceX(layout_->SheetWidth()) - CellToDeviceX(0));
  h = static_cast<int16_t>(CellToDeviceY(layout_->SheetHeight()) - CellToDeviceY(0));
  return kStatusOk;
}

StatusCode PageDrawing::GetTable(uint16_t key, TableGeometry& out) {
  if (!renderer_ || !layout_ || !layout_->Table(key)) return kStatusNoLayout;
  const TableLayout* t = layout_->Table(key);
  RectFine f{t->x, t->y, t->w, t->h};
  RECT r;
  DeviceBox(f, r);
  out.x = static_cast<int16_t>(r.left);
  out.y = static_cast<int16_t>(r.top);
  out.w = static_cast<int16_t>(r.right - r.left);
  out.rows = ShownRows(key);
  if (out.rows < t->rows) {
    f.h = static_cast<int16_t>(t->Pitch() * out.rows);
    DeviceBox(f, r);
  }
  out.h = static_cast<int16_t>(r.bottom - r.top);
  const RepeatGroup* g = shape_ ? shape_->Group(key) : nullptr;
  out.repeat = g ? g->rows : t->rows;
  out.top = GetTopRow(key);
  out.pitch = static_cast<int16_t>(CellToDeviceY(t->y + t->Pitch()) - CellToDeviceY(t->y));
  out.frame = (t->flags & pagerec::kTableFrame) != 0;
  out.header = static_cast<int16_t>(CellToDeviceY(t->y) - CellToDeviceY(t->y - t->headerH));
  return kStatusOk;
}

StatusCode PageDrawing::HitTest(int16_t x, int16_t y, uint16_t& field, uint16_t& sub) {
  field = sub = 0;
  if (!renderer_ || !layout_ || !shape_) return kStatusNoLayout;
  int32_t best = 0x7FFFFFFF;
  for (uint16_t n = 1; n <= layout_->CellCount(); ++n) {
    const CellLayout* c = layout_->Cell(n);
    if (!c) continue;
    const uint16_t key = TableOf(n);
    uint16_t first = 0, count = 1;
    if (key != 0xFFFF) {
      first = GetTopRow(key);
      count = ShownRows(key);
    }
    for (uint16_t s = first; s < first + count; ++s) {
      RectFine f;
      if (!CellRect(n, s, f)) continue;
      RECT r;
      DeviceBox(f, r);
      if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
      const int32_t area = (r.right - r.left) * (r.bottom - r.top);
      if (area < best) {
        best = area;
        field = n;
        sub = s;
      }
    }
  }
  return field ? StatusCode(kStatusOk) : StatusCode(kStatusNoLayout);
}

FitDecision PageDrawing::DecideFit(const char* text, uint16_t length, int16_t widthFine, uint16_t fontCode,
                                   uint8_t kind, int multiLine) {
  FitDecision d;
  d.points = ProgramFontCodes().GetPointSize(fontCode);
  d.length = length;
  if (!text || !length) return d;
  const int room = (widthFine - 4) * kRefPerFine;  // a point of room each side
  if (RefWidth(text, length, fontCode, d.points) <= room) return d;
  // Amounts shrink and are never cut; other texts shrink and then are cut.
  const bool textKind = kind == 7 || kind == 22 || !IsAmountKind(kind);
  (void)multiLine;
  while (d.points > kMinPoints && RefWidth(text, length, fontCode, d.points) > room) {
    --d.points;
    d.shrunk = true;
  }
  if (textKind) {
    while (d.length > 0 && RefWidth(text, d.length, fontCode, d.points) > room) {
      --d.length;
      d.cut = true;
    }
  }
  return d;
}

StatusCode PageDrawing::DrawCell(uint16_t field, uint16_t sub, const RectFine& fine, int repaint) {
  const CellLayout* c = layout_->Cell(field);
  const FieldEntry* e = shape_ ? shape_->Entry(field) : nullptr;
  // A field of code 23 holds no value and draws nothing: a push button's
  // cell lies over the button's page art, whose caption its ground would hide.
  if (!c || !e || e->code == 23) return kStatusOk;
  RECT r;
  DeviceBox(fine, r);
  TextString text;
  uint16_t attrWord = 0;
  uint8_t attrByte = 0;
  GetFieldTextSource().CellText(instance_, field, sub, text, attrWord, attrByte);
  if (e->code == 3) {  // an option of an option group: its check box
    const int16_t size = static_cast<int16_t>(std::min(r.right - r.left, r.bottom - r.top));
    const bool checked = text.Length() > 0 && std::strcmp(text.Text(), "0") != 0;
    if (repaint) renderer_->FillArea(static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), size, size, 0);
    return renderer_->DrawCheckBox(static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), size, checked);
  }
  const uint16_t font = c->font ? c->font : (layout_->DefaultFont() ? layout_->DefaultFont() : 20);
  FieldText f;
  f.w = static_cast<int16_t>(r.right - r.left);
  f.h = static_cast<int16_t>(r.bottom - r.top);
  f.font = font;
  f.align = static_cast<uint8_t>(c->mode == pagerec::kAlignByKind ? DefaultModeForKind(e->code) == 0 ? 0
                                 : DefaultModeForKind(e->code) == 2 ? 2 : 1
                                                                    : c->mode);
  f.attrByte = attrByte;
  f.attrWord = attrWord;
  int32_t fill = renderer_->QueryValue(1, static_cast<int16_t>(field));
  if (e->flags & kEntryEngineField) fill = fill == 0 ? 0xFFFF : fill;
  f.fill = static_cast<uint16_t>(repaint && fill == 0xFFFF && renderer_->Use() == EnginePageRenderer::kScreen ? 0 : fill);
  f.lines = (c->flags & pagerec::kCellMultiLine) ? c->extra : 1;
  f.kind = e->code;
  f.comb = (c->flags & pagerec::kCellComb) ? c->extra : 0;
  // Decisions are kept per text and cell: layout space does not change with zoom.
  std::string key(text.Text(), text.Length());
  key.append(reinterpret_cast<const char*>(&fine.w), sizeof fine.w);
  key.push_back(static_cast<char>(font));
  key.push_back(static_cast<char>(e->code));
  auto found = fits_.find(key);
  if (found == fits_.end()) {
    if (fits_.size() > 4096) fits_.clear();
    found = fits_.emplace(key, DecideFit(text.Text(), text.Length(), fine.w, font, e->code, f.lines > 1)).first;
  }
  const FitDecision d = found->second;
  f.text = text.Text();
  f.length = d.length;
  if (d.shrunk) {
    const double factor = renderer_->PointFactorY();
    f.shrink = static_cast<int16_t>(std::lround(ProgramFontCodes().GetPointSize(font) * factor) -
                                    std::lround(d.points * factor));
  }
  return renderer_->DrawFieldText(static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), f);
}

StatusCode PageDrawing::DrawOp(const PageOp& op) {
  RectFine f{op.x, op.y, op.w, op.h};
  RECT r;
  DeviceBox(f, r);
  const int16_t x = static_cast<int16_t>(r.left), y = static_cast<int16_t>(r.top);
  const int16_t w = static_cast<int16_t>(r.right - r.left), h = static_cast<int16_t>(r.bottom - r.top);
  switch (op.op) {
    case pagerec::kOpLine: return renderer_->DrawLine(x, y, op.h ? int16_t(0) : w, op.h ? h : int16_t(0), op.a);
    case pagerec::kOpFrame: return renderer_->DrawFrame(x, y, w, h, op.a);
    case pagerec::kOpFill: return renderer_->FillArea(x, y, w, h, op.a);
    case pagerec::kOpCheck: return renderer_->DrawCheckBox(x, y, std::min(w, h), 0);
    case pagerec::kOpComb: return renderer_->DrawComb(x, y, w, h, op.a, op.b);
    case pagerec::kOpBitmap: return renderer_->DrawBitmap(x, y, static_cast<uint16_t>(op.a | (op.b << 8)));
    case pagerec::kOpGlyph: {
      // A right-pointing triangle in horizontal slices.
      for (int16_t i = 0; i < h; ++i) {
        const int16_t half = h / 2 ? static_cast<int16_t>(h / 2) : int16_t(1);
        const int16_t d = static_cast<int16_t>(i <= half ? i : h - i);
        renderer_->FillArea(x, static_cast<int16_t>(y + i), static_cast<int16_t>(w * d / half), 1, pagerec::kShadeBlack);
      }
      return kStatusOk;
    }
    case pagerec::kOpText: {
      const PageText* t = layout_->TextOf(op);
      if (!t) return kStatusOk;
      TextRun run;
      run.w = w;
      run.h = h;
      run.font = t->font;
      run.align = op.a;
      run.valign = op.b;
      run.flags = op.flags;
      run.colour = t->white ? RGB(255, 255, 255) : 0;
      run.text = t->text.c_str();
      run.length = static_cast<uint16_t>(t->text.size());
      return renderer_->DrawTextRun(x, y, run);
    }
    default: return kStatusOk;
  }
}

StatusCode PageDrawing::DrawRect(int16_t l, int16_t t, int16_t r, int16_t b, int clip, int full) {
  if (!renderer_) return kStatusNoLayout;
  HDC dc = renderer_->Hdc();
  if (!dc) return kStatusNoDC;
  renderer_->OpenPass();
  int saved = 0;
  if (clip) {
    saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, l, t, r, b);
  }
  const RECT area = {l, t, r, b};
  auto meets = [&area](const RECT& box) {
    // Lines have no area: their pen lies right and below the box's edge.
    return box.left <= area.right && box.right >= area.left && box.top <= area.bottom && box.bottom >= area.top;
  };
  StatusCode status = kStatusOk;
  if (!layout_) {
    if (full) renderer_->PaintBackground(l, t, static_cast<int16_t>(r - l), static_cast<int16_t>(b - t));
  } else {
    if (full) {
      renderer_->PaintBackground(l, t, static_cast<int16_t>(r - l), static_cast<int16_t>(b - t));
      const std::vector<PageOp>& ops = layout_->Ops();
      for (size_t i = 1; i < ops.size(); ++i) {
        PageOp op;
        if (ops[i].op == pagerec::kOpLive || !ShownOp(ops[i], op)) continue;
        RectFine f{op.x, op.y, op.w, op.h};
        RECT box;
        DeviceBox(f, box);
        if (meets(box)) DrawOp(op);
      }
    }
    for (uint16_t n = 1; n <= layout_->CellCount(); ++n) {
      if (!layout_->Cell(n)) continue;
      const uint16_t key = TableOf(n);
      const uint16_t first = key == 0xFFFF ? 0 : GetTopRow(key);
      const uint16_t count = key == 0xFFFF ? 1 : ShownRows(key);
      for (uint16_t s = first; s < first + count; ++s) {
        RectFine f;
        if (!CellRect(n, s, f)) continue;
        RECT box;
        DeviceBox(f, box);
        if (!meets(box)) continue;
        StatusCode c = DrawCell(n, s, f, !full);
        if (status == kStatusOk) status = c;
      }
    }
  }
  if (saved) ::RestoreDC(dc, saved);
  renderer_->ClosePass();
  return status;
}

StatusCode PageDrawing::DrawFieldAt(uint16_t field, uint16_t sub, int16_t x, int16_t y, int16_t w, int16_t h,
                                    int, int) {
  RectFine f;
  if (!renderer_ || !CellRect(field, sub, f)) return kStatusNoLayout;
  if (!renderer_->Hdc()) return kStatusNoDC;
  renderer_->OpenPass();
  const int saved = ::SaveDC(renderer_->Hdc());
  ::IntersectClipRect(renderer_->Hdc(), x, y, x + w, y + h);
  StatusCode s = DrawCell(field, sub, f, 1);
  ::RestoreDC(renderer_->Hdc(), saved);
  renderer_->ClosePass();
  return s;
}
