#pragma once
// The command ids the family screens' templates bind to their handlers,
// and the finishing ids their next-code tables read.
#include <windows.h>

enum : UINT {
  kIdContinue = 21050,
  kIdSecond = 21052,  // the second navigation button (Back)
  kIdFinishPages = 21074,
  kIdFirstChoice = 21080,  // 10402's check boxes: 21080-21111
  kIdLastChoice = 21111,
  kIdChooseLibrary = 21340,
  kIdOtherLibrary = 21341,
  kIdHandOn = 21342,
  kIdFileTest = 21343,
  kIdInstanceList = 21344,
  kIdRelease = 21345,
  kIdFirstWay = 21346,
  kIdSecondWay = 21347,
  kIdStepDone = 21348,
  kIdFileList = 21349,
  kIdPrintSecond = 21359,
  kIdListChoice = 21360,
  kIdChooseOther = 21361,
  kIdListPrint = 21365,
  // Handlers bound by the templates.
  kCmdRunService = 21390,
  kCmdGoTo10609 = 21391,
  kCmdOpenChosen = 21392,
  kCmdCloseAndLaunch = 21393,
  kCmdAccept = 21394,
  kCmdGoToPages = 21395,
  kCmdPrintListA = 21396,
  kCmdPrintListD = 21397,
  kCmdPrintListC = 21398,
  kCmdContinueAndNotify = 21399,
  kCmdPost24607 = 21400,
  kCmdProceed = 21401,
  kCmdProceedB = 21402,
  kCmdFinish10510 = 21403,
  kCmdPersonalFinance = 21404,
  kCmdAccounting = 21405,
  kCmdThirdWay = 21406,
  kCmdOpenSelected = 21407,
  kCmdOpenAndReview = 21408,
  kCmdRunModule = 21409,
  kCmdPostCommand10000 = 21410,
  kIdPreview = 21411,
  kCmdPrintForms = 21412,   // 10529/10530: the library's print list
  kCmdPrintChoice = 21413,  // 10542: the second filter's forms
  kCmdReviewEntries = 21414,  // 10520-10522: the chosen entries' review pages
  kCmdReviewInPages = 21415,  // 10520-10522: the same, in the library's pages
  kCmdTransfer = 21416,       // 10523/10524: send the return
  kCmdFetchLists = 21417,     // 10525: fetch the service's lists
  kCmdPrintLines = 21418,     // 10525: print them
  kIdTransferLines = 21384,
  kIdPrinted = 21349,       // the hand-off chain's pressed controls
  kIdPrintChoiceDone = 21350,
  kIdModeOne = 21366,
  kIdModeThree = 21367,
  kIdModeTwo = 21368,
  kIdTransferred = 21372,
  kIdShowList = 21374,
  kIdPrintLeave = 21378,
  kIdNameText = 21381,
  kIdNoteText = 21382,
  kIdReturnText = 21383,
};

// The string ids the screens show or read.
enum : UINT {
  kIdsLaunchSection = 10595,
  kIdsLaunchKey = 10596,
  kIdsFrameClass = 10598,
  kIdsLaunchProgram = 21504,
  kIdsLaunchFailed = 21505,
  kIdsNothingToPrint = 21510,
  kIdsReviewErrors = 435,
  kIdsReleaseCarried = 20684,
  kIdsChoiceTitle = 432,  // the hand-off's choice of return
  kIdsChoicePrompt = 433,
  kIdsChoiceCancel = 434,
  kIdsFieldMissing = 454,  // the hand-off field is missing: print anyway?
  kIdsFieldMissingAsk = 455,
};
