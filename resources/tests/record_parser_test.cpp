// Parsers and fields over hand-built item bytes: layouts, byte orders, index
// kinds, and items whose counts or offsets run past their end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/MemoryBlock.h"
#include "foundation/TextString.h"
#include "resources/FormRecords.h"
#include "resources/KeyedTables.h"
#include "resources/RecordParser.h"
#include "resources/ResourceStatus.h"
#include "resources/tests/ResourceTestFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;
using restest::Put16;
using restest::PutCounted;

// Built from pointer and length, so a zero byte inside the text would not cut the comparison
// short.
std::string Text(const TextString& t) { return std::string(t.Text(), t.Length()); }

// A kind-1 keyed table of (key, counted text) rows.
Bytes KeyedTexts(const std::vector<std::pair<uint16_t, std::string>>& rows) {
  Bytes d;
  Put16(d, static_cast<uint16_t>(rows.size()));
  // The first row starts behind the count word and one offset word per row. For "two", "five" and
  // "nine" the offsets come out as 8, 14 and 21.
  uint16_t offset = static_cast<uint16_t>(2 + 2 * rows.size());
  for (const auto& r : rows) {
    Put16(d, offset);
    // The 3 is the two-byte key plus one length byte, so this helper suits only short texts. A
    // text in the long counted form has a three-byte length prefix, and later offsets would point
    // too early.
    offset = static_cast<uint16_t>(offset + 3 + r.second.size());
  }
  for (const auto& r : rows) {
    Put16(d, r.first);
    PutCounted(d, r.second);
  }
  return d;
}

TEST(RecordParser, CountByteOrderAndDetachedState) {
  // The first two bytes are the count, 0x0201 or 0x0102 depending on the byte order. The four zero
  // bytes hold just two U16Field entries, far fewer than either count promises.
  Bytes d = {0x01, 0x02, 0, 0, 0, 0};
  RecordParser lsb(0, 0), msb(0, 1);
  EXPECT_EQ(lsb.Count(), 0) << "detached";
  lsb.Attach(d.data(), static_cast<uint32_t>(d.size()));
  msb.Attach(d.data(), static_cast<uint32_t>(d.size()));
  EXPECT_EQ(lsb.Count(), 513);
  EXPECT_EQ(msb.Count(), 258);
  U16Field f;
  EXPECT_EQ(lsb.EntryAt(1, f), 0);
  EXPECT_EQ(lsb.EntryAt(2, f), kStatusResCorrupt) << "the count promises more than the item holds";
  // Both stored entries are still walked although EntryAt was called before, so reads by position
  // do not use up steps of the walk.
  int walked = 0;
  while (lsb.Next(f)) ++walked;
  EXPECT_EQ(walked, 2) << "the walk stops at the item's end";
}

TEST(RecordParser, SortedAndLinearFind) {
  Bytes d;
  // Four entries of a key word and a value word. The keys ascend, which lets the same bytes serve
  // the linear and the sorted search.
  Put16(d, 4);
  for (uint16_t k : {3, 7, 9, 12}) {
    Put16(d, k);
    Put16(d, static_cast<uint16_t>(k * 10));
  }
  U16Field value;
  KeyedEntry entry(&value), key(&value);
  Bytes keyBytes;
  // The search key is 9 with value 0, while the stored entry for 9 has value 90. The match is
  // expected on the key alone.
  Put16(keyBytes, 9);
  Put16(keyBytes, 0);
  key.Parse(keyBytes.data());
  for (int16_t sorted : {0, 1}) {
    SCOPED_TRACE(sorted);
    RecordParser p(sorted, 0);
    p.Attach(d.data(), static_cast<uint32_t>(d.size()));
    // 99 is no valid position here, so the later check for 2 proves that Find wrote the index.
    uint16_t index = 99;
    EXPECT_EQ(p.Find(key, entry, &index), 1);
    EXPECT_EQ(index, 2);
  }
}

// Kind 1 has two-byte offsets, so the rows start at 2 + 2 * 2 = 6 and "cde" follows at 9. Kinds 2
// and 3 use four bytes per index entry, which moves the rows to 10 and 13. Their index is
// reversed, so row 0 is the row stored last. In kind 3 the offset is the second word of an entry,
// and the 0xEE bytes before it would give a wild offset if they were read as part of it.
TEST(TableParser, IndexKindsPositionRowsByOffset) {
  // Rows "ab" then "cde"; index entries point at them from the start.
  struct Case { int32_t kind; Bytes index; } cases[] = {
      {1, {6, 0, 9, 0}}, {2, {13, 0, 0, 0, 10, 0, 0, 0}}, {3, {0xEE, 0xEE, 13, 0, 0xEE, 0xEE, 10, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Bytes d;
    Put16(d, 2);
    d.insert(d.end(), c.index.begin(), c.index.end());
    PutCounted(d, "ab");
    PutCounted(d, "cde");
    TableParser t(c.kind, 0, 0);
    t.Attach(d.data(), static_cast<uint32_t>(d.size()));
    CountedTextField row;
    TextString s;
    ASSERT_EQ(t.RowAt(0, row), 0);
    row.ToString(s);
    EXPECT_EQ(Text(s), c.kind == 1 ? "ab" : "cde") << "row 0 is where the index points";
    // RowAt(0) does not move the walk: Next still delivers the first stored row, which for kinds 2
    // and 3 is row 1 of the index.
    ASSERT_EQ(t.Next(row), 1);
    row.ToString(s);
    EXPECT_EQ(Text(s), "ab") << "the walk goes in storage order";
    // The total covers count, index and rows: 2 + 4 + 7 = 13 bytes for kind 1 and 2 + 8 + 7 = 17
    // for the other two.
    EXPECT_EQ(t.TotalSize(row), d.size());
  }
}

TEST(TableParser, OffsetsOutsideTheItemAreRefused) {
  // Each item breaks a different bound. Offset 40 lies outside 7 bytes; nine index words need 20
  // bytes where 4 exist; a text of 9 has one character left; and the long form 255, 0x10, 0x27
  // announces 10000 characters with none following.
  struct Case { const char* name; Bytes bytes; } cases[] = {
      {"offset past the end", {1, 0, 40, 0, 2, 'a', 'b'}},
      {"index past the end", {9, 0, 4, 0}},
      {"row runs past the end", {1, 0, 4, 0, 9, 'a'}},
      {"long text length past the end", {1, 0, 4, 0, 255, 0x10, 0x27}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TableParser t(1, 0, 0);
    t.Attach(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    CountedTextField row;
    EXPECT_EQ(t.RowAt(0, row), kStatusResCorrupt);
  }
  // Kind 0 has no index, so a row is reached by measuring the rows before it. Row 0 is "a"; row 1
  // claims five characters but only one is left.
  Bytes kind0 = {3, 0, 1, 'a', 5, 'b'};
  TableParser t(0, 0, 0);
  t.Attach(kind0.data(), static_cast<uint32_t>(kind0.size()));
  CountedTextField row;
  EXPECT_EQ(t.RowAt(0, row), 0);
  EXPECT_EQ(t.RowAt(1, row), kStatusResCorrupt);
  // Position 3 is not below the count of 3, so the caller's index is at fault and not the item,
  // and the status differs from that of row 1.
  EXPECT_EQ(t.RowAt(3, row), kStatusBadIndex);
  // A row that does not fit leaves no usable total, which is reported as 0. An intact table gives
  // at least 2, its count word.
  EXPECT_EQ(t.TotalSize(row), 0u);
}

TEST(CountedTextField, ShortAndLongForms) {
  // A length byte of 255 announces the long form, in which a two-byte length follows. The size is
  // therefore 1 + 2 + 300 = 303.
  Bytes d = {255};
  Put16(d, 300);
  d.insert(d.end(), 300, 'x');
  CountedTextField f;
  EXPECT_EQ(f.Size(), 1u) << "unattached";
  f.Parse(d.data());
  EXPECT_EQ(f.Length(), 300);
  EXPECT_EQ(f.Size(), 303u);
  EXPECT_EQ(f.Measure(d.data(), d.data() + d.size()), 303u);
  // With the end one byte earlier the last character no longer fits. Measure must then answer
  // kNoFit and not a shortened size.
  EXPECT_EQ(f.Measure(d.data(), d.data() + d.size() - 1), RecordField::kNoFit);
}

TEST(KeyedTable, FindByKeyInBothForms) {
  Bytes d = KeyedTexts({{2, "two"}, {5, "five"}, {9, "nine"}});
  CountedTextField text;
  KeyedRow row(&text);
  TableParser t(1, 0, 0);
  t.Attach(d.data(), static_cast<uint32_t>(d.size()));
  // The same row object is parsed again on each pass, so afterwards it holds the last row, the one
  // with key 9.
  for (uint16_t i = 0; i < 3; ++i) ASSERT_EQ(t.RowAt(i, row), 0);
  EXPECT_EQ(row.Key(), 9);
  // A count of zero is a valid table, not a damaged one: the walk ends at once and the total is
  // the two bytes of the count.
  Bytes empty = {0, 0};
  t.Attach(empty.data(), 2);
  EXPECT_EQ(t.Next(row), 0);
  EXPECT_EQ(t.TotalSize(row), 2u);
}

TEST(DescriptorRecord, ViewsPrefixAndShortRecords) {
  // The expected texts are the same for the three ids. Only 11500 has four bytes in front of them,
  // and reading "F1120" as field 0 shows that they were skipped.
  Bytes texts = restest::Strings({"F1120", "x", "1"});
  struct Case { uint16_t id; Bytes prefix; StatusCode status; } cases[] = {
      {1200, {}, 0}, {11500, {9, 9, 9, 9}, 0}, {18600, {}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Bytes d = c.prefix;
    d.insert(d.end(), texts.begin(), texts.end());
    MemoryBlock block;
    ASSERT_EQ(block.SetData(static_cast<uint32_t>(d.size()), d.data()), 0);
    // Starting from 1 shows that the constructor itself sets the status to 0 on success.
    StatusCode s = 1;
    DescriptorRecord r(&s, block, c.id);
    EXPECT_EQ(s, c.status);
    EXPECT_EQ(r.FieldCount(), 3);
    TextString t;
    EXPECT_EQ(r.GetText(0, t), 0);
    EXPECT_EQ(Text(t), "F1120");
    // Three fields have positions 0 to 2, so 3 is the first one refused.
    EXPECT_EQ(r.GetText(3, t), kStatusBadIndex);
  }
  // Two bytes are too few for a record, whereas a block that was never filled counts as no item.
  // The two cases have separate statuses.
  MemoryBlock tiny;
  Bytes two = {1, 0};
  tiny.SetData(2, two.data());
  StatusCode s = 0;
  DescriptorRecord r(&s, tiny, 1200);
  EXPECT_EQ(s, kStatusResShortRecord);
  MemoryBlock none;
  DescriptorRecord n(&s, none, 1200);
  EXPECT_EQ(s, kStatusNullItem);
}

TEST(FormatFormName, PrefixAndCase) {
  // A leading L turns into the word "Line" and the blank in "SCHED A" is dropped. With keep at 0
  // the letters after the first are lowered, so LABC gives "Line abc"; with keep at 1 they stay as
  // they are.
  struct Case { const char* name; int keep; const char* shown; } cases[] = {
      {"LABC", 0, "Line abc"}, {"SCHED A", 0, "Scheda"}, {"LABC", 1, "Line ABC"},
      {"SCHED A", 1, "SCHEDA"}, {"L1A", 0, "Line 1a"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextString t;
    EXPECT_EQ(FormatFormName(NameKey(c.name), t, c.keep), 0);
    EXPECT_EQ(Text(t), c.shown);
  }
}

TEST(KindPairAllowed, Table) {
  // Neither number decides alone: 4 accepts 10 but not 11, and 3 is accepted with 5 but refused
  // with 4 and 9.
  EXPECT_EQ(KindPairAllowed(4, 10), 1);
  EXPECT_EQ(KindPairAllowed(4, 11), 0);
  EXPECT_EQ(KindPairAllowed(4, 3), 0);
  EXPECT_EQ(KindPairAllowed(9, 3), 0);
  EXPECT_EQ(KindPairAllowed(8, 200), 1);
  EXPECT_EQ(KindPairAllowed(5, 3), 1);
  EXPECT_EQ(KindPairAllowed(7, 1), 0);
}

TEST(FormRecords, CodeLayoutAndCacheEntries) {
  CodeField code;
  // 254 is the highest byte taken as a code, since 255 reads back as 0.
  Bytes b = {254, 255};
  code.Parse(&b[0]);
  EXPECT_EQ(code.GetCode(), 254);
  code.Parse(&b[1]);
  EXPECT_EQ(code.GetCode(), 0);
  code.SetCode(3, 0);
  EXPECT_EQ(code.GetCode(), 3);

  // The argument is the width in bytes of the four leading values, which four single bytes follow:
  // 4 * 2 + 4 = 12 and 4 * 1 + 4 = 8.
  LayoutField2006 wide(2), narrow(1);
  EXPECT_EQ(wide.Size(), 12u);
  EXPECT_EQ(narrow.Size(), 8u);
  Bytes layout = {10, 0, 20, 0, 30, 0, 40, 0, 5, 0x03, 7, 4};
  wide.Parse(layout.data());
  EXPECT_EQ(wide.valueC, 30);
  EXPECT_EQ(wide.flagA, 1);
  EXPECT_EQ(wide.flagB, 2);
  EXPECT_EQ(wide.Mode(10), 1u);
  EXPECT_EQ(wide.Mode(3), 2u);
  EXPECT_EQ(FieldKindClass(22), 0u);

  StatusCode s = 0;
  CacheLinkList list(&s);
  ASSERT_EQ(s, 0);
  EXPECT_EQ(list.Add(new CacheLinkEntry(5, 0, 2, 0, 1)), 0);
  EXPECT_EQ(list.Add(new CacheLinkEntry(5, 1, 1, 1, 0)), 0);
  // This entry differs from the first one only in its last argument, which takes no part in the
  // comparison. The list therefore stays at two entries and the repeat count becomes 9.
  EXPECT_EQ(list.Add(new CacheLinkEntry(5, 0, 2, 0, 9)), 0) << "equal entry replaced";
  ASSERT_EQ(list.Count(), 2);
  CacheLinkEntry e;
  list.EntryAt(0, e);
  EXPECT_EQ(e.Flag(0), 1) << "flag bit 0 orders first";
  list.EntryAt(1, e);
  EXPECT_EQ(e.RepeatCount(), 9);
}

TEST(KeyTable, EmptyTableAnswers10350WithoutReadingARow) {
  Bytes empty = {0, 0};
  KeyTableResource4410 table(static_cast<ResourceSet*>(nullptr));
  // The parser gets its bytes directly and the table is not opened, so no resource set is needed.
  table.Parser().Attach(empty.data(), 2);
  uint16_t index = 7;
  EXPECT_EQ(table.FindRow(1, 1, &index), kStatusResNoKeyRow);
  EXPECT_EQ(index, 7);
}

TEST(KeyTable, ProbingReachesEveryPosition) {
  // Rows stored in key order, orderLinks 0..n-1: every key must be found.
  for (uint16_t n : {1, 2, 3, 4, 5, 8, 13, 40}) {
    SCOPED_TRACE(n);
    std::vector<Bytes> rows;
    // Each row is 16 fixed bytes, 7 zero bytes for empty names and texts, and a zero count word,
    // 25 bytes in all. Byte 0 holds the length behind the fixed part, here 9.
    for (uint16_t i = 0; i < n; ++i) {
      Bytes r(16, 0);
      r[1] = static_cast<uint8_t>(i);
      // Keys run 10, 12, 14 and so on, up to 88 for 40 rows, which still fits the single byte
      // written here.
      r[3] = static_cast<uint8_t>(10 + 2 * i);
      r[10] = 1;
      for (int k = 0; k < 7; ++k) r.push_back(0);  // three names, four texts
      Put16(r, 0);                                  // empty nested table
      r[0] = static_cast<uint8_t>(r.size() - 16);
      rows.push_back(r);
    }
    Bytes d;
    Put16(d, n);
    uint16_t offset = static_cast<uint16_t>(2 + 2 * n);
    for (const Bytes& r : rows) {
      Put16(d, offset);
      offset = static_cast<uint16_t>(offset + r.size());
    }
    for (const Bytes& r : rows) d.insert(d.end(), r.begin(), r.end());
    KeyTableResource4410 table(static_cast<ResourceSet*>(nullptr));
    table.Parser().Attach(d.data(), static_cast<uint32_t>(d.size()));
    for (uint16_t i = 0; i < n; ++i) {
      uint16_t index = 0xFFFF;
      EXPECT_EQ(table.FindRow(static_cast<uint16_t>(10 + 2 * i), 1, &index), 0) << "key " << 10 + 2 * i;
      EXPECT_EQ(index, i);
      // The odd numbers fall between two stored keys or, for the last row, above the highest one,
      // so the search must also end properly when it finds nothing.
      EXPECT_EQ(table.FindRow(static_cast<uint16_t>(11 + 2 * i), 1, &index), kStatusResNoKeyRow);
    }
  }
}

}  // namespace

namespace {
TEST(TableParser, MostSignificantByteFirstCountAndOffsets) {
  // Count 2, kind-2 offsets 13 and 10 high byte first; the rows themselves
  // are the same as in least-significant order.
  Bytes d = {0, 2, 0, 0, 0, 13, 0, 0, 0, 10};
  // The rows start at 2 + 2 * 4 = 10. "ab" takes three bytes, which puts "cde" at 13.
  PutCounted(d, "ab");
  PutCounted(d, "cde");
  TableParser t(2, 0, 1);
  t.Attach(d.data(), static_cast<uint32_t>(d.size()));
  EXPECT_EQ(t.Count(), 2);
  CountedTextField row;
  TextString s;
  ASSERT_EQ(t.RowAt(0, row), 0);
  row.ToString(s);
  EXPECT_EQ(Text(s), "cde");
  ASSERT_EQ(t.RowAt(1, row), 0);
  row.ToString(s);
  EXPECT_EQ(Text(s), "ab");
  // The two-byte offsets of kind 1 follow the byte order as well: 0, 4 is offset 4, right behind
  // the count and the single index word. Read the other way round it would be 1024, outside the
  // item.
  TableParser k1(1, 0, 1);
  Bytes e = {0, 1, 0, 4};
  PutCounted(e, "x");
  k1.Attach(e.data(), static_cast<uint32_t>(e.size()));
  ASSERT_EQ(k1.RowAt(0, row), 0);
  row.ToString(s);
  EXPECT_EQ(Text(s), "x");
}
}  // namespace
