#pragma once
// Win32 only. DllModule: a DLL loaded by name from the program's folder, or
// a module handle that is already loaded, with its procedures, string-table
// texts and resources. ResourceBlock: one resource of a module, found, loaded
// and locked for reading, and the token readers over its data.
//
// A DLL is loaded only by its full path: the program folder, a backslash and
// the name (a name that is already absolute is taken as it is). A file
// present only in the current folder or on the PATH is never loaded.
#include <windows.h>

#include <cstdint>

#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "framework/AfxString.h"
#include "framework/CmdTarget.h"
#include "framework/Object.h"

class DllModule : public CCmdTarget {
public:
  // Stores name and flag word, then Load.
  DllModule(const TextString& name, uint32_t flags);
  // A handle loaded elsewhere (null: the application's instance); it is used
  // as it is and never freed here.
  explicit DllModule(HMODULE handle);
  // The other's name and flag, and its current handle as a supplied one, then
  // Load: a copy of a loaded module shares its handle and never frees it; a
  // copy of one that failed to load tries to load by name again.
  DllModule(const DllModule& other);
  DllModule& operator=(const DllModule&) = delete;
  // Frees a module loaded here.
  ~DllModule() override;

  // The module, or null when loading failed.
  HMODULE Handle() const { return module_; }
  const TextString& Name() const { return name_; }
  uint32_t Flags() const { return flags_; }

  // GetProcAddress; null when missing or when no module is held.
  FARPROC ProcAddress(const char* name) const;
  FARPROC ProcAddress(const TextString& name) const { return ProcAddress(name.Text()); }
  FARPROC ProcAddressByOrdinal(uint16_t ordinal) const;

  // The string-table text of id from this module into target (through the
  // framework's current resource module, switched for the call and
  // restored); returns its length (0 when missing).
  int LoadText(uint16_t id, TextString& target) const;
  // The loaded data of resource (id, type), its size into *size when given;
  // null when missing.
  HGLOBAL LoadResourceData(uint16_t id, LPCSTR type, uint32_t* size = nullptr) const;
  HACCEL LoadAcceleratorTable(uint16_t id) const;
  HCURSOR LoadCursorResource(uint16_t id) const;
  HICON LoadIconResource(uint16_t id) const;
  HMENU LoadMenuResource(uint16_t id) const;
  HBITMAP LoadBitmapResource(uint16_t id) const;

protected:
  // A supplied handle becomes the module; else the DLL is loaded by its full
  // path when the file is there. The module stays null otherwise.
  void Load();

  HMODULE module_ = nullptr;
  TextString name_;
  HMODULE supplied_ = nullptr;
  uint32_t flags_ = 0;
};

class ResourceBlock : public CObject {
public:
  // Loads when status is 0; its result is not kept (test the pointer Lock
  // returns).
  ResourceBlock(StatusCode status, uint16_t id, LPCSTR type, HMODULE module);
  ResourceBlock() = default;
  ~ResourceBlock() override;

  // 149 when the module holds no such resource, 3 when it cannot be loaded.
  StatusCode Load(uint16_t id, LPCSTR type, HMODULE module);
  // The resource's data, or null; a non-null result marks the block locked.
  const void* Lock();
  bool IsLocked() const { return locked_; }
  HGLOBAL Handle() const { return data_; }

private:
  HGLOBAL data_ = nullptr;
  bool locked_ = false;
};

// Token readers over locked resource data: each reads at p and returns the
// pointer behind what it read. Values are in the machine's order.
const uint8_t* ReadResourceWord(const uint8_t* p, uint16_t* value);
const uint8_t* ReadResourceLong(const uint8_t* p, uint32_t* value);
const uint8_t* ReadResourceByte(const uint8_t* p, uint8_t* value);
// A text of 16-bit characters up to a 0 character: the low byte of each is
// appended to target; the result is behind the terminator.
const uint8_t* ReadResourceText(const uint8_t* p, TextString& target);
const uint8_t* ReadResourceTextToCString(const uint8_t* p, CString& target);
// Behind such a text and its terminator, reading nothing.
const uint8_t* SkipResourceText(const uint8_t* p);
