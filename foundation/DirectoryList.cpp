/*
 * Lists the files or sub-folders of one folder, and creates or removes a folder given as text. A
 * scan makes the stored path absolute, builds a search text from folder and pattern, turns each
 * accepted find result into an entry with a stat of its full path, and sorts last. Setting a path
 * through SetPath or SetPathText discards the entries. The list owns the array and its entries, so
 * pointers handed out end with the next scan, a clear or the list's destruction.
 */
#include "foundation/DirectoryList.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/FileSystem.h"
#include "foundation/SystemError.h"
#include "foundation/TryStack.h"

namespace {
constexpr uint16_t kEntryRoom = 10;  // initial room and growth step

// Pins a 64-bit time to the 32-bit range instead of letting it wrap: 3000000000 becomes
// 2147483647, not a negative number.
int32_t ClampTime(int64_t time) {
  if (time > INT32_MAX) return INT32_MAX;
  if (time < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(time);
}

// Closes a search however the scan ends.
class FindScope {
public:
  explicit FindScope(FsFindHandle handle) : handle_(handle) {}
  ~FindScope() { FsFindClose(handle_); }
  // A copy would close the same handle a second time.
  FindScope(const FindScope&) = delete;
  FindScope& operator=(const FindScope&) = delete;

private:
  FsFindHandle handle_;
};

StatusCode FolderCall(const char* text, bool (*call)(const char*)) {
  StatusCode status = kStatusOk;
  FilePath path(&status, text);
  // Making the path absolute can leave the last component in the name part, so the descent has to
  // come second. With C:\work as the current folder, a\b becomes folder \work\a with name b, then
  // folder \work\a\b.
  if (status == kStatusOk) status = path.MakeAbsolute();
  if (status == kStatusOk) status = path.DescendIntoName();
  if (status != kStatusOk) return status;
  char full[FilePath::kTextRoom + 1];
  path.ToBuffer(full, sizeof full);
  return call(full) ? StatusCode{kStatusOk} : MapSystemError(kStatusBadMode);
}
}  // namespace

char* DirectoryEntry::FileName(char* buffer, size_t size) const {
  if (!buffer || size == 0) return buffer;
  std::snprintf(buffer, size, "%s%s", name_.Text(), extension_.Text());
  return buffer;
}

StatusCode DirectoryEntry::SetFileName(const char* fileName) {
  // The dot stays with the extension, so FileName joins both parts without adding one: a.tar.gz
  // splits into a.tar and .gz, and .cfg into an empty name and .cfg.
  const char* dot = std::strrchr(fileName, '.');
  if (!dot) {
    extension_.Clear();
    return name_.AssignText(fileName);
  }
  StatusCode status = name_.AssignBytes(fileName, static_cast<size_t>(dot - fileName));
  if (status == kStatusOk) status = extension_.AssignText(dot);
  return status;
}

int16_t CompareDirectoryEntries(const void* a, const void* b, uint32_t) {
  const DirectoryEntry& x = *static_cast<const DirectoryEntry*>(a);
  const DirectoryEntry& y = *static_cast<const DirectoryEntry*>(b);
  if (x.IsFolder() != y.IsFolder()) return x.IsFolder() ? -1 : 1;
  int16_t order = x.NameText().CompareNoCase(y.NameText().Text());
  if (order == 0) order = x.ExtensionText().CompareNoCase(y.ExtensionText().Text());
  return order;
}

DirectoryList::DirectoryList(StatusCode* status) {
  if (*status == kStatusOk) *status = SetToCurrentFolder();
}

DirectoryList::DirectoryList(StatusCode* status, const char* text) {
  if (*status != kStatusOk) return;
  *status = TryStack::Guard([&] {
    TryStack::Raise(path_.SetText(text));
    // A text without drive or root is parsed again on top of the current folder: with C:\work
    // current, \data gives C:\data and data gives C:\work\data.
    if (!path_.IsAbsolute(false)) {
      TryStack::Raise(SetToCurrentFolder());
      TryStack::Raise(SetPathText(text));
    }
    TryStack::Raise(path_.DescendIntoName());
  });
}

DirectoryList::DirectoryList(StatusCode* status, const FilePath& path) : path_(path) {
  if (*status == kStatusOk) *status = path_.MakeAbsolute();
}

DirectoryList::DirectoryList(const DirectoryList& other) : RootObject(other), path_(other.path_) {}

DirectoryList::~DirectoryList() { ClearEntries(); }

StatusCode DirectoryList::SetPath(const FilePath& path) {
  ClearEntries();
  path_ = path;
  // The first descent keeps a name part as a folder level; expanding a relative path splits off
  // its last component as a name again, so a second descent is needed. For an absolute path the
  // later two steps change nothing.
  StatusCode status = path_.DescendIntoName();
  if (status == kStatusOk) status = path_.MakeAbsolute();
  if (status == kStatusOk) status = path_.DescendIntoName();
  return status;
}

StatusCode DirectoryList::SetPathText(const char* text) {
  ClearEntries();
  StatusCode status = path_.Parse(text);
  if (status == kStatusOk) status = path_.DescendIntoName();
  return status;
}

StatusCode DirectoryList::SetToCurrentFolder() {
  char folder[FilePath::kTextRoom];
  if (!FsCurrentFolder(folder, sizeof folder)) {
    return path_.SetParts(nullptr, nullptr, nullptr, nullptr);
  }
  StatusCode status = path_.SetText(folder);
  if (status == kStatusOk) status = path_.DescendIntoName();
  return status;
}

bool DirectoryList::Exists() const {
  char full[FilePath::kTextRoom + 1];
  path_.ToBuffer(full, sizeof full);
  FsStat stat;
  return FsStatPath(full, &stat);
}

StatusCode DirectoryList::ModificationTime(TimeStamp* time) const {
  return TryStack::Guard([&] {
    char full[FilePath::kTextRoom + 1];
    path_.ToBuffer(full, sizeof full);
    FsStat stat;
    if (!FsStatPath(full, &stat)) TryStack::Raise(MapSystemError(kStatusFileNotFound));
    time->Set(ClampTime(stat.modified));
  });
}

StatusCode DirectoryList::AttachIterator(ItemArrayIterator& iterator) {
  if (!entries_) return kStatusFileNotFound;
  iterator.Attach(entries_);
  return kStatusOk;
}

DirectoryEntry* DirectoryList::EntryAt(uint16_t index) const {
  return entries_ ? static_cast<DirectoryEntry*>(entries_->At(index)) : nullptr;
}

void DirectoryList::ClearEntries() {
  if (!entries_) return;
  entries_->DeleteAll();
  delete entries_;
  entries_ = nullptr;
}

StatusCode DirectoryList::Scan(const char* pattern, bool foldersOnly) {
  StatusCode status = TryStack::Guard([&] { ScanSteps(pattern, foldersOnly); });
  // A raised status may leave the array half filled; dropping it makes a failed scan look like no
  // scan to EntryAt and AttachIterator.
  if (status != kStatusOk) ClearEntries();
  return status;
}

void DirectoryList::ScanSteps(const char* pattern, bool foldersOnly) {
  TryStack::Raise(path_.MakeAbsolute());
  if (entries_) {
    entries_->DeleteAll();
  } else {
    entries_ = new ItemArray(true, kEntryRoom, kEntryRoom, CompareDirectoryEntries);
    if (!entries_) TryStack::Raise(kStatusNoMemory);
  }

  FilePath folder(path_);
  TryStack::Raise(folder.DescendIntoName());
  FilePath search(folder);
  TryStack::Raise(search.Parse(pattern && *pattern ? pattern : kAllNames));
  char text[FilePath::kTextRoom];
  search.ToBuffer(text, sizeof text);

  FsFindData found;
  FsFindHandle handle = FsFindFirst(text, &found);
  if (handle == kFsNoFind) {
    // A folder without a match is an empty list; anything else a failure.
    if (FsLastError() != 2) TryStack::Raise(MapSystemError(kStatusFileNotFound));
  } else {
    FindScope scope(handle);
    do {
      bool isFolder = (found.attributes & kFsAttrFolder) != 0;
      // In a do loop continue jumps to the FsFindNext test, so a skipped item still advances the
      // search.
      if (isFolder != foldersOnly) continue;
      if (std::strcmp(found.name, ".") == 0 || std::strcmp(found.name, "..") == 0) continue;
      std::unique_ptr<DirectoryEntry> entry(new DirectoryEntry);
      if (!entry) TryStack::Raise(kStatusNoMemory);
      TryStack::Raise(entry->SetFileName(found.name));
      entry->SetFolder(isFolder);
      entry->SetSize(found.size);
      FilePath itemPath(folder);
      TryStack::Raise(itemPath.Parse(found.name));
      char full[FilePath::kTextRoom + 1];
      itemPath.ToBuffer(full, sizeof full);
      FsStat stat;
      // One item whose stat fails, for instance because it was deleted meanwhile, ends the whole
      // scan.
      if (!FsStatPath(full, &stat)) TryStack::Raise(MapSystemError(kStatusFileNotFound));
      entry->SetModifiedTime(ClampTime(stat.modified));
      TryStack::Raise(entries_->Append(entry.get()));
      // Ownership passes to the array only once Append has succeeded; until then the entry belongs
      // to the unique_ptr.
      entry.release();
    } while (FsFindNext(handle, &found));
  }
  entries_->Sort();
}

StatusCode MakeFolder(const char* text) { return FolderCall(text, FsMakeFolder); }

StatusCode RemoveFolder(const char* text) { return FolderCall(text, FsRemoveFolder); }
