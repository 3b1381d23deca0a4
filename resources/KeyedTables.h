#pragma once
// Small tables of a resource set queried by name or by key: form pairs with a
// text (4200, 4205), tables of such triples (4220), a sectioned string table
// (4190), a record of form names (4320) and the keyed table 4410 searched by
// a key and a sub-key.
#include <cstdint>

#include "foundation/ItemArray.h"
#include "foundation/LinkedList.h"
#include "foundation/NameKey.h"
#include "foundation/TextString.h"
#include "resources/TypedResource.h"

// One record: a CountedNameField2, a CountedNameField, a counted text.
class FormPairResource : public TypedResource {
public:
  FormPairResource(ResourceSet* set, uint16_t type) : TypedResource(set, type) {}
  StatusCode GetFirstName(NameKey& out);
  StatusCode GetSecondName(NameKey& out);
  StatusCode GetText(TextString& out);
  // Opens, parses the three parts, closes; 204 for a record past its end.
  StatusCode Parse();

private:
  int16_t parsed_ = 0;
  NameKey firstName_;
  NameKey secondName_;
  TextString text_;
};

class FormPairResource4200 : public FormPairResource {
public:
  explicit FormPairResource4200(ResourceSet* set) : FormPairResource(set, 4200) {}
};

class FormPairResource4205 : public FormPairResource {
public:
  explicit FormPairResource4205(ResourceSet* set) : FormPairResource(set, 4205) {}
};

// Row of a type-4220 table: a counted text, a CountedNameField2, a CountedNameField.
class FormPairRow : public VariableRecordField {
public:
  uint32_t Size() const override { return text.Size() + first.Size() + second.Size(); }
  void Parse(const uint8_t* p) override;
  uint32_t Measure(const uint8_t* p, const uint8_t* end) const override;
  CountedTextField text;
  CountedNameField2 first;
  CountedNameField second;
};

class FormPairItem : public RootObject {
public:
  TextString text;
  NameKey firstName;
  NameKey secondName;
};

// The type-4220 table of a set (index kind 0, unsorted).
class FormPairResource4220 : public TableResource {
public:
  explicit FormPairResource4220(ResourceSet* set) : TableResource(set, 4220, 0, 0, 0) {}
};

// Appends a new FormPairItem per row; the last row failure, else the close status.
StatusCode ReadFormPairRows(TableResource& table, LinkedList& list);

// Numbered sections of texts. Stored layout: a kind-1 table (u16 section
// count, u16 offsets) whose rows are kind-0 tables of counted texts; section
// n (1-based) is row n - 1.
class SectionedStringTable : public TableResource {
public:
  SectionedStringTable(ResourceSet* set, uint16_t type) : TableResource(set, type, 1, 0, 0) {}
  // 5 for a section that is not stored, 204 for one past the item's end.
  StatusCode SelectSection(uint16_t section, TableParser& view) const;
  StatusCode GetText(uint16_t section, uint16_t row, TextString& out) const;
  // Row past the end of the view: empty text and 0.
  static StatusCode RowText(const TableParser& view, uint16_t row, TextString& out);
};

class StringPairResource4190 : public SectionedStringTable {
public:
  explicit StringPairResource4190(ResourceSet* set) : SectionedStringTable(set, 4190) {}
  // Section 1, rows 0 and 1; both outputs unchanged unless both rows read.
  StatusCode GetPair(NameKey& first, NameKey& second) const;
  StatusCode ReadSection(uint16_t section, LinkedList& list) const;
  // The library's start pair: opens the lists, reads the pair and closes
  // them; the open status when they do not open.
  static StatusCode ReadStartPair(ResourceSet* set, NameKey& first, NameKey& second);
};

class FormRecordResource4320 : public RecordResource {
public:
  explicit FormRecordResource4320(ResourceSet* set) : RecordResource(set, 4320, 0, 0) {}
};

// Row of the type-4410 table: 16 fixed bytes, three counted names, four
// counted texts and a nested kind-1 table; 16 + extent bytes in all.
class KeyTableRow : public VariableRecordField {
public:
  KeyTableRow() = default;
  explicit KeyTableRow(const NameKey& name) : searchName_(name), hasName_(1) {}
  uint32_t Size() const override { return data_ ? 16u + data_[0] : 16u; }
  void Parse(const uint8_t* p) override;
  // The whole row, its names, texts and nested table must lie in its extent.
  uint32_t Measure(const uint8_t* p, const uint8_t* end) const override;
  int16_t Compare(const RootObject* other) const override;

  uint8_t Extent() const { return data_[0]; }
  uint16_t OrderLink() const { return resbytes::U16(data_ + 1); }
  uint16_t Key() const { return resbytes::U16(data_ + 3); }
  uint8_t Attribute5() const { return data_[5]; }
  uint8_t Attribute6() const { return data_[6]; }
  uint16_t Word7() const { return resbytes::U16(data_ + 7); }
  uint8_t Attribute9() const { return data_[9]; }
  uint8_t SubKey() const { return data_[10]; }
  uint8_t Attribute11() const { return data_[11]; }
  uint8_t Attribute12() const { return data_[12]; }
  uint8_t Attribute13() const { return data_[13]; }
  uint8_t Attribute14() const { return data_[14]; }
  uint8_t Attribute15() const { return data_[15]; }
  NameKey FirstName() const;
  NameKey SecondName() const;
  NameKey ThirdName() const;
  // Text 1 to 4.
  StatusCode GetText(int n, TextString& out) const;
  uint16_t NestedCount() const { return nested_.Count(); }
  void NestedReset() { nested_.Reset(); }
  int NestedNext(RecordField& row) { return nested_.Next(row); }
  const TableParser& Nested() const { return nested_; }
  int MatchesOther(const NameKey& name) const;
  // The first character of text 1 (text 2), read as a sign code: '+', '-',
  // 'R' or another character; 0 for an empty text.
  char SignCode() const { return FirstChar(1); }
  char AlternateSignCode() const { return FirstChar(2); }
  const NameKey& SearchName() const { return searchName_; }
  int HasName() const { return hasName_; }

private:
  char FirstChar(int text) const;
  // Start of the n-th variable part (0-2 names, 3-6 texts, 7 the nested table).
  const uint8_t* PartAt(int n) const;

  TableParser nested_{1, 0, 0};
  const uint8_t* data_ = nullptr;
  NameKey searchName_;
  int16_t hasName_ = 0;
};

class KeyTableResource4410 : public TableResource {
public:
  // ProbeIndex's threshold: at most 0.5, or keys can be skipped.
  static constexpr double kProbeThreshold = 0.5;

  explicit KeyTableResource4410(ResourceSet* set) : TableResource(set, 4410, 1, 0, 0) {}
  // 0 with the index of the row holding (key, subKey); 10350 when none does
  // (at once for an empty table).
  StatusCode FindRow(uint16_t key, uint8_t subKey, uint16_t* index) const;
  StatusCode FindRow(uint16_t key, KeyTableRow& row) const { return FindRow(key, 1, row); }
  StatusCode FindRow(uint16_t key, uint8_t subKey, KeyTableRow& row) const;
  // Appends a new u16 (MemAlloc; the caller owns them) holding the key of
  // every row with first name N whose second or third name is M (and whose
  // word 7 is V); 1 when anything was appended.
  int CollectKeys(const NameKey& n, const NameKey& m, ItemArray& list) const;
  int CollectKeys(const NameKey& n, const NameKey& m, uint16_t v, ItemArray& list) const;

  static uint16_t ProbeIndex(uint16_t low, uint16_t j, uint16_t n);

private:
  int Collect(const NameKey& n, const NameKey& m, const uint16_t* v, ItemArray& list) const;
};
