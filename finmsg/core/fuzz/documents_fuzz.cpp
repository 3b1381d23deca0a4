// Reads outside messages (header block, multi-part bodies, roots, message
// sets, wrappers, synchronisation containers) with stand-in element classes,
// writes what was read, and checks that reading that text again writes the
// same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/MessageDocument.h"
#include "finmsg/core/tests/MessageFixtures.h"

namespace {
MessageDocument* MakePart() { return new ResponseDocument; }

std::string ReadAndWrite(const std::string& text, bool request) {
  MessageDocument* doc = request ? static_cast<MessageDocument*>(new RequestDocument)
                                 : static_cast<MessageDocument*>(new ResponseDocument);
  ReadMessage(text.data(), uint32_t(text.size()), *doc, MakePart);
  MessageBuffer b;
  TagWriter w;
  std::string out;
  if (w.Write(&b, doc) == 0) out.assign(b.Data(), b.Length());
  delete doc;
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fixtures::TestFactory factory;
  static bool installed = ElementFactory::Install(&factory) != 0;
  (void)installed;
  if (size == 0) return 0;
  bool request = data[0] & 1;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string first = ReadAndWrite(text, request);
  if (first.empty()) return 0;  // what was read could not be written: nothing to compare
  std::string second = ReadAndWrite(first, request);
  if (first != second) {
    std::fprintf(stderr, "first:\n%s\nsecond:\n%s\n", first.c_str(), second.c_str());
    std::abort();
  }
  DiagnosticLog::Instance().Clear();
  return 0;
}
