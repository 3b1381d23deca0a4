#pragma once
// The foundation's seam to the file system. Paths are in the Windows form on
// both sides: drive letter and colon, backslash separators (a slash is taken
// as a separator too). The POSIX side presents the host root as drive Z:, as
// Wine does, so Z:\tmp\x.dat is the host's /tmp/x.dat; another drive letter
// names nothing there (error 3).
//
// Each call first clears the recorded system error; a failing call leaves the
// operating system's (DOS/Win32) error number, read with FsLastError. The
// C run-time stream calls made directly on a FILE (fread, fwrite, fflush,
// fclose, fseek) record theirs too when FsClearError ran before them.
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Attribute bits of a found item.
enum : uint32_t {
  kFsAttrReadOnly = 0x01,
  kFsAttrFolder = 0x10,
  kFsAttrArchive = 0x20,
};

struct FsStat {
  bool isFolder;
  uint32_t size;     // bytes (files past 4 GB report 0xFFFFFFFF)
  int64_t modified;  // C time value of the last change, UTC
};

struct FsFindData {
  char name[260];
  uint32_t attributes;
  uint32_t size;
};

// The error number of the last failing call since FsClearError (0: none).
uint32_t FsLastError();
void FsClearError();

// _fullpath: the absolute, normalised form of a path ("" gives the current
// folder); false when it does not fit `size` characters or cannot be made.
bool FsFullPath(const char* path, char* out, size_t size);
// _getcwd in the Windows form; false when it does not fit.
bool FsCurrentFolder(char* out, size_t size);
// _stat.
bool FsStatPath(const char* path, FsStat* out);
// fopen with a run-time mode text; null on failure.
FILE* FsOpen(const char* path, const char* mode);
// rename: fails when `to` exists (as on Windows).
bool FsRename(const char* from, const char* to);
// remove: files only.
bool FsRemove(const char* path);
bool FsMakeFolder(const char* path);
bool FsRemoveFolder(const char* path);
// _access with mode 2: the path exists and may be written.
bool FsCanWrite(const char* path);
// Writes out the stream's buffer and cuts the file at the current position.
bool FsTruncate(FILE* file);
// Writes the stream's buffer and the file's data to the disk (fsync, FlushFileBuffers).
bool FsSyncFile(FILE* file);
// Replaces `target` by `temp` in one step (the old file stays whole until the
// replace succeeds), keeping the replaced file's permissions: its attributes
// (hidden, system, archive, not indexed) or its mode are given to temp, then
// MoveFileEx with REPLACE_EXISTING | WRITE_THROUGH, or an atomic rename.
// Both must be in the same folder.
bool FsReplace(const char* temp, const char* target);
// Creates a new, empty file with a unique name in the folder of `target`
// (exclusively), named for this process (FsFormatTempName), with the
// permissions a new file gets there, and stores its path in out.
bool FsCreateTempBeside(const char* target, char* out, size_t size);

// This process's id, and whether the process of an id is running (a process
// that cannot be looked at counts as running).
uint32_t FsProcessId();
bool FsProcessRuns(uint32_t pid);

// Temporary files made beside a file are named ~td<pid>-<n>.tmp, pid and n
// in decimal, so that a file left by a process that was killed can be told
// from one being written (FsParseTempName gives its pid).
inline int FsFormatTempName(char* out, size_t size, uint32_t pid, uint32_t n) {
  return std::snprintf(out, size, "~td%lu-%lu.tmp", static_cast<unsigned long>(pid),
                       static_cast<unsigned long>(n));
}
inline bool FsParseTempName(const char* name, uint32_t* pid) {
  if (name[0] != '~' || (name[1] | 0x20) != 't' || (name[2] | 0x20) != 'd') return false;
  const char* p = name + 3;
  uint64_t value = 0;
  const char* digits = p;
  for (; *p >= '0' && *p <= '9' && p - digits < 10; ++p) value = value * 10 + uint64_t(*p - '0');
  if (p == digits || value > 0xFFFFFFFFu || *p++ != '-') return false;
  const char* seq = p;
  while (*p >= '0' && *p <= '9') ++p;
  if (p == seq || p - seq > 10) return false;
  if (p[0] != '.' || (p[1] | 0x20) != 't' || (p[2] | 0x20) != 'm' || (p[3] | 0x20) != 'p' || p[4]) return false;
  *pid = static_cast<uint32_t>(value);
  return true;
}

// _findfirst / _findnext / _findclose. The pattern's last component may hold
// * and ? (matched without regard to case). FsFindFirst returns kFsNoFind when
// nothing can be found: error 2 when the folder holds no match, another
// error (3 for a missing folder) otherwise. FsFindNext returns false at the
// end. Every handle that FsFindFirst returned is closed with FsFindClose.
typedef intptr_t FsFindHandle;
constexpr FsFindHandle kFsNoFind = -1;
FsFindHandle FsFindFirst(const char* pattern, FsFindData* out);
bool FsFindNext(FsFindHandle handle, FsFindData* out);
void FsFindClose(FsFindHandle handle);
