#pragma once
// Message sets: the ...MSGSRQV1 / ...MSGSRSV1 aggregates that group the
// transaction wrappers and synchronisation containers of one message area.
// The set's kind decides which children it allows, how it checks itself
// and the fixed order in which it writes them, whatever order they were
// added or read in. A child of a kind the set does not allow is kept,
// logged (code 2) and never written.
#include <cstdint>

#include "finmsg/core/Element.h"
#include "finmsg/core/PointerArrays.h"

class SyncRequest;
class SyncResponse;
class TransactionRequest;
class TransactionResponse;

// One child kind of a set's row: a wrapper kind or a synchronisation kind.
struct SetChild {
  uint32_t kind;
  bool sync;
};
struct SetKindRow {
  uint32_t kind;
  SetChild children[10];
  uint16_t count;
};
// The row of a set kind, or null.
const SetKindRow* FindSetKind(uint32_t kind, bool response);

template <typename Side> class MessageSet : public Element {
public:
  MessageSet() = default;
  ~MessageSet() override;

  uint16_t AllChildIds(const uint32_t** ids, uint16_t* count) const override;
  uint16_t IsValid() const override;
  // Request: 0 the sign-on child; response: 0 sign-on, 1 security list;
  // then the wrappers, then the synchronisation containers.
  Element* ChildAt(uint16_t index) const override;
  uint16_t ChildCount() const override;
  int32_t OnChildStart(const Token& token) override;
  int32_t OnLeaf(const Token&, const char*) override { return 0; }
  int32_t WriteContent(TagWriter& writer) override;

  uint16_t TransactionCount() const { return transactions_.Count(); }
  Element* TransactionAt(uint16_t index) const { return transactions_.Get(index); }
  // Stores a wrapper (index <= count) and gives it this set's kind as its
  // holder: MarkPresent's answer (0 for a kind the set does not allow; the
  // wrapper stays stored); 0 for a null wrapper or index.
  uint16_t SetTransactionAt(uint16_t index, Element* wrapper);
  uint16_t AppendTransaction(Element* wrapper) { return SetTransactionAt(TransactionCount(), wrapper); }
  uint16_t SyncCount() const { return syncs_.Count(); }
  Element* SyncAt(uint16_t index) const { return syncs_.Get(index); }
  uint16_t SetSyncAt(uint16_t index, Element* sync);
  uint16_t AppendSync(Element* sync) { return SetSyncAt(SyncCount(), sync); }
  Element* SignOn() const { return signOn_; }
  Element* SecList() const { return secList_; }
  // Place the optional children: 1, or 0 when the place is taken.
  uint16_t SetSignOn(Element* e);
  uint16_t SetSecList(Element* e);
  void SetKind(uint32_t id) override;

  // Used while reading: create, store and attach a wrapper or container of
  // kind: 1 when the handler took it.
  virtual uint16_t AddSync(uint32_t kind);
  virtual uint16_t AddTransaction(uint32_t kind);
  static int32_t InstallFactory(ElementFactory* factory);

private:
  int32_t OpenOptional(const Token& token, Element*& place);
  int32_t WriteKind(TagWriter& writer, uint32_t kind, bool sync) const;

  ElementArray transactions_{1, 5};
  ElementArray syncs_{1, 5};
  Element* signOn_ = nullptr;
  Element* secList_ = nullptr;
  mutable uint32_t all_[16] = {};
};

struct RequestSetSide {
  using Wrapper = TransactionRequest;
  using Sync = SyncRequest;
  static constexpr bool kResponse = false;
  static constexpr uint32_t kSignOnId = 932;
};
struct ResponseSetSide {
  using Wrapper = TransactionResponse;
  using Sync = SyncResponse;
  static constexpr bool kResponse = true;
  static constexpr uint32_t kSignOnId = 933;
};

class MessageSetRequest : public MessageSet<RequestSetSide> {};
class MessageSetResponse : public MessageSet<ResponseSetSide> {};
