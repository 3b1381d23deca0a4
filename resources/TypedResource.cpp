/*
 * Gives typed access to the bytes of one item of a set. Opening goes through Acquire, which locks
 * the item, and the subclass then points its parser or fields at the bytes; closing detaches and
 * unlocks. Tables and records hand out their entries by position or by key. On top of these, a
 * title is turned into a list number, a key into a list row, and that row into a text in one of
 * several string tables. The list number, added to fixed bases, gives the types to read next.
 */
#include "resources/TypedResource.h"

#include <cstring>
#include <ctime>

#include "resources/FormDefinition.h"
#include "resources/ResourceSet.h"
#include "resources/ResourceStatus.h"

namespace {
constexpr StatusCode kStatusRowTooLong = 116;
}

TypedResource::TypedResource(FormDefinition* form, uint16_t type) : form_(form), type_(type) {}

ResourceSet* TypedResource::Source() const {
  if (form_) return form_;
  return set_;
}

// Drops the pointer without unlocking. The setters that call this belong on a closed handle: on an
// open one the lock would stay, as Release would find no item to unlock.
void TypedResource::Forget() {
  item_ = nullptr;
  stamp_ = 0;
}

void TypedResource::AttachForm(FormDefinition* form) {
  form_ = form;
  set_ = nullptr;
  Forget();
}

void TypedResource::AttachSet(ResourceSet* set) {
  set_ = set;
  // Source prefers the form, so one left here would hide the new set.
  form_ = nullptr;
  Forget();
}

void TypedResource::SetType(uint16_t type) {
  type_ = type;
  Forget();
}

// The separate flag makes index 0 a real choice: without an anchor, no index reads occurrence 0
// and index 0 reads occurrence 1.
void TypedResource::SetIndex(uint16_t index) {
  index_ = index;
  hasIndex_ = 1;
  Forget();
}

// An anchor counts only together with an index; with the anchor type alone, Acquire does a plain
// lookup by type.
void TypedResource::SetAnchorType(uint16_t type) {
  anchorType_ = type;
  hasAnchor_ = 1;
  Forget();
}

const uint8_t* TypedResource::GetData() const {
  return item_ ? static_cast<const uint8_t*>(item_->Data()) : nullptr;
}

uint32_t TypedResource::GetDataSize() const { return item_ ? item_->DataSize() : 0; }

// Looks the item up when none is held or the cache has changed, and otherwise just locks the held
// one again. open_ is a flag and not a count, so each successful call needs its own Release before
// the next. Without a form or set the answer is 202.
StatusCode TypedResource::Acquire() {
  ResourceSet* set = Source();
  StatusCode s = kStatusOk;
  if (!set) {
    item_ = nullptr;
  } else if (!item_ || set->ChangedSince(stamp_)) {
    if (hasIndex_ && hasAnchor_) {
      s = set->AcquireInSameSource(&item_, type_, anchorType_, index_);
    } else if (hasIndex_) {
      item_ = set->AcquireItem(type_, index_);
    } else {
      item_ = set->AcquireItem(type_);
    }
    // ChangedSince compares with >=, so a change in the same second counts as newer: with stamp
    // 1000, a change at 1000 forces a new lookup and one at 999 does not.
    if (s == kStatusOk && item_) stamp_ = static_cast<int32_t>(std::time(nullptr));
  } else if (!item_->Lock()) {
    // The failed Lock is still paired with an Unlock, and dropping the item makes the next Acquire
    // look it up afresh.
    item_->Unlock();
    item_ = nullptr;
  }
  if (!item_) {
    stamp_ = 0;
    return kStatusResMissing;
  }
  open_ = 1;
  return s;
}

// Keeps item_ for the next Acquire. Clearing open_ makes a second call harmless, since it then
// unlocks nothing.
StatusCode TypedResource::Release() {
  ResourceSet* set = Source();
  if (item_ && open_) {
    if (set) set->ReleaseItem(item_);
    else item_->Unlock();
  }
  open_ = 0;
  return kStatusOk;
}

StatusCode TypedResource::Open() {
  StatusCode s = Acquire();
  if (s != kStatusOk) return s;
  if (!GetData()) {
    // Unlocks here because a caller that gets a failure does not call Close.
    Release();
    return kStatusResNoData;
  }
  return s;
}

StatusCode TypedResource::Close() { return Release(); }

StatusCode RecordResource::Open() {
  StatusCode s = TypedResource::Open();
  if (s == kStatusOk) parser_.Attach(GetData(), GetDataSize());
  return s;
}

StatusCode RecordResource::Close() {
  parser_.Attach(nullptr, 0);
  return Release();
}

StatusCode TableResource::Open() {
  StatusCode s = TypedResource::Open();
  if (s == kStatusOk) parser_.Attach(GetData(), GetDataSize());
  return s;
}

StatusCode TableResource::Close() {
  // Detach before unlocking: once unlocked, the item may be discarded and the parser would point
  // at bytes that are gone.
  parser_.Attach(nullptr, 0);
  return Release();
}

// Status 0 does not prove that the row exists; a caller that must tell a missing row from an empty
// one compares with GetRowCount or uses GetRowAt.
StatusCode TableResource::GetRow(uint16_t index, RecordField& row) const {
  if (index < GetRowCount()) return GetRowAt(index, row);
  row.Empty();
  return kStatusOk;
}

StatusCode StringTableResource::GetStringToBuffer(uint16_t row, char* buffer, uint16_t capacity) {
  CountedTextField text;
  StatusCode s = GetRow(row, text);
  if (s != kStatusOk) {
    if (capacity) buffer[0] = 0;
    return s;
  }
  // The terminator counts too: with capacity 255, as GetString passes, 254 characters fit and 255
  // give 116.
  if (capacity < static_cast<uint32_t>(text.Length()) + 1) {
    if (capacity) buffer[0] = 0;
    return kStatusRowTooLong;
  }
  text.CopyTo(buffer);
  return s;
}

StatusCode StringTableResource::GetString(uint16_t row, TextString& out) {
  char buffer[256];
  StatusCode s = GetStringToBuffer(row, buffer, 255);
  if (s != kStatusOk) {
    out.AssignText("");
    return s;
  }
  return out.AssignText(buffer);
}

// On failure out keeps its former value.
StatusCode StringTableResource::GetNameRow(uint16_t row, NameKey& out) {
  TextString text;
  StatusCode s = GetString(row, text);
  if (s == kStatusOk) out = NameKey(text);
  return s;
}

int StringTableResource::NextString(TextString& out) {
  CountedTextField text;
  if (!parser_.Next(text)) return 0;
  // CopyTo takes no capacity, so this check is what keeps the text and its terminator within the
  // 256 bytes.
  if (text.Length() > 255) return 0;
  char buffer[256];
  text.CopyTo(buffer);
  out.AssignText(buffer);
  return 1;
}

StatusCode NamePairResource::Open() {
  StatusCode s = TypedResource::Open();
  if (s != kStatusOk) return s;
  if (!names_.ParseWithin(GetData(), GetData() + GetDataSize())) {
    Release();
    return kStatusResCorrupt;
  }
  return s;
}

StatusCode NamePairResource::GetNames(NameKey& first, NameKey& second) const {
  first = names_.First();
  second = names_.Second();
  return kStatusOk;
}

StatusCode NamePairTextResource::Open() {
  StatusCode s = TypedResource::Open();
  if (s != kStatusOk) return s;
  if (!field_.ParseWithin(GetData(), GetData() + GetDataSize())) {
    Release();
    return kStatusResCorrupt;
  }
  return s;
}

StatusCode NamePairTextResource::GetNames(NameKey& first, NameKey& second) const {
  first = field_.Names().First();
  second = field_.Names().Second();
  return kStatusOk;
}

// ---- SplitStringTable ------------------------------------------------------

StatusCode SplitStringTable::Open() {
  StatusCode s = TypedResource::Open();
  if (s != kStatusOk) return s;
  const uint8_t* p = GetData();
  // The title's length varies, so the base type can be located only after the title is parsed.
  // Each part is checked against the end before it is read.
  const uint8_t* end = p + GetDataSize();
  if (end - p < 2 || resbytes::U16(p) != kVersion) {
    Release();
    return (end - p < 2) ? StatusCode(kStatusResCorrupt) : StatusCode(kStatusResWrongType);
  }
  p += 2;
  if (!title_.ParseWithin(p, end)) {
    Release();
    return kStatusResCorrupt;
  }
  p += title_.Size();
  if (end - p < 2) {
    Release();
    return kStatusResCorrupt;
  }
  baseType_ = resbytes::U16(p);
  p += 2;
  entries_.Attach(p, static_cast<uint32_t>(end - p));
  return s;
}

StatusCode SplitStringTable::Close() {
  entries_.Attach(nullptr, 0);
  title_.Attach(nullptr);
  return Release();
}

// An exact byte comparison, so case matters. Lengths are compared first, which keeps memcmp within
// both texts.
int SplitStringTable::TitleEquals(const TextString& title) const {
  return title_.Length() == title.Length() &&
         std::memcmp(title_.Text() ? title_.Text() : "", title.Text(), title.Length()) == 0;
}

// On success the new text is left to the list; if copying or adding fails, it is deleted here.
StatusCode SplitStringTable::AddTitleTo(LinkedList& list) const {
  StatusCode s = kStatusOk;
  TextString* text = new TextString();
  if (!text) return kStatusNoMemory;
  s = title_.ToString(*text);
  if (s == kStatusOk) s = list.Add(text);
  if (s != kStatusOk) delete text;
  return s;
}

// Entries hold last row numbers, so the first entry not below row names the table. With entries 99
// and 199, row 99 is row 99 of table baseType_, and row 100 is row 0 of table baseType_ + 1.
StatusCode SplitStringTable::GetRowText(ResourceSet* set, uint16_t row, TextString& out) const {
  uint16_t previous = 0;
  U16ValueField entry;
  for (uint16_t k = 0; k < entries_.Count(); ++k) {
    StatusCode s = entries_.EntryAt(k, entry);
    if (s != kStatusOk) return s;
    if (entry.Value() >= row) {
      StringTableResource table(set, static_cast<uint16_t>(baseType_ + k));
      s = table.Open();
      if (s != kStatusOk) return s;
      // Turns the list row into a row of this table by taking off the rows up to and including the
      // previous table's last: 150 - 99 - 1 = 50.
      uint16_t local = previous == 0 ? row : static_cast<uint16_t>(row - previous - 1);
      s = table.GetString(local, out);
      table.Close();
      return s;
    }
    previous = entry.Value();
  }
  return kStatusResNoText;
}

// ---- KeyedTextLookup -------------------------------------------------------

KeyedTextLookup::KeyedTextLookup(ResourceSet* set) : lookupSet_(set) {
  text_.AssignText(kDefaultTitle);
}

KeyedTextLookup::KeyedTextLookup(ResourceSet* set, const TextString& title) : lookupSet_(set) {
  text_ = title;
}

KeyedTextLookup::~KeyedTextLookup() { DropList(); }

void KeyedTextLookup::DropList() {
  if (list_) {
    // The list must be closed before it is deleted, or its item would stay locked in the set.
    if (list_->IsOpen()) list_->Close();
    delete list_;
    list_ = nullptr;
  }
}

void KeyedTextLookup::SetText(const TextString& title) {
  text_ = title;
  DropList();
  // A new title makes the remembered number useless; clearing found_ forces a new search.
  found_ = 0;
  listNumber_ = 0;
}

// Tries the lists in the row order of type 5800 and takes the first whose title matches. On
// success list_ stays open for the caller, and DropList ends its use.
StatusCode KeyedTextLookup::FindList() {
  DropList();
  // An earlier search already gave the number, so the list is opened directly, without reading
  // 5800 or comparing titles.
  if (found_) {
    list_ = new SplitStringTable(lookupSet_, static_cast<uint16_t>(5500 + listNumber_));
    if (!list_) return kStatusNoMemory;
    return list_->Open();
  }
  StringTableResource lists(lookupSet_, 5800);
  StatusCode s = lists.Open();
  if (s != kStatusOk) return s;
  listNumber_ = 0;
  // Stays 202 if the rows run out without a match or another failure.
  StatusCode failure = kStatusResMissing;
  TextString row;
  for (uint16_t i = 0; i < lists.GetRowCount(); ++i) {
    s = lists.GetString(i, row);
    if (s != kStatusOk) {
      failure = s;
      break;
    }
    uint16_t number = row.ToUShort();
    SplitStringTable* list = new SplitStringTable(lookupSet_, static_cast<uint16_t>(5500 + number));
    if (!list) {
      failure = kStatusNoMemory;
      break;
    }
    s = list->Open();
    if (s == kStatusOk && list->TitleEquals(text_)) {
      list_ = list;
      listNumber_ = number;
      found_ = 1;
      lists.Close();
      return kStatusOk;
    }
    if (s == kStatusOk) list->Close();
    delete list;
    // A list that is named but absent (202) is passed over; any other failure ends the search.
    if (s != kStatusOk && s != kStatusResMissing) {
      failure = s;
      break;
    }
  }
  lists.Close();
  return failure;
}

// Lists and texts come from lookupSet_, the keyed record from the set passed in. For list 3, key
// is looked up in type 5753 of set, and the value found is a row of list 5503. The list is dropped
// afterwards but its number is kept for the next call.
StatusCode KeyedTextLookup::GetText(ResourceSet* set, uint16_t key, TextString& out) {
  StatusCode s = FindList();
  if (s != kStatusOk) return s;
  KeyedRecordResource rows(set, static_cast<uint16_t>(5750 + listNumber_));
  s = rows.Open();
  if (s == kStatusOk) {
    U16ValueField value;
    s = rows.FindByKey(key, value);
    if (s == kStatusOk) s = list_->GetRowText(lookupSet_, value.Value(), out);
    rows.Close();
  }
  DropList();
  return s;
}

// Absent lists are skipped. After any other failure, the titles already added remain in the list.
StatusCode KeyedTextLookup::CollectTitles(LinkedList& list) {
  StringTableResource lists(lookupSet_, 5800);
  StatusCode s = lists.Open();
  if (s != kStatusOk) return s;
  TextString row;
  for (uint16_t i = 0; i < lists.GetRowCount() && s == kStatusOk; ++i) {
    s = lists.GetString(i, row);
    if (s != kStatusOk) break;
    SplitStringTable table(lookupSet_, static_cast<uint16_t>(5500 + row.ToUShort()));
    s = table.Open();
    if (s == kStatusResMissing) {
      s = kStatusOk;
      continue;
    }
    if (s != kStatusOk) break;
    s = table.AddTitleTo(list);
    table.Close();
  }
  lists.Close();
  return s;
}

// ---- keyed tables ----------------------------------------------------------

StatusCode KeyedTableResource::FindByKey(uint16_t key, RecordField& value) const {
  KeyedRow row(&value);
  StatusCode s = kStatusOk;
  int32_t n = GetRowCount();
  if (IsIndexed()) {
    // Signed 32-bit bounds let hi reach -1, for an empty table or a key below the first, which
    // ends the loop; an unsigned hi would wrap.
    int32_t lo = 0, hi = n - 1;
    while (hi >= lo) {
      int32_t mid = (lo + hi) / 2;
      s = GetRowAt(static_cast<uint16_t>(mid), row);
      if (s != kStatusOk) return s;
      if (row.Key() == key) return kStatusOk;
      if (row.Key() < key) lo = mid + 1;
      else hi = mid - 1;
    }
    return kStatusResNoText;
  }
  for (int32_t i = 0; i < n; ++i) {
    s = GetRowAt(static_cast<uint16_t>(i), row);
    if (s != kStatusOk) return s;
    if (row.Key() == key) return kStatusOk;
    // Keys ascend, so a larger one ends the scan: among 10, 20, 30, key 25 stops at 30.
    if (key < row.Key()) break;
  }
  return kStatusResNoText;
}

// A binary search that relies on ascending keys. Among 10, 20, 30, key 25 probes 20, then 30,
// after which hi falls below lo and the answer is 200.
StatusCode KeyedRecordResource::FindByKey(uint16_t key, RecordField& value) const {
  KeyedEntry entry(&value);
  int32_t lo = 0, hi = static_cast<int32_t>(GetFieldCount()) - 1;
  while (hi >= lo) {
    int32_t mid = (lo + hi) / 2;
    StatusCode s = GetField(static_cast<uint16_t>(mid), entry);
    if (s != kStatusOk) return s;
    if (entry.Key() == key) {
      // Probing needs only the key, so the value is parsed just for the entry that matches.
      entry.ParseValue();
      return kStatusOk;
    }
    if (entry.Key() < key) lo = mid + 1;
    else hi = mid - 1;
  }
  return kStatusResNoText;
}
