#pragma once
// Engine error words and query message ids.
#include <cstdint>

namespace ret {

enum EngineError : uint16_t {
  kErrNone = 0,
  kErrBadHandle = 1001,     // bad, stale or wrong-kind handle
  kErrBadArgument = 1002,
  kErrNoMemory = 1003,
  kErrCancelled = 1004,
  kErrUnreadable = 1005,    // the file cannot be opened or read
  kErrNotCollection = 1006, // not a collection, or another version
  kErrDamaged = 1007,       // a section or a structure is inconsistent
  kErrNoSuchItem = 1011,    // no such item or style
  kErrNoView = 1012,        // the view has no host or no position
  kErrHitNotMoved = 1030,   // the hit is not moved to (not a failure)
  kErrNoSuchHit = 1031,
  kErrAtEnd = 1033,         // a scroll that cannot move
  kErrGdi = 1040,
};

// Query message ids, texts in the program's string table. Warnings leave the
// query running; the others give no result list.
enum QueryMessage : int32_t {
  kMsgNone = 0,
  kMsgNoWords = 25660,
  kMsgUnclosedQuote = 25661,      // warning
  kMsgUnmatchedParen = 25662,     // warning
  kMsgOperatorAlone = 25663,      // warning
  kMsgOnlyExcluded = 25664,
  kMsgNearNotWords = 25665,       // warning: read as AND
  kMsgCancelled = 25666,
  kMsgDamaged = 25667,
};

}  // namespace ret
