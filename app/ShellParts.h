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

class CCmdTarget;

enum : uint16_t { kFieldStatusNoText = 10568 };
enum : UINT { kBusyTemplate = 10008 };

// The base of the program's resource holder: it loads the resource library
// named by text 21501 from the program folder (as a data file: its code
// never runs; pictures, style tables and its texts are taken from it by
// module; dialogs, menus and the program's texts stay the program's own)
// and the application's palette from it.
class ResourceHolder {
 public:
  ResourceHolder() = default;
  virtual ~ResourceHolder();
  ResourceHolder(const ResourceHolder&) = delete;
  ResourceHolder& operator=(const ResourceHolder&) = delete;

  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  // CreateAppObject, LoadResourceLibrary, LoadPalette: the first non-zero status.
  virtual StatusCode Initialize();
  // 0, or 10250 when the library is missing or cannot be loaded. The
  // application's title becomes the library's text 0xE000 when it has one.
  virtual StatusCode LoadResourceLibrary();
  // Bitmap 51 of the library (50 below 256 colours) as the palette.
  virtual StatusCode LoadPalette();
  // Hands the application its rendering-layer object: 0, or 3 without memory.
  virtual StatusCode CreateAppObject();
  HMODULE GetResourceDll() const { return library_; }
  HMODULE Library() const { return library_; }

 private:
  HMODULE library_ = nullptr;
};

class CWnd;
class DocumentObject;
class NamedCommandTarget;

// The application's factory of program parts, in this order: the program's
// resource holder, a document's navigation module, and the two frame pieces
// (one for a workspace window, one for an owner module).
class WorkspaceFactoryBase {
 public:
  virtual ~WorkspaceFactoryBase() = default;
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }
  // The program's resource holder, initialised; null when it cannot be made
  // or its initialisation fails.
  virtual ResourceHolder* CreateResourceHolder() = 0;
  // The document's navigation module, or null when it cannot be made.
  virtual NamedCommandTarget* CreateNavigationModule(DocumentObject* document) {
    (void)document;
    return nullptr;
  }
  // New window objects (their windows not yet made).
  virtual CWnd* CreateWorkspaceFramePiece(CWnd* window) {
    (void)window;
    return nullptr;
  }
  virtual CWnd* CreateModuleFramePiece(CCmdTarget* owner) {
    (void)owner;
    return nullptr;
  }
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
