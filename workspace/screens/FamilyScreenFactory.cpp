/*
 * Turns a screen code into a screen object in two stages. ResolveScreenCode first swaps a code for
 * the one that suits the present return and found files. CreateScreen then has ChooseScreen name a
 * class and MakeFamilyScreen build it. The factory owns the entry list that the 10402 screen works
 * on and lends it as a plain pointer, so the factory has to outlive that screen.
 */
#include "workspace/screens/FamilyScreenFactory.h"

#include <new>

#include "app/ItemSelection.h"
#include "foundation/ResourceScope.h"
#include "workspace/PaneController.h"
#include "workspace/WorkspaceWindow.h"
#include "workspace/screens/FamilyScreens.h"

FamilyScreenFactory::FamilyScreenFactory() = default;
FamilyScreenFactory::~FamilyScreenFactory() = default;

ScreenCode FamilyScreenFactory::ResolveScreenCode(ScreenCode code, WorkspaceWindow* window) {
  // The search for last year's files reads the resource library's texts.
  ResourceScope scope(window ? window->GetResourceDll() : HMODULE(nullptr));
  // GatherFiles serves here only as a yes or no. For 10112 the branch test comes first: if it
  // passes, 10112 stays and no search is made. If it fails, found files lead to 10115 and none to
  // 10113. Asking for 10113 directly repeats the search, so it too becomes 10115 once files turn
  // up.
  switch (code) {
    case 10201: return ResolveLinkScreenCode(code, window);
    case 10112:
      if (BranchScreen::PassesBranchTest(window)) return code;
      return FoundFileScreen::GatherFiles(nullptr, 0) ? ScreenCode{10115} : ScreenCode{10113};
    case 10113: return FoundFileScreen::GatherFiles(nullptr, 0) ? ScreenCode{10115} : code;
    default: return WorkspaceFactory::ResolveScreenCode(code, window);
  }
}

// A null result is how failure reaches the screen: the 10402 constructor answers a null list with
// status 10250, and MakeFamilyScreen then deletes the screen and returns null.
ItemChoiceList* FamilyScreenFactory::GetEntryList(PaneController*) {
  StatusCode status = 0;
  std::unique_ptr<ItemSelection> list(new (std::nothrow) ItemSelection(&status, nullptr));
  if (!list || status) return nullptr;
  // The entries of the current return's report; none when it has no reader.
  list->Attach(nullptr);
  // Moving the new list in frees the one held before, so a returned pointer is good only until the
  // next successful call. A failed call returns earlier and leaves entries_ as it was.
  entries_ = std::move(list);
  return entries_.get();
}

ScreenBase* FamilyScreenFactory::CreateScreen(ScreenCode code, PaneController* controller) {
  WorkspaceWindow* window = controller ? controller->GetWorkspaceWindow() : nullptr;
  ScreenChoice choice = ChooseScreen(code, IsSpecialReturn(window), LibraryHasFlag(window, 2));
  // One class serves two codes, so the code from ChooseScreen is overwritten: 10625 with library
  // flag 1 set, 10632 with it clear.
  if (choice.screenClass == ScreenClass::kCode10625) choice.code = LibraryHasFlag(window, 1) ? 10625 : 10632;
  ItemChoiceList* entries = choice.screenClass == ScreenClass::kCode10402 ? GetEntryList(controller) : nullptr;
  return MakeFamilyScreen(choice, controller, entries);
}

ScreenBase* FamilyScreenFactory::CreateListScreen(ScreenCode code, PaneController* controller) {
  return MakeListScreen(code, controller);
}

// Dispatch goes by class, not by code. Constructors that take the code can serve several screens
// with it, as CodeScreen10402 does when GetRect tests for 10403.
ScreenBase* MakeFamilyScreen(const ScreenChoice& choice, PaneController* controller, ItemChoiceList* entries) {
  using S = ScreenClass;
  ScreenCode code = choice.code;
  switch (choice.screenClass) {
    case S::kNone: return nullptr;
    case S::kBase: return new ScreenBase(controller, code);
    case S::kHandler: return new HandlerScreen(controller, code);
    case S::kCode10104: return new CodeScreen10104(controller, code);
    case S::kCode10105: return new CodeScreen10105(controller);
    case S::kItemTypeList: return new ItemTypeListScreen(controller, code);
    case S::kCode10109: return new CodeScreen10109(controller, code);
    case S::kBranch: return new BranchScreen(controller);
    case S::kModuleStep: return new ModuleStepScreen(controller);
    case S::kInstanceReview: return new InstanceReviewScreen(controller);
    case S::kFoundFile: return new FoundFileScreen(controller);
    case S::kCode10201: return new CodeScreen10201(controller, code);
    case S::kCode10301: return new CodeScreen10301(controller, code);
    case S::kCode10401: return new CodeScreen10401(controller, code);
    case S::kCode10402: {
      StatusCode status = 0;
      auto* screen = new CodeScreen10402(&status, controller, code, entries);
      // A constructor has no return value, so it reports through status, and a half-made screen is
      // deleted here before a caller can see it.
      if (screen && status) {
        delete screen;
        return nullptr;
      }
      return screen;
    }
    case S::kCode10404: return new CodeScreen10404(controller, code);
    case S::kCode10405: return new CodeScreen10405(controller, code);
    case S::kCode10501: return new CodeScreen10501(controller, code);
    case S::kCode10504: return new CodeScreen10504(controller, code);
    case S::kCode10507: return new CodeScreen10507(controller, code);
    case S::kCode10509: return new CodeScreen10509(controller, code);
    case S::kCode10510: return new CodeScreen10510(controller, code);
    case S::kCode10514: return new CodeScreen10514(controller, code);
    case S::kCode10515: return new CodeScreen10515(controller, code);
    case S::kCode10601: return new CodeScreen10601(controller, code);
    case S::kCode10602: return new CodeScreen10602(controller, code);
    case S::kCode10605: return new CodeScreen10605(controller, code);
    case S::kCode10607: return new CodeScreen10607(controller, code);
    case S::kCode10625: return new CodeScreen10625(controller, code);  // 10625 or 10632 by flag 1
    case S::kCode10626: return new CodeScreen10626(controller, code);
    case S::kCode10627: return new CodeScreen10627(controller, code);
    case S::kCode10628: return new CodeScreen10628(controller, code);
    case S::kCode10629: return new CodeScreen10629(controller, code);
    case S::kCode10702: return new CodeScreen10702(controller, code);
    case S::kCode10703: return new CodeScreen10703(controller, code);
    case S::kCode10704: return new CodeScreen10704(controller, code);
  }
  // Reached only for a class value that has no case above.
  return nullptr;
}
