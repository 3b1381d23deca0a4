// Form 1120 page 1 of a filled sample drawn into a DIB-section DC through the
// page engine: a full page at 100 % and 200 %, one field, and a zoom change
// with refit. The peer draws the same texts by ExtTextOut in the same fonts
// and places and the same rules by PatBlt. Ends with benchmark,metric,value lines.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "document/ResourceForms.h"
#include "foundation/FilePath.h"
#include "foundation/ItemArray.h"
#include "framework/App.h"
#include "render/FontCache.h"
#include "render/PageDrawing.h"
#include "render/PageRenderer.h"
#include "render/ProgramFonts.h"
#include "resources/ResourceRoot.h"

namespace {

double Now() {
  LARGE_INTEGER f, c;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

// Median milliseconds of runs of fn.
double Time(int runs, const std::function<void()>& fn) {
  std::vector<double> t;
  fn();
  for (int i = 0; i < runs; ++i) {
    double a = Now();
    fn();
    ::GdiFlush();
    t.push_back((Now() - a) * 1000.0);
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

class Sample : public FieldTextSource {
public:
  const FormShape* shape = nullptr;
  StatusCode CellText(FormInstance*, uint16_t field, uint16_t, TextString& text, uint16_t& attrWord,
                      uint8_t& attrByte) override {
    attrWord = 3;
    attrByte = 0;
    const FieldEntry* e = shape->Entry(field);
    if (!e || e->code == 3) return text.AssignText(e && field % 3 == 0 ? "1" : "");
    if (e->code == 7) return text.AssignText("Acme Widgets Incorporated");
    return text.AssignText(field % 2 ? "1,234,567" : "98,765");
  }
};

// The display list of a view, replayed by plain GDI.
class Recorder : public EnginePageRenderer {
public:
  struct Item {
    int kind;  // 0 rect, 1 text
    int x, y, w, h;
    uint16_t font;
    std::string text;
  };
  std::vector<Item> items;
  Recorder() : EnginePageRenderer(kScreen) {}
  StatusCode DrawLine(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t kind) override {
    items.push_back({0, x, y, h == 0 ? w : PenWidth(kind, 0), h == 0 ? PenWidth(kind, 1) : h, 0, ""});
    return 0;
  }
  StatusCode DrawFrame(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t kind) override {
    const int16_t a = PenWidth(kind, 1), b = PenWidth(kind, 0);
    items.push_back({0, x, y, w, a, 0, ""});
    items.push_back({0, x, y + h - a, w, a, 0, ""});
    items.push_back({0, x, y, b, h, 0, ""});
    items.push_back({0, x + w - b, y, b, h, 0, ""});
    return 0;
  }
  StatusCode FillArea(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t) override {
    items.push_back({0, x, y, w, h, 0, ""});
    return 0;
  }
  StatusCode DrawTextRun(int16_t x, int16_t y, const TextRun& r) override {
    items.push_back({1, x, y, r.w, r.h, r.font, std::string(r.text, r.length)});
    return 0;
  }
  StatusCode DrawFieldText(int16_t x, int16_t y, const FieldText& f) override {
    items.push_back({1, x, y, f.w, f.h, f.font, std::string(f.text ? f.text : "", f.length)});
    return 0;
  }
};

void Replay(HDC dc, EnginePageRenderer& fonts, const std::vector<Recorder::Item>& items) {
  HGDIOBJ black = ::GetStockObject(BLACK_BRUSH);
  HGDIOBJ old = ::SelectObject(dc, black);
  ::SetBkMode(dc, TRANSPARENT);
  for (const auto& i : items) {
    if (i.kind == 0) {
      ::PatBlt(dc, i.x, i.y, i.w, i.h, PATCOPY);
    } else {
      LOGFONTA lf;
      fonts.FillLogFont(EnginePageRenderer::Code(i.font), lf);
      FontSpec desc(lf);
      CFont* f = GetFontCache().GetFont(desc);
      HGDIOBJ of = f ? ::SelectObject(dc, static_cast<HFONT>(*f)) : nullptr;
      RECT clip = {i.x, i.y, i.x + i.w, i.y + i.h};
      ::ExtTextOutA(dc, i.x, i.y, ETO_CLIPPED, &clip, i.text.c_str(), static_cast<UINT>(i.text.size()), nullptr);
      if (of) ::SelectObject(dc, of);
      GetFontCache().ReleaseFont(desc);
    }
  }
  ::SelectObject(dc, old);
}

}  // namespace

int main() {
  AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_HIDE);
  LoadProgramFonts();
  std::ifstream in(TD_FONTCODES_TXT);
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<uint8_t> bytes;
  std::string error;
  FontCodeList codes;
  if (!FontCodeList::Compile(text.str(), &bytes, &error) ||
      codes.Decode(bytes.data(), static_cast<uint32_t>(bytes.size())) != 0) {
    std::fprintf(stderr, "font codes: %s\n", error.c_str());
    return 1;
  }
  SetProgramFontCodes(&codes);

  StatusCode st = 0;
  ItemArray list;
  TextString lib(&st, "F1120.RES");
  list.Add(&lib);
  FilePath folder(&st, TD_FORMS_DIR);
  TextString name(&st, "forms");
  ResourceRoot root(&st, name, list, folder, 0);
  if (st != 0 || root.Load() != 0) {
    std::fprintf(stderr, "cannot open the form library in %s\n", TD_FORMS_DIR);
    return 1;
  }
  RootForms forms(&st, &root);
  FormCatalog* catalog = forms.FindLibrary("F1120");
  DefinitionShape* shape = catalog ? dynamic_cast<DefinitionShape*>(catalog->FindForm(NameKey("F1120"))) : nullptr;
  PageLayout* layout = nullptr;
  if (!shape || PageLayout::Load(shape->Definition(), &layout) != 0) {
    std::fprintf(stderr, "no layout for F1120\n");
    return 1;
  }
  Sample sample;
  sample.shape = shape;
  SetFieldTextSource(&sample);

  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 1700;
  bi.bmiHeader.biHeight = -2150;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP dib = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBitmap = ::SelectObject(dc, dib);
  CDC cdc;
  cdc.Attach(dc);

  PageDrawing view(&st, nullptr, 0);
  view.UseLayout(shape, layout);
  ScreenPageRenderer* screen = new ScreenPageRenderer();
  view.SetRenderer(&st, screen, 1);
  screen->AttachDC(&cdc);
  const uint16_t l1a = shape->FindField(NameKey("L1A"));

  auto peerList = [&](uint16_t zoom, bool field) {
    Recorder* rec = new Recorder();
    PageDrawing v(&st, nullptr, 0);
    v.UseLayout(shape, nullptr);
    PageLayout* copy = nullptr;
    PageLayout::Load(shape->Definition(), &copy);
    v.UseLayout(shape, copy);
    v.SetRenderer(&st, rec, 1);
    rec->AttachDC(&cdc);
    rec->SetZoom(zoom);
    if (field) {
      int16_t x, y, w, h;
      v.GetFieldRect(l1a, 0, x, y, w, h);
      v.DrawFieldAt(l1a, 0, x, y, w, h, 0, 0);
    } else {
      v.DrawRect(0, 0, 1700, 2150, 0, 1);
    }
    rec->AttachDC(nullptr);
    return rec->items;
  };
  const auto full100 = peerList(100, false), full200 = peerList(200, false), one = peerList(100, true);
  EnginePageRenderer fonts(EnginePageRenderer::kScreen);
  fonts.AttachDC(&cdc);
  fonts.SetZoom(100);

  const int runs = 15;
  screen->SetZoom(100);
  const double page100 = Time(runs, [&] { view.DrawRect(0, 0, 1700, 2150, 0, 1); });
  const double peer100 = Time(runs, [&] { Replay(dc, fonts, full100); });
  screen->SetZoom(200);
  fonts.SetZoom(200);
  const double page200 = Time(runs, [&] { view.DrawRect(0, 0, 1700, 2150, 0, 1); });
  const double peer200 = Time(runs, [&] { Replay(dc, fonts, full200); });
  screen->SetZoom(100);
  fonts.SetZoom(100);
  int16_t fx, fy, fw, fh;
  view.GetFieldRect(l1a, 0, fx, fy, fw, fh);
  const double field = Time(runs * 10, [&] { view.DrawFieldAt(l1a, 0, fx, fy, fw, fh, 0, 0); });
  const double peerField = Time(runs * 10, [&] { Replay(dc, fonts, one); });
  uint16_t zoom = 100;
  const double refit = Time(runs, [&] {
    zoom = zoom == 100 ? 150 : 100;
    screen->SetZoom(zoom);
    int16_t w, h;
    view.GetPageSize(w, h);
    screen->SetZoom(static_cast<uint16_t>(1700 * 100 / (w ? w : 1) > 200 ? 200 : 1700 * zoom / (w ? w : 1)));
    view.DrawRect(0, 0, 1700, 2150, 0, 1);
  });

  std::printf("benchmark,metric,value\n");
  std::printf("page,full_100_ms,%.3f\npage,peer_full_100_ms,%.3f\npage,full_100_ratio,%.2f\n", page100, peer100,
              page100 / peer100);
  std::printf("page,full_200_ms,%.3f\npage,peer_full_200_ms,%.3f\npage,full_200_ratio,%.2f\n", page200, peer200,
              page200 / peer200);
  std::printf("page,field_ms,%.4f\npage,peer_field_ms,%.4f\npage,field_ratio,%.2f\n", field, peerField,
              field / peerField);
  std::printf("page,zoom_refit_ms,%.3f\npage,display_items,%u\n", refit, static_cast<unsigned>(full100.size()));
  screen->AttachDC(nullptr);
  fonts.AttachDC(nullptr);
  cdc.Detach();
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(dib);
  ::DeleteDC(dc);
  SetFieldTextSource(nullptr);
  list.RemoveAll();
  return 0;
}
