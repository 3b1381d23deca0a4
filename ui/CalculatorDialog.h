#pragma once
// The calculator: a modeless dialog (template 8001) made for a command
// module and the module whose texts it shows. Its keys and display come
// with the calculator's own issue; here it is the dialog its command opens.
//
// Win32 only.
#include <windows.h>

#include "ui/BaseDialog.h"

class CCmdTarget;

class CalculatorDialog : public BaseDialog {
  DECLARE_DYNAMIC(CalculatorDialog)
 public:
  CalculatorDialog(CCmdTarget* owner, HINSTANCE textModule);
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  CCmdTarget* Owner() const { return owner_; }
  HINSTANCE TextModule() const { return textModule_; }

 private:
  CCmdTarget* owner_;
  HINSTANCE textModule_;
};
