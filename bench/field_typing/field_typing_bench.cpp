// Typing into line 1a of the sample 1120 in the form view, beside a plain
// EDIT control of the same size and font: for each keystroke (digits, then
// Backspace) the time from sending WM_KEYDOWN/WM_CHAR/WM_KEYUP to the end of
// the editor's UpdateWindow; medians, p95s, the median ratio, and a Tab
// move's median. Ends with benchmark,metric,value lines.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/ResourceForms.h"
#include "fields/FieldCell.h"
#include "fields/FieldGrid.h"
#include "fields/FieldGridWindow.h"
#include "foundation/FilePath.h"
#include "framework/App.h"
#include "render/FontCodeList.h"
#include "render/PageEngine.h"
#include "render/ProgramFonts.h"
#include "tools/samples/SampleSource.h"

CWinApp theApp("taxdesk");

namespace {

double Now() {
  LARGE_INTEGER f, c;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Pump() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

// One keystroke to the editor, timed to the end of its repaint (ms).
double Stroke(HWND edit, UINT vk, char ch) {
  const double a = Now();
  ::SendMessageA(edit, WM_KEYDOWN, vk, 1);
  if (ch != 0) ::SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(ch), 1);
  ::SendMessageA(edit, WM_KEYUP, vk, 0xC0000001);
  ::UpdateWindow(edit);
  return (Now() - a) * 1000.0;
}

// 2,000 strokes: runs of digits, each run erased again by Backspace.
std::vector<double> Typing(HWND edit) {
  std::vector<double> t;
  ::SendMessageA(edit, EM_SETSEL, 0, -1);
  Stroke(edit, VK_DELETE, 0);
  while (t.size() < 2000) {
    for (int i = 0; i < 10 && t.size() < 2000; ++i) t.push_back(Stroke(edit, '0' + i, static_cast<char>('0' + i)));
    for (int i = 0; i < 10 && t.size() < 2000; ++i) t.push_back(Stroke(edit, VK_BACK, '\b'));
  }
  return t;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main() {
  AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW);
  LoadProgramFonts();
  std::vector<uint8_t> codeBytes;
  std::string error;
  FontCodeList codes;
  if (!FontCodeList::Compile(ReadText(TD_FONTCODES_TXT), &codeBytes, &error) ||
      codes.Decode(codeBytes.data(), static_cast<uint32_t>(codeBytes.size())) != 0) {
    std::fprintf(stderr, "font codes: %s\n", error.c_str());
    return 1;
  }
  SetProgramFontCodes(&codes);

  SampleLibrary library;
  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  if (!library.Load(TD_FORMS_DIR, temp, "F1120", &error)) {
    std::fprintf(stderr, "library: %s\n", error.c_str());
    return 1;
  }
  SampleSource sample;
  const std::string file = std::string(TD_SAMPLES_SRC) + "\\F1120.sample";
  if (!ParseSample(file, ReadText(file), &sample, &error)) {
    std::fprintf(stderr, "sample: %s\n", error.c_str());
    return 1;
  }
  StatusCode st = 0;
  const std::string path = std::string(temp) + "field_typing_bench.DAT";
  ::DeleteFileA(path.c_str());
  DocumentSet set(&st, library.Forms(), new FilePath(&st, path.c_str()));
  DocumentFile* documentFile = new DocumentFile(&st, &set);
  FormDocument* document = st ? nullptr : new FormDocument(&st, documentFile, "F1120");
  if (st || document == nullptr || !FillSampleReturn(sample, document, &error)) {
    std::fprintf(stderr, "return: %s %d\n", error.c_str(), st);
    return 1;
  }
  FormInstance* instance = SampleInstancesOf(document, "F1120").front();

  CWnd top;
  top.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0);
  FieldGridWindow view(&st, nullptr, instance);
  view.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 880, 680), &top, 1);
  Pump();
  const uint16_t l1a = instance->GetDefinition()->FindField(NameKey("L1A"));
  if (view.GetFieldGrid() == nullptr || view.GoToField(l1a, 0, 1, 0) != 0) {
    std::fprintf(stderr, "line 1a does not open\n");
    return 1;
  }
  Pump();
  CWnd* editor = view.GetFieldGrid()->GetActiveCell()->GetFocusWindow();
  RECT r;
  editor->GetWindowRect(&r);
  ::MapWindowPoints(nullptr, top.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  HWND plain = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_RIGHT,
                                 r.left, r.bottom + 40, r.right - r.left, r.bottom - r.top, top.m_hWnd, nullptr,
                                 ::GetModuleHandleA(nullptr), nullptr);
  ::SendMessageA(plain, WM_SETFONT, editor->SendMessage(WM_GETFONT, 0, 0), TRUE);

  ::SetFocus(editor->m_hWnd);
  const std::vector<double> field = Typing(editor->m_hWnd);
  ::SetFocus(plain);
  const std::vector<double> peer = Typing(plain);

  // Tab from 1a to 1b and back with Shift+Tab, committing an unchanged value.
  std::vector<double> tabs;
  BYTE keys[256];
  for (int i = 0; i < 200; ++i) {
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = (i % 2) ? 0x80 : 0;
    ::SetKeyboardState(keys);
    HWND focus = view.GetFieldGrid()->GetActiveCell()->GetFocusWindow()->m_hWnd;
    const double a = Now();
    ::SendMessageA(focus, WM_KEYDOWN, VK_TAB, 1);
    ::UpdateWindow(view.m_hWnd);
    tabs.push_back((Now() - a) * 1000.0);
  }
  keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);

  const double fm = Percentile(field, 0.5), pm = Percentile(peer, 0.5);
  std::printf("benchmark,metric,value\n");
  std::printf("field_typing,keystroke_median_ms,%.4f\n", fm);
  std::printf("field_typing,keystroke_p95_ms,%.4f\n", Percentile(field, 0.95));
  std::printf("field_typing,plain_edit_median_ms,%.4f\n", pm);
  std::printf("field_typing,plain_edit_p95_ms,%.4f\n", Percentile(peer, 0.95));
  std::printf("field_typing,median_ratio,%.3f\n", pm > 0 ? fm / pm : 0.0);
  std::printf("field_typing,tab_move_median_ms,%.4f\n", Percentile(tabs, 0.5));
  ::DestroyWindow(plain);
  view.DestroyWindow();
  top.DestroyWindow();
  return 0;
}
