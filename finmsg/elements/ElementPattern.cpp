/*
 * Does the shared work of the element classes when they take in children and leaves and when they
 * write them out. OpenInto and OpenAppend take over a newly made child: it ends up stored in the
 * parent, or deleted if its list refuses it. Refused or unknown content may be recorded in the
 * shared DiagnosticLog, and the return value tells the reader how to go on. The leaf writers put
 * out the tag first and the value only if the tag succeeded.
 */
#include "finmsg/elements/ElementPattern.h"

#include "finmsg/elements/ElementClasses.h"

uint16_t KindIn(uint32_t kind, std::initializer_list<uint32_t> kinds) {
  for (uint32_t k : kinds)
    if (k == kind) return 1;
  return 0;
}

int32_t OpenInto(Element& parent, const Token& token, Element*& slot, Element* made) {
  if (!made) return 0;
  // The same object arriving again must not be deleted, since it is used further down.
  if (slot && slot != made) {
    // The old child's kind is read before the delete, and a later replacement relies on the
    // SetKind below in the same way.
    if (slot->Kind() != token.id) parent.ClearPresent(slot->Kind());
    delete slot;
  }
  slot = made;
  made->SetKind(token.id);
  parent.Handler()->Attach(made);
  parent.MarkPresent(token.id);
  return 0;
}

int32_t OpenAppend(Element& parent, const Token& token, ElementArray& list, Element* made,
                   uint16_t bound, int32_t failCode) {
  if (!made) return 0;
  made->SetKind(token.id);
  // Count() is the index just past the last child, so Set appends. With bound 3 and three children
  // stored, the list is not touched and the new child is deleted here.
  if (list.Count() >= bound || !list.Set(list.Count(), made)) {
    delete made;
    return BoundReached(parent, token, nullptr, failCode);
  }
  uint16_t attached = parent.Handler()->Attach(made);
  // The list already holds the child, so it is not deleted, but it stays unmarked.
  if (!attached && failCode == 7) return 7;
  parent.MarkPresent(token.id);
  return 0;
}

int32_t BoundReached(Element& parent, const Token& token, const char* value, int32_t result) {
  if (value)
    DiagnosticLog::Instance().Add(kDiagUnexpectedLeaf, token.tagText, value, token.id, &parent);
  else
    DiagnosticLog::Instance().Add(kDiagUnexpectedChild, token.tagText, "", token.id, &parent);
  return result;
}

uint16_t ConversionFailed(Element& element, const TagString& text, uint32_t id) {
  DiagnosticLog::Instance().Add(kDiagBadValue, text, TagString(""), id, &element);
  return 0;
}

int32_t UnknownChild(Element& parent, const Token& token, UnknownPolicy policy) {
  if (policy == kUnknownRefused) return 2;
  if (policy == kUnknownLogged)
    DiagnosticLog::Instance().Add(kDiagUnexpectedChild, token.tagText, "", token.id, &parent);
  return 0;
}

namespace {
// Passwords, keys, cookies and tax ids: their values never go to the log.
bool IsSecret(uint32_t id) {
  switch (id) {
    case 743:   // NEWUSERPASS
    case 745:   // NONCE
    case 913:   // SESSCOOKIE
    case 981:   // TAXID
    case 982:   // TEMPPASS
    case 1010:  // USERKEY
    case 1011:  // USERPASS
      return true;
    default:
      return false;
  }
}
}  // namespace

int32_t UnknownLeaf(Element& parent, const Token& token, const char* value,
                    UnknownPolicy policy) {
  if (policy == kUnknownRefused) return 2;
  if (policy == kUnknownLogged) {
    const char* logged = IsSecret(token.id) ? kWithheldText : value ? value : "";
    DiagnosticLog::Instance().Add(kDiagUnexpectedLeaf, token.tagText, logged, token.id, &parent);
  }
  return 0;
}

int32_t WriteEnumLeaf(TagWriter& writer, uint32_t id, const EnumTable& table, uint32_t index) {
  // Checked before the tag is written, so a bad index cannot leave a tag without its value.
  if (index >= table.count) return kWriteNotAccepted;
  int32_t result = writer.WriteLeafTag(id);
  if (result) return result;
  return writer.WriteText(TagString(table.names[index]), 1, 1);
}

int32_t WriteLeafTextItem(TagWriter& writer, uint32_t id, const TextItem& item) {
  int32_t result = writer.WriteLeafTag(id);
  if (result) return result;
  return writer.WriteTextItem(item);
}

int32_t WritePaddedLeaf(TagWriter& writer, uint32_t id, uint16_t value, uint16_t width) {
  int32_t result = writer.WriteLeafTag(id);
  if (result) return result;
  return writer.WritePadded16(value, '0', width);
}

int32_t ClampStatusCode(int32_t code) {
  // Both limits are themselves kept: 999999 stays, 1000000 becomes 2000.
  return code > 999999 || code < -99999 ? 2000 : code;
}

uint16_t SvcChgValid(const SvcChg& change) {
  // Each presence test adds 0 or 1, so a sum of 1 means exactly one of the three accounts; two of
  // them give 2 and fail.
  int to = change.IsPresent(417) + change.IsPresent(463) + change.IsPresent(668);
  int from = change.IsPresent(415) + change.IsPresent(461) + change.IsPresent(666);
  switch (change.Kind()) {
    case 972:  // SVCADD
      return to == 1 && from == 0;
    case 973:  // SVCCHG
      return to == 1 && from == 1;
    case 974:  // SVCDEL
      return to == 0 && from == 1;
    default:
      return 0;
  }
}
