/*
 * Converts returns between memory and a binary image made of a header, checksummed sections and an
 * end marker, and moves such images to and from disk files and streams. Loading goes through
 * ParseInput, which indexes the return sections by name and offset; ReadReturn later builds
 * instances from the indexed bytes, so the image has to stay in memory as long as the index does.
 * Saving goes through BuildImageOf, which writes the returns given to it and can carry over other
 * sections from an older image. Damage found while reading sets readOnly_ and marks returns
 * incomplete, and the save paths refuse to write in that state so skipped data is not lost. The
 * remaining code posts events to the owning set and registers listeners there.
 */
#include "document/DocumentFile.h"

#include <algorithm>
#include <cstring>

#include "document/ComponentSection.h"
#include "document/DocumentSet.h"
#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/LinkedFormDocument.h"
#include "foundation/ItemArray.h"
#include "foundation/StdioFile.h"
#include "foundation/StreamBase.h"
#include "foundation/SystemError.h"

namespace {

const uint8_t kMagic[4] = {'T', 'D', 'O', 'C'};
// Written by WriteHeader but stepped over by ParseSections, so a different name in a file does not
// stop it from loading.
const char kHeaderName[8] = {'T', 'A', 'X', 'D', 'E', 'S', 'K', ' '};
constexpr uint16_t kProgramValue = 1;
// The fixed part: magic 4, byte order 2, version 2, stamp 4, name 8, program value 2 and two
// single bytes make 24. The section count that WriteHeader adds comes after it and is read only
// for version 2 and later.
constexpr size_t kHeaderSize = 24;
// Applied on writing and on reading. It also keeps the end marker unambiguous, because a second
// byte of 0xC1 would be a name length of 193.
constexpr uint8_t kNameLimit = 64;
const char* const kCommonName = "*COMMON";

// One parsed section. The name and body pointers point into the image given to ParseSections, so a
// Section is valid only while that buffer lives, and the name has no terminating zero.
struct Section {
  uint8_t tag;
  const uint8_t* name;
  uint8_t nameLength;
  const uint8_t* body;
  size_t bodySize;
};

// Compares lengths first because the section name is not terminated; a prefix such as "AB" of
// "ABC" does not match.
bool NameIs(const Section& s, const char* name) {
  size_t n = std::strlen(name);
  return s.nameLength == n && std::memcmp(s.name, name, n) == 0;
}

// Header and sections of a file image; the end marker must follow the last.
// With badCrc a checksum failure is recorded there (one flag a section) in
// place of failing.
StatusCode ParseSections(const uint8_t* data, size_t size, bool verify, std::vector<Section>& out, bool& reversed,
                         std::vector<bool>* badCrc = nullptr) {
  out.clear();
  if (badCrc) badCrc->clear();
  // Four bytes are enough to tell a foreign file from a cut one: a short input with the wrong
  // magic is a bad header, any other short input is truncated.
  if (size < kHeaderSize) return size >= 4 && std::memcmp(data, kMagic, 4) != 0 ? kStatusBadHeader : kStatusDocTruncated;
  if (std::memcmp(data, kMagic, 4) != 0) return kStatusBadHeader;
  // ByteWriter puts the high byte first, so a file written here starts its order mark with 01 02.
  // The swapped pair makes the reader reverse every number after it.
  if (data[4] == 0x01 && data[5] == 0x02) {
    reversed = false;
  } else if (data[4] == 0x02 && data[5] == 0x01) {
    reversed = true;
  } else {
    return kStatusBadHeader;
  }
  ByteReader r(data, size, reversed);
  r.Take(6);
  uint16_t version = r.U16();
  if (version == 0) return kStatusBadHeader;
  if (version > kDocumentFormatVersion) return kStatusDocVersion;
  // Eight bytes are used up by now, so this steps over the other 16 of the fixed header.
  // ParseInput reads the stamp from them separately.
  r.Take(kHeaderSize - 8);
  // The section count is not checked against what follows; the end marker alone closes the list.
  if (version >= 2) r.U16();
  if (r.Failed()) return kStatusDocTruncated;
  for (;;) {
    // Running out of bytes before the end marker means the file was cut, even if the last section
    // was whole.
    if (r.Remaining() < 2) return kStatusDocTruncated;
    const uint8_t* peek = data + r.Position();
    if (peek[0] == 0xC1 && peek[1] == 0xC1) {
      r.Take(2);
      return kStatusOk;
    }
    Section s;
    s.tag = r.U8();
    s.nameLength = r.U8();
    if (r.Failed()) return kStatusDocTruncated;
    if (s.nameLength > kNameLimit) return kStatusDocCorrupt;
    s.name = r.Take(s.nameLength);
    uint32_t length = r.U32();
    // Checked before the body is taken, so a length read past the end of the data is never used.
    if (r.Failed()) return kStatusDocTruncated;
    s.body = r.Take(length);
    s.bodySize = length;
    uint32_t crc = r.U32();
    if (r.Failed()) return kStatusDocTruncated;
    // The checksum covers the body only, not the tag, the name or the length.
    const bool bad = verify && DocumentCrc32(s.body, s.bodySize) != crc;
    if (bad && !badCrc) return kStatusDocCorrupt;
    // Pushed for good and bad sections alike so that badCrc and out keep the same indexes.
    if (badCrc) badCrc->push_back(bad);
    out.push_back(s);
  }
}

// Adds 10 bytes to the name and body: tag 1, name length 1, body length 4 and checksum 4. The
// caller keeps nameLength within kNameLimit, since it is stored in one byte.
void WriteSection(ByteWriter& out, uint8_t tag, const char* name, size_t nameLength, const uint8_t* body,
                  size_t size) {
  out.U8(tag);
  out.U8(static_cast<uint8_t>(nameLength));
  out.Bytes(name, nameLength);
  out.U32(static_cast<uint32_t>(size));
  out.Bytes(body, size);
  out.U32(DocumentCrc32(body, size));
}

// An instance's components follow its values as tagged blocks (u8 tag, u32
// length, the block); a reader skips the tags it does not know.
StatusCode WriteInstanceComponents(const FormInstance& i, ByteWriter& out) {
  struct Kind {
    uint8_t tag;
    const ComponentList& list;
    bool fields;
  } kinds[] = {{kInstanceComponentsTag, i.Components(), false}, {kFieldComponentsTag, i.FieldComponents(), true}};
  for (const Kind& k : kinds) {
    // An empty list writes no block at all, so an instance without components ends right after its
    // values.
    if (!k.list.Count()) continue;
    out.U8(k.tag);
    size_t lengthAt = out.Size();
    out.U32(0);
    StatusCode st = WriteComponentBlock(k.list, out, k.fields);
    if (st) return st;
    // The length excludes its own four bytes: with lengthAt 40 and the block ending at 60, the
    // stored value is 60 - 40 - 4 = 16.
    out.PatchU32(lengthAt, static_cast<uint32_t>(out.Size() - lengthAt - 4));
  }
  return kStatusOk;
}

// Writes an instance and then its children, depth first. This order matters because ReadReturnBody
// looks up a parent by its id among the instances already read. count grows only for records
// really written.
StatusCode WriteInstance(const FormInstance& i, bool fileHeldOnly, ByteWriter& out, uint16_t& count) {
  if (!fileHeldOnly || i.IsFileHeld()) {
    out.U8(kInstanceRecordTag);
    size_t lengthAt = out.Size();
    // Placeholder for the record length, which is known only after the values and components are
    // written; a reader uses it to step to the next record.
    out.U32(0);
    size_t start = out.Size();
    out.Bytes(i.GetNameKey()->Bytes(), 8);
    out.U16(i.GetCopyNumber());
    out.U32(i.GetInstanceId());
    // Zero stands for no parent, which is why the reader refuses an instance whose own id is 0.
    out.U32(i.GetParent() ? i.GetParent()->GetInstanceId() : 0);
    out.U16(i.GetFlags());
    out.U16(i.GetParentField());
    out.U16(i.GetParentSub());
    uint16_t f = 0, s = 0;
    i.GetPosition(f, s);
    out.U16(f);
    out.U16(s);
    i.Values().Write(out);
    StatusCode st = WriteInstanceComponents(i, out);
    if (st) return st;
    out.PatchU32(lengthAt, static_cast<uint32_t>(out.Size() - start));
    ++count;
  }
  // The children are visited even when the instance itself was left out, so the file-held test is
  // made separately at each level.
  for (const FormInstance* c : i.GetChildList()) {
    StatusCode st = WriteInstance(*c, fileHeldOnly, out, count);
    if (st) return st;
  }
  return kStatusOk;
}

// Reads the tagged blocks after an instance's values. Damage in a component
// block is its status (the instance itself stays); a block running past the
// record is 503.
StatusCode ReadInstanceComponents(FormInstance& i, ByteReader& ir) {
  StatusCode result = kStatusOk;
  // The record's length bounds the reader, so blocks are read until the record is used up and no
  // count is stored.
  while (!ir.AtEnd()) {
    uint8_t tag = ir.U8();
    uint32_t length = ir.U32();
    const uint8_t* block = ir.Take(length);
    if (ir.Failed()) return kStatusDocCorrupt;
    StatusCode st = kStatusOk;
    if (tag == kInstanceComponentsTag) {
      st = ReadComponentBlock(block, length, false, ComponentTarget::Instance(&i));
    } else if (tag == kFieldComponentsTag) {
      st = ReadComponentBlock(block, length, false, ComponentTarget::Fields(&i));
    }
    // Lack of memory ends the reading at once, while other errors let the later blocks be tried
    // and the first one is reported.
    if (st == kStatusNoMemory) return st;
    if (st && !result) result = st;
  }
  return result;
}

// Every instance of a return, last first (a parent takes its children).
StatusCode DropAllInstances(FormDocument& document) {
  // The count is asked again each round because one removal can take several instances with it.
  while (document.GetInstanceCount()) {
    FormInstance* last = document.GetInstanceAt(static_cast<uint16_t>(document.GetInstanceCount() - 1));
    StatusCode st = kStatusOk;
    last->Remove(st);
    if (st) return st;
  }
  return kStatusOk;
}

// The returns whose sections a save writes: a linked return is saved as its
// owner, and each return once.
std::vector<FormDocument*> StoredReturns(const std::vector<FormDocument*>& list) {
  std::vector<FormDocument*> out;
  out.reserve(list.size());
  for (FormDocument* d : list) {
    FormDocument* stored = LinkedFormDocument::Resolve(d);
    if (stored && std::find(out.begin(), out.end(), stored) == out.end()) out.push_back(stored);
  }
  return out;
}

// The sections argument is the number of return sections; the index, common and component sections
// are not counted in it.
void WriteHeader(ByteWriter& out, uint32_t stamp, uint16_t sections) {
  out.Bytes(kMagic, 4);
  out.U16(0x0102);
  out.U16(kDocumentFormatVersion);
  out.U32(stamp);
  out.Bytes(kHeaderName, 8);
  out.U16(kProgramValue);
  out.U8(95);
  out.U8(69);
  out.U16(sections);
}

}  // namespace

void DeleteNameList(ItemArray& names) { names.DeleteAll(); }

// Does nothing if the status already holds an error. Otherwise the file takes ownership of the
// copied path, joins the set and then announces itself, so listeners of the event find it already
// registered.
DocumentFile::DocumentFile(StatusCode* status, DocumentSet* set) : set_(set) {
  if (*status) return;
  path_ = set_->CopyDocumentPath();
  resources_ = set_->GetResourceRoot();
  *status = set_->AddFile(this);
  if (!*status) {
    EventContext c;
    c.target = this;
    *status = set_->PostEvent(kEventFileMade, c);
  }
}

DocumentFile::~DocumentFile() {
  // Set before the closing event, so that code run from that event on can tell the file is going
  // away.
  closing_ = true;
  if (set_) PostEvent(kEventFileClosing, EventContext::Empty());
  while (!returns_.empty()) {
    FormDocument* last = returns_.back();
    delete last;
    // Deleting a return may already have taken it out of the list through RemoveReturn. It is
    // popped here only if it is still last, so the loop moves on in both cases and no other return
    // is dropped by mistake.
    if (!returns_.empty() && returns_.back() == last) returns_.pop_back();
  }
  if (set_) {
    // Done after the closing event and after the returns are gone, since both may still need the
    // set and its listeners.
    set_->RemoveFile(this);
    set_->Dispatcher().DropSource(this);
  }
  delete path_;
}

void DocumentFile::GetActivePosition(FormDocument** document, FormInstance** instance, uint16_t* field,
                                     uint16_t* sub) const {
  // Each output is optional and is cleared first, so without an active return the caller gets null
  // and zeros.
  if (instance) *instance = nullptr;
  if (field) *field = 0;
  if (sub) *sub = 0;
  if (activeReturn_) activeReturn_->GetCurrentPosition(instance, field, sub);
  if (document) *document = activeReturn_;
}

// The comparison is exact, including case, and the first match wins; null means no such return is
// in memory.
FormDocument* DocumentFile::FindDocumentByName(const char* name) const {
  for (FormDocument* d : returns_) {
    if (std::strcmp(d->GetName().Text(), name) == 0) return d;
  }
  return nullptr;
}

FormDocument* DocumentFile::FindDocumentOfLibrary(const FormCatalog* library) const {
  for (FormDocument* d : returns_) {
    if (d->GetFormLibrary() == library) return d;
  }
  return nullptr;
}

// The list owns its returns from here on, as the destructor deletes them. Duplicates are not
// looked for.
StatusCode DocumentFile::AddReturn(FormDocument* document, int) {
  returns_.push_back(document);
  return kStatusOk;
}

// Takes the return out of the list without deleting it. The active pointer is cleared too, so it
// cannot outlive the return; an unknown return is ignored.
void DocumentFile::RemoveReturn(FormDocument* document) {
  if (activeReturn_ == document) activeReturn_ = nullptr;
  auto it = std::find(returns_.begin(), returns_.end(), document);
  if (it != returns_.end()) returns_.erase(it);
}

FormDocument* DocumentFile::CreateReturn(StatusCode* status) {
  *status = kStatusOk;
  return FormDocument::FormDocumentEmpty(status, this);
}

FormDocument* DocumentFile::CreateReturnBy(StatusCode* status, const ReturnIndexEntry* entry, NameKey* name,
                                           uint16_t reserved, uint16_t read) {
  if (*status) return nullptr;
  // A new return is recognised by the list having grown by exactly one. If the name was already in
  // memory the result is null even on success, and a return read with skipped records is still
  // given back along with its error status.
  size_t before = returns_.size();
  *status = CreateReturnFromEntry(entry, name, reserved, read);
  return returns_.size() == before + 1 ? returns_.back() : nullptr;
}

const ReturnIndexEntry* DocumentFile::FindIndexEntry(const char* name) const {
  for (const ReturnIndexEntry& e : index_) {
    if (std::strcmp(e.name.Text(), name) == 0) return &e;
  }
  return nullptr;
}

// Looks the entry up again by name in this file's own index, then either reads the stored body
// (read == 1) or makes an empty return of that name. A null entry is no error and does nothing.
StatusCode DocumentFile::CreateReturnFromEntry(const ReturnIndexEntry* entry, NameKey* name, uint16_t,
                                               uint16_t read) {
  if (!entry) return kStatusOk;
  if (!loaded_) return kStatusNoDocumentFile;
  const ReturnIndexEntry* own = FindIndexEntry(entry->name.Text());
  if (!own) return kStatusNotFound;
  if (name) name->AssignText(own->name.Text());
  if (read == 1) return ReadReturn(own);
  // Without reading, a return already in memory is left as it is and no second one of that name is
  // made.
  if (FindDocumentByName(own->name.Text())) return kStatusOk;
  StatusCode st = kStatusOk;
  FormDocument* made = new FormDocument(&st, this, own->name.Text());
  if (!made) return kStatusNoMemory;
  if (st) delete made;
  return st;
}

// Adds a newly allocated copy of each name. The list owns a name once Add succeeds; after a
// failure the earlier names stay in it, so the caller must free the list either way.
StatusCode DocumentFile::CollectReturnNames(const std::vector<FormDocument*>& list, ItemArray& names) {
  for (const FormDocument* d : list) {
    TextString* name = new TextString;
    if (!name) return kStatusNoMemory;
    StatusCode st = name->AssignObject(d->GetName());
    if (!st) st = names.Add(name);
    if (st) {
      delete name;
      return st;
    }
  }
  return kStatusOk;
}

// Fills the caller's index with copies of the entries, adding the in-memory return and whether the
// stamp is up to date. It reads nothing from disk.
StatusCode DocumentFile::OpenFile(ReturnIndex& index) const {
  index.clear();
  if (!loaded_) return kStatusNoDocumentFile;
  uint32_t stamp = resources_ ? resources_->Stamp() : 0;
  for (const ReturnIndexEntry& e : index_) {
    index.push_back(e);
    index.back().document = FindDocumentByName(e.name.Text());
    // Stamp 0 means unknown and never counts as current: 5 against 5 is current, 0 against 0 is
    // not.
    index.back().current = e.stamp != 0 && e.stamp == stamp;
  }
  return kStatusOk;
}

// Counts the entries from first on, at most count of them, whose stamp differs from the present
// one. With stamps 7, 0, 7, 5, a present stamp of 7, first 1 and count 2, entries 1 and 2 are
// looked at and the result is 1. Without a present stamp every entry in the range counts.
uint16_t DocumentFile::CheckWithStamp(uint16_t first, uint16_t count) const {
  uint32_t stamp = resources_ ? resources_->Stamp() : 0;
  uint16_t other = 0;
  for (size_t k = first; k < index_.size() && k - first < count; ++k) {
    if (!stamp || index_[k].stamp != stamp) ++other;
  }
  return other;
}

// Reads the stored part of the returns again and gives the number done. It stops at the first
// status other than success, including one for skipped records, and then posts no event.
uint16_t DocumentFile::Revert(StatusCode* status) {
  if (*status) return 0;
  uint16_t read = 0;
  for (size_t k = 0; path_ && k < returns_.size(); ++k) {
    FormDocument* d = returns_[k];
    // A linked return has no section of its own; its owner is read instead.
    if (LinkedFormDocument::AsLinked(d) || !d->NeedsDocumentFile()) continue;
    StatusCode st = ReadDocument(d->GetName().Text());
    if (st) {
      *status = st;
      return read;
    }
    ++read;
  }
  *status = PostEvent(kEventAfterRevert, EventContext::Empty());
  return read;
}

// The event is posted only after a successful save, so listeners can take it that the data was
// written.
StatusCode DocumentFile::Commit(uint16_t) {
  StatusCode st = SaveAll();
  return st ? st : PostEvent(kEventAfterCommit, EventContext::Empty());
}

// Compares the stamp of the last parsed image with the present one. When neither has a stamp both
// are 0, and the file is not stale.
uint16_t DocumentFile::IsStale() const {
  const uint32_t present = resources_ ? resources_->Stamp() : 0;
  return fileStamp_ != present ? 1 : 0;
}

// Body layout: last instance id (4 bytes), options (2), instance count (2), the records, then an
// optional component block. BuildImageOf relies on the count being at offset 6, so these leading
// fields cannot move on their own.
StatusCode DocumentFile::WriteReturnBody(const FormDocument& document, bool fileHeldOnly, ByteWriter& out) {
  out.U32(document.GetLastInstanceId());
  out.U16(document.GetOptions());
  size_t countAt = out.Size();
  out.U16(0);
  uint16_t count = 0;
  for (const FormInstance* i : document.GetInstanceList()) {
    // Children are written by WriteInstance through their parent; taking them here as well would
    // store them twice.
    if (i->GetParent()) continue;
    StatusCode st = WriteInstance(*i, fileHeldOnly, out, count);
    if (st) return st;
  }
  out.PatchU16(countAt, count);
  // The return's components follow its instance records (none: nothing).
  if (document.OwnComponentList().Count()) return WriteComponentBlock(document.OwnComponentList(), out);
  return kStatusOk;
}

// Decides whether a shared-file save writes a section for this return; one with only instances
// that are not file-held and no components gets none.
bool DocumentFile::HasStoredPart(const FormDocument& document) {
  if (document.ClassId() == LinkedFormDocument::kClassId) return false;  // stored through its owner
  return document.HasFileInstances() || document.OwnComponentList().Count() != 0;
}

// The form of image used for the shared file: only file-held instances, and no section for a
// return with nothing to store.
StatusCode DocumentFile::BuildImage(const std::vector<FormDocument*>& list, const uint8_t* oldImage, size_t oldSize,
                                    ByteWriter& out) const {
  return BuildImageOf(StoredReturns(list), true, false, oldImage, oldSize, out);
}

// fileHeldOnly limits the instances written, wholeReturns writes a section even for a return
// without a stored part, and onlyIndexed drops old returns that are no longer in this file's
// index. A null oldImage means nothing is carried over. On failure out may be partly filled and
// must not be used.
StatusCode DocumentFile::BuildImageOf(const std::vector<FormDocument*>& list, bool fileHeldOnly, bool wholeReturns,
                                      const uint8_t* oldImage, size_t oldSize, ByteWriter& out, bool onlyIndexed) const {
  std::vector<Section> old;
  bool reversed = false;
  if (oldImage) {
    // Checksums are verified here because copied bodies get a new checksum below; unverified
    // damage would then look valid.
    StatusCode st = ParseSections(oldImage, oldSize, true, old, reversed);
    if (st) return st;
  }
  for (const FormDocument* d : list) {
    // An incomplete return lacks records that its file still holds, so writing it would lose them
    // for good.
    if (d->IsIncomplete()) return kStatusIncompleteReturn;
    if (std::strlen(d->GetName().Text()) > kNameLimit) return kStatusDocCorrupt;
  }
  // Return sections: the list's, then the old file's other returns unchanged.
  struct Body {
    const char* name;
    size_t nameLength;
    uint16_t instances;
    uint32_t stamp;
    ByteWriter fresh;
    const uint8_t* copied = nullptr;
    size_t copiedSize = 0;
  };
  std::vector<Body> bodies;
  // Room for the largest possible number of bodies, so the entries and their buffers are not moved
  // while the list grows.
  bodies.reserve(list.size() + old.size());
  uint32_t stamp = resources_ ? resources_->Stamp() : 0;
  for (const FormDocument* d : list) {
    if (!wholeReturns && !HasStoredPart(*d)) continue;
    bodies.emplace_back();
    Body& b = bodies.back();
    b.name = d->GetName().Text();
    b.nameLength = std::strlen(b.name);
    b.stamp = stamp;
    StatusCode ws = WriteReturnBody(*d, fileHeldOnly, b.fresh);
    if (ws) return ws;
    // Takes the count back from offset 6 of the body, high byte first: bytes 01 and 2C give 300.
    b.instances = static_cast<uint16_t>((b.fresh.Data()[6] << 8) | b.fresh.Data()[7]);
  }
  if (!old.empty()) {
    // Every return of the list replaces its old section, written or not.
    ItemArray names(true);
    StatusCode st = CollectReturnNames(list, names);
    // Sorted before the Contains lookups below.
    if (!st) names.Sort();
    for (size_t k = 0; !st && k < old.size(); ++k) {
      const Section& s = old[k];
      if (s.tag != kSectionReturn) continue;
      TextString name;
      st = name.AssignBytes(reinterpret_cast<const char*>(s.name), s.nameLength);
      // A listed return whose stored part has become empty is skipped here too, so its old section
      // disappears from the file.
      if (st || names.Contains(&name)) continue;
      if (onlyIndexed && !FindIndexEntry(name.Text())) continue;  // removed from the index
      bodies.emplace_back();
      Body& b = bodies.back();
      b.name = reinterpret_cast<const char*>(s.name);
      b.nameLength = s.nameLength;
      b.copied = s.body;
      b.copiedSize = s.bodySize;
      // A copied body was not written against the present resources. With stamp 0, OpenFile never
      // reports it as current and CheckWithStamp counts it.
      b.stamp = 0;
      b.instances = 0;
      if (s.bodySize >= 8) {
        ByteReader r(s.body, s.bodySize, reversed);
        // Steps over the last instance id and the options to reach the count at offset 6.
        r.Take(6);
        b.instances = r.U16();
      }
    }
    // Comes before the status test so that the names are freed on failure as well.
    DeleteNameList(names);
    if (st) return st;
  }
  size_t total = kHeaderSize + 64;
  // The 10 is the fixed cost of a section around its name and body. The sum only sets the capacity
  // and does not limit what is written.
  for (const Body& b : bodies) total += b.fresh.Size() + b.copiedSize + b.nameLength + 10;
  out.Reserve(total);
  WriteHeader(out, stamp, static_cast<uint16_t>(bodies.size()));
  ByteWriter index;
  index.U16(static_cast<uint16_t>(bodies.size()));
  for (const Body& b : bodies) {
    index.U8(static_cast<uint8_t>(b.nameLength));
    index.Bytes(b.name, b.nameLength);
    index.U16(b.instances);
    index.U32(b.stamp);
  }
  // Has to be the first section, since ParseInput takes the index from position 0 and nowhere
  // else.
  WriteSection(out, kSectionIndex, "", 0, index.Data(), index.Size());
  uint8_t common[4] = {0, 0, 0, 0};
  // Four zero bytes under a fixed name; ParseInput passes over this section without using it.
  WriteSection(out, kSectionCommon, kCommonName, std::strlen(kCommonName), common, sizeof common);
  for (const Body& b : bodies) {
    if (b.copied && reversed) {
      // A section of a file in the other byte order is not copied blindly.
      return kStatusDocVersion;
    }
    const uint8_t* data = b.copied ? b.copied : b.fresh.Data();
    size_t size = b.copied ? b.copiedSize : b.fresh.Size();
    WriteSection(out, kSectionReturn, b.name, b.nameLength, data, size);
  }
  StatusCode cs = WriteComponents(out);
  if (cs) return cs;
  out.U8(0xC1);
  out.U8(0xC1);
  return kStatusOk;
}

StatusCode DocumentFile::WriteComponents(ByteWriter& out) const {
  ByteWriter components;
  StatusCode st = WriteComponentBlock(components_, components);
  if (st) return st;
  // The block is built in its own buffer first, because a section needs its length before the body
  // and a checksum over all of it. An empty component list still gives a section.
  WriteSection(out, kSectionComponents, "", 0, components.Data(), components.Size());
  return kStatusOk;
}

StatusCode DocumentFile::ReadComponents(const uint8_t* body, size_t size, bool reversed) {
  ByteReader c(body, size, reversed);
  // Only looks ahead at the first number of the block; ReadComponentBlock below starts again from
  // the beginning of the body.
  uint16_t marks = c.U16();
  if (c.Failed()) return kStatusDocCorrupt;
  if (marks & 1) return kStatusOddMarks;
  // Components already in memory win over those in the file, so loading again does not double them
  // or overwrite changes not yet saved.
  if (components_.Count() != 0) return kStatusOk;
  componentStatus_ = ReadComponentBlock(body, size, reversed, this, nullptr);
  if (componentStatus_ == kStatusNoMemory) return componentStatus_;
  // Saving after a partial read would drop the components that could not be read. Damage still
  // returns success here; LoadAll picks it up from componentStatus_.
  if (IsComponentDamage(componentStatus_)) readOnly_ = true;
  componentsModified_ = false;
  return kStatusOk;
}

// The strict form: one failed checksum rejects the whole image.
StatusCode DocumentFile::ParseImage(const uint8_t* data, size_t size, bool verifyChecksums) {
  return ParseInput(data, size, verifyChecksums, false);
}

// Checks the image and builds the index without creating any return. The data is not copied, so it
// must outlive the index. With lenient, a section that fails its checksum is noted and the rest
// stays usable. loaded_ becomes true only when the structure holds together.
StatusCode DocumentFile::ParseInput(const uint8_t* data, size_t size, bool verifyChecksums, bool lenient) {
  index_.clear();
  fileStamp_ = 0;
  loaded_ = false;
  imageData_ = data;
  imageSize_ = size;
  if (size == 0) {
    // The empty file the set creates holds no returns yet.
    loaded_ = true;
    return kStatusOk;
  }
  std::vector<Section> sections;
  std::vector<bool> bad;
  bool reversed = false;
  StatusCode st = ParseSections(data, size, verifyChecksums, sections, reversed, lenient ? &bad : nullptr);
  if (st) return st;
  if (reversed) return kStatusDocVersion;
  bool damaged = false;
  // The flags stay empty in strict mode, so this is then false for every section.
  auto isBad = [&](size_t k) { return k < bad.size() && bad[k]; };
  if (isBad(0)) return kStatusDocCorrupt;  // an index that fails its checksum lists nothing reliably
  ByteReader header(data, size, reversed);
  // The stamp follows the magic, the byte order and the version: 4 + 2 + 2 = 8 bytes.
  header.Take(8);
  fileStamp_ = header.U32();
  if (sections.empty() || sections[0].tag != kSectionIndex) return kStatusDocCorrupt;
  ByteReader ix(sections[0].body, sections[0].bodySize);
  uint16_t n = ix.U16();
  if (ix.Failed()) return kStatusDocCorrupt;
  for (uint16_t k = 0; k < n; ++k) {
    uint8_t len = ix.U8();
    const uint8_t* name = ix.Take(len);
    uint16_t count = ix.U16();
    uint32_t stamp = ix.U32();
    if (ix.Failed() || len > kNameLimit) return kStatusDocCorrupt;
    ReturnIndexEntry e;
    if (e.name.AssignBytes(reinterpret_cast<const char*>(name), len)) return kStatusNoMemory;
    e.instanceCount = count;
    e.stamp = stamp;
    index_.push_back(e);
  }
  for (size_t k = 0; k < sections.size(); ++k) {
    const Section& s = sections[k];
    if (s.tag == kSectionComponents && isBad(k)) {
      damaged = true;  // its components are not read
    } else if (s.tag == kSectionComponents && !skipComponents_) {
      st = ReadComponents(s.body, s.bodySize, reversed);
      if (st) return st;
    }
    if (s.tag != kSectionReturn) continue;
    bool listed = false;
    for (ReturnIndexEntry& e : index_) {
      if (NameIs(s, e.name.Text())) {
        // An offset of 0 means no section was found yet. It cannot be a real offset, because the
        // header comes before every body.
        if (e.bodyOffset) return kStatusDocCorrupt;  // two sections of one return
        e.bodyOffset = static_cast<size_t>(s.body - data);
        e.bodySize = s.bodySize;
        e.damaged = isBad(k);
        damaged = damaged || e.damaged;
        listed = true;
      }
    }
    // Index and sections must agree both ways: a section that is not listed is rejected here, an
    // entry without a section in the loop below.
    if (!listed) return kStatusDocCorrupt;
  }
  for (const ReturnIndexEntry& e : index_) {
    if (!e.bodyOffset) return kStatusDocCorrupt;
  }
  loaded_ = true;
  if (damaged) {
    // The index stays usable for reading, but saving is refused so that the damaged parts are not
    // lost from the file.
    readOnly_ = true;
    return kStatusRecordSkipped;
  }
  return kStatusOk;
}

// Reads the whole file into out and requires path_ to be set. The first error is reported, with a
// failed close counting only when the read went well.
StatusCode DocumentFile::ReadImageFromDisk(std::vector<uint8_t>& out) const {
  out.clear();
  TextString text;
  StatusCode st = path_->ToString(text);
  if (st) return st;
  StdioFile file(&st, text.Text());
  if (!st) st = file.Open(StdioFile::kOpenRead, true);
  if (st) return st;
  uint32_t size = file.Size();
  out.resize(size);
  uint32_t got = 0;
  if (size) st = file.Read(out.data(), size, &got);
  StatusCode cs = file.Close();
  // Fewer bytes than the reported size count as truncation, even if the read itself gave no error.
  if (!st && got != size) st = kStatusDocTruncated;
  return st ? st : cs;
}

StatusCode DocumentFile::Load() {
  if (!path_) return kStatusNoDocumentFile;
  StatusCode st = ReadImageFromDisk(image_);
  if (st) return st;
  input_ = nullptr;
  inputFromStream_ = false;
  // Cleared before parsing, which may set it again when components are damaged.
  readOnly_ = false;
  return ParseImage(image_.data(), image_.size(), true);
}

// Reads the whole stream into memory and makes it the input in place of the file on disk. The
// stream must be binary and readable. The stream pointer is kept but not owned.
StatusCode DocumentFile::OpenInput(StreamBase& stream) {
  const uint32_t flags = stream.Flags();
  if (!(flags & StreamBase::kBinary) || !(flags & StreamBase::kReadable)) return kStatusWrongStream;
  // A file stream of an empty file has met the end of its input already.
  if (stream.GetError() && stream.GetError() != kStatusEndOfFile) return stream.GetError();
  std::vector<uint8_t> bytes;
  uint8_t chunk[8192];
  while (!stream.GetError()) {
    ByteBlock block{sizeof chunk, chunk};
    stream.ReadBlock(block);
    bytes.insert(bytes.end(), chunk, chunk + block.count);
    const StatusCode error = stream.GetError();
    // A short block also ends the input: 20000 bytes arrive as 8192, 8192 and 3616, and the loop
    // stops after the third.
    if (error == kStatusEndOfFile || (!error && block.count < sizeof chunk)) break;
    if (error) return error;
  }
  // The old input goes only once the new one is read.
  image_.swap(bytes);
  input_ = &stream;
  inputFromStream_ = true;
  readOnly_ = false;
  StatusCode st = ParseInput(image_.data(), image_.size(), true, true);
  // Skipped records leave a usable input, so that status is passed on with the index kept. Any
  // other error leaves the file without input.
  if (st && st != kStatusRecordSkipped) {
    index_.clear();
    loaded_ = false;
    input_ = nullptr;
    inputFromStream_ = false;
  }
  return st;
}

// Goes on past returns with skipped records and reports that at the end; any other error stops at
// once, with the earlier returns already in memory.
StatusCode DocumentFile::ReadAllReturns() {
  if (!loaded_) return kStatusNoDocumentFile;
  StatusCode result = kStatusOk;
  for (size_t k = 0; k < index_.size(); ++k) {
    const StatusCode st = ReadReturn(&index_[k]);
    if (st == kStatusRecordSkipped) {
      result = st;
    } else if (st) {
      return st;
    }
  }
  return result;
}

// Forgets the stream only. The image and index stay, so returns can still be read and unread ones
// still copied by BuildFileImage. A second call fails because there is no stream left.
StatusCode DocumentFile::ReleaseInput() {
  if (!input_) return kStatusNoDocumentFile;
  input_ = nullptr;
  return kStatusOk;
}

uint16_t DocumentFile::HasChanges() const {
  // changed_ covers removals from the index, which no return or component list would show.
  if (changed_ || componentsModified_) return 1;
  for (const FormDocument* d : returns_) {
    if (d->IsModified()) return 1;
  }
  return 0;
}

void DocumentFile::ClearChanges() {
  for (FormDocument* d : returns_) d->MarkModified(false);
  componentsModified_ = false;
  changed_ = false;
}

// Removes the entry but not the bytes in the image, and leaves a return of that name in memory
// alone. BuildFileImage then no longer copies the section, as it asks for indexed returns only.
StatusCode DocumentFile::RemoveIndexEntry(const char* name) {
  if (!loaded_) return kStatusNoDocumentFile;
  for (auto it = index_.begin(); it != index_.end(); ++it) {
    if (std::strcmp(it->name.Text(), name) == 0) {
      index_.erase(it);
      changed_ = true;
      return kStatusOk;
    }
  }
  return kStatusNotFound;
}

// Builds a complete return file with every instance and not just the file-held ones. Returns that
// were never read are copied from the stream's image, so saving does not require loading them all
// first.
StatusCode DocumentFile::BuildFileImage(ByteWriter& out) const {
  if (!resources_) return kStatusNoResourceRoot;
  if (readOnly_) return kStatusIncompleteReturn;
  // An empty input has no sections to copy, and ParseSections would reject it as truncated.
  const bool copy = inputFromStream_ && loaded_ && imageSize_ != 0;
  return BuildImageOf(StoredReturns(returns_), false, true, copy ? imageData_ : nullptr, copy ? imageSize_ : 0, out,
                      true);
}

StatusCode DocumentFile::WriteFileImage(StreamBase& stream) {
  const uint32_t flags = stream.Flags();
  if (!(flags & StreamBase::kBinary) || !(flags & StreamBase::kWritable)) return kStatusWrongStream;
  ByteWriter image;
  StatusCode st = BuildFileImage(image);
  if (!st) {
    ByteBlock block{static_cast<uint32_t>(image.Size()), const_cast<uint8_t*>(image.Data())};
    stream.WriteBlock(block);
    st = stream.GetError();
  }
  // Called after a failure too. An error it raises is reported only if none came before it.
  stream.Refill();
  if (!st) st = stream.GetError();
  // Only a fully successful write clears the change marks, so after a failure HasChanges still
  // reports the work as unsaved.
  if (!st) ClearChanges();
  return st;
}

// Writes to the given path and leaves path_ as it was, so later shared-file saves still go to the
// old place.
StatusCode DocumentFile::SaveFileImageAs(const char* path) {
  ByteWriter image;
  StatusCode st = BuildFileImage(image);
  if (!st) st = WriteImageSafely(path, image);
  if (!st) ClearChanges();
  return st;
}

// Adds the stored instances to the return; the caller must have dropped the ones they replace. A
// broken record frame ends the reading, while a fault inside a record skips just that one, because
// its length still leads to the next.
StatusCode DocumentFile::ReadReturnBody(FormDocument& document, const uint8_t* body, size_t size) {
  ByteReader r(body, size);
  uint32_t lastId = r.U32();
  uint16_t options = r.U16();
  uint16_t count = r.U16();
  if (r.Failed()) return kStatusDocCorrupt;
  document.RaiseInstanceId(lastId);
  // Stored options are added to those already set and clear none; three of them are not taken from
  // the file.
  document.SetOptions(static_cast<uint16_t>(document.GetOptions() | (options & ~(kReturnOption1 | kReturnOption2 |
                                                                                      kReturnOption8))));
  FormCatalog* library = document.GetFormLibrary();
  bool skipped = false;
  for (uint16_t k = 0; k < count; ++k) {
    uint8_t tag = r.U8();
    uint32_t length = r.U32();
    const uint8_t* rec = r.Take(length);
    if (r.Failed() || tag != kInstanceRecordTag) return kStatusDocCorrupt;
    ByteReader ir(rec, length);
    const uint8_t* nameBytes = ir.Take(8);
    uint16_t copy = ir.U16();
    uint32_t id = ir.U32();
    uint32_t parentId = ir.U32();
    uint16_t flags = ir.U16();
    uint16_t pf = ir.U16();
    uint16_t ps = ir.U16();
    uint16_t f = ir.U16();
    uint16_t s = ir.U16();
    if (ir.Failed()) {
      skipped = true;
      continue;
    }
    char name[9];
    std::memcpy(name, nameBytes, 8);
    // The name is stored as 8 bytes without a terminator, hence the ninth byte.
    name[8] = 0;
    NameKey key(name);
    FormShape* def = library ? library->FindForm(key) : nullptr;
    FormInstance* parent = parentId ? document.FindInstanceById(parentId) : nullptr;
    // Without its form or its parent an instance cannot be placed. When a parent is skipped its
    // children fail this test in turn, so the whole branch is left out.
    if (!def || (parentId && !parent) || id == 0) {
      skipped = true;
      continue;
    }
    FormInstance* i = new FormInstance(&document);
    if (!i) return kStatusNoMemory;
    i->SetParentField(pf, ps);
    StatusCode st = i->AttachStored(parent, def, copy, id);
    if (!st) st = i->Values().Read(ir);
    if (!st) {
      StatusCode cs = ReadInstanceComponents(*i, ir);
      if (cs == kStatusNoMemory) st = cs;
      // Component damage marks the return incomplete but keeps the instance with its values.
      if (IsComponentDamage(cs)) skipped = true;
    }
    if (st) {
      // A separate status for the removal, so that the error which caused it is not overwritten.
      StatusCode ds = kStatusOk;
      i->Remove(ds);
      if (st == kStatusNoMemory) return st;
      skipped = true;
      continue;
    }
    // Flags and position are set last, once the values and components are in place.
    i->SetFlags(flags);
    i->SetPosition(f, s);
  }
  // Bytes left after the counted records are the return's own component block. The list is cleared
  // first so that a second read does not add to it; with no bytes left, the present components
  // stay.
  if (!r.AtEnd()) {
    document.Components().Clear();
    StatusCode cs = ReadComponentBlock(body + r.Position(), r.Remaining(), false, this, &document);
    if (cs == kStatusNoMemory) return cs;
    if (IsComponentDamage(cs)) skipped = true;
  }
  // What was just read equals what is stored, so it does not count as a change.
  document.MarkModified(false);
  if (skipped) {
    // Both marks block saving: this one stops BuildImageOf for the return, readOnly_ stops the
    // whole file.
    document.SetIncomplete(true);
    readOnly_ = true;
    return kStatusRecordSkipped;
  }
  return kStatusOk;
}

// Reads one indexed return, making it if it is not in memory and otherwise replacing its stored
// instances. Skipped records give kStatusRecordSkipped with a partial return kept. Any failure
// during the read leaves the return incomplete and the file read-only.
StatusCode DocumentFile::ReadReturn(const ReturnIndexEntry* entry) {
  if (!loaded_) return kStatusNoDocumentFile;
  if (!entry) return kStatusOk;
  // A caller's entry (a copy, or one from an earlier Load) is taken by name
  // from this handle's index: its offsets may not describe the loaded image.
  const bool own = !index_.empty() && entry >= index_.data() && entry < index_.data() + index_.size();
  if (!own) {
    entry = FindIndexEntry(entry->name.Text());
    if (!entry) return kStatusNotFound;
  }
  // The subtraction avoids an overflow that adding offset and size could cause. In an image of 100
  // bytes, offset 90 with size 20 fails because 20 is more than the 10 left.
  if (entry->bodyOffset > imageSize_ || entry->bodySize > imageSize_ - entry->bodyOffset) return kStatusDocCorrupt;
  StatusCode st = PostEvent(kEventBeforeReturnRead, EventContext::Empty());
  // A listener can stop the read by giving an error; nothing has been changed at this point and no
  // closing event follows.
  if (st) return st;
  FormDocument* document = FindDocumentByName(entry->name.Text());
  if (!document) {
    FormDocument* made = new FormDocument(&st, this, entry->name.Text());
    if (!made) {
      st = kStatusNoMemory;
    } else if (st) {
      delete made;
    } else {
      document = made;
    }
  } else if (inputFromStream_) {
    st = DropAllInstances(*document);  // a return file holds every instance
  } else {
    // The shared file holds only file-held instances, so the others in memory must survive the
    // read.
    st = document->DropFileInstances();
  }
  if (!st) st = ReadReturnBody(*document, imageData_ + entry->bodyOffset, entry->bodySize);
  if (entry->damaged && st != kStatusNoMemory && document) {
    // What a section that failed its checksum gave is not the return whole.
    document->SetIncomplete(true);
    readOnly_ = true;
    st = kStatusRecordSkipped;
  }
  if (st && st != kStatusRecordSkipped) {
    readOnly_ = true;
    if (document) document->SetIncomplete(true);
  }
  // Posted after failed reads as well, so it pairs with the event before the read. Its own status
  // is ignored.
  PostEvent(kEventAfterReturnRead, EventContext::Empty());
  return st;
}

StatusCode DocumentFile::LoadAll() {
  StatusCode st = Load();
  if (st) return st;
  // Load succeeds even with damaged components, so their state has to be added to the result here.
  StatusCode result = IsComponentDamage(componentStatus_) ? StatusCode{kStatusRecordSkipped} : StatusCode{kStatusOk};
  for (const ReturnIndexEntry& e : index_) {
    st = ReadReturn(&e);
    if (st == kStatusRecordSkipped) {
      result = st;
    } else if (st) {
      return st;
    }
  }
  return result;
}

// Refreshes a return already in memory from the shared file. No path, no such return, or one that
// needs no file are all successes that do nothing.
StatusCode DocumentFile::ReadDocument(const char* name) {
  if (!path_) return kStatusOk;
  FormDocument* document = FindDocumentByName(name);
  if (!document || !document->NeedsDocumentFile()) return kStatusOk;
  if (inputFromStream_) return ReadSharedPartKeepingInput(name);
  StatusCode st = Load();
  if (st) return st;
  for (const ReturnIndexEntry& e : index_) {
    if (std::strcmp(e.name.Text(), name) == 0) return ReadReturn(&e);
  }
  // The file no longer holds this return, so its file-held instances go; the others stay.
  return document->DropFileInstances();
}

// A return read from its return file: its shared part is read again only
// when the shared file holds the return; otherwise it keeps what its file
// held. The return file stays the input, and its file-scope components stay.
StatusCode DocumentFile::ReadSharedPartKeepingInput(const char* name) {
  std::vector<uint8_t> shared;
  StatusCode st = ReadImageFromDisk(shared);
  if (st == kStatusFileNotFound) return kStatusOk;
  if (st) return st;
  // The input's state, put back after the shared part was read.
  std::vector<uint8_t> image;
  // Swapping vectors keeps their buffers where they are, so the saved data pointer still fits the
  // image once it is swapped back.
  image.swap(image_);
  std::vector<ReturnIndexEntry> index;
  index.swap(index_);
  const uint8_t* data = imageData_;
  const size_t size = imageSize_;
  const uint32_t stamp = fileStamp_;
  const bool loaded = loaded_, readOnly = readOnly_;
  StreamBase* input = input_;
  image_.swap(shared);
  // Makes ReadReturn replace file-held instances only. With the stream mode left on it would drop
  // every instance, including those only the return file holds.
  inputFromStream_ = false;
  // The file-scope components belong to the return file, so those of the shared file must not be
  // read in.
  skipComponents_ = true;
  st = ParseImage(image_.data(), image_.size(), true);
  skipComponents_ = false;
  if (!st) {
    const ReturnIndexEntry* entry = FindIndexEntry(name);
    if (entry) st = ReadReturn(entry);
  }
  // The restoring runs whatever the status is, so a failed read does not lose the input.
  image_.swap(image);
  index_.swap(index);
  imageData_ = data;
  imageSize_ = size;
  fileStamp_ = stamp;
  loaded_ = loaded;
  // Damage found in the shared part blocks saving from now on, as does any found earlier.
  readOnly_ = readOnly_ || readOnly;
  input_ = input;
  inputFromStream_ = true;
  return st;
}

StatusCode DocumentFile::WriteFileSafely(const ByteWriter& image) const {
  TextString target;
  StatusCode st = path_->ToString(target);
  if (st) return st;
  return WriteImageSafely(target.Text(), image);
}

// Writes a temporary file beside the target and puts it in place only when complete. Until then
// the target is untouched, so a failure on the way leaves the old contents.
StatusCode DocumentFile::WriteImageSafely(const char* targetText, const ByteWriter& image) {
  TextString target;
  StatusCode st = target.AssignText(targetText);
  if (st) return st;
  TextString temp;
  st = CreateTempFileBeside(target.Text(), temp);
  if (st) return st;
  {
    StdioFile file(&st, temp.Text());
    if (!st) st = file.Open(StdioFile::kOpenWrite, true);
    if (!st) st = file.Write(image.Data(), static_cast<uint32_t>(image.Size()));
    // The bytes are forced to disk before the replacement; otherwise a crash could leave the new
    // name on a file whose data never arrived.
    if (!st) st = file.SyncToDisk();
    // Closed inside this block so that no handle is open during the replacement. A failed close
    // counts as a failed write, as it can report data that was not stored.
    StatusCode cs = file.IsOpen() ? file.Close() : StatusCode{kStatusOk};
    if (!st) st = cs;
  }
  if (!st) st = ReplaceWithFile(temp.Text(), target.Text());
  if (st) {
    DeleteNamedFile(temp.Text());
    return st;
  }
  // What saves that were killed left beside the file.
  RemoveStaleTempFilesBeside(target.Text());
  return st;
}

// Merges the listed returns into the shared file. Without a path there is nothing to save and the
// call succeeds.
StatusCode DocumentFile::SaveSafely(const std::vector<FormDocument*>& list) {
  if (!path_) return kStatusOk;
  if (readOnly_) return kStatusIncompleteReturn;
  std::vector<uint8_t> old;
  // Read from disk again instead of using image_, so that returns saved there since the last load
  // are carried over too.
  StatusCode st = ReadImageFromDisk(old);
  bool hasOld = true;
  // A missing file is normal for a first save; any other read error stops here, before old returns
  // could be overwritten.
  if (st == kStatusFileNotFound) {
    hasOld = false;
    st = kStatusOk;
  }
  if (st) return st;
  if (hasOld && old.empty()) hasOld = false;  // the empty file the set created
  std::vector<FormDocument*> stored = StoredReturns(list);
  ByteWriter image;
  st = BuildImageOf(stored, true, false, hasOld ? old.data() : nullptr, old.size(), image);
  if (st) return st;
  st = WriteFileSafely(image);
  if (!st) {
    // Marked only after the file is in place, and on the resolved list, so the owner of a linked
    // return is the one cleared.
    for (FormDocument* d : stored) d->MarkModified(false);
    componentsModified_ = false;
  }
  return st;
}

StatusCode DocumentFile::SaveReturn(FormDocument* document) {
  std::vector<FormDocument*> list(1, document);
  return SaveSafely(list);
}

StatusCode DocumentFile::SaveDocumentSafely(FormDocument* document) {
  // Without an argument the active return is used, then the first in the list, and with neither
  // nothing is saved.
  if (!document) document = activeReturn_ ? activeReturn_ : (returns_.empty() ? nullptr : returns_[0]);
  document = LinkedFormDocument::Resolve(document);
  if (!path_ || !document || !HasStoredPart(*document)) return kStatusOk;
  return SaveReturn(document);
}

// Writes a single return to a stream as an image of its own, without components or instances being
// needed for it to get a section. Only fileHeldOnly == 1 limits the instances; other values write
// them all.
StatusCode DocumentFile::WriteReturn(StreamBase& stream, FormDocument* document, uint16_t fileHeldOnly, uint16_t,
                                     bool save) {
  if (!resources_) return kStatusNoResourceRoot;
  document = LinkedFormDocument::Resolve(document);
  StatusCode st = document ? StatusCode{kStatusOk} : StatusCode{kStatusBadInstance};
  if (!st) {
    ByteWriter image;
    st = BuildImageOf(std::vector<FormDocument*>(1, document), fileHeldOnly == 1, true, nullptr, 0, image);
    if (!st) {
      ByteBlock block{static_cast<uint32_t>(image.Size()), const_cast<uint8_t*>(image.Data())};
      stream.WriteBlock(block);
      st = stream.GetError();
    }
  }
  stream.Refill();
  if (!st) st = stream.GetError();
  // The shared file is saved even if the stream failed, but the stream's error is the one
  // reported.
  if (save && document) {
    StatusCode saved = SaveDocumentSafely(document);
    if (!st) st = saved;
  }
  return st;
}

// Fills the event record for the code and passes it to the set. The code and its target are
// checked first, so a bad call is reported even when there is no set; a good one then succeeds
// without effect.
StatusCode DocumentFile::PostEvent(uint16_t code, const EventContext& context) {
  EventRecord r;
  r.set = set_;
  r.file = this;
  if (code >= kEventFileMade && code <= kEventAfterReturnRead) {
    if (code == kEventAfterReturnRead) r.document = returns_.empty() ? nullptr : returns_.back();
  } else if (code == kEventReturnMade) {
    if (!context.target) return kStatusEventNeedsTarget;
    r.document = static_cast<FormDocument*>(context.target);
  } else {
    return kStatusBadEventCode;
  }
  if (!set_) return kStatusOk;
  ModelEvent e(code, r);
  return set_->DispatchEvent(e, nullptr, context.value);
}

namespace {
bool FileAddCode(uint16_t code) {
  EventClass c = ClassOfEvent(code);
  return c == EventClass::File || c == EventClass::Return || c == EventClass::Instance || c == EventClass::Form;
}
bool FileRemoveCode(uint16_t code) {
  EventClass c = ClassOfEvent(code);
  return c == EventClass::File || c == EventClass::Return || c == EventClass::Instance;
}
}  // namespace

// Registers through the set, with extra entries for some codes. If one of those fails its error is
// returned and the first registration stays.
StatusCode DocumentFile::AddListener(uint16_t code, ModelListener* listener) {
  if (!FileAddCode(code)) return kStatusBadListenerCode;
  // File events are tied to this file, so those of other files in the set do not reach the
  // listener. Other classes are registered without a source.
  const void* source = ClassOfEvent(code) == EventClass::File ? this : nullptr;
  StatusCode st = set_->AddListenerFor(code, source, listener);
  if (st) return st;
  // Such listeners also get the closing event of this file.
  if (IsClosingBound(code)) st = set_->AddListenerFor(kEventFileClosing, this, listener);
  // Also registered at the set itself, unless it is there already, which avoids a second entry.
  if (!st && IsUpward(code) && !set_->HasListener(code, listener)) st = set_->AddListener(code, listener);
  return st;
}

StatusCode DocumentFile::RemoveListener(uint16_t code, ModelListener* listener) {
  if (!FileRemoveCode(code)) return kStatusBadListenerCode;
  const void* source = ClassOfEvent(code) == EventClass::File ? this : nullptr;
  StatusCode st = set_->RemoveListenerFor(code, source, listener);
  if (st) return st;
  if (IsClosingBound(code)) {
    // Takes back the closing entry that AddListener made along with this code.
    st = set_->RemoveListenerFor(kEventFileClosing, this, listener);
  } else if (IsUpward(code) && set_->HasListener(code, listener)) {
    st = set_->RemoveListener(code, listener);
  }
  return st;
}

// Uses the same source rule as AddListener; with another source the lookup would miss what was
// registered there.
bool DocumentFile::HasListener(uint16_t code, ModelListener* listener) const {
  if (!FileAddCode(code)) return false;
  return set_->HasListenerFor(code, ClassOfEvent(code) == EventClass::File ? this : nullptr, listener);
}
