#include "render/ViewNode.h"

#include <cstdio>

#include "framework/Wnd.h"
#include "render/DibBitmap.h"
#include "render/DrawingOptions.h"
#include "render/NodePainter.h"
#include "render/RenderHost.h"

ViewNodeEntry::~ViewNodeEntry() {
  if (child_ == nullptr) return;
  child_->parent_ = nullptr;
  child_->number_ = 0;
  if (owned_) delete child_;
}

namespace {

struct ChildWindowIdEntry : RootObject {
  uint32_t id = 0;
};

}  // namespace

StatusCode ChildWindowIdList::Add(uint32_t id) {
  ChildWindowIdEntry* e = new ChildWindowIdEntry;
  if (e == nullptr) return kStatusNoMemory;
  e->id = id;
  StatusCode st = items_.Append(e);
  if (st != kStatusOk) delete e;
  return st;
}

uint32_t ChildWindowIdList::IdAt(uint16_t index) const {
  const ChildWindowIdEntry* e = static_cast<const ChildWindowIdEntry*>(items_.At(index));
  return index < items_.Count() && e != nullptr ? e->id : 0;
}

ViewNode::ViewNode() {
  minimum_ = MakeRect(0, 0, 0, 0);
  rect_ = MakeRect(0, 0, 0, 0);
}

ViewNode::~ViewNode() {
  delete windowIds_;
  if (children_ != nullptr) {
    children_->DeleteAll();
    delete children_;
  }
  delete backing_;
}

TextStyle& ViewNode::GetTextStyle() {
  static TextStyle shared;
  return shared;
}

void ViewNode::GetTypeName(TextString& out) const {
  static const char* const kNames[] = {"node", "root", "backdrop", "text", "picture", "panel",
                                       "element"};
  out.AssignText(kind_ >= 0 && kind_ <= 6 ? kNames[kind_] : "view");
}

void ViewNode::PaintSelf(NodePainter*) {}

ViewNodeEntry* ViewNode::EntryAt(uint16_t index) const {
  return children_ != nullptr && index < children_->Count()
             ? static_cast<ViewNodeEntry*>(children_->At(index))
             : nullptr;
}

StatusCode ViewNode::AddChildEntry(ViewNode* child, int owned) {
  if (child == nullptr) return kStatusOk;
  if (children_ == nullptr) {
    children_ = new ItemArray(true, 10, 10);
    if (children_ == nullptr) return kStatusNoMemory;
  }
  ViewNodeEntry* entry = new ViewNodeEntry(child, owned);
  if (entry == nullptr) return kStatusNoMemory;
  StatusCode st = children_->Append(entry);
  if (st != kStatusOk) {
    entry->child_ = nullptr;
    delete entry;
    return st;
  }
  child->parent_ = this;
  child->number_ = ++childCounter_;
  dirty_ = 1;
  return kStatusOk;
}

void ViewNode::RemoveChild(uint32_t number) {
  if (number == 0 || children_ == nullptr) return;
  for (uint16_t i = 0; i < children_->Count(); ++i) {
    ViewNodeEntry* e = EntryAt(i);
    if (e->child_ != nullptr && e->child_->number_ == number) {
      children_->RemoveAt(i);
      delete e;
      dirty_ = 1;
      return;
    }
  }
}

void ViewNode::RemoveChildren(ViewNodeList& nodes) {
  for (uint16_t i = 0; i < nodes.Count(); ++i)
    if (nodes.At(i) != nullptr) RemoveChild(nodes.At(i)->number_);
  nodes.RemoveAll();
}

ViewNode* ViewNode::FindChild(uint32_t number) const {
  if (number == 0) return nullptr;
  for (uint16_t i = 0; i < GetChildCount(); ++i)
    if (EntryAt(i)->child_->number_ == number) return EntryAt(i)->child_;
  return nullptr;
}

uint16_t ViewNode::GetChildCount() const { return children_ != nullptr ? children_->Count() : 0; }

ViewNode* ViewNode::GetChildAt(uint16_t index) const {
  ViewNodeEntry* e = EntryAt(index);
  return e != nullptr ? e->child_ : nullptr;
}

int ViewNode::AttachToBuffered(ViewNode* node) {
  if (parent_ != nullptr || node == nullptr || !node->HasBufferedAncestor()) return 0;
  return node->AddChild(this) == kStatusOk ? 1 : 0;
}

ViewNode* ViewNode::GetRoot() {
  ViewNode* n = this;
  while (n->parent_ != nullptr) n = n->parent_;
  return n;
}

int ViewNode::IsPaintLocked() { return GetRoot()->paintLock_; }

void ViewNode::SetRect(const RECT& rect) {
  if (RectEquals(rect, rect_)) return;
  bool resized = RectWidth(rect) != Width() || RectHeight(rect) != Height();
  rect_ = rect;
  dirty_ = 1;
  if (!resized) return;
  int w = Width(), h = Height();
  for (uint16_t i = 0; i < GetChildCount(); ++i) {
    ViewNode* c = GetChildAt(i);
    if (c == nullptr || (c->hMode_ == 0 && c->vMode_ == 0)) continue;
    RECT r = c->rect_, old = c->rect_;
    const RECT& m = c->minimum_;
    bool useMin = !(m.left == 0 && m.top == 0 && m.right == 0 && m.bottom == 0);
    if (c->hMode_ == kRuleStretch) {
      r.right = w - c->hDistance_;
      if (useMin && r.right < m.right) r.right = m.right;
      if (r.right < r.left) r.right = r.left;
    } else if (c->hMode_ == kRuleMove) {
      RectOffset(r, (w - c->hDistance_) - r.right, 0);
      if (useMin && r.left < m.left) r = m;
    }
    if (c->vMode_ == kRuleStretch) {
      r.bottom = h - c->vDistance_;
      if (useMin && r.bottom < m.bottom) r.bottom = m.bottom;
      if (r.bottom < r.top) r.bottom = r.top;
    } else if (c->vMode_ == kRuleMove) {
      RectOffset(r, 0, (h - c->vDistance_) - r.bottom);
      if (useMin && r.top < m.top) r = m;
    }
    if (!RectEquals(r, old)) {
      c->InvalidateArea(old);
      c->SetRect(r);
      c->InvalidateArea(r);
    }
  }
}

void ViewNode::KeepRightDistance(int mode) {
  if (parent_ != nullptr) SetHorizontalRule(parent_->Width() - rect_.right, mode);
}

void ViewNode::KeepBottomDistance(int mode) {
  if (parent_ != nullptr) SetVerticalRule(parent_->Height() - rect_.bottom, mode);
}

void ViewNode::SizeToChildren() {
  RECT r = MakeRect(rect_.left, rect_.top, rect_.left, rect_.top);
  int w = 0, h = 0;
  for (uint16_t i = 0; i < GetChildCount(); ++i) {
    const RECT& c = GetChildAt(i)->rect_;
    if (c.right > w) w = c.right;
    if (c.bottom > h) h = c.bottom;
  }
  r.right = r.left + w;
  r.bottom = r.top + h;
  SetRect(r);
}

void ViewNode::FitToWindow(HWND window) {
  if (window == nullptr || !::IsWindow(window)) return;
  if (parent_ == nullptr) {
    RECT client;
    ::GetClientRect(window, &client);
    SetRect(client);
    return;
  }
  RECT r;
  ::GetWindowRect(window, &r);
  HWND host = GetRoot()->host_;
  if (host == nullptr) host = ::GetParent(window);
  ::MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&r), 2);
  int dx = 0, dy = 0;
  parent_->AncestorOffset(nullptr, &dx, &dy);
  if (parent_->parent_ != nullptr) {
    dx += parent_->rect_.left;
    dy += parent_->rect_.top;
  }
  RectOffset(r, -dx, -dy);
  SetRect(r);
}

// The offsets of the ancestors strictly between this node and stop (or the
// root when stop is not an ancestor); the root's own rectangle never counts.
void ViewNode::AncestorOffset(const ViewNode* stop, int* dx, int* dy) const {
  for (const ViewNode* p = parent_; p != nullptr && p != stop && p->parent_ != nullptr;
       p = p->parent_) {
    *dx += p->rect_.left;
    *dy += p->rect_.top;
  }
}

void ViewNode::ToRootCoordinates(RECT* out, const RECT& rect) const {
  int dx = 0, dy = 0;
  AncestorOffset(nullptr, &dx, &dy);
  *out = rect;
  RectOffset(*out, dx, dy);
}

void ViewNode::FromRootCoordinates(RECT* out, const RECT& rect) const {
  int dx = 0, dy = 0;
  AncestorOffset(nullptr, &dx, &dy);
  *out = rect;
  RectOffset(*out, -dx, -dy);
}

void ViewNode::ToPainterCoordinates(RECT* out, NodePainter* painter, const RECT& rect) const {
  if (painter->GetNode() == this) {
    *out = MakeRect(0, 0, RectWidth(rect), RectHeight(rect));
    return;
  }
  int dx = 0, dy = 0;
  AncestorOffset(painter->GetNode(), &dx, &dy);
  *out = rect;
  RectOffset(*out, dx, dy);
}

int ViewNode::IntersectsClip(NodePainter* painter, const RECT& clip) {
  RECT r;
  ToPainterCoordinates(&r, painter, rect_);
  return RectsMeet(r, clip) ? 1 : 0;
}

void ViewNode::Paint(CWnd* window) { Paint(window != nullptr ? window->GetSafeHwnd() : nullptr); }

void ViewNode::Paint(HWND window) {
  if (paintLock_ || window == nullptr) return;
  PaintLockScope lock(paintLock_);
  host_ = window;
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(window, &ps);
  if (dc == nullptr) return;
  if (parent_ != nullptr) {
    ::EndPaint(window, &ps);
    return;
  }
  RECT clip;
  int kind = ::GetClipBox(dc, &clip);
  RECT saved = rect_;
  ::GetClientRect(window, &rect_);
  if (kind != ERROR && kind != NULLREGION && !::IsRectEmpty(&clip)) DrawInto(dc, clip);
  rect_ = saved;
  ::EndPaint(window, &ps);
}

void ViewNode::DrawInto(HDC dc, const RECT& clip) {
  PaintLockScope lock(paintLock_);
  ExcludeChildWindows(dc);
  WindowPainter painter(this, dc);
  painter.SetClip(clip);
  PaletteSelector palette(dc, GetProgramPalette());
  Draw(&painter);
}

void ViewNode::DrawToWindow(HWND window, HDC dc, const RECT& clip) {
  host_ = window;
  DrawInto(dc, clip);
}

void ViewNode::RedrawNow(const RECT& rect) {
  ViewNode* root = GetRoot();
  if (root->paintLock_) return;
  RECT r = rect;
  RectOffset(r, rect_.left, rect_.top);
  ToRootCoordinates(&r, r);
  HWND host = root->host_;
  if (host == nullptr) return;
  HDC dc = ::GetDC(host);
  if (dc == nullptr) return;
  HRGN region = ::CreateRectRgnIndirect(&r);
  if (region != nullptr) {
    ::SelectClipRgn(dc, region);
    ::DeleteObject(region);
  }
  RECT saved = root->rect_;
  ::GetClientRect(host, &root->rect_);
  root->DrawInto(dc, r);
  root->rect_ = saved;
  ::ReleaseDC(host, dc);
}

void ViewNode::Invalidate() {
  if (!RectIsEmpty(rect_)) InvalidateArea(rect_);
}

void ViewNode::InvalidateArea(const RECT& rect) {
  HWND host = GetRoot()->host_;
  if (host == nullptr) return;
  RECT r;
  ToRootCoordinates(&r, rect);
  ::InvalidateRect(host, &r, TRUE);
}

void ViewNode::UpdateHostWindow() {
  if (HWND host = GetRoot()->host_) ::UpdateWindow(host);
}

void ViewNode::SetVisible(int visible) {
  if ((visible != 0) == (visible_ != 0)) return;
  SetDirty(1);
  visible_ = visible ? 1 : 0;
}

void ViewNode::SetDirty(int dirty) {
  dirty_ = dirty;
  for (uint16_t i = 0; i < GetChildCount(); ++i) GetChildAt(i)->SetDirty(dirty);
}

int ViewNode::AnyDirty() const {
  if (dirty_) return 1;
  for (uint16_t i = 0; i < GetChildCount(); ++i)
    if (GetChildAt(i)->AnyDirty()) return 1;
  return 0;
}

void ViewNode::Draw(NodePainter* painter) {
  if (!visible_) return;
  NodePainter* target = painter;
  NodePainter* offscreen = nullptr;
  if (!painter->IsOffscreen() && bufferMode_ != 0 && GetDrawingOptions().BackingBitmapsEnabled()) {
    int created = 0;
    offscreen = MakeOffscreenPainter(&created);
    if (offscreen != nullptr) {
      if (created && bufferMode_ == 2) {
        offscreen->SetClip(MakeRect(0, 0, Width(), Height()));
      } else {
        RECT r, c;
        ToPainterCoordinates(&r, painter, rect_);
        RectIntersect(&c, painter->GetClip(), r);
        if (!RectIsEmpty(c)) RectOffset(c, -r.left, -r.top);
        offscreen->SetClip(c);
      }
      target = offscreen;
    }
  }
  dirty_ = AnyDirty();
  if (dirty_) {
    RECT clip = target->GetClip();
    PaintSelf(target);
    for (uint16_t i = 0; i < GetChildCount(); ++i) {
      ViewNode* c = GetChildAt(i);
      if (!c->visible_ || !c->IntersectsClip(target, clip)) continue;
      if (!c->dirty_) c->SetDirty(1);
      c->Draw(target);
    }
  }
  if (offscreen != nullptr) {
    offscreen->CopyTo(painter);
    delete offscreen;
    if (bufferMode_ == 1) {
      delete backing_;
      backing_ = nullptr;
    } else if (bufferMode_ == 2) {
      SetDirty(0);
    }
  }
}

NodePainter* ViewNode::MakeOffscreenPainter(int* created) {
  *created = 0;
  int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return nullptr;
  if (GetDrawingOptions().UseDib()) {
    DibBitmap* dib = dynamic_cast<DibBitmap*>(backing_);
    if (backing_ != nullptr && (dib == nullptr || dib->GetWidth() != w || dib->GetHeight() != h)) {
      delete backing_;
      backing_ = dib = nullptr;
    }
    if (backing_ == nullptr) {
      StatusCode st = kStatusOk;
      dib = new (std::nothrow) DibBitmap(&st, w, h, GetProgramPalette());
      if (dib == nullptr || st != kStatusOk) {
        delete dib;
        return nullptr;
      }
      backing_ = dib;
      *created = 1;
    }
    return new (std::nothrow) DibPainter(this, dib);
  }
  if (backing_ != nullptr) {
    BITMAP bm;
    if (dynamic_cast<DibBitmap*>(backing_) != nullptr || backing_->m_hObject == nullptr ||
        ::GetObjectA(backing_->m_hObject, sizeof bm, &bm) != sizeof bm) {
      delete backing_;
      backing_ = nullptr;
      return nullptr;
    }
    if (bm.bmWidth != w || bm.bmHeight != h) {
      delete backing_;
      backing_ = nullptr;
    }
  }
  if (backing_ == nullptr) {
    HDC screen = ::GetDC(nullptr);
    HBITMAP h2 = screen ? ::CreateCompatibleBitmap(screen, w, h) : nullptr;
    if (screen != nullptr) ::ReleaseDC(nullptr, screen);
    if (h2 == nullptr) return nullptr;
    backing_ = new (std::nothrow) DeviceBitmap(h2);
    if (backing_ == nullptr) {
      ::DeleteObject(h2);
      return nullptr;
    }
    *created = 1;
  }
  return new (std::nothrow) BitmapPainter(this, backing_);
}

void ViewNode::RefreshBackingBitmap() {
  if (bufferMode_ != 2 || !GetDrawingOptions().BackingBitmapsEnabled()) return;
  delete backing_;
  backing_ = nullptr;
  int created = 0;
  NodePainter* p = MakeOffscreenPainter(&created);
  if (p == nullptr) return;
  p->SetClip(MakeRect(0, 0, Width(), Height()));
  Draw(p);
  SetDirty(0);
  delete p;
}

void ViewNode::AddChildWindowId(uint32_t id) {
  ViewNode* root = GetRoot();
  if (root->windowIds_ == nullptr) root->windowIds_ = new ChildWindowIdList;
  if (root->windowIds_ != nullptr) root->windowIds_->Add(id);
}

void ViewNode::ExcludeChildWindows(HDC dc) {
  HWND host = GetRoot()->host_;
  if (windowIds_ == nullptr || host == nullptr) return;
  for (uint16_t i = 0; i < windowIds_->Count(); ++i) {
    HWND child = ::GetDlgItem(host, static_cast<int>(windowIds_->IdAt(i)));
    if (child == nullptr || !::IsWindowVisible(child)) continue;
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&r), 2);
    ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
}

RectList* ViewNode::CoveredChildRects(NodePainter* painter) {
  RECT n;
  ToPainterCoordinates(&n, painter, rect_);
  RectList* list = nullptr;
  for (uint16_t i = 0; i < GetChildCount(); ++i) {
    ViewNode* c = GetChildAt(i);
    if (!c->visible_ || c->IsTransparent()) continue;
    RECT r, cut;
    c->ToPainterCoordinates(&r, painter, c->rect_);
    if (!RectIntersect(&cut, r, n)) continue;
    if (list == nullptr) {
      list = new RectList;
      if (list == nullptr) return nullptr;
    }
    list->Add(cut);
  }
  return list;
}

RectList* ViewNode::UncoveredRects(NodePainter* painter) {
  if (!uncovered_) return nullptr;
  RECT n;
  ToPainterCoordinates(&n, painter, rect_);
  RectList* covered = CoveredChildRects(painter);
  if (covered != nullptr) {
    RectList* rest = SubtractRects(n, covered);
    delete covered;
    return rest;
  }
  RectList* list = new RectList;
  if (list != nullptr) list->Add(n);
  return list;
}

int ViewNode::HasBufferedAncestor() {
  if (!GetDrawingOptions().BackingBitmapsEnabled()) return 0;
  for (ViewNode* n = this; n != nullptr; n = n->parent_)
    if (n->bufferMode_ != 0) return 1;
  return 0;
}

void ViewNode::Trace() {
  static DWORD last = 0;
  DWORD now = ::GetTickCount();
  TextString name;
  GetTypeName(name);
  char line[128];
  std::snprintf(line, sizeof line, "%lu ms %s #%lu\n", static_cast<unsigned long>(now - last),
                name.Text(), static_cast<unsigned long>(number_));
  last = now;
  ::OutputDebugStringA(line);
}

void MainWindowOffsetIn(POINT* out, HWND window, POINT p) {
  out->x = out->y = 0;
  CWnd* main = GetRenderHost().GetMainWindow();
  HWND mainWindow = main != nullptr ? main->GetSafeHwnd() : nullptr;
  if (mainWindow == nullptr || window == nullptr) return;
  RECT outer;
  ::GetWindowRect(mainWindow, &outer);
  POINT corner = {outer.left, outer.top};
  ::ScreenToClient(window, &corner);
  out->x = corner.x - p.x;
  out->y = corner.y - p.y;
}
