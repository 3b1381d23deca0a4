#pragma once
// Win32 only. The program's "Help for this line" command (11205, Help
// menu): the element list on the current field of the active return, its
// pages from the catalog files of the program folder (read at the first
// use). Disabled without a current form copy.
#include <windows.h>

#include <memory>

#include "app/NamedCommandTarget.h"
#include "framework/Wnd.h"
#include "commands/ElementCatalog.h"

class CCmdUI;
class FormDocument;

enum : UINT { kCmdExplainLine = 11205 };

class ExplanationCommand : public NamedCommandTarget {
 public:
  ExplanationCommand();
  ~ExplanationCommand() override;
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  // The catalog, read from the program folder the first time.
  FileCatalog* Catalog();
  // The active document's return, or null.
  static FormDocument* ActiveReturn();

  afx_msg void OnExplainLine();
  afx_msg void OnUpdateExplainLine(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  std::unique_ptr<FileCatalog> catalog_;
};
