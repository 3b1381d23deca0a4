#pragma once
// Win32 only. Small composed controls of the panels:
// - ControlWindow: a child window with a caption drawn in its own style
//   (alignment, font, colour), optionally on an opaque band, which may adopt
//   one child window;
// - FrameControl: a ControlWindow that keeps its child at its inner rectangle,
//   inside a border (3 pixels unless told);
// - TextControl: a plain text element (its text lives in its TextStyle);
// - PanelEdit: the screens' field edit window: an edit control that tells
//   its command window of changes (the command WM_COMMAND(context id,
//   EN_CHANGE), lParam 0).
#include <windows.h>

#include <cstdint>

#include "framework/Controls.h"
#include "kit/ElementWindow.h"
#include "render/TextStyle.h"

class ControlWindow : public CWnd {
  DECLARE_DYNAMIC(ControlWindow)
 public:
  enum : int { kOpaqueBand = 1 };
  explicit ControlWindow(CWnd* owner = nullptr, int option = 0) : owner_(owner), option_(option) {}
  ~ControlWindow() override;

  virtual BOOL Create(CWnd* parent, DWORD style, const RECT& rect, UINT id, const char* text);
  // align: 0 left, 1 right, 2 centre; font (null: the GUI font, not owned);
  // colour of the text; value: the band's colour with kOpaqueBand; flags:
  // DrawText flags added.
  void Setup(int align, HFONT font, COLORREF colour, COLORREF value, UINT flags);
  // The child the control holds (not owned); it is placed by Layout.
  void AdoptChild(CWnd* child);
  CWnd* GetChild() const { return child_; }
  CWnd* GetOwner() const { return owner_; }
  virtual void Layout();

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 protected:
  CWnd* owner_;
  int option_;
  CWnd* child_ = nullptr;
  int align_ = 0;
  HFONT font_ = nullptr;
  COLORREF colour_ = RGB(0, 0, 0), band_ = RGB(255, 255, 255);
  UINT flags_ = 0;
};

class FrameControl : public ControlWindow {
  DECLARE_DYNAMIC(FrameControl)
 public:
  FrameControl(CWnd* owner = nullptr, int option = 0, int border = 3)
      : ControlWindow(owner, option), border_(border) {}
  void SetChild(CWnd* child) { AdoptChild(child); }
  CRect InnerRect() const;
  void Layout() override;

 private:
  int border_;
};

class TextControl : public ElementWindow {
  DECLARE_DYNAMIC(TextControl)
 public:
  TextControl() = default;
  // A child window showing text (the style holds it); nonzero on success.
  BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetText(const char* text);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

class PanelEdit : public CEdit {
  DECLARE_DYNAMIC(PanelEdit)
 public:
  PanelEdit(uint16_t contextId = 0xFFFF, CWnd* commandWindow = nullptr)
      : contextId_(contextId), commandWindow_(commandWindow) {}
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  uint16_t contextId_;
  CWnd* commandWindow_;
};
