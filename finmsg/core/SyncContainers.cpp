/*
 * Builds, checks and writes the OFX synchronisation containers while a parse handler feeds them.
 * One kind table serves both directions, because a response id is the request id plus 1. Start
 * tags arrive at OnChildStart, which makes wrappers and accounts through the factory and attaches
 * them to the handler; values arrive at OnLeaf, which marks what it stored as present. IsValid and
 * WriteContent go by those marks, so a leaf stored without its mark is neither counted nor
 * written.
 */
#include "finmsg/core/SyncContainers.h"

#include "finmsg/core/Converters.h"
#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/ElementFactory.h"
#include "finmsg/core/TagWriter.h"
#include "finmsg/core/TransactionWrappers.h"

namespace {
constexpr uint32_t kToken = 986, kTokenOnly = 987, kRefresh = 879, kRejectIfMissing = 883,
                   kIncImages = 626, kUseHtml = 1008, kLostSync = 711;
constexpr uint32_t kBankAcct = 415, kCcAcct = 461, kInvAcct = 666;

// Account rule of a kind: 0 none, else the one account id required, or
// kBankOrCard for exactly one of 415 and 461.
constexpr uint32_t kBankOrCard = 1;
// One row per request kind; the matching response kind and response wrapper are each one higher.
// needsMailFlags concerns requests only, and the two account rules may differ: row 640 asks no
// account of the request but 415 of response 641.
struct SyncKind {
  uint32_t kind;
  uint32_t wrapper;
  uint32_t requestAccount;
  bool needsMailFlags;
  uint32_t responseAccount;
};
const SyncKind kKinds[] = {
    {386, 388, 0, false, 0},          {421, 423, kBankOrCard, true, kBankOrCard},
    {484, 486, 0, false, 0},          {640, 642, 0, false, kBankAcct},
    {655, 657, kBankAcct, false, kBankAcct}, {679, 681, kInvAcct, true, kInvAcct},
    {716, 718, 0, true, 0},           {785, 787, 0, false, 0},
    {809, 811, 0, true, 0},           {819, 821, kBankAcct, false, kBankAcct},
    {852, 854, kBankAcct, false, kBankAcct}, {862, 864, kBankAcct, false, kBankAcct},
    {872, 874, kBankAcct, false, kBankAcct}, {958, 960, kBankAcct, false, kBankAcct},
    {1022, 1024, kBankAcct, false, kBankAcct},
};

// Null means a kind without a row, which callers treat as a container without account or mail
// rules, not as an error. Response kind 422 matches row 421, since 421 + 1 = 422.
const SyncKind* FindKind(uint32_t kind, bool response) {
  for (const SyncKind& k : kKinds)
    if (k.kind + (response ? 1 : 0) == kind) return &k;
  return nullptr;
}

const uint32_t kRequestWrappers[] = {380, 388, 423, 486, 586, 642, 657, 681, 718,
                                     787, 805, 811, 821, 854, 864, 874, 960, 1024};
const uint32_t kWriteOrder[] = {388, 486, 423, 960, 657, 864, 681, 642,
                                854, 1024, 787, 821, 874, 811, 718};

bool IsWrapper(uint32_t id, bool response) {
  for (uint32_t w : kRequestWrappers)
    if (w + (response ? 1 : 0) == id) return w != 805 || !response;  // no 806 in a response
  return false;
}

bool IsAccount(uint32_t id) { return id == kBankAcct || id == kCcAcct || id == kInvAcct; }

// The ALL list: leaves, accounts the kind knows, and its wrapper kind.
uint16_t FillAll(uint32_t* all, const uint32_t* leaves, uint16_t leafCount, const SyncKind* k,
                 bool response) {
  // The callers' arrays must hold the longest list: a request of kind 421 takes 6 leaves, 2
  // accounts and 1 wrapper, 9 of 10 places; response 422 takes 2 + 2 + 1, 5 of 6. A further leaf
  // or account needs larger all_ arrays.
  uint16_t n = 0;
  for (uint16_t i = 0; i < leafCount; ++i) all[n++] = leaves[i];
  if (k) {
    uint32_t account = response ? k->responseAccount : k->requestAccount;
    if (account == kBankOrCard) {
      all[n++] = kBankAcct;
      all[n++] = kCcAcct;
    } else if (account) {
      all[n++] = account;
    }
    all[n++] = k->wrapper + (response ? 1 : 0);
  }
  return n;
}

// The new account is made before the old one goes, so a failed creation returns 4 and leaves the
// container as it was. A second account replaces the first, whatever its id, and the old presence
// mark is cleared with it. The container deletes the account in its destructor.
int32_t OpenAccount(Element* owner, Element*& account, uint32_t id) {
  ElementFactory* f = ElementFactory::Instance();
  Element* made = f ? f->CreateOfKind(id) : nullptr;
  if (!made) return 4;
  if (account) {
    owner->ClearPresent(account->Kind());
    delete account;
  }
  account = made;
  made->SetKind(id);
  if (owner->Handler()) owner->Handler()->Attach(made);
  owner->MarkPresent(id);
  return 0;
}

// For kBankOrCard the two marks are added and must give exactly 1, so neither account and both
// accounts fail alike.
bool AccountRule(const Element* e, uint32_t rule) {
  if (rule == 0) return true;
  if (rule == kBankOrCard) return e->IsPresent(kBankAcct) + e->IsPresent(kCcAcct) == 1;
  return e->IsPresent(rule) != 0;
}

template <typename Wrapper>
uint16_t StoreWrapper(Element* owner, ElementArray& wrappers, uint16_t index, Element* wrapper,
                      uint32_t setKind) {
  // An index equal to Count() appends; a larger one would leave a gap and is refused. On 0 nothing
  // was marked and the wrapper is still the caller's to delete.
  if (index > wrappers.Count() || !wrappers.Set(index, wrapper)) return 0;
  owner->MarkPresent(wrapper->Kind());
  if (Wrapper* w = dynamic_cast<Wrapper*>(wrapper)) w->SetHolderKind(setKind);
  return 1;
}

template <typename Wrapper>
uint16_t AddWrapper(Element* owner, ElementArray& wrappers, uint32_t kind, uint32_t setKind,
                    Wrapper* (ElementFactory::*create)()) {
  ElementFactory* f = ElementFactory::Instance();
  Wrapper* w = f ? (f->*create)() : nullptr;
  if (!w) return 0;
  // The kind must be set before the store, because StoreWrapper marks the owner with
  // wrapper->Kind().
  w->SetKind(kind);
  if (!StoreWrapper<Wrapper>(owner, wrappers, wrappers.Count(), w, setKind)) {
    delete w;
    return 0;
  }
  // From here the array has the wrapper, so it must not be deleted; 0 now means that it is stored
  // but no handler took it.
  return owner->Handler() && owner->Handler()->Attach(w) ? 1 : 0;
}

// Goes over the array once per kind of the write order, so wrappers stored as 811, 388 are written
// 388 first, and those of one kind keep their stored order. The first nonzero result ends the
// writing.
int32_t WriteWrappers(const ElementArray& wrappers, TagWriter& w, bool response) {
  for (uint32_t kind : kWriteOrder) {
    for (uint16_t i = 0; i < wrappers.Count(); ++i) {
      Element* e = wrappers.Get(i);
      if (e && e->Kind() == kind + (response ? 1 : 0)) {
        int32_t r = e->WriteSelf(w);
        if (r) return r;
      }
    }
  }
  return 0;
}
}  // namespace

SyncRequest::~SyncRequest() { delete account_; }

uint16_t SyncRequest::AllChildIds(const uint32_t** ids, uint16_t* count) const {
  // The mail leaves stand last, so that a count of 4 cuts off just these two.
  static const uint32_t kLeaves[] = {kToken, kTokenOnly, kRefresh, kRejectIfMissing, kIncImages, kUseHtml};
  const SyncKind* k = FindKind(Kind(), false);
  // Only the mail kinds carry INCIMAGES and USEHTML.
  *count = FillAll(all_, kLeaves, k && k->needsMailFlags ? 6 : 4, k, false);
  *ids = all_;
  return 1;
}

Element* SyncRequest::ChildAt(uint16_t index) const {
  return index == 0 ? account_ : wrappers_.Get(uint16_t(index - 1));
}

uint16_t SyncRequest::SetTransactionAt(uint16_t index, Element* wrapper) {
  return StoreWrapper<TransactionRequest>(this, wrappers_, index, wrapper, setKind_);
}

uint16_t SyncRequest::AddTransaction(uint32_t kind) {
  return AddWrapper<TransactionRequest>(this, wrappers_, kind, setKind_,
                                        &ElementFactory::CreateTransactionRequest);
}

// Kept as well as passed on, because wrappers added later take it from setKind_.
void SyncRequest::SetHolderKind(uint32_t kind) {
  setKind_ = kind;
  for (uint16_t i = 0; i < wrappers_.Count(); ++i)
    if (auto* w = dynamic_cast<TransactionRequest*>(wrappers_.Get(i))) w->SetHolderKind(kind);
}

// Null tells OnLeaf and SetFlag that the id is no flag; kToken gives null too, so OnLeaf has to
// handle it first.
uint16_t* SyncRequest::FlagOf(uint32_t id) {
  switch (id) {
    case kTokenOnly: return &tokenOnly_;
    case kRefresh: return &refresh_;
    case kRejectIfMissing: return &rejectIfMissing_;
    case kIncImages: return &incImages_;
    case kUseHtml: return &useHtml_;
    default: return nullptr;
  }
}

uint16_t SyncRequest::SetToken(const TagString& text) {
  return token_.Assign(text) ? MarkPresent(kToken) : 0;
}

uint16_t SyncRequest::SetFlag(uint32_t id, uint16_t value) {
  uint16_t* flag = FlagOf(id);
  if (!flag) return 0;
  *flag = value ? 1 : 0;
  return MarkPresent(id);
}

int32_t SyncRequest::OnChildStart(const Token& token) {
  if (IsWrapper(token.id, false)) {
    // AddTransaction gives 0 both for a wrapper that was not stored and for one that was stored
    // but not attached. The count before and after tells the two apart: only the first is logged,
    // and both return 7.
    uint16_t before = wrappers_.Count();
    uint16_t added = AddTransaction(token.id);
    if (wrappers_.Count() == before)  // not stored: the container is full
      DiagnosticLog::Instance().Add(kDiagUnexpectedChild, token.tagText, "", token.id, this);
    return added ? 0 : 7;
  }
  if (IsAccount(token.id)) return OpenAccount(this, account_, token.id);
  return Element::OnChildStart(token);
}

// Returns 0 in each case: an unknown leaf is only logged, and a flag that ParseYesNo refuses gets
// no mark.
int32_t SyncRequest::OnLeaf(const Token& token, const char* value) {
  TagString text(value);
  if (token.id == kToken) {
    SetToken(text);
  } else if (uint16_t* flag = FlagOf(token.id)) {
    if (ParseYesNo(text, *flag)) MarkPresent(token.id);
  } else {
    DiagnosticLog::Instance().Add(kDiagUnexpectedLeaf, token.tagText, value, token.id, this);
  }
  return 0;
}

int32_t SyncRequest::WriteContent(TagWriter& w) {
  int32_t r = 0;
  if (IsPresent(kToken)) r = w.WriteLeafText(kToken, token_);
  const uint32_t flags[] = {kTokenOnly, kRefresh, kRejectIfMissing, kIncImages, kUseHtml};
  for (uint32_t id : flags)
    if (!r && IsPresent(id)) r = w.WriteLeafYesNo(id, *FlagOf(id));
  if (!r && account_) r = account_->WriteSelf(w);
  return r ? r : WriteWrappers(wrappers_, w, false);
}

// Exactly one of token, token-only and refresh must be present: none adds up to 0 and two to 2,
// and both fail. Kind 679 then also needs account 666 and both mail leaves, while a kind without a
// row is accepted at that point.
uint16_t SyncRequest::IsValid() const {
  if (!IsPresent(kRejectIfMissing)) return 0;
  if (IsPresent(kToken) + IsPresent(kTokenOnly) + IsPresent(kRefresh) != 1) return 0;
  const SyncKind* k = FindKind(Kind(), false);
  if (!k) return 1;
  if (!AccountRule(this, k->requestAccount)) return 0;
  return !k->needsMailFlags || (IsPresent(kIncImages) && IsPresent(kUseHtml));
}

int32_t SyncRequest::InstallFactory(ElementFactory* factory) {
  if (factory) ElementFactory::Install(factory);
  return 0;
}

SyncResponse::~SyncResponse() { delete account_; }

// Looks the kind up as a response, so 641 uses row 640 and lists the two leaves, account 415 and
// wrapper 643.
uint16_t SyncResponse::AllChildIds(const uint32_t** ids, uint16_t* count) const {
  static const uint32_t kLeaves[] = {kToken, kLostSync};
  *count = FillAll(all_, kLeaves, 2, FindKind(Kind(), true), true);
  *ids = all_;
  return 1;
}

Element* SyncResponse::ChildAt(uint16_t index) const {
  return index == 0 ? account_ : wrappers_.Get(uint16_t(index - 1));
}

uint16_t SyncResponse::SetTransactionAt(uint16_t index, Element* wrapper) {
  return StoreWrapper<TransactionResponse>(this, wrappers_, index, wrapper, setKind_);
}

uint16_t SyncResponse::AddTransaction(uint32_t kind) {
  return AddWrapper<TransactionResponse>(this, wrappers_, kind, setKind_,
                                         &ElementFactory::CreateTransactionResponse);
}

void SyncResponse::SetHolderKind(uint32_t kind) {
  setKind_ = kind;
  for (uint16_t i = 0; i < wrappers_.Count(); ++i)
    if (auto* w = dynamic_cast<TransactionResponse*>(wrappers_.Get(i))) w->SetHolderKind(kind);
}

uint16_t SyncResponse::SetToken(const TagString& text) {
  return token_.Assign(text) ? MarkPresent(kToken) : 0;
}

uint16_t SyncResponse::SetLostSync(uint16_t value) {
  lostSync_ = value ? 1 : 0;
  return MarkPresent(kLostSync);
}

int32_t SyncResponse::OnChildStart(const Token& token) {
  if (IsWrapper(token.id, true)) {
    uint16_t before = wrappers_.Count();
    uint16_t added = AddTransaction(token.id);
    if (wrappers_.Count() == before)  // not stored: the container is full
      DiagnosticLog::Instance().Add(kDiagUnexpectedChild, token.tagText, "", token.id, this);
    return added ? 0 : 7;
  }
  if (IsAccount(token.id)) return OpenAccount(this, account_, token.id);
  return Element::OnChildStart(token);
}

int32_t SyncResponse::OnLeaf(const Token& token, const char* value) {
  TagString text(value);
  if (token.id == kToken) {
    SetToken(text);
  } else if (token.id == kLostSync) {
    if (ParseYesNo(text, lostSync_)) MarkPresent(kLostSync);
  } else {
    DiagnosticLog::Instance().Add(kDiagUnexpectedLeaf, token.tagText, value, token.id, this);
  }
  return 0;
}

int32_t SyncResponse::WriteContent(TagWriter& w) {
  int32_t r = 0;
  if (IsPresent(kToken)) r = w.WriteLeafText(kToken, token_);
  if (!r && IsPresent(kLostSync)) r = w.WriteLeafYesNo(kLostSync, lostSync_);
  if (!r && account_) r = account_->WriteSelf(w);
  return r ? r : WriteWrappers(wrappers_, w, true);
}

// The token is needed in every response, while a missing LOSTSYNC is accepted. Kind 422 also needs
// exactly one of 415 and 461.
uint16_t SyncResponse::IsValid() const {
  if (!IsPresent(kToken)) return 0;
  const SyncKind* k = FindKind(Kind(), true);
  return !k || AccountRule(this, k->responseAccount);
}

int32_t SyncResponse::InstallFactory(ElementFactory* factory) {
  if (factory) ElementFactory::Install(factory);
  return 0;
}
