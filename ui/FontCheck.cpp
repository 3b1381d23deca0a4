/*
 * Checks the engine's font codes against the fonts the screen can enumerate and, when some are not
 * found, asks the user whether to close the program. Install hooks CheckFonts to the frame's first
 * showing; CheckFonts calls FindMissingFonts, which drives a page renderer on the screen DC to
 * turn each code into a logical font and a full name. MatchFullName then reports each
 * enumeration's outcome through a Wanted record on the caller's stack.
 */
#include "ui/FontCheck.h"

#include <algorithm>
#include <cstring>

#include "framework/App.h"
#include "framework/Gdi.h"
#include "kit/ShellHost.h"
#include "render/PageEngine.h"
#include "ui/MessageBox.h"

namespace {

struct Wanted {
  const char* fullName;
  bool found;
};

// Stops at a TrueType font of the wanted full name, and at once for a font
// of any other kind.
int CALLBACK MatchFullName(const LOGFONTA* logFont, const TEXTMETRICA*, DWORD type, LPARAM context) {
  Wanted* wanted = reinterpret_cast<Wanted*>(context);
  // Only a TrueType entry is read as an ENUMLOGFONTA with a full name. For another kind the face
  // name is enough, and returning 0 ends the enumeration.
  if (!(type & TRUETYPE_FONTTYPE)) {
    wanted->found = true;
    return 0;
  }
  const ENUMLOGFONTA* full = reinterpret_cast<const ENUMLOGFONTA*>(logFont);
  if (std::strcmp(reinterpret_cast<const char*>(full->elfFullName), wanted->fullName) == 0) {
    wanted->found = true;
    return 0;
  }
  return 1;
}

}  // namespace

std::vector<std::string> FontCheckHandler::FindMissingFonts(int* present) {
  const FontCodeList& codes = ProgramFontCodes();
  std::vector<std::string> missing;
  int found = 0;
  HDC screen = ::GetDC(nullptr);
  if (screen != nullptr) {
    CDC dc;
    dc.Attach(screen);
    EnginePageRenderer renderer(EnginePageRenderer::kScreen);
    renderer.SetPageResolution(10, 6);
    renderer.SetZoom(100);
    renderer.SetOrigin(0, 0);
    renderer.AttachDC(&dc);
    for (uint16_t i = 0; i < codes.Count(); ++i) {
      const CodeField code = EnginePageRenderer::Code(codes.CodeAt(i));
      LOGFONTA lf;
      renderer.FillLogFont(code, lf);
      HFONT font = ::CreateFontIndirectA(&lf);
      // A code whose font cannot be created is neither counted nor listed, so the total stays
      // short and CheckFonts still asks.
      if (font == nullptr) continue;
      TextString fullName;
      renderer.GetFullFontName(code, fullName);
      const std::string wantedName = fullName.Text() != nullptr ? fullName.Text() : "";
      HGDIOBJ old = ::SelectObject(screen, font);
      Wanted wanted = {wantedName.c_str(), false};
      ::EnumFontFamiliesA(screen, lf.lfFaceName, MatchFullName, reinterpret_cast<LPARAM>(&wanted));
      ::SelectObject(screen, old);
      ::DeleteObject(font);
      if (wanted.found) {
        ++found;
      } else if (std::find(missing.begin(), missing.end(), wantedName) == missing.end()) {
        missing.push_back(wantedName.empty() ? lf.lfFaceName : wantedName);
      }
    }
    renderer.AttachDC(nullptr);
    // The screen DC is borrowed: left attached, it would be deleted by the CDC destructor instead
    // of being released.
    dc.Detach();
    ::ReleaseDC(nullptr, screen);
  }
  if (present != nullptr) *present = found;
  return missing;
}

int FontCheckHandler::CheckFonts() {
  int present = 0;
  std::vector<std::string> missing = FindMissingFonts(&present);
  // Compares counts rather than testing the list, which is also empty when no DC was available;
  // the question then shows "?" for the names.
  if (present == ProgramFontCodes().Count()) return 0;
  std::string names;
  for (const std::string& name : missing) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  if (names.empty()) names = "?";
  CString first, second;
  AfxFormatString1(first, kIdsFontsMissing, names.c_str());
  second.LoadString(kIdsFontsMissingClose);
  CString text = first;
  text += second;
  MessageBoxDialog box(text, MB_YESNO | MB_ICONSTOP | MB_TASKMODAL);
  CWnd* main = AfxGetMainWnd();
  if (box.Run(main) != IDYES) return 0;
  // Posted, not sent, so the close is handled from the message loop after this call has returned.
  if (main != nullptr && main->m_hWnd != nullptr) ::PostMessageA(main->m_hWnd, WM_CLOSE, 0, 0);
  return 1;
}

void FontCheckHandler::Install() {
  AddFrameShownHook([] { FontCheckHandler::CheckFonts(); });
}
