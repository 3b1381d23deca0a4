/*
 * Decodes packed resource rows, made of counted names and texts laid end to end, into name keys
 * and strings, and searches a table of such rows. Since the fields vary in length, each one is
 * found by measuring those before it, and the Measure methods report kNoFit when a part would pass
 * the end of the data. Sectioned tables hold a whole table in each row, which is opened as a view
 * before its texts are read. The key table is searched in two ways: by key through an order stored
 * in the rows, and by first name through neighbouring rows.
 */
#include "resources/KeyedTables.h"

#include <cmath>

#include "foundation/Memory.h"
#include "resources/ResourceStatus.h"

// ---- FormPairResource ------------------------------------------------------

StatusCode FormPairResource::Parse() {
  // The getters call this on first use and answer from the stored members afterwards. The parsed
  // flag is set only when all three fields were decoded, so a failed decode is tried again on the
  // next call. An earlier error takes precedence over one from Close.
  StatusCode s = Open();
  if (s != kStatusOk) return s;
  const uint8_t* p = GetData();
  const uint8_t* end = p + GetDataSize();
  CountedNameField2 first;
  CountedNameField second;
  CountedTextField text;
  bool ok = first.ParseWithin(p, end);
  if (ok) {
    p += first.Size();
    ok = second.ParseWithin(p, end);
  }
  if (ok) {
    p += second.Size();
    ok = text.ParseWithin(p, end);
  }
  if (ok) {
    firstName_ = first.Name();
    secondName_ = second.Name();
    s = text.ToString(text_);
    if (s == kStatusOk) parsed_ = 1;
  } else {
    s = kStatusResCorrupt;
  }
  StatusCode closed = Close();
  return s != kStatusOk ? s : closed;
}

StatusCode FormPairResource::GetFirstName(NameKey& out) {
  StatusCode s = parsed_ ? StatusCode(kStatusOk) : Parse();
  if (s == kStatusOk) out = firstName_;
  return s;
}

StatusCode FormPairResource::GetSecondName(NameKey& out) {
  StatusCode s = parsed_ ? StatusCode(kStatusOk) : Parse();
  if (s == kStatusOk) out = secondName_;
  return s;
}

StatusCode FormPairResource::GetText(TextString& out) {
  StatusCode s = parsed_ ? StatusCode(kStatusOk) : Parse();
  if (s == kStatusOk) out = text_;
  return s;
}

// The text comes first here, unlike in FormPairResource, where it follows the two names. Nothing
// is checked against an end, so the row must have passed Measure before.
void FormPairRow::Parse(const uint8_t* p) {
  text.Parse(p);
  p += text.Size();
  first.Parse(p);
  p += first.Size();
  second.Parse(p);
}

uint32_t FormPairRow::Measure(const uint8_t* p, const uint8_t* end) const {
  uint32_t a = text.Measure(p, end);
  if (a == kNoFit) return kNoFit;
  uint32_t b = first.Measure(p + a, end);
  if (b == kNoFit) return kNoFit;
  uint32_t c = second.Measure(p + a + b, end);
  return c == kNoFit ? kNoFit : a + b + c;
}

StatusCode ReadFormPairRows(TableResource& table, LinkedList& list) {
  StatusCode s = table.Open();
  if (s != kStatusOk) return s;
  StatusCode last = kStatusOk;
  FormPairRow row;
  table.Rewind();
  while (table.NextRow(row)) {
    FormPairItem* item = new FormPairItem();
    if (!item) {
      last = kStatusNoMemory;
      continue;
    }
    last = row.text.ToString(item->text);
    item->firstName = row.first.Name();
    item->secondName = row.second.Name();
    if (last == kStatusOk) last = list.Add(item);
    // An item that could not be filled or added is not in the list, so it is freed here.
    if (last != kStatusOk) delete item;
  }
  StatusCode closed = table.Close();
  return last != kStatusOk ? last : closed;
}

// ---- SectionedStringTable --------------------------------------------------

namespace {
// A nested table as a row field: its size is its whole stored size.
class NestedTableField : public VariableRecordField {
public:
  uint32_t Size() const override { return size_; }
  void Parse(const uint8_t* p) override { at_ = p; }
  // The nested table's length is not known beforehand, so the parser is attached to all remaining
  // bytes and works out the total from the table itself. Two bytes are the least that can hold its
  // count word.
  uint32_t Measure(const uint8_t* p, const uint8_t* end) const override {
    if (!p || p >= end || end - p < 2) return kNoFit;
    TableParser table(0, 0, 0);
    table.Attach(p, static_cast<uint32_t>(end - p));
    CountedTextField text;
    uint32_t size = table.TotalSize(text);
    return size == 0 ? kNoFit : size;
  }
  const uint8_t* At() const { return at_; }
  void SetSize(uint32_t size) { size_ = size; }

private:
  const uint8_t* at_ = nullptr;
  uint32_t size_ = 2;
};
}  // namespace

// Sections count from 1, so section 1 is row 0. The view is emptied first, which leaves it without
// rows when the section is out of range or cannot be read.
StatusCode SectionedStringTable::SelectSection(uint16_t section, TableParser& view) const {
  view.Attach(nullptr, 0);
  if (section == 0 || section > GetRowCount()) return kStatusBadIndex;
  NestedTableField nested;
  StatusCode s = GetRowAt(static_cast<uint16_t>(section - 1), nested);
  if (s != kStatusOk) return s;
  const uint8_t* end = parser_.Data() + parser_.DataSize();
  view.Attach(nested.At(), nested.Measure(nested.At(), end));
  return kStatusOk;
}

// A row past the end gives an empty text and no error; GetText checks the range itself beforehand
// because it has to report a bad index instead.
StatusCode SectionedStringTable::RowText(const TableParser& view, uint16_t row, TextString& out) {
  if (row >= view.Count()) return out.AssignText("");
  CountedTextField text;
  StatusCode s = view.RowAt(row, text);
  if (s != kStatusOk) return s;
  return text.ToString(out);
}

StatusCode SectionedStringTable::GetText(uint16_t section, uint16_t row, TextString& out) const {
  TableParser view(0, 0, 0);
  StatusCode s = SelectSection(section, view);
  if (s != kStatusOk) return s;
  if (row >= view.Count()) return kStatusBadIndex;
  return RowText(view, row, out);
}

// The pair is the first two rows of section 1. Both outputs stay unchanged unless both texts were
// read.
StatusCode StringPairResource4190::GetPair(NameKey& first, NameKey& second) const {
  TextString a, b;
  StatusCode s = GetText(1, 0, a);
  if (s != kStatusOk) return s;
  s = GetText(1, 1, b);
  if (s == kStatusOk) {
    first = NameKey(a);
    second = NameKey(b);
  }
  return s;
}

StatusCode StringPairResource4190::ReadStartPair(ResourceSet* set, NameKey& first, NameKey& second) {
  StringPairResource4190 lists(set);
  StatusCode s = lists.Open();
  if (s != kStatusOk) return s;
  s = lists.GetPair(first, second);
  lists.Close();
  return s;
}

StatusCode StringPairResource4190::ReadSection(uint16_t section, LinkedList& list) const {
  TableParser view(0, 0, 0);
  StatusCode s = SelectSection(section, view);
  if (s != kStatusOk) return s;
  for (uint16_t i = 0; i < view.Count(); ++i) {
    TextString* text = new TextString();
    if (!text) {
      s = kStatusNoMemory;
      continue;
    }
    s = RowText(view, i, *text);
    if (s == kStatusOk) s = list.Add(text);
    if (s != kStatusOk) delete text;
  }
  return s;
}

// ---- KeyTableRow -----------------------------------------------------------

uint32_t KeyTableRow::Measure(const uint8_t* p, const uint8_t* end) const {
  // A row is 16 fixed bytes plus a variable part whose length is in the first byte, so a first
  // byte of 40 means 56 bytes in all. The variable part holds three names, four texts and a nested
  // table, in that order.
  if (!p || p >= end || end - p < 16) return kNoFit;
  uint32_t size = 16u + p[0];
  if (static_cast<uint32_t>(end - p) < size) return kNoFit;
  // The parts are measured against the row's own end, so that none can reach into the next row.
  const uint8_t* rowEnd = p + size;
  const uint8_t* q = p + 16;
  CountedNameField name;
  for (int i = 0; i < 3; ++i) {
    uint32_t n = name.Measure(q, rowEnd);
    if (n == kNoFit) return kNoFit;
    q += n;
  }
  CountedTextField text;
  for (int i = 0; i < 4; ++i) {
    uint32_t n = text.Measure(q, rowEnd);
    if (n == kNoFit) return kNoFit;
    q += n;
  }
  // The nested table's count word and index lie in the row.
  if (rowEnd - q < 2) return kNoFit;
  uint32_t nested = resbytes::U16(q);
  // The nested table needs its count word and two bytes per index entry: a count of 5 takes 12
  // bytes.
  if (static_cast<uint32_t>(rowEnd - q) < 2 + 2 * nested) return kNoFit;
  return size;
}

// Parts 0 to 2 are the names, 3 to 6 the texts and 7 the nested table. If a part on the way does
// not fit, the row's end is returned, which leaves the caller no bytes to decode.
const uint8_t* KeyTableRow::PartAt(int n) const {
  const uint8_t* end = data_ + Size();
  const uint8_t* q = data_ + 16;
  CountedNameField name;
  CountedTextField text;
  for (int i = 0; i < n; ++i) {
    uint32_t size = i < 3 ? name.Measure(q, end) : text.Measure(q, end);
    if (size == kNoFit) return end;
    q += size;
  }
  return q;
}

void KeyTableRow::Parse(const uint8_t* p) {
  // Must be set before PartAt is called, which walks the row from this pointer.
  data_ = p;
  const uint8_t* nested = PartAt(7);
  const uint8_t* end = data_ + Size();
  nested_.Attach(nested, static_cast<uint32_t>(end - nested));
}

// Not symmetric: the search name of this row is compared with the first name stored in the other.
// The left side therefore has to be a key row built from a name, as in Collect.
int16_t KeyTableRow::Compare(const RootObject* other) const {
  auto o = dynamic_cast<const KeyTableRow*>(other);
  if (!o || !o->data_) return 1;
  int c = searchName_.Compare(o->FirstName());
  return static_cast<int16_t>(c < 0 ? -1 : c > 0);
}

namespace {
NameKey NameIn(const uint8_t* p, const uint8_t* end) {
  CountedNameField name;
  if (name.ParseWithin(p, end)) return name.Name();
  return NameKey();
}
}  // namespace

NameKey KeyTableRow::FirstName() const { return NameIn(PartAt(0), data_ + Size()); }
NameKey KeyTableRow::SecondName() const { return NameIn(PartAt(1), data_ + Size()); }
NameKey KeyTableRow::ThirdName() const { return NameIn(PartAt(2), data_ + Size()); }

// Text n is part 2 + n, so texts 1 to 4 are parts 3 to 6.
StatusCode KeyTableRow::GetText(int n, TextString& out) const {
  if (n < 1 || n > 4) return kStatusBadIndex;
  CountedTextField text;
  if (!text.ParseWithin(PartAt(2 + n), data_ + Size())) return kStatusResCorrupt;
  return text.ToString(out);
}

// Returns 0 when the text is empty or cannot be decoded; n must be 1 to 4, as for GetText.
char KeyTableRow::FirstChar(int n) const {
  CountedTextField text;
  if (!text.ParseWithin(PartAt(2 + n), data_ + Size()) || text.Length() == 0) return 0;
  return text.Text()[0];
}

int KeyTableRow::MatchesOther(const NameKey& name) const {
  return SecondName() == name || ThirdName() == name;
}

// ---- KeyTableResource4410 --------------------------------------------------

uint16_t KeyTableResource4410::ProbeIndex(uint16_t low, uint16_t j, uint16_t n) {
  // Steps up from low by n / 2^j and rounds up, or stays at low if the step is under
  // kProbeThreshold. With n = 10, low 0 and j 1 give 5; low 8 and j 3 give 9.25, which rounds to
  // 10 and is cut to 9. n must not be 0, since the last index is n - 1.
  double x = low + std::ldexp(static_cast<double>(n), -static_cast<int>(j));
  double probe = x < low + kProbeThreshold ? low : std::ceil(x);
  if (probe >= n) probe = n - 1;
  return static_cast<uint16_t>(probe);
}

// Halving search by key, then subkey. The rows are not searched in stored order: the row at
// position probe names, in its order link, the row that comes there in key order. Low moves up
// only past smaller keys; after a larger one it stays and the next, smaller step is tried. The
// search gives up after at most n + 2 probes.
StatusCode KeyTableResource4410::FindRow(uint16_t key, uint8_t subKey, uint16_t* index) const {
  uint16_t n = GetRowCount();
  if (n == 0) return kStatusResNoKeyRow;
  uint16_t low = 0;
  uint32_t step = 0;
  int found = 0, last = 0;
  uint16_t r = 0;
  KeyTableRow row;
  while (!found && !last) {
    // Capped because a step number of 65536 would be cast to 0 and jump by the full row count.
    uint16_t probe = ProbeIndex(low, static_cast<uint16_t>(step + 1 > 0xFFFF ? 0xFFFF : step + 1), n);
    if (step > n) last = 1;
    StatusCode s = GetRowAt(probe, row);
    if (s != kStatusOk) return s;
    r = row.OrderLink();
    s = GetRowAt(r, row);
    if (s != kStatusOk) return s;
    if (row.Key() < key) {
      low = probe;
    } else if (row.Key() == key) {
      if (row.SubKey() < subKey) low = probe;
      else if (row.SubKey() == subKey) found = 1;
    }
    ++step;
  }
  if (!found) return kStatusResNoKeyRow;
  *index = r;
  return kStatusOk;
}

StatusCode KeyTableResource4410::FindRow(uint16_t key, uint8_t subKey, KeyTableRow& row) const {
  uint16_t index = 0;
  StatusCode s = FindRow(key, subKey, &index);
  if (s != kStatusOk) return s;
  return GetRowAt(index, row);
}

// Collects the keys of rows whose first name is n and whose second or third name is m; a null v
// leaves Word7 unchecked. The result tells whether at least one key was added, not how many. Each
// key is a heap copy, freed here if the list refuses it.
int KeyTableResource4410::Collect(const NameKey& n, const NameKey& m, const uint16_t* v,
                                  ItemArray& list) const {
  KeyTableRow key(n);
  KeyTableRow row;
  uint16_t at = 0;
  if (!parser_.Find(key, row, &at)) return 0;
  int appended = 0;
  auto take = [&](uint16_t i) -> bool {
    if (GetRowAt(i, row) != kStatusOk || !(row.FirstName() == n)) return false;
    if (row.MatchesOther(m) && (!v || row.Word7() == *v)) {
      uint16_t* k = static_cast<uint16_t*>(MemAlloc(sizeof(uint16_t)));
      if (k) {
        *k = row.Key();
        if (list.Add(k) == kStatusOk) appended = 1;
        else MemFree(k);
      }
    }
    return true;
  };
  // Find may land anywhere in a run of equal first names, so the run is walked both ways. If it
  // covers rows 4 to 7 and Find gives 5, the visits are 5, 4, 3, then 6, 7, 8, with 3 and 8 ending
  // the walks. The index is signed so that it can pass below 0.
  for (int i = at; i >= 0; --i)
    if (!take(static_cast<uint16_t>(i))) break;
  for (uint32_t i = at + 1u; i < GetRowCount(); ++i)
    if (!take(static_cast<uint16_t>(i))) break;
  return appended;
}

int KeyTableResource4410::CollectKeys(const NameKey& n, const NameKey& m, ItemArray& list) const {
  return Collect(n, m, nullptr, list);
}

int KeyTableResource4410::CollectKeys(const NameKey& n, const NameKey& m, uint16_t v,
                                      ItemArray& list) const {
  return Collect(n, m, &v, list);
}
