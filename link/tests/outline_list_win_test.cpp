// The outline list on real windows and memory DCs: rows measured before the
// list box adds them, red negatives only while unselected, the inverted
// selection, a click on a row's box acting as a double click; and the link
// report's pages drawn from such a list.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Afx.h"
#include "link/LinkIds.h"
#include "link/LinkReport.h"
#include "link/LinkReportPrintJob.h"
#include "link/OutlineList.h"

namespace {

// Starts the framework before a test creates a window. Google Test calls SetUp once ahead of the
// tests, so the window-based fixture below can rely on it.
class Environment : public ::testing::Environment {
public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
// The variable exists for its initializer, which registers the environment during static
// initialization. Google Test takes ownership of the object, so nothing here may delete it.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// Parent window for the list box. It records the notification code of each WM_COMMAND, found in
// the high word of wParam, then passes the message on to CWnd.
class Parent : public CWnd {
public:
  std::vector<int> notices;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    notices.push_back(HIWORD(wParam));
    return CWnd::OnCommand(wParam, lParam);
  }
};

// A memory DC over a white 32-bit DIB.
class Surface {
public:
  Surface(int w, int h) : w_(w), h_(h) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down. At 32 bits a pixel the rows need no padding, so
    // Count can walk the bits as one run of w * h values.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    dc_ = ::CreateCompatibleDC(nullptr);
    bitmap_ = ::CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    // The DC's first bitmap is kept because the destructor must select it back before it deletes
    // ours; a bitmap still selected into a DC cannot be deleted.
    old_ = ::SelectObject(dc_, bitmap_);
    RECT r = {0, 0, w, h};
    ::FillRect(dc_, &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  }
  ~Surface() {
    ::SelectObject(dc_, old_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  // Counts pixels of exactly this colour. GDI may batch drawing, so it is flushed before the bits
  // are read. A COLORREF holds red in its low byte and the DIB holds blue there, so the channels
  // are swapped: RGB(255, 0, 0) is 0x0000FF as a COLORREF and 0xFF0000 in the bits. The top byte
  // is masked off because it carries no colour.
  int Count(COLORREF c) const {
    ::GdiFlush();
    int n = 0;
    const uint32_t want = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    for (int i = 0; i < w_ * h_; ++i) n += (bits_[i] & 0xFFFFFF) == want;
    return n;
  }

private:
  int w_, h_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  uint32_t* bits_ = nullptr;
};

class OutlineListTest : public ::testing::Test {
protected:
  // The list was given the address of font_ when it was constructed, before the font had a handle,
  // so the font is created here ahead of the list window.
  void SetUp() override {
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "Outline", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 400), nullptr, 0));
    font_.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY |
                                 WS_VSCROLL,
                             CRect(0, 0, 680, 360), &parent_, IDC_LINK_TREE));
  }
  // Destroying the parent also destroys the child list window, while the C++ objects behind both
  // still exist.
  void TearDown() override { parent_.DestroyWindow(); }

  Parent parent_;
  CFont font_;
  // Must stay declared after font_: it is built from that font's address, and the reverse order of
  // destruction lets the font outlive the list.
  OutlineList list_{&font_};
};

TEST_F(OutlineListTest, RowsAreMeasuredBeforeTheyAreAdded) {
  std::vector<OutlineList::Trace> trace;
  list_.trace = &trace;
  const struct {
    const char* text;
    bool widens;
  } rows[] = {{"Sales\t1.00\t1", true},
              {"Wages\t123,456.78\t2", true},
              {"Rent\t5.00\t1", false},
              {"Interest\t0.05\t1\tIncome\tInterest income\tExtra", true}};
  // Carries the first tab stop from row to row. A widening row may not shrink it, while "Rent",
  // whose amount is shorter than the one before it, must leave it exactly as it was.
  int before = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    ASSERT_GE(list_.AddItem(r.text, IDB_LINK_ROW_DLG_GROUP, 0, nullptr), 0);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back().message, static_cast<UINT>(LB_ADDSTRING));
    EXPECT_EQ(trace.back().entries, list_.GetCount() - 1) << "measured before the list box stored it";
    if (r.widens) {
      EXPECT_GE(trace.back().tab1, before);
    } else {
      EXPECT_EQ(trace.back().tab1, before);
    }
    before = trace.back().tab1;
  }
  EXPECT_EQ(list_.TabStops()[0], OutlineList::kFirstTab);
  EXPECT_EQ(list_.ColumnCount(), 6) << "a sixth part grows the columns";
  ASSERT_GE(list_.InsertItem(1, "Inserted\t2.00\t1", IDB_LINK_ROW_DLG_SUBGROUP, 1, nullptr), 0);
  EXPECT_EQ(trace.back().message, static_cast<UINT>(LB_INSERTSTRING));
  EXPECT_EQ(list_.GetItemHeight(0), 16) << "the row bitmap's height";
  // The trace vector is local to this test, but the list lives on until the fixture is gone, so
  // the pointer is cleared before the vector dies.
  list_.trace = nullptr;
}

TEST_F(OutlineListTest, NegativesAreRedOnlyWhileUnselected) {
  OutlineItem item("Refund\t-12.34\t1\tIncome\tReturns", IDB_LINK_ROW_DLG_GROUP, 0, nullptr);
  const int tabs[5] = {212, 320, 380, 460, 560};
  RECT r = {0, 0, 640, 16};
  {
    Surface s(640, 16);
    HGDIOBJ before = ::SelectObject(s.dc(), font_.m_hObject);
    item.DrawRow(s.dc(), r, 0, 5, tabs, OutlineList::kListModeDialog, 1);
    ::SelectObject(s.dc(), before);
    EXPECT_GT(s.Count(RGB(255, 0, 0)), 0);
  }
  {
    Surface s(640, 16);
    // The third argument is now 1, for selected. The same negative amount must leave no pure red
    // pixel on a fresh surface.
    item.DrawRow(s.dc(), r, 1, 5, tabs, OutlineList::kListModeDialog, 1);
    EXPECT_EQ(s.Count(RGB(255, 0, 0)), 0);
  }
  OutlineItem positive("Sales\t12.34\t1", IDB_LINK_ROW_DLG_GROUP, 0, nullptr);
  Surface s(640, 16);
  positive.DrawRow(s.dc(), r, 0, 5, tabs, OutlineList::kListModeDialog, 1);
  EXPECT_EQ(s.Count(RGB(255, 0, 0)), 0);
  // Without a TAB only the bitmaps are drawn, and the text is kept whole.
  OutlineItem bare("No columns", IDB_LINK_ROW_DLG_GROUP, 0, nullptr);
  Surface b(640, 16);
  bare.DrawRow(b.dc(), r, 0, 5, tabs, OutlineList::kListModeDialog, 1);
  EXPECT_EQ(bare.Text(), "No columns");
}

TEST_F(OutlineListTest, SelectionIsInverted) {
  ASSERT_GE(list_.AddItem("Sales\t1.00\t1", IDB_LINK_ROW_DLG_GROUP, 0, nullptr), 0);
  // The surface holds 680 * 16 = 10880 pixels and starts white. Drawn selected, more than 5440
  // must be black; drawn again unselected on the same surface, fewer than 2720 may remain, so the
  // second drawing has to cover the first.
  Surface s(680, 16);
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_LISTBOX;
  dis.itemID = 0;
  dis.itemAction = ODA_DRAWENTIRE;
  dis.hDC = s.dc();
  dis.rcItem = RECT{0, 0, 680, 16};
  dis.itemData = reinterpret_cast<ULONG_PTR>(list_.ItemAt(0));
  dis.itemState = ODS_SELECTED;
  list_.DrawItem(&dis);
  const int black = s.Count(RGB(0, 0, 0));
  EXPECT_GT(black, 680 * 16 / 2) << "the white row turned black";
  dis.itemState = 0;
  list_.DrawItem(&dis);
  EXPECT_LT(s.Count(RGB(0, 0, 0)), 680 * 16 / 4);
}

TEST_F(OutlineListTest, BoxClickActsAsDoubleClick) {
  ASSERT_GE(list_.AddItem("Sales\t1.00\t1", IDB_LINK_ROW_DLG_GROUP, 0, nullptr), 0);
  ASSERT_GE(list_.AddItem("Wages\t2.00\t1", IDB_LINK_ROW_DLG_GROUP, 1, nullptr), 0);
  const int h = list_.GetItemHeight(0);
  struct Case {
    const char* what;
    WPARAM keys;
    int x, y;
    bool dblclk;
  } cases[] = {{"box of row 0", MK_LBUTTON, 4, 8, true},
               {"box of row 1 (indented)", MK_LBUTTON, 9 + 4, h + 8, true},
               {"beside the box", MK_LBUTTON, 40, 8, false},
               {"with Ctrl", MK_LBUTTON | MK_CONTROL, 4, 8, false},
               {"with Shift", MK_LBUTTON | MK_SHIFT, 4, 8, false},
               {"past the last row", MK_LBUTTON, 4, 5 * h + 8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    parent_.notices.clear();
    // SendMessage returns after the message has been handled, so the notices are complete when
    // they are searched. The button-up ends the mouse tracking that a list box starts on
    // button-down, which would otherwise carry over into the next case.
    list_.SendMessage(WM_LBUTTONDOWN, c.keys, MAKELPARAM(c.x, c.y));
    list_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    bool dbl = false;
    // Other notifications, such as a selection change, may arrive as well, so the double click is
    // searched for rather than expected alone.
    for (int n : parent_.notices) dbl = dbl || n == LBN_DBLCLK;
    EXPECT_EQ(dbl, c.dblclk);
  }
}

TEST_F(OutlineListTest, ReportPagesFromTheList) {
  for (int i = 0; i < 30; ++i)
    list_.AddItem("Row " + std::to_string(i) + "\t" + std::to_string(i) + ".00\t1\tSection\tLine",
                  IDB_LINK_ROW_DLG_GROUP | 1, 0, nullptr);
  LinkReportPrintJob job(&list_, "Harbor Supply Corp.", 1);
  job.dataFile = "HARBOR.ZCF";
  Surface s(800, 600);
  ASSERT_EQ(job.BeginPrinting(s.dc()), 0);
  EXPECT_GT(job.LineHeight(), 0);
  int lines = 0, pages = 0;
  // Plan gets the same row count, page height and line height as the job, so both must agree.
  // VERTRES of a memory DC describes the display it is compatible with, not the 600-pixel bitmap.
  ASSERT_EQ(LinkReportPages::Plan(30, ::GetDeviceCaps(s.dc(), VERTRES), job.LineHeight(), &lines, &pages), 0);
  EXPECT_EQ(job.Pages(), pages);
  EXPECT_EQ(job.LinesPerPage(), lines);
  for (int p = 1; p <= job.Pages(); ++p) EXPECT_EQ(job.PrintPage(s.dc(), p), 0);
  EXPECT_GT(s.Count(RGB(0, 0, 0)), 100) << "text and frame lines were drawn";
}

}  // namespace
