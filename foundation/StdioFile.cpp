#include "foundation/StdioFile.h"

#include <cstdarg>
#include <cstring>

#include "foundation/DirectoryList.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/SystemError.h"

namespace {
int32_t ClampTime(int64_t time) {
  if (time > INT32_MAX) return INT32_MAX;
  if (time < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(time);
}

bool IsUpdateType(int32_t type) {
  return type == StdioFile::kOpenReadWrite || type == StdioFile::kOpenUpdate ||
         type == StdioFile::kOpenUpdateAppend;
}

// Parses text as a path and copies one of its parts; a folder text is all
// folder (its last component a level, not a name).
StatusCode PartOf(const TextString& text, const TextString& (FilePath::*part)() const,
                  bool isFolder, TextString& out) {
  StatusCode status = kStatusOk;
  FilePath path(&status, text.Text());
  if (status == kStatusOk && isFolder) status = path.DescendIntoName();
  if (status != kStatusOk) return status;
  return out.AssignObject((path.*part)());
}
}  // namespace

StdioFile::StdioFile(StatusCode* status, const char* pathText) {
  if (*status != kStatusOk) return;
  FilePath path(status, pathText);
  if (*status == kStatusOk) *status = SetPath(path);
}

StdioFile::StdioFile(StatusCode* status, const FilePath& path) {
  if (*status == kStatusOk) *status = SetPath(path);
}

StdioFile::StdioFile(StatusCode* status, const DirectoryList& folder, const char* name) {
  if (*status != kStatusOk) return;
  *status = folder.PathText(folder_);
  if (*status == kStatusOk) *status = name_.AssignText(name);
}

StdioFile::~StdioFile() {
  if (file_) std::fclose(file_);
}

StatusCode StdioFile::SetPath(const FilePath& path) {
  StatusCode status = folder_.AssignObject(path.Drive());
  if (status == kStatusOk) status = folder_.AppendString(path.Folder());
  if (status == kStatusOk) status = name_.AssignObject(path.Name());
  if (status == kStatusOk) status = name_.AppendString(path.Extension());
  return status;
}

StatusCode StdioFile::SetNameInCurrentFolder(const char* name) {
  char folder[FilePath::kTextRoom];
  if (!FsCurrentFolder(folder, sizeof folder)) return MapSystemError(kStatusBadMode);
  StatusCode status = folder_.AssignText(folder);
  if (status == kStatusOk) status = name_.AssignText(name);
  return status;
}

StatusCode StdioFile::CopyNames(const StdioFile& other) {
  StatusCode status = folder_.AssignObject(other.folder_);
  if (status == kStatusOk) status = name_.AssignObject(other.name_);
  return status;
}

StatusCode StdioFile::GetDrive(TextString& out) const { return PartOf(folder_, &FilePath::Drive, true, out); }
StatusCode StdioFile::GetFolderPart(TextString& out) const {
  return PartOf(folder_, &FilePath::Folder, true, out);
}
StatusCode StdioFile::GetBaseName(TextString& out) const { return PartOf(name_, &FilePath::Name, false, out); }
StatusCode StdioFile::GetExtension(TextString& out) const {
  return PartOf(name_, &FilePath::Extension, false, out);
}

StatusCode StdioFile::FullName(TextString& out) const {
  StatusCode status = out.AssignObject(folder_);
  uint16_t n = folder_.Length();
  if (status == kStatusOk && n != 0) {
    char last = folder_.CharAt(static_cast<uint16_t>(n - 1));
    if (last != ':' && last != '\\') status = out.AppendChar('\\');
  }
  if (status == kStatusOk) status = out.AppendString(name_);
  return status;
}

bool StdioFile::Equals(const StdioFile& other) const {
  return folder_.EqualsObject(other.folder_) && name_.EqualsObject(other.name_);
}

int16_t StdioFile::Compare(const RootObject* other) const {
  if (!other) return 1;
  const StdioFile& file = *static_cast<const StdioFile*>(other);
  int16_t order = folder_.CompareNoCase(file.folder_.Text());
  if (order == 0) order = name_.CompareNoCase(file.name_.Text());
  return order;
}

int16_t StdioFile::CompareFiles(const void* a, const void* b, uint32_t) {
  if (!a) return b ? -1 : 0;
  return static_cast<const StdioFile*>(a)->Compare(static_cast<const StdioFile*>(b));
}

void StdioFile::OpenState(bool* open, int32_t* type) const {
  *open = IsOpen();
  *type = openType_;
}

bool StdioFile::Exists() const {
  TextString full;
  if (FullName(full) != kStatusOk) return false;
  FsFindData found;
  FsFindHandle handle = FsFindFirst(full.Text(), &found);
  if (handle == kFsNoFind) return false;
  FsFindClose(handle);
  return true;
}

StatusCode StdioFile::Open(int32_t type, bool binary) {
  if (file_) return kStatusAlreadyOpen;
  if ((type == kOpenRead || type == kOpenUpdate || type == kOpenUpdateAppend) && !Exists()) {
    return kStatusFileNotFound;
  }
  const char* mode;
  switch (type) {
    case kOpenReadWrite: mode = Exists() ? "r+" : "w+"; break;
    case kOpenRead: mode = "r"; break;
    case kOpenUpdate: mode = "r+"; break;
    case kOpenWrite: mode = "w"; break;
    case kOpenUpdateAppend: mode = "a+"; break;
    default: mode = "a"; break;
  }
  char modeText[4];
  std::strcpy(modeText, mode);
  if (binary) std::strcat(modeText, "b");
  TextString full;
  StatusCode status = FullName(full);
  if (status != kStatusOk) return status;
  file_ = FsOpen(full.Text(), modeText);
  if (!file_) return kStatusOpenFailed;
  lastOperation_ = kLastNone;
  openType_ = type;
  return kStatusOk;
}

StatusCode StdioFile::Close() {
  if (!file_) return kStatusOk;
  FsClearError();
  int result = std::fclose(file_);
  file_ = nullptr;
  return result == 0 ? StatusCode{kStatusOk} : MapSystemError(kStatusCloseFailed);
}

StatusCode StdioFile::SwitchTo(int32_t operation) {
  int32_t opposite = operation == kLastRead ? kLastWrite : kLastRead;
  if (IsUpdateType(openType_) && lastOperation_ == opposite) return Seek(0, 1);
  return kStatusOk;
}

StatusCode StdioFile::Read(void* buffer, uint32_t count, uint32_t* countRead) {
  *countRead = 0;
  if (!file_) return kStatusBadMode;
  StatusCode status = SwitchTo(kLastRead);
  if (status != kStatusOk) return status;
  FsClearError();
  size_t got = count ? std::fread(buffer, 1, count, file_) : 0;
  *countRead = static_cast<uint32_t>(got);
  lastOperation_ = kLastRead;
  if (got == count) return kStatusOk;
  return std::ferror(file_) ? MapSystemError(kStatusReadFailed) : StatusCode{kStatusEndOfFile};
}

uint16_t StdioFile::ReadOnce(void* buffer, uint16_t count) {
  uint32_t got = 0;
  Read(buffer, count, &got);
  return static_cast<uint16_t>(got);
}

StatusCode StdioFile::Write(const void* buffer, uint32_t count) {
  if (!file_) return kStatusBadMode;
  StatusCode status = SwitchTo(kLastWrite);
  if (status != kStatusOk) return status;
  FsClearError();
  size_t put = count ? std::fwrite(buffer, 1, count, file_) : 0;
  lastOperation_ = kLastWrite;
  return put == count ? StatusCode{kStatusOk} : MapSystemError(kStatusWriteFailed);
}

StatusCode StdioFile::Printf(const char* format, ...) {
  if (!file_) return kStatusBadMode;
  FsClearError();
  va_list args;
  va_start(args, format);
  int result = std::vfprintf(file_, format, args);
  va_end(args);
  return result < 0 ? MapSystemError(kStatusPrintFailed) : StatusCode{kStatusOk};
}

StatusCode StdioFile::Flush() {
  if (!file_) return kStatusBadMode;
  FsClearError();
  if (std::fflush(file_) != 0) return MapSystemError(kStatusFlushFailed);
  if (lastOperation_ == kLastWrite) lastOperation_ = kLastNone;
  return kStatusOk;
}

StatusCode StdioFile::SyncToDisk() {
  if (!file_) return kStatusBadMode;
  if (!FsSyncFile(file_)) return MapSystemError(kStatusFlushFailed);
  if (lastOperation_ == kLastWrite) lastOperation_ = kLastNone;
  return kStatusOk;
}

StatusCode StdioFile::Seek(int32_t offset, int origin) {
  if (!file_) return kStatusBadMode;
  int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  FsClearError();
  if (std::fseek(file_, offset, whence) != 0) return MapSystemError(kStatusSeekFailed);
  lastOperation_ = kLastNone;
  return kStatusOk;
}

int32_t StdioFile::Tell() const { return file_ ? static_cast<int32_t>(std::ftell(file_)) : 0; }

uint32_t StdioFile::Size() {
  if (!file_) {
    DirectoryEntry entry;
    return GetInfo(&entry) == kStatusOk ? entry.Size() : 0;
  }
  long at = std::ftell(file_);
  std::fseek(file_, 0, SEEK_END);
  long end = std::ftell(file_);
  std::fseek(file_, at, SEEK_SET);
  return end < 0 ? 0 : static_cast<uint32_t>(end);
}

StatusCode StdioFile::Truncate() {
  if (!file_) return kStatusBadMode;
  return FsTruncate(file_) ? StatusCode{kStatusOk} : MapSystemError(kStatusBadMode);
}

StatusCode StdioFile::GetInfo(DirectoryEntry* entry) const {
  TextString full;
  StatusCode status = FullName(full);
  if (status != kStatusOk) return status;
  FsStat stat;
  if (!FsStatPath(full.Text(), &stat)) return MapSystemError(kStatusBadMode);
  entry->SetFolder(false);
  entry->SetModifiedTime(ClampTime(stat.modified));
  entry->SetSize(stat.size);
  return entry->SetFileName(name_.Text());
}

StatusCode StdioFile::ModificationTime(int32_t* time) const {
  TextString full;
  StatusCode status = FullName(full);
  if (status != kStatusOk) return status;
  FsStat stat;
  if (!FsStatPath(full.Text(), &stat)) return MapSystemError(kStatusBadMode);
  *time = ClampTime(stat.modified);
  return kStatusOk;
}

StatusCode RenameNamedFile(const char* oldName, const char* newName) {
  return FsRename(oldName, newName) ? StatusCode{kStatusOk} : MapSystemError(kStatusRenameFailed);
}

StatusCode DeleteNamedFile(const char* name) {
  return FsRemove(name) ? StatusCode{kStatusOk} : MapSystemError(kStatusDeleteFailed);
}

bool IsFileReadOnly(const char* path) { return !FsCanWrite(path); }

StatusCode CreateTempFileBeside(const char* target, TextString& tempName) {
  char name[FilePath::kTextRoom + 1];
  if (!FsCreateTempBeside(target, name, sizeof name)) return MapSystemError(kStatusOpenFailed);
  StatusCode status = tempName.AssignText(name);
  if (status != kStatusOk) FsRemove(name);
  return status;
}

StatusCode ReplaceWithFile(const char* tempName, const char* target) {
  return FsReplace(tempName, target) ? StatusCode{kStatusOk} : MapSystemError(kStatusRenameFailed);
}

uint32_t RemoveStaleTempFilesBeside(const char* target) {
  const char* slash = std::strrchr(target, '\\');
  const char* other = std::strrchr(target, '/');
  if (other && (!slash || other > slash)) slash = other;
  size_t folder = slash ? static_cast<size_t>(slash - target) + 1 : 0;
  if (folder == 0 && target[0] && target[1] == ':') folder = 2;
  char path[FilePath::kTextRoom + 1];
  if (folder + 16 > sizeof path) return 0;
  std::memcpy(path, target, folder);
  std::strcpy(path + folder, "~td*.tmp");
  uint32_t removed = 0;
  FsFindData found;
  FsFindHandle find = FsFindFirst(path, &found);
  for (bool more = find != kFsNoFind; more; more = FsFindNext(find, &found)) {
    uint32_t pid = 0;
    if ((found.attributes & kFsAttrFolder) || !FsParseTempName(found.name, &pid)) continue;
    if (pid == FsProcessId() || FsProcessRuns(pid)) continue;
    if (folder + std::strlen(found.name) + 1 > sizeof path) continue;
    std::strcpy(path + folder, found.name);
    if (FsRemove(path)) ++removed;
  }
  FsFindClose(find);
  return removed;
}
