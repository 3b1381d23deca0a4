#pragma once
// Win32 only. A picture of a workspace screen: one bitmap of the workspace's
// resource library shown whole in a child window of the bitmap's size.
#include <windows.h>

#include "kit/PanelWindow.h"
#include "render/BitmapCache.h"
#include "render/nodes/PictureElement.h"

class ScreenPicture : public PanelWindow {
  DECLARE_DYNAMIC(ScreenPicture)
 public:
  // The screens' pictures name their frame pieces' table 5650.
  enum : uint16_t { kStyleTable = 5650 };
  explicit ScreenPicture(const BitmapKey& key);
  ~ScreenPicture() override;

  // The bitmap's size; FALSE when it cannot be read.
  BOOL ReadSize(SIZE* size) const;
  // A child of parent over the rectangle (the picture's size); FALSE when
  // the window cannot be made.
  BOOL CreatePicture(CWnd* parent, const RECT& r, UINT id);
  const BitmapKey& GetKey() const { return picture_.GetKey(); }

 private:
  PictureElement picture_;
};
