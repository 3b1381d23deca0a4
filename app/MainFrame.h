#pragma once
// The program's main window: the MDI frame with its toolbar and status
// line; it records the id of the document menu it offers children.
//
// Win32 only.
#include "app/MdiFrameBase.h"

class MainFrame : public MdiFrameBase {
  DECLARE_DYNAMIC(MainFrame)
 public:
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  void SetDocumentMenuId(uint16_t id) { documentMenuId_ = id; }
  uint16_t DocumentMenuId() const { return documentMenuId_; }

 private:
  uint16_t documentMenuId_ = 0xFFFF;
};
