#pragma once
// Win32 only. The tree of visual elements every composed window draws
// through. A ViewNode is a rectangle relative to its parent with a visible
// flag, children drawn in order, a dirty flag and a buffer mode:
//   0 draw directly into the target;
//   1 draw through an off-screen bitmap discarded after every drawing;
//   2 keep a backing bitmap and copy it out while the subtree is clean.
// A window owns one root, makes itself the root's host, hands WM_PAINT to
// Paint, sets the root's rectangle on resize and registers its child controls
// (AddChildWindowId) so that painting never draws over them.
//
// Dirty: set on construction, a rectangle or visibility change, adding or
// removing a child, SetDirty(1), and by a drawing parent before it draws a
// child; cleared only by a buffer-mode-2 node after drawing (whole subtree)
// and by RefreshBackingBitmap. Marking does not repaint: invalidate too.
#include <windows.h>

#include <cstdint>

#include "foundation/ItemArray.h"
#include "foundation/RootObject.h"
#include "foundation/TextString.h"
#include "render/RectOps.h"
#include "render/TextStyle.h"

class CWnd;
class DeviceBitmap;
class NodePainter;
class ViewNode;

class ViewNodeEntry : public RootObject {
public:
  ViewNodeEntry(ViewNode* child, int owned) : child_(child), owned_(owned) {}
  // Detaches the child; deletes it when owned.
  ~ViewNodeEntry() override;
  ViewNode* child_;
  int owned_;
};

// Node pointers, never deleted by the list.
class ViewNodeList : public RootObject {
public:
  ViewNodeList() : items_(false, 10, 10) {}
  StatusCode Add(ViewNode* node) { return items_.Append(node); }
  uint16_t Count() const { return items_.Count(); }
  ViewNode* At(uint16_t index) const { return static_cast<ViewNode*>(items_.At(index)); }
  void RemoveAll() { items_.Empty(); }

private:
  ItemArray items_;
};

class ChildWindowIdList : public RootObject {
public:
  ChildWindowIdList() : items_(true, 10, 10) {}
  ~ChildWindowIdList() override { items_.DeleteAll(); }
  StatusCode Add(uint32_t id);
  uint32_t IdAt(uint16_t index) const;
  uint16_t Count() const { return items_.Count(); }

private:
  ItemArray items_;
};

class PaintLockScope {
public:
  explicit PaintLockScope(int& word) : word_(word), old_(word) { word_ = 1; }
  ~PaintLockScope() { word_ = old_; }
  PaintLockScope(const PaintLockScope&) = delete;
  PaintLockScope& operator=(const PaintLockScope&) = delete;

private:
  int& word_;
  int old_;
};

enum : int { kRuleNone = 0, kRuleStretch = 1, kRuleMove = 2 };

class ViewNode : public RootObject {
public:
  ViewNode();
  ~ViewNode() override;
  ViewNode(const ViewNode&) = delete;
  ViewNode& operator=(const ViewNode&) = delete;

  virtual void SetRect(const RECT& rect);
  virtual int IsTransparent() const { return transparent_; }
  virtual void GetTypeName(TextString& out) const;
  virtual void PaintSelf(NodePainter* painter);
  virtual int IntersectsClip(NodePainter* painter, const RECT& clip);
  virtual NodePainter* MakeOffscreenPainter(int* created);
  virtual int GetKind() const { return kind_; }
  // Its own style for a text node; the shared default style otherwise.
  virtual TextStyle& GetTextStyle();

  // Children: null adds nothing (0); 3 without memory (tree unchanged).
  StatusCode AddChild(ViewNode* child) { return AddChildEntry(child, 0); }
  StatusCode AddOwnedChild(ViewNode* child) { return AddChildEntry(child, 1); }
  StatusCode AddChildEntry(ViewNode* child, int owned);
  void RemoveChild(uint32_t number);
  void RemoveChildren(ViewNodeList& nodes);
  ViewNode* FindChild(uint32_t number) const;
  uint16_t GetChildCount() const;
  // In drawing order; null past the end.
  ViewNode* GetChildAt(uint16_t index) const;
  int AttachToBuffered(ViewNode* node);

  ViewNode* GetParent() const { return parent_; }
  uint32_t GetNumber() const { return number_; }
  ViewNode* GetRoot();
  void GetRect(RECT* rect) const { *rect = rect_; }
  const RECT& Rect() const { return rect_; }
  int Width() const { return rect_.right - rect_.left; }
  int Height() const { return rect_.bottom - rect_.top; }
  void GetMinimumRect(RECT* rect) const { *rect = minimum_; }
  void SetMinimumRect(const RECT& rect) { minimum_ = rect; }
  int IsVisible() const { return visible_; }
  int IsDirty() const { return dirty_; }
  int IsPaintLocked();
  int GetBufferMode() const { return bufferMode_; }
  void SetBufferMode(int mode) { bufferMode_ = mode; }
  void SetWindow(HWND host) { host_ = host; }
  HWND GetWindow() const { return host_; }
  void SetUncoveredArea(int flag) { uncovered_ = flag; }
  void SetKind(int kind) { kind_ = kind; }
  DeviceBitmap* GetBackingBitmap() const { return backing_; }

  // Geometry.
  void SetHorizontalRule(int distance, int mode) { hDistance_ = distance, hMode_ = mode; }
  void SetVerticalRule(int distance, int mode) { vDistance_ = distance, vMode_ = mode; }
  int GetHorizontalRule(int* mode) const {
    *mode = hMode_;
    return hDistance_;
  }
  int GetVerticalRule(int* mode) const {
    *mode = vMode_;
    return vDistance_;
  }
  void KeepRightDistance(int mode);
  void KeepBottomDistance(int mode);
  void SizeToChildren();
  void FitToWindow(HWND window);

  // Coordinates: rect is in this node's parent's coordinates.
  void ToRootCoordinates(RECT* out, const RECT& rect) const;
  void FromRootCoordinates(RECT* out, const RECT& rect) const;
  void ToPainterCoordinates(RECT* out, NodePainter* painter, const RECT& rect) const;

  // Drawing and invalidation.
  void Paint(CWnd* window);
  void Paint(HWND window);
  void DrawInto(HDC dc, const RECT& clip);
  void DrawToWindow(HWND window, HDC dc, const RECT& clip);
  // rect in this node's own coordinates, drawn at once.
  void RedrawNow(const RECT& rect);
  void Invalidate();
  void InvalidateArea(const RECT& rect);
  void UpdateHostWindow();
  void SetVisible(int visible);
  void SetDirty(int dirty);
  int AnyDirty() const;
  void Draw(NodePainter* painter);
  void RefreshBackingBitmap();
  void AddChildWindowId(uint32_t id);
  void ExcludeChildWindows(HDC dc);
  RectList* CoveredChildRects(NodePainter* painter);
  RectList* UncoveredRects(NodePainter* painter);
  int HasBufferedAncestor();
  void Trace();

protected:
  int visible_ = 1;
  int transparent_ = 1;
  int bufferMode_ = 0;
  ItemArray* children_ = nullptr;
  ViewNode* parent_ = nullptr;
  uint32_t childCounter_ = 0;
  uint32_t number_ = 0;
  DeviceBitmap* backing_ = nullptr;
  int dirty_ = 1;
  int paintLock_ = 0;
  RECT minimum_;
  int hDistance_ = 0;
  int hMode_ = 0;
  int vDistance_ = 0;
  int vMode_ = 0;
  HWND host_ = nullptr;
  ChildWindowIdList* windowIds_ = nullptr;
  int uncovered_ = 0;
  int kind_ = 0;
  RECT rect_;

private:
  friend class ViewNodeEntry;
  ViewNodeEntry* EntryAt(uint16_t index) const;
  void AncestorOffset(const ViewNode* stop, int* dx, int* dy) const;
};

// The top-left corner of the main window's outer rectangle in window's client
// coordinates, minus p (where a backdrop's tiles start).
void MainWindowOffsetIn(POINT* out, HWND window, POINT p);
