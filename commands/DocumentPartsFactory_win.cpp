/*
 * Builds each part with a non-throwing new, so a failed allocation reaches the caller as a null to
 * test, not as an exception. Both dialog methods construct the same class, yet can be overridden
 * separately.
 */
#include "commands/DocumentPartsFactory.h"

#include <new>

ListFillerPanel* DocumentPartsFactory::CreateListFiller() { return new (std::nothrow) ListFillerPanel; }

ItemStatusDialog* DocumentPartsFactory::CreateStatusDialog(StatusOwner* owner, StatusItem* item, UINT templateId,
                                                           uint16_t panel) {
  return new (std::nothrow) ItemStatusDialog(owner, item, templateId, panel);
}

ItemStatusDialog* DocumentPartsFactory::CreateOtherStatusDialog(StatusOwner* owner, StatusItem* item,
                                                                UINT templateId, uint16_t panel) {
  return new (std::nothrow) ItemStatusDialog(owner, item, templateId, panel);
}
