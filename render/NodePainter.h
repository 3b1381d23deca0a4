#pragma once
// Win32 only. Painters: the drawing target ViewNode::Draw hands down the
// tree, with a node and a clip rectangle in that node's surface coordinates
// (the window client for a WindowPainter, the node's own for the off-screen
// painters). WindowPainter draws into a window's DC, BitmapPainter into a
// screen-compatible backing bitmap through its MemoryDC, DibPainter into a
// DibBitmap's pixels. Every pair is trimmed with FitRectPair against the clip
// first; a pair that trims to nothing is drawn as a success.
#include <windows.h>

#include <cstdint>

#include "framework/Gdi.h"
#include "render/RectOps.h"

class BitmapKey;
class DeviceBitmap;
class DibBitmap;
class MemoryDC;
class Sprite;
class ViewNode;

class NodePainter {
public:
  explicit NodePainter(ViewNode* node);
  virtual ~NodePainter() = default;
  NodePainter(const NodePainter&) = delete;
  NodePainter& operator=(const NodePainter&) = delete;

  virtual int IsOffscreen() const { return 0; }
  // One piece of a tile: 1 on success.
  virtual int DrawTile(const RECT& dest, const RECT& source, const RECT& clip,
                       DeviceBitmap* bitmap) = 0;
  virtual int DrawDib(const RECT& dest, const RECT& source, DibBitmap* dib) = 0;
  virtual int BlitFrom(const RECT& dest, const RECT& source, MemoryDC* memory) = 0;
  virtual void FillRect(const RECT& rect, COLORREF colour, const RectList* mask) = 0;
  virtual void DrawSprite(const RECT& rect, Sprite* sprite) = 0;
  // 0, or 10250 when the target failed.
  virtual StatusCode CopyTo(NodePainter* target);
  virtual HDC GetDC() { return nullptr; }
  virtual void GetSurfaceSize(SIZE* size) = 0;
  virtual int DrawBitmap(const RECT& dest, const RECT& source, const BitmapKey& key) = 0;
  virtual int DrawBitmapTransparent(const RECT& dest, const RECT& source, const BitmapKey& key,
                                    COLORREF keyColour) = 0;
  virtual void DrawText(const RECT& rect, const char* text, HFONT font, UINT format,
                        COLORREF textColour, COLORREF background, int backgroundMode) = 0;
  virtual void ExcludeRects(const RectList&) {}
  virtual void SetClipRect(const RECT&) {}

  // Copies of tile (a cell of key's bitmap) on a grid whose tile (0, 0) lies
  // at origin, over dest within the clip and inside mask's rectangles when a
  // mask is given: 0, or 10250 when the bitmap cannot be had.
  StatusCode TileBitmap(const RECT& dest, const RECT& tile, const BitmapKey& key,
                        const RectList* mask, POINT origin);
  void SetClip(const RECT& clip) { clip_ = clip; }
  const RECT& GetClip() const { return clip_; }
  ViewNode* GetNode() const { return node_; }

protected:
  ViewNode* node_;
  RECT clip_;
};

class GdiPainter : public NodePainter {
public:
  explicit GdiPainter(ViewNode* node) : NodePainter(node) {}
  int DrawTile(const RECT& dest, const RECT& source, const RECT& clip, DeviceBitmap* bitmap) override;
  int DrawDib(const RECT& dest, const RECT& source, DibBitmap* dib) override;
  int BlitFrom(const RECT& dest, const RECT& source, MemoryDC* memory) override;
  void FillRect(const RECT& rect, COLORREF colour, const RectList* mask) override;
  void DrawSprite(const RECT& rect, Sprite* sprite) override;
  void GetSurfaceSize(SIZE* size) override;
  int DrawBitmap(const RECT& dest, const RECT& source, const BitmapKey& key) override;
  int DrawBitmapTransparent(const RECT& dest, const RECT& source, const BitmapKey& key,
                            COLORREF keyColour) override;
  void DrawText(const RECT& rect, const char* text, HFONT font, UINT format, COLORREF textColour,
                COLORREF background, int backgroundMode) override;
  void ExcludeRects(const RectList& rects) override;
  void SetClipRect(const RECT& rect) override;
  // 10250 without a DC.
  StatusCode CheckSurface() { return GetDC() != nullptr ? 0 : 10250; }
};

class WindowPainter : public GdiPainter {
public:
  WindowPainter(ViewNode* node, HDC dc) : GdiPainter(node), dc_(dc) {}
  HDC GetDC() override { return dc_; }

private:
  HDC dc_;
};

class BitmapPainter : public GdiPainter {
public:
  // A MemoryDC on bitmap (the node keeps the bitmap); none when it cannot be prepared.
  BitmapPainter(ViewNode* node, CBitmap* bitmap);
  ~BitmapPainter() override;
  int IsOffscreen() const override { return 1; }
  HDC GetDC() override;
  StatusCode CopyTo(NodePainter* target) override;
  int DrawBitmapTransparent(const RECT& dest, const RECT& source, const BitmapKey& key,
                            COLORREF keyColour) override;

private:
  MemoryDC* memory_ = nullptr;
};

class DibPainter : public NodePainter {
public:
  DibPainter(ViewNode* node, DibBitmap* dib) : NodePainter(node), dib_(dib) {}
  int IsOffscreen() const override { return 1; }
  int DrawTile(const RECT& dest, const RECT& source, const RECT& clip, DeviceBitmap* bitmap) override;
  int DrawDib(const RECT& dest, const RECT& source, DibBitmap* dib) override;
  int BlitFrom(const RECT&, const RECT&, MemoryDC*) override { return 1; }
  void FillRect(const RECT& rect, COLORREF colour, const RectList* mask) override;
  void DrawSprite(const RECT& rect, Sprite* sprite) override;
  StatusCode CopyTo(NodePainter* target) override;
  void GetSurfaceSize(SIZE* size) override;
  int DrawBitmap(const RECT& dest, const RECT& source, const BitmapKey& key) override;
  int DrawBitmapTransparent(const RECT& dest, const RECT& source, const BitmapKey& key,
                            COLORREF keyColour) override;
  void DrawText(const RECT& rect, const char* text, HFONT font, UINT format, COLORREF textColour,
                COLORREF background, int backgroundMode) override;
  DibBitmap* GetDib() const { return dib_; }

private:
  DibBitmap* dib_;
};

// A memory DC on a bitmap, with the program palette selected and realised;
// differs from the framework's CMemoryDC, which copies itself out at its end.
class MemoryDC : public CDC {
public:
  // On a bitmap the caller keeps.
  explicit MemoryDC(CBitmap* bitmap);
  // On a new screen-compatible bitmap of that size, owned.
  MemoryDC(int width, int height);
  ~MemoryDC() override;

  int IsReady() const { return m_hDC != nullptr; }
  // BitBlt SRCCOPY after cutting the first rectangle of the pair to the
  // size of the second; 0 without a bitmap.
  int CopyFromDC(HDC source, const RECT& sourceRect, const RECT& destRect);
  int CopyToDC(HDC dest, const RECT& destRect, const RECT& sourceRect);
  void GetSize(SIZE* size) const;
  CBitmap* GetBitmap() const { return bitmap_; }

private:
  int Prepare();

  CBitmap* bitmap_ = nullptr;
  bool ownsBitmap_ = false;
  HGDIOBJ previousBitmap_ = nullptr;
  HPALETTE previousPalette_ = nullptr;
};
