#include "app/OnlyFirstOpens.h"

#include <windows.h>

#include "app/ShellIds.h"
#include "framework/AfxString.h"
#include "framework/App.h"
#include "ui/MessageBox.h"

int ConfirmOnlyFirstOpens(const char* firstPath, CWnd* owner) {
  CString text;
  AfxFormatString1(text, IDS_ONLY_FIRST_OPENS, firstPath);
  MessageBoxDialog box(text, MB_OKCANCEL | MB_ICONINFORMATION);
  return box.Run(owner) == IDOK ? 1 : 0;
}
