#pragma once
// Win32 only. The picture at the left of an interview page: one bitmap of
// the resource library, shown whole in a child window of its size. The
// page controller picks it from the page's picture code, or by the page's
// mode when the page names none.
#include <windows.h>

#include <cstdint>

#include "kit/PanelWindow.h"
#include "render/BitmapCache.h"
#include "render/nodes/PictureElement.h"

enum : uint16_t {
  kPagePictureStyles = 1508,
  kPagePictureQuestions = 231,  // pages of mode 1 that name no picture
  kPagePictureForms = 232,      // pages of mode 2 that name no picture
};

class PagePicture : public PanelWindow {
  DECLARE_DYNAMIC(PagePicture)
 public:
  enum : DWORD { kStyle = WS_CHILD | WS_VISIBLE };
  enum : UINT { kId = 0xFFFF };
  explicit PagePicture(const BitmapKey& key);
  ~PagePicture() override;

  // The bitmap's size; FALSE when it cannot be read.
  BOOL ReadSize(SIZE* size) const;
  // A child of parent with its top-left at the point and the bitmap's size;
  // FALSE when the window cannot be made.
  BOOL CreatePicture(CWnd* parent, POINT at);
  const BitmapKey& GetKey() const { return picture_.GetKey(); }

  // The bitmap of a page's picture code; 0 for a code without a picture.
  static uint16_t BitmapForCode(uint32_t code);

 private:
  PictureElement picture_;
};
