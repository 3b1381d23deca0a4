// The file-system seam on Win32: the C run time's own calls; the error number
// is the run time's _doserrno, or GetLastError for the calls made directly.
#include "foundation/FileSystem.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <direct.h>
#include <io.h>
#include <sys/stat.h>

namespace {
uint32_t g_error = 0;

void RecordLastError() { g_error = GetLastError(); }

// Some run-time calls (_stat among them) set only errno; its number then
// stands for the system error.
uint32_t ErrorOfErrno(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES: return ERROR_ACCESS_DENIED;
    case EMFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOSPC: return ERROR_DISK_FULL;
    default: return ERROR_GEN_FAILURE;
  }
}
}  // namespace

uint32_t FsLastError() {
  if (g_error) return g_error;
  if (_doserrno) return static_cast<uint32_t>(_doserrno);
  return ErrorOfErrno(errno);
}

void FsClearError() {
  g_error = 0;
  _doserrno = 0;
  errno = 0;
}

bool FsFullPath(const char* path, char* out, size_t size) {
  FsClearError();
  return _fullpath(out, path ? path : "", size) != nullptr;
}

bool FsCurrentFolder(char* out, size_t size) {
  FsClearError();
  return _getcwd(out, static_cast<int>(size)) != nullptr;
}

bool FsStatPath(const char* path, FsStat* out) {
  FsClearError();
  struct _stat64 st;
  if (_stat64(path, &st) != 0) return false;
  out->isFolder = (st.st_mode & _S_IFDIR) != 0;
  out->size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  out->modified = static_cast<int64_t>(st.st_mtime);
  return true;
}

FILE* FsOpen(const char* path, const char* mode) {
  FsClearError();
  return std::fopen(path, mode);
}

bool FsRename(const char* from, const char* to) {
  FsClearError();
  return std::rename(from, to) == 0;
}

bool FsRemove(const char* path) {
  FsClearError();
  return std::remove(path) == 0;
}

bool FsMakeFolder(const char* path) {
  FsClearError();
  return _mkdir(path) == 0;
}

bool FsRemoveFolder(const char* path) {
  FsClearError();
  return _rmdir(path) == 0;
}

bool FsCanWrite(const char* path) {
  FsClearError();
  return _access(path, 2) == 0;
}

bool FsSyncFile(FILE* file) {
  FsClearError();
  if (std::fflush(file) != 0) return false;
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h) != 0;
}

bool FsTruncate(FILE* file) {
  FsClearError();
  if (std::fflush(file) != 0) return false;
  long at = std::ftell(file);
  if (at < 0) return false;
  return _chsize(_fileno(file), at) == 0;
}

bool FsReplace(const char* temp, const char* target) {
  FsClearError();
  if (!MoveFileExA(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    RecordLastError();
    return false;
  }
  return true;
}

bool FsCreateTempBeside(const char* target, char* out, size_t size) {
  FsClearError();
  char folder[MAX_PATH + 1];
  const char* slash = std::strrchr(target, '\\');
  const char* other = std::strrchr(target, '/');
  if (other && (!slash || other > slash)) slash = other;
  size_t n = slash ? static_cast<size_t>(slash - target) + 1 : 0;
  if (n == 0 && target[0] && target[1] == ':') n = 2;
  if (n >= sizeof folder) {
    g_error = ERROR_FILENAME_EXCED_RANGE;
    return false;
  }
  std::memcpy(folder, target, n);
  folder[n] = 0;
  if (n == 0) std::strcpy(folder, ".");
  char name[MAX_PATH + 1];
  if (GetTempFileNameA(folder, "~td", 0, name) == 0) {
    RecordLastError();
    return false;
  }
  if (std::strlen(name) + 1 > size) {
    DeleteFileA(name);
    g_error = ERROR_FILENAME_EXCED_RANGE;
    return false;
  }
  std::strcpy(out, name);
  return true;
}

namespace {
void CopyFound(const struct _finddata_t& found, FsFindData* out) {
  std::strncpy(out->name, found.name, sizeof out->name - 1);
  out->name[sizeof out->name - 1] = 0;
  out->attributes = found.attrib;
  out->size = static_cast<uint32_t>(found.size);
}
}  // namespace

FsFindHandle FsFindFirst(const char* pattern, FsFindData* out) {
  FsClearError();
  struct _finddata_t found;
  intptr_t handle = _findfirst(pattern, &found);
  if (handle == -1) return kFsNoFind;
  CopyFound(found, out);
  return handle;
}

bool FsFindNext(FsFindHandle handle, FsFindData* out) {
  FsClearError();
  if (handle == kFsNoFind) return false;
  struct _finddata_t found;
  if (_findnext(handle, &found) != 0) return false;
  CopyFound(found, out);
  return true;
}

void FsFindClose(FsFindHandle handle) {
  if (handle != kFsNoFind) _findclose(handle);
}
