#pragma once
// The workspace factory that makes the families' screens: each row of the
// screen table gets its class, and the rules that need the families'
// answers (the link family's entry code, the carried-values step) get them.
#include <memory>

#include "workspace/WorkspaceFactory.h"

class ItemChoiceList;
class ScreenBase;

class FamilyScreenFactory : public WorkspaceFactory {
 public:
  FamilyScreenFactory();
  ~FamilyScreenFactory() override;
  ScreenCode ResolveScreenCode(ScreenCode code, WorkspaceWindow* window) override;
  ScreenBase* CreateScreen(ScreenCode code, PaneController* controller) override;
  // The hand-off chain's screens (MakeListScreen).
  ScreenBase* CreateListScreen(ScreenCode code, PaneController* controller) override;
  // The entry list 10402 ticks (not owned): the current return's report
  // entries; null without them.
  virtual ItemChoiceList* GetEntryList(PaneController* controller);

 private:
  std::unique_ptr<ItemChoiceList> entries_;
};

// The screen of a class (null for kNone or when it cannot be made).
ScreenBase* MakeFamilyScreen(const ScreenChoice& choice, PaneController* controller, ItemChoiceList* entries);
