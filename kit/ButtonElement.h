#pragma once
// Win32 only. Bitmap buttons: an owner-drawn BUTTON whose face comes from a
// bitmap's style table (ElementWindow.h has the cell convention), its
// caption drawn through the element's TextStyle. Push elements keep the
// default flag the dialog manager gives with BM_SETSTYLE and answer
// WM_GETDLGCODE as push buttons do; check and radio elements keep their check
// state (owner-drawn buttons have none), answer BM_GETCHECK, BM_SETCHECK,
// BM_GETSTATE and WM_GETDLGCODE, and toggle (or clear their WS_GROUP run)
// on the click itself (button-up or Space), before the parent hears
// BN_CLICKED. So the system's dialog manager and code written for system
// buttons work unchanged.
#include <windows.h>

#include <cstdint>

#include "kit/ElementWindow.h"
#include "render/nodes/PictureElement.h"

class ButtonElement : public ElementWindow {
  DECLARE_DYNAMIC(ButtonElement)
 public:
  explicit ButtonElement(const BitmapKey& key, uint16_t faceCell = kCellFace);
  // A button whose face is the occurrence of the cell (one face of a strip).
  ButtonElement(const BitmapKey& key, uint16_t faceCell, const RECT& cell, int occurrence);
  // A button on a face node: the picture's bitmap gives the faces (of the
  // cell), and the button lies on the face node's parent.
  ButtonElement(PictureElement* faceNode, uint16_t faceCell);
  ~ButtonElement() override;

  // The style's button kind is replaced by BS_OWNERDRAW; WS_CHILD is added.
  // FALSE (no window) on failure.
  BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The face's size (cell occurrence 1), (0, 0) without one.
  SIZE FaceSize() const;
  void SetTipId(uint16_t tipId) { tipId_ = tipId; }
  uint16_t GetTipId() const { return tipId_; }
  const BitmapKey& GetKey() const { return key_; }
  // Another face cell (a step of an animation); redraws.
  void SetFaceCell(uint16_t cell);
  uint16_t GetFaceCell() const { return faceCell_; }
  int IsDefault() const { return default_; }
  // Which occurrence the face shows now (1-4).
  int FaceOccurrence(UINT itemState) const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 protected:
  virtual void DrawElement(HDC dc, const RECT& client, UINT itemState);
  virtual UINT DialogCode() const;
  // The face cell of the occurrence in the bitmap; false without one.
  bool FaceCell(int occurrence, RECT* cell) const;
  void DrawFace(HDC dc, const RECT& client, int occurrence);
  void DrawCaption(HDC dc, const RECT& rect, UINT itemState, int horizontal);

  BitmapKey key_;
  uint16_t faceCell_;
  RECT fixedCell_ = {0, 0, 0, 0};
  int fixedOccurrence_ = 0;
  uint16_t tipId_ = 0;
  int default_ = 0;
};

// Keeps a check state; the glyph cell 5617 is drawn left of the caption.
class CheckBoxElement : public ButtonElement {
  DECLARE_DYNAMIC(CheckBoxElement)
 public:
  explicit CheckBoxElement(const BitmapKey& key) : ButtonElement(key, kCellGlyph) {}
  int GetCheck() const { return check_; }
  void SetCheck(int check);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void DrawElement(HDC dc, const RECT& client, UINT itemState) override;
  UINT DialogCode() const override { return DLGC_BUTTON; }
  // Whether this button-up or key-up completes a click (BN_CLICKED follows).
  bool EndsClick(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void Clicked() { SetCheck(check_ ? 0 : 1); }
  int check_ = 0;
};

// A radio button: a click checks it and clears the others of its WS_GROUP run.
class RadioButtonElement : public CheckBoxElement {
  DECLARE_DYNAMIC(RadioButtonElement)
 public:
  explicit RadioButtonElement(const BitmapKey& key) : CheckBoxElement(key) {}

 protected:
  UINT DialogCode() const override { return DLGC_BUTTON | DLGC_RADIOBUTTON; }
  void Clicked() override;
};
