#pragma once
// The field values of one form instance: one FieldObject per (field number,
// sub-position), kept in a flat array sorted by that pair, with the state and
// attribute bits the field tests, the engine and the page engine read.
//
// State word (the contract shared with the form engine and the value layer):
//   bit   name              set by
//   1     kStateSet         any store of a value
//   2     kStateEntered     a user store (on an engine field: the override)
//   4     kStateTransferred a transfer from another return or an import
//   8     kStateLocked      the engine never writes the field
//   0x10  kStateCalculated  an engine store (calculated or defaulted)
//   0x20  kStateOverrideOn  the field's override switch is on
//   0x200 kStateDetail      the value comes from a detail statement
// Mapping from the value-layer note's earlier enum: kSet 1 -> 1, kEntered 2
// -> 2, kOverride 4 -> 0x20 (the switch; the overriding value is 1+2 on an
// engine field), kCalculated 8 -> 0x10, kDetail 0x10 -> 0x200, kImported
// 0x80 -> state 4 plus bit 0x80 of the separate link word.
// Attribute byte: 0x10 kAttrEstimate (marked as an estimate), 0x80 kAttrNoted
// (a field reference points at it).
//
// Stores by origin:
//   User        1|2, keeps 0x20 and 8; an engine field (directory 0x80)
//               without the override switch answers 4; an empty value keeps
//               only 2|0x20|8.
//   Engine      1|0x10; skipped (answer 0) when the field is locked or holds
//               an override (0x20 and 2).
//   Transfer    1|4 and link bit 0x80 (an import; drops 0x40).
//   Carry       1|4 and link bit 0x40 (a value carried from another return,
//               never taken for an import; drops 0x80).  Detail 1|0x200.
//   Clear       no value; keeps 0x20 and 8.
//   Load        the stored state as it is; no notice.
// A store whose value and state equal the present ones changes nothing and
// sends no notice. Numeric stores and reads never allocate; text stores may.
// Every changing store (except Load) calls the listener's OnValueStored.
//
// Rows: a fixed group has its rows' slots from Build; a variable group
// (kVariableRows) starts with 10 rows and grows on a creating Get up to 999.
// Growth answers 4 while the store is locked, so FieldObject pointers taken
// under a lock stay valid until Unlock.
#include <cstdint>
#include <vector>

#include "document/FormShape.h"
#include "document/value/ValueRecord.h"
#include "foundation/TextString.h"

enum : uint16_t {
  kStateSet = 1,
  kStateEntered = 2,
  kStateTransferred = 4,
  kStateLocked = 8,
  kStateCalculated = 0x10,
  kStateOverrideOn = 0x20,
  kStateDetail = 0x200,
};
enum : uint8_t { kAttrEstimate = 0x10, kAttrNoted = 0x80 };
// Link word: where a value with state 4 came from. Stored files keep the
// word as it is, so a file written before 0x40 existed reads unchanged.
enum : uint16_t { kLinkImported = 0x80, kLinkCarried = 0x40 };

enum class StoreOrigin : uint8_t { User, Engine, Transfer, Detail, Clear, Load, Carry };

struct FieldObject {
  uint16_t field = 0, sub = 0;
  uint8_t code = 7, subKind = 0;
  uint8_t attributes = 0;
  uint8_t textual = 0;    // text or masked storage (the value is in text)
  uint16_t state = 0;
  uint16_t link = 0;      // link word: kLinkImported, kLinkCarried
  uint16_t serial = 0;
  bool empty = true;
  int64_t units = 0;
  TextString text;

  bool IsSet() const { return (state & kStateSet) != 0 && !empty; }
  // A new ValueRecord holding this value (null only without memory).
  ValueRecord* Snapshot(StatusCode* status) const;
  // Canonical (0) or display (1) text of the value.
  StatusCode FormatText(TextString& out, uint16_t display) const;
};

// What the engine reads and stores: no allocation.
struct EngineValue {
  bool blank = true;
  int64_t units = 0;
  uint16_t state = 0;
};

class ValueListener {
public:
  virtual ~ValueListener() = default;
  virtual void OnValueStored(void* owner, uint16_t field, uint16_t sub, StoreOrigin origin) = 0;
};

class ByteWriter;
class ByteReader;

class ValueStore {
public:
  ValueStore() = default;
  ValueStore(const ValueStore&) = delete;
  ValueStore& operator=(const ValueStore&) = delete;

  // Makes the part-1 slots of the directory (codes 22 and 23 get none).
  // 213 when an entry is missing, 3 without memory.
  StatusCode Build(const FormShape& directory);
  const FormShape* Directory() const { return directory_; }
  void SetListener(ValueListener* listener, void* owner) { listener_ = listener; owner_ = owner; }

  // The slot of (f, s), or null. With create a variable group grows to s
  // (4 while locked, 3 without memory). Valid while the store is locked.
  FieldObject* Get(uint16_t f, uint16_t s, bool create, StatusCode* status);
  const FieldObject* Find(uint16_t f, uint16_t s) const;

  // Stores the record's value (the caller keeps the record); null stores no value.
  StatusCode Store(uint16_t f, uint16_t s, const ValueRecord* value, StoreOrigin origin);
  // Numeric store without allocation; blank stores no value.
  StatusCode StoreUnits(uint16_t f, uint16_t s, int64_t units, bool blank, StoreOrigin origin);
  StatusCode ReadValue(uint16_t f, uint16_t s, EngineValue& out) const;
  uint16_t GetValueState(uint16_t f, uint16_t s) const;
  StatusCode SetAttributes(uint16_t f, uint16_t s, uint8_t set, uint8_t clear);
  StatusCode MarkField(uint16_t f, uint16_t s, bool on);
  StatusCode SetOverrideSwitch(uint16_t f, uint16_t s, bool on);
  // Overrides of engine fields (directory 0x80). A user store is refused
  // with 4 while the switch is off; UserStoreHint then answers
  // kHintCalculatedField (10608), else 0. The override (1|2 with the switch
  // on) keeps the calculated value beside it: the value the field held when
  // the override was made, updated by every later engine store. Numeric
  // storage only; kept in memory, not in the document file.
  uint16_t UserStoreHint(uint16_t f, uint16_t s) const;
  bool IsOverride(uint16_t f, uint16_t s) const;
  // The kept calculated value of an override; false when there is none.
  bool GetCalculated(uint16_t f, uint16_t s, EngineValue& out) const;
  // Lifts the override: the switch and the entered bit go, and the kept
  // calculated value is stored as the engine's (1|0x10). Without a kept value
  // the user's figure stays until the engine's next store. The listener hears
  // origin Clear (the entry was lifted), so dependents are recalculated.
  StatusCode RestoreCalculated(uint16_t f, uint16_t s);

  void Lock() { ++locks_; }
  void Unlock() { if (locks_ > 0) --locks_; }
  bool IsLocked() const { return locks_ > 0; }

  // Highest row of the group holding a set value (0 when none).
  uint16_t LastFilledRow(uint16_t group) const;
  uint16_t SlotCount() const { return static_cast<uint16_t>(slots_.size()); }
  uint16_t CountSet() const;
  const FieldObject& SlotAt(uint16_t i) const { return slots_[i]; }

  // Stored form (document file): u16 count, then per slot with a value,
  // state or attributes: u16 field, u16 sub, u8 code, u8 attributes,
  // u16 state, u16 link, u8 empty, then i64 units (numeric storage) or
  // u16 n <= 1024 and n bytes (text storage).
  void Write(ByteWriter& out) const;
  // Reads into a built store; a slot the directory does not have is dropped.
  // kStatusDocCorrupt on a bad count, code or length.
  StatusCode Read(ByteReader& in);
  // Equal values, states and attributes slot by slot.
  bool SameValues(const ValueStore& other) const;

private:
  int32_t IndexOf(uint16_t f, uint16_t s) const;
  StatusCode Grow(uint16_t f, uint16_t s);
  StatusCode Apply(FieldObject& slot, const ValueRecord* value, int64_t units, bool blank,
                   StoreOrigin origin);
  bool EngineField(uint16_t f) const;
  struct CalculatedKeep {
    uint16_t field, sub;
    bool blank;
    int64_t units;
  };
  CalculatedKeep* FindKeep(uint16_t f, uint16_t s);
  const CalculatedKeep* FindKeep(uint16_t f, uint16_t s) const;
  void Keep(uint16_t f, uint16_t s, int64_t units, bool blank);
  void DropKeep(uint16_t f, uint16_t s);

  const FormShape* directory_ = nullptr;
  std::vector<FieldObject> slots_;
  std::vector<uint32_t> base_;   // base_[f]: first slot of field f; base_[f+1] the end
  ValueListener* listener_ = nullptr;
  void* owner_ = nullptr;
  uint16_t locks_ = 0;
  uint16_t nextSerial_ = 1;
  std::vector<CalculatedKeep> calculated_;  // the calculated values of overrides
};

// The hint shown when typing into a calculated field whose override switch is off.
constexpr uint16_t kHintCalculatedField = 10608;
