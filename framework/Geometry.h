/*
 * Gives the Win32 coordinate structs constructors, operators and value semantics while adding no
 * data members, so the objects can go straight to API calls that expect the plain structs. Sizes
 * act as displacements: they move points, and subtracting two points yields one. Binary operators
 * return a new value, while the compound ones change the object in place and return void, so they
 * cannot be chained. Much of the rectangle work is passed to the User32 functions, whose rules for
 * empty rectangles therefore apply here.
 */
#pragma once
// CPoint, CSize and CRect: the Win32 POINT, SIZE and RECT with arithmetic.
// A CRect is normalised when left <= right and top <= bottom; Width and Height
// may be negative otherwise.
#include <windows.h>

class CSize : public SIZE {
 public:
  CSize() { cx = 0; cy = 0; }
  CSize(int x, int y) { cx = x; cy = y; }
  CSize(SIZE s) { cx = s.cx; cy = s.cy; }  // NOLINT
  // Each 16-bit half is sign-extended: 0xFFFE0003 gives cx 3 and cy -2, so an extent above 32767
  // comes out negative.
  explicit CSize(DWORD packed) { cx = short(LOWORD(packed)); cy = short(HIWORD(packed)); }
  bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
  bool operator!=(SIZE s) const { return !(*this == s); }
  void operator+=(SIZE s) { cx += s.cx; cy += s.cy; }
  void operator-=(SIZE s) { cx -= s.cx; cy -= s.cy; }
  CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
  CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
};

class CPoint : public POINT {
 public:
  CPoint() { x = 0; y = 0; }
  CPoint(int ix, int iy) { x = ix; y = iy; }
  CPoint(POINT p) { x = p.x; y = p.y; }  // NOLINT
  explicit CPoint(SIZE s) { x = s.cx; y = s.cy; }
  // From a message's lParam: signed low and high words.
  explicit CPoint(LPARAM packed) { x = short(LOWORD(packed)); y = short(HIWORD(packed)); }
  void Offset(int dx, int dy) { x += dx; y += dy; }
  void Offset(POINT p) { Offset(p.x, p.y); }
  void Offset(SIZE s) { Offset(s.cx, s.cy); }
  bool operator==(POINT p) const { return x == p.x && y == p.y; }
  bool operator!=(POINT p) const { return !(*this == p); }
  void operator+=(SIZE s) { Offset(s); }
  void operator-=(SIZE s) { Offset(-s.cx, -s.cy); }
  void operator+=(POINT p) { Offset(p); }
  void operator-=(POINT p) { Offset(-p.x, -p.y); }
  CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
  CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
  // The difference of two positions is a displacement, hence CSize: (10,8) - (3,2) gives cx 7, cy
  // 6.
  CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
  CPoint operator-() const { return CPoint(-x, -y); }
};

class CRect : public RECT {
 public:
  CRect() { SetRectEmpty(); }
  CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  CRect(const RECT& rc) { ::CopyRect(this, &rc); }  // NOLINT
  CRect(LPCRECT rc) { ::CopyRect(this, rc); }       // NOLINT
  CRect(POINT topLeft, SIZE size) {
    left = topLeft.x; top = topLeft.y; right = left + size.cx; bottom = top + size.cy;
  }
  CRect(POINT topLeft, POINT bottomRight) {
    left = topLeft.x; top = topLeft.y; right = bottomRight.x; bottom = bottomRight.y;
  }

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  // The reference aliases left and top, relying on CPoint having exactly the layout of two
  // adjacent LONGs. Writing through it moves that corner alone and so changes the rectangle's
  // size; use OffsetRect to move the whole. Adding a member or a virtual function to CPoint would
  // break this.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(this); }
  CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(this); }
  const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
  // Integer division truncates toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  operator LPRECT() { return this; }              // NOLINT
  operator LPCRECT() const { return this; }       // NOLINT

  BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
  // Stricter than IsRectEmpty, which accepts any rectangle without area: (5,5,5,9) is empty but
  // not null.
  BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  // The right and bottom edges are outside: (0,0,10,10) contains (9,9) but not (10,10). An
  // unnormalised rectangle contains no point, so call NormalizeRect first on one dragged out by
  // the mouse.
  BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
  void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
  void SetRectEmpty() { ::SetRectEmpty(this); }
  BOOL EqualRect(LPCRECT rc) const { return ::EqualRect(this, rc); }
  void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
  void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
  void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
  // Nothing stops the edges from crossing: left 0 and right 4 deflated by 3 become 3 and 1, a
  // width of -2.
  void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
  void DeflateRect(SIZE s) { DeflateRect(s.cx, s.cy); }
  void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
  void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
  void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
  void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
  void NormalizeRect() {
    if (left > right) { LONG t = left; left = right; right = t; }
    if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
  }
  BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
  BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
  // Cuts b away only where it spans a fully in one direction, since the result must be a
  // rectangle: (0,0,10,10) less (0,0,4,10) is (4,0,10,10), but less (2,2,4,4) it stays whole.
  BOOL SubtractRect(LPCRECT a, LPCRECT b) { return ::SubtractRect(this, a, b); }

  bool operator==(const RECT& rc) const { return ::EqualRect(this, &rc) != FALSE; }
  bool operator!=(const RECT& rc) const { return !(*this == rc); }
  void operator+=(POINT p) { OffsetRect(p); }
  void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
  CRect operator+(POINT p) const { CRect r(*this); r.OffsetRect(p); return r; }
  CRect operator-(POINT p) const { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
  // Rectangles that do not overlap give all zeros.
  CRect operator&(const RECT& rc) const { CRect r; r.IntersectRect(this, &rc); return r; }
  CRect operator|(const RECT& rc) const { CRect r; r.UnionRect(this, &rc); return r; }
};
