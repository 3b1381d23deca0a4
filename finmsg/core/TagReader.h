#pragma once
// Reads OFX 1.0 tagged text (its SGML form) into element trees: the header
// block of NAME:VALUE lines, then tags. It is the ParseHandler of the
// elements it fills: it hands each start tag of an aggregate to the element
// being read (Element::OnChildStart, which creates and attaches the child),
// each leaf with its decoded value (Element::OnLeaf) and each end tag
// (Element::CloseIfKind).
//
// What follows a start tag is decided by the tag dictionary: an aggregate,
// a leaf (its value runs to the next "<", trailing white space dropped), or
// a text that runs over lines to its own end tag (MSGBODY, EXTDPMTDSC). A
// tag the dictionary does not know is a leaf when a value follows it.
// Values are decoded: &lt; &gt; &amp; &quot; and &#N; (1 to 255); another
// "&" is kept as it stands and the value is logged with code 4.
//
// Reading never stops at bad input: an aggregate that the element did not
// attach is skipped with everything inside it up to its end tag (or the end
// tag of an element still open; the element logs what it does not take);
// markup problems, among them a zero byte that cuts a value or header line
// short, are logged with code 8. A value longer than TagString::kMaxLength
// (or one there is no memory for) is dropped: logged with code 8, the leaf
// not handed to the element, and the read answers kReadValueDropped.
// Nesting is limited to kMaxDepth open elements; an aggregate refused there
// is skipped like any other, however deep its content nests.
#include <cstdint>

#include "finmsg/core/Element.h"
#include "finmsg/core/TagDictionary.h"
#include "finmsg/core/TagString.h"

// Receives the lines of a header block.
class HeaderSink {
public:
  virtual ~HeaderSink() = default;
  virtual void OnHeader(const TagString& name, const TagString& value) = 0;
};

// The result of a read in which a value was dropped (above 1, the result of
// a read with markup problems).
constexpr int32_t kReadValueDropped = 2;

class TagReader : public ParseHandler {
public:
  static constexpr uint16_t kMaxDepth = 64;

  TagReader();
  ~TagReader() override;
  TagReader(const TagReader&) = delete;
  TagReader& operator=(const TagReader&) = delete;

  // Reads the header block at the start of data: lines NAME:VALUE up to a
  // blank line or the first "<". Each line goes to sink (may be null); a
  // line too long to hold is logged with code 8 and sets *dropped. The
  // offset of what follows the block.
  static uint32_t ReadHeaderBlock(const char* data, uint32_t size, HeaderSink* sink, bool* dropped = nullptr);

  // Reads tags from data into top, the element being read first. Elements
  // still open at the end are closed and logged. 0, 1 when any markup
  // problem was logged, kReadValueDropped when a value was dropped.
  int32_t ReadBody(const char* data, uint32_t size, Element* top);

  uint16_t Attach(Element* element) override;
  void CloseCurrent() override;
  const TagString* LeafValue() const override { return leafValue_; }

  uint16_t Depth() const { return depth_; }

private:
  struct Frame {
    Element* element;  // null for a skipped aggregate
    uint32_t id;
    TagString name;
  };

  // The dictionary's pair of a start tag, null when unknown. Messages
  // repeat their tag sequences, so the tag that followed the previous start
  // tag last time is tried before the dictionary.
  const TagPair* FindStartTag(const char* name, uint32_t nameLength);
  // A start tag whose pair (null when unknown) FindStartTag found.
  void HandleStart(const TagPair* pair, const char* name, uint32_t nameLength, const char*& p, const char* end);
  void HandleEnd(const char* name, uint32_t nameLength);
  void PushSkip(uint32_t id, const char* name, uint32_t nameLength);
  void Pop();
  Element* Current() const;
  void Problem(const char* at, const char* end, uint32_t id);
  // Decodes n bytes of a value into value_, up to a zero byte, without
  // trailing (and unless told otherwise leading) white space; false (value_
  // empty) when the value cannot be held. plain: the caller found neither
  // an "&" nor a zero byte in it.
  bool Decode(const char* p, uint32_t n, bool trimLeading, bool plain = false);
  // Copies [p, stop) into out (value_'s buffer, room for all of it and a
  // terminator) without trailing (and unless told otherwise leading) white
  // space, and finishes value_.
  void CopyPlain(char* out, const char* p, const char* stop, bool trimLeading);

  const TagDictionary& dictionary_;
  // One frame more than the elements may take, so that an aggregate refused
  // at the limit can always be skipped; aggregates nested deeper inside
  // skipped content are only counted (overflow_), each closed by the next end
  // tag that is not a leaf's.
  Frame frames_[kMaxDepth + 1];
  uint16_t depth_ = 0;
  uint32_t overflow_ = 0;
  uint32_t attaches_ = 0;
  bool problems_ = false;
  bool dropped_ = false;
  TagString value_;
  const TagString* leafValue_ = nullptr;  // &value_ while OnLeaf runs
  struct Successor {
    uint32_t after;  // the start tag it followed
    const TagPair* pair;
    uint32_t length;  // of its name
  };
  Successor successors_[256] = {};
  uint32_t lastStart_ = 371;
};
