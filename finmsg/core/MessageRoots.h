#pragma once
// The message roots (id 747, OFX): RequestRoot holds request message sets,
// ResponseRoot response sets. A root writes its sets in the fixed order of
// the sixteen set kinds, each kind's sets in the order held; sets of other
// kinds are never written.
#include <cstdint>

#include "finmsg/core/Element.h"
#include "finmsg/core/MessageSets.h"
#include "finmsg/core/PointerArrays.h"

constexpr uint32_t kRootId = 747;

template <typename Side> class MessageRoot : public Element {
public:
  MessageRoot() { Element::SetKind(kRootId); }
  ~MessageRoot() override = default;

  uint16_t AllChildIds(const uint32_t** ids, uint16_t* count) const override;
  // The sign-on set is present and the root holds a set.
  uint16_t IsValid() const override;
  Element* ChildAt(uint16_t index) const override { return MessageSetAt(index); }
  uint16_t ChildCount() const override { return MessageSetCount(); }
  // One of the sixteen set ids: AddMessageSet (0 when it took, else 7);
  // another id is logged with code 2. Leaves are ignored.
  int32_t OnChildStart(const Token& token) override;
  int32_t OnLeaf(const Token&, const char*) override { return 0; }
  int32_t WriteContent(TagWriter& writer) override;

  virtual uint16_t MessageSetCount() const { return sets_.Count(); }
  virtual typename Side::Set* MessageSetAt(uint16_t index) const;
  // Stores a set (index <= count; one already there is destroyed): the
  // answer of MarkPresent for its kind; 0 for a null set or index.
  virtual uint16_t SetMessageSetAt(uint16_t index, typename Side::Set* set);
  uint16_t AppendMessageSet(typename Side::Set* set) { return SetMessageSetAt(MessageSetCount(), set); }
  virtual uint16_t AddMessageSet(uint32_t kind);
  static int32_t InstallFactory(ElementFactory* factory);

private:
  ElementArray sets_{1, 5};
};

struct RequestRootSide {
  using Set = MessageSetRequest;
  static constexpr bool kResponse = false;
  static const uint32_t kOrder[16];
};
struct ResponseRootSide {
  using Set = MessageSetResponse;
  static constexpr bool kResponse = true;
  static const uint32_t kOrder[16];
};

class RequestRoot : public MessageRoot<RequestRootSide> {};
class ResponseRoot : public MessageRoot<ResponseRootSide> {};
