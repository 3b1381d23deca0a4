// The file-system seam on a POSIX host: Windows-form paths over the host's
// tree, with the host root as drive Z:, and errno turned into the error
// numbers that the Win32 run time would record.
#define _FILE_OFFSET_BITS 64

#include "foundation/FileSystem.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Memory.h"

namespace {

uint32_t g_error = 0;

void FsClearErrorState() {
  g_error = 0;
  errno = 0;
}

constexpr size_t kHostRoom = 4096;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

void Record(uint32_t error) { g_error = error; }

bool HostExists(const char* host) {
  struct stat st;
  return stat(host, &st) == 0;
}

// The folder part of a host path exists (decides file-not-found against
// path-not-found, as Windows tells them apart).
bool ParentExists(const char* host) {
  char parent[kHostRoom];
  std::snprintf(parent, sizeof parent, "%s", host);
  char* slash = std::strrchr(parent, '/');
  if (!slash) return true;
  if (slash == parent) return true;
  *slash = 0;
  struct stat st;
  return stat(parent, &st) == 0 && S_ISDIR(st.st_mode);
}

uint32_t DosError(int err, const char* host) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return (host && !ParentExists(host)) ? 3 : 2;
    case ENOTDIR: return 3;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: case EISDIR: return 5;
    case ENOMEM: return 8;
    case EROFS: return 19;
    case ESPIPE: return 25;
    case EBUSY: case ETXTBSY: return 32;
    case EEXIST: return 183;  // ERROR_ALREADY_EXISTS
    case ENOSPC: return 112;  // ERROR_DISK_FULL
    case ENOTEMPTY: return 145;
    case ENAMETOOLONG: return 206;
    case EINVAL: return 87;
    default: return 31;       // ERROR_GEN_FAILURE
  }
}

void RecordErrno(const char* host) { Record(DosError(errno, host)); }

// Names are found without regard to case, as under Wine: each component
// that is missing as written takes the spelling of the one entry of its
// folder that matches it case-insensitively. A component with no match (a
// file about to be made) stays as written, and so does the rest.
void MatchCase(char* host) {
  struct stat st;
  if (host[0] == 0 || lstat(host, &st) == 0) return;
  char* component = host[0] == '/' ? host + 1 : host;
  while (*component) {
    char* slash = std::strchr(component, '/');
    if (slash) *slash = 0;
    if (*component && lstat(host, &st) != 0) {
      bool found = false;
      char* parentEnd = component > host ? component - 1 : nullptr;
      const char* parent = ".";
      if (parentEnd == host) {
        parent = "/";
      } else if (parentEnd) {
        *parentEnd = 0;
        parent = host;
      }
      if (DIR* dir = opendir(parent)) {
        while (struct dirent* entry = readdir(dir)) {
          if (strcasecmp(entry->d_name, component) == 0) {
            std::memcpy(component, entry->d_name, std::strlen(component));
            found = true;
            break;
          }
        }
        closedir(dir);
      }
      if (parentEnd && parentEnd != host) *parentEnd = '/';
      if (!found) {
        if (slash) *slash = '/';
        return;
      }
    }
    if (!slash) return;
    *slash = '/';
    component = slash + 1;
  }
}

// A Windows-form path as a host path: Z: and the current drive map to the
// host tree, separators become slashes. False (error 3) for another drive or
// a path that does not fit.
bool ToHost(const char* path, char* out, size_t size) {
  if (!path) path = "";
  const char* p = path;
  if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    if (std::toupper(static_cast<unsigned char>(p[0])) != 'Z') {
      Record(3);
      return false;
    }
    p += 2;
  }
  size_t n = std::strlen(p);
  if (n + 1 > size) {
    Record(206);
    return false;
  }
  for (size_t i = 0; i < n; ++i) out[i] = IsSeparator(p[i]) ? '/' : p[i];
  out[n] = 0;
  MatchCase(out);
  return true;
}

// A host path in the Windows form (Z: plus the path with backslashes).
bool FromHost(const char* host, char* out, size_t size) {
  size_t n = std::strlen(host);
  if (n + 3 > size) return false;
  out[0] = 'Z';
  out[1] = ':';
  for (size_t i = 0; i < n; ++i) out[2 + i] = host[i] == '/' ? '\\' : host[i];
  out[2 + n] = 0;
  return true;
}

// Case-insensitive wildcard match of a name against * and ?; "*.*" matches
// every name, as on Windows.
bool Matches(const char* pattern, const char* name) {
  if (std::strcmp(pattern, "*.*") == 0) return true;
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' ||
               std::tolower(static_cast<unsigned char>(*pattern)) ==
                   std::tolower(static_cast<unsigned char>(*name))) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == 0;
}

struct FindState {
  DIR* dir;
  char folder[kHostRoom];
  char pattern[260];
};

bool FillFound(FindState* state, FsFindData* out) {
  for (;;) {
    errno = 0;
    struct dirent* found = readdir(state->dir);
    if (!found) {
      Record(errno ? DosError(errno, nullptr) : 18);  // ERROR_NO_MORE_FILES
      return false;
    }
    if (!Matches(state->pattern, found->d_name)) continue;
    char full[kHostRoom + 260];
    std::snprintf(full, sizeof full, "%s/%s", state->folder, found->d_name);
    struct stat st;
    if (stat(full, &st) != 0 && lstat(full, &st) != 0) continue;
    std::snprintf(out->name, sizeof out->name, "%s", found->d_name);
    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode)) {
      attributes |= kFsAttrFolder;
    } else {
      attributes |= kFsAttrArchive;
    }
    if (access(full, W_OK) != 0) attributes |= kFsAttrReadOnly;
    out->attributes = attributes;
    out->size = S_ISDIR(st.st_mode) ? 0
              : st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu
              : static_cast<uint32_t>(st.st_size);
    return true;
  }
}

// Runs a host call on the host form of path; records errno when it fails.
template <typename Call>
bool OnHost(const char* path, Call call) {
  FsClearErrorState();
  char host[kHostRoom];
  if (!ToHost(path, host, sizeof host)) return false;
  if (call(host) != 0) {
    RecordErrno(host);
    return false;
  }
  return true;
}

}  // namespace

uint32_t FsLastError() { return g_error ? g_error : DosError(errno, nullptr); }

void FsClearError() { FsClearErrorState(); }

bool FsCurrentFolder(char* out, size_t size) {
  FsClearError();
  char host[kHostRoom];
  if (!getcwd(host, sizeof host)) {
    RecordErrno(nullptr);
    return false;
  }
  if (!FromHost(host, out, size)) {
    Record(206);
    return false;
  }
  return true;
}

bool FsFullPath(const char* path, char* out, size_t size) {
  FsClearError();
  if (!path) path = "";
  char drive = 'Z';
  const char* rest = path;
  if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    rest = path + 2;
  }
  // The starting folder: the root of the drive for a rooted text, else the
  // current folder (drive Z:) or the root (another drive, which has none).
  char work[kHostRoom * 2];
  size_t n = 0;
  if (IsSeparator(rest[0]) || drive != 'Z') {
    work[n++] = '\\';
  } else {
    char cwd[kHostRoom];
    if (!FsCurrentFolder(cwd, sizeof cwd)) return false;
    n = std::strlen(cwd) - 2;
    std::memcpy(work, cwd + 2, n);
  }
  // Components of the rest, resolving . and .. (.. stops at the root).
  const char* p = rest;
  bool trailing = false;
  while (*p) {
    while (IsSeparator(*p)) ++p;
    if (!*p) {
      trailing = true;
      break;
    }
    const char* start = p;
    while (*p && !IsSeparator(*p)) ++p;
    size_t len = static_cast<size_t>(p - start);
    if (len == 1 && start[0] == '.') continue;
    if (len == 2 && start[0] == '.' && start[1] == '.') {
      while (n > 1 && work[n - 1] != '\\') --n;
      if (n > 1) --n;
      continue;
    }
    if (n + len + 2 >= sizeof work) {
      Record(206);
      return false;
    }
    if (n > 1) work[n++] = '\\';
    std::memcpy(work + n, start, len);
    n += len;
  }
  if (trailing && !(n == 1 && work[0] == '\\')) work[n++] = '\\';
  work[n] = 0;
  if (n + 3 > size) {
    Record(206);
    return false;
  }
  out[0] = drive;
  out[1] = ':';
  std::memcpy(out + 2, work, n + 1);
  return true;
}

bool FsStatPath(const char* path, FsStat* out) {
  FsClearError();
  char host[kHostRoom];
  if (!ToHost(path, host, sizeof host)) return false;
  struct stat st;
  if (host[0] == 0 || stat(host, &st) != 0) {
    if (host[0] == 0) errno = ENOENT;
    RecordErrno(host);
    return false;
  }
  out->isFolder = S_ISDIR(st.st_mode);
  out->size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  out->modified = static_cast<int64_t>(st.st_mtime);
  return true;
}

FILE* FsOpen(const char* path, const char* mode) {
  FsClearError();
  char host[kHostRoom];
  if (!ToHost(path, host, sizeof host)) return nullptr;
  struct stat st;
  if (stat(host, &st) == 0 && S_ISDIR(st.st_mode)) {
    Record(5);  // a folder cannot be opened as a file
    return nullptr;
  }
  FILE* file = std::fopen(host, mode);
  if (!file) RecordErrno(host);
  return file;
}

bool FsRename(const char* from, const char* to) {
  FsClearError();
  char hostFrom[kHostRoom];
  char hostTo[kHostRoom];
  if (!ToHost(from, hostFrom, sizeof hostFrom) || !ToHost(to, hostTo, sizeof hostTo)) return false;
  if (!HostExists(hostFrom)) {
    errno = ENOENT;
    RecordErrno(hostFrom);
    return false;
  }
  struct stat st;
  if (lstat(hostTo, &st) == 0) {
    Record(183);
    return false;
  }
  if (std::rename(hostFrom, hostTo) != 0) {
    RecordErrno(hostTo);
    return false;
  }
  return true;
}

bool FsRemove(const char* path) {
  return OnHost(path, [](const char* host) { return unlink(host); });
}

bool FsMakeFolder(const char* path) {
  return OnHost(path, [](const char* host) { return mkdir(host, 0777); });
}

bool FsRemoveFolder(const char* path) {
  return OnHost(path, [](const char* host) {
    int result = rmdir(host);
    if (result != 0 && errno == EEXIST) errno = ENOTEMPTY;
    return result;
  });
}

bool FsCanWrite(const char* path) {
  return OnHost(path, [](const char* host) { return access(host, W_OK); });
}

bool FsTruncate(FILE* file) {
  FsClearError();
  if (std::fflush(file) != 0) {
    RecordErrno(nullptr);
    return false;
  }
  off_t at = ftello(file);
  if (at < 0 || ftruncate(fileno(file), at) != 0) {
    RecordErrno(nullptr);
    return false;
  }
  return true;
}

bool FsSyncFile(FILE* file) {
  FsClearError();
  if (std::fflush(file) != 0 || fsync(fileno(file)) != 0) {
    RecordErrno(nullptr);
    return false;
  }
  return true;
}

bool FsReplace(const char* temp, const char* target) {
  FsClearError();
  char hostTemp[kHostRoom];
  char hostTarget[kHostRoom];
  if (!ToHost(temp, hostTemp, sizeof hostTemp) || !ToHost(target, hostTarget, sizeof hostTarget)) {
    return false;
  }
  // The new file takes the old one's mode (when it may: a file of another
  // owner keeps the new file's own).
  struct stat old;
  if (stat(hostTarget, &old) == 0 && S_ISREG(old.st_mode)) chmod(hostTemp, old.st_mode & 07777);
  errno = 0;
  if (std::rename(hostTemp, hostTarget) != 0) {
    RecordErrno(hostTarget);
    return false;
  }
  // Make the new directory entry durable as well.
  char folder[kHostRoom];
  std::snprintf(folder, sizeof folder, "%s", hostTarget);
  char* slash = std::strrchr(folder, '/');
  if (slash) {
    if (slash == folder) slash[1] = 0; else *slash = 0;
  } else {
    std::strcpy(folder, ".");
  }
  int fd = open(folder, O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  return true;
}

uint32_t FsProcessId() { return static_cast<uint32_t>(getpid()); }

bool FsProcessRuns(uint32_t pid) {
  if (pid == 0 || pid > 0x7FFFFFFFu) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool FsCreateTempBeside(const char* target, char* out, size_t size) {
  FsClearError();
  char host[kHostRoom];
  if (!ToHost(target, host, sizeof host)) return false;
  char* slash = std::strrchr(host, '/');
  size_t folder = slash ? static_cast<size_t>(slash - host) + 1 : 0;
  static uint32_t counter = 0;
  char name[kHostRoom + 32];
  int fd = -1;
  for (int attempt = 0; attempt < 10000 && fd < 0; ++attempt) {
    char leaf[32];
    FsFormatTempName(leaf, sizeof leaf, FsProcessId(), ++counter);
    if (folder + std::strlen(leaf) + 1 > sizeof name) {
      Record(206);
      return false;
    }
    std::memcpy(name, host, folder);
    std::strcpy(name + folder, leaf);
    fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    RecordErrno(name);
    return false;
  }
  close(fd);
  bool absolute = name[0] == '/';
  bool fits = absolute ? FromHost(name, out, size) : std::strlen(name) + 1 <= size;
  if (fits && !absolute) std::strcpy(out, name);
  if (!fits) {
    unlink(name);
    Record(206);
    return false;
  }
  if (!absolute) {
    for (char* c = out; *c; ++c) if (*c == '/') *c = '\\';
  }
  return true;
}

FsFindHandle FsFindFirst(const char* pattern, FsFindData* out) {
  FsClearError();
  char host[kHostRoom];
  if (!ToHost(pattern, host, sizeof host)) return kFsNoFind;
  FindState* state = static_cast<FindState*>(MemAlloc(sizeof(FindState)));
  if (!state) {
    Record(8);
    return kFsNoFind;
  }
  char* slash = std::strrchr(host, '/');
  const char* namePattern = slash ? slash + 1 : host;
  if (std::strlen(namePattern) >= sizeof state->pattern) {
    MemFree(state);
    Record(206);
    return kFsNoFind;
  }
  std::strcpy(state->pattern, namePattern);
  if (slash) {
    *slash = 0;
    std::snprintf(state->folder, sizeof state->folder, "%s", slash == host ? "/" : host);
  } else {
    std::strcpy(state->folder, ".");
  }
  state->dir = opendir(state->folder);
  if (!state->dir) {
    Record(errno == ENOENT || errno == ENOTDIR ? 3 : DosError(errno, nullptr));
    MemFree(state);
    return kFsNoFind;
  }
  if (!FillFound(state, out)) {
    closedir(state->dir);
    MemFree(state);
    Record(2);
    return kFsNoFind;
  }
  return reinterpret_cast<FsFindHandle>(state);
}

bool FsFindNext(FsFindHandle handle, FsFindData* out) {
  FsClearError();
  if (handle == kFsNoFind) return false;
  return FillFound(reinterpret_cast<FindState*>(handle), out);
}

void FsFindClose(FsFindHandle handle) {
  if (handle == kFsNoFind) return;
  FindState* state = reinterpret_cast<FindState*>(handle);
  closedir(state->dir);
  MemFree(state);
}
