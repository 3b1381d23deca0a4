#pragma once
// Test stand-ins for the element classes: a body that takes every tag, the
// status element and a factory that makes them for any element id.
#include <string>
#include <vector>

#include "finmsg/core/Converters.h"
#include "finmsg/core/ElementFactory.h"
#include "finmsg/core/TagWriter.h"
#include "finmsg/core/TransactionWrappers.h"

namespace fixtures {

// Stands in for an element class: takes every leaf and aggregate, keeps them
// in reading order and writes them back in that order.
class Body : public Element {
public:
  ~Body() override {
    for (auto& i : items) delete i.child;
  }
  int32_t OnChildStart(const Token& token) override;
  int32_t OnLeaf(const Token& token, const char* value) override {
    if (token.id == kNoElement) return Element::OnLeaf(token, value);
    items.push_back({token.id, nullptr, value});
    return 0;
  }
  int32_t WriteContent(TagWriter& w) override {
    for (auto& i : items) {
      int32_t r = i.child ? i.child->WriteSelf(w) : w.WriteLeafText(i.id, TagString(i.value.c_str()));
      // A text that runs to its end tag (MSGBODY) is closed, as the element
      // classes close it.
      if (!r && !i.child && RunsToEndTag(i.id)) r = w.WriteEndTag(i.id);
      if (r) return r;
    }
    return 0;
  }
  static bool RunsToEndTag(uint32_t id) {
    const TagDictionary& d = TagDictionary::Instance();
    const char* name = d.NameOf(id);
    const TagPair* pair = name ? d.FindName(name, uint32_t(std::char_traits<char>::length(name))) : nullptr;
    return pair && pair->content == kContentText;
  }
  Body* Leaf(uint32_t id, const char* value) {
    items.push_back({id, nullptr, value});
    return this;
  }
  struct Item {
    uint32_t id;
    Element* child;
    std::string value;
  };
  std::vector<Item> items;
};

// The status element: CODE, SEVERITY, MESSAGE.
class TestStatus : public StatusBase {
public:
  uint16_t AllChildIds(const uint32_t** ids, uint16_t* count) const override {
    static const uint32_t kIds[] = {504, 914, 726};
    *ids = kIds;
    *count = 3;
    return 1;
  }
  int32_t OnLeaf(const Token& token, const char* value) override {
    if (token.id == 504) code = value;
    if (token.id == 914 && SeverityFromText(TagString(value), severity)) MarkPresent(914);
    if (token.id == 504) MarkPresent(504);
    return 0;
  }
  int32_t WriteContent(TagWriter& w) override {
    int32_t r = IsPresent(504) ? w.WriteLeafText(504, TagString(code.c_str())) : 0;
    if (!r && IsPresent(914)) {
      TagString name;
      SeverityToText(severity, name);
      r = w.WriteLeafText(914, name);
    }
    return r;
  }
  std::string code;
};

class TestFactory : public ElementFactory {
public:
  Element* CreateOfKind(uint32_t id) override {
    if (id == kStatusId) return new TestStatus;
    Body* b = new Body;
    b->SetKind(id);
    return b;
  }
};

inline int32_t Body::OnChildStart(const Token& token) {
  if (token.id == kNoElement) return Element::OnChildStart(token);
  Element* child = ElementFactory::Instance()->CreateOfKind(token.id);
  child->SetKind(token.id);
  items.push_back({token.id, child, ""});
  Handler()->Attach(child);
  return 0;
}

}  // namespace fixtures
