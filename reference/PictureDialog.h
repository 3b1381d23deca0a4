#pragma once
// Win32 only. The modal window that shows a picture named by a link, next
// to the link (template 25700). The picture itself is drawn by a picture
// panel the program registers through PicturePanelHost; a character the
// panel takes moves the focus to Close. One message-filter hook serves the
// picture window that is open.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "foundation/TextString.h"
#include "ui/BaseDialog.h"

enum : uint16_t {
  kDialogPicture = 25700,
  kStringPictureClose = 25812,
  kBitmapPictureClose = 25710,   // Close's faces
  kStyleLibraryButtons = 25854,  // their style table
};

class ButtonElement;

// The picture panel as the picture window uses it.
class PicturePanelHost {
 public:
  virtual ~PicturePanelHost() = default;
  // A child of parent at (x, y), sized by the panel; nonzero on success.
  virtual BOOL Create(CWnd* parent, int x, int y, DWORD style, UINT id) = 0;
  virtual HWND Handle() const = 0;
  // Loads and shows the picture file.
  virtual StatusCode Load(const char* fileName) = 0;
  // 1 when the panel takes the key.
  virtual int OnKey(UINT key) = 0;
};
// Makes a picture panel; null when none can be made.
typedef PicturePanelHost* (*PicturePanelMaker)();
void SetPicturePanelMaker(PicturePanelMaker maker);
PicturePanelMaker GetPicturePanelMaker();

class PictureDialog : public BaseDialog {
 public:
  PictureDialog(UINT templateId, CWnd* parent, const char* fileName, const char* caption, int anchorLeft,
                int anchorTop, int anchorRight, int anchorBottom);
  ~PictureDialog() override;

  BOOL OnInitDialog() override;
  // Where a window of that size opens next to the anchor, in the work area
  // and above the parent's bottom edge when it can.
  static POINT PlaceNearAnchor(const RECT& anchor, SIZE size, const RECT& workArea, const RECT& parentRect);
  PicturePanelHost* GetPanel() const { return panel_; }
  HWND GetCloseButton() const;
  static PictureDialog* Served();
  // Runs the window for a link's picture (the link on the screen).
  static int Show(CWnd* frame, const char* name, const RECT& link);

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  static LRESULT CALLBACK FilterHook(int code, WPARAM wParam, LPARAM lParam);
  void RemoveHook();

  TextString fileName_;
  TextString caption_;
  RECT anchor_;
  int marginX_ = 7, marginY_ = 7;
  PicturePanelHost* panel_ = nullptr;
  std::unique_ptr<ButtonElement> close_;
  PictureDialog* previous_ = nullptr;
  bool hooked_ = false;
};
