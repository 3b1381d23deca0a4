// The page layouts of the return libraries through the page engine: the
// geometry of every form's cells at several zooms, and a printed page held on
// screen with its sample return's typed values for the screenshot script.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <fstream>
#include <sstream>

#include "framework/App.h"
#include "framework/Wnd.h"
#include "render/tests/PageTestUtil.h"
#include "render/tests/RenderTestUtil.h"

RENDER_TEST_ENVIRONMENT();

namespace {

const char* const kLibraries[] = {"F1120", "F1120S", "F1065", "F1040C", "F990", "F990PF", "F990T"};

// The libraries of data/forms compiled for this build, opened through the root.
class ReturnLibraries : public page_test::Library {
public:
  ReturnLibraries()
      : page_test::Library("return_pages", {"CARRY.RES", "F1120.RES", "F1120S.RES", "F1065.RES", "F1040C.RES",
                                            "F990.RES", "F990PF.RES", "F990T.RES"}) {}
  DefinitionShape* Form(const char* library, const char* name) {
    FormCatalog* lib = Catalog(library);
    return lib ? dynamic_cast<DefinitionShape*>(lib->FindForm(NameKey(name))) : nullptr;
  }
};

ReturnLibraries& Libraries() {
  static ReturnLibraries libraries;
  return libraries;
}

TEST(ReturnPages, GeometryOfEveryLayout) {
  SetProgramFontCodes(&page_test::SourceFontCodes());
  if (std::strlen(TD_FORMS_DIR) == 0) GTEST_SKIP() << "the form-library compiler is not built";
  ASSERT_TRUE(Libraries().Ok());
  page_test::FixtureSource source;
  SetFieldTextSource(&source);
  page_test::MemoryDC dc;
  int layouts = 0;
  for (const char* library : kLibraries) {
    FormCatalog* lib = Libraries().Catalog(library);
    ASSERT_NE(lib, nullptr) << library;
    for (uint16_t m = 0; m < lib->MemberCount(); ++m) {
      auto* shape = dynamic_cast<DefinitionShape*>(lib->MemberAt(m));
      ASSERT_NE(shape, nullptr);
      const std::string form = page_test::Trim(shape->FormName());
      SCOPED_TRACE(std::string(library) + " " + form);
      PageLayout* layout = nullptr;
      ASSERT_EQ(PageLayout::Load(shape->Definition(), &layout), 0) << "every form has a layout";
      ++layouts;
      StatusCode st = 0;
      PageDrawing view(&st, nullptr, 0);
      view.UseLayout(shape, layout);
      page_test::RecordingRenderer* r = new page_test::RecordingRenderer(96);
      view.SetRenderer(&st, r, 1);
      source.shape = shape;
      r->AttachDC(dc.dc());
      for (uint16_t zoom : {60, 100, 140, 200, 0}) {
        if (zoom) {
          ASSERT_EQ(r->SetZoom(zoom), 0);
          ASSERT_EQ(r->SetOrigin(13, 7), 0);
        } else {
          ASSERT_EQ(r->SetZoom(100), 0);
          int16_t w, h;
          view.GetPageSize(w, h);
          zoom = static_cast<uint16_t>(std::min(700 * 100 / w, 500 * 100 / h));
          ASSERT_EQ(r->SetZoom(zoom), 0);
          ASSERT_EQ(r->SetOrigin(0, 0), 0);
        }
        int16_t ox, oy;
        r->GetOrigin(ox, oy);
        const double f = 96.0 * zoom / 100.0 / 10.0;  // device px per page unit across
        const double fv = 96.0 * zoom / 100.0 / 6.0;  // and per form line down
        for (uint16_t n = 1; n <= layout->CellCount(); ++n) {
          const CellLayout* c = layout->Cell(n);
          const uint8_t code = shape->Entry(n) ? shape->Entry(n)->code : 0;
          const bool marker = shape->Entry(n) && (shape->Entry(n)->flags & kEntryMarker);
          // Every field that holds a value has its cell on one of the pages;
          // a marker never has one.
          EXPECT_TRUE(c || code == 1 || code == 2 || marker) << "field " << n << " has no cell";
          EXPECT_FALSE(c && marker) << "marker field " << n << " has a cell";
          if (!c) continue;
          const uint16_t rows = view.IsTableField(n, 0) ? 2 : 1;
          for (uint16_t sub = 0; sub < rows; ++sub) {
            int16_t x, y, w, h;
            ASSERT_EQ(view.GetFieldRect(n, sub, x, y, w, h), 0) << "field " << n;
            const int pitch = sub ? layout->Table(shape->Entry(n)->group)->Pitch() : 0;
            const int fy = c->y + sub * pitch;
            EXPECT_EQ(x, static_cast<int>(std::trunc(f * c->x / 10 + 1e-7)) - ox) << n;
            EXPECT_EQ(y, static_cast<int>(std::trunc(fv * fy / 10 + 1e-7)) - oy) << n;
            EXPECT_EQ(x + w, static_cast<int>(std::trunc(f * (c->x + c->w) / 10 + 1e-7)) - ox) << n;
            // The middle of a cell hits that cell: no two cells overlap there.
            uint16_t hf = 0, hs = 0;
            ASSERT_EQ(view.HitTest(static_cast<int16_t>(x + w / 2), static_cast<int16_t>(y + h / 2), hf, hs), 0)
                << "field " << n << " zoom " << zoom;
            EXPECT_EQ(hf, n) << "zoom " << zoom;
            EXPECT_EQ(hs, sub);
          }
        }
      }
      r->AttachDC(nullptr);
    }
  }
  EXPECT_GT(layouts, 50);
  SetFieldTextSource(nullptr);
}

// The typed values of a sample return for one form (its first copy): FIELD
// or FIELD#row as the fixture source reads them; an amount gets its commas.
std::map<std::string, std::string> SampleValues(const std::string& library, const std::string& form,
                                                const FormShape* shape) {
  std::map<std::string, std::string> out;
  std::ifstream in(std::string(TD_SOURCE_ROOT_HOST) + "/data/samples/" + library + ".sample");
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find(" = ");
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    std::string target = line.substr(0, eq), value = line.substr(eq + 3);
    const size_t dot = target.find('.');
    if (dot == std::string::npos) continue;
    std::string name = target.substr(0, dot), field = target.substr(dot + 1);
    const size_t copy = name.find('#');
    if (copy != std::string::npos) {
      if (name.substr(copy + 1) != "1") continue;
      name = name.substr(0, copy);
    }
    if (name != form) continue;
    int row = 1;
    const size_t bracket = field.find('[');
    if (bracket != std::string::npos) {
      row = std::atoi(field.c_str() + bracket + 1);
      field = field.substr(0, bracket);
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value == "X") value = "1";
    const FieldEntry* e = shape->Entry(shape->FindField(NameKey(field.c_str())));
    const bool amount = e && (e->code == 10 || e->code == 11);
    if (amount && !value.empty() && value.find_first_not_of("-0123456789") == std::string::npos) {
      const bool negative = value[0] == '-';
      std::string digits = negative ? value.substr(1) : value, grouped;
      for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
      }
      value = negative ? "(" + grouped + ")" : grouped;
    }
    out[row > 1 ? field + "#" + std::to_string(row - 1) : field] = value;
  }
  return out;
}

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

// Run by render/tests/page_screenshots.sh with TD_PAGE_LIBRARY set.
TEST(Screenshot, HoldsAReturnPageForTheCamera) {
  const char* ready = std::getenv("TD_SCREENSHOT_READY");
  const char* done = std::getenv("TD_SCREENSHOT_DONE");
  const char* library = std::getenv("TD_PAGE_LIBRARY");
  const char* formArg = std::getenv("TD_PAGE_FORM");
  const char* zoom = std::getenv("TD_PAGE_ZOOM");
  if (!ready || !done || !library || !formArg || !zoom) GTEST_SKIP() << "only for render/tests/page_screenshots.sh";
  // FORM@N shows the form's printed page N at the window's top.
  std::string formName = formArg;
  int pageNo = 1;
  if (formName.find('@') != std::string::npos) {
    pageNo = std::atoi(formName.c_str() + formName.find('@') + 1);
    formName.resize(formName.find('@'));
  }
  const char* form = formName.c_str();
  // The window fills the screen TD_PAGE_SCREEN (WxH) the script made.
  int winW = 900, winH = 700;
  if (const char* screen = std::getenv("TD_PAGE_SCREEN")) std::sscanf(screen, "%dx%d", &winW, &winH);
  SetProgramFontCodes(&page_test::SourceFontCodes());
  ASSERT_TRUE(Libraries().Ok());
  DefinitionShape* shape = Libraries().Form(library, form);
  ASSERT_NE(shape, nullptr);
  page_test::FixtureSource source;
  source.texts = SampleValues(library, form, shape);
  source.shape = shape;
  SetFieldTextSource(&source);
  PageLayout* layout = nullptr;
  ASSERT_EQ(PageLayout::Load(shape->Definition(), &layout), 0);
  StatusCode st = 0;
  PageDrawing view(&st, nullptr, 0);
  view.UseLayout(shape, layout);
  ScreenPageRenderer* r = new ScreenPageRenderer();
  view.SetRenderer(&st, r, 1);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PageWindow::Proc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "TaxdeskReturnPageShot";
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  ::RegisterClassA(&wc);
  HWND h = ::CreateWindowExA(0, wc.lpszClassName, form, WS_POPUP, 0, 0, winW, winH, nullptr, nullptr,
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
  r->SetZoom(std::strcmp(zoom, "fit") == 0 ? static_cast<uint16_t>(winW * 100 / w) : 200);
  // TD_PAGE_SCROLL (device pixels) shows a lower part of the page at 200 %.
  int scroll = 0;
  if (pageNo > 1 && pageNo <= layout->PageCount())
    scroll = view.CellToDeviceY(layout->PageTop(static_cast<uint8_t>(pageNo - 1))) - view.CellToDeviceY(0);
  if (const char* more = std::getenv("TD_PAGE_SCROLL")) scroll += std::atoi(more);
  if (scroll) r->SetOrigin(0, static_cast<int16_t>(scroll));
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
