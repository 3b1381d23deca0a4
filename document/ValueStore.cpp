/*
 * Holds a form's values in one flat vector, slots_, ordered by field and then row; base_[f] is a
 * field's first slot and base_[f + 1] its end. Build lays the slots out from the directory and has
 * to run before values are stored. Get finds a slot, letting Grow add rows where allowed, and
 * Store and StoreUnits pass it to Apply, which settles state, link and value by origin and then
 * tells the listener. calculated_ keeps the engine's numbers while user overrides cover them.
 */
#include "document/ValueStore.h"

#include <cstring>

#include "document/DocumentBytes.h"
#include "document/DocumentStatus.h"

namespace {

constexpr uint16_t kVariableStartRows = 10;
constexpr uint16_t kVariableMaxRows = 999;
constexpr uint16_t kMaxStoredText = 1024;

bool IsTextStorage(uint8_t code, uint8_t kind) {
  Storage s = FindValueType(code, kind)->storage;
  return s == Storage::Text || s == Storage::Masked;
}

bool HasValue(uint8_t code, uint8_t kind) { return FindValueType(code, kind)->storage != Storage::None; }

}  // namespace

// The caller owns the record and deletes it. An empty field gives an empty record, and a SetText
// error other than kStatusNoMemory still gives a record, so null means that memory ran out.
ValueRecord* FieldObject::Snapshot(StatusCode* status) const {
  ValueRecord* r = ValueRecord::MakeEmpty(code, subKind);
  if (!r) {
    if (status) *status = kStatusNoMemory;
    return nullptr;
  }
  if (!empty) {
    if (IsTextStorage(code, subKind)) {
      StatusCode st = r->SetText(text.Text());
      if (st == kStatusNoMemory) {
        delete r;
        if (status) *status = st;
        return nullptr;
      }
    } else {
      r->SetUnits(units);
    }
  }
  return r;
}

StatusCode FieldObject::FormatText(TextString& out, uint16_t display) const {
  StatusCode st = kStatusOk;
  ValueRecord* r = Snapshot(&st);
  if (!r) return st;
  st = r->ToText(out, display, 0);
  delete r;
  return st;
}

// Keeps a pointer to the directory, which therefore has to outlive the store or the next Build.
// With a single field 1 and a variable column 2, base_ becomes 0, 0, 1, 11: field 1 owns slot 0
// and field 2 owns slots 1 to 10.
StatusCode ValueStore::Build(const FormShape& directory) {
  directory_ = &directory;
  slots_.clear();
  calculated_.clear();
  uint16_t n = directory.FieldCount();
  base_.assign(static_cast<size_t>(n) + 2, 0);
  uint16_t serial = 1;
  for (uint16_t f = 1; f <= n; ++f) {
    base_[f] = static_cast<uint32_t>(slots_.size());
    const FieldEntry* e = directory.Entry(f);
    // Ends the build early. Fields before this one stay reachable; this one and those after it get
    // a range whose start is not below its end, which IndexOf answers with -1.
    if (!e) {
      base_[f + 1] = base_[f];
      return kStatusNoFieldEntry;
    }
    // base_[f] is already set, so a skipped field gets an empty range and the numbering of the
    // others holds.
    if (e->part2 || !HasValue(e->code, e->subKind)) continue;
    uint16_t rows = directory.RepeatCount(f);
    bool repeats = e->group != kNoGroup;
    if (rows == 0) rows = 1;
    if (rows == kVariableRows) rows = kVariableStartRows;
    for (uint16_t r = 1; r <= rows; ++r) {
      FieldObject o;
      o.field = f;
      // Sub 0 marks a field outside any group. A group column starts at 1 even when it has a
      // single row, and IndexOf tells the two apart by the first slot's sub.
      o.sub = repeats ? r : 0;
      o.code = e->code;
      o.subKind = e->subKind;
      o.textual = IsTextStorage(e->code, e->subKind) ? 1 : 0;
      o.serial = serial++;
      slots_.push_back(o);
    }
  }
  base_[n + 1] = static_cast<uint32_t>(slots_.size());
  for (uint16_t f = 1; f <= n; ++f) {
    if (base_[f] > base_[f + 1]) base_[f + 1] = base_[f];
  }
  nextSerial_ = serial;
  return kStatusOk;
}

// Rows count from 1. For a column in slots 1 to 10, row 3 is slot 1 + 3 - 1 = 3, and row 11
// reaches the end and gives -1. A single field answers only to row 0, a column never does.
int32_t ValueStore::IndexOf(uint16_t f, uint16_t s) const {
  if (f == 0 || f + 1u >= base_.size()) return -1;
  uint32_t first = base_[f], end = base_[f + 1];
  if (first >= end) return -1;
  if (slots_[first].sub == 0) return s == 0 ? static_cast<int32_t>(first) : -1;
  if (s == 0 || first + s - 1 >= end) return -1;
  return static_cast<int32_t>(first + s - 1);
}

const FieldObject* ValueStore::Find(uint16_t f, uint16_t s) const {
  int32_t i = IndexOf(f, s);
  return i < 0 ? nullptr : &slots_[static_cast<size_t>(i)];
}

// kStatusOk does not promise that the row now exists: single fields, fixed groups and rows above
// 999 also end with it and no change. Get looks the slot up again to find out.
StatusCode ValueStore::Grow(uint16_t f, uint16_t s) {
  const FieldEntry* e = directory_ ? directory_->Entry(f) : nullptr;
  if (!e || e->group == kNoGroup) return kStatusOk;
  const RepeatGroup* g = directory_->Group(e->group);
  if (!g || g->rows != kVariableRows || s > kVariableMaxRows) return kStatusOk;
  // Inserting can move slots_ and leave pointers from Get and Find dangling, so growth is refused
  // while locks_ is above 0.
  if (locks_ > 0) return kStatusStoreRefused;
  // Each column that has slots grows to the same row, which keeps the rows of the group complete.
  for (uint16_t c : g->columns) {
    if (c == 0 || c + 1u >= base_.size()) continue;
    uint32_t have = base_[c + 1] - base_[c];
    if (have == 0 || have >= s) continue;
    const FieldEntry* ce = directory_->Entry(c);
    std::vector<FieldObject> add;
    for (uint32_t r = have + 1; r <= s; ++r) {
      FieldObject o;
      o.field = c;
      o.sub = static_cast<uint16_t>(r);
      o.code = ce->code;
      o.subKind = ce->subKind;
      o.textual = IsTextStorage(ce->code, ce->subKind) ? 1 : 0;
      o.serial = nextSerial_++;
      add.push_back(o);
    }
    slots_.insert(slots_.begin() + base_[c + 1], add.begin(), add.end());
    // Every later field starts further on by the number added. Growing a column from 10 to 12 rows
    // raises base_[c + 1] and all after it by 2, while base_[c] stays.
    for (size_t k = c + 1u; k < base_.size(); ++k) base_[k] += static_cast<uint32_t>(add.size());
  }
  return kStatusOk;
}

// The pointer holds only until slots_ next grows or is rebuilt. Null with an untouched status
// means there is no such field or row.
FieldObject* ValueStore::Get(uint16_t f, uint16_t s, bool create, StatusCode* status) {
  int32_t i = IndexOf(f, s);
  if (i < 0 && create) {
    StatusCode st = Grow(f, s);
    if (st) {
      if (status) *status = st;
      return nullptr;
    }
    i = IndexOf(f, s);
  }
  return i < 0 ? nullptr : &slots_[static_cast<size_t>(i)];
}

bool ValueStore::EngineField(uint16_t f) const {
  const FieldEntry* e = directory_ ? directory_->Entry(f) : nullptr;
  return e && (e->flags & kEntryEngineField);
}

// New state and link are worked out in locals and written at the end, so a refused store leaves
// the slot as it was. The override and lock bits outlast each origin.
StatusCode ValueStore::Apply(FieldObject& slot, const ValueRecord* value, int64_t units, bool blank,
                             StoreOrigin origin) {
  const uint16_t keep = slot.state & (kStateOverrideOn | kStateLocked);
  uint16_t state = slot.state;
  uint16_t link = slot.link;
  bool isText = slot.textual != 0;
  switch (origin) {
    case StoreOrigin::User:
      if (EngineField(slot.field)) {
        // An engine field takes a user value only once SetOverrideSwitch has turned the override
        // on. Later stores find kStateEntered set and skip the keep: with 100 calculated, then 120
        // and 130 typed, 100 stays kept.
        if (!(slot.state & kStateOverrideOn)) return kStatusStoreRefused;
        // The first user store of an override keeps the calculated value.
        if (!isText && !(slot.state & kStateEntered)) Keep(slot.field, slot.sub, slot.units, slot.empty);
      }
      // A blank typed by the user still gets kStateEntered, so on an overridden field it holds
      // against the engine like a number does.
      state = keep | kStateEntered | (blank ? 0 : kStateSet);
      link = 0;
      break;
    case StoreOrigin::Engine:
      // A locked slot ignores the engine but answers kStatusOk. Under an entered override a new
      // number goes to calculated_ only; the slot stays unchanged and the listener is not told.
      if (slot.state & kStateLocked) return kStatusOk;
      if ((slot.state & kStateOverrideOn) && (slot.state & kStateEntered)) {
        if (!isText) Keep(slot.field, slot.sub, units, blank);
        return kStatusOk;
      }
      state = keep | (blank ? 0 : (kStateSet | kStateCalculated));
      break;
    case StoreOrigin::Transfer:
      state = keep | (blank ? 0 : (kStateSet | kStateTransferred));
      // The imported and carried marks exclude each other, so each origin removes the other's bit
      // and leaves the remaining link bits alone.
      link = blank ? 0 : static_cast<uint16_t>((link & ~kLinkCarried) | kLinkImported);
      break;
    case StoreOrigin::Carry:
      state = keep | (blank ? 0 : (kStateSet | kStateTransferred));
      link = blank ? 0 : static_cast<uint16_t>((link & ~kLinkImported) | kLinkCarried);
      break;
    case StoreOrigin::Detail:
      state = keep | (blank ? 0 : (kStateSet | kStateDetail));
      break;
    case StoreOrigin::Clear:
      state = keep;
      blank = true;
      link = 0;
      break;
    case StoreOrigin::Load:
      break;
  }
  bool sameValue;
  if (blank) {
    sameValue = slot.empty;
  } else if (isText) {
    const char* t = value ? value->Text().Text() : "";
    sameValue = !slot.empty && std::strcmp(slot.text.Text(), t) == 0;
  } else {
    sameValue = !slot.empty && slot.units == units;
  }
  // A change of state or link alone still counts as a change; only when all three match is the
  // listener spared.
  if (sameValue && state == slot.state && link == slot.link) return kStatusOk;
  if (blank) {
    slot.empty = true;
    slot.units = 0;
    if (slot.text.Length()) slot.text.Clear();
  } else if (isText) {
    StatusCode st = slot.text.AssignText(value ? value->Text().Text() : "");
    if (st == kStatusNoMemory) return st;
    slot.empty = false;
    slot.units = 0;
  } else {
    slot.units = units;
    slot.empty = false;
  }
  slot.state = state;
  slot.link = link;
  // Comes after the slot is fully written, so a listener that reads the field sees the new value.
  // Loading stays silent.
  if (origin != StoreOrigin::Load && listener_) listener_->OnValueStored(owner_, slot.field, slot.sub, origin);
  return kStatusOk;
}

StatusCode ValueStore::Store(uint16_t f, uint16_t s, const ValueRecord* value, StoreOrigin origin) {
  StatusCode st = kStatusOk;
  FieldObject* slot = Get(f, s, true, &st);
  if (!slot) return st ? st : StatusCode{kStatusNoFieldEntry};
  bool blank = !value || value->IsEmpty();
  return Apply(*slot, value, value ? value->Units() : 0, blank, origin);
}

StatusCode ValueStore::StoreUnits(uint16_t f, uint16_t s, int64_t units, bool blank, StoreOrigin origin) {
  StatusCode st = kStatusOk;
  FieldObject* slot = Get(f, s, true, &st);
  if (!slot) return st ? st : StatusCode{kStatusNoFieldEntry};
  // Text fields are refused here even for a blank; they are stored through Store.
  if (slot->textual) return kStatusStoreRefused;
  return Apply(*slot, nullptr, units, blank, origin);
}

// A text field answers kStatusOk with its state, but its content is not passed on: blank and units
// keep the defaults of EngineValue.
StatusCode ValueStore::ReadValue(uint16_t f, uint16_t s, EngineValue& out) const {
  const FieldObject* o = Find(f, s);
  out = EngineValue();
  if (!o) return kStatusNoFieldEntry;
  out.state = o->state;
  if (!o->empty && !o->textual) {
    out.blank = false;
    out.units = o->units;
  }
  return kStatusOk;
}

uint16_t ValueStore::GetValueState(uint16_t f, uint16_t s) const {
  const FieldObject* o = Find(f, s);
  return o ? o->state : 0;
}

StatusCode ValueStore::SetAttributes(uint16_t f, uint16_t s, uint8_t set, uint8_t clear) {
  StatusCode st = kStatusOk;
  FieldObject* o = Get(f, s, true, &st);
  if (!o) return st ? st : StatusCode{kStatusNoFieldEntry};
  // Clearing comes before setting, so a bit named in both ends up set.
  o->attributes = static_cast<uint8_t>((o->attributes & ~clear) | set);
  return kStatusOk;
}

StatusCode ValueStore::MarkField(uint16_t f, uint16_t s, bool on) {
  return on ? SetAttributes(f, s, kAttrNoted, 0) : SetAttributes(f, s, 0, kAttrNoted);
}

StatusCode ValueStore::SetOverrideSwitch(uint16_t f, uint16_t s, bool on) {
  StatusCode st = kStatusOk;
  FieldObject* o = Get(f, s, true, &st);
  if (!o) return st ? st : StatusCode{kStatusNoFieldEntry};
  if (on) {
    o->state |= kStateOverrideOn;
  } else {
    // kStateEntered goes too; the value stays for now, but the next engine store again reaches the
    // slot.
    o->state &= static_cast<uint16_t>(~(kStateOverrideOn | kStateEntered));
  }
  return kStatusOk;
}

ValueStore::CalculatedKeep* ValueStore::FindKeep(uint16_t f, uint16_t s) {
  for (CalculatedKeep& k : calculated_)
    if (k.field == f && k.sub == s) return &k;
  return nullptr;
}

const ValueStore::CalculatedKeep* ValueStore::FindKeep(uint16_t f, uint16_t s) const {
  for (const CalculatedKeep& k : calculated_)
    if (k.field == f && k.sub == s) return &k;
  return nullptr;
}

// Holds at most one entry per field and row, which FindKeep and DropKeep rely on by stopping at
// the first match.
void ValueStore::Keep(uint16_t f, uint16_t s, int64_t units, bool blank) {
  if (CalculatedKeep* k = FindKeep(f, s)) {
    k->units = units;
    k->blank = blank;
    return;
  }
  calculated_.push_back({f, s, blank, blank ? 0 : units});
}

void ValueStore::DropKeep(uint16_t f, uint16_t s) {
  for (size_t i = 0; i < calculated_.size(); ++i) {
    if (calculated_[i].field == f && calculated_[i].sub == s) {
      calculated_.erase(calculated_.begin() + static_cast<long>(i));
      return;
    }
  }
}

uint16_t ValueStore::UserStoreHint(uint16_t f, uint16_t s) const {
  if (!EngineField(f)) return 0;
  return (GetValueState(f, s) & kStateOverrideOn) ? 0 : kHintCalculatedField;
}

// All three bits are needed, so a blank entered by the user is not an override, and GetCalculated
// answers false for it.
bool ValueStore::IsOverride(uint16_t f, uint16_t s) const {
  const uint16_t bits = kStateSet | kStateEntered | kStateOverrideOn;
  const FieldObject* o = Find(f, s);
  return o && EngineField(f) && (o->state & bits) == bits;
}

bool ValueStore::GetCalculated(uint16_t f, uint16_t s, EngineValue& out) const {
  out = EngineValue();
  const CalculatedKeep* k = FindKeep(f, s);
  if (!k || !IsOverride(f, s)) return false;
  out.blank = k->blank;
  out.units = k->units;
  out.state = k->blank ? 0 : (kStateSet | kStateCalculated);
  return true;
}

// Puts the kept number back only if one exists and the user had entered something: with 100 kept
// under a typed 120, the slot becomes 100, marked set and calculated. Otherwise the value stays
// and just the override and entered bits go.
StatusCode ValueStore::RestoreCalculated(uint16_t f, uint16_t s) {
  StatusCode st = kStatusOk;
  FieldObject* o = Get(f, s, true, &st);
  if (!o) return st ? st : StatusCode{kStatusNoFieldEntry};
  const CalculatedKeep* k = FindKeep(f, s);
  const uint16_t keep = o->state & static_cast<uint16_t>(~(kStateOverrideOn | kStateEntered));
  if (k && (o->state & kStateEntered)) {
    o->empty = k->blank;
    o->units = k->blank ? 0 : k->units;
    o->state = static_cast<uint16_t>((keep & kStateLocked) | (k->blank ? 0 : (kStateSet | kStateCalculated)));
  } else {
    o->state = keep;
  }
  // k points into calculated_, so the entry may be dropped only after its values were copied.
  DropKeep(f, s);
  if (listener_) listener_->OnValueStored(owner_, f, s, StoreOrigin::Clear);
  return kStatusOk;
}

// Takes the highest set row over all columns and ignores gaps: one column filled in row 2 and
// another in row 5 give 5.
uint16_t ValueStore::LastFilledRow(uint16_t group) const {
  if (!directory_) return 0;
  const RepeatGroup* g = directory_->Group(group);
  if (!g) return 0;
  uint16_t last = 0;
  for (uint16_t c : g->columns) {
    if (c == 0 || c + 1u >= base_.size()) continue;
    for (uint32_t i = base_[c]; i < base_[c + 1]; ++i) {
      if (slots_[i].IsSet() && slots_[i].sub > last) last = slots_[i].sub;
    }
  }
  return last;
}

uint16_t ValueStore::CountSet() const {
  uint16_t n = 0;
  for (const FieldObject& o : slots_) n = static_cast<uint16_t>(n + (o.IsSet() ? 1 : 0));
  return n;
}

void ValueStore::Write(ByteWriter& out) const {
  uint16_t n = 0;
  for (const FieldObject& o : slots_) {
    // The test has to match the one in the loop below, or the count would not fit the records. An
    // empty slot is still written when it carries state, attributes or a link.
    if (!o.empty || o.state || o.attributes || o.link) ++n;
  }
  out.U16(n);
  for (const FieldObject& o : slots_) {
    if (o.empty && !o.state && !o.attributes && !o.link) continue;
    out.U16(o.field);
    out.U16(o.sub);
    out.U8(o.code);
    out.U8(o.attributes);
    out.U16(o.state);
    out.U16(o.link);
    out.U8(o.empty ? 1 : 0);
    if (o.textual) {
      uint16_t len = o.text.Length();
      // Read refuses longer texts as corrupt, so they are cut to 1024 here.
      if (len > kMaxStoredText) len = kMaxStoredText;
      out.U16(len);
      out.Bytes(o.text.Text(), len);
    } else {
      out.I64(o.units);
    }
  }
}

// Needs Build first, since without a directory each record is skipped. Slots without a record keep
// what they held, and an error midway leaves the records before it in place.
StatusCode ValueStore::Read(ByteReader& in) {
  uint16_t n = in.U16();
  if (in.Failed()) return kStatusDocCorrupt;
  for (uint16_t i = 0; i < n; ++i) {
    uint16_t f = in.U16();
    uint16_t s = in.U16();
    uint8_t code = in.U8();
    uint8_t attributes = in.U8();
    uint16_t state = in.U16();
    uint16_t link = in.U16();
    uint8_t empty = in.U8();
    if (in.Failed() || empty > 1) return kStatusDocCorrupt;
    const FieldEntry* e = directory_ ? directory_->Entry(f) : nullptr;
    // The payload's shape follows the stored code, so a record stays readable
    // after the directory changed the field's type.
    uint8_t storedKind = (e && e->code == code) ? e->subKind : 0;
    bool storedText = IsTextStorage(code, storedKind);
    int64_t units = 0;
    const uint8_t* text = nullptr;
    uint16_t len = 0;
    if (storedText) {
      len = in.U16();
      if (in.Failed() || len > kMaxStoredText) return kStatusDocCorrupt;
      text = in.Take(len);
      if (!text) return kStatusDocCorrupt;
    } else {
      units = in.I64();
      if (in.Failed()) return kStatusDocCorrupt;
    }
    // Skipped only after its payload was read, so the reader stands at the next record.
    if (!e) continue;
    StatusCode st = kStatusOk;
    // May add rows: a stored row 14 in a variable group that starts with 10 rows adds rows 11 to
    // 14.
    FieldObject* o = Get(f, s, true, &st);
    if (!o) {
      if (st == kStatusNoMemory) return st;
      continue;
    }
    o->attributes = attributes;
    // Written straight to the slot and not through Apply, which would derive state bits from an
    // origin and might refuse engine fields.
    o->state = state;
    o->link = link;
    o->empty = empty != 0;
    bool slotText = o->textual != 0;
    if (o->empty) {
      o->units = 0;
      o->text.Clear();
    } else if (slotText == storedText) {
      if (slotText) {
        if (o->text.AssignBytes(reinterpret_cast<const char*>(text), len) == kStatusNoMemory) return kStatusNoMemory;
      } else {
        o->units = units;
      }
    } else if (slotText) {
      // A number kept as its text in a field that is text today.
      ValueRecord* r = ValueRecord::Make(&st, code, 0, units);
      TextString t;
      if (r) r->ToText(t, kCanonicalText, 0);
      delete r;
      o->text = t;
    } else {
      TextString t;
      if (t.AssignBytes(reinterpret_cast<const char*>(text), len) == kStatusNoMemory) return kStatusNoMemory;
      StatusCode ps = kStatusOk;
      // The reverse case, a stored text in a field that is a number today, is converted by the
      // field's present type. If that gives an empty record, the field becomes empty but keeps its
      // stored state.
      ValueRecord* r = ValueRecord::Make(&ps, o->code, o->subKind, t.Text());
      if (!r) return kStatusNoMemory;
      if (r->IsEmpty()) {
        o->empty = true;
      } else {
        o->units = r->Units();
      }
      delete r;
    }
  }
  return kStatusOk;
}

// Compares slot by slot, so a store whose variable group has grown differs from one that has not,
// even with equal values. Serials and kept calculated numbers are not compared.
bool ValueStore::SameValues(const ValueStore& other) const {
  if (slots_.size() != other.slots_.size()) return false;
  for (size_t i = 0; i < slots_.size(); ++i) {
    const FieldObject& a = slots_[i];
    const FieldObject& b = other.slots_[i];
    if (a.field != b.field || a.sub != b.sub || a.state != b.state || a.attributes != b.attributes ||
        a.link != b.link || a.empty != b.empty || a.units != b.units ||
        std::strcmp(a.text.Text(), b.text.Text()) != 0) {
      return false;
    }
  }
  return true;
}
