#pragma once
// Win32 only. What a document's print command holds between runs: the mode,
// the forms to print, the printer set-up of the run and the print options.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "foundation/TextString.h"

class FormDocument;
class FormInstance;

enum : int32_t {
  kPrintModeFilterA = 0,     // the library's print list
  kPrintModeKeepList = 1,    // the forms already listed
  kPrintModeExporter = 2,    // through the exporter
  kPrintModeNothing = 3,
  kPrintModeFilterB = 4,     // every form in the return's order
  kPrintModeMarked = 5,      // the forms marked for printing
  kPrintModeCurrent = 6,     // the current form
};

enum : uint16_t { kFormMarkedForPrint = 4 };

struct PrintSettings {
  int16_t optionA = 1;   // leave out forms with no entries (modes 0 and 4)
  int16_t optionB = 0;   // the forms as given (modes 5 and 6)
  int32_t mode = kPrintModeCurrent;
  FormDocument* ret = nullptr;
  std::vector<FormInstance*> forms;  // not owned
  HGLOBAL devMode = nullptr;
  HGLOBAL devNames = nullptr;
  int16_t trueSize = 1;      // run option 1
  int16_t filingCopy = 1;    // run option 2: 0 the client copy
  int16_t fieldNames = 0;    // run option 3
  int16_t statements = 1;    // run option 4
  int16_t freshSetup = 1;    // run option 5: 0 once the default printer was taken
  int16_t copies = 1;        // run option 6
  TextString title;
  FormInstance* currentForm = nullptr;
  uint16_t exporterStatus = 0;
  int16_t currentRow = -1;

  bool HasSetup() const { return devMode != nullptr || devNames != nullptr; }
  // Frees the printer set-up and zeroes the handles, so no later path frees
  // or uses them again.
  void ReleaseSetup() {
    if (devMode != nullptr) ::GlobalFree(devMode);
    if (devNames != nullptr) ::GlobalFree(devNames);
    devMode = devNames = nullptr;
  }
};
