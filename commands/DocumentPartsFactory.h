#pragma once
// The document's smaller parts maker: a list filler for the button panel
// and the two item status dialogs. Each object is new, owned by the caller,
// and null when memory runs out.
//
// Win32 only.
#include <windows.h>

#include <cstdint>

#include "ui/ItemStatusDialog.h"
#include "workspace/ButtonPanel.h"

// The document's list filler: a button-panel filler with no entries of its
// own, so a run shows nothing and answers no choice; list fillers that
// offer entries derive from it.
class ListFillerPanel : public ButtonPanelFiller {
 public:
  ListFillerPanel() = default;

 protected:
  ItemArray* GetEntries() override { return nullptr; }
  int EntryKind(void*) override { return 0; }
  int EntryState(void*) override { return 0; }
  void SetEntryText(void*, const char*) override {}
  int16_t GetBaseFlag() override { return 0; }
  TemplateItem* MakeKind4Item(void*, ButtonPanel&, uint16_t) override { return nullptr; }
  TemplateItem* MakeItem(void*, ButtonPanel&, uint16_t) override { return nullptr; }
  void* GetResult(StatusCode& status) override {
    status = kStatusOk;
    return nullptr;
  }
  StatusCode ApplyChoice(void*) override { return kStatusOk; }
};

class DocumentPartsFactory {
 public:
  virtual ~DocumentPartsFactory() = default;
  virtual ListFillerPanel* CreateListFiller();
  // The item status dialog over the owner and item, on the dialog and panel
  // templates.
  virtual ItemStatusDialog* CreateStatusDialog(StatusOwner* owner, StatusItem* item, UINT templateId, uint16_t panel);
  // Its sibling, made the same way.
  virtual ItemStatusDialog* CreateOtherStatusDialog(StatusOwner* owner, StatusItem* item, UINT templateId,
                                                    uint16_t panel);
};
