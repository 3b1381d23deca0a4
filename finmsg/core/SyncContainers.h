#pragma once
// Synchronisation requests (...SYNCRQ) and responses (...SYNCRS): a token,
// a few flags, at most one account element and transaction wrappers. The
// kind decides what the container takes and how it checks itself.
// Accounts (415, 461, 666) are created through ElementFactory::CreateOfKind.
#include <cstdint>

#include "finmsg/core/Element.h"
#include "finmsg/core/PointerArrays.h"
#include "finmsg/core/TagString.h"

class SyncRequest : public Element {
public:
  SyncRequest() = default;
  ~SyncRequest() override;

  uint16_t AllChildIds(const uint32_t** ids, uint16_t* count) const override;
  uint16_t IsValid() const override;
  // 0 is the account (possibly null), then the wrappers.
  Element* ChildAt(uint16_t index) const override;
  uint16_t ChildCount() const override { return uint16_t(wrappers_.Count() + 1); }
  int32_t OnChildStart(const Token& token) override;
  int32_t OnLeaf(const Token& token, const char* value) override;
  // TOKEN and the flags present, the account, then the wrappers by kind.
  int32_t WriteContent(TagWriter& writer) override;

  uint16_t TransactionCount() const { return wrappers_.Count(); }
  Element* TransactionAt(uint16_t index) const { return wrappers_.Get(index); }
  uint16_t SetTransactionAt(uint16_t index, Element* wrapper);
  virtual uint16_t AddTransaction(uint32_t kind);
  Element* Account() const { return account_; }
  uint16_t IncludeImages() const { return incImages_; }
  uint16_t UseHtml() const { return useHtml_; }
  // The kind of the holding set; passed on to the wrappers.
  void SetHolderKind(uint32_t kind);
  uint32_t HolderKind() const { return setKind_; }
  uint16_t SetToken(const TagString& text);
  // Sets a flag leaf (987, 879, 883, 626, 1008) and marks it: 1, or 0.
  uint16_t SetFlag(uint32_t id, uint16_t value);
  static int32_t InstallFactory(ElementFactory* factory);

private:
  uint16_t* FlagOf(uint32_t id);

  ElementArray wrappers_{1, 5};
  Element* account_ = nullptr;
  TagString token_;
  uint16_t useHtml_ = 0, incImages_ = 0, tokenOnly_ = 0, rejectIfMissing_ = 0, refresh_ = 0;
  uint32_t setKind_ = kNoElement;
  mutable uint32_t all_[10] = {};
};

class SyncResponse : public Element {
public:
  SyncResponse() = default;
  ~SyncResponse() override;

  uint16_t AllChildIds(const uint32_t** ids, uint16_t* count) const override;
  uint16_t IsValid() const override;
  Element* ChildAt(uint16_t index) const override;
  uint16_t ChildCount() const override { return uint16_t(wrappers_.Count() + 1); }
  int32_t OnChildStart(const Token& token) override;
  int32_t OnLeaf(const Token& token, const char* value) override;
  int32_t WriteContent(TagWriter& writer) override;

  uint16_t TransactionCount() const { return wrappers_.Count(); }
  Element* TransactionAt(uint16_t index) const { return wrappers_.Get(index); }
  uint16_t SetTransactionAt(uint16_t index, Element* wrapper);
  virtual uint16_t AddTransaction(uint32_t kind);
  Element* Account() const { return account_; }
  uint16_t LostSync() const { return lostSync_; }
  void SetHolderKind(uint32_t kind);
  uint32_t HolderKind() const { return setKind_; }
  uint16_t SetToken(const TagString& text);
  uint16_t SetLostSync(uint16_t value);
  static int32_t InstallFactory(ElementFactory* factory);

private:
  ElementArray wrappers_{1, 5};
  Element* account_ = nullptr;
  TagString token_;
  uint16_t lostSync_ = 0;
  uint32_t setKind_ = kNoElement;
  mutable uint32_t all_[6] = {};
};
