// The page engine over the 1120 library's layouts: display lists at several
// resolutions, the geometry of hit-tests and field rectangles, the EMF a page
// records, the pixels of a drawn page, and the print-side classes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "framework/App.h"
#include "framework/Wnd.h"
#include "render/tests/PageTestUtil.h"
#include "render/tests/RenderTestUtil.h"

RENDER_TEST_ENVIRONMENT();

namespace {

using page_test::RecordingRenderer;

class PageEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetProgramFontCodes(&page_test::SourceFontCodes());
    ASSERT_GT(page_test::SourceFontCodes().Count(), 10);
    if (std::strlen(TD_FORMS_DIR) == 0) GTEST_SKIP() << "the form-library compiler is not built";
    ASSERT_TRUE(page_test::SharedLibrary().Ok());
    source_.texts = {{"NAME", "Acme Widgets Incorporated"}, {"EIN", "12-3456789"}, {"L1A", "1,234,567"},
                     {"L1C", "1,234,567"}, {"L2", "400,000"}, {"L3", "834,567"},
                     {"L28", "123,456,789,012"}, {"INITRET", "1"}, {"PTIN", "P01234567"}};
    SetFieldTextSource(&source_);
  }
  void TearDown() override { SetFieldTextSource(nullptr); }
  // A view of a form of the library drawn through a renderer of its own.
  std::unique_ptr<PageDrawing> View(const char* form, EnginePageRenderer* r, int owned = 1) {
    DefinitionShape* shape = page_test::SharedLibrary().Form(form);
    EXPECT_NE(shape, nullptr) << form;
    StatusCode st = 0;
    std::unique_ptr<PageDrawing> view(new PageDrawing(&st, nullptr, 0));
    view->UseLayout(shape, page_test::SharedLibrary().Layout(form));
    EXPECT_NE(view->Layout(), nullptr) << form;
    view->SetRenderer(&st, r, owned);
    source_.shape = shape;
    return view;
  }
  page_test::FixtureSource source_;
  page_test::MemoryDC dc_;
};


TEST_F(PageEngineTest, DisplayListGoldenAt96) {
  RecordingRenderer* r = new RecordingRenderer(96);
  auto view = View("F1120", r);
  r->AttachDC(dc_.dc());
  ASSERT_EQ(r->SetZoom(100), 0);
  ASSERT_EQ(view->DrawRect(0, 0, 816, 1056, 0, 1), 0);
  // The sheet at 96 dpi: 9.6 px per unit across, 16 px per form line.
  int16_t w, h;
  ASSERT_EQ(view->GetPageSize(w, h), 0);
  EXPECT_EQ(w, 816);
  EXPECT_EQ(h, 1056);
  const RecordingRenderer::Entry* gross = nullptr;
  const RecordingRenderer::Entry* label = nullptr;
  for (const auto& e : r->list) {
    if (e.kind == "field" && e.text == "1,234,567" && !gross) gross = &e;
    if (e.kind == "text" && e.text == "Gross receipts or sales") label = &e;
  }
  ASSERT_NE(gross, nullptr);
  ASSERT_NE(label, nullptr);
  // Line 1a: inner column at 57.5 units, row 13; the label at 7.5.
  EXPECT_EQ(gross->x, 552);
  EXPECT_EQ(gross->y, 208);
  EXPECT_EQ(gross->w, 120);
  EXPECT_EQ(gross->h, 16);
  EXPECT_EQ(gross->a, 20);
  EXPECT_EQ(label->x, 72);
  EXPECT_EQ(label->y, 208);
  EXPECT_EQ(label->a, 2);
  // The first op after the sheet is the live area (not drawn), then the heading.
  EXPECT_EQ(r->list.front().kind, "text");
  EXPECT_EQ(r->list.front().text, "Form");
}

TEST_F(PageEngineTest, DrawnIdenticallyAtEveryResolution) {
  struct Res {
    int dpi;
    uint16_t zoom;
  } cases[] = {{96, 100}, {96, 200}, {300, 100}};
  std::vector<std::vector<RecordingRenderer::Entry>> lists;
  std::vector<double> scale;
  for (const Res& c : cases) {
    RecordingRenderer* r = new RecordingRenderer(c.dpi);
    auto view = View("F1120", r);
    r->AttachDC(dc_.dc());
    ASSERT_EQ(r->SetZoom(c.zoom), 0);
    ASSERT_EQ(view->DrawRect(0, 0, 32000, 32000, 0, 1), 0);
    lists.push_back(r->list);
    scale.push_back(c.dpi * c.zoom / 100.0 / 100.0);  // device px per fine unit across
  }
  ASSERT_GT(lists[0].size(), 300u);
  for (size_t k = 1; k < lists.size(); ++k) {
    ASSERT_EQ(lists[k].size(), lists[0].size());
    for (size_t i = 0; i < lists[0].size(); ++i) {
      const auto& a = lists[0][i];
      const auto& b = lists[k][i];
      ASSERT_EQ(a.kind, b.kind) << i;
      ASSERT_EQ(a.text, b.text) << i;
      ASSERT_EQ(a.a, b.a) << i;
      // Positions in fine units agree within a device pixel of the finer list.
      const double tol = 1.0 / scale[k] + 1.0 / scale[0];
      EXPECT_NEAR(a.x / scale[0], b.x / scale[k], tol) << a.kind << " " << a.text;
      EXPECT_NEAR(a.w / scale[0], b.w / scale[k], tol) << a.kind << " " << a.text;
    }
  }
}

TEST_F(PageEngineTest, FlagsSelectWhatIsDrawn) {
  struct Case {
    int clip, full;
    bool art;
  } cases[] = {{0, 1, true}, {1, 0, false}, {1, 1, true}};
  for (const Case& c : cases) {
    RecordingRenderer* r = new RecordingRenderer(96);
    auto view = View("F1120", r);
    r->AttachDC(dc_.dc());
    r->SetZoom(100);
    view->DrawRect(0, 0, 816, 1056, c.clip, c.full);
    bool art = false, fields = false;
    for (const auto& e : r->list) {
      art = art || e.kind == "text" || e.kind == "frame";
      fields = fields || e.kind == "field";
    }
    EXPECT_EQ(art, c.art) << c.clip << c.full;
    EXPECT_TRUE(fields);
  }
  // Only what meets the rectangle: the header box of EIN.
  RecordingRenderer* r = new RecordingRenderer(96);
  auto view = View("F1120", r);
  r->AttachDC(dc_.dc());
  r->SetZoom(100);
  int16_t x, y, w, h;
  const uint16_t ein = view->Shape()->FindField(NameKey("EIN"));
  ASSERT_EQ(view->GetFieldRect(ein, 0, x, y, w, h), 0);
  view->DrawRect(static_cast<int16_t>(x + 2), static_cast<int16_t>(y + 2), static_cast<int16_t>(x + 4),
                 static_cast<int16_t>(y + 4), 1, 0);
  ASSERT_EQ(r->list.size(), 1u);
  EXPECT_EQ(r->list[0].text, "12-3456789");
}

TEST_F(PageEngineTest, GeometryOracle) {
  const char* forms[] = {"F1120", "SCHC", "SCHJ", "SCHK", "SCHL", "SCHM1", "SCHM2", "SCHG", "F1125A",
                         "F1125E", "F4562", "OTHDED", "F1120S:F1120S", "F1120S:SCHB", "F1120S:SCHK",
                         "F1120S:SCHL", "F1120S:SCHM1", "F1120S:SCHM2", "F1120S:SCHK1", "F1120S:SCHB1",
                         "F1120S:OTHDED", "F990:SCHB"};
  for (const char* form : forms) {
    RecordingRenderer* r = new RecordingRenderer(96);
    auto view = View(form, r);
    r->AttachDC(dc_.dc());
    const PageLayout* layout = view->Layout();
    std::vector<uint16_t> zooms;
    for (uint16_t z = 60; z <= 200; z += 20) zooms.push_back(z);
    zooms.push_back(0);  // fit the page into 700 x 500
    for (uint16_t zoom : zooms) {
      if (zoom) {
        ASSERT_EQ(r->SetZoom(zoom), 0);
        ASSERT_EQ(r->SetOrigin(13, 7), 0);
      } else {
        ASSERT_EQ(r->SetZoom(100), 0);
        int16_t w, h;
        view->GetPageSize(w, h);
        uint16_t fit = static_cast<uint16_t>(std::min(700 * 100 / w, 500 * 100 / h));
        ASSERT_EQ(r->SetZoom(fit), 0);
        ASSERT_EQ(r->SetOrigin(0, 0), 0);
        zoom = fit;
      }
      int16_t ox, oy;
      r->GetOrigin(ox, oy);
      const double f = 96.0 * zoom / 100.0 / 10.0;  // device px per page unit across
      const double fv = 96.0 * zoom / 100.0 / 6.0;  // and per form line down
      for (uint16_t n = 1; n <= layout->CellCount(); ++n) {
        const CellLayout* c = layout->Cell(n);
        if (!c) continue;
        // A table's first rows, as many as it shows (at most 3).
        const uint16_t rows = view->IsTableField(n, 0)
                                  ? std::min<uint16_t>(3, layout->Table(view->Shape()->Entry(n)->group)->rows)
                                  : 1;
        for (uint16_t sub = 0; sub < rows; ++sub) {
          int16_t x, y, w, h;
          ASSERT_EQ(view->GetFieldRect(n, sub, x, y, w, h), 0) << form << " " << n;
          // The formula, apart from the code: trunc(f * fine / 10 + eps) - origin.
          int pitch = 0;
          if (sub) {
            TableGeometry t;
            ASSERT_EQ(view->GetTable(view->Shape()->Entry(n)->group, t), 0);
            pitch = layout->Table(view->Shape()->Entry(n)->group)->Pitch();
          }
          const int fy = c->y + sub * pitch;
          EXPECT_EQ(x, static_cast<int>(std::trunc(f * c->x / 10 + 1e-7)) - ox);
          EXPECT_EQ(y, static_cast<int>(std::trunc(fv * fy / 10 + 1e-7)) - oy);
          EXPECT_EQ(x + w, static_cast<int>(std::trunc(f * (c->x + c->w) / 10 + 1e-7)) - ox);
          uint16_t hf = 0, hs = 0;
          ASSERT_EQ(view->HitTest(static_cast<int16_t>(x + w / 2), static_cast<int16_t>(y + h / 2), hf, hs), 0);
          EXPECT_EQ(hf, n) << form << " zoom " << zoom;
          EXPECT_EQ(hs, sub);
        }
      }
    }
  }
  RecordingRenderer* r = new RecordingRenderer(96);
  auto view = View("F1120", r);
  r->SetZoom(100);
  uint16_t f = 9, s = 9;
  EXPECT_EQ(view->HitTest(2, 300, f, s), kStatusNoLayout) << "the band";
  EXPECT_EQ(f, 0);
  EXPECT_EQ(s, 0);
  int16_t x, y, w, h;
  const uint16_t head = view->Shape()->FindField(NameKey("RETCHK"));
  EXPECT_EQ(view->GetFieldRect(head, 0, x, y, w, h), kStatusNoLayout) << "an option head has no cell";
}

TEST_F(PageEngineTest, TablesScrollPerView) {
  RecordingRenderer* r = new RecordingRenderer(96);
  auto view = View("OTHDED", r);
  r->SetZoom(100);
  const uint16_t desc = view->Shape()->FindField(NameKey("OTHDESC"));
  const uint16_t key = view->Shape()->Entry(desc)->group;
  EXPECT_TRUE(view->IsTableField(desc, 0));
  EXPECT_FALSE(view->IsTableField(view->Shape()->FindField(NameKey("OTHTOTAL")), 0));
  int16_t x, y, w, h, y0;
  ASSERT_EQ(view->GetFieldRect(desc, 0, x, y0, w, h), 0);
  ASSERT_EQ(view->SetTopRow(key, 3), 0);
  EXPECT_EQ(view->GetFieldRect(desc, 0, x, y, w, h), kStatusNoLayout) << "scrolled out";
  ASSERT_EQ(view->GetFieldRect(desc, 3, x, y, w, h), 0);
  EXPECT_EQ(y, y0);
  RectFine fine;
  ASSERT_EQ(view->GetCellPageRect(desc, 4, fine), 0);
  EXPECT_EQ(fine.y, view->Layout()->Cell(desc)->y + view->Layout()->Table(key)->Pitch());
  ASSERT_EQ(view->ReleaseTable(key, 0), 0);
  EXPECT_EQ(view->GetTopRow(key), 3);
  ASSERT_EQ(view->ReleaseTable(key, 1), 0);
  EXPECT_EQ(view->GetTopRow(key), 0);
  TableGeometry t;
  ASSERT_EQ(view->GetTable(key, t), 0);
  EXPECT_EQ(t.rows, 4) << "the statement shows 4 of its rows on screen";
  EXPECT_EQ(t.repeat, 10);
  EXPECT_EQ(t.pitch, 24);
}

// The statement's table holds 10 rows on paper and shows 4 on screen: the
// geometry, hit-test, cells and frame art of a screen view stop under the
// fourth row shown, and a print target keeps every row.
TEST_F(PageEngineTest, ATableShowsItsScreenRowsOnScreenAndEveryRowInPrint) {
  for (int row = 1; row <= 10; ++row) source_.texts["OTHDESC#" + std::to_string(row)] = "Row " + std::to_string(row);
  struct Case {
    int use;
    uint16_t top;
    uint16_t shown;
    int first;  // the first row drawn
  } cases[] = {
      {EnginePageRenderer::kScreen, 1, 4, 1},
      {EnginePageRenderer::kScreen, 7, 4, 7},
      {EnginePageRenderer::kPrint, 1, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.use == EnginePageRenderer::kScreen ? "screen, top " + std::to_string(c.top) : "print");
    RecordingRenderer* r = new RecordingRenderer(96, c.use);
    auto view = View("OTHDED", r);
    r->AttachDC(dc_.dc());
    ASSERT_EQ(r->SetZoom(100), 0);
    const uint16_t desc = view->Shape()->FindField(NameKey("OTHDESC"));
    const uint16_t key = view->Shape()->Entry(desc)->group;
    ASSERT_EQ(view->SetTopRow(key, c.top), 0);
    EXPECT_EQ(view->ShownRows(key), c.shown);
    TableGeometry t;
    ASSERT_EQ(view->GetTable(key, t), 0);
    EXPECT_EQ(t.rows, c.shown);
    EXPECT_EQ(t.repeat, 10);
    EXPECT_EQ(t.top, c.top);
    EXPECT_EQ(t.pitch, 24);
    EXPECT_EQ(t.h, 24 * c.shown) << "the rectangle of the rows shown";
    // Each shown row has its rectangle, one pitch apart; the next row has none.
    int16_t x, y0, w, h, y;
    ASSERT_EQ(view->GetFieldRect(desc, c.top, x, y0, w, h), 0);
    EXPECT_EQ(y0, t.y);
    const uint16_t last = static_cast<uint16_t>(c.top + c.shown - 1);
    ASSERT_EQ(view->GetFieldRect(desc, last, x, y, w, h), 0);
    EXPECT_EQ(y, y0 + 24 * (c.shown - 1));
    int16_t nx, ny, nw, nh;
    if (last < 10) {
      EXPECT_EQ(view->GetFieldRect(desc, static_cast<uint16_t>(last + 1), nx, ny, nw, nh), kStatusNoLayout);
    }
    // A click in the last shown row finds it; below it, no table row.
    uint16_t field = 0, sub = 0;
    ASSERT_EQ(view->HitTest(static_cast<int16_t>(x + 5), static_cast<int16_t>(y0 + 24 * (c.shown - 1) + 5), field, sub), 0);
    EXPECT_EQ(field, desc);
    EXPECT_EQ(sub, last);
    if (c.shown < 10) {
      view->HitTest(static_cast<int16_t>(x + 5), static_cast<int16_t>(y0 + 24 * c.shown + 5), field, sub);
      EXPECT_NE(field, desc) << "row " << sub << " is not on screen";
    }
    // The cells drawn are those of the rows shown.
    ASSERT_EQ(view->DrawRect(0, 0, 816, 1056, 0, 1), 0);
    std::set<std::string> drawn;
    int frameH = -1, lowest = -1, rules = 0;
    for (const auto& e : r->list) {
      if (e.kind == "field" && e.text.rfind("Row ", 0) == 0) drawn.insert(e.text);
      if (e.kind == "frame" && e.x == t.x) frameH = e.h;
      if (e.kind == "line" && e.x >= t.x && e.x <= t.x + t.w && e.y >= t.y - t.header) {
        if (e.y > t.y + 24 * 10 + 2) continue;  // below the table
        lowest = std::max(lowest, e.y + e.h);
        if (e.h == 0) ++rules;
      }
    }
    std::set<std::string> expected;
    for (int row = c.first; row < c.first + c.shown; ++row) expected.insert("Row " + std::to_string(row));
    EXPECT_EQ(drawn, expected);
    // The frame, the rules and the dividers end under the last row shown.
    EXPECT_EQ(frameH, t.header + 24 * c.shown);
    EXPECT_EQ(lowest, t.y + 24 * c.shown);
    EXPECT_EQ(rules, c.shown + (c.shown < 10 ? 1 : 0));
  }
}

// Collects the texts and faces an EMF recorded.
struct EmfScan {
  std::vector<std::string> texts;
  std::set<std::string> faces;
  std::map<std::string, int> left;
};

int CALLBACK ScanRecord(HDC, HANDLETABLE*, const ENHMETARECORD* rec, int, LPARAM p) {
  EmfScan* scan = reinterpret_cast<EmfScan*>(p);
  if (rec->iType == EMR_EXTTEXTOUTW) {
    const EMREXTTEXTOUTW* t = reinterpret_cast<const EMREXTTEXTOUTW*>(rec);
    const WCHAR* w = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(rec) + t->emrtext.offString);
    std::string s;
    for (DWORD i = 0; i < t->emrtext.nChars; ++i) s.push_back(static_cast<char>(w[i]));
    scan->texts.push_back(s);
    scan->left[s] = t->emrtext.ptlReference.x;
  } else if (rec->iType == EMR_EXTCREATEFONTINDIRECTW) {
    const EMREXTCREATEFONTINDIRECTW* f = reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(rec);
    std::string s;
    for (const WCHAR* c = f->elfw.elfLogFont.lfFaceName; *c; ++c) s.push_back(static_cast<char>(*c));
    scan->faces.insert(s);
  }
  return 1;
}

TEST_F(PageEngineTest, PageOneRecordsItsTextsInLiberationFaces) {
  HDC ref = ::GetDC(nullptr);
  RECT frame = {0, 0, 21590, 27940};  // letter in 0.01 mm
  HDC emf = ::CreateEnhMetaFileA(ref, nullptr, &frame, "taxdesk\0F1120\0");
  ::ReleaseDC(nullptr, ref);
  ASSERT_NE(emf, nullptr);
  CDC cdc;
  cdc.Attach(emf);
  EnginePageRenderer* r = new EnginePageRenderer(EnginePageRenderer::kPrint);
  auto view = View("F1120", r);
  r->AttachDC(&cdc);
  ASSERT_EQ(r->SetZoom(100), 0);
  ASSERT_EQ(view->DrawRect(0, 0, 32000, 32000, 0, 1), 0);
  r->AttachDC(nullptr);
  HENHMETAFILE file = ::CloseEnhMetaFile(cdc.Detach());
  ASSERT_NE(file, nullptr);
  EmfScan scan;
  ::EnumEnhMetaFile(nullptr, file, ScanRecord, &scan, nullptr);
  auto has = [&](const char* t) { return std::find(scan.texts.begin(), scan.texts.end(), t) != scan.texts.end(); };
  EXPECT_TRUE(has("1a"));
  EXPECT_TRUE(has("Gross receipts or sales"));
  EXPECT_TRUE(has("1,234,567"));
  EXPECT_TRUE(has("U.S. Corporation Income Tax Return"));
  ASSERT_FALSE(scan.faces.empty());
  for (const std::string& face : scan.faces) EXPECT_EQ(face.rfind("Liberation Sans", 0), 0u) << face;
  EXPECT_TRUE(scan.faces.count("Liberation Sans Narrow"));
  // The label sits at its column, 7.5 units in.
  EXPECT_NEAR(scan.left["Gross receipts or sales"], (r->PageToDeviceX(75) - r->PageToDeviceX(0)) / 10.0, 2);
  ::DeleteEnhMetaFile(file);
}

TEST_F(PageEngineTest, PagePixelsAt100) {
  render_test::Surface s(816, 1056, 0x000000);
  CDC cdc;
  cdc.Attach(s.dc());
  ScreenPageRenderer* r = new ScreenPageRenderer();
  r->SetPageColour(RGB(255, 247, 222));
  auto view = View("F1120", r);
  r->AttachDC(&cdc);
  ASSERT_EQ(r->SetZoom(100), 0);
  ASSERT_EQ(view->DrawRect(0, 0, 816, 1056, 0, 1), 0);
  r->AttachDC(nullptr);
  cdc.Detach();
  // The page colour shows at the margin.
  EXPECT_EQ(s.At(2, 500), RGB(255, 247, 222));
  EXPECT_EQ(s.At(813, 1050), RGB(255, 247, 222));
  // The heavy rule under the heading (kind 3, 2 pt) is 2 px high at 96 dpi.
  const int ruleY = 80;  // line 5
  int dark = 0;
  for (int y = ruleY - 3; y < ruleY + 6; ++y) dark += s.At(400, y) == RGB(0, 0, 0);
  EXPECT_EQ(dark, r->PenWidth(3, 1));
  EXPECT_EQ(dark, 2);
  // A thin frame (kind 0) is one pixel wide: the left edge of line 1c's amount box.
  int16_t x, y, w, h;
  const uint16_t l1c = view->Shape()->FindField(NameKey("L1C"));
  ASSERT_EQ(view->GetFieldRect(l1c, 0, x, y, w, h), 0);
  EXPECT_EQ(s.At(x, y + h / 2), RGB(0, 0, 0));
  EXPECT_NE(s.At(x + 1, y + h / 2), RGB(0, 0, 0));
  // The amount's dark pixels end at the cell's right edge, inside its frame.
  int lastDark = -1;
  for (int px = x + 2; px < x + w - 1; ++px)
    for (int py = y + 2; py < y + h - 2; ++py) {
      COLORREF c = s.At(px, py);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 384) lastDark = std::max(lastDark, px);
    }
  ASSERT_GT(lastDark, 0);
  EXPECT_GE(lastDark, x + w - 1 - r->Inset() - 3);
  EXPECT_LT(lastDark, x + w - 1);
}

TEST_F(PageEngineTest, AButtonsCaptionShowsOnScreenAndInPrint) {
  // Line 26's "Statement" button: a code-23 field whose cell holds no value,
  // over the page art of the button's ground, frame and caption.
  for (int use : {EnginePageRenderer::kScreen, EnginePageRenderer::kPrint}) {
    SCOPED_TRACE(use);
    render_test::Surface s(816, 1056, 0xFFFFFF);
    CDC cdc;
    cdc.Attach(s.dc());
    EnginePageRenderer* r = use == EnginePageRenderer::kScreen ? new ScreenPageRenderer() : new EnginePageRenderer(use);
    auto view = View("F1120", r);
    r->AttachDC(&cdc);
    ASSERT_EQ(r->SetZoom(100), 0);
    ASSERT_EQ(view->DrawRect(0, 0, 816, 1056, 0, 1), 0);
    int16_t x, y, w, h;
    const uint16_t button = view->Shape()->FindField(NameKey("L26STMT"));
    ASSERT_NE(0, button);
    ASSERT_EQ(view->GetFieldRect(button, 0, x, y, w, h), 0);
    r->AttachDC(nullptr);
    cdc.Detach();
    // Dark pixels inside the frame: the caption's letters.
    int dark = 0;
    for (int px = x + 3; px < x + w - 3; ++px)
      for (int py = y + 3; py < y + h - 3; ++py) {
        const COLORREF c = s.At(px, py);
        dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 384;
      }
    EXPECT_GT(dark, 20) << "the caption inside the button's frame";
  }
}

// The print target over a recording base.
class RecordingTarget : public PrintPageTarget {
public:
  RecordingTarget() : PrintPageTarget(nullptr) {}
  std::vector<std::string> calls;
  StatusCode QueryDeviceResolution(int16_t& x, int16_t& y) override {
    x = y = 300;
    return kStatusOk;
  }

protected:
  StatusCode BaseDrawLine(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t) override {
    calls.push_back("line " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "," +
                    std::to_string(h) + " mode " + std::to_string(TextMode()));
    return kStatusOk;
  }
  StatusCode BaseDrawTextRun(int16_t x, int16_t y, const TextRun&) override {
    calls.push_back("run " + std::to_string(x) + "," + std::to_string(y) + " mode " + std::to_string(TextMode()));
    return kStatusOk;
  }
  StatusCode BaseDrawFieldText(int16_t x, int16_t y, const FieldText& f) override {
    calls.push_back("field " + std::to_string(x) + "," + std::to_string(y) + " kind " + std::to_string(f.kind) +
                    " mode " + std::to_string(TextMode()));
    return kStatusOk;
  }
};

TEST_F(PageEngineTest, PrintTargetAddsOriginAndSwitchesTextModes) {
  RecordingTarget t;
  t.SetZoom(100);
  t.SetDrawOrigin(30, 40);
  TextRun run;
  FieldText f;
  t.DrawLine(1, 2, 50, 0, 2);
  t.DrawTextRun(5, 6, run);
  f.kind = 7;
  t.DrawFieldText(7, 8, f);
  f.kind = 22;
  t.DrawFieldText(7, 8, f);
  f.kind = 10;
  t.DrawFieldText(9, 10, f);
  EXPECT_EQ(t.calls, (std::vector<std::string>{"line 31,42 50,0 mode 0", "run 35,46 mode 1",
                                               "field 37,48 kind 7 mode 2", "field 37,48 kind 22 mode 2",
                                               "field 39,50 kind 10 mode 3"}));
  EXPECT_EQ(t.TextMode(), 0);
}

// FitText in a text mode, as DrawFieldText runs it.
class FitProbe : public PrintPageTarget {
public:
  FitProbe() : PrintPageTarget(nullptr) {}
  StatusCode QueryDeviceResolution(int16_t& x, int16_t& y) override {
    x = y = 300;
    return kStatusOk;
  }
  TextFit last;

protected:
  StatusCode BaseDrawFieldText(int16_t, int16_t, const FieldText& f) override {
    last = TextFit();
    last.width = f.w;
    last.font = Code(f.font);
    last.text = f.text;
    last.length = f.length;
    last.breaks = f.breaks;
    last.kind = f.kind;
    last.shrink = f.shrink;
    return FitText(last);
  }
};

TEST_F(PageEngineTest, PrintFitShrinksNoLowerThanSixPointsAndCutsTexts) {
  page_test::MemoryDC dc;
  FitProbe t;
  t.AttachDC(dc.dc());
  ASSERT_EQ(t.SetZoom(100), 0);
  const int16_t ten = t.PointsToDeviceY(10), six = t.PointsToDeviceY(6);
  FieldText f;
  f.font = 20;  // 10 pt
  f.text = "1,234,567,890";
  f.length = 13;
  f.w = 2000;
  f.kind = 10;
  f.shrink = static_cast<int16_t>(ten - 2);  // asks for a 2-pixel font
  t.DrawFieldText(0, 0, f);
  EXPECT_EQ(t.last.shrink, ten - six) << "never below 6 pt";
  EXPECT_EQ(t.last.length, 13) << "amounts are not cut";
  f.shrink = 3;
  t.DrawFieldText(0, 0, f);
  EXPECT_EQ(t.last.shrink, 3);
  // A kind-7 text wider than its box is cut from the end; the removed
  // blanks (the font's break character) lower the break count.
  f.text = "Acme Widgets of North America";
  f.length = 29;
  f.kind = 7;
  f.shrink = 0;
  f.breaks = 4;
  int16_t full = 0, part = 0;
  t.MeasureText(EnginePageRenderer::Code(20), 0, f.text, 29, full);
  t.MeasureText(EnginePageRenderer::Code(20), 0, f.text, 12, part);  // "Acme Widgets"
  f.w = static_cast<int16_t>(part + 1);
  t.DrawFieldText(0, 0, f);
  EXPECT_EQ(t.last.length, 12);
  EXPECT_LE(t.last.textWidth, f.w);
  EXPECT_EQ(t.last.breaks, 1) << "three blanks were cut";
  t.AttachDC(nullptr);
}

// A cancel window that records its life.
class FakeCancel : public PrintCancelWindow {
public:
  static int made, destroyed;
  int fail = 0;
  int CreateModeless(HWND) override {
    ++made;
    return !fail;
  }
  HWND Handle() const override { return nullptr; }
  void Destroy() override { ++destroyed; }
};
int FakeCancel::made = 0, FakeCancel::destroyed = 0;

class FakeFactory : public PrintTargetFactory {
public:
  int fail = 0;
  PrintCancelWindow* MakeCancelWindow(StatusCode* status) override {
    *status = 0;
    FakeCancel* c = new FakeCancel;
    c->fail = fail;
    return c;
  }
};

TEST_F(PageEngineTest, AbortGuardKeepsTheMainWindowsState) {
  HWND main = ::CreateWindowExA(0, "STATIC", "main", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  CWnd wnd;
  wnd.Attach(main);
  CWinApp* own = AfxGetApp() ? nullptr : new CWinApp("pagetest");
  CWinApp* app = AfxGetApp();
  ASSERT_NE(app, nullptr);
  CWnd* kept = app->m_pMainWnd;
  app->m_pMainWnd = &wnd;
  FakeFactory factory;
  for (BOOL enabledBefore : {TRUE, FALSE}) {
    ::EnableWindow(main, enabledBefore);
    FakeCancel::made = FakeCancel::destroyed = 0;
    {
      PrintAbortGuard guard(&factory);
      PrintAbortGuard::SetStopRequested(1);
      ASSERT_EQ(guard.Begin(nullptr), 0);
      EXPECT_FALSE(::IsWindowEnabled(main));
      EXPECT_EQ(PrintAbortGuard::IsStopRequested(), 0) << "cleared when a guard begins";
      EXPECT_EQ(FakeCancel::made, 1);
      PrintAbortGuard::SetStopRequested(1);  // Cancel
      EXPECT_FALSE(PrintAbortGuard::AbortProc(nullptr, 0));
    }
    EXPECT_EQ(::IsWindowEnabled(main) != 0, enabledBefore != 0);
    EXPECT_EQ(FakeCancel::destroyed, 1);
    EXPECT_EQ(PrintAbortGuard::OpenCancelWindow(), nullptr);
  }
  factory.fail = 1;
  {
    PrintAbortGuard guard(&factory);
    EXPECT_EQ(guard.Begin(nullptr), kStatusNoCancelWindow);
  }
  app->m_pMainWnd = kept;
  delete own;
  wnd.Detach();
  ::DestroyWindow(main);
}

TEST_F(PageEngineTest, FontCodesFromTheProgramsResource) {
  SetProgramFontCodes(nullptr);
  const FontCodeList& codes = ProgramFontCodes();
  ASSERT_GT(codes.Count(), 10) << "RCDATA 6149 of the test program";
  EXPECT_EQ(codes.GetPointSize(2), 8);
  EXPECT_EQ(codes.GetPointSize(7), 20);
  EnginePageRenderer r(EnginePageRenderer::kPrint);
  page_test::MemoryDC dc;
  r.AttachDC(dc.dc());
  r.SetZoom(100);
  LOGFONTA lf;
  ASSERT_EQ(r.FillLogFont(EnginePageRenderer::Code(9), lf), 0);
  EXPECT_STREQ(lf.lfFaceName, "Liberation Sans Narrow");
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
  TextString name;
  ASSERT_EQ(r.GetFullFontName(EnginePageRenderer::Code(3), name), 0);
  EXPECT_STREQ(name.Text(), "Liberation Sans Bold");
  EXPECT_EQ(r.FillLogFont(EnginePageRenderer::Code(199), lf), kStatusNoFontCode);
  r.AttachDC(nullptr);
  SetProgramFontCodes(&page_test::SourceFontCodes());
}

}  // namespace

namespace {

// A plain window showing one page, for render/tests/page_screenshots.sh.
class PageWindow {
public:
  PageDrawing* view = nullptr;
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    PageWindow* self = reinterpret_cast<PageWindow*>(::GetWindowLongPtrA(h, GWLP_USERDATA));
    if (m == WM_PAINT && self) {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(h, &ps);
      CDC cdc;
      cdc.Attach(dc);
      self->view->Renderer()->AttachDC(&cdc);
      self->view->DrawRect(static_cast<int16_t>(ps.rcPaint.left), static_cast<int16_t>(ps.rcPaint.top),
                           static_cast<int16_t>(ps.rcPaint.right), static_cast<int16_t>(ps.rcPaint.bottom), 0, 1);
      self->view->Renderer()->AttachDC(nullptr);
      cdc.Detach();
      ::EndPaint(h, &ps);
      return 0;
    }
    return ::DefWindowProcA(h, m, w, l);
  }
};

TEST(Screenshot, HoldsAPageForTheCamera) {
  const char* ready = std::getenv("TD_SCREENSHOT_READY");
  const char* done = std::getenv("TD_SCREENSHOT_DONE");
  const char* form = std::getenv("TD_PAGE_FORM");
  const char* zoom = std::getenv("TD_PAGE_ZOOM");
  if (!ready || !done || !form || !zoom) GTEST_SKIP() << "only for render/tests/page_screenshots.sh";
  SetProgramFontCodes(&page_test::SourceFontCodes());
  page_test::FixtureSource source;
  source.texts = {{"NAME", "Acme Widgets Incorporated"}, {"EIN", "12-3456789"}, {"DATEINC", "03/15/2009"},
                  {"TOTASSET", "4,850,000"}, {"L1A", "1,234,567"}, {"L1B", "4,567"}, {"L1C", "1,230,000"},
                  {"L2", "400,000"}, {"L3", "830,000"}, {"L11", "830,000"}, {"L13", "250,000"},
                  {"L26", "35,000"}, {"L27", "285,000"}, {"L28", "545,000"}, {"L30", "545,000"},
                  {"L31", "114,450"}, {"INITRET", "1"}, {"PREPNAME", "Jordan Lee"}, {"PTIN", "P01234567"},
                  {"L2#0", ""}, {"OTHDESC", "Office supplies"}, {"OTHAMT", "12,500"},
                  {"OTHDESC#1", "Insurance"}, {"OTHAMT#1", "22,500"}, {"OTHTOTAL", "35,000"},
                  {"ACTIVITY", "Widget manufacturing"}, {"L17", "48,200"}, {"L22", "48,200"},
                  {"L6", "1,200,000"}, {"L8", "400,000"}, {"L4", "114,450"}, {"L7", "114,450"},
                  {"L11#", ""}, {"L23", "120,000"}, {"L14", "120,000"}, {"L19", "120,000"}};
  // A values file (FIELD or FIELD#ROW, a tab, the text; one a line), such as
  // a worked-out sample's, replaces the fixture's texts.
  if (const char* values = std::getenv("TD_PAGE_VALUES")) {
    std::ifstream in(values);
    if (in) source.texts.clear();
    std::string line;
    while (std::getline(in, line)) {
      const size_t tab = line.find('\t');
      if (tab != std::string::npos) source.texts[line.substr(0, tab)] = line.substr(tab + 1);
    }
  }
  SetFieldTextSource(&source);
  DefinitionShape* shape = page_test::SharedLibrary().Form(form);
  ASSERT_NE(shape, nullptr);
  source.shape = shape;
  StatusCode st = 0;
  PageDrawing view(&st, nullptr, 0);
  view.UseLayout(shape, page_test::SharedLibrary().Layout(form));
  ScreenPageRenderer* r = new ScreenPageRenderer();
  view.SetRenderer(&st, r, 1);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PageWindow::Proc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "TaxdeskPageShot";
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  ::RegisterClassA(&wc);
  HWND h = ::CreateWindowExA(0, wc.lpszClassName, form, WS_POPUP, 0, 0, 900, 1170, nullptr, nullptr,
                             wc.hInstance, nullptr);
  ASSERT_NE(h, nullptr);
  PageWindow pw;
  pw.view = &view;
  ::SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&pw));
  HDC screen = ::GetDC(h);
  CDC cdc;
  cdc.Attach(screen);
  r->AttachDC(&cdc);
  r->SetZoom(100);
  int16_t w, hh;
  view.GetPageSize(w, hh);
  r->SetZoom(std::strcmp(zoom, "fit") == 0 ? static_cast<uint16_t>(900 * 100 / w) : 200);
  r->AttachDC(nullptr);
  cdc.Detach();
  ::ReleaseDC(h, screen);
  ::ShowWindow(h, SW_SHOW);
  ::UpdateWindow(h);
  HANDLE f = ::CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  ::CloseHandle(f);
  for (int i = 0; i < 600 && ::GetFileAttributesA(done) == INVALID_FILE_ATTRIBUTES; ++i) {
    MSG m;
    while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&m);
    ::Sleep(100);
  }
  ::DestroyWindow(h);
  SetFieldTextSource(nullptr);
}

}  // namespace
