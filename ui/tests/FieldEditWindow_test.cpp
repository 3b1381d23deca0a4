// The field editor window on the sample 1120: the zoom fitted to the window
// (width and page), margins off and on, bars shown and hidden, scrolling by
// bar and key, hit-tests field by field, scrolling a field into view, the
// repaint of one field, the broadcast 3025 and the share mode.
#include "ui/FieldEditWindow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "document/FormShape.h"
#include "render/PageRenderer.h"
#include "ui/tests/FormWindowTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new formtest::FormEnvironment);

// 8.5 by 11 inches times 96: 816 by 1056 pixels.
constexpr int kSheetW = 816, kSheetH = 1056;  // Letter at 96 dpi, zoom 100

// One view at a time, as a child of top_, on an instance that belongs to the shared sample. What a
// test changes in that instance or its return is visible to later tests.
class FieldEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    instance_ = formtest::Sample().Form("F1120");
    ASSERT_NE(instance_, nullptr);
    // Larger than each view made in it, so the parent does not clip what the tests paint and read
    // back.
    ASSERT_TRUE(top_.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 520), nullptr, 0));
  }
  void TearDown() override {
    // The view goes first, because destroying the parent window would take the child window with
    // it.
    view_.reset();
    top_.DestroyWindow();
  }
  // A view of the given client size (bars included) in the top window.
  FieldEditWindow* Make(int w, int h, FieldEditOptions options = FieldEditOptions()) {
    StatusCode st = 0;
    // The new view is constructed before reset deletes the old one, so two exist for a moment when
    // a test calls Make again.
    view_.reset(new FieldEditWindow(&st, nullptr, instance_, options));
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(view_->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, CRect(0, 0, w, h),
                              &top_, 1));
    return view_.get();
  }
  // Read this again after each fit or change of bars: a bar that appears or goes changes the
  // client size.
  CRect Client() const {
    CRect r;
    view_->GetClientRect(&r);
    return r;
  }
  uint16_t Zoom() const { return view_->GetRenderer()->GetZoom(nullptr); }
  POINT Origin() const {
    int16_t x = 0, y = 0;
    view_->GetRenderer()->GetOrigin(nullptr, x, y);
    return {x, y};
  }
  // A shown bar is a style bit of the window, so WS_HSCROLL and WS_VSCROLL tell which bars stand
  // now, whatever Create was given.
  bool HasStyle(DWORD bit) const { return (view_->GetStyle() & bit) != 0; }

  // Declared before view_, so it is destroyed after it: the view's destructor still calls
  // UnregisterWindow on the host.
  formtest::FormHost host_;
  FormInstance* instance_ = nullptr;
  CWnd top_;
  std::unique_ptr<FieldEditWindow> view_;
};

TEST_F(FieldEditTest, NeedsAnInstanceAndKeepsItsErrorStatus) {
  StatusCode st = 0;
  // A missing instance turns a zero status into an error, and no renderer is made.
  FieldEditWindow none(&st, nullptr, nullptr);
  EXPECT_EQ(st, kStatusViewBadValue);
  EXPECT_EQ(none.GetRenderer(), nullptr);
  st = 3;
  // A status that comes in as an error is left as it is, and the constructor makes no renderer
  // even though the instance is good.
  FieldEditWindow kept(&st, nullptr, instance_);
  EXPECT_EQ(st, 3);
  EXPECT_EQ(kept.GetRenderer(), nullptr);
  // Made anyway, it sizes, paints and scrolls without a renderer.
  ASSERT_TRUE(kept.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 200, 100), &top_, 2));
  kept.MoveWindow(0, 0, 300, 200);
  kept.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  kept.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  kept.DestroyWindow();
  // Forgets the calls of the two windows above, so that the list checked below comes from the one
  // in the inner block alone.
  host_.calls.clear();
  {
    st = 0;
    // No window is created for this one: registering belongs to the constructor and unregistering
    // to the destructor, which runs at the end of the block.
    FieldEditWindow made(&st, nullptr, instance_);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(made.GetFormLibrary(), instance_->GetDocument()->GetFormLibrary());
  }
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"RegisterWindow", "UnregisterWindow"}));
}

// The zoom is the Part's formula over the page at zoom 100, margins included.
TEST_F(FieldEditTest, FitsTheWidthThenTheWholePage) {
  Make(500, 400);
  const CRect c = Client();
  // The stored margins are 5 on each side, so 10 is added to both page sizes: 826 by 1066.
  const int w100 = kSheetW + 10, h100 = kSheetH + 10;
  // The margins come off the client width before dividing, and the fraction is cut off so that the
  // page never comes out wider than the window. A client 483 wide gives 100 * 473 / 826 = 57.26,
  // so zoom 57.
  EXPECT_EQ(Zoom(), static_cast<uint16_t>(100.0 * (c.Width() - 10) / w100));
  EXPECT_TRUE(HasStyle(WS_VSCROLL)) << "the page is taller than the window";
  EXPECT_FALSE(HasStyle(WS_HSCROLL)) << "the page is as wide as the window";

  ASSERT_EQ(view_->FitPage(1), 0);
  const CRect p = Client();
  const uint16_t byWidth = static_cast<uint16_t>(100.0 * (p.Width() - 10) / w100);
  const uint16_t byHeight = static_cast<uint16_t>(100.0 * (p.Height() - 10) / h100);
  // The tighter direction decides. A client of 500 by 400 without bars allows 59 by width and 36
  // by height, so the zoom is 36.
  EXPECT_EQ(Zoom(), std::min(byWidth, byHeight));
  SIZE page;
  ASSERT_EQ(view_->GetPageSize(page), 0);
  EXPECT_LE(page.cy, p.Height());
  EXPECT_FALSE(HasStyle(WS_VSCROLL)) << "the whole page shows";
  EXPECT_EQ(view_->FitPage(1), 0) << "a second fit changes nothing";
  // The fit height tells the two modes apart: 100 after FitPage, 0 again after FitWidth.
  EXPECT_EQ(view_->GetFitHeight(), 100);

  // Fits the page to twice the client width, so it overflows both ways and needs both bars.
  ASSERT_EQ(view_->FitWidth(200, 1), 0);
  EXPECT_EQ(view_->GetFitHeight(), 0);
  const CRect z = Client();
  EXPECT_EQ(Zoom(), static_cast<uint16_t>(200.0 * (z.Width() - 10) / w100));
  EXPECT_TRUE(HasStyle(WS_HSCROLL));
  EXPECT_TRUE(HasStyle(WS_VSCROLL));
}

TEST_F(FieldEditTest, AnEmptyClientAreaFitsNothingAndScrollsNothing) {
  Make(0, 0);
  const uint16_t before = Zoom();
  // Starts at a value FitZoom would not give, to show that it writes 0 here and does not just
  // leave the variable alone.
  int changed = 7;
  // Nothing to fit is not an error: the call succeeds and the zoom stays. Scrolling a field into
  // view does report the lack of room.
  EXPECT_EQ(view_->FitZoom(&changed), 0);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(Zoom(), before);
  EXPECT_TRUE(view_->IsInitialSizingPending()) << "no positive sizing yet";
  const RECT band = {0, 15, 0, 15};
  EXPECT_EQ(view_->ScrollFieldIntoView(instance_->GetDefinition()->FindField(NameKey("L1A")), 0, band, 0),
            kStatusViewNoRoom);
  // The first size with a positive area ends the pending state.
  view_->MoveWindow(0, 0, 300, 200);
  EXPECT_FALSE(view_->IsInitialSizingPending());
}

TEST_F(FieldEditTest, MarginsOffAndOnRestoreTheStoredRectangle) {
  Make(500, 400);
  PageRenderer* r = view_->GetRenderer();
  int16_t l, rt, t, b;
  // Switching the margins off zeroes them in the renderer but keeps the stored rectangle, which
  // comes back when they are switched on again.
  ASSERT_EQ(view_->ShowMargins(0, 1), 0);
  EXPECT_EQ(view_->IsMarginsShown(), 0);
  r->GetMargins(l, rt, t, b);
  EXPECT_EQ(l + rt + t + b, 0);
  const RECT wide = {20, 20, 20, 20};
  // Succeeds although the margins are off, yet stores nothing, so the 5 from the start is what
  // returns.
  EXPECT_EQ(view_->SetMargins(wide, 1), 0);
  RECT kept;
  view_->GetMargins(kept);
  EXPECT_EQ(kept.left, 5) << "nothing is stored while the margins are off";
  EXPECT_EQ(view_->ApplyMargins(2, &wide), kStatusViewBadValue);
  EXPECT_EQ(view_->ApplyMargins(9), kStatusViewBadValue);

  ASSERT_EQ(view_->ShowMargins(1, 1), 0);
  r->GetMargins(l, rt, t, b);
  EXPECT_EQ(l, 5);
  EXPECT_EQ(t, 5);
  // Wider margins keep the same page point at the window's top-left.
  view_->SetAutoFit(0, 0);
  const POINT before = Origin();
  ASSERT_EQ(view_->SetMargins(wide, 0), 0);
  // The margin grows from 5 to 20, so the origin moves back by 15 and the page point in the corner
  // stays the same.
  EXPECT_EQ(Origin().x, before.x - 15);
  EXPECT_EQ(Origin().y, before.y - 15);
  view_->GetMargins(kept);
  EXPECT_EQ(kept.left, 20);
}

struct ScrollCase {
  const char* name;
  UINT code;
  int thumb;
  int from;        // the position before
  // Scroll positions here start at 0, which leaves the negative numbers free for these meanings.
  int want;        // -1 the range's maximum; -2 from + line; -3 from + page
};

TEST_F(FieldEditTest, ScrollBarCodesMoveClampAndIgnore) {
  Make(500, 400);
  ASSERT_EQ(view_->FitWidth(200, 1), 0);
  int min = 0, max = 0;
  view_->GetScrollRange(SB_VERT, &min, &max);
  // The range must be long enough that a position like 300 or a thumb at 250 is not clamped;
  // otherwise the rows below would test the limit and not the move.
  ASSERT_GT(max, 500);
  const int line = view_->GetLineStep().cy, page = view_->GetPageStep().cy;
  // 16 pixels is a sixth of an inch at 96 dpi. The product is cut to whole pixels: at zoom 114 a
  // line is 18.24, so 18.
  EXPECT_EQ(line, static_cast<int>(16.0 * Zoom() / 100)) << "one form line";
  // Tracking has already moved the page while the thumb was dragged, so the final thumb position
  // and the end of scrolling change nothing: from 100 with the thumb at 250 the position stays
  // 100. A thumb at 30000 is clamped to the maximum.
  const ScrollCase cases[] = {
      {"line down", SB_LINEDOWN, 0, 100, -2},      {"page down", SB_PAGEDOWN, 0, 100, -3},
      {"line up at the top", SB_LINEUP, 0, 0, 0},  {"thumb track", SB_THUMBTRACK, 250, 0, 250},
      {"thumb track past the end", SB_THUMBTRACK, 30000, 0, -1},
      {"thumb position", SB_THUMBPOSITION, 250, 100, 100}, {"end scroll", SB_ENDSCROLL, 0, 100, 100},
      {"top", SB_TOP, 0, 300, 0},                  {"bottom", SB_BOTTOM, 0, 0, -1},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    view_->ScrollTo(0, c.from, 1);
    // Read after ScrollTo, so only the move made by the message is compared and the margin's share
    // of the origin drops out.
    const int originY = Origin().y;
    view_->SendMessage(WM_VSCROLL, MAKEWPARAM(c.code, c.thumb), 0);
    // Turns the negative marks into a position, using the range and steps measured at this zoom.
    const int want = c.want == -1 ? max : c.want == -2 ? c.from + line : c.want == -3 ? c.from + page : c.want;
    EXPECT_EQ(view_->GetScrollPos(SB_VERT), want);
    EXPECT_EQ(Origin().y, originY + want - c.from) << "the origin follows the bar";
  }
}

TEST_F(FieldEditTest, NavigationKeysScrollAndCtrlReachesTheCorners) {
  Make(500, 400);
  ASSERT_EQ(view_->FitWidth(200, 1), 0);
  int hmax = 0, vmax = 0, dummy = 0;
  view_->GetScrollRange(SB_HORZ, &dummy, &hmax);
  view_->GetScrollRange(SB_VERT, &dummy, &vmax);
  // The whole keyboard state is read once and only the Ctrl entry is changed before it is written
  // back, so the other keys keep their state. 0x80 is the bit for a key that is down.
  BYTE keys[256];
  ::GetKeyboardState(keys);
  auto press = [&](UINT key, bool ctrl) {
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    ::SetKeyboardState(keys);
    view_->SendMessage(WM_KEYDOWN, key, 1);
  };
  auto pos = [&] { return std::make_pair(view_->GetScrollPos(SB_HORZ), view_->GetScrollPos(SB_VERT)); };
  // Starts away from both edges, so that a key that wrongly moves the other direction is noticed.
  view_->ScrollTo(40, 200, 3);
  press(VK_HOME, false);
  EXPECT_EQ(pos(), std::make_pair(0, 200)) << "Home moves only across";
  press(VK_END, true);
  EXPECT_EQ(pos(), std::make_pair(hmax, vmax)) << "Ctrl+End: the bottom right";
  press(VK_HOME, true);
  EXPECT_EQ(pos(), std::make_pair(0, 0));
  press(VK_END, false);
  EXPECT_EQ(pos(), std::make_pair(hmax, 0));
  // From here the presses build on each other: Down and then Page Down add a line and a page to
  // the vertical position, while Left takes one step off the right end.
  press(VK_DOWN, false);
  EXPECT_EQ(pos().second, view_->GetLineStep().cy);
  press(VK_LEFT, false);
  EXPECT_EQ(pos().first, hmax - view_->GetLineStep().cx);
  press(VK_NEXT, false);
  EXPECT_EQ(pos().second, view_->GetLineStep().cy + view_->GetPageStep().cy);
  // The keyboard state belongs to the thread, so a Ctrl left down would reach the tests that
  // follow.
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
  // VK_PRIOR to VK_DOWN are eight consecutive codes: Page Up, Page Down, End, Home and the four
  // arrows. The result is 1 for a key that was used and 0 for one left to the caller.
  for (UINT key = VK_PRIOR; key <= VK_DOWN; ++key) EXPECT_EQ(view_->HandleNavigationKey(key), 1) << key;
  for (UINT key : {UINT(VK_TAB), UINT('A'), UINT(VK_F9), UINT(VK_INSERT)}) EXPECT_EQ(view_->HandleNavigationKey(key), 0);
}

TEST_F(FieldEditTest, BarsFollowTheFlagsAndAPageThatGrowsKeepsItsPlace) {
  Make(500, 400);
  ASSERT_EQ(view_->FitWidth(150, 1), 0);
  EXPECT_TRUE(HasStyle(WS_HSCROLL));
  int max = 0, min = 0;
  view_->GetScrollRange(SB_VERT, &min, &max);
  view_->ScrollTo(0, max / 2, 1);
  ASSERT_EQ(view_->FitWidth(200, 1), 0);
  int max2 = 0;
  view_->GetScrollRange(SB_VERT, &min, &max2);
  // The position is scaled with the range: half of a range of 600 is 300, and it becomes 450 when
  // the range grows to 900. The tolerance of 2 covers rounding to whole pixels.
  EXPECT_NEAR(view_->GetScrollPos(SB_VERT), max2 / 2, 2) << "the position keeps its share of the range";
  // The first argument picks the bar in the manner of SB_HORZ (0) and SB_BOTH (3); the second
  // allows or forbids it.
  view_->SetScrollBars(0, 0);
  EXPECT_FALSE(HasStyle(WS_HSCROLL)) << "no horizontal bar while its flag is off";
  EXPECT_TRUE(HasStyle(WS_VSCROLL));
  // The page is still wider than the window, but with its bar forbidden a horizontal scroll
  // message moves nothing.
  view_->SendMessage(WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(view_->GetScrollPos(SB_HORZ), 0);
  view_->SetScrollBars(3, 1);
  EXPECT_TRUE(HasStyle(WS_HSCROLL));
  view_->SetScrollBars(3, 0);
  EXPECT_FALSE(HasStyle(WS_HSCROLL));
  EXPECT_FALSE(HasStyle(WS_VSCROLL));
  // The flags only permit the bars. Whether one shows still depends on the page being larger than
  // the client area.
  view_->SetScrollBars(3, 1);
  ASSERT_EQ(view_->FitPage(1), 0);
  EXPECT_FALSE(HasStyle(WS_HSCROLL)) << "a page narrower than the window hides its bar";
  EXPECT_EQ(view_->GetScrollPos(SB_HORZ), 0);
}

// Every field's cell, mapped from its zoom-free page rectangle by the zoom
// and the scroll origin, hit-tests to that field at its centre.
TEST_F(FieldEditTest, HitTestsFindEachFieldWhereItsCellIs) {
  Make(500, 400);
  PageRenderer* r = view_->GetRenderer();
  const FormShape* shape = instance_->GetDefinition();
  for (uint16_t fit : {uint16_t(100), uint16_t(200)}) {
    ASSERT_EQ(view_->FitWidth(fit, 1), 0);
    view_->ScrollTo(30, 180, 3);
    // A page unit is a tenth of an inch across and a sixth of an inch down, so at zoom 100 it is
    // 9.6 by 16 pixels.
    const double f = 96.0 * Zoom() / 100.0 / 10.0;  // device px per page unit across
    const double g = 96.0 * Zoom() / 100.0 / 6.0;
    const POINT o = Origin();
    const CRect client = Client();
    int tested = 0;
    for (uint16_t n = 1; n <= shape->FieldCount(); ++n) {
      // A table field is asked for its first row, any other field for 0.
      const uint16_t sub = r->IsTableField(n, 1) ? 1 : 0;
      RectFine cell;
      if (r->GetCellPageRect(n, sub, cell) != 0) continue;
      // The cell is in tenths of a unit: at zoom 100 an x of 125 is 12.5 units, so 120 pixels,
      // less the scroll origin. The 1e-7 keeps a product that falls just short of a whole number
      // from being cut to the pixel before.
      const int x = static_cast<int>(f * cell.x / 10 + 1e-7) - o.x;
      const int y = static_cast<int>(g * cell.y / 10 + 1e-7) - o.y;
      const int x2 = static_cast<int>(f * (cell.x + cell.w) / 10 + 1e-7) - o.x;
      const int y2 = static_cast<int>(g * (cell.y + cell.h) / 10 + 1e-7) - o.y;
      const POINT mid = {(x + x2) / 2, (y + y2) / 2};
      // Only the centre has to be in the window here, so cells cut by an edge are tested too.
      if (!client.PtInRect(mid)) continue;
      uint16_t field = 0, hitSub = 0;
      ASSERT_EQ(view_->HitTest(field, hitSub, mid.x, mid.y), 0) << n;
      EXPECT_EQ(field, n) << "zoom " << Zoom();
      EXPECT_EQ(hitSub, sub) << n;
      RECT rect;
      ASSERT_EQ(view_->GetFieldRect(rect, n, sub), 0);
      // The view's rectangle does not have the scroll origin taken off, so it is added back to the
      // window position before comparing.
      EXPECT_NEAR(rect.left, x + o.x, 1) << n;
      EXPECT_NEAR(rect.bottom, y2 + o.y, 1) << n;
      // Visible means the whole cell is inside the client area, so a field can be hit at its
      // centre and still count as not visible.
      EXPECT_EQ(view_->IsFieldVisible(n, sub), x >= 0 && y >= 0 && x2 < client.right && y2 < client.bottom) << n;
      ++tested;
    }
    // Fields without a cell or outside the window are skipped, so without this check the loop
    // could pass having tested nothing.
    EXPECT_GT(tested, 5) << "zoom " << Zoom();
  }
  // Not zero at the start, to show that a miss resets the field number.
  uint16_t field = 1, sub = 1;
  EXPECT_EQ(view_->HitTest(field, sub, -5000, -5000), kStatusNoLayout);
  EXPECT_EQ(field, 0);
}

TEST_F(FieldEditTest, ScrollsAFieldIntoItsBandOnly) {
  Make(500, 400);
  const uint16_t l28 = instance_->GetDefinition()->FindField(NameKey("L28"));
  const uint16_t name = instance_->GetDefinition()->FindField(NameKey("NAME"));
  ASSERT_NE(l28, 0);
  // The sides are percentages of the client area to keep free at each edge. With a height of 400,
  // 15 above and below leaves the band from 60 to 340.
  const RECT band = {0, 15, 0, 15};
  // Line 28 is below the window: it comes up into the band.
  ASSERT_EQ(view_->ScrollFieldIntoView(l28, 0, band, 0), 0);
  EXPECT_GT(view_->GetScrollPos(SB_VERT), 0);
  EXPECT_TRUE(view_->IsFieldInRect(l28, 0, CRect(0, 60, 500, 340)) ||
              view_->IsFieldVisible(l28, 0));
  const int y = view_->GetScrollPos(SB_VERT);
  EXPECT_EQ(view_->ScrollFieldIntoView(l28, 0, band, 0), 0);
  EXPECT_EQ(view_->GetScrollPos(SB_VERT), y) << "a field inside its band does not scroll";

  // Regression: a field outside the band only across, on a page that needs no
  // horizontal scrolling, used to send both bars back to 0.
  const RECT narrow = {45, 0, 45, 0};
  EXPECT_EQ(view_->ScrollFieldIntoView(l28, 0, narrow, 0), 0);
  EXPECT_EQ(view_->GetScrollPos(SB_VERT), y);

  // At 200 % and scrolled right, the name's box left of the band comes back
  // with one line step of room on its left.
  ASSERT_EQ(view_->FitWidth(200, 1), 0);
  view_->ScrollTo(600, 0, 3);
  const RECT left = {20, 0, 0, 0};
  ASSERT_EQ(view_->ScrollFieldIntoView(name, 0, left, 0), 0);
  int16_t x, fy, w, h;
  ASSERT_EQ(view_->GetRenderer()->GetFieldRect(name, 0, nullptr, x, fy, w, h), 0);
  const int bandLeft = Client().Width() * 20 / 100;
  // At position 0 the page cannot move any further, so the exact distance holds only while the bar
  // is off its start.
  if (view_->GetScrollPos(SB_HORZ) > 0) {
    EXPECT_EQ(x, bandLeft + view_->GetLineStep().cx);
  }
}

// Repainting one field touches its cell and nothing else.
TEST_F(FieldEditTest, DrawsOneFieldInsideItsCell) {
  Make(500, 400);
  const uint16_t l1a = instance_->GetDefinition()->FindField(NameKey("L1A"));
  BITMAPINFO bi = {};
  // The negative height makes the bitmap top-down, so px[j * 500 + i] is the pixel at window
  // position (i, j).
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 500, -400, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  CDC dc;
  dc.Attach(::CreateCompatibleDC(nullptr));
  HGDIOBJ old = ::SelectObject(dc.m_hDC, dib);
  // The pixels are read through this pointer and not through GDI, so the drawing has to be flushed
  // before the count.
  uint32_t* px = static_cast<uint32_t*>(bits);
  // Fills the bitmap with a marker colour; a pixel that still has it afterwards counts as not
  // drawn.
  for (int i = 0; i < 500 * 400; ++i) px[i] = 0x00FF00FF;
  // Brings the field into the window first, because a cell below row 400 would fall outside the
  // bitmap.
  view_->ScrollFieldIntoView(l1a, 0, RECT{0, 15, 0, 15}, 0);
  ASSERT_EQ(view_->DrawField(l1a, 0, &dc), 0);
  ::GdiFlush();
  RECT cell;
  int16_t x, y, w, h;
  ASSERT_EQ(view_->GetRenderer()->GetFieldRect(l1a, 0, nullptr, x, y, w, h), 0);
  // The renderer's rectangle already has the scroll origin taken off, unlike the view's own
  // GetFieldRect, so it matches bitmap positions directly.
  cell = {x, y, x + w, y + h};
  int inside = 0, outside = 0;
  for (int j = 0; j < 400; ++j)
    for (int i = 0; i < 500; ++i) {
      if (px[j * 500 + i] == 0x00FF00FF) continue;
      const POINT p = {i, j};
      if (::PtInRect(&cell, p)) ++inside;
      else ++outside;
    }
  EXPECT_GT(inside, w * h / 2) << "the cell is repainted";
  EXPECT_EQ(outside, 0) << "nothing outside the cell";
  ::SelectObject(dc.m_hDC, old);
  ::DeleteDC(dc.Detach());
  ::DeleteObject(dib);
}

// An option repaints its whole group (head and options, as far as they have
// cells) and nothing else; a click on an option reports that option.
TEST_F(FieldEditTest, AnOptionRepaintsItsGroupAndHitsItself) {
  Make(640, 480);
  const FormShape* shape = instance_->GetDefinition();
  const uint16_t head = shape->FindField(NameKey("RETCHK"));
  const uint16_t option = shape->FindField(NameKey("NAMECHG"));
  ASSERT_NE(head, 0);
  ASSERT_EQ(shape->Entry(option)->code, 3);
  RECT group = {0, 0, 0, 0};
  std::vector<RECT> cells;
  for (uint16_t n = head; n <= shape->FieldCount(); ++n) {
    // The group is the head and the entries with code 3 directly after it; the first other code
    // ends it.
    if (n != head && shape->Entry(n)->code != 3) break;
    int16_t x, y, w, h;
    if (view_->GetRenderer()->GetFieldRect(n, 0, nullptr, x, y, w, h) != 0) continue;
    const RECT c = {x, y, x + w, y + h};
    cells.push_back(c);
    // The first cell found starts the rectangle and later ones widen it. It can cover gaps between
    // cells, where drawing is allowed as well.
    if (::IsRectEmpty(&group)) group = c;
    else ::UnionRect(&group, &group, &c);
    uint16_t field = 0, sub = 9;
    ASSERT_EQ(view_->HitTest(field, sub, (c.left + c.right) / 2, (c.top + c.bottom) / 2), 0);
    EXPECT_EQ(field, n) << "a click ticks the option under it";
  }
  // With fewer cells the checks below would say little about a group.
  ASSERT_GE(cells.size(), 3u);
  BITMAPINFO bi = {};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 640, -480, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  CDC dc;
  dc.Attach(::CreateCompatibleDC(nullptr));
  HGDIOBJ old = ::SelectObject(dc.m_hDC, dib);
  uint32_t* px = static_cast<uint32_t*>(bits);
  for (int i = 0; i < 640 * 480; ++i) px[i] = 0x00FF00FF;
  // Only the one option is asked for, yet each cell of the group must show drawn pixels
  // afterwards.
  ASSERT_EQ(view_->DrawField(option, 0, &dc), 0);
  ::GdiFlush();
  int outside = 0;
  std::vector<int> touched(cells.size(), 0);
  for (int j = 0; j < 480; ++j)
    for (int i = 0; i < 640; ++i) {
      if (px[j * 640 + i] == 0x00FF00FF) continue;
      const POINT p = {i, j};
      if (!::PtInRect(&group, p)) ++outside;
      // Counted cell by cell, since a total for the group would not show a cell that was left out.
      for (size_t k = 0; k < cells.size(); ++k) touched[k] += ::PtInRect(&cells[k], p) ? 1 : 0;
    }
  EXPECT_EQ(outside, 0) << "nothing outside the group";
  for (size_t k = 0; k < cells.size(); ++k) EXPECT_GT(touched[k], 0) << "cell " << k << " of the group";
  ::SelectObject(dc.m_hDC, old);
  ::DeleteDC(dc.Detach());
  ::DeleteObject(dib);
}

TEST_F(FieldEditTest, BackBufferPaintsTheSamePixels) {
  // Builds a new view of the same size at the same scroll position for each mode, so the back
  // buffer is the only difference between the two samples.
  auto grab = [&](int backBuffer) {
    FieldEditOptions o;
    o.backBuffer = backBuffer;
    Make(400, 300, o);
    view_->ScrollTo(20, 100, 3);
    CClientDC dc(view_.get());
    view_->DrawClient(&dc);
    std::vector<COLORREF> out;
    // A grid of 40 rows by 76 columns, 3040 samples, that ends 20 pixels short of the right and
    // bottom edges.
    for (int y = 0; y < 280; y += 7)
      for (int x = 0; x < 380; x += 5) out.push_back(::GetPixel(dc.m_hDC, x, y));
    return out;
  };
  const std::vector<COLORREF> direct = grab(0);
  const std::vector<COLORREF> buffered = grab(1);
  ASSERT_EQ(direct.size(), buffered.size());
  size_t same = 0;
  for (size_t i = 0; i < direct.size(); ++i) same += direct[i] == buffered[i];
  // Allows one sample in a hundred to differ: of 3040 at least 3010 must match.
  EXPECT_GE(same, direct.size() - direct.size() / 100);
}

TEST_F(FieldEditTest, FormInstanceDoneRefreshesOnlyItsOwnInstanceWhileShared) {
  Make(300, 200);
  FormInstance* other = formtest::Sample().Form("OTHDED");
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(GetShareMode(), 1) << "share mode 1 at start";
  // The message returns 1 when the view acted on it. Another instance or a null one gives 0.
  EXPECT_EQ(view_->SendMessage(kMsgFormInstanceDone, 0, reinterpret_cast<LPARAM>(instance_)), 1);
  EXPECT_EQ(view_->SendMessage(kMsgFormInstanceDone, 0, reinterpret_cast<LPARAM>(other)), 0);
  EXPECT_EQ(view_->SendMessage(kMsgFormInstanceDone, 0, 0), 0);
  host_.posted.clear();
  // With the share mode off the view ignores even its own instance, and the change to 0 posts
  // nothing.
  SetShareMode(0);
  EXPECT_EQ(view_->SendMessage(kMsgFormInstanceDone, 0, reinterpret_cast<LPARAM>(instance_)), 0);
  EXPECT_TRUE(host_.posted.empty());
  SetShareMode(1);
  SetShareMode(1);
  EXPECT_EQ(host_.posted, (std::vector<UINT>{0xBD1, 0xBD1})) << "posted each time, also when it was 1";
}

TEST_F(FieldEditTest, ActivationMakesItsInstanceTheReturnsCurrentOne) {
  Make(300, 200);
  FormDocument* ret = instance_->GetDocument();
  host_.document = formtest::FakeDocument();
  host_.activeReturn = ret;
  // Cleared first, so that the instance found below can only come from the activation.
  ret->SetCurrentInstance(nullptr);
  view_->OnActivateWindow(1);
  EXPECT_EQ(ret->GetCurrentInstance(), instance_);
  // Deactivating takes the instance away again and leaves the return without a current one.
  view_->OnActivateWindow(0);
  EXPECT_EQ(ret->GetCurrentInstance(), nullptr);
  host_.document = nullptr;
  view_->OnActivateWindow(1);
  EXPECT_EQ(ret->GetCurrentInstance(), nullptr) << "no current document: nothing changes";
  EXPECT_EQ(view_->GetActivationMode(), 0);
  // A value with the top bit of 16 set must come back unchanged, without a sign extension.
  view_->SetActivationMode(0x8001);
  EXPECT_EQ(view_->GetActivationMode(), 0x8001);
}

}  // namespace
