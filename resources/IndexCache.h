#pragma once
// The index cache file of a library: for every target form, the forms of the
// linked library whose fields link to it and those links by target field, so
// that "which fields take their value from this field" is answered without
// walking every linking form. Written in the machine's byte order
// (little-endian):
//
//   u16 magic 0xFEDC | u32 stamp | u16 N | N x (8-byte form name, u32 offset,
//   u32 size), ascending by name | the N blocks in the same order
//   block: u16 n | n x 11-byte CacheFormEntry | u16 f | f x u16 start row |
//          u16 r | r x 9-byte CacheLinkEntry          (11n + 2f + 9r + 6 bytes)
//
// The file lives in the root's folder as <last 8 characters of the library
// name>.IDX. Build rewrites it when it is missing, has no magic, or carries
// another stamp than the loaded resources; it is written whole or cut to
// nothing. Load refuses a wrong magic (227), another stamp (229), and an
// index or block that does not fit the file or its own counts (204).
#include <cstdint>

#include "foundation/FilePath.h"
#include "foundation/ItemArray.h"
#include "foundation/MemoryBlock.h"
#include "foundation/NameKey.h"
#include "foundation/StdioFile.h"
#include "resources/FormRecords.h"

class FormDefinition;
class FormLibrary;

constexpr uint16_t kIndexCacheMagic = 0xFEDC;
constexpr const char* kIndexCacheExtension = ".IDX";

class CrossRefBlock : public MemoryBlock {
public:
  // Reading form: empty until SetData.
  CrossRefBlock() = default;
  // Building form for the target form.
  CrossRefBlock(StatusCode* status, FormDefinition* target);
  ~CrossRefBlock() override;

  // Building.
  FormDefinition* TargetForm() const { return target_; }
  StatusCode AddFormEntry(const NameKey& name, uint16_t value, uint8_t flags, uint16_t* index);
  StatusCode AddLink(CacheLinkEntry* entry) { return links_->Add(entry); }
  uint32_t Size() const;
  StatusCode Write(StdioFile& file);

  // Reading: 118 empty, 204 when the counts do not match the block's size.
  StatusCode Lock();
  void Unlock();
  uint16_t FieldCount() const { return fieldCount_; }
  uint16_t StartRow(uint16_t field) const;
  uint16_t RowCountOfField(uint16_t field) const;
  uint16_t FormEntryCount() const { return formCount_; }
  StatusCode GetFormEntry(uint16_t index, CacheFormEntry& out) const;
  uint16_t RowCount() const { return rowCount_; }
  StatusCode GetRow(uint16_t row, CacheLinkEntry& out, CacheFormEntry& form) const;

private:
  // Building.
  FormDefinition* target_ = nullptr;
  ItemArray* forms_ = nullptr;
  CacheLinkList* links_ = nullptr;
  // Reading.
  uint16_t locks_ = 0;
  const uint8_t* forms_at_ = nullptr;
  const uint8_t* starts_ = nullptr;
  const uint8_t* rows_ = nullptr;
  uint16_t formCount_ = 0;
  uint16_t fieldCount_ = 0;
  uint16_t rowCount_ = 0;
};

class IndexCacheEntry : public RootObject {
public:
  IndexCacheEntry(const NameKey& name, uint32_t offset, uint32_t size)
      : name(name), offset(offset), size(size) {}
  ~IndexCacheEntry() override { delete block; }
  int16_t Compare(const RootObject* other) const override;
  // Reads the block once; later requests return the same block.
  CrossRefBlock* GetBlock(StatusCode* status, StdioFile& file);

  NameKey name;
  uint32_t offset;
  uint32_t size;
  CrossRefBlock* block = nullptr;
};

class ResourceIndexCache {
public:
  // 222, 223 or 224 when the library has no usable linked library.
  ResourceIndexCache(StatusCode* status, FormLibrary* cachedLibrary);
  ~ResourceIndexCache();
  ResourceIndexCache(const ResourceIndexCache&) = delete;
  ResourceIndexCache& operator=(const ResourceIndexCache&) = delete;

  StatusCode MakePath(FilePath& out) const;
  // Writes the file unless one with the magic and the current stamp is there.
  StatusCode Build();
  StatusCode Load();
  void Unload();
  int IsLoaded() const { return loaded_; }
  // The block of the target form, or null (not loaded, no such form, a read failure).
  CrossRefBlock* Find(StatusCode* status, const NameKey& form);
  FormLibrary* CachedLibrary() const { return cachedLibrary_; }
  FormLibrary* LinkedLibrary() const { return linkedLibrary_; }
  uint16_t EntryCount() const { return entries_ ? entries_->Count() : 0; }

private:
  StatusCode Collect(ItemArray& blocks);
  StatusCode AddLinks(ItemArray& blocks, FormDefinition* target, FieldLinkResource& links,
                      FormDefinition* linking);
  // 0 and the current file's stamp when it has the magic; else a status.
  StatusCode ReadHead(uint16_t* magic, uint32_t* stamp);

  FilePath path_;
  FormLibrary* cachedLibrary_;
  FormLibrary* linkedLibrary_ = nullptr;
  uint16_t loaded_ = 0;
  StdioFile* file_ = nullptr;
  ItemArray* entries_ = nullptr;
  uint32_t fileSize_ = 0;
};
