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
  // The new file takes the old one's attributes, then replaces it in one
  // rename. (ReplaceFile would keep them too, but Wine's moves the old file
  // away and deletes it before it moves the new one in: a save killed in
  // between loses the document.)
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD old = GetFileAttributesA(target);
  if (old != INVALID_FILE_ATTRIBUTES && !(old & FILE_ATTRIBUTE_DIRECTORY)) {
    if (old & kept) SetFileAttributesA(temp, old & kept);
    // And its access list, where it has one of its own (best effort: the
    // folder's inherited one stays otherwise).
    DWORD size = 0;
    GetFileSecurityA(target, DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    if (size > 0 && size < 65536) {
      if (void* sd = std::malloc(size)) {
        if (GetFileSecurityA(target, DACL_SECURITY_INFORMATION, sd, size, &size))
          SetFileSecurityA(temp, DACL_SECURITY_INFORMATION, sd);
        std::free(sd);
      }
    }
  }
  if (!MoveFileExA(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    RecordLastError();
    return false;
  }
  return true;
}

uint32_t FsProcessId() { return GetCurrentProcessId(); }

bool FsProcessRuns(uint32_t pid) {
  if (pid == 0) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return runs;
}

bool FsCreateTempBeside(const char* target, char* out, size_t size) {
  FsClearError();
  const char* slash = std::strrchr(target, '\\');
  const char* other = std::strrchr(target, '/');
  if (other && (!slash || other > slash)) slash = other;
  size_t n = slash ? static_cast<size_t>(slash - target) + 1 : 0;
  if (n == 0 && target[0] && target[1] == ':') n = 2;
  static uint32_t counter = 0;
  char name[MAX_PATH + 1];
  for (int attempt = 0; attempt < 10000; ++attempt) {
    char leaf[32];
    FsFormatTempName(leaf, sizeof leaf, FsProcessId(), ++counter);
    if (n + std::strlen(leaf) + 1 > sizeof name || n + std::strlen(leaf) + 1 > size) {
      g_error = ERROR_FILENAME_EXCED_RANGE;
      return false;
    }
    std::memcpy(name, target, n);
    std::strcpy(name + n, leaf);
    HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      std::strcpy(out, name);
      return true;
    }
    DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      g_error = error;
      return false;
    }
  }
  g_error = ERROR_FILE_EXISTS;
  return false;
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
