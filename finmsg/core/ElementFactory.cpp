#include "finmsg/core/ElementFactory.h"

#include "finmsg/core/MessageDocument.h"
#include "finmsg/core/MessageRoots.h"
#include "finmsg/core/MessageSets.h"
#include "finmsg/core/SyncContainers.h"
#include "finmsg/core/TransactionWrappers.h"

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/Element.h"
#include "finmsg/core/PointerArrays.h"
#include "finmsg/core/TagString.h"

namespace {
struct CurrentFactory {
  ElementFactory* factory = nullptr;
  bool libraryMade = false;
  ~CurrentFactory() {
    if (libraryMade) delete factory;
  }
};

CurrentFactory& Current() {
  static CurrentFactory current;
  return current;
}
}  // namespace

ElementFactory* ElementFactory::Instance() {
  CurrentFactory& c = Current();
  if (!c.factory) {
    c.factory = new ElementFactory;
    c.libraryMade = c.factory != nullptr;
  }
  return c.factory;
}

uint16_t ElementFactory::Install(ElementFactory* factory) {
  if (!factory) return 0;
  CurrentFactory& c = Current();
  if (c.factory == factory) {
    c.libraryMade = false;
    return 1;
  }
  if (c.libraryMade) delete c.factory;
  c.factory = factory;
  c.libraryMade = false;
  return 1;
}

// An object whose constructor could not get its storage is not handed out.
template <typename T> T* Whole(T* made, bool complete) {
  if (made && !complete) {
    delete made;
    return nullptr;
  }
  return made;
}

TagString* ElementFactory::CreateString() {
  TagString* s = new TagString;
  return Whole(s, s && s->IsAllocated());
}

uint16_t* ElementFactory::CreateShortValue() {
  uint16_t* cell = static_cast<uint16_t*>(FmAlloc(sizeof(uint16_t)));
  if (cell) *cell = 0;
  return cell;
}

Element* ElementFactory::CreateElement() { return new Element; }

HeaderPair* ElementFactory::CreateHeaderPair() {
  HeaderPair* p = new HeaderPair;
  return Whole(p, p && p->name.IsAllocated() && p->value.IsAllocated());
}

TextItem* ElementFactory::CreateTextItem() {
  TextItem* t = new TextItem;
  return Whole(t, t && t->String().IsAllocated());
}

DiagnosticRecord* ElementFactory::CreateDiagnosticRecord() {
  DiagnosticRecord* r = new DiagnosticRecord;
  return Whole(r, r && r->tagText.IsAllocated() && r->valueText.IsAllocated());
}

MessageDocument* ElementFactory::CreateMessageDocument() { return new MessageDocument; }
Element* ElementFactory::CreateRequestDocument() { return new RequestDocument; }
Element* ElementFactory::CreateResponseDocument() { return new ResponseDocument; }
RequestRoot* ElementFactory::CreateRequestRoot() { return new RequestRoot; }
ResponseRoot* ElementFactory::CreateResponseRoot() { return new ResponseRoot; }
MessageSetRequest* ElementFactory::CreateMessageSetRequest() { return new MessageSetRequest; }
MessageSetResponse* ElementFactory::CreateMessageSetResponse() { return new MessageSetResponse; }
SyncRequest* ElementFactory::CreateSyncRequest() { return new SyncRequest; }
SyncResponse* ElementFactory::CreateSyncResponse() { return new SyncResponse; }
TransactionRequest* ElementFactory::CreateTransactionRequest() { return new TransactionRequest; }
TransactionResponse* ElementFactory::CreateTransactionResponse() { return new TransactionResponse; }

void FreeShortValue(uint16_t* cell) { FmFree(cell); }
