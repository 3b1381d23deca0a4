// GDI wrappers (ownership, temporaries, scope objects), geometry and menus.
#include <gtest/gtest.h>

#include <utility>

#include "framework/Afx.h"
#include "framework/tests/MessageLog.h"
#include "framework/tests/TestResources.h"

namespace {

// Checks who owns a GDI or menu handle and when it is released, using the system's own answer
// about the handle as proof. Wrappers that created a handle delete it and are found again through
// FromHandle, while temporaries merely borrow. Scope objects undo selections, saved state and
// buffered drawing as their block ends, so many checks stand right after a closing brace.
// Rectangle arithmetic and menu editing are compared with values worked out by hand.
TEST(GdiObject, OwnerDeletesTemporaryBorrows) {
  HGDIOBJ h;
  {
    CPen pen(PS_SOLID, 1, RGB(1, 2, 3));
    h = pen.m_hObject;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(CGdiObject::FromHandle(h), &pen);  // the permanent object answers
    LOGPEN lp = {};
    EXPECT_EQ(pen.GetLogPen(&lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  }
  EXPECT_EQ(::GetObjectType(h), 0u);  // deleted with its owner

  HBRUSH raw = ::CreateSolidBrush(RGB(9, 9, 9));
  CBrush* temp = CBrush::FromHandle(raw);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->m_hObject, raw);
  // Discards the temporary wrapper, so temp must not be used afterwards; the raw brush is still
  // the test's to delete.
  AfxDeleteTempMaps();
  EXPECT_EQ(::GetObjectType(raw), DWORD(OBJ_BRUSH));  // a temporary never deletes
  ::DeleteObject(raw);

  CBrush stock;
  ASSERT_TRUE(stock.CreateStockObject(WHITE_BRUSH));
  // Stock objects belong to the system, so the wrapper's DeleteObject must leave the white brush
  // usable.
  stock.DeleteObject();
  EXPECT_EQ(::GetObjectType(::GetStockObject(WHITE_BRUSH)), DWORD(OBJ_BRUSH));
}

TEST(GdiObject, MovingHandsTheHandleOver) {
  CRgn a;
  ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
  HGDIOBJ h = a.m_hObject;
  CRgn b(std::move(a));
  EXPECT_EQ(a.m_hObject, nullptr);
  EXPECT_EQ(b.m_hObject, h);
  // The handle map has to follow the move, or a lookup would still lead to the emptied wrapper a.
  EXPECT_EQ(CGdiObject::FromHandle(h), &b);
  CRgn c;
  ASSERT_TRUE(c.CreateRectRgn(5, 5, 20, 20));
  HGDIOBJ old = c.m_hObject;
  c = std::move(b);
  EXPECT_EQ(::GetObjectType(old), 0u);  // the replaced region was deleted
  // The point (3, 3) lies in the moved region from 0 to 10 but not in the replaced one, which
  // began at 5.
  EXPECT_TRUE(c.PtInRegion(3, 3));
  CRect box;
  EXPECT_EQ(c.GetRgnBox(&box), SIMPLEREGION);
  EXPECT_EQ(box, CRect(0, 0, 10, 10));
  static_assert(!std::is_copy_constructible<CRgn>::value, "GDI wrappers are not copyable");
  static_assert(!std::is_copy_assignable<CDC>::value, "DC wrappers are not copyable");
}

TEST(DeviceContext, ScopeObjectsRestoreWhatTheyChanged) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  CClientDC screen(nullptr);
  // Made compatible with the screen, not with dc: a new memory DC holds a monochrome bitmap, and a
  // match for that would lose the colours tested below.
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 32, 16));
  HGDIOBJ originalBitmap = ::GetCurrentObject(dc.m_hDC, OBJ_BITMAP);
  HGDIOBJ originalPen = ::GetCurrentObject(dc.m_hDC, OBJ_PEN);
  CPen pen(PS_SOLID, 2, RGB(255, 0, 0));
  {
    // The selections end with the block, in reverse order. A bitmap or pen must not be deleted
    // while a DC still has it selected.
    CDCSelect selBitmap(dc, bitmap);
    CDCSelect selPen(dc, pen);
    EXPECT_TRUE(selPen.Succeeded());
    EXPECT_EQ(::GetCurrentObject(dc.m_hDC, OBJ_PEN), pen.m_hObject);
    {
      // Saves the whole DC state, so the text colour and the origin both come back without being
      // restored one by one.
      CDCSave save(dc);
      dc.SetTextColor(RGB(1, 2, 3));
      dc.SetViewportOrg(5, 6);
    }
    EXPECT_NE(dc.GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(0, 0));
    dc.FillSolidRect(0, 0, 32, 16, RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(0, 0, 255));
  }
  EXPECT_EQ(::GetCurrentObject(dc.m_hDC, OBJ_PEN), originalPen);
  EXPECT_EQ(::GetCurrentObject(dc.m_hDC, OBJ_BITMAP), originalBitmap);

  // SelectObject answers the previous object as a temporary.
  CPen* previous = dc.SelectObject(&pen);
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(previous->m_hObject, originalPen);
  // Puts the original pen back so that the test's pen is free to be deleted.
  dc.SelectObject(previous);
  HDC h = dc.m_hDC;
  EXPECT_TRUE(dc.DeleteDC());
  EXPECT_EQ(::GetObjectType(h), 0u);
}

TEST(DeviceContext, MemoryDCCopiesToItsTarget) {
  CDC target;
  ASSERT_TRUE(target.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  CClientDC screen(nullptr);
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 40, 40));
  CDCSelect sel(target, bitmap);
  target.FillSolidRect(0, 0, 40, 40, RGB(0, 0, 0));
  {
    // Draws into a buffer that is copied to the target when mem goes out of scope, so the pixels
    // are read after the block. (15, 15) lies in the copied area, (5, 5) outside.
    CMemoryDC mem(&target, CRect(10, 10, 30, 30));
    ASSERT_TRUE(mem.Valid());
    mem.FillSolidRect(10, 10, 20, 20, RGB(0, 255, 0));  // logical = target coordinates
  }
  EXPECT_EQ(target.GetPixel(15, 15), RGB(0, 255, 0));
  EXPECT_EQ(target.GetPixel(5, 5), RGB(0, 0, 0));
  {
    CMemoryDC mem(&target, CRect(0, 0, 10, 10));
    mem.FillSolidRect(0, 0, 10, 10, RGB(255, 255, 255));
    // Cancels the copy at the end of the block, so the white fill never reaches the target.
    mem.Discard();
  }
  EXPECT_EQ(target.GetPixel(5, 5), RGB(0, 0, 0));
}

class PaintingWnd : public CWnd {
 public:
  int m_paints = 0;
  BOOL m_hadDC = FALSE;
  afx_msg void OnPaint() {
    // Constructing the paint DC calls BeginPaint, which validates the window. Without it Windows
    // would keep sending WM_PAINT.
    CPaintDC dc(this);
    ++m_paints;
    // While painting, the handle must lead back to this very object and not to a temporary.
    m_hadDC = dc.m_hDC != nullptr && CDC::FromHandle(dc.m_hDC) == &dc;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintingWnd, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(DeviceContext, PaintDCValidatesTheWindow) {
  AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW);
  PaintingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "paint", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
  wnd.Invalidate();
  wnd.UpdateWindow();
  // Showing the window may already have painted it once, so the exact number is left open here and
  // saved below for the comparison.
  EXPECT_GE(wnd.m_paints, 1);
  EXPECT_TRUE(wnd.m_hadDC);
  CRect update;
  EXPECT_FALSE(wnd.GetUpdateRect(&update));
  int before = wnd.m_paints;
  wnd.UpdateWindow();  // nothing left to paint
  EXPECT_EQ(wnd.m_paints, before);
  wnd.DestroyWindow();
}

TEST(Geometry, RectangleArithmetic) {
  CRect r(10, 20, 110, 70);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(110, 20)));  // right and bottom are outside
  CRect moved = r + CPoint(-10, -20);
  EXPECT_EQ(moved, CRect(0, 0, 100, 50));
  // The intersection takes the larger left and top and the smaller right and bottom: 100, 60, 110,
  // 70.
  EXPECT_EQ(r & CRect(100, 60, 200, 200), CRect(100, 60, 110, 70));
  EXPECT_EQ(r | CRect(0, 0, 1, 1), CRect(0, 0, 110, 70));
  CRect d(r);
  // Each side moves inwards by its own amount: 10 + 1, 20 + 2, 110 - 3 and 70 - 4.
  d.DeflateRect(1, 2, 3, 4);
  EXPECT_EQ(d, CRect(11, 22, 107, 66));
  CRect n(5, 5, 1, 1);
  n.NormalizeRect();
  EXPECT_EQ(n, CRect(1, 1, 5, 5));
  // The low word holds -3 as 0xFFFD and has to be sign-extended, or x would come out as 65533.
  EXPECT_EQ(CPoint(MAKELPARAM(-3, 7)), CPoint(-3, 7));
  EXPECT_EQ(CPoint(3, 4) - CPoint(1, 1), CSize(2, 3));
  EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
}

TEST(Menu, EditsByCommandAndByPosition) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_MAINFRAME));
  EXPECT_EQ(menu.GetMenuItemCount(), 2u);
  CMenu* file = menu.GetSubMenu(0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetMenuItemID(0), UINT(ID_CMD_ALPHA));
  EXPECT_EQ(file->GetMenuItemID(2), 0u);  // separator
  EXPECT_EQ(menu.GetMenuItemID(0), UINT(-1));  // a popup
  CString text;
  EXPECT_GT(file->GetMenuString(ID_CMD_BETA, text, MF_BYCOMMAND), 0);
  EXPECT_EQ(text, "&Beta");

  UINT count = file->GetMenuItemCount();
  // By command, the new item goes in front of the named one. Gamma stood at position 3 after
  // alpha, beta and the separator, so the insertion takes that place.
  EXPECT_TRUE(file->InsertMenu(ID_CMD_GAMMA, MF_BYCOMMAND | MF_STRING, 34000, "&Inserted"));
  EXPECT_EQ(file->GetMenuItemID(3), 34000u);
  // The id changes along with the text, so the item has to be looked up as 34001 from here on.
  EXPECT_TRUE(file->ModifyMenu(34000, MF_BYCOMMAND | MF_STRING, 34001, "&Renamed"));
  file->GetMenuString(3, text, MF_BYPOSITION);
  EXPECT_EQ(text, "&Renamed");
  EXPECT_TRUE(file->DeleteMenu(34001, MF_BYCOMMAND));
  EXPECT_EQ(file->GetMenuItemCount(), count);
  EXPECT_TRUE(file->AppendMenu(MF_STRING, 34002, "&Last"));
  file->EnableMenuItem(34002, MF_BYCOMMAND | MF_GRAYED);
  EXPECT_TRUE(file->GetMenuState(34002, MF_BYCOMMAND) & MF_GRAYED);
  // The insertion has been deleted again, so the appended item sits at index count, one past the
  // original items.
  EXPECT_TRUE(file->RemoveMenu(count, MF_BYPOSITION));

  CMenu popup;
  ASSERT_TRUE(popup.CreatePopupMenu());
  popup.AppendMenu(MF_STRING, 1, "one");
  HMENU h = popup.m_hMenu;
  CMenu moved(std::move(popup));
  EXPECT_EQ(popup.m_hMenu, nullptr);
  // The permanent map must name the new owner, since that is the wrapper that will destroy the
  // menu.
  EXPECT_EQ(CMenu::FromHandlePermanent(h), &moved);
  EXPECT_TRUE(moved.DestroyMenu());
  EXPECT_FALSE(::IsMenu(h));

  CMenu missing;
  EXPECT_FALSE(missing.LoadMenu(9999));
}

}  // namespace
