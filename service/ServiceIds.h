/*
 * Gives the numbers that tie the service module to its resources: texts loaded through
 * ServiceString, the update dialogs' templates and controls, the menu commands, and three status
 * values. Some of the texts serve as printf formats, so their placeholders must keep fitting the
 * arguments the module passes.
 */
#pragma once
// The service module's string ids, command ids and template ids.
#include <cstdint>

enum : uint16_t {
  kIdsUpdateInstalling = 9053,
  kIdsUpdateNotDownloaded = 9054,
  kIdsUpdateAvailable = 9055,
  kIdsUpdateNone = 9056,
  kIdsUpdatePackage = 9057,
  kIdsInstaller = 9058,
  // A format taking one string, the installer's name.
  kIdsInstallerFailed = 9059,
  kIdsUpdateFolderKey = 9060,
  kIdsUpdateSection = 9061,
  kIdsUpdateFailed = 9062,
  kIdsUpdatePrepare = 9063,
  kIdsUpdateChecking = 9064,
  kIdsUpdateInfoSection = 9065,
  kIdsUpdateInfoKey1 = 9066,
  kIdsUpdateInfoKey2 = 9067,
  kIdsUpdateInfoKey3 = 9068,
  kIdsServiceFile = 11450,
  kIdsHelperDll = 11451,
  kIdsHelperFunction = 11452,
  kIdsHelperText = 11453,
  kIdsHelperIniName = 11454,
  kIdsServiceProgram = 11456,
  kIdsFileListProgramFile = 11459,
  kIdsFileListDataFile = 11460,
  kIdsServiceNotReady = 11461,
  kIdsFileListSeparator = 11462,
  kIdsFileListReplaceA = 11463,
  kIdsFileListReplaceB = 11464,
  kIdsFileListBaseKey = 11466,
  // A format taking one string, the names of the files with a line break after each.
  kIdsFileListQuestion = 11467,
  kIdsServicePage = 11471,
  kIdsTransferDll = 11472,
  kIdsInterfaceDll = 11473,
  kIdsTransmitBusy = 11475,
  kIdsAnswerDefault = 11476,
  kIdsAnswerSection = 11477,
  kIdsAnswerKey = 11478,
  kIdsUpdateRequest = 11480,
  kIdsTransferBusy = 11481,
  kIdsTransferDone = 11482,
  // A format taking one unsigned number, the status of the transfer.
  kIdsTransferFailed = 11483,
  kIdsServiceText = 20673,
  kIdsZoomSection = 10591,
  kIdsWorkBusy = 10546,
  kIdsSaveFailed = 9003,
};

enum : uint16_t {
  kUpdateDialogTemplate = 8009,
  kUpdateDetailsTemplate = 8010,
  kIdcUpdateStatus = 1000,
  kIdcUpdateInstall = 1001,
  kIdcUpdateDetails = 1002,
  // Shares 1000 with kIdcUpdateStatus; the two controls belong to different dialogs, so the
  // numbers do not meet.
  kIdcUpdateDetailsList = 1000,
  // The dialog's own check command (posted to itself).
  kIdUpdateCheck = 8009,
};

// The service commands of the menu.
enum : uint16_t {
  ID_SERVICE_PAGE = 0x5420,
  ID_SERVICE_TEXT = 0x5421,
  ID_SERVICE_CONNECT = 0x5422,
  ID_SERVICE_UPDATE = 0x5423,
  ID_SERVICE_TRANSMIT = 0x5424,
  ID_SERVICE_FILE_LIST = 0x5425,
  ID_SERVICE_TRANSFER = 0x5426,
};

enum : uint16_t { kStatusServiceCancelled = 3002, kStatusServiceMissing = 6, kStatusServiceFailed = 2 };
