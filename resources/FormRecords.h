/*
 * Declares the record classes that turn fixed-size entries of a form's resources into values, and
 * the resources that hold those entries. A RecordField states its stored size and reads itself
 * from a pointer; the parsers use that size to step from entry to entry, so Size must match what
 * Parse consumes. The resource classes pin the item while it is open, and the parsed fields are
 * copies that outlive it. The cache entries are objects of their own with Compare and Write,
 * because they are also sorted in memory and written to a file.
 */
#pragma once
// The small resources of a form read through the parsers: field texts and
// notes (2100, 2102), repeat-group links (2150), field links (1500), the
// entries of the index cache, and the remaining field classes (code, fixed
// text, u16, layout, name-and-value) with the offset-typed records.
#include <cstdint>

#include "foundation/ItemArray.h"
#include "foundation/LinkedList.h"
#include "foundation/NameKey.h"
#include "foundation/StdioFile.h"
#include "resources/TypedResource.h"

// Entries are found by their key, the field number, and not by position, so a missing text shows
// up as a failed status from FindText.
class FieldTextTable2100 : public KeyedTableResource {
public:
  explicit FieldTextTable2100(FormDefinition* form) : KeyedTableResource(form, 2100, 1) {}
  StatusCode FindText(uint16_t field, CountedTextField& text) const {
    return FindByKey(field, text);
  }
};

// Works as the type-2100 table does, over a separate resource type, so a field can have a text
// without a note.
class FieldTextTable2102 : public KeyedTableResource {
public:
  explicit FieldTextTable2102(FormDefinition* form) : KeyedTableResource(form, 2102, 1) {}
  StatusCode FindText(uint16_t field, CountedTextField& text) const {
    return FindByKey(field, text);
  }
};

// Two 8-byte names stored back to back, the second at byte 8.
class NamePairField : public RecordField {
public:
  uint16_t ClassId() const override { return 2100; }
  uint32_t Size() const override { return 16; }
  void Parse(const uint8_t* p) override;
  NameKey first;
  NameKey second;
};

// ---- field links (type 1500) -----------------------------------------------

class LinkFormEntry : public RecordField {
public:
  // The name an entry carries until it is parsed; GetFieldLink leaves it in place for an unlinked
  // field.
  static constexpr const char* kDefaultName = "NONE";
  LinkFormEntry() : name_(kDefaultName) {}
  uint32_t Size() const override { return 11; }
  void Parse(const uint8_t* p) override;
  const NameKey& Name() const { return name_; }
  int Flag0() const { return flags_ & 1; }
  int Flag1() const { return (flags_ >> 1) & 1; }
  int Flag2() const { return (flags_ >> 2) & 1; }
  uint8_t Flags() const { return flags_; }
  uint16_t Value() const { return value_; }

private:
  NameKey name_;
  uint8_t flags_ = 0;
  uint16_t value_ = 0;
};

// The position in the list stands for the linking field, so the entry itself stores only the form
// index, the field number in that form and the flags.
class FieldLinkEntry : public RecordField {
public:
  // A form index with this value marks a field without a link; it must be tested before the index
  // is used.
  static constexpr uint16_t kNotLinked = 0xFFFF;
  uint32_t Size() const override { return 5; }
  void Parse(const uint8_t* p) override;
  uint16_t FormIndex() const { return formIndex_; }
  uint16_t TargetField() const { return targetField_; }
  int Flag(int bit) const { return (flags_ >> bit) & 1; }
  uint8_t Flags() const { return flags_; }

private:
  // Starts as unlinked, so an entry that was never parsed does not point at form 0.
  uint16_t formIndex_ = 0xFFFF;
  uint16_t targetField_ = 0;
  uint8_t flags_ = 0;
};

// m form entries (11 bytes), then n field entries (5 bytes), one per field.
// Counts open: the item is held from the first Open to the last Close.
class FieldLinkResource : public TypedResource {
public:
  explicit FieldLinkResource(uint16_t type = 1500) : TypedResource(type) {}
  explicit FieldLinkResource(FormDefinition* form) : TypedResource(form, 1500) {}
  StatusCode Open() override;
  StatusCode Close() override;
  // Bytes taken by the two lists together, by their counts. It depends on the lists being
  // attached, so call it while the resource is open.
  uint32_t TotalSize() const;
  uint16_t FieldCount() const { return fieldList_.Count(); }
  uint16_t FormCount() const { return formList_.Count(); }
  // 0 (form entry untouched for an unlinked field); 5/204 for a bad number.
  StatusCode GetFieldLink(uint16_t field, FieldLinkEntry& link, LinkFormEntry& form) const;
  // Takes a form index counted from 0, unlike the field number of GetFieldLink, and refuses the
  // unlinked mark with a status of its own.
  StatusCode GetForm(uint16_t index, LinkFormEntry& form) const;

private:
  // Both parsers point into the item's data and are valid only between the first Open and the last
  // Close.
  RecordParser formList_;
  RecordParser fieldList_;
  uint16_t openCount_ = 0;
};

// ---- index cache entries ---------------------------------------------------

class CacheFormEntry : public RootObject {
public:
  static constexpr const char* kDefaultName = "NONE";
  // Name 8, value 2 and flags 1 byte; Write emits the same fields in the order Parse reads them.
  static constexpr uint32_t kStoredSize = 11;
  CacheFormEntry() : name_(kDefaultName) {}
  CacheFormEntry(const NameKey& name, uint16_t value, uint8_t flags)
      : name_(name), value_(value), flags_(flags) {}
  void Parse(const uint8_t* p);
  int16_t Compare(const RootObject* other) const override;
  StatusCode Write(StdioFile& file) const;
  const NameKey& Name() const { return name_; }
  uint16_t Value() const { return value_; }
  uint8_t Flags() const { return flags_; }
  int Flag(int bit) const { return (flags_ >> bit) & 1; }

private:
  NameKey name_;
  uint16_t value_ = 0;
  uint8_t flags_ = 0;
};

class CacheLinkEntry : public RootObject {
public:
  // Four 2-byte numbers and one flag byte. The repeat count follows the flags, so it starts at the
  // odd offset 7.
  static constexpr uint32_t kStoredSize = 9;
  CacheLinkEntry() = default;
  CacheLinkEntry(uint16_t targetField, uint16_t formIndex, uint16_t sourceField, uint8_t flags,
                 uint16_t repeatCount)
      : targetField_(targetField), formIndex_(formIndex), sourceField_(sourceField),
        flags_(flags), repeatCount_(repeatCount) {}
  void Parse(const uint8_t* p);
  // By target field; flag bit 0 set first; form index; source field.
  int16_t Compare(const RootObject* other) const override;
  StatusCode Write(StdioFile& file) const;
  uint16_t TargetField() const { return targetField_; }
  uint16_t FormIndex() const { return formIndex_; }
  uint16_t SourceField() const { return sourceField_; }
  uint8_t Flags() const { return flags_; }
  int Flag(int bit) const { return (flags_ >> bit) & 1; }
  uint16_t RepeatCount() const { return repeatCount_; }

private:
  uint16_t targetField_ = 0;
  uint16_t formIndex_ = 0;
  uint16_t sourceField_ = 0;
  uint8_t flags_ = 0;
  uint16_t repeatCount_ = 0;
};

// A view of stored entries (u16 count, 9-byte entries) or an owned sorted list.
class CacheLinkList : public RootObject {
public:
  // Makes a list for viewing: it owns nothing, is empty until SetView, and refuses Add.
  CacheLinkList() = default;
  // Makes an owned list, which accepts Add and deletes its entries when destroyed.
  explicit CacheLinkList(StatusCode* status);
  ~CacheLinkList() override;
  // Copying is ruled out because two lists would delete the same items.
  CacheLinkList(const CacheLinkList&) = delete;
  CacheLinkList& operator=(const CacheLinkList&) = delete;
  uint16_t Count() const;
  // The size Write produces: 3 entries take 9 * 3 + 2 = 29 bytes.
  uint32_t TotalSize() const { return 9u * Count() + 2; }
  // Copies the entry out, so the result stays valid after the list or its view is gone.
  StatusCode EntryAt(uint16_t i, CacheLinkEntry& out) const;
  // The view must hold Count entries: the caller checks its size.
  void SetView(const uint8_t* view) { view_ = view; }
  // Takes the entry; an equal one is replaced.
  StatusCode Add(CacheLinkEntry* entry);
  // Works for both kinds of list and stops at the first failed write.
  StatusCode Write(StdioFile& file) const;

private:
  // Not owned: the bytes must stay in place as long as the list is read.
  const uint8_t* view_ = nullptr;
  // Non-null only for an owned list, and thereby the switch between the two kinds.
  ItemArray* items_ = nullptr;
};

// ---- other field classes ---------------------------------------------------

class CodeField : public RecordField {
public:
  uint32_t Size() const override { return 1; }
  void Parse(const uint8_t* p) override { code_ = *p; }
  // Keeps two ranges of codes in one number: a code outside the first range is stored 255 higher,
  // so code 10 becomes 265.
  void SetCode(uint16_t code, int firstRange) {
    code_ = firstRange ? code : static_cast<uint16_t>(code + 255);
  }
  // Undoes the shift and returns the code without its range: 265 gives 10, and 255 gives 0.
  uint16_t GetCode() const { return code_ < 255 ? code_ : static_cast<uint16_t>(code_ - 255); }

private:
  uint16_t code_ = 0;
};

class TextField2014 : public RecordField {
public:
  uint16_t ClassId() const override { return 2014; }
  // Length byte, 128 text bytes, value byte and flag byte. The text always takes its full 128
  // bytes, however short it is.
  uint32_t Size() const override { return 131; }
  void Parse(const uint8_t* p) override;
  int16_t Compare(const RootObject* other) const override;
  uint16_t Length() const { return length_; }
  const char* Text() const { return text_; }
  uint16_t Value() const { return value_; }
  int16_t FlagHigh() const { return flagHigh_; }
  int16_t FlagNext() const { return flagNext_; }

private:
  uint16_t length_ = 0;
  // One byte longer than the stored text, for the terminator.
  char text_[129] = {};
  uint16_t value_ = 0;
  int16_t flagHigh_ = 0;
  int16_t flagNext_ = 0;
};

class U16Field : public RecordField {
public:
  uint16_t ClassId() const override { return 2005; }
  uint32_t Size() const override { return 2; }
  void Parse(const uint8_t* p) override { value_ = resbytes::U16(p); }
  uint16_t Value() const { return value_; }

private:
  uint16_t value_ = 0;
};

// Entries are plain 2-byte numbers, so the size needs no field object and the argument of the
// override is ignored: 5 entries take 2 * 5 + 2 = 12 bytes.
class U16ArrayParser : public RecordParser {
public:
  U16ArrayParser() : RecordParser(0, 0) {}
  uint32_t TotalSize(const RecordField&) const override { return 2u * Count() + 2; }
  uint32_t TotalSize() const { return 2u * Count() + 2; }
};

// Base for records whose numbers take 1 or 2 bytes. The width comes from outside the record, so it
// must be known before parsing.
class ValueWidthField : public RecordField {
public:
  explicit ValueWidthField(uint16_t width) : width_(width) {}
  void ReadValue(const uint8_t*& p, int16_t* out) const;
  // Moves p past both values, which lets calls be chained without offsets.
  void ReadPair(const uint8_t*& p, int16_t* a, int16_t* b) const {
    ReadValue(p, a);
    ReadValue(p, b);
  }
  uint16_t Width() const { return width_; }

protected:
  uint16_t width_;
};

class LayoutField2006 : public ValueWidthField {
public:
  explicit LayoutField2006(uint16_t width) : ValueWidthField(width) { code.SetCode(0, 1); }
  uint16_t ClassId() const override { return 2006; }
  // Four values of the given width plus code, flags, extra and mode at one byte each: 8 bytes for
  // width 1, 12 for width 2.
  uint32_t Size() const override { return 4u * width_ + 4; }
  void Parse(const uint8_t* p) override;
  // Resolves the stored mode for a field of the given kind; read this rather than the raw member,
  // which may hold 4.
  uint32_t Mode(uint8_t fieldKind) const;

  int16_t valueA = 0, valueB = 0, valueC = 0, valueD = 0;
  CodeField code;
  int16_t flagA = 0;
  int16_t flagB = 0;
  uint16_t extra = 0;
  // The value 4 leaves the choice to the field's kind, so an unparsed layout follows the kind too.
  uint32_t mode = 4;
};

// 2 for kinds 1-3; 0 for 7-9 and 22; 1 for every other kind.
uint32_t DefaultModeForKind(uint8_t kind);
inline uint32_t FieldKindClass(uint8_t kind) { return DefaultModeForKind(kind); }

// An 8-byte name followed by its value at byte 8.
class NameValueEntry : public RecordField {
public:
  uint32_t Size() const override { return 10; }
  void Parse(const uint8_t* p) override;
  const NameKey& Name() const { return name_.Name(); }
  uint16_t Value() const { return value_; }

private:
  FixedNameField2 name_;
  uint16_t value_ = 0;
};

// A copy of one entry that can live in a LinkedList after the resource is closed.
class NameValueItem : public RootObject {
public:
  NameValueItem(const NameKey& n, uint16_t v) : name(n), value(v) {}
  NameKey name;
  uint16_t value;
};

// The type-4159 record of name-and-value entries.
class NameValueRecord4159 : public RecordResource {
public:
  explicit NameValueRecord4159(ResourceSet* set) : RecordResource(set, 4159, 0, 0) {}
  explicit NameValueRecord4159(FormDefinition* form) : RecordResource(form, 4159, 0, 0) {}
  // Appends a new NameValueItem per entry; opens and closes the resource.
  StatusCode ReadAll(LinkedList& list);
  void Reset() { parser_.Reset(); }
  // Steps through the entries one call at a time and shares its position with ReadAll, so call
  // Reset to start again.
  int Next(NameKey& name, uint16_t& value);
};

// Selects one of several parallel resource types by adding a small number to a base type. The
// default of 1 turns base 9130 into type 9131.
class TypeOffset {
public:
  TypeOffset() = default;
  explicit TypeOffset(int32_t value) : value_(value) {}
  int32_t Value() const { return value_; }
  uint16_t TypeFor(uint16_t base) const { return static_cast<uint16_t>(base + value_); }
  int AtLeast(int32_t n) const { return value_ >= n; }
  // Goes back to 1 and returns 1 when second is nonzero or first is zero. Otherwise, as with (3,
  // 0), it returns 0 and keeps the value.
  int Reset(int32_t first, int32_t second) {
    if (second != 0 || first == 0) {
      value_ = 1;
      return 1;
    }
    return 0;
  }
  // Gives 1 for 0, 2 for 1 and 3 for anything else, negative numbers included.
  static int32_t Map(int32_t n) { return n == 0 ? 1 : n == 1 ? 2 : 3; }

private:
  int32_t value_ = 1;
};

// The offset is applied once, at construction; a later change to the TypeOffset does not reach the
// record.
class TypedRecord9130 : public RecordResource {
public:
  TypedRecord9130(FormDefinition* form, const TypeOffset& offset)
      : RecordResource(form, offset.TypeFor(9130), 0, 0) {}
};

// Entries addressed from 1.
class TypedRecord9105 : public RecordResource {
public:
  TypedRecord9105(FormDefinition* form, const TypeOffset& offset)
      : RecordResource(form, offset.TypeFor(9105), 0, 0) {}
  StatusCode EntryAt(uint16_t i, RecordField& field) const {
    // Refused before the subtraction, which would otherwise wrap 0 round to 65535.
    if (i == 0) return kStatusBadIndex;
    return GetField(static_cast<uint16_t>(i - 1), field);
  }
};
