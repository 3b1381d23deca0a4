#pragma once
// Handles on one resource of a set (or of a form definition) by type id.
// Open locks the cached item and attaches the handle's parser or field to its
// bytes (with the item's size, so nothing reads past its end); Close detaches
// and unlocks. A handle keeps its item between uses and looks it up afresh
// only when the set's cache changed since its last acquisition. Callers open
// right before reading and close right after; a handle is closed before it
// is destroyed.
//
// Open answers 0, 202 when the set has no such resource, 203 when the item
// has no data.
#include <cstdint>

#include "foundation/LinkedList.h"
#include "foundation/NameKey.h"
#include "foundation/RootObject.h"
#include "foundation/TextString.h"
#include "resources/RecordParser.h"

class FormDefinition;
class ResourceItem;
class ResourceSet;

class TypedResource : public RootObject {
public:
  explicit TypedResource(uint16_t type) : type_(type) {}
  TypedResource(FormDefinition* form, uint16_t type);
  TypedResource(ResourceSet* set, uint16_t type) : set_(set), type_(type) {}
  ~TypedResource() override = default;

  virtual StatusCode Open();
  virtual const uint8_t* GetData() const;
  virtual StatusCode Close();

  void AttachForm(FormDefinition* form);
  void AttachSet(ResourceSet* set);
  void SetType(uint16_t type);
  void SetIndex(uint16_t index);
  void SetAnchorType(uint16_t type);
  FormDefinition* GetForm() const { return form_; }
  ResourceSet* GetSet() const { return set_; }
  uint16_t GetType() const { return type_; }
  int GetIndex(uint16_t* index) const { *index = index_; return hasIndex_; }
  int GetAnchorType(uint16_t* type) const { *type = anchorType_; return hasAnchor_; }
  int IsOpen() const { return open_; }
  // Bytes of the held item (0 without one).
  uint32_t GetDataSize() const;
  // The set read from: the form when one is given, else the set.
  ResourceSet* Source() const;

  StatusCode Acquire();
  StatusCode Release();

protected:
  void Forget();

  FormDefinition* form_ = nullptr;
  ResourceSet* set_ = nullptr;
  ResourceItem* item_ = nullptr;
  int32_t stamp_ = 0;
  uint16_t type_;
  uint16_t index_ = 0;
  uint16_t anchorType_ = 0;
  uint16_t hasIndex_ = 0;
  uint16_t hasAnchor_ = 0;
  uint16_t open_ = 0;
};

class RecordResource : public TypedResource {
public:
  RecordResource(uint16_t type, int16_t sorted = 0, int16_t msbFirst = 0)
      : TypedResource(type), parser_(sorted, msbFirst) {}
  RecordResource(FormDefinition* form, uint16_t type, int16_t sorted = 0, int16_t msbFirst = 0)
      : TypedResource(form, type), parser_(sorted, msbFirst) {}
  RecordResource(ResourceSet* set, uint16_t type, int16_t sorted = 0, int16_t msbFirst = 0)
      : TypedResource(set, type), parser_(sorted, msbFirst) {}
  StatusCode Open() override;
  StatusCode Close() override;

  uint16_t GetFieldCount() const { return parser_.Count(); }
  StatusCode GetField(uint16_t index, RecordField& field) const {
    return parser_.EntryAt(index, field);
  }
  void Rewind() { parser_.Reset(); }
  int NextField(RecordField& field) { return parser_.Next(field); }
  int FindField(const RootObject& key, RecordField& field, uint16_t* index = nullptr) const {
    return parser_.Find(key, field, index);
  }
  RecordParser& Parser() { return parser_; }

protected:
  RecordParser parser_;
};

class TableResource : public TypedResource {
public:
  TableResource(uint16_t type, int32_t indexKind = 0, int16_t sorted = 0, int16_t msbFirst = 0)
      : TypedResource(type), parser_(indexKind, sorted, msbFirst) {}
  TableResource(FormDefinition* form, uint16_t type, int32_t indexKind = 0, int16_t sorted = 0,
                int16_t msbFirst = 0)
      : TypedResource(form, type), parser_(indexKind, sorted, msbFirst) {}
  TableResource(ResourceSet* set, uint16_t type, int32_t indexKind = 0, int16_t sorted = 0,
                int16_t msbFirst = 0)
      : TypedResource(set, type), parser_(indexKind, sorted, msbFirst) {}
  StatusCode Open() override;
  StatusCode Close() override;

  int IsIndexed() const { return parser_.HasIndex(); }
  uint16_t GetRowCount() const { return parser_.Count(); }
  StatusCode GetRowAt(uint16_t index, RecordField& row) const { return parser_.RowAt(index, row); }
  // An index at or past the row count gives an empty row (Parse of null is
  // not done: the field is reset where it can be) and 0.
  StatusCode GetRow(uint16_t index, RecordField& row) const;
  void Rewind() { parser_.Reset(); }
  int NextRow(RecordField& row) { return parser_.Next(row); }
  int FindRow(const RootObject& key, RecordField& row, uint16_t* index = nullptr) const {
    return parser_.Find(key, row, index);
  }
  TableParser& Parser() { return parser_; }

protected:
  TableParser parser_;
};

// A table whose rows are counted texts (index kind 0, unsorted, machine order).
class StringTableResource : public TableResource {
public:
  explicit StringTableResource(uint16_t type) : TableResource(type) {}
  StringTableResource(FormDefinition* form, uint16_t type) : TableResource(form, type) {}
  StringTableResource(ResourceSet* set, uint16_t type) : TableResource(set, type) {}

  // 116 (buffer emptied) when the row does not fit capacity with its terminator.
  StatusCode GetStringToBuffer(uint16_t row, char* buffer, uint16_t capacity);
  // Rows past the end give the empty text and 0.
  StatusCode GetString(uint16_t row, TextString& out);
  // 1 while a row was read, 0 at the end (or a row longer than 255 characters).
  int NextString(TextString& out);
  // The row's text as a name key (upper-cased, blank-padded, cut to 8).
  StatusCode GetNameRow(uint16_t row, NameKey& out);
};

class NamePairResource : public TypedResource {
public:
  using TypedResource::TypedResource;
  StatusCode Open() override;
  StatusCode GetNames(NameKey& first, NameKey& second) const;

private:
  FixedNamePairField names_;
};

class NamePairTextResource : public TypedResource {
public:
  using TypedResource::TypedResource;
  StatusCode Open() override;
  StatusCode GetNames(NameKey& first, NameKey& second) const;
  StatusCode GetText(TextString& out) const { return field_.Text().ToString(out); }

private:
  NamePairTextField field_;
};

// List n of a keyed text lookup: u16 version (2), a counted title, a u16 base
// type b, then a record of u16 entries: entry k is the last list row held by
// string table b + k.
class SplitStringTable : public TypedResource {
public:
  static constexpr uint16_t kVersion = 2;
  using TypedResource::TypedResource;
  StatusCode Open() override;
  StatusCode Close() override;
  int TitleEquals(const TextString& title) const;
  StatusCode AddTitleTo(LinkedList& list) const;
  // 200 past the last entry.
  StatusCode GetRowText(ResourceSet* set, uint16_t row, TextString& out) const;
  const CountedTextField& Title() const { return title_; }
  uint16_t BaseType() const { return baseType_; }

private:
  CountedTextField title_;
  uint16_t baseType_ = 0;
  RecordParser entries_;
};

// Texts of one list of a set found by the list's title: type 5800 names the
// lists (one decimal list number per row), 5500 + n is list n and 5750 + n
// its keyed record of row numbers by key.
class KeyedTextLookup : public RootObject {
public:
  static constexpr const char* kDefaultTitle = "Texts";
  explicit KeyedTextLookup(ResourceSet* set);
  KeyedTextLookup(ResourceSet* set, const TextString& title);
  ~KeyedTextLookup() override;
  void SetText(const TextString& title);
  // 202 when no list has the title.
  StatusCode FindList();
  // The text stored under key; 200 when the key has none.
  StatusCode GetText(ResourceSet* set, uint16_t key, TextString& out);
  // Appends a new TextString per list title.
  StatusCode CollectTitles(LinkedList& list);
  uint16_t ListNumber() const { return listNumber_; }

private:
  void DropList();

  ResourceSet* lookupSet_;
  TextString text_;
  SplitStringTable* list_ = nullptr;
  uint16_t found_ = 0;
  uint16_t listNumber_ = 0;
};

// Rows keyed by a u16 (ascending), each a key and a value field.
class KeyedTableResource : public TableResource {
public:
  KeyedTableResource(FormDefinition* form, uint16_t type, int32_t indexKind)
      : TableResource(form, type, indexKind, 0, 0) {}
  KeyedTableResource(ResourceSet* set, uint16_t type, int32_t indexKind)
      : TableResource(set, type, indexKind, 0, 0) {}
  // 0 with value parsed, 200 without a row for the key, 204 for a corrupt row.
  StatusCode FindByKey(uint16_t key, RecordField& value) const;
};

class KeyedRecordResource : public RecordResource {
public:
  KeyedRecordResource(FormDefinition* form, uint16_t type) : RecordResource(form, type, 0, 0) {}
  KeyedRecordResource(ResourceSet* set, uint16_t type) : RecordResource(set, type, 0, 0) {}
  StatusCode FindByKey(uint16_t key, RecordField& value) const;
};
