/*
 * Turns operating-system error numbers into status codes through one fixed table, with
 * MapSystemError supplying the number that FsLastError reports.
 */
#include "foundation/SystemError.h"

#include "foundation/FileSystem.h"

namespace {
struct ErrorRow {
  uint32_t error;
  StatusCode status;
};

// Two numbers may share a status, as 5 and 65 both give access denied, but a number needs a single
// row: the scan returns the first match.
const ErrorRow kErrorTable[] = {
    {2, kStatusFileNotFound},       {3, kStatusPathNotFound},
    {4, kStatusTooManyOpenFiles},   {5, kStatusAccessDenied},
    {8, kStatusNoMemory},           {15, kStatusInvalidDrive},
    {16, kStatusCurrentFolder},     {19, kStatusWriteProtected},
    {21, kStatusNotReady},          {25, kStatusSeekFailed},
    {26, kStatusNotDosDisk},        {28, kStatusOutOfPaper},
    {32, kStatusSharingViolation},  {33, kStatusLockViolation},
    {34, kStatusWrongDisk},         {61, kStatusPrintQueueFull},
    {63, kStatusPrintCancelled},    {65, kStatusAccessDenied},
    {80, kStatusFileExists},
};
}  // namespace

StatusCode MapSystemErrorCode(uint32_t error, StatusCode defaultCode) {
  for (const ErrorRow& row : kErrorTable) {
    if (row.error == error) return row.status;
  }
  return defaultCode;
}

StatusCode MapSystemError(StatusCode defaultCode) {
  return MapSystemErrorCode(FsLastError(), defaultCode);
}
