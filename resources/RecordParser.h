#pragma once
// Reading resource items in place: field objects positioned on the bytes of a
// locked item, and the two parsers that position them (a record array of
// fixed-size entries and a table of variable-size rows with an optional
// offset index).
//
// Values inside an item are least significant byte first; a parser's
// msbFirst flag reverses only the words the parser reads itself (count and
// offsets). Every parser is attached to a data pointer *and the item's size*:
// a count, offset or row that would reach past the end of the item is refused
// (EntryAt and RowAt answer 204, Next and Find stop), so a corrupt item is
// never read past its end.
#include <cstdint>

#include "foundation/NameKey.h"
#include "foundation/RootObject.h"

class MemoryBlock;
class TextString;

namespace resbytes {
inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t U16Msb(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t U32Msb(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
}  // namespace resbytes

// Base of every field read from item bytes. Size is the number of bytes the
// field occupies where it was last parsed; Measure says, without parsing,
// how many bytes a field at p would occupy, or kNoFit when it would not lie
// wholly before end.
class RecordField : public RootObject {
public:
  static constexpr uint32_t kNoFit = 0xFFFFFFFFu;
  virtual uint32_t Size() const = 0;
  virtual void Parse(const uint8_t* p) = 0;
  // Makes the field read as empty (a row past the end of a table).
  virtual void Empty() {}
  // Fixed-size fields: Size when it fits.
  virtual uint32_t Measure(const uint8_t* p, const uint8_t* end) const;
  // Parses the field when it fits before end; false (field unchanged) otherwise.
  bool ParseWithin(const uint8_t* p, const uint8_t* end);
};

// Fields whose size depends on their bytes; Measure reads only bytes before end.
class VariableRecordField : public RecordField {};

class RecordParser : public RootObject {
public:
  RecordParser(int16_t sorted = 0, int16_t msbFirst = 0) : sorted_(sorted), msbFirst_(msbFirst) {}

  // Null (or size 0) detaches. position = 0.
  virtual void Attach(const uint8_t* data, uint32_t size);
  bool IsAttached() const { return data_ != nullptr; }
  const uint8_t* Data() const { return data_; }
  uint32_t DataSize() const { return size_; }
  // 0 detached; else the count word. A count whose entries would not fit the
  // item is still reported as stored: EntryAt refuses the entries past the end.
  uint16_t Count() const;
  virtual uint32_t TotalSize(const RecordField& entry) const;
  // 0 with the field parsed on entry index; 5 for an index not below Count,
  // 204 for an entry that runs past the item's end (the field is unchanged).
  StatusCode EntryAt(uint16_t index, RecordField& entry) const;
  void Reset() { position_ = 0; }
  // 1 with the next entry parsed; 0 at the end or at an entry past the item's end.
  int Next(RecordField& entry);
  // 1 when found (index and field set), 0 otherwise; see the halving and
  // linear forms in the implementation.
  int Find(const RootObject& key, RecordField& entry, uint16_t* outIndex) const;
  uint16_t Position() const { return position_; }

protected:
  int16_t sorted_;
  int16_t msbFirst_;
  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  uint16_t position_ = 0;
};

class TableParser : public RootObject {
public:
  TableParser(int32_t indexKind = 0, int16_t sorted = 0, int16_t msbFirst = 0)
      : sorted_(sorted), msbFirst_(msbFirst), indexKind_(indexKind) {}

  virtual void Attach(const uint8_t* data, uint32_t size);
  bool IsAttached() const { return data_ != nullptr; }
  const uint8_t* Data() const { return data_; }
  uint32_t DataSize() const { return size_; }
  int HasIndex() const { return indexKind_ != 0; }
  int32_t IndexKind() const { return indexKind_; }
  uint16_t Count() const;
  // position 0; cursor at the first row after the index (null when detached).
  void Reset();
  // 0 with the row field positioned on row index; 5 for an index not below
  // Count, 204 for an offset or row outside the item.
  StatusCode RowAt(uint16_t index, RecordField& row) const;
  // 1 with the next row in storage order; 0 at the end or at a row past the end.
  int Next(RecordField& row);
  int Find(const RootObject& key, RecordField& row, uint16_t* outIndex) const;
  // 2 when empty or detached; else the distance from the start to the end of
  // the last row (count word and index included), or 0 when a row does not fit.
  virtual uint32_t TotalSize(RecordField& row) const;
  const uint8_t* Cursor() const { return cursor_; }
  uint16_t Position() const { return position_; }

private:
  uint32_t IndexSize() const;
  const uint8_t* FirstRow() const;

  int16_t sorted_;
  int16_t msbFirst_;
  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  const uint8_t* cursor_ = nullptr;
  uint16_t position_ = 0;
  int32_t indexKind_;
};

// ---- fields over item bytes ----------------------------------------------

// A length byte n (0 to 254) then n characters; or 255, a u16 length, then the
// characters. Size 1 when not attached.
class CountedTextField : public VariableRecordField {
public:
  // Text given by ToString for a field that is not attached.
  static constexpr const char* kUnattachedText = "";
  uint32_t Size() const override;
  void Parse(const uint8_t* p) override { Attach(p); }
  void Empty() override { data_ = nullptr; }
  uint32_t Measure(const uint8_t* p, const uint8_t* end) const override;
  void Attach(const uint8_t* p) { data_ = p; }
  bool IsAttached() const { return data_ != nullptr; }
  uint16_t Length() const;
  const char* Text() const;  // not terminated; null when not attached
  // Copies the characters and a terminator; the length. Unattached: "".
  uint16_t CopyTo(char* buffer) const;
  StatusCode ToString(TextString& out) const;

private:
  const uint8_t* data_ = nullptr;
};

// Eight characters, blank-padded; parsing sets a NameKey.
class FixedNameField : public RecordField {
public:
  uint32_t Size() const override { return 8; }
  void Parse(const uint8_t* p) override;
  int16_t Compare(const RootObject* other) const override;
  const NameKey& Name() const { return name_; }
  void SetName(const NameKey& name) { name_ = name; }

private:
  NameKey name_;
};
class FixedNameField2 : public FixedNameField {};

// A length byte n (at most 8) then n characters.
class CountedNameField : public VariableRecordField {
public:
  uint32_t Size() const override;
  void Parse(const uint8_t* p) override;
  uint32_t Measure(const uint8_t* p, const uint8_t* end) const override;
  int16_t Compare(const RootObject* other) const override;
  const NameKey& Name() const { return name_; }

private:
  NameKey name_;
  uint8_t stored_ = 0;
};
class CountedNameField2 : public CountedNameField {};

class FixedNamePairField : public RecordField {
public:
  uint32_t Size() const override { return 16; }
  void Parse(const uint8_t* p) override;
  const NameKey& First() const { return first_.Name(); }
  const NameKey& Second() const { return second_.Name(); }

private:
  FixedNameField2 first_;
  FixedNameField second_;
};

class NamePairTextField : public VariableRecordField {
public:
  uint32_t Size() const override { return 16 + text_.Size(); }
  void Parse(const uint8_t* p) override;
  uint32_t Measure(const uint8_t* p, const uint8_t* end) const override;
  const FixedNamePairField& Names() const { return names_; }
  const CountedTextField& Text() const { return text_; }

private:
  FixedNamePairField names_;
  CountedTextField text_;
};

class U16ValueField : public RecordField {
public:
  uint32_t Size() const override { return 2; }
  void Parse(const uint8_t* p) override { value_ = resbytes::U16(p); }
  uint16_t Value() const { return value_; }

private:
  uint16_t value_ = 0;
};

// Row of a keyed table: a u16 key, then the value field.
class KeyedRow : public VariableRecordField {
public:
  explicit KeyedRow(RecordField* value) : value_(value) {}
  uint32_t Size() const override { return value_->Size() + 2; }
  void Parse(const uint8_t* p) override;
  uint32_t Measure(const uint8_t* p, const uint8_t* end) const override;
  uint16_t Key() const { return key_; }

private:
  uint16_t key_ = 0;
  RecordField* value_;
};

// Entry of a keyed record array: a u16 key, then a fixed-size value parsed on demand.
class KeyedEntry : public RecordField {
public:
  explicit KeyedEntry(RecordField* value) : value_(value) {}
  uint32_t Size() const override { return value_->Size() + 2; }
  void Parse(const uint8_t* p) override;
  void ParseValue() { if (valueAt_) value_->Parse(valueAt_); }
  int16_t Compare(const RootObject* other) const override;
  uint16_t Key() const { return key_; }

private:
  uint16_t key_ = 0;
  RecordField* value_;
  const uint8_t* valueAt_ = nullptr;
};

// The descriptor record of a resource set: a kind-0 table of counted texts,
// row n the set's descriptor text n. Ids 18500-18999 use the second view
// (same layout); ids 11000-11999 carry a 4-byte prefix that is skipped. The
// block stays locked while the reader lives.
class DescriptorRecord : public TableParser {
public:
  DescriptorRecord(StatusCode* status, MemoryBlock& block, uint16_t recordId);
  ~DescriptorRecord() override;
  DescriptorRecord(const DescriptorRecord&) = delete;
  DescriptorRecord& operator=(const DescriptorRecord&) = delete;
  // 5 when n is not below FieldCount, 204 for a row past the end; else the
  // string's status.
  StatusCode GetText(uint16_t n, TextString& out);
  uint16_t FieldCount() const;

private:
  TableParser& View() { return primary_ ? static_cast<TableParser&>(*this) : second_; }
  const TableParser& View() const {
    return primary_ ? static_cast<const TableParser&>(*this) : second_;
  }
  TableParser second_;
  int16_t primary_ = 1;
  MemoryBlock* block_ = nullptr;
};

// The display form of a form name: a prefix ("Line " for names beginning
// with L, whose L is dropped; "" otherwise), then the name's characters
// without blanks, the first upper-cased, the rest lower-cased unless keepCase.
constexpr const char* kFormNamePrefixL = "Line ";
constexpr const char* kFormNamePrefix = "";
StatusCode FormatFormName(const NameKey& name, TextString& out, int keepCase);

int KindPairAllowed(uint8_t a, uint8_t b);
