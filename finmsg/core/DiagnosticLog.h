#pragma once
// The process-wide diagnostics log. Reading never stops at a bad tag or
// value: the element that meets it, the value converters and the value
// parsers add a record here and carry on.
//
// Codes:
//   2  a child aggregate the receiving element does not take (tag text as
//      read, empty value, the tag's id, the element)
//   3  a leaf the receiving element does not take (tag text, value text, id,
//      element)
//   4  a text that cannot be converted (the text, empty, 371, no element)
//   6  a date or time text that is missing or could not be copied (the
//      placeholder or the text, empty, 371, no element)
//   8  markup the tag reader could not take: a tag without ">", text
//      outside a leaf, an end tag without open element, an element left
//      open at the end, nesting too deep, a header line without ":", a zero
//      byte that cuts a value or header line short, a message without body
//      or root, a part count that cannot be used, a missing closing boundary
//      line (the text at that place or what was wrong, at most 64
//      characters, empty, the tag's id or 371, the element being read)
//   Code 2 also records a child a container could not store (it is full).
//
// The records grow geometrically and can be read back and cleared. A record
// refers to its element without owning it; destroying the element clears
// that reference. Past kMaxRecords further records are counted as dropped,
// never lost silently.
#include <cstdint>

#include "finmsg/core/FmMemory.h"
#include "finmsg/core/TagString.h"

class Element;

constexpr uint32_t kDiagUnexpectedChild = 2;
constexpr uint32_t kDiagUnexpectedLeaf = 3;
constexpr uint32_t kDiagBadValue = 4;
constexpr uint32_t kDiagMissingText = 6;
constexpr uint32_t kDiagMarkup = 8;

struct DiagnosticRecord : public FmObject {
  uint32_t code = 0;
  Element* element = nullptr;
  TagString tagText;
  uint32_t elementId = 371;
  TagString valueText;
};

class DiagnosticLog {
public:
  static constexpr uint32_t kMaxRecords = 1000000;

  static DiagnosticLog& Instance();

  // Stores a record holding copies of both texts: 1; 0 when no record could
  // be made or stored (counted as dropped). While disabled: stores nothing, 1.
  uint16_t Add(uint32_t code, TagString tagText, TagString valueText, uint32_t elementId,
               Element* element);
  uint16_t Add(uint32_t code, const char* tagText, const char* valueText, uint32_t elementId,
               Element* element);

  uint32_t Count() const { return count_; }
  // The record at index in the order added, or null.
  const DiagnosticRecord* At(uint32_t index) const {
    return index < count_ ? records_[index] : nullptr;
  }
  // Records that could not be stored since the last Clear.
  uint32_t Dropped() const { return dropped_; }
  // Destroys every record.
  void Clear();
  uint16_t Enabled() const { return enabled_; }
  void SetEnabled(uint16_t enabled) { enabled_ = enabled; }
  // Clears every record's reference to element (called as it is destroyed).
  void ForgetElement(const Element* element);

  DiagnosticLog(const DiagnosticLog&) = delete;
  DiagnosticLog& operator=(const DiagnosticLog&) = delete;

private:
  DiagnosticLog() = default;
  ~DiagnosticLog() { Clear(); }

  DiagnosticRecord** records_ = nullptr;
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;
  uint32_t dropped_ = 0;
  uint16_t enabled_ = 1;
};
