#pragma once
// Screen codes: the 16-bit codes that name what the workspace shows, the
// pane-controller kind each needs, the rules that turn a requested code
// into the one shown, and the screen class the factory makes for a code.
#include <cstdint>

using ScreenCode = uint16_t;

enum : ScreenCode {
  kScreenPane93 = 93,
  kScreenPane94 = 94,
  kScreenPane95 = 95,
  kScreenExit = 97,
  kScreenPages = 98,
  kScreenFramedPages = 99,
  kScreenHome = 10100,
};

// 1 for the codes a list-screen controller shows: 10518-10523, 10525,
// 10527-10542.
int IsListScreenCode(ScreenCode code);

// The controller kind a code needs: 93 -> 4, 94 -> 5, 95 -> 6, 98 -> 2,
// 99 -> 3, a list code -> 7, every other code -> 1.
int ControllerKindOf(ScreenCode code);

// What the resolution rules ask of the active return and its document.
// Each query answers 0 for "no" (also when it cannot be answered).
class ScreenCodeConditions {
 public:
  virtual ~ScreenCodeConditions() = default;
  // The form-work engine's test of the return: 0 when it fails.
  virtual int PassesWorkTest() = 0;
  virtual int ListedFilesExist() = 0;
  virtual ScreenCode ResolveLinkScreenCode(ScreenCode code) = 0;
  virtual int IsSpecialReturn() = 0;
  virtual int LibraryHasFlag2() = 0;
  // A key-value exporter was made for the return and its check answered 0.
  virtual int ExporterCheckFails() = 0;
  // The recorded screen is 10506 and the return is the named return.
  virtual int RecordedIsNamedReturnOnly() = 0;
  virtual int CountReturnsOfKind2() = 0;
  virtual void SetModes(int first, int second) = 0;
  // The prepared code of 10523 and 10542 (runs their work once).
  virtual ScreenCode PrepareWorkCode(ScreenCode code) = 0;
  // The saved-list count of the resolved library name.
  virtual int SavedListCount() = 0;
  virtual int HasStartForm() = 0;
};

// One application of the rules (the window repeats it until stable).
ScreenCode ApplyScreenCodeRules(ScreenCode code, ScreenCodeConditions& conditions);

// The screen classes the factory makes.
enum class ScreenClass : uint8_t {
  kNone,  // no screen (10300/10301 on an ordinary return)
  kBase,
  kHandler,
  kCode10104, kCode10105, kItemTypeList, kCode10109, kBranch, kModuleStep, kInstanceReview, kFoundFile,
  kCode10201, kCode10301, kCode10401, kCode10402, kCode10404, kCode10405, kCode10501,
  kCode10504, kCode10507, kCode10509, kCode10510, kCode10514, kCode10515,
  kCode10601, kCode10602, kCode10605, kCode10607,
  kCode10625, kCode10626, kCode10627, kCode10628, kCode10629,
  kCode10702, kCode10703, kCode10704,
};

struct ScreenChoice {
  ScreenClass screenClass;
  ScreenCode code;  // the code the screen is made with (its own when fixed)
  bool fixed;       // the class carries its own code
};

// The class and code of the screen for a requested code; special: the
// active return is the special return; flag2: its library has flag 2.
ScreenChoice ChooseScreen(ScreenCode code, int special, int flag2);
const char* ScreenClassName(ScreenClass c);
