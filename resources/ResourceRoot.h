#pragma once
// The single entry point of the resource database: the top-level sets (one
// form library per kind of return) loaded from the resource files named by
// the document set, found by name, and the 32-bit stamp of those files.
//
// Catalogue (the load step): every source file holds an item (1000, 0):
//   u16 version (1), u16 entry count, then 6-byte entries:
//   u16 descriptor id, u16 sub-id, u16 owner
// An entry with owner 0xFFFF is a library whose descriptor is item
// (descriptor id, sub-id) and whose own items are (type, sub-id); any other
// entry is a member form of the library entered in the same file under the
// sub-id `owner`. A library or form whose name is already loaded adds the
// file as one more source of that set (its descriptor may be the short one).
//
// Stamp: a 32-bit FNV-1a hash over every source file's name, size and bytes,
// never 0; any change to any library file changes it.
#include <cstdint>

#include "foundation/FilePath.h"
#include "foundation/ItemArray.h"
#include "foundation/PtrArray.h"
#include "foundation/TextString.h"
#include "foundation/TimeStamp.h"

class FormLibrary;
class ResourceSet;

constexpr uint16_t kTypeCatalogue = 1000;
constexpr uint16_t kCatalogueVersion = 1;
constexpr uint16_t kCatalogueLibrary = 0xFFFF;

// One source file with its time of last change.
class SourceFileStamp : public RootObject {
public:
  int16_t Compare(const RootObject* other) const override;
  static int16_t CompareStamps(const void* a, const void* b, uint32_t userData);
  FilePath path;
  TimeStamp time{0};
};

class ResourceRoot : public RootObject {
public:
  // name and sources are the document set's; the root keeps the source
  // pointers (the strings stay the caller's). 216 for an empty list.
  ResourceRoot(StatusCode* status, const TextString& name, const ItemArray& sourceNames,
               const FilePath& folder, uint16_t flags);
  ~ResourceRoot() override;
  ResourceRoot(const ResourceRoot&) = delete;
  ResourceRoot& operator=(const ResourceRoot&) = delete;

  StatusCode SetSources(const TextString& name, const ItemArray& sourceNames, uint16_t flags);
  // The load step: reads every source file's catalogue, makes the libraries
  // and their forms, fills the file stamps and sets the stamp. The first
  // failure is returned (a missing file 117, no catalogue 202, a corrupt one
  // 204, descriptor failures as they come); the sets made so far stay.
  StatusCode Load();

  uint32_t GetStamp() const { return stamp_; }
  ResourceSet* FindSet(const TextString& name) const;
  ResourceSet* FindSet(const char* name) const;
  FormLibrary* FindLibrary(const char* name) const;
  PtrArray& GetSetList() { return sets_; }
  void GetFolder(FilePath& out) const { out = folder_; }
  uint16_t GetFlags() const { return flags_; }
  const ItemArray& GetFileStamps() const { return fileStamps_; }
  // Writes the index cache of every library with a linked library whose cache
  // is missing, unreadable or of other resources; the first failure.
  StatusCode RebuildIndexCaches();

private:
  StatusCode LoadFile(SourceFileStamp* file, const char* sourceName);
  StatusCode HashFile(const FilePath& path, const char* name, uint32_t* hash);
  void Clear();

  TextString name_;
  ItemArray sourceNames_;
  uint16_t flags_ = 0;
  uint32_t stamp_ = 0;
  PtrArray sets_;
  ItemArray fileStamps_;
  FilePath folder_;
};
