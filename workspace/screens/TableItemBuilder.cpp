/*
 * Turns byte streams held as resources into fixed-size records and appends them to the item table,
 * with texts stored as indexes into the name table. Build stores the version value, then the rows,
 * then the signature and the stamp; NeedsRebuild later compares such stored values with the
 * current ones, and Rebuild clears the table before building again. A child row names its parent
 * by table position, so a parent has to be appended before its children. Building stops at the
 * first error and returns its status, leaving the rows already appended in place.
 */
#include "workspace/screens/TableItemBuilder.h"

#include <cstring>

#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/NameIndexComponent.h"

namespace {

// The name-table keys of the stored stamp and outline signature.
const char kStampHighKey[] = "~stamp-high";
const char kStampLowKey[] = "~stamp-low";
const char kOutlineKey[] = "~outline";

enum : StatusCode { kStatusBadStream = 10250 };

// Stores the low byte first, so 10701 (0x29CD) becomes CD 29. Writing byte by byte also allows odd
// offsets such as 11.
void Put16(uint8_t* record, size_t at, uint16_t v) {
  record[at] = uint8_t(v);
  record[at + 1] = uint8_t(v >> 8);
}

std::string FormText(const NameKey& key) {
  char text[16] = "";
  key.ToText(text);
  return text;
}

}  // namespace

// The status is written only on failure, so the caller should set it to 0 beforehand. The other
// methods use the table, names and return without testing them, so a builder that reported an
// error here must not be run.
TableItemBuilder::TableItemBuilder(StatusCode* status, DocumentItemTable* table, NameTable* names,
                                   FormDocument* ret, HMODULE resources, uint32_t stamp,
                                   ItemRowConditions* conditions)
    : table_(table), names_(names), return_(ret), resources_(resources), stamp_(stamp), conditions_(conditions) {
  if (table_ == nullptr || names_ == nullptr || return_ == nullptr) {
    if (status) *status = kStatusBadStream;
    return;
  }
  StatusCode st = 0;
  library_ = names_->FindOrAdd(st, return_->GetName().Text());
  if (st && status) *status = st;
}

// A resource that does not exist gives 149, one that cannot be loaded 10250. The returned bytes
// belong to the module: they are not freed and stay valid only while it is loaded.
StatusCode TableItemBuilder::LoadResource(uint16_t id, const uint8_t** data, size_t* size) const {
  HRSRC found = ::FindResourceA(resources_, MAKEINTRESOURCEA(id), RT_RCDATA);
  if (found == nullptr) return 149;
  // The leading colons choose the Win32 function over this method of the same name.
  HGLOBAL loaded = ::LoadResource(resources_, found);
  const void* p = loaded ? ::LockResource(loaded) : nullptr;
  if (p == nullptr) return kStatusBadStream;
  *data = static_cast<const uint8_t*>(p);
  *size = ::SizeofResource(resources_, found);
  return 0;
}

// Every read stays inside the resource.
StatusCode TableItemBuilder::ReadEntry(const uint8_t*& at, const uint8_t* end, Entry& out, bool* last) {
  *last = false;
  auto word = [&](uint16_t* v) {
    if (end - at < 2) return false;
    *v = uint16_t(at[0] | at[1] << 8);
    at += 2;
    return true;
  };
  // The bytes 62 00 01 00 41 00 02 00 give a 98, b 1, the text "A" and c 2, and leave the read
  // position after the eighth byte. 0xFFFF in place of a ends the stream, but in place of b it is
  // an error.
  if (!word(&out.a)) return kStatusBadStream;
  if (out.a == 0xFFFF) {
    *last = true;
    return 0;
  }
  if (!word(&out.b) || out.b == 0xFFFF) return kStatusBadStream;
  const uint8_t* nul = static_cast<const uint8_t*>(memchr(at, 0, size_t(end - at)));
  if (nul == nullptr) return kStatusBadStream;
  out.text.assign(reinterpret_cast<const char*>(at), size_t(nul - at));
  at = nul + 1;
  if (!word(&out.c)) return kStatusBadStream;
  return 0;
}

// The resource is a text ending in a zero byte, followed by a 16-bit version. For a two-letter
// text the zero is at offset 2, so at least five bytes are needed. The text is added to the name
// table if it is new, even when the caller only checks for staleness.
StatusCode TableItemBuilder::ReadVersion(uint16_t* key, uint16_t* version) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  StatusCode st = LoadResource(21004, &data, &size);
  if (st) return st;
  const uint8_t* nul = static_cast<const uint8_t*>(memchr(data, 0, size));
  if (nul == nullptr || size_t(nul - data) + 3 > size) return kStatusBadStream;
  st = 0;
  *key = names_->FindOrAdd(st, reinterpret_cast<const char*>(data));
  if (st) return st;
  *version = uint16_t(nul[1] | nul[2] << 8);
  return 0;
}

// The position reported is that of the table's last row, so this counts on Insert adding at the
// end.
StatusCode TableItemBuilder::Append(uint8_t* record, uint16_t* position) {
  StatusCode st = 0;
  table_->Insert(st, record);
  if (st) return st;
  *position = uint16_t(table_->GetCount() - 1);
  return 0;
}

// Without conditions the rows that depend on a library flag or on the kind of return are refused,
// while 10701 stays under its own name. Renaming changes the name index at offset 4, so this must
// run before the record is appended; if the new name cannot be stored, the row is left out.
int TableItemBuilder::AcceptRow(uint8_t* record) {
  uint16_t code = uint16_t(record[2] | record[3] << 8);
  switch (code) {
    case 10701:
      if (record[0] != 0) return 1;
      if (conditions_ == nullptr || !conditions_->HasStartPair()) return 1;
      {
        StatusCode st = 0;
        char text[256] = "";
        ::LoadStringA(resources_, kStartRowText, text, sizeof text);
        uint16_t name = names_->FindOrAdd(st, text);
        if (st) return 0;
        Put16(record, 4, name);
      }
      return 1;
    case 10504:
    case 10505:
    case 10506:
    case 10507:
    case 10523: return conditions_ && conditions_->LibraryHasFlag(2) ? 1 : 0;
    case 10511: return conditions_ && conditions_->IsFixedKindReturn() ? 1 : 0;
    case 10211: return conditions_ && conditions_->LibraryHasFlag(128) ? 1 : 0;
    default: return 1;
  }
}

// The signature is written only after all rows are in, so an error among them returns before it is
// stored.
StatusCode TableItemBuilder::Build() {
  uint16_t key = 0, version = 0;
  StatusCode st = ReadVersion(&key, &version);
  if (st) return st;
  if ((st = table_->SetEntryValue(key, version)) != 0) return st;
  const uint8_t* data = nullptr;
  size_t size = 0;
  if ((st = LoadResource(21000, &data, &size)) != 0) return st;
  if ((st = BuildRows(data, size)) != 0) return st;
  if ((st = table_->SetEntryValue(SignatureKey(), Signature())) != 0) return st;
  return StoreStamp();
}

StatusCode TableItemBuilder::BuildRows(const uint8_t* data, size_t size) {
  StatusCode st = 0;
  const uint8_t* at = data;
  const uint8_t* end = data + size;
  uint16_t lastGroup = kItemNone, lastInserted = kItemNone;
  for (;;) {
    Entry e;
    bool last = false;
    if ((st = ReadEntry(at, end, e, &last)) != 0) return st;
    if (last) break;
    StatusCode nameStatus = 0;
    uint16_t name = names_->FindOrAdd(nameStatus, e.text.c_str());
    if (nameStatus) return nameStatus;
    // This entry gets no row of its own; the rows of the forms take its place.
    if (e.a == kFormsCode || e.b == kFormsCode) {
      if ((st = AddFormItems(kFormsCode, lastGroup)) != 0) return st;
    } else {
      uint8_t record[kItemRecordSize] = {};
      record[0] = e.c == 0 ? 0 : 1;
      // A visited family's row is marked, a group row as a plain one.
      if (conditions_) {
        int family = conditions_->FamilyOf(e.a);
        if (family && conditions_->FamilyVisited(family)) record[1] = 0x10;
      }
      Put16(record, 2, e.a);
      Put16(record, 4, name);
      Put16(record, 6, e.c != 0 ? lastGroup : uint16_t(kItemNone));
      Put16(record, 8, library_);
      record[10] = e.c == 2 ? 1 : 20;
      Put16(record, 11, e.b);
      if (AcceptRow(record)) {
        uint16_t position = kItemNone;
        if ((st = Append(record, &position)) != 0) return st;
        lastInserted = position;
        if (e.c != 0) lastGroup = position;
      }
    }
    // Runs after the entry's own row was appended, because that row's position becomes the parent
    // of the library rows.
    if (e.a == kSavedCode || e.b == kSavedCode) {
      if ((st = AddSavedLibraries(lastInserted)) != 0) return st;
    }
  }
  return 0;
}

// The library number is stored here and not in Build, so the stream needs its entry of code 98 for
// IsLibraryStale to find a value.
StatusCode TableItemBuilder::AddFormItems(uint16_t code, uint16_t parent) {
  FormCatalog* library = return_->GetFormLibrary();
  if (library == nullptr) return kStatusBadStream;
  StatusCode st = table_->SetEntryValue(library_, LibraryNumber());
  if (st) return st;
  // The listed forms in the return's order, each form's copies under it.
  std::vector<FormInstance*> forms;
  for (FormInstance* instance : return_->GetInstanceList()) {
    if (instance == nullptr || instance->GetDefinition() == nullptr) continue;
    // Instances with the same name key count as one form. For A, B, A the forms are A and B with
    // indexes 0 and 1; A then gets two copy rows beneath it, and B, having one copy, gets none.
    bool listed = false;
    for (FormInstance* f : forms) {
      if (f->GetNameKey()->Compare(instance->GetNameKey()->Bytes()) == 0) listed = true;
    }
    if (!listed) forms.push_back(instance);
  }
  uint16_t formIndex = 0;
  for (FormInstance* form : forms) {
    StatusCode nameStatus = 0;
    uint16_t name = names_->FindOrAdd(nameStatus, FormText(*form->GetNameKey()).c_str());
    if (nameStatus) return nameStatus;
    uint8_t record[kItemRecordSize] = {};
    record[0] = 5;
    Put16(record, 2, code);
    Put16(record, 4, name);
    Put16(record, 6, parent);
    Put16(record, 8, library_);
    // Form and copy rows use offsets 10 and 11 for one 16-bit index, where the rows from a stream
    // have a single byte at 10 and a code at 11. A reader must look at the first byte of the
    // record before interpreting these.
    Put16(record, 10, formIndex);
    uint16_t formRow = kItemNone;
    if ((st = Append(record, &formRow)) != 0) return st;
    std::vector<FormInstance*> copies;
    for (FormInstance* instance : return_->GetInstanceList()) {
      if (instance && instance->GetNameKey()->Compare(form->GetNameKey()->Bytes()) == 0) copies.push_back(instance);
    }
    if (copies.size() > 1) {
      uint16_t copyIndex = 0;
      for (FormInstance* copy : copies) {
        TextString label;
        copy->GetDisplayName(label, 0);
        uint16_t copyName = names_->FindOrAdd(nameStatus, label.Text());
        if (nameStatus) return nameStatus;
        uint8_t row[kItemRecordSize] = {};
        row[0] = 6;
        Put16(row, 2, code);
        Put16(row, 4, copyName);
        Put16(row, 6, formRow);
        Put16(row, 8, library_);
        Put16(row, 10, formIndex);
        Put16(row, 12, copyIndex++);
        uint16_t at = kItemNone;
        if ((st = Append(row, &at)) != 0) return st;
      }
    }
    ++formIndex;
  }
  return 0;
}

// The whole stream is read again for each library, with flag1 choosing which of the two. Without
// conditions no row is added, but the stamp is still stored.
StatusCode TableItemBuilder::AddSavedLibraries(uint16_t parent) {
  std::vector<ItemRowConditions::Saved> saved;
  if (conditions_) saved = conditions_->SavedLibraries();
  for (const auto& library : saved) {
    StatusCode st = 0;
    uint16_t name = names_->FindOrAdd(st, library.name.c_str());
    if (st) return st;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if ((st = LoadResource(library.flag1 ? 21003 : 21002, &data, &size)) != 0) return st;
    const uint8_t* at = data;
    const uint8_t* end = data + size;
    for (;;) {
      Entry e;
      bool last = false;
      if ((st = ReadEntry(at, end, e, &last)) != 0) return st;
      if (last) break;
      // The format holds one %s; the text is at most 255 characters.
      size_t mark = e.text.find("%s");
      // The mark is replaced by hand and not by a printf call, so a percent sign in the library's
      // text is plain text.
      std::string text = mark == std::string::npos ? e.text : e.text.substr(0, mark) + library.text + e.text.substr(mark + 2);
      if (text.size() > 255) text.resize(255);
      uint16_t textName = names_->FindOrAdd(st, text.c_str());
      if (st) return st;
      uint8_t record[kItemRecordSize] = {};
      record[0] = 1;
      Put16(record, 2, e.a);
      Put16(record, 4, textName);
      Put16(record, 6, parent);
      Put16(record, 8, name);
      record[10] = e.c != 0 ? 1 : 0;
      Put16(record, 11, e.b);
      uint16_t position = kItemNone;
      if ((st = Append(record, &position)) != 0) return st;
    }
  }
  return StoreStamp();
}

// A table value has 16 bits, so the stamp is kept in two halves: 0x00120034 is stored as 0x0012
// and 0x0034.
StatusCode TableItemBuilder::StoreStamp() {
  StatusCode st = 0;
  uint16_t high = names_->FindOrAdd(st, kStampHighKey);
  if (st) return st;
  uint16_t low = names_->FindOrAdd(st, kStampLowKey);
  if (st) return st;
  if ((st = table_->SetEntryValue(high, uint16_t(stamp_ >> 16))) != 0) return st;
  return table_->SetEntryValue(low, uint16_t(stamp_));
}

// Only an older version is stale: with version 5 in the resource, a stored 4 gives 1, while 5 or 6
// gives 0. A value that cannot be read counts as stale.
int TableItemBuilder::IsVersionStale() {
  uint16_t key = 0, version = 0;
  if (ReadVersion(&key, &version) != 0) return 1;
  uint16_t stored = 0;
  if (table_->GetEntryValue(key, stored) != 0) return 1;
  return stored < version ? 1 : 0;
}

uint16_t TableItemBuilder::LibraryNumber() const {
  FormCatalog* library = return_->GetFormLibrary();
  return library ? uint16_t(library->ResourceStamp()) : 0;
}

// Uses Find and not FindOrAdd, so that checking leaves the name table unchanged.
int TableItemBuilder::IsLibraryStale() {
  if (return_->GetFormLibrary() == nullptr) return 1;
  uint16_t name = names_->Find(return_->GetName().Text());
  if (name == NameTable::kNone) return 1;
  uint16_t stored = 0;
  if (table_->GetEntryValue(name, stored) != 0) return 1;
  return stored < LibraryNumber() ? 1 : 0;
}

// Unlike the version and library checks, any difference counts here, whether the stored stamp is
// lower or higher.
int TableItemBuilder::IsStampStale() {
  uint16_t high = names_->Find(kStampHighKey), low = names_->Find(kStampLowKey);
  if (high == NameTable::kNone || low == NameTable::kNone) return 1;
  uint16_t h = 0, l = 0;
  if (table_->GetEntryValue(high, h) != 0 || table_->GetEntryValue(low, l) != 0) return 1;
  return h == uint16_t(stamp_ >> 16) && l == uint16_t(stamp_) ? 0 : 1;
}

// A 16-bit hash of the return's forms and copies in order.
uint16_t TableItemBuilder::Signature() const {
  // This is the FNV-1a scheme, which depends on order, so moving a form changes the result as
  // adding one does. The upper half is folded into the lower at the end: 0x12345678 gives 0x444C.
  uint32_t hash = 2166136261u;
  for (FormInstance* instance : return_->GetInstanceList()) {
    if (instance == nullptr) continue;
    for (int i = 0; i < NameKey::kSize; ++i) hash = (hash ^ instance->GetNameKey()->Bytes()[i]) * 16777619u;
    hash = (hash ^ instance->GetCopyNumber()) * 16777619u;
  }
  return uint16_t(hash ^ (hash >> 16));
}

uint16_t TableItemBuilder::SignatureKey() {
  StatusCode st = 0;
  return names_->FindOrAdd(st, kOutlineKey);
}

int TableItemBuilder::IsOutlineStale() {
  uint16_t key = names_->Find(kOutlineKey);
  if (key == NameTable::kNone) return 1;
  uint16_t stored = 0;
  if (table_->GetEntryValue(key, stored) != 0) return 1;
  return stored != Signature() ? 1 : 0;
}

// The checks run from left to right and stop at the first that reports staleness.
int TableItemBuilder::NeedsRebuild() {
  return IsVersionStale() || IsLibraryStale() || IsStampStale() || IsOutlineStale() ? 1 : 0;
}

StatusCode TableItemBuilder::Rebuild() {
  StatusCode st = table_->Clear();
  if (st) return st;
  return Build();
}
