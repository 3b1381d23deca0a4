/*
 * Answers three separate questions about a screen code: which controller kind shows it, which code
 * replaces it under the conditions of the active return, and which screen class is made with which
 * code. The replacement rules ask about the return through the ScreenCodeConditions object they
 * are handed, while the class choice needs just two flags. No state is kept here between calls.
 */
#include "workspace/ScreenCodes.h"

int IsListScreenCode(ScreenCode code) {
  return (code >= 10518 && code <= 10523) || code == 10525 || (code >= 10527 && code <= 10542) ? 1 : 0;
}

int ControllerKindOf(ScreenCode code) {
  switch (code) {
    case kScreenPane93: return 4;
    case kScreenPane94: return 5;
    case kScreenPane95: return 6;
    case kScreenPages: return 2;
    case kScreenFramedPages: return 3;
    // A code that has no case and is no list code still gets kind 1, so unknown codes are not
    // rejected at this point.
    default: return IsListScreenCode(code) ? 7 : 1;
  }
}

// One pass applies one rule and does not look at its own result, which is why the caller repeats
// it. For example, 10112 with a failed work test and no listed files gives 10113, whose own rule
// is then asked on the next pass. A rule that keeps its code runs again on that pass, with its
// calls on the conditions.
ScreenCode ApplyScreenCodeRules(ScreenCode code, ScreenCodeConditions& c) {
  switch (code) {
    case 10112:
      if (c.PassesWorkTest()) return code;
      return c.ListedFilesExist() ? 10115 : 10113;
    case 10113: return c.ListedFilesExist() ? 10115 : code;
    case 10201: return c.ResolveLinkScreenCode(code);
    case 10300:
    case 10301: return c.IsSpecialReturn() ? code : ScreenCode{kScreenPages};
    case 10401: return c.LibraryHasFlag2() ? code : ScreenCode{10402};
    case 10501:
      if (!c.LibraryHasFlag2()) return 10508;
      return c.IsSpecialReturn() ? code : ScreenCode{10506};
    case 10504: return c.ExporterCheckFails() ? ScreenCode{10503} : code;
    case 10507: return c.RecordedIsNamedReturnOnly() ? ScreenCode{10511} : code;
    // The order of the checks matters: the modes become (0, 1) when no return of kind 2 exists,
    // whatever the library's flag, and they stay untouched on the way to 10508.
    case 10515:
      if (c.CountReturnsOfKind2() == 0) {
        c.SetModes(0, 1);
        return 10506;
      }
      if (!c.LibraryHasFlag2()) return 10508;
      c.SetModes(0, 0);
      return code;
    case 10523:
    case 10542: return c.PrepareWorkCode(code);
    // 10628 is always replaced: a count of 2 leads to 10629, a count of 0 or 1 to 10609.
    case 10628: return c.SavedListCount() > 1 ? ScreenCode{10629} : ScreenCode{10609};
    case 10701:
      // The start form is asked first and so wins over the special return.
      if (c.HasStartForm()) return 10703;
      return c.IsSpecialReturn() ? code : ScreenCode{10702};
    default: return code;
  }
}

namespace {

// Both ends of the range are included. Rule 1 reads just the special code, and rule 0 reads
// neither, so its rows hold zeros there.
struct Row {
  ScreenCode first, last;
  ScreenClass screenClass;
  // The code given: 0 the requested code; 1 fixed (the class's own code);
  // 2 one of two codes by the special return (special, ordinary).
  uint8_t rule;
  ScreenCode special, ordinary;
};

using S = ScreenClass;
// The first matching row wins. The ranges do not overlap, so the order of the rows is free as long
// as a new row keeps it that way.
const Row kRows[] = {
    {10101, 10102, S::kCode10104, 2, 10117, 10104},
    {10104, 10104, S::kCode10104, 2, 10117, 10104},
    {10105, 10105, S::kCode10105, 1, 10105, 10105},
    {10106, 10106, S::kItemTypeList, 2, 10106, 10116},
    {10116, 10116, S::kItemTypeList, 2, 10106, 10116},
    {10109, 10109, S::kCode10109, 0, 0, 0},
    {10112, 10112, S::kBranch, 1, 10112, 10112},
    {10113, 10113, S::kModuleStep, 1, 10113, 10113},
    {10114, 10114, S::kInstanceReview, 1, 10114, 10114},
    {10115, 10115, S::kFoundFile, 1, 10115, 10115},
    {10201, 10211, S::kCode10201, 0, 0, 0},
    {10401, 10401, S::kCode10401, 0, 0, 0},
    {10402, 10403, S::kCode10402, 2, 10403, 10402},
    {10404, 10404, S::kCode10404, 0, 0, 0},
    {10405, 10405, S::kCode10405, 0, 0, 0},
    {10501, 10501, S::kCode10501, 2, 10502, 10501},
    {10503, 10503, S::kHandler, 0, 0, 0},
    {10505, 10506, S::kHandler, 0, 0, 0},
    {10508, 10508, S::kHandler, 0, 0, 0},
    {10511, 10511, S::kHandler, 0, 0, 0},
    {10513, 10513, S::kHandler, 0, 0, 0},
    {10520, 10520, S::kHandler, 0, 0, 0},
    {10504, 10504, S::kCode10504, 1, 10504, 10504},
    {10507, 10507, S::kCode10507, 1, 10507, 10507},
    {10509, 10509, S::kCode10509, 1, 10509, 10509},
    {10510, 10510, S::kCode10510, 1, 10510, 10510},
    {10514, 10514, S::kCode10514, 1, 10514, 10514},
    {10515, 10515, S::kCode10515, 1, 10515, 10515},
    {10607, 10608, S::kCode10607, 0, 0, 0},
    {10609, 10609, S::kBase, 2, 10609, 10610},
    {10625, 10625, S::kCode10625, 1, 10625, 10625},
    {10632, 10632, S::kCode10625, 1, 10625, 10625},
    {10626, 10626, S::kCode10626, 1, 10626, 10626},
    {10627, 10627, S::kCode10627, 1, 10627, 10627},
    {10628, 10628, S::kCode10628, 1, 10628, 10628},
    {10629, 10629, S::kCode10629, 1, 10629, 10629},
    {10702, 10702, S::kCode10702, 1, 10702, 10702},
    {10703, 10703, S::kCode10703, 1, 10703, 10703},
    {10704, 10704, S::kCode10704, 1, 10704, 10704},
};

}  // namespace

// The codes handled ahead of the table are those that depend on flag 2 or may give no screen,
// which a row cannot express. For example, 10604 on an ordinary return with flag 2 becomes class
// kCode10601 with code 10601.
ScreenChoice ChooseScreen(ScreenCode code, int special, int flag2) {
  if (code == 10300 || code == 10301) {
    if (!special) return {S::kNone, code, false};
    return {S::kCode10301, 10301, false};
  }
  if (code >= 10601 && code <= 10604) {
    if (special) return {S::kCode10602, ScreenCode(flag2 ? 10602 : 10604), false};
    return {S::kCode10601, ScreenCode(flag2 ? 10601 : 10603), false};
  }
  if (code == 10605 || code == 10606) return {S::kCode10605, ScreenCode(flag2 ? 10605 : 10606), false};
  for (const Row& r : kRows) {
    if (code < r.first || code > r.last) continue;
    switch (r.rule) {
      // The row's code replaces the requested one: 10632 is made as 10625.
      case 1: return {r.screenClass, r.special, true};
      case 2: return {r.screenClass, special ? r.special : r.ordinary, false};
      default: return {r.screenClass, code, false};
    }
  }
  // A code in no row, such as 10103, gets the plain base screen and keeps its code.
  return {S::kBase, code, false};
}

const char* ScreenClassName(ScreenClass c) {
  // Indexed by the enum's value, so the names must stay in the order of ScreenClass; a class added
  // to the middle of one needs its name at the same place in the other.
  static const char* const kNames[] = {
      "none", "ScreenBase", "HandlerScreen",
      "CodeScreen10104", "CodeScreen10105", "ItemTypeListScreen", "CodeScreen10109", "BranchScreen",
      "ModuleStepScreen", "InstanceReviewScreen", "FoundFileScreen", "CodeScreen10201", "CodeScreen10301",
      "CodeScreen10401", "CodeScreen10402", "CodeScreen10404", "CodeScreen10405", "CodeScreen10501",
      "CodeScreen10504", "CodeScreen10507", "CodeScreen10509", "CodeScreen10510", "CodeScreen10514",
      "CodeScreen10515", "CodeScreen10601", "CodeScreen10602", "CodeScreen10605", "CodeScreen10607",
      "CodeScreen10625", "CodeScreen10626", "CodeScreen10627", "CodeScreen10628", "CodeScreen10629",
      "CodeScreen10702", "CodeScreen10703", "CodeScreen10704",
  };
  size_t i = static_cast<size_t>(c);
  return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "?";
}
