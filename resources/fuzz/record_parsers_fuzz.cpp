// Record and table parsers over arbitrary item bytes: every walk, search and
// row access must stay inside the item, whatever its counts and offsets say.
#include <cstddef>
#include <cstdint>

#include "foundation/ItemArray.h"
#include "foundation/MemoryBlock.h"
#include "foundation/TextString.h"
#include "resources/FormRecords.h"
#include "resources/IndexCache.h"
#include "resources/KeyedTables.h"
#include "resources/RecordParser.h"

namespace {
void WalkTable(const uint8_t* data, uint32_t size, int32_t kind, RecordField& row) {
  TableParser t(kind, 0, static_cast<int16_t>(size & 1));
  t.Attach(data, size);
  for (uint16_t i = 0; i < t.Count() && i < 64; ++i) t.RowAt(i, row);
  t.Reset();
  for (int i = 0; i < 64 && t.Next(row); ++i) {
  }
  t.TotalSize(row);
  t.Find(row, row, nullptr);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65535) return 0;
  uint8_t mode = data[0] % 8;
  const uint8_t* p = data + 1;
  uint32_t n = static_cast<uint32_t>(size - 1);
  TextString text;
  switch (mode) {
    case 0: {
      RecordParser r(0, 0);
      r.Attach(p, n);
      U16Field value;
      KeyedEntry entry(&value);
      for (uint16_t i = 0; i < r.Count() && i < 64; ++i)
        if (r.EntryAt(i, entry) == 0) entry.ParseValue();
      LinkFormEntry form;
      FieldLinkEntry link;
      r.Reset();
      while (r.Next(form)) {
      }
      r.Reset();
      while (r.Next(link)) {
      }
      break;
    }
    case 1: {
      CountedTextField t;
      for (int32_t kind = 0; kind <= 3; ++kind) WalkTable(p, n, kind, t);
      break;
    }
    case 2: {
      CountedTextField t;
      KeyedRow row(&t);
      WalkTable(p, n, 1, row);
      WalkTable(p, n, 0, row);
      break;
    }
    case 3: {
      KeyTableResource4410 table(static_cast<ResourceSet*>(nullptr));
      table.Parser().Attach(p, n);
      uint16_t index = 0;
      for (uint16_t key = 0; key < 4; ++key) table.FindRow(static_cast<uint16_t>(key * 1000 + 1), 1, &index);
      KeyTableRow row;
      for (uint16_t i = 0; i < table.GetRowCount() && i < 32; ++i) {
        if (table.GetRowAt(i, row) != 0) continue;
        row.FirstName();
        row.ThirdName();
        for (int t = 1; t <= 4; ++t) row.GetText(t, text);
        U16Field nested;
        row.NestedReset();
        while (row.NestedNext(nested)) {
        }
      }
      ItemArray keys(false, 4, 4);
      table.CollectKeys(NameKey("F1120"), NameKey("L1A"), keys);
      keys.DeleteAll();
      break;
    }
    case 4: {
      SectionedStringTable sections(static_cast<ResourceSet*>(nullptr), 4190);
      sections.Parser().Attach(p, n);
      for (uint16_t s = 1; s <= 3; ++s)
        for (uint16_t r = 0; r < 4; ++r) sections.GetText(s, r, text);
      FormPairRow row;
      WalkTable(p, n, 0, row);
      break;
    }
    case 5: {
      CrossRefBlock block;
      if (block.SetData(n, p) != 0) break;
      if (block.Lock() == 0) {
        CacheLinkEntry row;
        CacheFormEntry form;
        for (uint16_t f = 0; f <= block.FieldCount() && f < 64; ++f) block.RowCountOfField(f);
        for (uint16_t r = 0; r < block.RowCount() && r < 64; ++r) block.GetRow(r, row, form);
        block.Unlock();
      }
      break;
    }
    case 6: {
      MemoryBlock block;
      if (n == 0 || block.SetData(n, p) != 0) break;
      StatusCode s = 0;
      uint16_t id = static_cast<uint16_t>(p[0] & 1 ? 11500 : (p[0] & 2 ? 18600 : 1200));
      DescriptorRecord record(&s, block, id);
      for (uint16_t i = 0; i < record.FieldCount() && i < 32; ++i) record.GetText(i, text);
      break;
    }
    default: {
      NamePairTextField pair;
      pair.ParseWithin(p, p + n);
      CountedNameField name;
      name.ParseWithin(p, p + n);
      break;
    }
  }
  return 0;
}
