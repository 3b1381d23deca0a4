#pragma once
// The return-scope component 10010 of the accounting link: for each tax line
// imported into the return, the rows the import listed and every place it
// wrote (instance path, field, sub-position, the units written). A re-import
// or a removal clears exactly the places that still hold what was written;
// a place the preparer changed since keeps the preparer's value.
//
// Stored form (DocumentFormat.md): u16 version 1, u16 line count, then per
// line u16 tax line, u16 row count, the rows (u8 n, n bytes of title, i64
// amount in cents, u32 packed date, u16 copy number), u16 place count, the
// places (u8 n, n bytes of instance path, u16 field, u16 sub-position, i64
// units). Tax lines are unique; every count is checked against the bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "document/DocumentComponent.h"

class ImportedRows : public DocumentComponent {
public:
  enum : uint16_t { kKey = 10010, kVersion = 1 };
  enum : size_t { kMaxText = 255 };

  struct Row {
    std::string title;
    int64_t amount = 0;  // cents
    uint32_t date = 0;   // packed: day, month, year in the high 16 bits
    uint16_t copy = 1;
    bool operator==(const Row& o) const {
      return title == o.title && amount == o.amount && date == o.date && copy == o.copy;
    }
  };
  struct Place {
    std::string instancePath;
    uint16_t field = 0;
    uint16_t sub = 0;
    int64_t units = 0;
    bool operator==(const Place& o) const {
      return instancePath == o.instancePath && field == o.field && sub == o.sub && units == o.units;
    }
  };
  struct Line {
    uint16_t taxLine = 0;
    std::vector<Row> rows;
    std::vector<Place> places;
  };

  ImportedRows() = default;
  ImportedRows(StatusCode* status, FormDocument* document);
  // The return's component, made when missing (null without a return).
  static ImportedRows* GetOrCreate(StatusCode& status, FormDocument* document);

  const std::vector<Line>& Lines() const { return lines_; }
  const Line* FindLine(uint16_t taxLine) const;
  // The line's entry, made empty when missing.
  Line& LineFor(uint16_t taxLine);
  // 1 when the line was there.
  int RemoveLine(uint16_t taxLine);
  void Clear();

  StatusCode Write(ByteWriter& out) const override;
  StatusCode Read(ByteReader& in, int& keep) override;
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;

  // The body alone, as Write and Read handle it after the component base.
  void WriteBody(ByteWriter& out) const;
  StatusCode ReadBody(ByteReader& in);

private:
  std::vector<Line> lines_;
};
