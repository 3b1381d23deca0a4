#include "finmsg/core/MessageRoots.h"

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/ElementFactory.h"
#include "finmsg/core/TagWriter.h"

const uint32_t RequestRootSide::kOrder[16] = {922, 928, 427, 514, 692, 646, 1028, 432,
                                              581, 894, 838, 358, 292, 351, 368, 366};
const uint32_t ResponseRootSide::kOrder[16] = {923, 930, 428, 515, 693, 647, 1029, 433,
                                               582, 895, 839, 359, 293, 352, 369, 367};

template <typename Side>
uint16_t MessageRoot<Side>::AllChildIds(const uint32_t** ids, uint16_t* count) const {
  *ids = Side::kOrder;
  *count = 16;
  return 1;
}

template <typename Side> uint16_t MessageRoot<Side>::IsValid() const {
  return IsPresent(Side::kOrder[0]) && MessageSetCount() > 0;
}

template <typename Side>
typename Side::Set* MessageRoot<Side>::MessageSetAt(uint16_t index) const {
  return static_cast<typename Side::Set*>(sets_.Get(index));
}

template <typename Side>
uint16_t MessageRoot<Side>::SetMessageSetAt(uint16_t index, typename Side::Set* set) {
  if (index > sets_.Count() || !sets_.Set(index, set)) return 0;
  return MarkPresent(set->Kind());
}

template <typename Side> uint16_t MessageRoot<Side>::AddMessageSet(uint32_t kind) {
  ElementFactory* f = ElementFactory::Instance();
  typename Side::Set* set = nullptr;
  if (f) {
    if constexpr (Side::kResponse)
      set = f->CreateMessageSetResponse();
    else
      set = f->CreateMessageSetRequest();
  }
  if (!set) return 0;
  set->SetKind(kind);
  if (!SetMessageSetAt(MessageSetCount(), set)) return 0;
  return Handler() && Handler()->Attach(set) ? 1 : 0;
}

template <typename Side> int32_t MessageRoot<Side>::OnChildStart(const Token& token) {
  for (uint32_t kind : Side::kOrder)
    if (kind == token.id) {
      uint16_t before = MessageSetCount();
      uint16_t added = AddMessageSet(token.id);
      if (MessageSetCount() == before)  // not stored
        DiagnosticLog::Instance().Add(kDiagUnexpectedChild, token.tagText, "", token.id, this);
      return added ? 0 : 7;
    }
  return Element::OnChildStart(token);
}

template <typename Side> int32_t MessageRoot<Side>::WriteContent(TagWriter& w) {
  for (uint32_t kind : Side::kOrder) {
    for (uint16_t i = 0; i < sets_.Count(); ++i) {
      Element* set = sets_.Get(i);
      if (set && set->Kind() == kind) {
        int32_t r = set->WriteSelf(w);
        if (r) return r;
      }
    }
  }
  return 0;
}

template <typename Side> int32_t MessageRoot<Side>::InstallFactory(ElementFactory* factory) {
  if (factory) ElementFactory::Install(factory);
  return 0;
}

template class MessageRoot<RequestRootSide>;
template class MessageRoot<ResponseRootSide>;
