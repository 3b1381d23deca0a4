/*
 * Turns a field's status into a text id in two steps: the base rules pick an id, then the state
 * taken from the active return's library flags decides its final wording. That state is cached, so
 * the flags are read again only when the active return differs from the recorded one.
 */
#include "commands/ReturnFieldStatusTextMap.h"

#include "app/AppShell.h"
#include "app/ReturnFileDocument.h"
#include "commands/FieldStatusRules.h"
#include "document/FormDocument.h"

uint16_t ReturnFieldStatusTextMap::Map(uint32_t type, uint32_t kind, uint32_t flags, uint32_t flags2, int flag,
                                       int flag2) const {
  const uint16_t id = BaseFieldStatusText(type, kind, flags, flags2, flag, flag2);
  // With no text there is nothing to reword, and the cached state stays untouched.
  if (id == kFieldStatusTextNone) return id;
  auto* shell = dynamic_cast<AppShell*>(AfxGetApp());
  auto* document = shell != nullptr ? dynamic_cast<ReturnFileDocument*>(shell->GetCurrentDocument()) : nullptr;
  if (document == nullptr) {
    state_ = 0;
    recorded_ = nullptr;
  } else if (document->GetActiveReturn() != recorded_) {
    const FormDocument* active = document->GetActiveReturn();
    if (active != nullptr && active->GetFormLibrary() != nullptr) {
      state_ = ReturnStateOfLibrary(active->GetFormLibrary()->LibraryFlags(), state_);
    }
    recorded_ = active;
  }
  return ReturnFieldStatusText(id, state_);
}
