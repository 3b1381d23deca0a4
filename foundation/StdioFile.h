#pragma once
// The program's file object: a named file opened through the C run-time
// stream functions, every failure reported as a StatusCode.
//
// The name is kept as a folder (drive and folder, e.g. C:\TAX) and a name with
// its extension. Open types:
//
//   type                       file must exist   reads and writes may alternate
//   0 kOpenReadWrite           no (created)      yes   (an existing file is kept)
//   1 kOpenRead                yes, else 117     no
//   2 kOpenUpdate              yes, else 117     yes   (from the start)
//   3 kOpenWrite               no (created or emptied)  no
//   4 kOpenUpdateAppend        yes, else 117     yes   (writes go to the end)
//   any other                  no test           appends, write only
//
// In the update types a read after a write (and a write after a read) is
// preceded by a seek by 0 from the current position, as the run time needs.
//
// Failures give the system error mapped with the operation's default code
// (SystemError.h): read 119, write 107, Printf 109, flush 110, seek 111,
// close 112, truncate and stat 4, rename 137, delete 138; plus 106 opening an
// open file, 113 when fopen fails, 117 for a missing file, 146 a read that
// stops at the end of the file, 4 a transfer on a closed file. The file stays
// open after a failed transfer; the caller decides whether to close.
#include <cstdint>
#include <cstdio>

#include "foundation/RootObject.h"
#include "foundation/TextString.h"

class DirectoryEntry;
class DirectoryList;
class FilePath;

class StdioFile : public RootObject {
public:
  enum : int32_t {
    kOpenReadWrite = 0,
    kOpenRead = 1,
    kOpenUpdate = 2,
    kOpenWrite = 3,
    kOpenUpdateAppend = 4,
  };
  enum : int32_t { kLastNone = 0, kLastRead = 1, kLastWrite = 2 };

  StdioFile() = default;
  // Status convention: nothing is done when *status already holds a failure.
  StdioFile(StatusCode* status, const char* pathText);
  StdioFile(StatusCode* status, const FilePath& path);
  // The folder is the listing's path text, the name the given text.
  StdioFile(StatusCode* status, const DirectoryList& folder, const char* name);
  // Closes a file still open (without reporting); owners close it first to
  // learn the close status.
  ~StdioFile() override;
  StdioFile(const StdioFile&) = delete;
  StdioFile& operator=(const StdioFile&) = delete;

  int16_t Compare(const RootObject* other) const override;

  // Naming.
  StatusCode SetPath(const FilePath& path);
  StatusCode SetNameInCurrentFolder(const char* name);
  StatusCode CopyNames(const StdioFile& other);
  StatusCode GetFolder(TextString& out) const { return out.AssignObject(folder_); }
  StatusCode GetName(TextString& out) const { return out.AssignObject(name_); }
  // The drive or folder part of the folder text, the name or extension of
  // the name text; the parse status.
  StatusCode GetDrive(TextString& out) const;
  StatusCode GetFolderPart(TextString& out) const;
  StatusCode GetBaseName(TextString& out) const;
  StatusCode GetExtension(TextString& out) const;
  // Folder, a backslash unless the folder is empty or ends with a colon or a
  // backslash, then the name.
  StatusCode FullName(TextString& out) const;
  // Folder and name equal, case-sensitively.
  bool Equals(const StdioFile& other) const;
  static int16_t CompareFiles(const void* a, const void* b, uint32_t userData);

  // State.
  bool IsOpen() const { return file_ != nullptr; }
  void OpenState(bool* open, int32_t* type) const;
  // The full name names an existing file or folder.
  bool Exists() const;
  FILE* Stream() const { return file_; }

  StatusCode Open(int32_t type, bool binary);
  // Detaches the stream in any case.
  StatusCode Close();

  StatusCode Read(void* buffer, uint32_t count, uint32_t* countRead);
  // The number of bytes read, no status.
  uint16_t ReadOnce(void* buffer, uint16_t count);
  StatusCode Write(const void* buffer, uint32_t count);
  // vfprintf; outside the read/write switching.
  StatusCode Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  StatusCode Flush();
  // Flush, then the file's data to the disk; 110 on failure.
  StatusCode SyncToDisk();
  // origin 0 start, 1 current, 2 end; any other counts as 0.
  StatusCode Seek(int32_t offset, int origin);
  // 0 when closed.
  int32_t Tell() const;
  // An open file's size keeps the position; a closed file's comes from
  // GetInfo (0 when that fails).
  uint32_t Size();
  // Cuts the file at the current position (buffered bytes are written first).
  StatusCode Truncate();

  // Time of the last change, size and the name split at its last dot.
  StatusCode GetInfo(DirectoryEntry* entry) const;
  // The C time value of the last change.
  StatusCode ModificationTime(int32_t* time) const;

private:
  StatusCode SwitchTo(int32_t operation);

  FILE* file_ = nullptr;
  TextString name_;
  TextString folder_;
  int32_t lastOperation_ = kLastNone;
  int32_t openType_ = kOpenReadWrite;
};

// rename; fails when the new name exists. Default status 137.
StatusCode RenameNamedFile(const char* oldName, const char* newName);
// remove; files only. Default status 138.
StatusCode DeleteNamedFile(const char* name);
// true when the path cannot be written (_access mode 2 fails).
bool IsFileReadOnly(const char* path);

// Saving atomically: a new, empty file with a unique name in the folder of
// target (created exclusively), for the caller to write, flush and close;
// then ReplaceWithFile puts it in target's place in one step, the old file
// staying whole until the replace succeeds. Default statuses 113 and 137.
StatusCode CreateTempFileBeside(const char* target, TextString& tempName);
StatusCode ReplaceWithFile(const char* tempName, const char* target);
// Removes the temporary files beside target that a process no longer
// running left behind (a save that was killed); files of any other name,
// and those of running processes, stay. The number removed.
uint32_t RemoveStaleTempFilesBeside(const char* target);
