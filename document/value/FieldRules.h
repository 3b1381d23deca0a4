#pragma once
// A form's field rules (type 2110) and static choice lists (type 2120), as
// the form-library compiler writes them (tools/formlib/FORMAT.md).
//
// Both items are indexed tables: u16 count, u16 row offsets from the item's
// start, the rows; little-endian.
//   2110 row: u16 field, u8 flags, u16 choice-list id, u16 maximum length,
//             counted lower and upper limit texts (canonical; empty: none).
//   2120 row: u16 list id, u16 n, n counted "value<TAB>display" texts.
// A counted text is a length byte (255: a u16 length follows) and the bytes.
// Readers check every count, offset and length against the item's size and
// answer 204 (kStatusResCorrupt) for a row that runs past it.
#include <cstdint>

#include "foundation/RootObject.h"
#include "foundation/Status.h"
#include "foundation/TextString.h"

class ResourceSet;

enum : uint16_t { kTypeFieldRules = 2110, kTypeChoiceLists = 2120 };

enum : uint8_t {
  kRuleOverridable = 1,
  kRuleStatement = 2,
  kRuleRequired = 4,
  kRuleDynamicChoices = 8,
  kRuleEditedByCommand = 0x10,
};

struct FieldRule {
  uint8_t flags = 0;
  uint16_t choiceList = 0;  // 0: none
  uint16_t maxLength = 0;   // 0: the type's own
  TextString lower, upper;  // canonical limit texts; empty: the type's limit
};

// The rule of `field` in the bytes of a 2110 item: 0, 200 when the field has
// no row (out reset), 204 when the item is malformed, 3 without memory.
StatusCode FindFieldRule(const uint8_t* data, uint32_t size, uint16_t field, FieldRule& out);
// The same over a set's 2110 item; 200 also when the set has none.
StatusCode ReadFieldRule(ResourceSet& set, uint16_t field, FieldRule& out);

// The rows of one choice list. Open finds the list in the first set that has
// it (a form, then its library); the item stays locked until Close.
class ChoiceSource : public RootObject {
public:
  ChoiceSource() = default;
  ~ChoiceSource();
  ChoiceSource(const ChoiceSource&) = delete;
  ChoiceSource& operator=(const ChoiceSource&) = delete;

  // 0; 200 when no set holds the list; 204 when the item is malformed.
  StatusCode Open(ResourceSet* first, ResourceSet* second, uint16_t listId);
  // Over bytes the caller keeps (a 2120 item's data).
  StatusCode OpenBytes(const uint8_t* data, uint32_t size, uint16_t listId);
  uint16_t Count() const { return count_; }
  // Row i split at its tab (a row without one: value and display alike).
  // 5 for an index past the end, 3 without memory.
  StatusCode Choice(uint16_t i, TextString* value, TextString* display) const;
  // The row whose value equals `value`, or 0xFFFF.
  uint16_t FindValue(const char* value) const;
  void Close();

private:
  StatusCode RowText(uint16_t i, const uint8_t** text, uint16_t* length) const;

  ResourceSet* set_ = nullptr;
  void* item_ = nullptr;  // the locked ResourceItem
  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t rows_ = 0;  // offset of the list's first counted text
  uint16_t count_ = 0;
};
