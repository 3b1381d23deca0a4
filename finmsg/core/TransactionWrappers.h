#pragma once
// Transaction wrappers: the ...TRNRQ aggregates that carry a client's
// transaction id, cookie and authorisation number around exactly one inner
// request, and the ...TRNRS aggregates that carry the id, cookie and the
// server's status around one inner response. The wrapper's kind decides
// which inner kinds it takes and how it checks itself.
//
// Inner requests, responses and the status are element classes; they are
// created through ElementFactory::CreateOfKind. A child that replaces
// another clears the replaced one's presence bit, and a wrapper is valid
// only when the child it holds is of an inner kind of its own.
#include <cstdint>

#include "finmsg/core/Element.h"
#include "finmsg/core/TagString.h"

constexpr uint32_t kStatusId = 940;
constexpr uint32_t kSeverityId = 914;
constexpr uint32_t kTrnUidId = 996;
constexpr uint32_t kCltCookieId = 503;
constexpr uint32_t kTanId = 978;

// Base of the request and response bodies and of the wrappers.
class TransactionElement : public Element {};

// Base of the status element class: it keeps the index of its SEVERITY
// (2 is the error severity) here, valid while 914 is marked present.
class StatusBase : public Element {
public:
  uint32_t severity = 0;
};

// The inner kinds (up to three) of a wrapper kind; count 0 for a kind
// without inner aggregate, and null for a kind that is no wrapper.
struct WrapperKind {
  uint32_t kind;
  uint32_t inner[3];
  uint16_t count;
};
const WrapperKind* FindWrapperKind(uint32_t kind, bool response);

class TransactionRequest : public TransactionElement {
public:
  TransactionRequest() = default;
  ~TransactionRequest() override;

  uint16_t AllChildIds(const uint32_t** ids, uint16_t* count) const override;
  uint16_t IsValid() const override;
  Element* ChildAt(uint16_t) const override { return inner_; }
  uint16_t ChildCount() const override { return inner_ ? 1 : 0; }
  int32_t OnChildStart(const Token& token) override;
  int32_t OnLeaf(const Token& token, const char* value) override;
  // TRNUID, CLTCOOKIE and TAN when present, then the inner request.
  int32_t WriteContent(TagWriter& writer) override;

  uint16_t SetTrnUid(const TagString& text);
  uint16_t SetCltCookie(const TagString& text);
  uint16_t SetTan(const TagString& text);
  // Takes the inner request when none is set: 1; 0 otherwise. Marks its kind
  // present.
  uint16_t SetRequest(Element* inner);
  Element* Request() const { return inner_; }
  const TagString& TrnUid() const { return trnUid_; }
  const TagString& CltCookie() const { return cookie_; }
  const TagString& Tan() const { return tan_; }
  uint32_t SetKindOfHolder() const { return setKind_; }
  void SetHolderKind(uint32_t kind) { setKind_ = kind; }

private:
  Element* inner_ = nullptr;
  TagString cookie_;
  TagString trnUid_;
  TagString tan_;
  uint32_t setKind_ = kNoElement;
  mutable uint32_t all_[6] = {};
};

class TransactionResponse : public TransactionElement {
public:
  TransactionResponse() = default;
  ~TransactionResponse() override;

  uint16_t AllChildIds(const uint32_t** ids, uint16_t* count) const override;
  uint16_t IsValid() const override;
  Element* ChildAt(uint16_t index) const override;
  uint16_t ChildCount() const override { return uint16_t((inner_ ? 1 : 0) + (status_ ? 1 : 0)); }
  int32_t OnChildStart(const Token& token) override;
  int32_t OnLeaf(const Token& token, const char* value) override;
  // TRNUID, STATUS, CLTCOOKIE when present, then the inner response.
  int32_t WriteContent(TagWriter& writer) override;

  // 1 when STATUS is present with SEVERITY present and the error severity.
  uint16_t IsErrorStatus() const;
  Element* Status() const { return status_; }
  Element* Response() const { return inner_; }
  uint16_t SetTrnUid(const TagString& text);
  uint16_t SetCltCookie(const TagString& text);
  // Take the child when that place is empty: 1; 0 otherwise.
  uint16_t SetResponse(Element* inner);
  uint16_t SetStatus(Element* status);
  const TagString& TrnUid() const { return trnUid_; }
  uint32_t SetKindOfHolder() const { return setKind_; }
  void SetHolderKind(uint32_t kind) { setKind_ = kind; }

private:
  Element* inner_ = nullptr;
  Element* status_ = nullptr;
  TagString trnUid_;
  TagString cookie_;
  uint32_t setKind_ = kNoElement;
  mutable uint32_t all_[6] = {};
};
