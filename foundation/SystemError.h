#pragma once
// Status codes of the file, path, stream and archive classes, and the map from
// the operating system's (DOS/Win32) error numbers to them.
#include <cstdint>

#include "foundation/Status.h"

enum : StatusCode {
  kStatusBadMode = 4,            // operation does not fit the object's mode; default of truncate, stat, folders
  kStatusPathAtRoot = 101,       // going up from the root folder
  kStatusFullPathFailed = 102,   // a path could not be made absolute
  kStatusAlreadyOpen = 106,
  kStatusWriteFailed = 107,
  kStatusNoStream = 108,         // an archive without a stream
  kStatusPrintFailed = 109,
  kStatusFlushFailed = 110,
  kStatusSeekFailed = 111,
  kStatusCloseFailed = 112,
  kStatusOpenFailed = 113,
  kStatusBadNumber = 114,        // a number token that converts nothing
  kStatusNumberTooLong = 115,    // a number token of 79 characters or more
  kStatusFileNotFound = 117,
  kStatusReadFailed = 119,
  kStatusPathNotFound = 122,
  kStatusTooManyOpenFiles = 123,
  kStatusAccessDenied = 124,
  kStatusInvalidDrive = 125,
  kStatusCurrentFolder = 126,
  kStatusWriteProtected = 127,
  kStatusNotReady = 128,
  kStatusNotDosDisk = 129,
  kStatusOutOfPaper = 130,
  kStatusSharingViolation = 131,
  kStatusLockViolation = 132,
  kStatusWrongDisk = 133,
  kStatusPrintQueueFull = 134,
  kStatusPrintCancelled = 135,
  kStatusFileExists = 136,
  kStatusRenameFailed = 137,
  kStatusDeleteFailed = 138,
  kStatusEmptyPath = 141,        // testing the existence of an empty path
  kStatusEndOfFile = 146,
  kStatusNotBinary = 151,        // an archive on a text-mode stream
};

// The status for an operating-system error number; a number the table does
// not know gives defaultCode. The number 0 (no error recorded) also gives
// defaultCode: this map is asked only after a failure, which must never read
// as success.
StatusCode MapSystemErrorCode(uint32_t error, StatusCode defaultCode);

// MapSystemErrorCode of the error number that the last failing file call
// recorded (the run time's _doserrno; see FileSystem.h).
StatusCode MapSystemError(StatusCode defaultCode);
