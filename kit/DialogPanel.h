#pragma once
// Win32 only. A template panel that is the body of a dialog: it takes extra
// items, keeps a 16-bit panel word and the text of its message line (WM_USER
// + 115 with the text in lParam), knows the window to focus, and ends its
// dialog with a result code. Run alone, RunModal shows it as a modal popup
// of its own (under the test hook: answered as a dialog of its template id).
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TextString.h"
#include "kit/TemplatePanel.h"

enum : UINT { kMsgPanelText = WM_USER + 115 };

class DialogPanel : public TemplatePanel {
  DECLARE_DYNAMIC(DialogPanel)
 public:
  DialogPanel(CWnd* parent, uint32_t titleId, uint16_t templateId, HFONT font = nullptr)
      : TemplatePanel(parent, titleId, templateId, font, 0, 0) {}

  // Makes the item now (or with the panel when it has no window yet); owned:
  // the panel keeps the record. 1, or 0 when the item could not be made.
  int AddItem(TemplateItem* item, int owned);
  uint16_t GetPanelWord() const { return word_; }
  void SetPanelWord(uint16_t word) { word_ = word; }
  const char* GetPanelText() const { return text_.Text(); }
  void SetFocusWindow(HWND window) { focus_ = window; }
  HWND GetFocusWindow() const { return focus_; }

  // Ends the dialog the panel is in (the owning dialog when it has one, else
  // its own modal run) with the code.
  void EndPanel(int code);
  // Shows the panel as a modal popup over parent; 1 when it ended with IDOK.
  int RunModal(CWnd* parent);
  int GetEndCode() const { return endCode_; }

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg LRESULT OnPanelText(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<std::unique_ptr<TemplateItem>> owned_;
  std::vector<TemplateItem*> pending_;
  uint16_t word_ = 0;
  TextString text_;
  HWND focus_ = nullptr;
  int endCode_ = 0;
  bool running_ = false;
};
