#pragma once
// Helpers of the bridge tests: the export table of a DLL file, the library
// loaded by full path, message boxes caught on the test's thread, and an
// installation of the accounting program made in the Wine prefix.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bridge_test {

struct ExportEntry {
  std::string name;
  unsigned ordinal;
};

// Names and ordinals of a PE file's export directory, read from the file
// itself; false when the file or its headers are not what they claim.
inline bool ReadExportTable(const char* path, std::vector<ExportEntry>& out,
                            unsigned& functionCount) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> f((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  auto u16 = [&](size_t at, uint32_t& v) {
    if (at + 2 > f.size()) return false;
    v = f[at] | (f[at + 1] << 8);
    return true;
  };
  auto u32 = [&](size_t at, uint32_t& v) {
    if (at + 4 > f.size()) return false;
    v = f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (static_cast<uint32_t>(f[at + 3]) << 24);
    return true;
  };
  uint32_t pe = 0, sections = 0, optSize = 0, exportRva = 0;
  if (!u32(0x3C, pe) || !u16(pe + 6, sections) || !u16(pe + 20, optSize)) return false;
  size_t opt = pe + 24;
  if (!u32(opt + 96, exportRva) || exportRva == 0) return false;  // PE32 data directory 0
  size_t table = opt + optSize;
  auto toOffset = [&](uint32_t rva, size_t& off) {
    for (uint32_t i = 0; i < sections; ++i) {
      uint32_t va = 0, size = 0, raw = 0;
      size_t s = table + i * 40;
      if (!u32(s + 12, va) || !u32(s + 8, size) || !u32(s + 20, raw)) return false;
      if (rva >= va && rva < va + size) {
        off = raw + (rva - va);
        return off < f.size();
      }
    }
    return false;
  };
  size_t dir = 0;
  if (!toOffset(exportRva, dir)) return false;
  uint32_t base = 0, names = 0, nameRva = 0, ordRva = 0, functions = 0;
  if (!u32(dir + 16, base) || !u32(dir + 20, functions) || !u32(dir + 24, names) ||
      !u32(dir + 32, nameRva) || !u32(dir + 36, ordRva))
    return false;
  size_t nameTable = 0, ordTable = 0;
  if (!toOffset(nameRva, nameTable) || !toOffset(ordRva, ordTable)) return false;
  out.clear();
  for (uint32_t i = 0; i < names; ++i) {
    uint32_t rva = 0, index = 0;
    size_t at = 0;
    if (!u32(nameTable + 4 * i, rva) || !u16(ordTable + 2 * i, index) || !toOffset(rva, at))
      return false;
    std::string name;
    while (at < f.size() && f[at]) name += static_cast<char>(f[at++]);
    out.push_back({name, base + index});
  }
  functionCount = functions;
  return true;
}

// One message box seen by a BoxCatcher.
struct CaughtBox {
  std::string caption;
  std::string text;
  LONG style;
};

// Catches the system message boxes of this thread with a WH_CBT hook, records
// caption and text, and answers each with OK. Wine also calls the hook when
// this thread hands the activation on to a window of another program; such a
// window is left alone, or a dialog of a test running beside this one would
// be answered and counted here. A box that loses the activation to another
// program and gets it back is activated twice, and counted once.
class BoxCatcher {
 public:
  BoxCatcher() {
    current_ = this;
    hook_ = SetWindowsHookExA(WH_CBT, &BoxCatcher::Hook, nullptr, GetCurrentThreadId());
  }
  ~BoxCatcher() {
    if (hook_) UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  BoxCatcher(const BoxCatcher&) = delete;
  BoxCatcher& operator=(const BoxCatcher&) = delete;

  bool Installed() const { return hook_ != nullptr; }
  const std::vector<CaughtBox>& Boxes() const { return boxes_; }
  std::string Texts() const {
    std::string all;
    for (const CaughtBox& b : boxes_) all += "[" + b.caption + "] " + b.text + "\n";
    return all;
  }
  void Clear() { boxes_.clear(); }

 private:
  static BOOL CALLBACK FindText(HWND child, LPARAM param) {
    char cls[32], text[1024];
    GetClassNameA(child, cls, sizeof cls);
    if (_stricmp(cls, "Static") == 0 && GetWindowTextA(child, text, sizeof text) > 0) {
      std::string* best = reinterpret_cast<std::string*>(param);
      if (strlen(text) > best->size()) *best = text;
    }
    return TRUE;
  }

  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && current_) {
      HWND box = reinterpret_cast<HWND>(wParam);
      char cls[32];
      GetClassNameA(box, cls, sizeof cls);
      if (GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId() &&
          strcmp(cls, "#32770") == 0 && !GetPropA(box, kSeen)) {
        SetPropA(box, kSeen, reinterpret_cast<HANDLE>(1));
        CaughtBox caught;
        char caption[256];
        GetWindowTextA(box, caption, sizeof caption);
        caught.caption = caption;
        EnumChildWindows(box, &BoxCatcher::FindText, reinterpret_cast<LPARAM>(&caught.text));
        caught.style = GetWindowLongA(box, GWL_STYLE);
        current_->boxes_.push_back(caught);
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static constexpr const char* kSeen = "BoxCatcherSeen";  // a window property, gone with the box
  static BoxCatcher* current_;
  HHOOK hook_ = nullptr;
  std::vector<CaughtBox> boxes_;
};
inline BoxCatcher* BoxCatcher::current_ = nullptr;

inline bool WriteTextFile(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  return fclose(f) == 0 && ok;
}

inline std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Sets a file's last-write time to noon local time of the given date.
inline bool SetFileDate(const std::string& path, int year, int month, int day) {
  SYSTEMTIME local = {};
  local.wYear = static_cast<WORD>(year);
  local.wMonth = static_cast<WORD>(month);
  local.wDay = static_cast<WORD>(day);
  local.wHour = 12;
  FILETIME lft, ft;
  if (!SystemTimeToFileTime(&local, &lft) || !LocalFileTimeToFileTime(&lft, &ft)) return false;
  HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = SetFileTime(h, nullptr, nullptr, &ft) != 0;
  CloseHandle(h);
  return ok;
}

inline std::string Ini(const std::string& file, const char* section, const char* key) {
  char value[512];
  GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value, file.c_str());
  return value;
}

}  // namespace bridge_test
