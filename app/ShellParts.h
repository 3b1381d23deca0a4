#pragma once
// Small parts of the shell the start-up makes: the resource holder (the
// resource library and its module), the workspace factory's base, the
// field-status text map's base and the busy window.
//
// Win32 only.
#include <windows.h>

#include <cstdint>

#include "foundation/Status.h"
#include "ui/StatusDialog.h"

enum : uint16_t { kFieldStatusNoText = 10568 };
enum : UINT { kBusyTemplate = 10008 };

// Loads the resource library named by text 21501 from the program folder
// as a data file (its code never runs) and keeps it until destroyed; the
// pictures are taken from it by module. Dialogs, menus and texts stay the
// program's own.
class ResourceHolder {
 public:
  ResourceHolder() = default;
  virtual ~ResourceHolder();
  ResourceHolder(const ResourceHolder&) = delete;
  ResourceHolder& operator=(const ResourceHolder&) = delete;

  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  // 0; 1001 when the library is missing; 25001 when the path does not fit.
  StatusCode Load();
  HMODULE Library() const { return library_; }

 private:
  HMODULE library_ = nullptr;
};

// The factory of the workspace's objects; its first operation makes the
// program's resource holder.
class WorkspaceFactoryBase {
 public:
  virtual ~WorkspaceFactoryBase() = default;
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }
  virtual ResourceHolder* CreateResourceHolder() = 0;
};

// A field's status text by its type, kind and flags; the base has none.
class FieldStatusTextMap {
 public:
  virtual ~FieldStatusTextMap() = default;
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }
  virtual uint16_t Map(uint32_t type, uint32_t kind, uint32_t flags, uint32_t flags2, int flag, int flag2) const;
};

// A modeless window over the main window with a text and a picture while
// long work runs; it goes when the object is destroyed.
class BusyWindow {
 public:
  BusyWindow(uint16_t textId, uint32_t style);
  ~BusyWindow();
  BusyWindow(const BusyWindow&) = delete;
  BusyWindow& operator=(const BusyWindow&) = delete;

  // Shows picture pictureId (a bitmap of the program); 0 none.
  void Show(uint16_t pictureId);
  void SetPicture(uint16_t pictureId);
  void SetRange(int range, COLORREF bar, COLORREF back);
  void SetPosition(int position);
  // Two-colour progress: n of d.
  void SetProgress(int n, int d);
  void Pump();
  bool IsOpen() const { return holder_ != nullptr; }

 private:
  BaseDialog* holder_ = nullptr;
  StatusDialog* dialog_ = nullptr;
  uint16_t textId_;
  uint32_t style_;
};
