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
  // 10250 without a file.
  static NameIndexComponent* GetOrCreate(StatusCode& status, DocumentFile* file);
  NameTable& Table() { return table_; }
  // Records a new name and marks the file changed.
  uint16_t IndexOfNameAdding(StatusCode& status, const char* name);

  StatusCode Write(ByteWriter& out) const override;
  StatusCode Read(ByteReader& in, int& keep) override;
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;

private:
  NameTable table_;
};
