#include "finmsg/core/MessageDocument.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "finmsg/core/Converters.h"
#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/ElementFactory.h"
#include "finmsg/core/MessageBuffer.h"
#include "finmsg/core/TagWriter.h"

namespace {
const uint32_t kRootList[] = {kRootId};

bool HasLineBreak(const char* text) { return text && std::strpbrk(text, "\r\n"); }

// A header name: printable ASCII without blanks, ':' or '<'.
bool IsHeaderName(const char* name) {
  if (!name || !*name) return false;
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c <= 0x20 || c >= 0x7F || c == ':' || c == '<') return false;
  }
  return true;
}
}  // namespace

MessageDocument::MessageDocument() { SetKind(kMessageDocumentKind); }

uint16_t MessageDocument::AllChildIds(const uint32_t** ids, uint16_t* count) const {
  *ids = kRootList;
  *count = 1;
  return 1;
}

uint16_t MessageDocument::RequiredChildIds(const uint32_t** ids, uint16_t* count) const {
  return AllChildIds(ids, count);
}

uint16_t MessageDocument::SetHeader(uint16_t index, const char* text) {
  if (index >= kHeaderSlotCount || HasLineBreak(text)) return 0;
  TagString* slot = headers_.GetOrCreate(index);
  return slot ? slot->Set(text ? text : "") : 0;
}

int32_t MessageDocument::AddHeaderPair(uint16_t index, const char* value, const TagString* name) {
  if (index < kHeaderSlotCount) return SetHeader(index, value) ? 0 : kWriteNotAccepted;
  const char* n = name ? name->Text() : nullptr;
  if (HasLineBreak(value) || (n && !IsHeaderName(n))) return kWriteNotAccepted;
  ElementFactory* f = ElementFactory::Instance();
  HeaderPair* pair = f ? f->CreateHeaderPair() : nullptr;
  if (!pair) return kWriteNoTag;
  if ((n && !pair->name.Set(n)) || !pair->value.Set(value ? value : "") ||
      !pairs_.Set(pairs_.Count(), pair)) {
    delete pair;
    return kWriteNoTag;
  }
  return 0;
}

uint16_t MessageDocument::HasHeader(uint16_t index) const { return headers_.Get(index) != nullptr; }

const char* MessageDocument::Header(uint16_t index) const {
  const TagString* s = headers_.Get(index);
  return s ? s->Text() : nullptr;
}

uint16_t MessageDocument::SetStandardHeaders(const char* newFileUid) {
  return SetHeader(0, "100") && SetHeader(5, "USASCII") && SetHeader(6, "1252") &&
         SetHeader(7, "NONE") && SetHeader(8, "NONE") && SetHeader(9, newFileUid ? newFileUid : "NONE");
}

uint16_t MessageDocument::SetBoundary(const char* text) {
  for (const char* p = text; p && *p; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || static_cast<unsigned char>(*p) >= 0x7F) return 0;
  return boundary_.Set(text ? text : "");
}

uint16_t MessageDocument::SetTrailingText(const char* text) {
  if (HasLineBreak(text)) return 0;
  return trailing_.Set(text ? text : "");
}

uint16_t MessageDocument::AddPart(MessageDocument* part) {
  if (!part || !parts_.Set(parts_.Count(), part)) return 0;
  part->SetHeaderSkip(this);
  return 1;
}

MessageDocument* MessageDocument::Part(uint16_t index) const {
  return static_cast<MessageDocument*>(parts_.Get(index));
}

int32_t MessageDocument::WriteHeaders(TagWriter& w) {
  for (uint16_t i = 0; i < pairs_.Count(); ++i) {
    HeaderPair* pair = pairs_.Get(i);
    if (!pair) return kWriteNoTag;
    int32_t r = w.WriteText(pair->name, 0, 0);
    if (!r) r = w.WriteText(TagString(kHeaderSeparator), 0, 0);
    if (!r) r = w.WriteValueText(pair->value, 0, 1);
    if (r) return r;
  }
  for (uint16_t slot = 0; slot < kHeaderSlotCount; ++slot) {
    const TagString* value = headers_.Get(slot);
    if (!value) continue;
    int32_t r = w.WriteHeaderLine(slot, *value);
    if (r) return r;
  }
  return w.WriteBlankLine();
}

int32_t MessageDocument::WriteEnvelope(TagWriter& w) {
  if (!headerSkip_) {
    int32_t r = WriteHeaders(w);
    if (r) return r;
  }
  TagString separator("");
  if (boundary_.Length()) {
    separator.Set(kBoundaryPrefix);
    separator.Append(boundary_.Text());
  }
  for (uint16_t i = 0; i < parts_.Count(); ++i) {
    MessageDocument* part = Part(i);
    if (!part) return kWriteNoTag;
    int32_t r = separator.Length() ? w.WriteText(separator, 0, 1) : 0;
    if (r) return r;
    MessageBuffer body(0, 0);
    TagWriter partWriter;
    r = partWriter.Write(&body, part);
    if (r) return r;
    char count[16];
    std::snprintf(count, sizeof count, "%lu", (unsigned long)body.Length());
    part->SetHeader(kPartLengthSlot, count);
    r = part->WriteHeaders(w);
    if (!r) r = w.WriteBuffer(body);
    if (r) return r;
  }
  if (trailing_.Length()) {
    // A trailing text that reads as a boundary line is refused.
    TagString closing(separator);
    closing.Append(kBoundaryPrefix);
    if (separator.Length() && (trailing_.Equals(separator.Text()) || trailing_.Equals(closing.Text())))
      return kWriteNotAccepted;
    int32_t r = w.WriteText(trailing_, 0, 1);
    if (r) return r;
  }
  if (separator.Length() && parts_.Count()) {
    separator.Append(kBoundaryPrefix);
    return w.WriteText(separator, 0, 1);
  }
  return w.Error();
}

int32_t MessageDocument::OnChildStart(const Token&) { return 2; }
int32_t MessageDocument::OnLeaf(const Token&, const char*) { return 2; }

void MessageDocument::OnHeader(const TagString& name, const TagString& value) {
  if (value.Length() == 0) return;  // an empty header line carries nothing
  TagString slotName;
  for (uint16_t slot = 0; slot < kHeaderSlotCount; ++slot) {
    if (HeaderNameToText(slot, slotName) && name.Equals(slotName.Text())) {
      SetHeader(slot, value.Text());
      return;
    }
  }
  AddHeaderPair(kHeaderSlotCount, value.Text(), &name);
}

int32_t MessageDocument::UseFactory(ElementFactory* factory) {
  if (factory) ElementFactory::Install(factory);
  return 0;
}

HeaderPresetDocument::HeaderPresetDocument() {
  SetHeader(2, "OFXSGML");
  SetHeader(3, "102");
  SetHeader(4, "NONE");
}

template <typename Side> int32_t RootDocument<Side>::OnChildStart(const Token& token) {
  if (!Handler() || !ElementFactory::Instance()) return 4;
  Root* root = token.id == kRootId ? roots_.GetOrCreate(roots_.Count()) : nullptr;
  if (!root) {  // another tag, or no root could be made
    DiagnosticLog::Instance().Add(kDiagUnexpectedChild, token.tagText, "", token.id, this);
    return 0;
  }
  root->SetKind(token.id);
  Handler()->Attach(root);
  MarkPresent(kRootId);
  return 0;
}

template <typename Side> uint16_t RootDocument<Side>::SetRoot(uint16_t index, Root* root) {
  if (!root) return 0;
  MarkPresent(kRootId);
  return roots_.Set(index, root);
}

template <typename Side> int32_t RootDocument<Side>::WriteContent(TagWriter& w) {
  int32_t r = WriteEnvelope(w);
  for (uint16_t i = 0; !r && i < roots_.Count(); ++i)
    if (Root* root = roots_.Get(i)) r = root->WriteSelf(w);
  return r;
}

RequestRoot* RequestDocumentSide::Create() {
  ElementFactory* f = ElementFactory::Instance();
  return f ? f->CreateRequestRoot() : nullptr;
}

ResponseRoot* ResponseDocumentSide::Create() {
  ElementFactory* f = ElementFactory::Instance();
  return f ? f->CreateResponseRoot() : nullptr;
}

template class RootDocument<RequestDocumentSide>;
template class RootDocument<ResponseDocumentSide>;

namespace {
// The line at p (without its line end) and the start of the next one.
const char* LineEnd(const char* p, const char* end, const char** next) {
  const char* eol = p;
  while (eol < end && *eol != '\n') ++eol;
  *next = eol < end ? eol + 1 : end;
  const void* zero = std::memchr(p, 0, size_t(eol - p));
  if (zero) eol = static_cast<const char*>(zero);
  while (eol > p && (eol[-1] == '\r' || eol[-1] == ' ' || eol[-1] == '\t' || eol[-1] == '\f' ||
                     eol[-1] == '\v'))
    --eol;
  return eol;
}

bool StartsWith(const char* p, const char* end, const std::string& text) {
  return size_t(end - p) >= text.size() && std::memcmp(p, text.data(), text.size()) == 0;
}

void LogMarkup(const std::string& text) {
  DiagnosticLog::Instance().Add(kDiagMarkup, text.substr(0, 64).c_str(), "", 371, nullptr);
}

// Reads a body into document: 0, 1 when the reader logged problems or the
// body is empty or left the document without a child, or kReadValueDropped.
int32_t ReadDocumentBody(const char* p, const char* end, MessageDocument& document) {
  const char* q = p;
  while (q < end && (*q == ' ' || (*q >= '\t' && *q <= '\r'))) ++q;
  if (q == end) {
    LogMarkup("no message body");
    return 1;
  }
  TagReader reader;
  int32_t result = reader.ReadBody(p, uint32_t(end - p), &document);
  if (document.ChildCount() == 0) {
    LogMarkup("no message root");
    return result > 1 ? result : 1;
  }
  return result;
}

// The graver of two read results (0, 1, kReadValueDropped).
int32_t Worse(int32_t a, int32_t b) { return a > b ? a : b; }

// Reads the parts of a multi-part body that starts at p with its opening line.
int32_t ReadParts(const char* p, const char* end, MessageDocument& document,
                  MessageDocument* (*makePart)()) {
  const char* next;
  const char* lineEnd = LineEnd(p, end, &next);
  std::string open(p, lineEnd);
  std::string close = open + kBoundaryPrefix;
  if (open.size() <= std::strlen(kBoundaryPrefix) || open.find('\0') != std::string::npos ||
      !document.SetBoundary(open.c_str() + std::strlen(kBoundaryPrefix))) {
    return ReadDocumentBody(p, end, document);
  }
  int32_t result = 0;
  p = next;
  while (p < end) {
    MessageDocument* part = makePart();
    if (!part || !document.AddPart(part)) {
      delete part;
      LogMarkup("part not stored");
      return Worse(result, 1);
    }
    bool dropped = false;
    uint32_t headers = TagReader::ReadHeaderBlock(p, uint32_t(end - p), part, &dropped);
    if (dropped) result = Worse(result, kReadValueDropped);
    p += headers;
    const char* bodyEnd = nullptr;
    const char* stated = part->Header(kPartLengthSlot);
    char* stop = nullptr;
    unsigned long count = stated ? std::strtoul(stated, &stop, 10) : 0;
    if (stated && stop && *stop == 0 && *stated >= '0' && *stated <= '9' &&
        count <= uint32_t(end - p))
      bodyEnd = p + count;
    if (!bodyEnd) {
      // No usable count: the body runs to the next boundary line.
      LogMarkup(std::string("PARTLENGTH ") + (stated ? stated : "missing") +
                (stated && count > uint32_t(end - p) ? " runs past the end" : ""));
      result = Worse(result, 1);
      bodyEnd = end;
      for (const char* q = p; q < end; LineEnd(q, end, &q))
        if ((q == p || q[-1] == '\n') && StartsWith(q, end, open)) {
          bodyEnd = q;
          break;
        }
    }
    result = Worse(result, ReadDocumentBody(p, bodyEnd, *part));
    p = bodyEnd;
    // Lines up to the next boundary line; after the last part they are the
    // trailing text, between parts they are dropped.
    std::string pending;
    while (p < end) {
      lineEnd = LineEnd(p, end, &next);
      std::string line(p, lineEnd);
      p = next;
      if (line == open) break;
      if (line == close) {
        document.SetTrailingText(pending.c_str());
        return result;
      }
      if (line.empty()) continue;
      if (!pending.empty()) pending += ' ';
      pending += line;
    }
    if (p >= end) {
      document.SetTrailingText(pending.c_str());
      LogMarkup("no closing boundary line");
      return Worse(result, 1);
    }
  }
  LogMarkup("no closing boundary line");
  return Worse(result, 1);
}
}  // namespace

int32_t ReadMessage(const char* data, uint32_t size, MessageDocument& document,
                    MessageDocument* (*makePart)()) {
  if (!data) return 0;
  bool dropped = false;
  uint32_t body = TagReader::ReadHeaderBlock(data, size, &document, &dropped);
  const char* p = data + body;
  const char* end = data + size;
  while (p < end && (*p == '\r' || *p == '\n' || *p == ' ')) ++p;
  const int32_t result = makePart && StartsWith(p, end, kBoundaryPrefix) ? ReadParts(p, end, document, makePart)
                                                                         : ReadDocumentBody(p, end, document);
  return dropped ? Worse(result, kReadValueDropped) : result;
}
