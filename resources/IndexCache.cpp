/*
 * Builds and reads an on-disk cross reference from the forms of one library to the fields of its
 * linked library that link to them. Building gathers the links in memory, one block per target
 * form, and writes them to a temporary file that then replaces the old cache. Loading reads just
 * the header and index, checks them against the library's stamp, and keeps the file open so that
 * Find can fetch a block when it is first asked for. Such a block must be locked before its rows
 * are read, because Lock checks the counts and sets the pointers the accessors use.
 */
#include "resources/IndexCache.h"

#include <cstring>

#include "foundation/Memory.h"
#include "resources/FormLibrary.h"
#include "resources/ResourceRoot.h"
#include "resources/ResourceStatus.h"

using resbytes::U16;
using resbytes::U32;

namespace {
StatusCode WriteU16(StdioFile& file, uint16_t v) {
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  return file.Write(b, 2);
}

StatusCode WriteU32(StdioFile& file, uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                  static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  return file.Write(b, 4);
}

NameKey TargetName(const CrossRefBlock* block) {
  NameKey name;
  block->TargetForm()->CopyName(name);
  return name;
}

// Orders building blocks by target name. The result is cut to -1, 0 or 1 before the cast, because
// narrowing to int16_t would turn a large difference such as 65536 into 0.
int16_t CompareBlocks(const void* a, const void* b, uint32_t) {
  if (!a || !b) return 1;
  NameKey na = TargetName(static_cast<const CrossRefBlock*>(a));
  int c = na.Compare(TargetName(static_cast<const CrossRefBlock*>(b)));
  return static_cast<int16_t>(c < 0 ? -1 : c > 0);
}

// Must order names the same way as CompareBlocks, or the lookup in AddLinks would miss blocks
// already in the sorted array.
int16_t CompareBlockToName(const void* block, const void* name, uint32_t) {
  if (!block || !name) return 1;
  int c = TargetName(static_cast<const CrossRefBlock*>(block)).Compare(
      *static_cast<const NameKey*>(name));
  return static_cast<int16_t>(c < 0 ? -1 : c > 0);
}

// Returns 0 when the tables cannot be locked. AddLinks then finds every target field out of range
// and records no rows for that form.
uint16_t FieldCountOf(FormDefinition* form) {
  if (form->LockTables(0) != kStatusOk) return 0;
  uint16_t n = form->GetFieldCount();
  form->UnlockTables();
  return n;
}
}  // namespace

// ---- CrossRefBlock ---------------------------------------------------------

CrossRefBlock::CrossRefBlock(StatusCode* status, FormDefinition* target) : target_(target) {
  forms_ = new ItemArray(true, 4, 4);
  links_ = new CacheLinkList(status);
  if (!forms_ || !links_) {
    *status = kStatusNoMemory;
    return;
  }
  fieldCount_ = FieldCountOf(target);
}

CrossRefBlock::~CrossRefBlock() {
  if (forms_) {
    forms_->DeleteAll();
    delete forms_;
  }
  delete links_;
}

// Returns the position of the linking form's record, adding one only if the name is new. A
// repeated name keeps its first value and flags. Link rows store this position, so the records
// must not be reordered afterwards.
StatusCode CrossRefBlock::AddFormEntry(const NameKey& name, uint16_t value, uint8_t flags,
                                       uint16_t* index) {
  for (uint16_t i = 0; i < forms_->Count(); ++i) {
    if (static_cast<CacheFormEntry*>(forms_->At(i))->Name() == name) {
      *index = i;
      return kStatusOk;
    }
  }
  CacheFormEntry* entry = new CacheFormEntry(name, value, flags);
  if (!entry) return kStatusNoMemory;
  StatusCode s = forms_->Append(entry);
  if (s != kStatusOk) {
    delete entry;
    return s;
  }
  *index = static_cast<uint16_t>(forms_->Count() - 1);
  return kStatusOk;
}

// While building, the size comes from the counts and must equal what Write emits, since Build
// derives the index offsets from it. One form, three fields and two links give 11 + 6 + 18 + 6 =
// 41 bytes, the last 6 being the three count words.
uint32_t CrossRefBlock::Size() const {
  if (forms_) return 11u * forms_->Count() + 2u * fieldCount_ + 9u * links_->Count() + 6;
  return MemoryBlock::Size();
}

// Start rows are derived in one pass over the links, which must come in ascending target field.
// With four fields and links to fields 2, 2 and 4, the pass writes 0 and 0 at row 0, then 2 and 2
// at row 2, so fields 1 and 3 come out empty.
StatusCode CrossRefBlock::Write(StdioFile& file) {
  StatusCode s = WriteU16(file, forms_->Count());
  for (uint16_t i = 0; s == kStatusOk && i < forms_->Count(); ++i)
    s = static_cast<CacheFormEntry*>(forms_->At(i))->Write(file);
  if (s == kStatusOk) s = WriteU16(file, fieldCount_);
  uint16_t rows = links_->Count();
  uint16_t next = 1;  // first field without a start row
  CacheLinkEntry entry;
  for (uint16_t c = 0; s == kStatusOk && c < rows; ++c) {
    links_->EntryAt(c, entry);
    while (s == kStatusOk && next <= fieldCount_ && next <= entry.TargetField()) {
      s = WriteU16(file, c);
      ++next;
    }
  }
  while (s == kStatusOk && next <= fieldCount_) {
    s = WriteU16(file, rows);
    ++next;
  }
  if (s == kStatusOk) s = links_->Write(file);
  return s;
}

// Nested calls are counted, and only the outermost one checks the layout and sets the pointers.
// The counts must account for the block's size exactly, with no bytes left over; the accessors
// rely on that and do not check lengths again.
StatusCode CrossRefBlock::Lock() {
  const uint8_t* p = static_cast<const uint8_t*>(MemoryBlock::Lock());
  if (!p) return kStatusNullItem;
  if (locks_++ > 0) return kStatusOk;
  uint32_t size = MemoryBlock::Size();
  uint64_t at = 0;
  bool ok = size >= 6;
  if (ok) {
    formCount_ = U16(p);
    at = 2 + 11ull * formCount_;
    ok = at + 2 <= size;
  }
  if (ok) {
    forms_at_ = p + 2;
    fieldCount_ = U16(p + at);
    starts_ = p + at + 2;
    at += 2 + 2ull * fieldCount_;
    ok = at + 2 <= size;
  }
  if (ok) {
    rowCount_ = U16(p + at);
    rows_ = p + at + 2;
    ok = at + 2 + 9ull * rowCount_ == size;
  }
  if (ok) {
    // Start rows must be non-decreasing and within the rows.
    uint16_t previous = 0;
    for (uint16_t k = 0; ok && k < fieldCount_; ++k) {
      uint16_t start = U16(starts_ + 2u * k);
      // A falling start would make RowCountOfField subtract the larger number and wrap to a huge
      // count.
      ok = start >= previous && start <= rowCount_;
      previous = start;
    }
  }
  if (!ok) {
    // Takes back both the count and the base class lock, so a caller must not unlock after this
    // failure.
    Unlock();
    return kStatusResCorrupt;
  }
  return kStatusOk;
}

void CrossRefBlock::Unlock() {
  if (locks_ && --locks_ == 0) {
    forms_at_ = starts_ = rows_ = nullptr;
    formCount_ = rowCount_ = 0;
    // A building block got its field count from the target form, not from Lock, so the count
    // survives the last unlock.
    if (!forms_) fieldCount_ = 0;
  }
  MemoryBlock::Unlock();
}

uint16_t CrossRefBlock::StartRow(uint16_t field) const {
  if (!starts_ || field == 0 || field > fieldCount_) return rowCount_;
  return U16(starts_ + 2u * (field - 1));
}

// Fields count from 1, and a field's rows end where the next field's start, or at the row count
// for the last field. Starts 0, 0, 2, 2 with three rows give field 2 two rows and field 4 one.
uint16_t CrossRefBlock::RowCountOfField(uint16_t field) const {
  if (!starts_ || field == 0 || field > fieldCount_) return 0;
  uint16_t end = field == fieldCount_ ? rowCount_ : StartRow(static_cast<uint16_t>(field + 1));
  return static_cast<uint16_t>(end - StartRow(field));
}

StatusCode CrossRefBlock::GetFormEntry(uint16_t index, CacheFormEntry& out) const {
  if (!forms_at_ || index >= formCount_) return kStatusBadIndex;
  out.Parse(forms_at_ + 11u * index);
  return kStatusOk;
}

// Lock does not look inside the rows, so a row's form index is checked here, when it is read.
StatusCode CrossRefBlock::GetRow(uint16_t row, CacheLinkEntry& out, CacheFormEntry& form) const {
  if (!rows_ || row >= rowCount_) return kStatusBadIndex;
  out.Parse(rows_ + 9u * row);
  if (out.FormIndex() >= formCount_) return kStatusResCorrupt;
  return GetFormEntry(out.FormIndex(), form);
}

// ---- IndexCacheEntry -------------------------------------------------------

int16_t IndexCacheEntry::Compare(const RootObject* other) const {
  auto o = dynamic_cast<const IndexCacheEntry*>(other);
  if (!o) return 1;
  int c = name.Compare(o->name);
  return static_cast<int16_t>(c < 0 ? -1 : c > 0);
}

// The entry owns the block and keeps it for later calls. After a failure the member stays null, so
// the next call reads the file again.
CrossRefBlock* IndexCacheEntry::GetBlock(StatusCode* status, StdioFile& file) {
  *status = kStatusOk;
  if (block) return block;
  uint8_t* bytes = static_cast<uint8_t*>(MemAlloc(size ? size : 1));
  if (!bytes) {
    *status = kStatusNoMemory;
    return nullptr;
  }
  StatusCode s = file.Seek(static_cast<int32_t>(offset), 0);
  uint32_t got = 0;
  if (s == kStatusOk) s = file.Read(bytes, size, &got);
  if (s == kStatusOk && got != size) s = kStatusEndOfFile;
  CrossRefBlock* fresh = nullptr;
  if (s == kStatusOk) {
    fresh = new CrossRefBlock();
    if (!fresh) s = kStatusNoMemory;
  }
  if (s == kStatusOk) s = fresh->SetData(size, bytes);
  MemFree(bytes);
  if (s != kStatusOk) {
    delete fresh;
    *status = s;
    return nullptr;
  }
  block = fresh;
  return block;
}

// ---- ResourceIndexCache ----------------------------------------------------

ResourceIndexCache::ResourceIndexCache(StatusCode* status, FormLibrary* cachedLibrary)
    : cachedLibrary_(cachedLibrary) {
  if (cachedLibrary->GetRoot()) cachedLibrary->GetRoot()->GetFolder(path_);
  *status = cachedLibrary->GetLinkedLibrary(&linkedLibrary_);
}

ResourceIndexCache::~ResourceIndexCache() { Unload(); }

// The file name takes the last 8 characters of the library name: CUSTOMERS becomes USTOMERS.IDX.
// With the extension and terminator that needs at most 13 of the buffer's 16 bytes.
StatusCode ResourceIndexCache::MakePath(FilePath& out) const {
  out = path_;
  StatusCode s = out.DescendIntoName();
  if (s != kStatusOk) return s;
  const char* name = cachedLibrary_->NameText();
  size_t n = std::strlen(name);
  if (n > 8) name += n - 8;
  char file[16];
  std::strcpy(file, name);
  std::strcat(file, kIndexCacheExtension);
  return out.SetNameAndExtension(file);
}

// Hands the magic back unchecked; Build compares it. Fewer than two bytes cannot hold a magic and
// give an error, while a file that ends inside the stamp reports a stamp of 0.
StatusCode ResourceIndexCache::ReadHead(uint16_t* magic, uint32_t* stamp) {
  FilePath path;
  StatusCode s = MakePath(path);
  if (s != kStatusOk) return s;
  StdioFile file(&s, path);
  if (s == kStatusOk) s = file.Open(StdioFile::kOpenRead, true);
  if (s != kStatusOk) return s;
  uint8_t head[6];
  uint32_t got = 0;
  s = file.Read(head, sizeof head, &got);
  file.Close();
  if (got < 2) return kStatusResCacheMagic;
  *magic = U16(head);
  *stamp = got == 6 ? U32(head + 2) : 0;
  return kStatusOk;
}

StatusCode ResourceIndexCache::Build() {
  if (!linkedLibrary_) return kStatusResNoLinked;
  ResourceRoot* root = cachedLibrary_->GetRoot();
  uint32_t rootStamp = root ? root->GetStamp() : 0;
  uint16_t magic = 0;
  uint32_t stamp = 0;
  if (ReadHead(&magic, &stamp) == kStatusOk && magic == kIndexCacheMagic && stamp == rootStamp)
    return kStatusOk;

  ItemArray blocks(true, cachedLibrary_->GetMemberList().Count(), 4, &CompareBlocks, 0);
  // Ordering is set up before the first block arrives: AddLinks looks blocks up by name, and the
  // index is written in array order, which has to be ascending.
  blocks.Sort();
  StatusCode s = Collect(blocks);
  if (s != kStatusOk) {
    blocks.DeleteAll();
    return s;
  }
  FilePath path;
  TextString target, temp;
  s = MakePath(path);
  if (s == kStatusOk) s = path.ToString(target);
  // The old cache stays untouched until the new one has been written, flushed and closed without
  // error, and only then is it replaced.
  if (s == kStatusOk) s = CreateTempFileBeside(target.Text(), temp);
  if (s != kStatusOk) {
    blocks.DeleteAll();
    return s;
  }
  StdioFile file(&s, temp.Text());
  if (s == kStatusOk) s = file.Open(StdioFile::kOpenWrite, true);
  uint16_t n = blocks.Count();
  if (s == kStatusOk) s = WriteU16(file, kIndexCacheMagic);
  if (s == kStatusOk) s = WriteU32(file, rootStamp);
  if (s == kStatusOk) s = WriteU16(file, n);
  // The header takes 8 bytes and each index entry 16, so with two blocks the first starts at 40;
  // if it is 41 bytes long, the second starts at 81.
  uint32_t offset = 8 + 16u * n;
  for (uint16_t i = 0; s == kStatusOk && i < n; ++i) {
    CrossRefBlock* block = static_cast<CrossRefBlock*>(blocks.At(i));
    NameKey name = TargetName(block);
    s = file.Write(name.Bytes(), 8);
    if (s == kStatusOk) s = WriteU32(file, offset);
    if (s == kStatusOk) s = WriteU32(file, block->Size());
    offset += block->Size();
  }
  for (uint16_t i = 0; s == kStatusOk && i < n; ++i)
    s = static_cast<CrossRefBlock*>(blocks.At(i))->Write(file);
  if (s == kStatusOk) s = file.Flush();
  StatusCode closed = file.Close();
  if (s == kStatusOk) s = closed;
  if (s == kStatusOk) s = ReplaceWithFile(temp.Text(), target.Text());
  if (s != kStatusOk) DeleteNamedFile(temp.Text());
  blocks.DeleteAll();
  return s;
}

StatusCode ResourceIndexCache::Collect(ItemArray& blocks) {
  PtrArray& members = linkedLibrary_->GetMemberList();
  StatusCode s = kStatusOk;
  for (uint16_t i = 0; s == kStatusOk && i < members.Count(); ++i) {
    FormDefinition* linking = static_cast<FormDefinition*>(members.At(i));
    FieldLinkResource links(linking);
    StatusCode opened = links.Open();
    if (opened == kStatusResMissing) continue;
    if (opened != kStatusOk) return opened;
    LinkFormEntry form;
    for (uint16_t f = 0; s == kStatusOk && f < links.FormCount(); ++f) {
      s = links.GetForm(f, form);
      if (s != kStatusOk) break;
      FormDefinition* target = cachedLibrary_->FindForm(form.Name());
      // A link to a form the cached library does not have fails the whole build. The break leaves
      // only the inner loop, so links is still closed below.
      if (!target) {
        s = kStatusResLinkForm;
        break;
      }
      s = AddLinks(blocks, target, links, linking);
    }
    links.Close();
  }
  return s;
}

StatusCode ResourceIndexCache::AddLinks(ItemArray& blocks, FormDefinition* target,
                                        FieldLinkResource& links, FormDefinition* linking) {
  NameKey targetName;
  target->CopyName(targetName);
  CrossRefBlock* block =
      static_cast<CrossRefBlock*>(blocks.FindWith(&targetName, &CompareBlockToName));
  StatusCode s = kStatusOk;
  if (!block) {
    block = new CrossRefBlock(&s, target);
    if (!block) return kStatusNoMemory;
    if (s == kStatusOk) s = blocks.Add(block);
    // Once Add has succeeded the array holds the block, and after later failures Build deletes it
    // with the others.
    if (s != kStatusOk) {
      delete block;
      return s;
    }
  }
  s = linking->LockTables(0);
  if (s != kStatusOk) return s;
  LinkFormEntry form;
  uint16_t formIndex = 0xFFFF;
  for (uint16_t f = 0; f < links.FormCount(); ++f) {
    if (links.GetForm(f, form) == kStatusOk && form.Name() == targetName) {
      formIndex = f;
      break;
    }
  }
  uint16_t record = 0;
  if (formIndex == 0xFFFF) s = kStatusResLinkForm;
  if (s == kStatusOk) {
    NameKey linkingName;
    linking->CopyName(linkingName);
    s = block->AddFormEntry(linkingName, formIndex, form.Flags(), &record);
  }
  uint16_t fields = block->FieldCount();
  // Fields count from 1. If field 3 of the linking form links to target field 5, the row gets 5 as
  // its target field and 3 as its linking field.
  for (uint16_t f = 1; s == kStatusOk && f <= links.FieldCount(); ++f) {
    FieldLinkEntry link;
    LinkFormEntry named;
    s = links.GetFieldLink(f, link, named);
    if (s != kStatusOk) break;
    if (link.FormIndex() == FieldLinkEntry::kNotLinked || !(named.Name() == targetName)) continue;
    // A link to a field the target form does not have cannot be indexed.
    if (link.TargetField() == 0 || link.TargetField() > fields) continue;
    CacheLinkEntry* row =
        new CacheLinkEntry(link.TargetField(), record, f, link.Flags(),
                           static_cast<uint16_t>(linking->GetRepeatCount(f)));
    s = row ? block->AddLink(row) : StatusCode(kStatusNoMemory);
  }
  linking->UnlockTables();
  return s;
}

StatusCode ResourceIndexCache::Load() {
  Unload();
  FilePath path;
  StatusCode s = MakePath(path);
  if (s != kStatusOk) return s;
  file_ = new StdioFile(&s, path);
  if (!file_) return kStatusNoMemory;
  if (s == kStatusOk) s = file_->Open(StdioFile::kOpenRead, true);
  uint8_t head[8];
  uint32_t got = 0;
  if (s == kStatusOk) {
    fileSize_ = file_->Size();
    s = file_->Read(head, sizeof head, &got);
    // A file too short for the header counts as a wrong magic only if its first two bytes are
    // there and differ; otherwise it is corrupt.
    if (s == kStatusEndOfFile || (s == kStatusOk && got < sizeof head))
      s = got >= 2 && U16(head) != kIndexCacheMagic ? StatusCode(kStatusResCacheMagic) : StatusCode(kStatusResCorrupt);
  }
  if (s == kStatusOk && U16(head) != kIndexCacheMagic) s = kStatusResCacheMagic;
  ResourceRoot* root = cachedLibrary_->GetRoot();
  if (s == kStatusOk && U32(head + 2) != (root ? root->GetStamp() : 0)) s = kStatusResCacheStamp;
  uint16_t n = s == kStatusOk ? U16(head + 6) : 0;
  if (s == kStatusOk && 8 + 16ull * n > fileSize_) s = kStatusResCorrupt;
  if (s == kStatusOk) {
    entries_ = new ItemArray(true, n ? n : 1, 1);
    if (!entries_) s = kStatusNoMemory;
    else entries_->Sort();
  }
  for (uint16_t i = 0; s == kStatusOk && i < n; ++i) {
    uint8_t raw[16];
    s = file_->Read(raw, sizeof raw, &got);
    if (s != kStatusOk) break;
    char text[9];
    std::memcpy(text, raw, 8);
    text[8] = 0;
    uint32_t offset = U32(raw + 8), size = U32(raw + 12);
    // A block may neither overlap the header or index nor run past the end. The sum is done in 64
    // bits because in 32 bits offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and pass.
    if (offset < 8 + 16u * n || static_cast<uint64_t>(offset) + size > fileSize_ || size < 6) {
      s = kStatusResCorrupt;
      break;
    }
    IndexCacheEntry* entry = new IndexCacheEntry(NameKey(text), offset, size);
    if (!entry) {
      s = kStatusNoMemory;
      break;
    }
    s = entries_->Append(entry);
    if (s != kStatusOk) delete entry;
  }
  if (s != kStatusOk) {
    Unload();
    return s;
  }
  loaded_ = 1;
  return kStatusOk;
}

// Does nothing harmful when nothing is loaded. Blocks returned by Find belong to the entries, so
// they must not be used after this call or after another Load, which starts with it.
void ResourceIndexCache::Unload() {
  if (file_) {
    file_->Close();
    delete file_;
    file_ = nullptr;
  }
  if (entries_) {
    entries_->DeleteAll();
    delete entries_;
    entries_ = nullptr;
  }
  loaded_ = 0;
}

// Null with an OK status means not loaded or no such form; null with another status means the
// block could not be read.
CrossRefBlock* ResourceIndexCache::Find(StatusCode* status, const NameKey& form) {
  *status = kStatusOk;
  if (!loaded_ || !entries_) return nullptr;
  IndexCacheEntry key(form, 0, 0);
  IndexCacheEntry* entry = static_cast<IndexCacheEntry*>(entries_->Find(&key));
  if (!entry) return nullptr;
  return entry->GetBlock(status, *file_);
}
