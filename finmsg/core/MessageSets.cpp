#include "finmsg/core/MessageSets.h"

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/ElementFactory.h"
#include "finmsg/core/SyncContainers.h"
#include "finmsg/core/TagWriter.h"
#include "finmsg/core/TransactionWrappers.h"

namespace {
constexpr uint32_t kSecListId = 891;

const SetKindRow kRequestSets[] = {
    {922, {{795, false}, {475, false}}, 2},
    {928, {{586, false}, {380, false}, {486, false}, {484, true}, {388, false}, {386, true}}, 6},
    {427, {{948, false}, {943, false}, {657, false}, {864, false}, {960, false}, {423, false},
           {421, true}, {958, true}, {655, true}, {862, true}}, 10},
    {514, {{471, false}, {467, false}}, 2},
    {692, {{696, false}, {681, false}, {679, true}}, 3},
    {646, {{642, false}, {854, false}, {640, true}, {852, true}}, 4},
    {1028, {{1024, false}, {1022, true}}, 2},
    {432, {{787, false}, {785, true}, {821, false}, {874, false}, {805, false}, {811, false},
           {819, true}, {872, true}, {809, true}}, 9},
    {581, {{718, false}, {716, true}, {620, false}}, 3},
    {894, {{899, false}}, 1},
    {838, {{842, false}}, 1},
    // The private sets each allow one private wrapper kind.
    {292, {{290, false}}, 1},
    {351, {{354, false}}, 1},
    {358, {{361, false}}, 1},
    {366, {{301, false}}, 1},
    {368, {{310, false}}, 1},
};
constexpr size_t kSetCount = sizeof kRequestSets / sizeof kRequestSets[0];

const SetKindRow* ResponseSets() {
  static SetKindRow sets[kSetCount];
  static bool built = false;
  if (!built) {
    for (size_t i = 0; i < kSetCount; ++i) {
      sets[i] = kRequestSets[i];
      sets[i].kind = kRequestSets[i].kind == 928 ? 930 : kRequestSets[i].kind + 1;
      for (uint16_t c = 0; c < sets[i].count; ++c) ++sets[i].children[c].kind;
    }
    built = true;
  }
  return sets;
}

const uint32_t kPrivateOrder[] = {361, 290, 354, 310, 301};
const uint32_t kWrapperIds[] = {290, 301, 310, 354, 361, 380, 388, 423, 467, 471, 475,
                                486, 586, 620, 642, 657, 681, 696, 718, 787, 795, 805,
                                811, 821, 842, 854, 864, 874, 899, 943, 948, 960, 1024};
const uint32_t kSyncIds[] = {386, 421, 484, 640, 655, 679, 716, 785,
                             809, 819, 852, 862, 872, 958, 1022};

template <size_t N> bool In(const uint32_t (&ids)[N], uint32_t id, uint32_t shift) {
  for (uint32_t v : ids)
    if (v + shift == id) return true;
  return false;
}

bool InRow(const SetKindRow* row, uint32_t kind) {
  if (!row) return false;
  for (uint16_t i = 0; i < row->count; ++i)
    if (row->children[i].kind == kind) return true;
  return false;
}
}  // namespace

const SetKindRow* FindSetKind(uint32_t kind, bool response) {
  const SetKindRow* sets = response ? ResponseSets() : kRequestSets;
  for (size_t i = 0; i < kSetCount; ++i)
    if (sets[i].kind == kind) return &sets[i];
  return nullptr;
}

template <typename Side> MessageSet<Side>::~MessageSet() {
  delete signOn_;
  delete secList_;
}

template <typename Side>
uint16_t MessageSet<Side>::AllChildIds(const uint32_t** ids, uint16_t* count) const {
  const SetKindRow* row = FindSetKind(Kind(), Side::kResponse);
  if (!row) return Element::AllChildIds(ids, count);
  uint16_t n = 0;
  if (Kind() == (Side::kResponse ? 923u : 922u)) all_[n++] = Side::kSignOnId;
  for (uint16_t i = 0; i < row->count; ++i) all_[n++] = row->children[i].kind;
  if (Side::kResponse && Kind() == 895) all_[n++] = kSecListId;
  *ids = all_;
  *count = n;
  return 1;
}

template <typename Side> void MessageSet<Side>::SetKind(uint32_t id) {
  Element::SetKind(id);
  for (uint16_t i = 0; i < transactions_.Count(); ++i)
    if (auto* w = dynamic_cast<typename Side::Wrapper*>(transactions_.Get(i))) w->SetHolderKind(id);
  for (uint16_t i = 0; i < syncs_.Count(); ++i)
    if (auto* s = dynamic_cast<typename Side::Sync*>(syncs_.Get(i))) s->SetHolderKind(id);
}

template <typename Side> Element* MessageSet<Side>::ChildAt(uint16_t index) const {
  uint16_t fixed = Side::kResponse ? 2 : 1;
  if (index == 0) return signOn_;
  if (Side::kResponse && index == 1) return secList_;
  index = uint16_t(index - fixed);
  if (index < transactions_.Count()) return transactions_.Get(index);
  return syncs_.Get(uint16_t(index - transactions_.Count()));
}

template <typename Side> uint16_t MessageSet<Side>::ChildCount() const {
  return uint16_t(transactions_.Count() + syncs_.Count() + (Side::kResponse ? 2 : 1));
}

template <typename Side>
uint16_t MessageSet<Side>::SetTransactionAt(uint16_t index, Element* wrapper) {
  if (index > transactions_.Count() || !transactions_.Set(index, wrapper)) return 0;
  if (auto* w = dynamic_cast<typename Side::Wrapper*>(wrapper)) w->SetHolderKind(Kind());
  return MarkPresent(wrapper->Kind());
}

template <typename Side> uint16_t MessageSet<Side>::SetSyncAt(uint16_t index, Element* sync) {
  if (index > syncs_.Count() || !syncs_.Set(index, sync)) return 0;
  if (auto* s = dynamic_cast<typename Side::Sync*>(sync)) s->SetHolderKind(Kind());
  return MarkPresent(sync->Kind());
}

template <typename Side> uint16_t MessageSet<Side>::SetSignOn(Element* e) {
  if (signOn_ || !e) return 0;
  signOn_ = e;
  MarkPresent(Side::kSignOnId);
  return 1;
}

template <typename Side> uint16_t MessageSet<Side>::SetSecList(Element* e) {
  if (!Side::kResponse || secList_ || !e) return 0;
  secList_ = e;
  MarkPresent(kSecListId);
  return 1;
}

template <typename Side> uint16_t MessageSet<Side>::AddTransaction(uint32_t kind) {
  ElementFactory* f = ElementFactory::Instance();
  Element* w = nullptr;
  if (f) {
    if constexpr (Side::kResponse)
      w = f->CreateTransactionResponse();
    else
      w = f->CreateTransactionRequest();
  }
  if (!w) return 0;
  w->SetKind(kind);
  uint16_t index = transactions_.Count();
  if (!transactions_.Set(index, w)) {
    delete w;
    return 0;
  }
  if (auto* t = dynamic_cast<typename Side::Wrapper*>(w)) t->SetHolderKind(Kind());
  if (!MarkPresent(kind)) return 0;
  return Handler() && Handler()->Attach(w) ? 1 : 0;
}

template <typename Side> uint16_t MessageSet<Side>::AddSync(uint32_t kind) {
  ElementFactory* f = ElementFactory::Instance();
  Element* s = nullptr;
  if (f) {
    if constexpr (Side::kResponse)
      s = f->CreateSyncResponse();
    else
      s = f->CreateSyncRequest();
  }
  if (!s) return 0;
  s->SetKind(kind);
  uint16_t index = syncs_.Count();
  if (!syncs_.Set(index, s)) {
    delete s;
    return 0;
  }
  if (auto* c = dynamic_cast<typename Side::Sync*>(s)) c->SetHolderKind(Kind());
  if (!MarkPresent(kind)) return 0;
  return Handler() && Handler()->Attach(s) ? 1 : 0;
}

template <typename Side> int32_t MessageSet<Side>::OpenOptional(const Token& token, Element*& place) {
  ElementFactory* f = ElementFactory::Instance();
  Element* e = place || !f ? nullptr : f->CreateOfKind(token.id);
  if (!e) {  // a second one, or none could be made
    DiagnosticLog::Instance().Add(kDiagUnexpectedChild, token.tagText, "", token.id, this);
    return place ? 0 : 7;
  }
  place = e;
  e->SetKind(token.id);
  if (Handler()) Handler()->Attach(e);
  MarkPresent(token.id);
  return 0;
}

template <typename Side> int32_t MessageSet<Side>::OnChildStart(const Token& token) {
  uint32_t shift = Side::kResponse ? 1 : 0;
  bool wrapper = In(kWrapperIds, token.id, shift);
  bool sync = In(kSyncIds, token.id, shift);
  if (wrapper || sync) {
    bool allowed = InRow(FindSetKind(Kind(), Side::kResponse), token.id) ||
                   In(kPrivateOrder, token.id, shift);
    const ElementArray& items = wrapper ? transactions_ : syncs_;
    uint16_t before = items.Count();
    uint16_t added = wrapper ? AddTransaction(token.id) : AddSync(token.id);
    // A kind the set does not allow (kept, never written), or a child not
    // stored (the set is full, or no object was made): one record each.
    if (!allowed || items.Count() == before)
      DiagnosticLog::Instance().Add(kDiagUnexpectedChild, token.tagText, "", token.id, this);
    return added ? 0 : 7;
  }
  if (token.id == Side::kSignOnId) return OpenOptional(token, signOn_);
  if (Side::kResponse && token.id == kSecListId) return OpenOptional(token, secList_);
  return Element::OnChildStart(token);
}

template <typename Side>
int32_t MessageSet<Side>::WriteKind(TagWriter& w, uint32_t kind, bool sync) const {
  const ElementArray& items = sync ? syncs_ : transactions_;
  for (uint16_t i = 0; i < items.Count(); ++i) {
    Element* e = items.Get(i);
    if (e && e->Kind() == kind) {
      int32_t r = e->WriteSelf(w);
      if (r) return r;
    }
  }
  return 0;
}

template <typename Side> int32_t MessageSet<Side>::WriteContent(TagWriter& w) {
  int32_t r = signOn_ ? signOn_->WriteSelf(w) : 0;
  const SetKindRow* row = FindSetKind(Kind(), Side::kResponse);
  for (uint16_t i = 0; !r && row && i < row->count; ++i) {
    r = WriteKind(w, row->children[i].kind, row->children[i].sync);
    if (!r && Side::kResponse && Kind() == 895 && row->children[i].kind == 900 && secList_)
      r = secList_->WriteSelf(w);
  }
  uint32_t shift = Side::kResponse ? 1 : 0;
  for (uint32_t kind : kPrivateOrder)
    if (!r && !InRow(row, kind + shift)) r = WriteKind(w, kind + shift, false);
  return r;
}

template <typename Side> uint16_t MessageSet<Side>::IsValid() const {
  uint32_t k = Kind();
  if (Side::kResponse) k = k == 930 ? 928 : k - 1;
  uint32_t shift = Side::kResponse ? 1 : 0;
  switch (k) {
    case 292: case 351: case 358: case 366: case 368: case 427: case 514: case 581: case 646:
    case 692: case 928: case 1028:
      return AnyPresent();
    case 838:
      return IsPresent(842 + shift);
    case 894:
      if (Side::kResponse) return IsPresent(kSecListId) || transactions_.Count() != 0;
      return IsPresent(899) && transactions_.Count() != 0;
    case 922:
      return IsPresent(Side::kSignOnId);
    default:
      return transactions_.Count() != 0 || syncs_.Count() != 0;
  }
}

template <typename Side> int32_t MessageSet<Side>::InstallFactory(ElementFactory* factory) {
  if (!factory) return 0;
  uint16_t r = ElementFactory::Install(factory);
  return Side::kResponse ? 0 : r;
}

template class MessageSet<RequestSetSide>;
template class MessageSet<ResponseSetSide>;
