#pragma once
// Small window pieces of the shell. The centring frame paints the program's
// background and centres its child horizontally; the caption frame carries
// a button strip (ButtonStripPanel: a caption text and right-aligned bitmap
// buttons) above its child and keeps the caption equal to the child's
// title. Both are attached panels: the main frame's Window commands leave
// them in place while they are open.
//
// Win32 only.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "kit/ButtonElement.h"
#include "kit/HostPanel.h"
#include "render/BitmapCache.h"
#include "render/nodes/BackdropNode.h"
#include "render/nodes/TextElement.h"

// The argument of ButtonStripPanel::AddButton.
struct ButtonSpec {
  uint32_t commandId;
  BitmapKey key;
  uint32_t tipTextId;
};

class ButtonStripPanel : public PanelWindow {
  DECLARE_DYNAMIC(ButtonStripPanel)
 public:
  ButtonStripPanel();
  ~ButtonStripPanel() override;
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  // A bar (32767 x 33) under parent, aligned as id says (10240: the top);
  // 1 when made.
  int Create(CWnd* parent, UINT id);
  int SetText(const char* text, int redraw);
  const char* GetText() { return caption_.Style().GetText(); }
  // A button of the described bitmap (its cell 5611's size) at the right end,
  // the others moving left by its width and the gap: 1 when added.
  int AddButton(const ButtonSpec& shape);
  int GetButtonCount() const { return int(buttons_.size()); }
  ButtonElement* ButtonAt(int index) const { return buttons_[size_t(index)]; }
  TextElement& Caption() { return caption_; }

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

 private:
  void BuildCaption();

  BackdropNode background_;
  TextElement caption_;
  std::vector<ButtonElement*> buttons_;
  int gap_ = 4;
  SIZE margins_ = {10, 7};
};

// A panel that tells the main frame it is its attached panel while it exists.
class AttachedPanelWindow : public HostPanel {
  DECLARE_DYNAMIC(AttachedPanelWindow)
 public:
  explicit AttachedPanelWindow(uint32_t value) : HostPanel(value) {}

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class CentringFrame : public AttachedPanelWindow {
  DECLARE_DYNAMIC(CentringFrame)
 public:
  explicit CentringFrame(uint32_t value);
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

 private:
  BackdropNode backdrop_;
};

class CaptionFrame : public HostPanel {
  DECLARE_DYNAMIC(CaptionFrame)
 public:
  explicit CaptionFrame(uint32_t value) : HostPanel(value) {}
  ~CaptionFrame() override;
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  ButtonStripPanel* Panel() const { return panel_; }
  // The child's title as the strip's text.
  void UpdateCaption();

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnTitleChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  ButtonStripPanel* panel_ = nullptr;
};
