#pragma once
// The application's own command modules, registered by the application in
// this order after its navigation module: the calculator command, the flag
// module and the screen commands (the service module is the service
// folder's); and the sound picture shown with a sound.
//
// Win32 only.
#include <windows.h>

#include <cstdint>

#include "app/NamedCommandTarget.h"
#include "app/TimedBitmapDialog.h"
#include "foundation/Status.h"

class BaseDialog;

// Opens the calculator; a second command brings the open one to the front.
// The holder is cleared by the dialog when it goes.
class CalculatorCommand : public NamedCommandTarget {
 public:
  CalculatorCommand();
  ~CalculatorCommand() override;
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  // 0; 3 without memory; 25012 when the dialog cannot be made.
  StatusCode OpenCalculator();
  int IsCalculatorOpen() const { return calculator_ != nullptr ? 1 : 0; }
  BaseDialog* Calculator() const { return calculator_; }

  afx_msg void OnOpenCalculator();
  DECLARE_MESSAGE_MAP()

 private:
  BaseDialog* calculator_ = nullptr;
};

// A 16-bit value of the application (0 at registration) that a command
// toggles and a command-UI shows checked.
class AppFlagModule : public NamedCommandTarget {
 public:
  explicit AppFlagModule(uint16_t value);
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }
  uint16_t Value() const { return value_; }

  afx_msg void OnToggle();
  afx_msg void OnUpdateToggle(CCmdUI* cmdUI);
  DECLARE_MESSAGE_MAP()

 private:
  uint16_t value_;
};

// Go-to-screen commands of the current return, only while its form
// library has flag bit 1. What they ask of the return (the library flag,
// the form work engine's check and name tests) and the go-to-screen itself
// are overridable; this level has no current return, so they do nothing and
// are disabled.
class AppScreenCommands : public NamedCommandTarget {
 public:
  AppScreenCommands();
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  afx_msg void GoToScreen10538();
  afx_msg void GoToScreen10525();
  afx_msg void GoToScreen10529();
  afx_msg void EnableScreen10538(CCmdUI* cmdUI);
  afx_msg void EnableScreen10525(CCmdUI* cmdUI);
  afx_msg void EnableScreen10529(CCmdUI* cmdUI);
  DECLARE_MESSAGE_MAP()

 protected:
  virtual int LibraryHasFlag1() { return 0; }
  // The form work engine's check of the active return (its check object answers non-zero).
  virtual int CheckPasses() { return 0; }
  // The engine's name test of the current library name (which 0) or of the
  // settings component's name (which 1).
  virtual int NameTestAccepts(int which) { (void)which; return 0; }
  virtual void GoToScreen(uint16_t code) { (void)code; }
  // Text 435 of the resource library in the program's message box.
  virtual void ShowCheckRefusal();
};

// A picture shown for a while with the program's sound 30002.
class SoundPictureSpec : public TimedBitmapRequest {
 public:
  SoundPictureSpec(uint16_t bitmapId, uint32_t displayTime, int useDib, uint16_t templateId,
                   const char* text = nullptr);
  TimedBitmapDialog* MakeDialog(StatusCode* status) override;
  const CString& Text() const { return text_; }

 private:
  CString text_;
};

class SoundPictureDialog : public TimedBitmapDialog {
 public:
  SoundPictureDialog(uint16_t bitmapId, uint32_t displayTime, int useDib, uint16_t templateId, const char* text);
  ~SoundPictureDialog() override;
  BOOL OnInitDialog() override;
  int IsPlaying() const { return sound_ != nullptr ? 1 : 0; }

 private:
  CString text_;
  HGLOBAL sound_ = nullptr;
};
