#pragma once
// The file in which the reference tool window keeps its saved references
// when the return carries none: the stored form of the list (u16 count,
// then each named reference). It is written to a temporary file beside it
// and moved over the old one, so a failed write leaves the old list whole.
#include <string>

#include "reference/ReferenceList.h"

enum : StatusCode {
  kStatusOwnListOpen = 25934,   // the file cannot be opened or made
  kStatusOwnListWrite = 25935,  // writing or replacing it failed
};

// 0 and the list read; the open failure when the file is missing or
// unreadable; a read that stops early keeps what was read whole and gives
// its status (502 or 503).
StatusCode LoadOwnListFile(const std::string& path, NamedReferenceList& list);
// Writes path + ".tmp", then replaces path with it.
StatusCode SaveOwnListFile(const std::string& path, const NamedReferenceList& list);
