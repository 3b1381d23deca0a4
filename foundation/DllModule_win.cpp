/*
 * Loads a DLL by full path or adopts a module handle, then serves its procedures and resources,
 * and reads resource data token by token. Load runs in every DllModule constructor; a failed load
 * leaves module_ null, which the procedure, text and resource-data lookups turn into an empty
 * result. supplied_ decides ownership: only a module loaded here is freed. For a ResourceBlock the
 * order is Load, Lock, then the readers, each returning the position for the next.
 */
#include "foundation/DllModule.h"

#include <cstring>

#include "foundation/ModuleHost.h"
#include "framework/App.h"

namespace {

constexpr StatusCode kResourceMissing = 149;

bool IsAbsolute(const char* name) {
  return (name[0] && name[1] == ':') || name[0] == '\\' || name[0] == '/';
}

bool IsFile(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

DllModule::DllModule(const TextString& name, uint32_t flags) : name_(name), flags_(flags) {
  Load();
}

DllModule::DllModule(HMODULE handle)
    : supplied_(handle ? handle : AfxGetInstanceHandle()) {
  Load();
}

// The handle is shared without a new reference, so the copy depends on the original or another
// holder keeping the module loaded.
DllModule::DllModule(const DllModule& other)
    : CCmdTarget(), name_(other.name_), supplied_(other.module_), flags_(other.flags_) {
  Load();
}

DllModule::~DllModule() {
  if (module_ && !supplied_) FreeLibrary(module_);
}

void DllModule::Load() {
  if (supplied_) {
    module_ = supplied_;
    return;
  }
  module_ = nullptr;
  const char* name = name_.Text();
  if (!name[0]) return;
  char path[MAX_PATH + 1];
  if (IsAbsolute(name)) {
    if (std::strlen(name) >= sizeof path) return;
    std::strcpy(path, name);
  } else {
    if (!GetProgramFolder(path, sizeof path)) return;
    size_t used = std::strlen(path);
    // The sum counts the backslash and leaves one byte for the terminator: path holds 261 bytes,
    // so a folder of 20 characters takes a name of up to 239 and refuses 240.
    if (used + 1 + std::strlen(name) >= sizeof path) return;
    path[used] = '\\';
    std::strcpy(path + used + 1, name);
  }
  if (!IsFile(path)) return;
  module_ = LoadLibraryA(path);
}

FARPROC DllModule::ProcAddress(const char* name) const {
  return module_ && name ? GetProcAddress(module_, name) : nullptr;
}

FARPROC DllModule::ProcAddressByOrdinal(uint16_t ordinal) const {
  return module_ ? GetProcAddress(module_, MAKEINTRESOURCEA(ordinal)) : nullptr;
}

int DllModule::LoadText(uint16_t id, TextString& target) const {
  if (!module_) {
    target.Clear();
    return 0;
  }
  HINSTANCE saved = AfxGetResourceHandle();
  // CString::LoadString searches the framework's resource module, so that is switched here and put
  // back before returning; otherwise later framework loads would look in this DLL.
  AfxSetResourceHandle(module_);
  CString text;
  text.LoadString(id);
  target.AssignText(text);
  AfxSetResourceHandle(saved);
  return text.GetLength();
}

HGLOBAL DllModule::LoadResourceData(uint16_t id, LPCSTR type, uint32_t* size) const {
  if (!module_) return nullptr;
  HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(id), type);
  if (!found) return nullptr;
  if (size) *size = SizeofResource(module_, found);
  return LoadResource(module_, found);
}

HACCEL DllModule::LoadAcceleratorTable(uint16_t id) const {
  return LoadAcceleratorsA(module_, MAKEINTRESOURCEA(id));
}

HCURSOR DllModule::LoadCursorResource(uint16_t id) const {
  return LoadCursorA(module_, MAKEINTRESOURCEA(id));
}

HICON DllModule::LoadIconResource(uint16_t id) const {
  return LoadIconA(module_, MAKEINTRESOURCEA(id));
}

HMENU DllModule::LoadMenuResource(uint16_t id) const {
  return LoadMenuA(module_, MAKEINTRESOURCEA(id));
}

HBITMAP DllModule::LoadBitmapResource(uint16_t id) const {
  return LoadBitmapA(module_, MAKEINTRESOURCEA(id));
}

// ---------------------------------------------------------------------------

ResourceBlock::ResourceBlock(StatusCode status, uint16_t id, LPCSTR type, HMODULE module) {
  if (status == kStatusOk) Load(id, type, module);
}

ResourceBlock::~ResourceBlock() {
  if (data_) FreeResource(data_);
}

StatusCode ResourceBlock::Load(uint16_t id, LPCSTR type, HMODULE module) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
  if (!found) return kResourceMissing;
  HGLOBAL data = LoadResource(module, found);
  if (!data) return kStatusNoMemory;
  // The old data is released only after the new is in hand, so a failed Load keeps the previous
  // block and its lock mark.
  if (data_) FreeResource(data_);
  data_ = data;
  locked_ = false;
  return kStatusOk;
}

const void* ResourceBlock::Lock() {
  const void* p = data_ ? LockResource(data_) : nullptr;
  if (p) locked_ = true;
  return p;
}

const uint8_t* ReadResourceWord(const uint8_t* p, uint16_t* value) {
  // Copied as bytes because a token may start at an odd address, for example behind a byte token.
  std::memcpy(value, p, 2);
  return p + 2;
}

const uint8_t* ReadResourceLong(const uint8_t* p, uint32_t* value) {
  std::memcpy(value, p, 4);
  return p + 4;
}

const uint8_t* ReadResourceByte(const uint8_t* p, uint8_t* value) {
  *value = *p;
  return p + 1;
}

const uint8_t* ReadResourceText(const uint8_t* p, TextString& target) {
  for (;;) {
    uint16_t c;
    p = ReadResourceWord(p, &c);
    // The test takes all 16 bits, before the cut to the low byte: 0x0141 is appended as 0x41 and
    // does not end the text. Earlier content of target stays in front.
    if (c == 0) return p;
    target.AppendChar(static_cast<char>(c & 0xFF));
  }
}

const uint8_t* ReadResourceTextToCString(const uint8_t* p, CString& target) {
  for (;;) {
    uint16_t c;
    p = ReadResourceWord(p, &c);
    if (c == 0) return p;
    target += static_cast<char>(c & 0xFF);
  }
}

// Stops behind the terminator as the reading forms do: a text of two characters moves p by 6
// bytes.
const uint8_t* SkipResourceText(const uint8_t* p) {
  for (;;) {
    uint16_t c;
    p = ReadResourceWord(p, &c);
    if (c == 0) return p;
  }
}
