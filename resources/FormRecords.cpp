/*
 * Decodes the small fixed-size records of a form from raw bytes and writes the cache entries back
 * in the layout their Parse methods read. Each Parse trusts its caller for the length and reads by
 * fixed offsets, so offsets, Size and any matching Write have to change together.
 * FieldLinkResource splits one resource item into a form list and a field list and joins them by
 * index. CacheLinkList offers the same reads over stored bytes or over entries it owns, and only
 * the second kind accepts additions.
 */
#include "resources/FormRecords.h"

#include <cstring>

#include "foundation/SystemError.h"
#include "resources/ResourceStatus.h"

using resbytes::U16;

namespace {
// A full 8-character name has no terminator in the record, so one is added in a 9-byte buffer.
NameKey NameAt(const uint8_t* p) {
  char text[9];
  std::memcpy(text, p, 8);
  text[8] = 0;
  return NameKey(text);
}

StatusCode WriteBytes(StdioFile& file, const void* p, uint32_t n) { return file.Write(p, n); }

// Writes the low byte first whatever the byte order of the machine.
StatusCode WriteU16(StdioFile& file, uint16_t v) {
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  return file.Write(b, 2);
}
}  // namespace

void NamePairField::Parse(const uint8_t* p) {
  first = NameAt(p);
  second = NameAt(p + 8);
}

// Flags at byte 8 come before the value at 9; CacheFormEntry has the same 11 bytes but puts the
// value first.
void LinkFormEntry::Parse(const uint8_t* p) {
  name_ = NameAt(p);
  flags_ = p[8];
  value_ = U16(p + 9);
}

void FieldLinkEntry::Parse(const uint8_t* p) {
  formIndex_ = U16(p);
  targetField_ = U16(p + 2);
  flags_ = p[4];
}

// Only the first open acquires the item and sets up the two lists. A failure releases it again and
// leaves the count at zero, so no Close is due.
StatusCode FieldLinkResource::Open() {
  if (openCount_ == 0) {
    StatusCode s = Acquire();
    if (s != kStatusOk) return s;
    const uint8_t* data = GetData();
    if (!data) {
      Release();
      return kStatusResNoData;
    }
    uint32_t size = GetDataSize();
    formList_.Attach(data, size);
    LinkFormEntry form;
    // The field list starts right after the form list: 3 forms take 3 * 11 + 2 = 35 bytes, so the
    // field count sits at byte 35 and the item needs at least 37.
    uint64_t formSize = static_cast<uint64_t>(formList_.Count()) * form.Size() + 2;
    if (size < 2 || formSize + 2 > size) {
      formList_.Attach(nullptr, 0);
      Release();
      return kStatusResCorrupt;
    }
    fieldList_.Attach(data + formSize, static_cast<uint32_t>(size - formSize));
  }
  ++openCount_;
  return kStatusOk;
}

StatusCode FieldLinkResource::Close() {
  // The lists point into the item's data, so they are detached before the last release. A Close
  // with nothing open does nothing.
  if (openCount_ == 1) {
    formList_.Attach(nullptr, 0);
    fieldList_.Attach(nullptr, 0);
    Release();
  }
  if (openCount_) --openCount_;
  return kStatusOk;
}

uint32_t FieldLinkResource::TotalSize() const {
  LinkFormEntry form;
  FieldLinkEntry field;
  return formList_.TotalSize(form) + fieldList_.TotalSize(field);
}

StatusCode FieldLinkResource::GetFieldLink(uint16_t field, FieldLinkEntry& link,
                                           LinkFormEntry& form) const {
  if (field == 0) return kStatusBadIndex;
  // Fields count from 1 and the list from 0, so field 1 reads entry 0.
  StatusCode s = fieldList_.EntryAt(static_cast<uint16_t>(field - 1), link);
  if (s != kStatusOk) return s;
  if (link.FormIndex() == FieldLinkEntry::kNotLinked) return kStatusOk;
  return formList_.EntryAt(link.FormIndex(), form);
}

StatusCode FieldLinkResource::GetForm(uint16_t index, LinkFormEntry& form) const {
  if (index == 0xFFFF) return kStatusResLinkForm;
  return formList_.EntryAt(index, form);
}

// ---- cache entries ---------------------------------------------------------

void CacheFormEntry::Parse(const uint8_t* p) {
  name_ = NameAt(p);
  value_ = U16(p + 8);
  flags_ = p[10];
}

// Orders by name alone; value and flags do not count. An object of another class gives 1.
int16_t CacheFormEntry::Compare(const RootObject* other) const {
  auto o = dynamic_cast<const CacheFormEntry*>(other);
  if (!o) return 1;
  int c = name_.Compare(o->name_);
  return static_cast<int16_t>(c < 0 ? -1 : c > 0);
}

StatusCode CacheFormEntry::Write(StdioFile& file) const {
  StatusCode s = WriteBytes(file, name_.Bytes(), 8);
  if (s == kStatusOk) s = WriteU16(file, value_);
  if (s == kStatusOk) s = WriteBytes(file, &flags_, 1);
  return s;
}

void CacheLinkEntry::Parse(const uint8_t* p) {
  targetField_ = U16(p);
  formIndex_ = U16(p + 2);
  sourceField_ = U16(p + 4);
  flags_ = p[6];
  repeatCount_ = U16(p + 7);
}

// Repeat count and the flag bits above bit 0 are left out, so two entries that differ only there
// compare equal, and Add then replaces one with the other.
int16_t CacheLinkEntry::Compare(const RootObject* other) const {
  auto o = dynamic_cast<const CacheLinkEntry*>(other);
  if (!o) return 1;
  if (targetField_ != o->targetField_) return targetField_ < o->targetField_ ? -1 : 1;
  int a = flags_ & 1, b = o->flags_ & 1;
  if (a != b) return a ? -1 : 1;
  if (formIndex_ != o->formIndex_) return formIndex_ < o->formIndex_ ? -1 : 1;
  if (sourceField_ != o->sourceField_) return sourceField_ < o->sourceField_ ? -1 : 1;
  return 0;
}

StatusCode CacheLinkEntry::Write(StdioFile& file) const {
  StatusCode s = WriteU16(file, targetField_);
  if (s == kStatusOk) s = WriteU16(file, formIndex_);
  if (s == kStatusOk) s = WriteU16(file, sourceField_);
  if (s == kStatusOk) s = WriteBytes(file, &flags_, 1);
  if (s == kStatusOk) s = WriteU16(file, repeatCount_);
  return s;
}

CacheLinkList::CacheLinkList(StatusCode* status) {
  items_ = new ItemArray(true, 0, 1);
  if (!items_) {
    *status = kStatusNoMemory;
    return;
  }
  items_->Sort();
}

CacheLinkList::~CacheLinkList() {
  if (items_) {
    items_->DeleteAll();
    delete items_;
  }
}

// Owned items take precedence over a view, and a list with neither is empty.
uint16_t CacheLinkList::Count() const {
  if (items_) return items_->Count();
  return view_ ? U16(view_) : 0;
}

StatusCode CacheLinkList::EntryAt(uint16_t i, CacheLinkEntry& out) const {
  if (i >= Count()) return kStatusBadIndex;
  if (items_) {
    out = *static_cast<CacheLinkEntry*>(items_->At(i));
    return kStatusOk;
  }
  // The 2-byte count comes first, so entry 2 of a view starts at 2 + 9 * 2 = 20.
  out.Parse(view_ + 2 + 9u * i);
  return kStatusOk;
}

// Ownership passes on every path: an entry that cannot be stored is deleted here, so the caller
// must not touch it after a failure.
StatusCode CacheLinkList::Add(CacheLinkEntry* entry) {
  if (!items_) {
    delete entry;
    return kStatusBadMode;
  }
  uint16_t at = 0;
  if (items_->IndexOf(entry, &at)) {
    delete static_cast<CacheLinkEntry*>(items_->RemoveAt(at));
  }
  StatusCode s = items_->Add(entry);
  if (s != kStatusOk) delete entry;
  return s;
}

StatusCode CacheLinkList::Write(StdioFile& file) const {
  StatusCode s = WriteU16(file, Count());
  CacheLinkEntry entry;
  for (uint16_t i = 0; s == kStatusOk && i < Count(); ++i) {
    s = EntryAt(i, entry);
    if (s == kStatusOk) s = entry.Write(file);
  }
  return s;
}

// ---- other fields ----------------------------------------------------------

void TextField2014::Parse(const uint8_t* p) {
  // Limits the length to the 128 text bytes of the record, which leaves the last byte of text_ for
  // the terminator.
  length_ = p[0] > 128 ? 128 : p[0];
  std::memcpy(text_, p + 1, 128);
  text_[length_] = 0;
  value_ = p[129];
  flagHigh_ = (p[130] & 0x80) ? 1 : 0;
  flagNext_ = (p[130] & 0x40) ? 1 : 0;
}

// Tells equal from different only, so it cannot be used for sorting. The whole buffer is compared,
// including bytes stored after the terminator.
int16_t TextField2014::Compare(const RootObject* other) const {
  auto o = dynamic_cast<const TextField2014*>(other);
  if (!o) return -1;
  bool same = length_ == o->length_ && std::memcmp(text_, o->text_, sizeof text_) == 0 &&
              value_ == o->value_ && flagHigh_ == o->flagHigh_ && flagNext_ == o->flagNext_;
  return same ? 0 : -1;
}

// One byte is read unsigned and two as signed: 0xFF gives 255, while 0xFFFF gives -1. Any other
// width leaves both the output and the position alone.
void ValueWidthField::ReadValue(const uint8_t*& p, int16_t* out) const {
  if (width_ == 1) {
    *out = *p;
    p += 1;
  } else if (width_ == 2) {
    *out = static_cast<int16_t>(U16(p));
    p += 2;
  }
}

// Each pair moves p forward, so the offsets below count from the code byte: with width 2 that is
// byte 8 of the record.
void LayoutField2006::Parse(const uint8_t* p) {
  ReadPair(p, &valueA, &valueB);
  ReadPair(p, &valueC, &valueD);
  code.Parse(p);
  flagA = p[1] & 1;
  // Holds 2 when set, not 1, so test it against zero.
  flagB = p[1] & 2;
  extra = p[2];
  mode = p[3];
}

// A stored mode of 4 means the field's kind decides: kind 8 then gives 0 and kind 2 gives 2.
uint32_t LayoutField2006::Mode(uint8_t fieldKind) const {
  return mode == 4 ? DefaultModeForKind(fieldKind) : mode;
}

uint32_t DefaultModeForKind(uint8_t kind) {
  if (kind >= 1 && kind <= 3) return 2;
  if ((kind >= 7 && kind <= 9) || kind == 22) return 0;
  return 1;
}

void NameValueEntry::Parse(const uint8_t* p) {
  name_.Parse(p);
  value_ = U16(p + 8);
}

StatusCode NameValueRecord4159::ReadAll(LinkedList& list) {
  StatusCode s = Open();
  if (s != kStatusOk) return s;
  StatusCode last = kStatusOk;
  NameValueEntry entry;
  // Starts at the first entry even if Next has been called before.
  parser_.Reset();
  while (parser_.Next(entry)) {
    NameValueItem* item = new NameValueItem(entry.Name(), entry.Value());
    last = item ? list.Add(item) : StatusCode(kStatusNoMemory);
    // An item the list did not take is still owned here.
    if (item && last != kStatusOk) delete item;
  }
  StatusCode closed = Close();
  return last != kStatusOk ? last : closed;
}

// Returns 0 at the end and leaves both outputs unchanged.
int NameValueRecord4159::Next(NameKey& name, uint16_t& value) {
  NameValueEntry entry;
  if (!parser_.Next(entry)) return 0;
  name = entry.Name();
  value = entry.Value();
  return 1;
}
