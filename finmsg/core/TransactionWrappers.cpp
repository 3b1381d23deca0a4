#include "finmsg/core/TransactionWrappers.h"

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/ElementFactory.h"
#include "finmsg/core/TagWriter.h"

namespace {
const WrapperKind kRequests[] = {
    {380, {378}, 1},           {388, {384}, 1},           {423, {419}, 1},
    {467, {465}, 1},           {471, {469}, 1},           {475, {473}, 1},
    {486, {482}, 1},           {586, {584}, 1},           {620, {617}, 1},
    {642, {638, 636, 634}, 3}, {657, {653, 651, 649}, 3}, {681, {677}, 1},
    {696, {694}, 1},           {718, {713}, 1},           {787, {783, 781, 777}, 3},
    {795, {793}, 1},           {805, {803}, 1},           {811, {807}, 1},
    {821, {817, 813, 800}, 3}, {842, {840}, 1},           {854, {850, 848, 846}, 3},
    {864, {860, 858, 856}, 3}, {874, {870, 868, 866}, 3}, {899, {896}, 1},
    {943, {941}, 1},           {948, {945}, 1},           {960, {956}, 1},
    {1024, {1020, 1017}, 2},   {301, {300}, 1},           {310, {309}, 1},
    {290, {}, 0},              {354, {}, 0},              {361, {}, 0},
};
const WrapperKind kResponses[] = {
    {381, {379}, 1},           {389, {385}, 1},           {424, {420, 491, 532}, 3},
    {468, {466}, 1},           {472, {470}, 1},           {476, {474}, 1},
    {487, {483}, 1},           {587, {585}, 1},           {621, {618}, 1},
    {643, {639, 637, 635}, 3}, {658, {654, 652, 650}, 3}, {682, {678}, 1},
    {697, {695}, 1},           {719, {714}, 1},           {788, {784, 782, 778}, 3},
    {796, {794}, 1},           {806, {804}, 1},           {812, {808}, 1},
    {822, {818, 814, 801}, 3}, {843, {841}, 1},           {855, {851, 849, 847}, 3},
    {865, {861, 859, 857}, 3}, {875, {871, 869, 867}, 3}, {900, {898}, 1},
    {944, {942}, 1},           {949, {946}, 1},           {961, {957}, 1},
    {1025, {1021, 1018}, 2},   {302, {}, 0},              {311, {}, 0},
    {291, {}, 0},              {355, {}, 0},              {362, {}, 0},
};

template <size_t N> const WrapperKind* Find(const WrapperKind (&rows)[N], uint32_t kind) {
  for (const WrapperKind& r : rows)
    if (r.kind == kind) return &r;
  return nullptr;
}

// Whether id is an inner kind of any wrapper of the side.
template <size_t N> bool IsInner(const WrapperKind (&rows)[N], uint32_t id) {
  for (const WrapperKind& r : rows)
    for (uint16_t i = 0; i < r.count; ++i)
      if (r.inner[i] == id) return true;
  return false;
}

bool HoldsInner(const WrapperKind* row, const Element* inner) {
  if (!row || !inner) return false;
  for (uint16_t i = 0; i < row->count; ++i)
    if (row->inner[i] == inner->Kind()) return true;
  return false;
}

// Replaces *slot by a new element of kind id from the factory.
void Replace(Element* owner, Element*& slot, uint32_t id) {
  ElementFactory* f = ElementFactory::Instance();
  Element* made = f ? f->CreateOfKind(id) : nullptr;
  if (!made) return;
  if (slot) {
    owner->ClearPresent(slot->Kind());
    delete slot;
  }
  slot = made;
  made->SetKind(id);
  if (owner->Handler()) owner->Handler()->Attach(made);
  owner->MarkPresent(id);
}

uint16_t FillAll(uint32_t* all, uint32_t a, uint32_t b, uint32_t c, const WrapperKind* row) {
  all[0] = a;
  all[1] = b;
  all[2] = c;
  uint16_t n = 3;
  if (row)
    for (uint16_t i = 0; i < row->count; ++i) all[n++] = row->inner[i];
  return n;
}

int32_t SetText(Element* e, TagString& field, const TagString& text, uint32_t id) {
  if (!field.Assign(text)) return 0;
  return e->MarkPresent(id);
}
}  // namespace

const WrapperKind* FindWrapperKind(uint32_t kind, bool response) {
  return response ? Find(kResponses, kind) : Find(kRequests, kind);
}

TransactionRequest::~TransactionRequest() { delete inner_; }

uint16_t TransactionRequest::AllChildIds(const uint32_t** ids, uint16_t* count) const {
  *count = FillAll(all_, kTrnUidId, kCltCookieId, kTanId, FindWrapperKind(Kind(), false));
  *ids = all_;
  return 1;
}

int32_t TransactionRequest::OnChildStart(const Token& token) {
  if (!IsInner(kRequests, token.id)) return Element::OnChildStart(token);
  Replace(this, inner_, token.id);
  return 0;
}

int32_t TransactionRequest::OnLeaf(const Token& token, const char* value) {
  TagString text(value);
  if (token.id == kCltCookieId)
    cookie_.Assign(text);
  else if (token.id == kTanId)
    tan_.Assign(text);
  else if (token.id == kTrnUidId)
    trnUid_.Assign(text);
  else
    DiagnosticLog::Instance().Add(kDiagUnexpectedLeaf, token.tagText, value, token.id, this);
  MarkPresent(token.id);
  return 0;
}

int32_t TransactionRequest::WriteContent(TagWriter& w) {
  int32_t r = 0;
  if (IsPresent(kTrnUidId)) r = w.WriteLeafText(kTrnUidId, trnUid_);
  if (!r && IsPresent(kCltCookieId)) r = w.WriteLeafText(kCltCookieId, cookie_);
  if (!r && IsPresent(kTanId)) r = w.WriteLeafText(kTanId, tan_);
  if (!r && inner_) r = inner_->WriteSelf(w);
  return r;
}

uint16_t TransactionRequest::SetTrnUid(const TagString& text) { return uint16_t(SetText(this, trnUid_, text, kTrnUidId)); }
uint16_t TransactionRequest::SetCltCookie(const TagString& text) { return uint16_t(SetText(this, cookie_, text, kCltCookieId)); }
uint16_t TransactionRequest::SetTan(const TagString& text) { return uint16_t(SetText(this, tan_, text, kTanId)); }

uint16_t TransactionRequest::SetRequest(Element* inner) {
  if (inner_ || !inner) return 0;
  inner_ = inner;
  MarkPresent(inner->Kind());
  return 1;
}

uint16_t TransactionRequest::IsValid() const {
  if (!IsPresent(kTrnUidId) || Kind() == kNoElement) return 0;
  const WrapperKind* row = FindWrapperKind(Kind(), false);
  if (!row) return inner_ != nullptr;
  if (row->count == 0) return 1;  // private kinds carry only their leaves
  if (!HoldsInner(row, inner_)) return 0;
  uint16_t present = 0;
  for (uint16_t i = 0; i < row->count; ++i) present += IsPresent(row->inner[i]);
  return present == 1;
}

TransactionResponse::~TransactionResponse() {
  delete status_;
  delete inner_;
}

uint16_t TransactionResponse::AllChildIds(const uint32_t** ids, uint16_t* count) const {
  *count = FillAll(all_, kTrnUidId, kStatusId, kCltCookieId, FindWrapperKind(Kind(), true));
  *ids = all_;
  return 1;
}

Element* TransactionResponse::ChildAt(uint16_t index) const {
  if (inner_) return index == 0 ? inner_ : index == 1 ? status_ : nullptr;
  return index == 0 ? status_ : nullptr;
}

int32_t TransactionResponse::OnChildStart(const Token& token) {
  if (token.id == kStatusId) {
    Replace(this, status_, token.id);
    return 0;
  }
  if (!IsInner(kResponses, token.id)) return Element::OnChildStart(token);
  Replace(this, inner_, token.id);
  return 0;
}

int32_t TransactionResponse::OnLeaf(const Token& token, const char* value) {
  TagString text(value);
  if (token.id == kCltCookieId)
    cookie_.Assign(text);
  else if (token.id == kTrnUidId)
    trnUid_.Assign(text);
  else
    DiagnosticLog::Instance().Add(kDiagUnexpectedLeaf, token.tagText, value, token.id, this);
  MarkPresent(token.id);
  return 0;
}

int32_t TransactionResponse::WriteContent(TagWriter& w) {
  int32_t r = 0;
  if (IsPresent(kTrnUidId)) r = w.WriteLeafText(kTrnUidId, trnUid_);
  if (!r && IsPresent(kStatusId) && status_) r = status_->WriteSelf(w);
  if (!r && IsPresent(kCltCookieId)) r = w.WriteLeafText(kCltCookieId, cookie_);
  if (!r && inner_) r = inner_->WriteSelf(w);
  return r;
}

uint16_t TransactionResponse::SetTrnUid(const TagString& text) { return uint16_t(SetText(this, trnUid_, text, kTrnUidId)); }
uint16_t TransactionResponse::SetCltCookie(const TagString& text) { return uint16_t(SetText(this, cookie_, text, kCltCookieId)); }

uint16_t TransactionResponse::SetResponse(Element* inner) {
  if (inner_ || !inner) return 0;
  inner_ = inner;
  MarkPresent(inner->Kind());
  return 1;
}

uint16_t TransactionResponse::SetStatus(Element* status) {
  if (status_ || !status) return 0;
  status_ = status;
  status->SetKind(kStatusId);
  MarkPresent(kStatusId);
  return 1;
}

uint16_t TransactionResponse::IsErrorStatus() const {
  if (!IsPresent(kStatusId) || !status_) return 0;
  const StatusBase* s = dynamic_cast<const StatusBase*>(status_);
  return s && s->IsPresent(kSeverityId) && s->severity == 2;
}

uint16_t TransactionResponse::IsValid() const {
  if (!status_ || !IsPresent(kTrnUidId) || Kind() == kNoElement) return 0;
  const WrapperKind* row = FindWrapperKind(Kind(), true);
  if (!row || row->count == 0 || Kind() == 476 || Kind() == 796 || Kind() == 843) return 1;
  if (IsErrorStatus()) return 1;
  if (!HoldsInner(row, inner_)) return 0;
  uint16_t present = 0;
  for (uint16_t i = 0; i < row->count; ++i) present += IsPresent(row->inner[i]);
  return Kind() == 424 ? present >= 1 : present == 1;
}
