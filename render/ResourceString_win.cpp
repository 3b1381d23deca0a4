#include "render/ResourceString.h"

#include <cstring>
#include <string>

#include "framework/App.h"
#include "framework/Wnd.h"
#include "render/RenderHost.h"
#include "render/TextRules.h"

void StripMnemonic(CString& text) {
  std::string s(static_cast<LPCSTR>(text));
  StripMnemonicText(s);
  text = s.c_str();
}

ResourceString::ResourceString(uint16_t stringId) { Load(stringId); }

StatusCode ResourceString::Load(uint16_t stringId) {
  CString text;
  if (stringId != kNoStringId) text.LoadString(stringId);
  return AssignText(text);
}

StatusCode ResourceString::StripMnemonic() {
  CString text(Text());
  ::StripMnemonic(text);
  return AssignText(text);
}

namespace {

HWND MainWindowHandle() {
  CWnd* main = GetRenderHost().GetMainWindow();
  return main != nullptr ? main->GetSafeHwnd() : nullptr;
}

}  // namespace

StatusCode ResourceString::PasteFromClipboard() {
  if (!::IsClipboardFormatAvailable(CF_TEXT)) return kStatusNoClipboardText;
  if (!::OpenClipboard(MainWindowHandle())) return kStatusNoClipboardText;
  StatusCode st = kStatusNoClipboardText;
  HANDLE data = ::GetClipboardData(CF_TEXT);
  if (data != nullptr) {
    if (const char* text = static_cast<const char*>(::GlobalLock(data))) {
      st = AssignText(text);
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return st;
}

StatusCode ResourceString::CopyToClipboard() const {
  size_t n = Length();
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n + 1);
  if (memory == nullptr) return kStatusClipboardMemory;
  char* p = static_cast<char*>(::GlobalLock(memory));
  if (p == nullptr) {
    ::GlobalFree(memory);
    return kStatusClipboardMemory;
  }
  std::memcpy(p, Text(), n + 1);
  ::GlobalUnlock(memory);
  bool handed = false;
  if (::OpenClipboard(MainWindowHandle())) {
    // Emptied first, so that no stale text in another format stays beside it.
    ::EmptyClipboard();
    handed = ::SetClipboardData(CF_TEXT, memory) != nullptr;
    ::CloseClipboard();
  }
  if (!handed) {
    ::GlobalFree(memory);
    return kStatusClipboardRefused;
  }
  return kStatusOk;
}

ProfileString::ProfileString(TextString fileName, TextString section, TextString key,
                             uint16_t defaultId)
    : file_(fileName), section_(section), key_(key) {
  if (file_.Length() == 0) file_.Load(kStringProgramIni);
  Read(key_, defaultId);
}

StatusCode ProfileString::Read(const TextString& key, uint16_t defaultId) {
  key_ = key;
  ResourceString fallback(defaultId);
  char buffer[256] = {};
  ::GetPrivateProfileStringA(section_.Text(), key_.Text(), fallback.Text(), buffer, 255,
                             file_.Text());
  return AssignText(buffer);
}

StatusCode ProfileString::Reload(uint16_t keyId, uint16_t defaultId) {
  if (keyId != kNoStringId) key_.Load(keyId);
  return Read(ResourceString(key_), defaultId);
}

int ProfileString::Write(uint16_t keyId, uint16_t sectionId) {
  if (keyId != kNoStringId) key_.Load(keyId);
  if (sectionId != kNoStringId) section_.Load(sectionId);
  return WriteEntry(ResourceString(key_), ResourceString(section_));
}

int ProfileString::WriteEntry(const TextString& key, const TextString& section) {
  return ::WritePrivateProfileStringA(section.Text(), key.Text(), Text(), file_.Text()) ? 1 : 0;
}

int32_t ProfileString::SetLong(int32_t value) {
  AssignLong(value);
  return ToLong();
}

int ProfileString::SetInt(int value) {
  AssignInt(value);
  return ToInt();
}

uint16_t ProfileString::SetU16(uint32_t value) {
  AssignLong(static_cast<int32_t>(value & 0xFFFF));
  return ToUShort();
}

int16_t ProfileString::SetShort(int32_t value) {
  AssignLong(static_cast<int16_t>(value));
  return ToShort();
}
