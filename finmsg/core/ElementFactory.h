#pragma once
// The one place where the library creates its objects. The current factory
// is the library's default one (made on first use) or one installed by the
// caller, whose create operations may return subclasses of the expected
// classes. Every create operation returns a new object owned by the caller,
// or null when memory runs out; nothing is reported and no state changes.
// Users ask Instance() anew for every creation and keep no reference to it.
//
// This header holds the core-object operations; the container, document and
// element-class operations join the interface with their classes.
#include <cstdint>

#include "finmsg/core/FmMemory.h"
#include "finmsg/elements/ElementClassList.h"

class Element;
class MessageDocument;
class HeaderPresetDocument;
class RequestRoot;
class ResponseRoot;
class MessageSetRequest;
class MessageSetResponse;
class TransactionRequest;
class TransactionResponse;
class SyncRequest;
class SyncResponse;
class TagString;
class TextItem;
struct HeaderPair;
struct DiagnosticRecord;
#define FINMSG_DECLARE_CLASS(Name) class Name;
FINMSG_ELEMENT_CLASSES(FINMSG_DECLARE_CLASS)
#undef FINMSG_DECLARE_CLASS

class ElementFactory : public FmObject {
public:
  ElementFactory() = default;
  virtual ~ElementFactory() = default;
  ElementFactory(const ElementFactory&) = delete;
  ElementFactory& operator=(const ElementFactory&) = delete;

  // The current factory; creates the library's default one when there is
  // none. Null only when that creation fails.
  static ElementFactory* Instance();
  // Makes `factory` current and caller-owned (the library never destroys it);
  // a current library-made factory is destroyed. Null is refused: 0.
  static uint16_t Install(ElementFactory* factory);

  // An empty TagString (allocated, length 0).
  virtual TagString* CreateString();
  // One 16-bit cell; its content is 0 until the caller stores a value.
  virtual uint16_t* CreateShortValue();
  // A bare Element of kind 371.
  virtual Element* CreateElement();
  // A HeaderPair with empty name and value.
  virtual HeaderPair* CreateHeaderPair();
  // An empty TextItem.
  virtual TextItem* CreateTextItem();

  // Documents (372, 373, 374), roots (747) and the generic containers
  // (kind 371 until their holder sets it).
  virtual MessageDocument* CreateMessageDocument();
  virtual Element* CreateRequestDocument();
  virtual Element* CreateResponseDocument();
  virtual RequestRoot* CreateRequestRoot();
  virtual ResponseRoot* CreateResponseRoot();
  virtual MessageSetRequest* CreateMessageSetRequest();
  virtual MessageSetResponse* CreateMessageSetResponse();
  virtual SyncRequest* CreateSyncRequest();
  virtual SyncResponse* CreateSyncResponse();
  virtual TransactionRequest* CreateTransactionRequest();
  virtual TransactionResponse* CreateTransactionResponse();

  // The element class of an element id: the containers create their inner
  // requests and responses, status, sign-on, security-list and account
  // children through it. Defined with the element classes: the create
  // operation of the class of that id (null for an id without one).
  virtual Element* CreateOfKind(uint32_t id);

  // The element classes' name for CreateString.
  TagString* CreateTagString() { return CreateString(); }
  // The element classes, one operation each (defined with the classes).
#define FINMSG_DECLARE_CREATE(Name) virtual Name* Create##Name();
  FINMSG_ELEMENT_CLASSES(FINMSG_DECLARE_CREATE)
#undef FINMSG_DECLARE_CREATE

  // A record with code 0, no element and empty texts; not replaceable.
  DiagnosticRecord* CreateDiagnosticRecord();
};

// Frees a cell made by CreateShortValue.
void FreeShortValue(uint16_t* cell);
