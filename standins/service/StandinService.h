/*
 * Gives each DLL that includes it settings and logging tied to its own folder. Reads and writes go
 * through the Windows profile functions with a path worked out anew on each call, so no state is
 * held in memory and DLLs in one folder see each other's changes. Message boxes depend on a
 * setting too, read just before one would appear.
 */
#pragma once
// What the service stand-ins share: their settings file (SERVICE.INI) and
// their log (SERVICE.LOG), both beside the DLL (FORMAT.md).
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace standin {

inline std::string ModuleFolder() {
  HMODULE self = nullptr;
  // The address of a function compiled into this module finds the DLL itself, where a null name
  // would find the program. The reference count is unchanged, so there is no handle to free.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ModuleFolder), &self);
  char path[MAX_PATH] = "";
  GetModuleFileNameA(self, path, MAX_PATH);
  std::string folder(path);
  const size_t slash = folder.find_last_of('\\');
  // The trailing backslash is kept, because callers append file names directly.
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

inline std::string SettingsPath() { return ModuleFolder() + "SERVICE.INI"; }

inline std::string Setting(const std::string& section, const char* key, const char* fallback = "") {
  char value[4096] = "";
  GetPrivateProfileStringA(section.c_str(), key, fallback, value, sizeof value, SettingsPath().c_str());
  return value;
}

inline int SettingInt(const std::string& section, const char* key, int fallback) {
  return int(GetPrivateProfileIntA(section.c_str(), key, fallback, SettingsPath().c_str()));
}

inline void WriteSetting(const std::string& section, const char* key, const char* value) {
  WritePrivateProfileStringA(section.c_str(), key, value, SettingsPath().c_str());
}

// One line, appended and closed at once, so that a reader sees every call.
inline void Log(const char* format, ...) {
  char line[8192];
  va_list args;
  va_start(args, format);
  // Longer text is cut to fit the buffer, terminator included.
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  FILE* f = fopen((ModuleFolder() + "SERVICE.LOG").c_str(), "ab");
  if (f == nullptr) return;
  fprintf(f, "%s\n", line);
  fclose(f);
}

inline std::string Hex(const void* data, size_t size) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    // High half first: byte 0x1F becomes "1f".
    out += kHex[p[i] >> 4];
    out += kHex[p[i] & 15];
  }
  return out;
}

inline bool Showing() { return SettingInt("Connection", "Show", 0) != 0; }

inline void Show(const char* text, const char* caption) {
  if (Showing()) MessageBoxA(nullptr, text, caption, MB_OK);
}

}  // namespace standin
