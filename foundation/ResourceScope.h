#pragma once
// Win32 only. A DllModule that makes its module the framework's current
// resource module (AfxSetResourceHandle) for as long as it lives, so that
// dialogs, menus and texts made meanwhile come from that module. Meant as a
// local object: scopes nest in stack order. A scope whose module is null
// switches nothing.
#include "foundation/DllModule.h"

class ResourceScope : public DllModule {
public:
  explicit ResourceScope(const DllModule& module);
  ResourceScope(const TextString& name, uint32_t flags);
  // Null: the application's resource module (ModuleHost.h).
  explicit ResourceScope(HMODULE handle);
  ResourceScope(const ResourceScope&) = delete;
  ResourceScope& operator=(const ResourceScope&) = delete;
  // Restores the module that was current before, when one was switched.
  ~ResourceScope() override;

  // The module that was current before the scope (null when nothing was switched).
  HINSTANCE Saved() const { return saved_; }

private:
  void Activate();

  HINSTANCE saved_ = nullptr;
  // Set when the scope switched, so that even a null saved module is restored.
  bool switched_ = false;
};
