#pragma once
// The field-status text map the program installs: the base rules, then the
// wording for business returns, chosen for 10563 by the flags of the active
// return's library. Win32 only.
#include <cstdint>

#include "app/ShellParts.h"

class FormDocument;

class ReturnFieldStatusTextMap : public FieldStatusTextMap {
 public:
  uint16_t Map(uint32_t type, uint32_t kind, uint32_t flags, uint32_t flags2, int flag, int flag2) const override;

 private:
  mutable const FormDocument* recorded_ = nullptr;
  mutable int32_t state_ = 0;
};
