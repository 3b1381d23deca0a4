// A DLL a driver test loads into the running program to read its menu bar:
// menus belong to the process that made them, so another process cannot
// read their items. ReadMenus runs on a thread the test starts in the
// program; it has the frame's thread run the update handlers of each popup
// (WM_INITMENUPOPUP, as when the popup drops) and writes one line per
// command: popup caption, id, enabled, checked, text (tab-separated).
#include <windows.h>

#include <cstdio>

#include "taxdesk/tests/menureader/MenuReaderRequest.h"

namespace {

void Text(HMENU menu, UINT position, char* out, int size) {
  wchar_t wide[256] = L"";
  GetMenuStringW(menu, position, wide, 255, MF_BYPOSITION);
  WideCharToMultiByte(CP_ACP, 0, wide, -1, out, size, nullptr, nullptr);
}

void WritePopup(FILE* out, HWND frame, HMENU popup, UINT index, const char* caption) {
  SendMessageW(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(index, FALSE));
  const int n = GetMenuItemCount(popup);
  for (int i = 0; i < n; ++i) {
    char text[512] = "";
    Text(popup, UINT(i), text, sizeof text);
    if (HMENU sub = GetSubMenu(popup, i)) {
      WritePopup(out, frame, sub, UINT(i), text);
      continue;
    }
    const UINT id = GetMenuItemID(popup, i);
    if (id == 0) continue;
    const UINT state = GetMenuState(popup, UINT(i), MF_BYPOSITION);
    fprintf(out, "%s\t%u\t%d\t%d\t%s\n", caption, id, (state & (MF_GRAYED | MF_DISABLED)) ? 0 : 1,
            (state & MF_CHECKED) ? 1 : 0, text);
  }
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI ReadMenus(void* parameter) {
  const auto* request = static_cast<const menureader::Request*>(parameter);
  HWND frame = request->frame;
  HMENU bar = GetMenu(frame);
  if (bar == nullptr) return 2;
  FILE* out = fopen(request->path, "wb");
  if (out == nullptr) return 3;
  const int n = GetMenuItemCount(bar);
  for (int i = 0; i < n; ++i) {
    HMENU popup = GetSubMenu(bar, i);
    if (popup == nullptr || popup == GetSystemMenu(frame, FALSE)) continue;
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    // A maximised child's system menu stands first as a picture.
    if (GetMenuItemInfoW(bar, UINT(i), TRUE, &info) && (info.fType & MFT_BITMAP)) continue;
    char caption[256] = "";
    Text(bar, UINT(i), caption, sizeof caption);
    WritePopup(out, frame, popup, UINT(i), caption);
  }
  fclose(out);
  return 1;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, void*) { return TRUE; }
