/*
 * Gives message elements their default behaviour and tracks which children are present. Each child
 * id has a bit in masks_, found by its position in the table that AllChildIds returns; the
 * presence checks all go through that lookup. The defaults here have no children or content and
 * log whatever child or leaf they receive.
 */
#include "finmsg/core/Element.h"

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/PointerArrays.h"
#include "finmsg/core/TagWriter.h"

Element::~Element() {
  if (logged_) DiagnosticLog::Instance().ForgetElement(this);
}

uint16_t Element::AllChildIds(const uint32_t** ids, uint16_t* count) const {
  if (ids) *ids = nullptr;
  if (count) *count = 0;
  return 0;
}

uint16_t Element::RequiredChildIds(const uint32_t** ids, uint16_t* count) const {
  if (ids) *ids = nullptr;
  if (count) *count = 0;
  return 0;
}

int32_t Element::WriteContent(TagWriter&) { return 0; }

int32_t Element::WriteSelf(TagWriter& writer, uint32_t id) {
  // Lets one element be written under another tag; start and end tag use the same id. The first
  // nonzero result ends the writing at once, so a failure in the content leaves out the end tag.
  if (id == kNoElement) id = Kind();
  int32_t r = writer.WriteStartTag(id);
  if (r != 0) return r;
  r = WriteContent(writer);
  if (r != 0) return r;
  return writer.WriteEndTag(id);
}

Element* Element::ChildAt(uint16_t) const { return nullptr; }

int32_t Element::OnChildStart(const Token& token) {
  DiagnosticLog::Instance().Add(kDiagUnexpectedChild, token.tagText, "", token.id, this);
  return 0;
}

int32_t Element::OnLeaf(const Token& token, const char* value) {
  DiagnosticLog::Instance().Add(kDiagUnexpectedLeaf, token.tagText, value, token.id, this);
  return 0;
}

// Gives 4 without a handler and 0 otherwise, whether or not the token closed the element.
int32_t Element::CloseIfKind(const Token& token) {
  if (!handler_) return 4;
  if (token.id == Kind()) handler_->CloseCurrent();
  return 0;
}

int Element::PositionOf(uint32_t id) const {
  const uint32_t* ids = nullptr;
  uint16_t count = 0;
  if (!AllChildIds(&ids, &count) || !ids) return -1;
  // The masks hold 96 bits, so ids further down the table are treated as unknown.
  if (count > 96) count = 96;
  for (uint16_t i = 0; i < count; ++i)
    if (ids[i] == id) return i;
  return -1;
}

uint16_t Element::MarkPresent(uint32_t id) {
  int p = PositionOf(id);
  if (p < 0) return 0;
  // Position 40, for example, is bit 8 of word 1.
  masks_[p / 32] |= uint32_t(1) << (p % 32);
  return 1;
}

uint16_t Element::MarkPresentAt(uint32_t id, int position, const uint32_t* own, uint16_t ownCount) {
  const uint32_t* ids = nullptr;
  uint16_t count = 0;
  // The given position counts only if this element's table is the very one the caller took it
  // from; otherwise the id is searched for.
  if (position < 0 || position >= 96 || position >= ownCount || !AllChildIds(&ids, &count) || ids != own ||
      count != ownCount)
    return MarkPresent(id);
  masks_[position / 32] |= uint32_t(1) << (position % 32);
  return 1;
}

uint16_t Element::ClearPresent(uint32_t id) {
  int p = PositionOf(id);
  if (p < 0) return 0;
  masks_[p / 32] &= ~(uint32_t(1) << (p % 32));
  return 1;
}

uint16_t Element::IsPresent(uint32_t id) const {
  int p = PositionOf(id);
  if (p < 0) return 0;
  return (masks_[p / 32] >> (p % 32)) & 1;
}

uint32_t Element::FirstMissingRequired() const {
  const uint32_t* ids = nullptr;
  uint16_t count = 0;
  if (!RequiredChildIds(&ids, &count) || !ids) return kNoElement;
  for (uint16_t i = 0; i < count; ++i)
    if (!IsPresent(ids[i])) return ids[i];
  return kNoElement;
}

uint16_t Element::AllRequiredPresent() const {
  const uint32_t* ids = nullptr;
  uint16_t count = 0;
  if (!RequiredChildIds(&ids, &count) || !ids) return 1;
  for (uint16_t i = 0; i < count; ++i)
    if (!IsPresent(ids[i])) return 0;
  return 1;
}

uint16_t Element::AnyPresent() const {
  const uint32_t* ids = nullptr;
  uint16_t count = 0;
  if (!AllChildIds(&ids, &count) || !ids) return 0;
  for (uint16_t i = 0; i < count; ++i)
    if (IsPresent(ids[i])) return 1;
  return 0;
}

uint16_t Element::ExactlyOnePresent() const {
  const uint32_t* ids = nullptr;
  uint16_t count = 0;
  if (!AllChildIds(&ids, &count) || !ids) return 0;
  if (count > 96) count = 96;
  int found = 0;
  for (uint16_t i = 0; i < count; ++i) {
    // An id listed twice shares the bit of its first position.
    if (PositionOf(ids[i]) != i) continue;
    if (IsPresent(ids[i]) && ++found > 1) return 0;
  }
  return found == 1;
}

uint16_t Element::VisitChildren() {
  for (int16_t i = 0; i < int16_t(ChildCount()); ++i) {
    Element* child = ChildAt(uint16_t(i));
    if (child) child->Visit();
  }
  return 1;
}

uint16_t Element::OpenAs(uint32_t id) {
  SetKind(id);
  if (!handler_) return 0;
  // The kind is set before Attach, and the element's own id is marked only after Attach succeeds.
  if (!handler_->Attach(this)) return 0;
  MarkPresent(id);
  return 1;
}

void ElementArrayTraits::Destroy(Element* e) { delete e; }
