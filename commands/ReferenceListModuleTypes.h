#pragma once
// The reference item types a return's form library offers, and the form
// library's keyed text lists the reference window reads: the names of the
// types the library offers (list "Reference items", one name a row) and,
// for each type, its field map (a list titled with the type's name, one
// "FORM FIELD item" row for each field that has an item of that library).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Status.h"

class FormCatalog;

enum : uint16_t {
  kItemTypeFirst = 25750,
  kItemTypeBaseLast = 25757,
  kItemTypeLast = 25764,
  kItemTypeMenuTextOffset = 70,
  kItemTypeSlots = 20,
  kItemTypeLimit = 19,
};
enum : StatusCode { kStatusNoSuchList = 202 };

constexpr const char* kReferenceItemsListTitle = "Reference items";

// Which of the fifteen types (base ids 25750-25757, variants 25758-25764)
// the library lists: the offered types in descending id order, and for
// each base id the id under which the library lists it.
class ItemTypeTable {
public:
  // The string-table text of a type id.
  using TextOf = std::string (*)(uint16_t id);

  static uint16_t Normalize(uint16_t id);
  // For a base id the id the library lists it under (0 when none); any
  // other id unchanged.
  uint16_t Lookup(uint16_t id) const;
  // The first type whose text equals the text, ignoring case; 0 when none.
  static uint16_t FindByText(const char* text, TextOf textOf);
  uint16_t GetEntry(int index) const;
  int IndexOf(uint16_t id) const;
  int IsOfferedText(const char* text, TextOf textOf) const { return IndexOf(FindByText(text, textOf)); }
  // From the library's names in order: a name that is no type ends the
  // table, at most 19 types are offered.
  void Load(const std::vector<std::string>& names, TextOf textOf);
  void Clear();
  int HasNoTypes() const { return noTypes_; }
  int Count() const;

private:
  uint16_t offered_[kItemTypeSlots] = {};
  uint16_t base_[8] = {};
  uint16_t noTypes_ = 1;
};

// The rows of the library's keyed text list with the title, in key order:
// 202 when the library has no such list, 204 for a list whose tables do
// not read whole.
StatusCode ReadKeyedTextList(FormCatalog* library, const char* title, std::vector<std::string>& rows);

// The item a field map's rows name for the form's field; empty when none.
std::string FindFieldItem(const std::vector<std::string>& rows, const char* form, const char* field);
