#pragma once
// Win32 only. One document view of the retrieval engine on a session's
// collection, drawn in a host window: its place as a reference and back,
// stepping between items and hits, zoom, scrolling, input, the clipboard and
// what lies under a point.
#include <windows.h>

#include <cstdint>

#include <vector>

#include "reference/ReferenceItem.h"
#include "render/ResourceString.h"

class RetrievalSession;
class RetrievalView;

enum : uint16_t { kStringLocationMarker = 25652 };
enum : LONG { kZoomMin = 50, kZoomMax = 200 };

// What a followed link leads to.
class ResultEntry : public RootObject {
public:
  enum : int32_t { kReference = 0, kPopupReference = 1, kText = 2, kNothing = 3 };
  ~ResultEntry() override { delete reference; }
  // From the engine's 40-byte link block: 10250 for a text link without
  // text or an unknown target, 3 without memory.
  virtual StatusCode Fill(RetrievalSession* session, HWND host, const void* linkBlock);

  int32_t kind = kNothing;
  ReferenceItem* reference = nullptr;
  RECT rect = {0, 0, 0, 0};
  ResourceString text;
};

class RetrievalView {
public:
  // Opens at once; *status holds the result.
  RetrievalView(StatusCode* status, RetrievalSession* session, HWND host);
  virtual ~RetrievalView();
  RetrievalView(const RetrievalView&) = delete;
  RetrievalView& operator=(const RetrievalView&) = delete;
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  StatusCode Open();

  virtual StatusCode GetCurrentReference(ReferenceItem& reference);
  virtual StatusCode StepItem(ReferenceItem& reference, int backward);
  virtual LONG GetZoom();
  virtual SIZE GetExtent(const RECT* rect);
  virtual SIZE GetScrollRange();
  virtual POINT GetScrollPosition();
  virtual int FollowLinkAt(POINT point, ResultEntry& receiver);
  // The rectangles of the hits the engine reports visible, appended.
  virtual void GetHitRects(std::vector<RECT>& rects);
  virtual int IsOverLink(POINT point);
  virtual int IsOverText(POINT point);
  virtual int HasSelection();
  virtual int HasContent();
  virtual int CanStepItem(int backward);
  virtual int CanStepHit(int flag);
  virtual StatusCode SetZoom(LONG percent);
  virtual StatusCode SetViewValue(LONG value);
  virtual StatusCode SetPalette(HGDIOBJ object, LONG value);
  virtual StatusCode GoToReference(const ReferenceItem& reference, int reload);
  virtual StatusCode SetFont(const char* style, const LOGFONTA& font, const BYTE* rgb);
  virtual StatusCode LoadHits();
  virtual StatusCode NextHit(int backward);
  virtual StatusCode CopySelection();
  virtual void DoubleClick(POINT point);
  virtual void ButtonDown(POINT point);
  virtual void MouseDrag(POINT point);
  virtual int OnKey(UINT key, int flag);
  virtual StatusCode SetRect(const RECT& rect);
  virtual StatusCode Paint(HDC dc, const RECT& rect);
  virtual StatusCode ScrollInRange(LONG* position, LONG* delta, LONG* top, LONG* bottom, int code, LONG thumb);
  virtual StatusCode Scroll(LONG* position, LONG* delta, int code, LONG thumb);
  virtual StatusCode SetViewFlag(int flag);
  virtual StatusCode DrawToDC(HDC dc, const RECT& rect, RECT* rest);

  void ClearHits();
  LONG GetHandle() const { return view_; }
  LONG GetHitCount() const { return hitCount_; }
  LONG GetCurrentHit() const { return currentHit_; }
  RetrievalSession* GetSession() const { return session_; }

  // The name between the quotes after the marker of a location text.
  static void LocationName(const char* text, const char* marker, TextString& name);

private:
  RetrievalSession* session_;
  HWND host_;
  LONG view_ = 0;
  LONG hitCount_ = 0;
  LONG currentHit_ = -1;
};
