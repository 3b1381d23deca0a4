#pragma once
// The process-wide registry of indexed resource files open for reading.
//
// A reader is shared by every handle that opens its path (case-insensitive
// folder and name) and counted; when its count drops to 0 it stays open for
// later users, stamped with the time. At 40 or more registered files, each
// open first closes the unused reader with the oldest stamp (at most one per
// open; when all are in use the registry grows). A file open read-write is
// never shared; it is registered while held, so that no reader and no second
// writer opens its path meanwhile (124), and it is refused while readers hold
// its path.
//
// The registry is built by static initialisation and cleaned up once at exit:
// unused files are closed, every file object is deleted. User-interface
// thread only.
#include <cstdint>

#include "foundation/IndexedFile.h"

class FilePath;

class OpenFileRegistry {
public:
  static constexpr uint16_t kKeepOpen = 40;

  // The clock that stamps last use: seconds as the run time's time() gives
  // them. Tests put their own; null restores time().
  typedef uint32_t (*Clock)();
  static void SetClock(Clock clock);

  // The shared reader of the file named by `names` (its folder and name), its
  // count raised by one. A new reader reads and checks the header and the
  // whole index. 124 when the path is held for writing; 3 out of memory;
  // 117, 120, 146 and the file's failures from opening.
  static StatusCode OpenReadOnly(const StdioFile& names, IndexedFile** out);
  // A writer of its own for the file. 124 while a handle holds a reader of
  // the path (an unused reader is closed first).
  static StatusCode OpenReadWrite(const StdioFile& names, IndexedFile** out);
  // One user lets go. A reader's count drops (at 0: stamped, then the oldest
  // unused file may be evicted). A writer commits; on success it is closed and
  // deleted, else the failure is returned and the writer stays open. After
  // the clean-up at exit it does nothing (the file is gone already).
  static StatusCode Release(IndexedFile* file);

  // Closes the registered reader of that path when nobody holds it (else 0).
  static StatusCode CloseIfUnused(const StdioFile& names);
  // Closes every reader that nobody holds, last registered first; stops at
  // the first failure.
  static StatusCode CloseAllUnused();

  static uint16_t Count();
  // The registered reader of that path, or null.
  static IndexedFile* Find(const StdioFile& names);

private:
  // Opens a new reader or writer with the open type, loads its index and
  // registers it with one user; deletes it on failure.
  static StatusCode OpenNew(IndexedFile* file, const StdioFile& names, int32_t type,
                            IndexedFile** out);
  static void EvictOldest();
  static StatusCode CloseFile(IndexedFile* file);
  static uint32_t Now();
};
