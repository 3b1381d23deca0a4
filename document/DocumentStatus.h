#pragma once
// Status codes of the document layer (500-557).
#include "foundation/Status.h"

enum : StatusCode {
  kStatusNoPosition = 500,         // no current instance / field position
  kStatusNoDefinition = 501,       // a copy check without form definition
  kStatusDocTruncated = 502,       // the document file ends inside its header or a section
  kStatusDocCorrupt = 503,         // a section's framing or checksum is wrong
  kStatusRecordSkipped = 504,      // a damaged instance record was skipped; opened read-only
  kStatusIncompleteReturn = 505,   // saving a return that was not read whole is refused
  kStatusDuplicateCopy = 506,      // the copy number exists under the same parent
  kStatusOddMarks = 507,           // component section with an odd number of marks
  kStatusDocVersion = 508,         // written by a newer format version
  kStatusBadComponent = 510,       // component record tag or name length wrong
  kStatusBadHeader = 512,          // not a document file
  kStatusNoFieldEntry = 213,       // a field number without directory entry
  kStatusNoLibrary = 520,          // the return's form library does not exist
  kStatusUnknownComponent = 522,
  kStatusTooManyCopies = 534,      // copy number above the form's maximum
  kStatusUnknownLibrary = 539,
  kStatusEstimateLocked = 540,
  kStatusEstimate = 541,
  kStatusNoDocumentFile = 543,
  kStatusGroupConflict = 544,      // an exclusive option group with two options set
  kStatusOutOfLimits = 546,        // a value outside its type's limits
  kStatusBadIdNumber = 547,        // an SSN, ITIN or EIN that cannot be issued
  kStatusRequiredEmpty = 548,      // a required field without a value     // no document file open
  kStatusBadListenerCode = 549,
  kStatusBadEventCode = 552,
  kStatusEventNeedsTarget = 553,
  kStatusRefused = 554,
  kStatusNoPathTarget = 556,       // a request maps to no instance
  kStatusDocumentPath = 557,       // the shared document file can be neither opened nor created
  kStatusBadPath = 558,            // an instance path text that does not parse
  kStatusBadInstance = 6,          // attach without return, wrong parent or name
  kStatusStoreRefused = 4,         // a store the field does not take (calculated, locked, growth while locked)
  kStatusNoMainForm = 803,
};
