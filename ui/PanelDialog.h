#pragma once
// A dialog whose body is a DialogPanel: the panel of template `value` fills
// the dialog's client area, is the dialog's attached body (its ends end the
// dialog, its text message is forwarded), and the dialog keeps two action
// switches that its subclasses read when RefreshActions brings the controls
// up to date.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "kit/DialogPanel.h"
#include "ui/BaseDialog.h"

class PanelDialog : public BaseDialog {
  DECLARE_DYNAMIC(PanelDialog)
 public:
  // templateId: the dialog's; value: the panel's template (0xFFFF none);
  // flag: the first action switch's start.
  PanelDialog(UINT templateId, uint16_t value, int flag, CWnd* parent = nullptr);
  ~PanelDialog() override;

  DialogPanel* GetPanel() const { return panel_.get(); }
  void SetAction(int index, int on);
  int GetAction(int index) const { return index >= 0 && index < 2 ? actions_[index] : 0; }
  // Applies the action switches to the controls; the base does nothing.
  virtual void RefreshActions();
  // The body; the base makes a DialogPanel of the value's template.
  virtual DialogPanel* CreatePanel();

  BOOL OnInitDialog() override;

 protected:
  afx_msg LRESULT OnPanelText(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  uint16_t value_;
  int actions_[2];
  std::unique_ptr<DialogPanel> panel_;
};
