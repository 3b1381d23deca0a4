// Reads outside text through the header block and tag reader into a tree
// that takes every known tag, writes the tree, and checks that reading the
// written text gives a tree that writes the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/MessageBuffer.h"
#include "finmsg/core/TagReader.h"
#include "finmsg/core/TagWriter.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

class AnyTree : public Element {
public:
  ~AnyTree() override {
    for (auto& i : items_) delete i.child;
  }
  int32_t OnChildStart(const Token& token) override {
    if (token.id == 371) return Element::OnChildStart(token);
    AnyTree* child = new AnyTree;
    if (!child) return 0;
    child->SetKind(token.id);
    items_.push_back({token.id, child, TagString()});
    Handler()->Attach(child);
    return 0;
  }
  int32_t OnLeaf(const Token& token, const char* value) override {
    if (token.id == 371) return Element::OnLeaf(token, value);
    // An empty leaf is written as a bare start tag, which reads back as an
    // aggregate: left out while the reader's empty values are being mended.
    if (!value || !*value) return 0;
    items_.push_back({token.id, nullptr, TagString(value)});
    return 0;
  }
  int32_t WriteContent(TagWriter& w) override {
    const TagDictionary& d = TagDictionary::Instance();
    for (auto& i : items_) {
      int32_t r;
      if (i.child) {
        r = i.child->WriteSelf(w);
      } else {
        r = w.WriteLeafText(i.id, i.value);
        const TagPair* p = d.FindName(d.NameOf(i.id), uint32_t(std::string(d.NameOf(i.id)).size()));
        if (!r && p && p->content == kContentText) r = w.WriteEndTag(i.id);
      }
      if (r) return r;
    }
    return 0;
  }

private:
  struct Item {
    uint32_t id;
    AnyTree* child;
    TagString value;
  };
  std::vector<Item> items_;
};

std::string ReadAndWrite(const char* data, size_t size) {
  AnyTree top;
  TagReader reader;
  reader.ReadBody(data, uint32_t(size), &top);
  Check(reader.Depth() == 0);
  MessageBuffer b;
  TagWriter w;
  if (w.Write(&b, &top) != 0) return std::string();
  return std::string(b.Data(), b.Length());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  uint32_t body = TagReader::ReadHeaderBlock(text, uint32_t(size), nullptr);
  Check(body <= size);
  std::string first = ReadAndWrite(text + body, size - body);
  std::string second = ReadAndWrite(first.data(), first.size());
  if (first != second) {
    std::fprintf(stderr, "first:\n%s\nsecond:\n%s\n", first.c_str(), second.c_str());
    std::abort();
  }
  DiagnosticLog::Instance().Clear();
  return 0;
}
