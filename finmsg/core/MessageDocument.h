#pragma once
// Message documents: the outermost objects of a message.
//
// A document writes its header block (free header pairs, then the twelve
// header slots that exist, then a blank line) and then either its roots or,
// when it has a boundary, its parts: each part is written into a buffer of
// its own, its slot 1 (PARTLENGTH) set to that byte count, and its header
// block and body follow an opening line made of kBoundaryPrefix and the
// boundary. After the last part come the trailing text and the closing line
// (the opening line followed by kBoundaryPrefix), both in the same unescaped
// form as the opening line.
//
// Header values and boundaries holding CR or LF, and names other than
// printable ASCII without blanks, ':' or '<', are refused, so no caller value can start a header line or a boundary of
// its own.
//
// A complete OFX 1.0 message sets slot 0 (OFXHEADER) to "100" and slots 5-9;
// SetStandardHeaders does that. HeaderPresetDocument presets slots 2-4.
#include <cstdint>

#include "finmsg/core/Element.h"
#include "finmsg/core/MessageRoots.h"
#include "finmsg/core/PointerArrays.h"
#include "finmsg/core/TagReader.h"
#include "finmsg/core/TagString.h"

class TagWriter;

constexpr uint32_t kMessageDocumentKind = 372;
constexpr uint32_t kRequestDocumentKind = 373;
constexpr uint32_t kResponseDocumentKind = 374;
constexpr uint16_t kPartLengthSlot = 1;
constexpr const char* kBoundaryPrefix = "--";
constexpr const char* kHeaderSeparator = ":";

class MessageDocument : public Element, public HeaderSink {
public:
  MessageDocument();
  ~MessageDocument() override = default;

  uint16_t AllChildIds(const uint32_t** ids, uint16_t* count) const override;
  uint16_t RequiredChildIds(const uint32_t** ids, uint16_t* count) const override;

  // Slot 0-11 takes the text: 1. 0 for another index or a text with CR/LF.
  uint16_t SetHeader(uint16_t index, const char* text);
  // A slot index as SetHeader; otherwise a free header line (name may be
  // null): 0, 2 for a name or value refused, 3 when no pair can be made.
  int32_t AddHeaderPair(uint16_t index, const char* value, const TagString* name);
  uint16_t HasHeader(uint16_t index) const;
  uint16_t HasPresetHeader() const { return HasHeader(2); }
  const char* Header(uint16_t index) const;
  uint16_t HeaderPairCount() const { return pairs_.Count(); }
  const HeaderPair* HeaderPairAt(uint16_t index) const { return pairs_.Get(index); }
  // OFXHEADER 100, ENCODING USASCII, CHARSET 1252, COMPRESSION NONE,
  // OLDFILEUID NONE and NEWFILEUID (NONE when null): 1, or 0.
  uint16_t SetStandardHeaders(const char* newFileUid);

  // A boundary makes the body multi-part: 1; 0 for a text with a control
  // character (CR, LF among them) or a byte of 127 or more.
  uint16_t SetBoundary(const char* text);
  const TagString& Boundary() const { return boundary_; }
  uint16_t SetTrailingText(const char* text);
  // Appends a part (owned; it then writes no header block of its own).
  uint16_t AddPart(MessageDocument* part);
  uint16_t PartCount() const { return parts_.Count(); }
  MessageDocument* Part(uint16_t index) const;
  // While set (non-null) the document writes no header block of its own.
  void SetHeaderSkip(const void* owner) { headerSkip_ = owner; }

  virtual int32_t WriteHeaders(TagWriter& writer);
  int32_t WriteEnvelope(TagWriter& writer);
  int32_t WriteContent(TagWriter& writer) override { return WriteEnvelope(writer); }

  // Reader operations: aggregates and leaves are not taken (2, no diagnostic).
  int32_t OnChildStart(const Token& token) override;
  int32_t OnLeaf(const Token& token, const char* value) override;
  // A header line read: a slot name fills its slot, another a free pair.
  void OnHeader(const TagString& name, const TagString& value) override;

  static int32_t UseFactory(ElementFactory* factory);

private:
  const void* headerSkip_ = nullptr;
  HeaderPairArray pairs_{1, 4};
  TagString boundary_;
  TagString trailing_;
  ElementArray parts_{1, 1};
  StringArray headers_{1, 8};
};

class HeaderPresetDocument : public MessageDocument {
public:
  // Slots 2-4: DATA OFXSGML, VERSION 102, SECURITY NONE.
  HeaderPresetDocument();
};

// A document whose roots are request or response roots (Side::Root, made
// by Side::Create through the factory).
template <typename Side> class RootDocument : public HeaderPresetDocument {
public:
  using Root = typename Side::Root;
  RootDocument() { SetKind(Side::kDocumentKind); }
  // A start tag of the root (747) creates the next root and attaches it;
  // other tags are ignored. 4 without a handler or factory.
  int32_t OnChildStart(const Token& token) override;
  int32_t OnLeaf(const Token&, const char*) override { return 0; }
  // Marks 747 present and stores the root (a null root is refused: 0).
  uint16_t SetRoot(uint16_t index, Root* root);
  uint16_t AddRoot(Root* root) { return SetRoot(roots_.Count(), root); }
  uint16_t RootCount() const { return roots_.Count(); }
  Root* RootAt(uint16_t index) const { return roots_.Get(index); }
  Element* ChildAt(uint16_t index) const override { return roots_.Get(index); }
  uint16_t ChildCount() const override { return roots_.Count(); }
  // The envelope, then each root under its own tags.
  int32_t WriteContent(TagWriter& writer) override;

private:
  struct Traits {
    static Root* Create() { return Side::Create(); }
    static void Destroy(Root* r) { delete r; }
  };
  OwningPtrArray<Root, Traits> roots_{1, 1};
};

struct RequestDocumentSide {
  using Root = RequestRoot;
  static constexpr uint32_t kDocumentKind = kRequestDocumentKind;
  static RequestRoot* Create();
};
struct ResponseDocumentSide {
  using Root = ResponseRoot;
  static constexpr uint32_t kDocumentKind = kResponseDocumentKind;
  static ResponseRoot* Create();
};

class RequestDocument : public RootDocument<RequestDocumentSide> {};
class ResponseDocument : public RootDocument<ResponseDocumentSide> {};

// Reads a message (header block, then the body) into a document: 0, 1
// when the reader logged markup problems or the message is unusable (no
// body, no root, a part count past the end; each logged with code 8), or
// kReadValueDropped when a value too long to hold was dropped (logged too). When the body opens with a
// boundary line and makePart is given, the body is multi-part: each part is
// a new document from makePart with its own header block, whose PARTLENGTH
// gives the byte count of its body (checked against what is left; without a
// usable count the body runs to the next boundary line), then the trailing
// text and the closing line.
int32_t ReadMessage(const char* data, uint32_t size, MessageDocument& document,
                    MessageDocument* (*makePart)() = nullptr);
