#pragma once
// Test support for the element classes: an envelope element standing in for
// the message root, sets and wrappers; reading a body into it; writing an
// element's content as text; and validating a written message against a
// patched copy of the OFX DTD.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "finmsg/core/MessageBuffer.h"
#include "finmsg/core/TagDictionary.h"
#include "finmsg/core/TagReader.h"
#include "finmsg/elements/ElementClasses.h"

// A leaf whose text runs to its end tag (MSGBODY).
inline bool ClosedByEndTag(uint32_t id) {
  const TagDictionary& d = TagDictionary::Instance();
  const char* name = d.NameOf(id);
  const TagPair* pair = name ? d.FindName(name, uint32_t(std::strlen(name))) : nullptr;
  return pair && pair->content == kContentText;
}

// An aggregate without an element class: keeps its children and leaves in
// reading order and writes them back so.
class Envelope : public Element {
public:
  ~Envelope() override {
    for (Item& item : items_) delete item.element;
  }
  int32_t OnChildStart(const Token& token) override {
    Element* made = ElementFactory::Instance()->CreateOfKind(token.id);
    if (!made) made = new Envelope;
    made->SetKind(token.id);
    items_.push_back({made, token.id, ""});
    Handler()->Attach(made);
    return 0;
  }
  int32_t OnLeaf(const Token& token, const char* value) override {
    items_.push_back({nullptr, token.id, value});
    return 0;
  }
  int32_t WriteContent(TagWriter& writer) override {
    for (Item& item : items_) {
      int32_t r = item.element ? item.element->WriteSelf(writer, kNoElement)
                               : writer.WriteLeafText(item.id, TagString(item.value.c_str()));
      if (!r && !item.element && ClosedByEndTag(item.id)) r = writer.WriteEndTag(item.id);
      if (r) return r;
    }
    return 0;
  }
  Element* First() const { return items_.empty() ? nullptr : items_[0].element; }

private:
  struct Item {
    Element* element;
    uint32_t id;
    std::string value;
  };
  std::vector<Item> items_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The writer's line ends as plain newlines.
inline std::string Unix(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

// The content of element as text (newline line ends unless raw); result in
// *result.
inline std::string Written(Element& element, int32_t* result = nullptr, bool raw = false) {
  MessageBuffer buffer;
  TagWriter writer;
  int32_t r = writer.Write(&buffer, &element);
  if (result) *result = r;
  std::string text(buffer.Data() ? buffer.Data() : "", buffer.Length());
  return raw ? text : Unix(text);
}

// Reads text into a fresh envelope.
inline void ReadInto(Envelope& top, const std::string& text) {
  TagReader reader;
  reader.ReadBody(text.data(), uint32_t(text.size()), &top);
}

// Diagnostics as "code tag value" lines.
inline std::string Diagnostics() {
  std::string out;
  DiagnosticLog& log = DiagnosticLog::Instance();
  for (uint32_t i = 0; i < log.Count(); ++i) {
    const DiagnosticRecord* r = log.At(i);
    out += std::to_string(r->code) + " " + (r->tagText.Text() ? r->tagText.Text() : "") + " " +
           (r->valueText.Text() ? r->valueText.Text() : "") + "\n";
  }
  return out;
}

#ifndef _WIN32
// Validates an OFX body (no header) with onsgmls against a copy of the
// DTD that also accepts the spellings CANCWND and CHKANDDEBIT: "" when it
// passes, else the checker's messages. "(no checker)" when either the
// checker or the DTD is missing.
inline std::string ValidateWithDtd(const std::string& body, const std::string& scratch) {
  const std::string dtdDir = "/usr/share/libofx7/libofx/dtd";
  if (std::system("command -v onsgmls >/dev/null 2>&1") != 0 ||
      !std::ifstream(dtdDir + "/ofx160.dtd"))
    return "(no checker)";
  std::string dtd = scratch + "/ofx160-patched.dtd";
  std::string patch = "sed -e 's/CANCELWND ,/(CANCELWND|CANCWND) ,/' "
                      "-e 's/CHKANDDEB? ,/(CHKANDDEB|CHKANDDEBIT)? ,/' "
                      "-e 's/^]>/<!ELEMENT CANCWND - o %DAYSPANTYPE>\\n"
                      "<!ELEMENT CHKANDDEBIT - o %AMTTYPE>\\n]>/' " +
                      dtdDir + "/ofx160.dtd > " + dtd;
  if (std::system(patch.c_str()) != 0) return "(patch failed)";
  std::string file = scratch + "/message.sgml";
  std::ofstream(file, std::ios::binary) << body;
  std::string errors = scratch + "/onsgmls.txt";
  std::string cmd = "onsgmls -s " + dtdDir + "/opensp.dcl " + dtd + " " + file + " > " + errors +
                    " 2>&1";
  int rc = std::system(cmd.c_str());
  std::string out = ReadFile(errors);
  return rc == 0 && out.empty() ? "" : out.empty() ? "(failed)" : out;
}
#endif
