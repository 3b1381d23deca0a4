#include "foundation/ResourceScope.h"

#include "foundation/ModuleHost.h"
#include "framework/App.h"

ResourceScope::ResourceScope(const DllModule& module) : DllModule(module) { Activate(); }

ResourceScope::ResourceScope(const TextString& name, uint32_t flags) : DllModule(name, flags) {
  Activate();
}

ResourceScope::ResourceScope(HMODULE handle)
    : DllModule(handle ? handle : GetApplicationResourceHandle()) {
  Activate();
}

ResourceScope::~ResourceScope() {
  if (switched_) AfxSetResourceHandle(saved_);
}

void ResourceScope::Activate() {
  saved_ = AfxGetResourceHandle();
  switched_ = module_ != nullptr;
  if (switched_) {
    AfxSetResourceHandle(module_);
  } else {
    saved_ = nullptr;
  }
}
