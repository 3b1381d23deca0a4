#include <cstdio>

#include "kit/DialogTemplate.h"

namespace {

StatusCode LoadNamed(DialogTemplate& tpl, HMODULE module, LPCSTR name) {
  if (module == nullptr) module = ::GetModuleHandleA(nullptr);
  HRSRC found = ::FindResourceA(module, name, MAKEINTRESOURCEA(5));  // RT_DIALOG
  if (found == nullptr) {
    tpl.Clear();
    return kStatusTemplateMissing;
  }
  HGLOBAL loaded = ::LoadResource(module, found);
  const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (bytes == nullptr) {
    tpl.Clear();
    return kStatusTemplateMissing;
  }
  return tpl.Parse(static_cast<const uint8_t*>(bytes), ::SizeofResource(module, found));
}

}  // namespace

StatusCode DialogTemplate::Load(HMODULE module, uint16_t id) {
  return LoadNamed(*this, module, MAKEINTRESOURCEA(id));
}

StatusCode DialogTemplate::LoadPanel(HMODULE module, uint16_t id) {
  char name[16];
  snprintf(name, sizeof name, "PANEL%u", unsigned(id));
  return LoadNamed(*this, module, name);
}
