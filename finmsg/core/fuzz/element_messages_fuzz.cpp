// Reads outside messages into the element classes themselves (the library's
// own factory, no stand-ins): the first byte chooses a request or a response
// document, the rest is the message. What was read is written; reading that
// text again must give a tree that writes the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/MessageDocument.h"
#include "finmsg/core/TagWriter.h"

namespace {
MessageDocument* MakeRequestPart() { return new RequestDocument; }
MessageDocument* MakeResponsePart() { return new ResponseDocument; }

// The text written after reading text; empty when it could not be written.
std::string ReadThenWrite(const std::string& text, bool request) {
  MessageDocument* doc = request ? static_cast<MessageDocument*>(new RequestDocument)
                                 : static_cast<MessageDocument*>(new ResponseDocument);
  if (!doc) return std::string();
  ReadMessage(text.data(), uint32_t(text.size()), *doc, request ? MakeRequestPart : MakeResponsePart);
  MessageBuffer b;
  TagWriter w;
  std::string out;
  if (w.Write(&b, doc) == 0) out.assign(b.Data() ? b.Data() : "", b.Length());
  delete doc;
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool request = data[0] & 1;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string first = ReadThenWrite(text, request);
  if (!first.empty()) {
    std::string second = ReadThenWrite(first, request);
    if (first != second) {
      std::fprintf(stderr, "first:\n%s\nsecond:\n%s\n", first.c_str(), second.c_str());
      std::abort();
    }
  }
  DiagnosticLog::Instance().Clear();
  return 0;
}
