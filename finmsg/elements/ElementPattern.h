#pragma once
// What every element class shares: the helpers its generated reader and
// writer call, and the few functions written by hand that the descriptor
// table names (value filters, validity rules).
//
// Reading: a child aggregate the class takes is made through the factory,
// stored (a single child replaces and deletes the one before it, whose id is
// no longer marked unless the new child has the same; a repeated
// one is appended up to its list's bound), given the token's id as its kind,
// attached to the reader and marked present; a child the factory does not
// make is not marked. A child or leaf the class does not take is logged
// (diagnostic 2 or 3) and answered 0, ignored and answered 0, or refused
// with 2, as the class says; the reader skips the content of an aggregate
// nobody attached.
//
// Writing: the present children in the class's order; the first nonzero
// result of any write ends the content and is its result.
#include <cstdint>
#include <initializer_list>

#include "finmsg/core/Converters.h"
#include "finmsg/core/DateTime.h"
#include "finmsg/core/DecimalAmount.h"
#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/Element.h"
#include "finmsg/core/ElementFactory.h"
#include "finmsg/core/PointerArrays.h"
#include "finmsg/core/TagString.h"
#include "finmsg/core/TagWriter.h"
#include "finmsg/core/TransactionWrappers.h"

struct TextItemArrayTraits {
  static TextItem* Create() {
    ElementFactory* f = ElementFactory::Instance();
    return f ? f->CreateTextItem() : nullptr;
  }
  static void Destroy(TextItem* item) { delete item; }
};
// Repeated language texts.
using TextItemArray = OwningPtrArray<TextItem, TextItemArrayTraits>;

enum UnknownPolicy { kUnknownLogged, kUnknownQuiet, kUnknownRefused };

// Stores a class's constant list in the caller's record: 1; an empty list
// (count 0) hands out null and 0 and answers 0.
inline uint16_t HandOutIds(const uint32_t* list, uint16_t listCount, const uint32_t** ids,
                           uint16_t* count) {
  if (ids) *ids = listCount ? list : nullptr;
  if (count) *count = listCount;
  return listCount ? 1 : 0;
}
uint16_t KindIn(uint32_t kind, std::initializer_list<uint32_t> kinds);

// The value a leaf arrives with as a string: the reader's own when value is
// its text (no copy), else value copied into `copy` (made unallocated).
inline const TagString& LeafText(const Element& element, const char* value, TagString& copy) {
  const TagString* read = element.Handler() ? element.Handler()->LeafValue() : nullptr;
  if (read && value && read->Text() == value) return *read;
  copy.Set(value);
  return copy;
}

// The presence tests of a class's WriteContent. While the element hands out
// the class's own ALL list, the bit of an id is at the id's position in that
// list, known when the class is generated; otherwise (a derived class with
// its own list) each test is Element::IsPresent. Either way the answer is
// IsPresent's.
class PresentBits {
public:
  PresentBits(const Element& element, const uint32_t* own, uint16_t ownCount) : element_(element) {
    const uint32_t* ids = nullptr;
    uint16_t count = 0;
    own_ = element.AllChildIds(&ids, &count) && ids == own && count == ownCount;
  }
  // id, and its first position in the class's list (-1 when not in it).
  uint16_t Has(uint32_t id, int position) const {
    if (!own_) return element_.IsPresent(id);
    if (position < 0 || position >= 96) return 0;
    return uint16_t((element_.Mask(position / 32) >> (position % 32)) & 1);
  }

private:
  const Element& element_;
  bool own_ = false;
};

// A single child arriving for `slot`: 0 (also when made is null). A child it
// replaces is deleted and its id cleared unless the new one has the same id.
int32_t OpenInto(Element& parent, const Token& token, Element*& slot, Element* made);
// A repeated child: 0; refused (bound reached, or not stored): the child is
// deleted, the refusal logged (code 2) and failCode answered; with failCode 7
// a failed attach is also 7.
int32_t OpenAppend(Element& parent, const Token& token, ElementArray& list, Element* made,
                   uint16_t bound, int32_t failCode);
// A repeated child or leaf value past its bound: logged (code 2 for a child,
// value null; code 3 with the value for a leaf) and not taken; answers result.
int32_t BoundReached(Element& parent, const Token& token, const char* value, int32_t result);
// A setter from text whose conversion failed, in a class that adds its own
// record after the converter's: code 4 (the text, empty, the child's id, the
// element) and 0.
uint16_t ConversionFailed(Element& element, const TagString& text, uint32_t id);
int32_t UnknownChild(Element& parent, const Token& token, UnknownPolicy policy);
// The value text of a secret leaf (password, key, cookie, tax id) is logged
// as kWithheldText.
int32_t UnknownLeaf(Element& parent, const Token& token, const char* value,
                    UnknownPolicy policy);
constexpr const char* kWithheldText = "(withheld)";

// Leaf tag and the name of index in table; 2 and nothing written when the
// index has no name.
int32_t WriteEnumLeaf(TagWriter& writer, uint32_t id, const EnumTable& table, uint32_t index);
int32_t WriteLeafTextItem(TagWriter& writer, uint32_t id, const TextItem& item);
// Leaf tag and the value padded with zeros to width digits.
int32_t WritePaddedLeaf(TagWriter& writer, uint32_t id, uint16_t value, uint16_t width);

// Status codes beyond -99999..999999 are kept as 2000.
int32_t ClampStatusCode(int32_t code);

class SvcChg;
// A service addition names exactly one account to add, a deletion exactly
// one account to delete, a change one of each; no other kind is valid.
uint16_t SvcChgValid(const SvcChg& change);
