#pragma once
// The file-scope component 10060: the file's NameTable, the names (library
// names and others) that list items and history entries refer to by a 16-bit
// index (0xFFFF = none).
//
// Stored form of the table: u16 count, then per name u16 length n (at most
// 255) and n bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "document/DocumentComponent.h"

class NameTable {
public:
  enum : uint16_t { kNone = 0xFFFF, kNameLimit = 255 };
  uint16_t Find(const char* name) const;
  // The name's index, recorded when missing; 0xFFFF and a status when the
  // table is full or the name too long.
  uint16_t FindOrAdd(StatusCode& status, const char* name);
  // Null past the end.
  const char* NameAt(uint16_t index) const;
  uint16_t Count() const { return static_cast<uint16_t>(names_.size()); }
  // Empties a table just made: 0.
  StatusCode Init();
  // The two change operations. Indexes of the names kept never move.
  // KeepFirst drops the names recorded at index n and above (a caller
  // rolling back the names it added) and answers the number of names
  // left; n above the count gives 10250 and changes nothing.
  uint16_t KeepFirst(StatusCode& status, uint16_t n);
  // Drops every name (the lists that refer to them are rebuilt): answers
  // how many there were.
  uint16_t Clear();
  void Write(ByteWriter& out) const;
  StatusCode Read(ByteReader& in);

private:
  std::vector<std::string> names_;
};

class NameIndexComponent : public DocumentComponent {
public:
  enum : uint16_t { kKey = 10060 };
  NameIndexComponent() = default;
  NameIndexComponent(StatusCode* status, DocumentFile* file) { AttachToFile(status, file); }
  // The file's component, made with an initialised table when missing (the
  // table's status); 10250 without a file, 3 when it cannot be made.
  static NameIndexComponent* GetOrCreate(StatusCode& status, DocumentFile* file);
  NameTable& Table() { return table_; }
  // The table of GetOrCreate's component, or null.
  static NameTable* GetTable(DocumentFile* file);
  // Records a new name and marks the file changed.
  uint16_t IndexOfNameAdding(StatusCode& status, const char* name);

  // Look-ups in the file's table; they never make a component. 10250 without
  // a file. NameAt: null past the end (25375). IndexOfName: 0xFFFF when the
  // name is not there (status 0).
  static const char* NameAt(StatusCode& status, uint16_t index, DocumentFile* file);
  static uint16_t IndexOfName(StatusCode& status, const char* name, DocumentFile* file);
  // Run the table's change operations (KeepFirst with the value, Clear) on
  // GetOrCreate's component, then mark the file changed; they answer the
  // table's result (0xFFFF when there is no table, with its status).
  static uint16_t ChangeWithValue(StatusCode& status, uint16_t value, DocumentFile* file);
  static uint16_t Change(DocumentFile* file);

  StatusCode Write(ByteWriter& out) const override;
  StatusCode Read(ByteReader& in, int& keep) override;
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;

private:
  NameTable table_;
};
