#pragma once
// The element base of the financial-message library, the tag reader's
// interface seen from an element, and the tokens the reader hands over.
//
// An element carries its kind (its element id; 371 until set), the reader's
// handler while it is being filled, and 96 presence bits: the bit of a child
// id is the id's first position in the class's ALL list (positions 0-31 in
// mask 0, 32-63 in mask 1, 64-95 in mask 2). Presence bits are only set.
//
// Reader operations return 0 (handled), 2 (not handled, nothing logged) or 4
// (no handler or no factory); write operations return 0 or the writer's
// nonzero result; set, mark and test operations answer 16-bit 1 or 0.
#include <cstdint>

#include "finmsg/core/FmMemory.h"

class TagWriter;
class TagString;
class Element;

constexpr uint32_t kNoElement = 371;

// What the tag reader hands to an element for each tag.
struct Token {
  uint32_t id;           // element id from the tag dictionary
  const char* tagText;   // the tag text as read
};

// Implemented by the tag reader.
class ParseHandler {
public:
  virtual ~ParseHandler() = default;
  // Makes `element` the element being read (and sets its handler); nonzero
  // on success.
  virtual uint16_t Attach(Element* element) = 0;
  // Ends the element being read.
  virtual void CloseCurrent() = 0;
  // While a leaf is being handed to an element: the decoded value as a
  // string, whose text is the value OnLeaf gets. Null otherwise (the base).
  virtual const TagString* LeafValue() const { return nullptr; }
};

class Element : public FmObject {
public:
  Element() = default;
  virtual ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  // The class's child lists: (first id, count) and 1, or 0 without a list.
  virtual uint16_t AllChildIds(const uint32_t** ids, uint16_t* count) const;
  virtual uint16_t RequiredChildIds(const uint32_t** ids, uint16_t* count) const;
  // Writes the present children in the class's order; the base writes none.
  virtual int32_t WriteContent(TagWriter& writer);
  // Start tag of id (371: the own kind), content, end tag; the first nonzero
  // result ends it.
  virtual int32_t WriteSelf(TagWriter& writer, uint32_t id = kNoElement);
  // Applied to each child by VisitChildren; the base does nothing.
  virtual uint16_t Visit() { return 0; }
  virtual uint32_t Kind() const { return kind_; }
  virtual void SetKind(uint32_t id) { kind_ = id; }
  // Aggregate children by position (null for an empty position).
  virtual Element* ChildAt(uint16_t index) const;
  virtual uint16_t ChildCount() const { return 0; }

  // Reader operations. The base accepts no child (diagnostic 2) and no leaf
  // (diagnostic 3) and answers 0 so that reading goes on.
  virtual int32_t OnChildStart(const Token& token);
  virtual int32_t OnLeaf(const Token& token, const char* value);
  // End tag: 4 without a handler; closes the current element when the id is
  // this element's kind; 0 otherwise.
  virtual int32_t CloseIfKind(const Token& token);
  // Spare reader hooks; the base answers 0.
  virtual int32_t OnTokenHook(const Token&) { return 0; }
  virtual uint16_t OnIdleHook() { return 0; }

  // Validity: the base answers AllRequiredPresent. Logs and changes nothing.
  virtual uint16_t IsValid() const { return AllRequiredPresent(); }
  // First REQUIRED id not present; 371 when none is missing or no list.
  virtual uint32_t FirstMissingRequired() const;
  // Any ALL id present; 0 without a list.
  virtual uint16_t AnyPresent() const;
  // Exactly one ALL id present (choice groups); 0 without a list.
  virtual uint16_t ExactlyOnePresent() const;

  uint16_t MarkPresent(uint32_t id);
  // MarkPresent for a class whose own ALL list (own, ownCount) holds id
  // first at `position`: while the element hands out that list the bit is
  // set without searching it; otherwise MarkPresent.
  uint16_t MarkPresentAt(uint32_t id, int position, const uint32_t* own, uint16_t ownCount);
  // Clears the bit of id (a container whose child is replaced): 1, or 0
  // when id is not in the ALL list.
  uint16_t ClearPresent(uint32_t id);
  uint16_t IsPresent(uint32_t id) const;
  uint16_t AllRequiredPresent() const;
  // Applies Visit to every non-null child; 1.
  uint16_t VisitChildren();
  // Sets the kind, then asks the handler to attach this element: 1 (and id
  // marked present here) on success; 0 without a handler or when refused.
  uint16_t OpenAs(uint32_t id);

  int32_t SetParseHandler(ParseHandler* handler) {
    handler_ = handler;
    return 0;
  }
  ParseHandler* Handler() const { return handler_; }
  uint32_t Mask(int index) const { return index >= 0 && index < 3 ? masks_[index] : 0; }

  // Set by the diagnostics log when a record refers to this element, so that
  // destroying the element clears those references.
  void NoteLogged() { logged_ = true; }

private:
  // Position of id in the ALL list, or -1.
  int PositionOf(uint32_t id) const;

  ParseHandler* handler_ = nullptr;
  uint32_t masks_[3] = {0, 0, 0};
  uint32_t kind_ = kNoElement;
  bool logged_ = false;
};
