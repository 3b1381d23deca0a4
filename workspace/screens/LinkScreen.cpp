// The bookkeeping import family.
#include <string>

#include "app/DocumentObject.h"
#include "document/FormDocument.h"
#include "workspace/PaneController.h"
#include "workspace/WorkspaceFactory.h"
#include "workspace/WorkspaceWindow.h"
#include "workspace/screens/FamilyScreens.h"
#include "workspace/screens/ScreenCommandIds.h"
#include "workspace/screens/ScreenPorts.h"

namespace {

enum : uint32_t { kFlagPersonal = 8, kFlagAccounting = 512, kFlagThirdWay = 128 };
enum : StatusCode { kStatusAlreadyLinked = 25420 };

// The outside module's step with (0, 1): 0 when it completed.
int RunOutsideLink(PaneController* controller, int* found) {
  // found separates a module that is absent from one that ran and did not complete, since the
  // return value can be 1 for both.
  auto* module = FindPort<StepModulePort>(controller, screen_modules::kOutsideLink);
  *found = module ? 1 : 0;
  return module ? module->Run(0, 1, nullptr) : 1;
}

}  // namespace

// Only the general code 10201 is resolved; other codes pass through. With both flags set the
// answer is 10202, with accounting alone 10203 or 10210 depending on the link, and without a link
// port it stays 10201.
ScreenCode ResolveLinkScreenCode(ScreenCode code, WorkspaceWindow* window) {
  if (code != 10201) return code;
  int personal = WorkspaceFactory::LibraryHasFlag(window, kFlagPersonal);
  int accounting = WorkspaceFactory::LibraryHasFlag(window, kFlagAccounting);
  int third = WorkspaceFactory::LibraryHasFlag(window, kFlagThirdWay);
  LinkPort* link = FindLinkPort(window ? window->GetDocumentObject() : nullptr);
  if (link == nullptr) return 10201;
  if (personal && accounting) return 10202;
  if (accounting) return link->CanLinkAccounting() == 1 ? ScreenCode{10203} : ScreenCode{10210};
  return third ? ScreenCode{10211} : ScreenCode{10207};
}

CodeScreen10201::CodeScreen10201(PaneController* controller, ScreenCode code)
    : ScreenBase(controller, code),
      link_(FindLinkPort(controller->GetWorkspaceWindow()->GetDocumentObject())) {}

// These three codes take the whole workspace; the others keep the base rectangle.
RECT* CodeScreen10201::GetRect(RECT* out) {
  ScreenCode c = GetCode();
  if (c == 10202 || c == 10204 || c == 10205) {
    GetController()->GetWorkspaceRect(out);
    return out;
  }
  return ScreenBase::GetRect(out);
}

// Gives the refusal screen, or 0 when nothing stands in the way. A library without the personal
// flag also gives 0, because the link is then not asked about.
ScreenCode CodeScreen10201::CheckPersonalFinance() {
  if (link_ == nullptr) return 10300;
  if (ActiveLibraryHasFlag(GetController(), kFlagPersonal) && link_->CanLinkPersonalFinance() == 0) return 10208;
  return 0;
}

ScreenCode CodeScreen10201::CheckAccounting() {
  if (link_ == nullptr) return 10300;
  if (ActiveLibraryHasFlag(GetController(), kFlagAccounting) && link_->CanLinkAccounting() == 0) return 10210;
  return 0;
}

// Orders 0 and 1 check one link, 2 and 3 check both, the second only when the first passes. The
// result is never 0: when no check refuses, it is 10300.
ScreenCode CodeScreen10201::CheckLinks(int order) {
  ScreenCode first = 0, second = 0;
  switch (order) {
    case 0: first = CheckPersonalFinance(); break;
    case 1: first = CheckAccounting(); break;
    case 2:
      first = CheckPersonalFinance();
      if (first == 0) second = CheckAccounting();
      break;
    case 3:
      first = CheckAccounting();
      if (first == 0) second = CheckPersonalFinance();
      break;
    default: return 10300;
  }
  if (first) return first;
  if (second) return second;
  return 10300;
}

StatusCode CodeScreen10201::RunImport(int kind) {
  if (link_ == nullptr) return 3;
  // Kind 0 is the personal finance import and kind 1 the accounting one. Each is refused while the
  // other link exists, before the screen is disabled or the import counted.
  if (kind == 0 && link_->IsLinkedToAccounting()) {
    ShowLinkRefusal(780, 781);
    return kStatusAlreadyLinked;
  }
  if (kind == 1 && link_->IsLinkedToPersonalFinance()) {
    ShowLinkRefusal(782, 783);
    return kStatusAlreadyLinked;
  }
  // The screen's parts are off while the import runs, and are turned on again whatever status it
  // returns.
  EnableParts(0);
  ++imports_;
  StatusCode status = link_->RunImport(kind, 1);
  EnableParts(1);
  return status;
}

// The second string is appended to the first message after a space; its buffer holds at most 255
// characters.
void CodeScreen10201::ShowLinkRefusal(uint16_t first, uint16_t second) {
  char text[256] = "";
  ::LoadStringA(GetController()->GetResourceDll(), second, text, sizeof text);
  std::string joined = std::string(" ") + text;
  ShowScreenMessage(GetController(), first, MB_OK, joined.c_str());
}

void CodeScreen10201::ChoosePersonalFinance() {
  if (link_ == nullptr) return;
  if (link_->CanLinkPersonalFinance() == 1) {
    RequestScreen(GetController(), 10204);
  } else if (link_->PersonalFinanceVersion() == 0) {
    RequestScreen(GetController(), 10208);
  } else {
    // The port cannot link but reports a version, so the outside module is tried. The screen
    // changes only when that module completes; otherwise the user stays here.
    int found = 0;
    if (RunOutsideLink(GetController(), &found) == 0) RequestScreen(GetController(), 10206);
  }
}

void CodeScreen10201::ChooseAccounting() {
  if (link_ == nullptr) return;
  RequestScreen(GetController(), link_->CanLinkAccounting() == 1 ? ScreenCode{10205} : ScreenCode{10210});
}

void CodeScreen10201::ChooseThirdWay() { RequestScreen(GetController(), 10211); }

// Continue and the second button decide here, once; the next code only
// reads what was decided.
void CodeScreen10201::Decide(UINT id) {
  // Cleared first, so a decision from an earlier press cannot survive into this one.
  next_ = 0;
  ScreenCode c = GetCode();
  if (id == kIdContinue) {
    switch (c) {
      case 10201:
      case 10202: next_ = CheckLinks(1); break;
      case 10203:
        // Without a link port, or when the import fails, next_ stays 0 and the base class chooses
        // the next screen. Codes 10204 and 10205 go to the home screen after a failed import
        // instead.
        if (link_ == nullptr) break;
        if (link_->CanLinkAccounting() == 0) {
          next_ = 10210;
        } else if (RunImport(1) == 0) {
          next_ = 10206;
        }
        break;
      case 10204: next_ = RunImport(0) == 0 ? ScreenCode{10206} : ScreenCode{kScreenHome}; break;
      case 10205: next_ = RunImport(1) == 0 ? ScreenCode{10206} : ScreenCode{kScreenHome}; break;
      case 10211: {
        int found = 0;
        int answer = RunOutsideLink(GetController(), &found);
        next_ = !found || answer != 0 ? ScreenCode{kScreenHome} : ScreenCode{10206};
        break;
      }
      default: break;
    }
  } else if (id == kIdSecond) {
    switch (c) {
      case 10204: next_ = 10208; break;
      case 10205: next_ = 10300; break;
      case 10211: next_ = CheckLinks(1); break;
      default: break;
    }
  }
}

int CodeScreen10201::HandleCommand(UINT id) {
  switch (id) {
    case kCmdPersonalFinance: ChoosePersonalFinance(); return 1;
    case kCmdAccounting: ChooseAccounting(); return 1;
    case kCmdThirdWay: ChooseThirdWay(); return 1;
    case kIdContinue:
      // The decision must be stored before OnContinue, because GetNextScreenCode only reads next_.
      Decide(kIdContinue);
      OnContinue();
      return 1;
    case kBackControl:
      // The back control is decided as the second button, so 10204, for example, leads to 10208.
      Decide(kIdSecond);
      OnBack();
      return 1;
    default: return 0;
  }
}

// next_ counts only while the screen is being left; a 0 there means nothing was decided.
ScreenCode CodeScreen10201::GetNextScreenCode() {
  if (IsLeaving() && next_) return next_;
  return ScreenBase::GetNextScreenCode();
}
