#pragma once
// A folder and, after a scan, its entries (files or sub-folders matching a
// wildcard pattern), sorted folders first and then by name; folder creation
// and removal.
//
// The path's whole folder is in the folder part (name and extension empty)
// after the text constructors and SetPath. Scan, ModificationTime and the
// text constructor are guarded operations (TryStack.h). Status codes: 3 out of
// memory; a failing stat of a found item or of the folder gives the mapped
// system error with default 117; 117 also for reading entries before a scan;
// the mapped error with default 4 for MakeFolder and RemoveFolder; the path
// statuses of FilePath pass through.
#include <cstdint>

#include "foundation/FilePath.h"
#include "foundation/ItemArray.h"
#include "foundation/RootObject.h"
#include "foundation/TextString.h"
#include "foundation/TimeStamp.h"

class DirectoryEntry : public RootObject {
public:
  DirectoryEntry() = default;
  ~DirectoryEntry() override = default;

  // Name and extension into buffer (size characters with the terminator).
  char* FileName(char* buffer, size_t size) const;
  const TextString& NameText() const { return name_; }
  const TextString& ExtensionText() const { return extension_; }
  bool IsFolder() const { return folder_ != 0; }
  // The time of the last change.
  const TimeStamp& Modified() const { return modified_; }
  int32_t ModifiedTime() const { return modified_.Seconds(); }
  uint32_t Size() const { return size_; }

  // Splits a file name at its last dot (no dot: empty extension).
  StatusCode SetFileName(const char* fileName);
  void SetFolder(bool folder) { folder_ = folder ? 1 : 0; }
  void SetModifiedTime(int32_t time) { modified_.Set(time); }
  void SetSize(uint32_t size) { size_ = size; }

private:
  TextString name_;
  TextString extension_;
  uint16_t folder_ = 0;
  TimeStamp modified_{0};
  uint32_t size_ = 0;
};

// Sort order of entries: a folder before a file; then the names without
// regard to case, then the extensions. Callback form over two entry pointers.
int16_t CompareDirectoryEntries(const void* a, const void* b, uint32_t userData);

class DirectoryList : public RootObject {
public:
  // The pattern a scan uses when given none.
  static constexpr const char* kAllNames = "*";

  // The current working folder.
  explicit DirectoryList(StatusCode* status);
  // A folder text; a relative text is taken from the current folder, and
  // the last component becomes a folder level.
  DirectoryList(StatusCode* status, const char* text);
  // The path made absolute; a name part stays name and counts as the last
  // folder level when scanning.
  DirectoryList(StatusCode* status, const FilePath& path);
  // The path only, no entries.
  DirectoryList(const DirectoryList& other);
  DirectoryList& operator=(const DirectoryList&) = delete;
  ~DirectoryList() override;

  StatusCode SetPath(const FilePath& path);
  // Parses text on top of the current path; its last component becomes a
  // folder level.
  StatusCode SetPathText(const char* text);
  // _getcwd; when it fails the path is emptied and the status is 0.
  StatusCode SetToCurrentFolder();

  StatusCode PathText(TextString& out) const { return path_.ToString(out); }
  const FilePath& PathOf() const { return path_; }
  const TextString& DriveOf() const { return path_.Drive(); }
  const TextString& FolderOf() const { return path_.Folder(); }
  StatusCode GoUp() { return path_.GoUp(); }

  // The path names something (stat succeeds).
  bool Exists() const;
  // The time of the folder's last change.
  StatusCode ModificationTime(TimeStamp* time) const;

  // Lists the folder's files (foldersOnly false) or sub-folders (true) that
  // match pattern (null or empty: every name), replacing an earlier scan's
  // entries; . and .. never appear. A folder that holds no match gives an
  // empty list; a missing folder gives the mapped error (default 117). On
  // failure no entries are kept.
  StatusCode Scan(const char* pattern, bool foldersOnly);

  // 0 before a scan.
  uint16_t EntryCount() const { return entries_ ? entries_->Count() : 0; }
  // Points the iterator at the entries (in sort order); 117 before a scan.
  StatusCode AttachIterator(ItemArrayIterator& iterator);
  // The entry at index in sort order, null past the end or before a scan.
  DirectoryEntry* EntryAt(uint16_t index) const;
  // The entries (object mode, sorted by CompareDirectoryEntries); null
  // before a scan.
  ItemArray* Entries() const { return entries_; }
  // Deletes the entries and their array.
  void ClearEntries();

private:
  void ScanSteps(const char* pattern, bool foldersOnly);

  FilePath path_;
  ItemArray* entries_ = nullptr;
};

// _mkdir / _rmdir of a folder text made absolute (its last component a
// folder level); the mapped error with default 4 on failure.
StatusCode MakeFolder(const char* text);
StatusCode RemoveFolder(const char* text);
