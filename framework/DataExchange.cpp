#include "framework/DataExchange.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "framework/App.h"
#include "framework/TestHook.h"
#include "framework/Wnd.h"

const char kDdvMaxCharsText[] = "Enter no more than %1 characters.";
const char kDdvMinMaxIntText[] = "Enter an integer between %1 and %2.";
const char kDdxIntegerText[] = "Enter an integer.";

namespace {

void Refuse(CDataExchange* pDX, const CString& text) {
  AfxMessageBox(text, MB_ICONEXCLAMATION);
  pDX->Fail();
}

CString Format(const char* pattern, const std::string& a, const std::string& b = std::string()) {
  const char* inserts[2] = {a.c_str(), b.c_str()};
  CString out;
  AfxFormatStrings(out, pattern, inserts, 2);
  return out;
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    const int n = ::GetWindowTextLengthA(h);
    std::string text(static_cast<size_t>(n) + 1, '\0');
    ::GetWindowTextA(h, &text[0], n + 1);
    text.resize(static_cast<size_t>(n));
    value = text.c_str();
  } else {
    ::SetWindowTextA(h, value);
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    char text[64] = {0};
    ::GetWindowTextA(h, text, sizeof text);
    const char* p = text;
    while (*p == ' ') ++p;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    while (end && *end == ' ') ++end;
    if (end == p || !end || *end || errno == ERANGE || v < INT_MIN || v > INT_MAX) {
      Refuse(pDX, kDdxIntegerText);
      return;
    }
    value = static_cast<int>(v);
  } else {
    ::SetWindowTextA(h, std::to_string(value).c_str());
  }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) value = static_cast<int>(::SendMessageA(h, BM_GETCHECK, 0, 0));
  else ::SendMessageA(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (rControl.GetSafeHwnd() != nullptr) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (h) rControl.SubclassWindow(h);
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  if (pDX->m_bSaveAndValidate) {
    if (value.GetLength() > nChars) Refuse(pDX, Format(kDdvMaxCharsText, std::to_string(nChars)));
  } else if (pDX->m_hWndLastControl) {
    ::SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
  }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  if (!pDX->m_bSaveAndValidate || pDX->m_bFailed) return;
  if (value < minVal || value > maxVal)
    Refuse(pDX, Format(kDdvMinMaxIntText, std::to_string(minVal), std::to_string(maxVal)));
}
