#pragma once
// Win32 only. Two text windows of the library windows: the header text
// window that draws white text with a drop shadow on a coloured band, and
// the main text window that marks link styles and search hits.
#include <windows.h>

#include <cstdint>

#include "reference/LibraryTextWindow.h"

enum : uint16_t {
  kStringFirstLinkStyle = 25920,  // 25920..25930: style names of the collections' links
  kStringLastLinkStyle = 25930,
  kStringBandColour = 25970,      // "r g b"
  kStringShadowColour = 25971,
  kStringThirdColour = 25972,
  kStringSecondColour = 25973,
};
enum : StatusCode { kStatusNoDrawingContext = 149 };

// A palette-relative colour from "red green blue"; the fallback when the
// text does not hold three numbers from 0 to 255.
COLORREF ColourFromTriple(const char* text, COLORREF fallback);
// The string-table colour on displays of at least 256 colours, else the fallback.
COLORREF DisplayColour(uint16_t stringId, COLORREF fallback);

class LibraryShadowTextWindow : public LibraryTextWindow {
public:
  LibraryShadowTextWindow(uint32_t contextMenuId, CWnd* menuOwner, uint16_t cursorId, int selection);
  ~LibraryShadowTextWindow() override;

  // Renders the view's text: 149 without a drawing context, 3 without
  // memory, 10250 without a view.
  StatusCode Render();
  // The rendered image at the client's origin, the band colour elsewhere.
  void DrawTo(HDC dc, const RECT& client, const RECT& area);
  void DropRendered();

  HBITMAP GetRendered() const { return image_; }
  SIZE GetRenderedSize() const { return size_; }
  int GetRenderCount() const { return renders_; }
  COLORREF GetBandColour() const { return band_; }
  COLORREF GetShadowColour() const { return shadow_; }
  void SetColours(COLORREF band, COLORREF shadow) { band_ = band; shadow_ = shadow; }

  StatusCode GoToReference(const ReferenceItem& reference, int redraw);

protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

private:
  SIZE Extent();

  COLORREF band_;
  COLORREF shadow_;
  HBITMAP image_ = nullptr;
  HBITMAP mask_ = nullptr;
  SIZE size_ = {0, 0};
  int renders_ = 0;
};

class LibraryMarkedTextWindow : public LibraryTextWindow {
public:
  LibraryMarkedTextWindow(uint32_t contextMenuId, CWnd* menuOwner, uint16_t cursorId, int selection);
  ~LibraryMarkedTextWindow() override;

  void SetMarkFlag(int flag, int redraw);
  int GetMarkFlag() const { return mark_; }
  // The hit markers over what the view painted, while the mark flag is set.
  void DrawMarks(HDC dc);

protected:
  void PrepareView() override;
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

private:
  int mark_ = 1;
  HBRUSH red_;  // light, so that red link text stays readable on a hit
};
