#pragma once
// A modeless window that shows how long work goes on: a text, a progress bar
// and a picture, and, when it may be cancelled, a Cancel button. The busy
// window, the progress windows and the wait dialog stand on it.
//
// The template supplies the controls by id: 1000 the text (a static), 1001
// the progress bar (msctls_progress32), 1002 the picture (a static with
// SS_BITMAP), IDCANCEL the Cancel button; any of them may be missing.
//
// The worker opens it (Open, with the caller's holder), changes text,
// progress and picture as it goes, calls Pump between steps so that the
// window repaints and Cancel can be pressed, and asks IsCancelled. A cancel
// ends the window with its code; Close ends it with the normal code. The
// object deletes itself when its window goes (modeless holder protocol).
#include <windows.h>

#include <cstdint>

#include "ui/BaseDialog.h"

enum : uint32_t { kStatusCancelable = 1 };

enum : int {
  kIdcStatusText = 1000,
  kIdcStatusProgress = 1001,
  kIdcStatusPicture = 1002,
};

class StatusDialog : public BaseDialog {
  DECLARE_DYNAMIC(StatusDialog)
 public:
  // textId 0xFFFF: the template's text. endCode: the code of a normal end;
  // cancelCode: the code of a cancel.
  StatusDialog(UINT templateId, uint32_t textId, uint32_t flags, CWnd* parent, int endCode = IDOK,
               int cancelCode = IDCANCEL);
  ~StatusDialog() override;

  // Creates and shows it modeless through the holder (BaseDialog::CreateModeless).
  BOOL Open(BaseDialog** holder, CWnd* parent);
  void SetText(const char* text);
  void SetTextId(uint32_t textId);
  // The bar's range, and its bar and background colours (CLR_DEFAULT: the system's).
  void SetRange(int range, COLORREF bar = CLR_DEFAULT, COLORREF back = CLR_DEFAULT);
  void SetPosition(int position);
  // n of d done (the bar's range d, its position n).
  void SetProgress(int n, int d);
  // Any control's text by id.
  void SetItemText(const char* text, int id);
  // Shows or hides the Cancel button and lets Esc and Cancel end the window
  // or not (the cancelable flag follows).
  void EnableCancel(int enable);
  // A bitmap of the current resource module; the previous one is freed.
  void ShowPicture(uint16_t bitmapId);
  // Dispatches the waiting messages; false once the window has gone (ended
  // or cancelled).
  bool Pump();

  bool IsCancelled() const { return cancelled_; }
  bool IsCancelable() const { return (flags_ & kStatusCancelable) != 0; }
  // The code the window ended with (0 while open). Holders read it through
  // the end callback, since the object is gone afterwards.
  int EndCode() const { return endCode_; }
  // Called with the end code just before the window goes.
  void SetEndCallback(void (*callback)(void* context, int code), void* context) {
    callback_ = callback;
    callbackContext_ = context;
  }
  // Ends the window with the normal code, or with the code given.
  void End();
  void End(int code);
  void Close() override;
  int AllowClose() override { return IsCancelable() ? 1 : 0; }

  // Live StatusDialog objects (for leak checks).
  static int LiveCount();

  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void Finish(int code);

  uint32_t textId_;
  uint32_t flags_;
  int normalCode_, cancelCode_;
  int endCode_ = 0;
  bool cancelled_ = false;
  HBITMAP picture_ = nullptr;
  void (*callback_)(void*, int) = nullptr;
  void* callbackContext_ = nullptr;
};
