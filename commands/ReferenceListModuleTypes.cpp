/*
 * Works out which item types a form library offers and which item belongs to a form's field,
 * reading numbered binary tables of that library. ReadKeyedTextList turns the tables into text
 * rows; ItemTypeTable::Load takes such rows as type names, while FindFieldItem takes them as field
 * map rows. Load rebuilds a sorted, zero-terminated list of offered ids together with a map from
 * base id to listed id. An id of 0 means no type in both.
 */
#include "commands/ReferenceListModuleTypes.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "document/FormShape.h"

namespace {

int EqualsIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return 0;
  // Both texts must end together, so a mere prefix does not match.
  return i == a.size() && b[i] == 0;
}

// A string table: u16 count, then counted texts (u8 length, 255 for a u16
// length that follows).
class TableReader {
public:
  explicit TableReader(const std::vector<uint8_t>& bytes) : b_(bytes) {}
  bool U16(uint16_t* out) {
    // at_ never passes the end, because every read checks before it advances; that keeps this
    // unsigned subtraction from wrapping.
    if (b_.size() - at_ < 2) return false;
    *out = static_cast<uint16_t>(b_[at_] | b_[at_ + 1] << 8);
    at_ += 2;
    return true;
  }
  bool Counted(std::string* out) {
    if (at_ >= b_.size()) return false;
    size_t n = b_[at_++];
    if (n == 255) {
      uint16_t wide = 0;
      if (!U16(&wide)) return false;
      n = wide;
    }
    if (b_.size() - at_ < n) return false;
    out->assign(reinterpret_cast<const char*>(b_.data() + at_), n);
    at_ += n;
    return true;
  }
  bool Strings(std::vector<std::string>* out) {
    uint16_t count = 0;
    if (!U16(&count)) return false;
    out->clear();
    for (uint16_t i = 0; i < count; ++i) {
      std::string s;
      if (!Counted(&s)) return false;
      out->push_back(s);
    }
    return true;
  }

private:
  // A reference, not a copy: the reader must not be used once the vector has been refilled for
  // another resource.
  const std::vector<uint8_t>& b_;
  size_t at_ = 0;
};

}  // namespace

uint16_t ItemTypeTable::Normalize(uint16_t id) {
  switch (id) {
    case 25758:
    case 25760:
      return 25756;
    case 25759:
    case 25761:
      return 25757;
    case 25762:
    case 25763:
    case 25764:
      return 25755;
    default:
      return id;
  }
}

uint16_t ItemTypeTable::Lookup(uint16_t id) const {
  // 0 here means the library does not list that base in any variant.
  if (id >= kItemTypeFirst && id <= kItemTypeBaseLast) return base_[id - kItemTypeFirst];
  return id;
}

uint16_t ItemTypeTable::FindByText(const char* text, TextOf textOf) {
  if (text == nullptr || textOf == nullptr) return 0;
  for (uint16_t id = kItemTypeFirst; id <= kItemTypeLast; ++id) {
    const std::string t = textOf(id);
    if (!t.empty() && EqualsIgnoringCase(t, text)) return id;
  }
  return 0;
}

uint16_t ItemTypeTable::GetEntry(int index) const {
  return index >= 0 && index < kItemTypeSlots ? offered_[index] : 0;
}

int ItemTypeTable::IndexOf(uint16_t id) const {
  if (id == 0) return 0;
  // The answer is membership, 1 or 0, not a position.
  for (uint16_t t : offered_) {
    if (t == 0) break;
    if (t == id) return 1;
  }
  return 0;
}

int ItemTypeTable::Count() const {
  int n = 0;
  while (n < kItemTypeSlots && offered_[n] != 0) ++n;
  return n;
}

void ItemTypeTable::Clear() {
  // noTypes_ is left as it was; Load sets it.
  for (uint16_t& t : offered_) t = 0;
  for (uint16_t& t : base_) t = 0;
}

void ItemTypeTable::Load(const std::vector<std::string>& names, TextOf textOf) {
  Clear();
  int count = 0;
  for (const std::string& name : names) {
    // Stopping at 19 of the 20 slots keeps a zero after the last id, which IndexOf relies on as
    // its end mark.
    if (count >= kItemTypeLimit) break;
    offered_[count] = 0;
    const uint16_t id = FindByText(name.c_str(), textOf);
    if (id == 0) break;
    const uint16_t base = Normalize(id);
    // The listed variant is kept under its base: 25760 normalizes to 25756 and lands in base_[6].
    if (base >= kItemTypeFirst && base <= kItemTypeBaseLast) base_[base - kItemTypeFirst] = id;
    // Types of this base can be found through Lookup but never enter the offered list or its
    // count.
    if (base == 25756) continue;
    // Insertion keeps descending order: 25751 followed by 25755 gives 25755, 25751.
    int at = 0;
    while (at < count && offered_[at] >= id) ++at;
    for (int i = count; i > at; --i) offered_[i] = offered_[i - 1];
    offered_[at] = id;
    ++count;
  }
  noTypes_ = count == 0 ? 1 : 0;
}

StatusCode ReadKeyedTextList(FormCatalog* library, const char* title, std::vector<std::string>& rows) {
  rows.clear();
  if (library == nullptr || title == nullptr) return kStatusNoSuchList;
  std::vector<uint8_t> bytes;
  if (library->ReadTypedResource(5800, bytes) != kStatusOk) return kStatusNoSuchList;
  std::vector<std::string> numbers;
  if (!TableReader(bytes).Strings(&numbers)) return 204;
  for (const std::string& number : numbers) {
    char* end = nullptr;
    const long n = std::strtol(number.c_str(), &end, 10);
    // The range keeps the two resource families apart: key 7 reads its title from 5507 and its
    // rows from 5607, and no key reaches from one family into the other.
    if (end == number.c_str() || *end != 0 || n < 1 || n > 99) return 204;
    if (library->ReadTypedResource(static_cast<uint16_t>(5500 + n), bytes) != kStatusOk) return 204;
    TableReader head(bytes);
    uint16_t version = 0;
    std::string listTitle;
    if (!head.U16(&version) || !head.Counted(&listTitle)) return 204;
    // Titles must match exactly, case included, unlike type names.
    if (listTitle != title) continue;
    if (library->ReadTypedResource(static_cast<uint16_t>(5600 + n), bytes) != kStatusOk) return 204;
    if (!TableReader(bytes).Strings(&rows)) {
      rows.clear();
      return 204;
    }
    return kStatusOk;
  }
  return kStatusNoSuchList;
}

std::string FindFieldItem(const std::vector<std::string>& rows, const char* form, const char* field) {
  if (form == nullptr || field == nullptr) return std::string();
  for (const std::string& row : rows) {
    std::istringstream in(row);
    std::string f, name, item, more;
    // Only rows of exactly three words count; shorter or longer ones are skipped.
    if (!(in >> f >> name >> item) || (in >> more)) continue;
    if (EqualsIgnoringCase(f, form) && EqualsIgnoringCase(name, field)) return item;
  }
  return std::string();
}
