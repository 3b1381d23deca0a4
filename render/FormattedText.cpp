#include "render/FormattedText.h"

#include <cstring>

std::string FormattedText::PlainText() const {
  std::string out;
  for (const Piece& piece : pieces_) out += piece.paragraphBreak ? std::string("\n") : piece.text;
  return out;
}

namespace {

struct Parser {
  std::vector<FormattedText::Piece> pieces;
  std::string pending;
  uint8_t flags = 0;
  int bold = 0, italic = 0;
  bool inLink = false;
  uint16_t linkKind = kLinkNone;
  std::string linkTarget;
  bool blank = false;       // a blank is owed before the next character
  bool atParagraph = true;  // nothing written since the last break

  void Flush() {
    if (pending.empty()) return;
    if (!inLink && !pieces.empty() && !pieces.back().paragraphBreak && pieces.back().linkKind == kLinkNone &&
        pieces.back().flags == flags) {
      pieces.back().text += pending;  // the same style as the run before
    } else {
      FormattedText::Piece piece;
      piece.text = pending;
      piece.flags = inLink ? static_cast<uint8_t>(flags | kRunLink) : flags;
      piece.linkKind = inLink ? linkKind : static_cast<uint16_t>(kLinkNone);
      if (inLink) piece.linkTarget = linkTarget;
      pieces.push_back(piece);
    }
    pending.clear();
  }
  void Char(char c) {
    if (blank && !atParagraph) pending += ' ';
    blank = false;
    atParagraph = false;
    pending += c;
  }
  void Break() {
    Flush();
    blank = false;
    if (!atParagraph) {
      FormattedText::Piece piece;
      piece.paragraphBreak = true;
      pieces.push_back(piece);
    }
    atParagraph = true;
  }
  void Restyle() {
    uint8_t next = static_cast<uint8_t>((bold ? kRunBold : 0) | (italic ? kRunItalic : 0));
    if (next == flags) return;
    // The owed blank belongs to the run before the style changes.
    if (blank && !atParagraph) { pending += ' '; blank = false; }
    Flush();
    flags = next;
  }
};

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

}  // namespace

StatusCode ParseMarkup(const char* text, FormattedText* out) {
  if (!out) return kStatusGeneralFailure;
  if (!text) return kStatusOk;
  Parser p;
  const char* s = text;
  while (*s) {
    char c = *s;
    if (c == '\r') { ++s; continue; }
    if (c == '\n') {
      // An empty line (only blanks between two line breaks) is a paragraph break.
      const char* t = s + 1;
      while (*t == ' ' || *t == '\t' || *t == '\r') ++t;
      if (*t == '\n') {
        p.Break();
        s = t + 1;
        continue;
      }
      p.blank = true;
      ++s;
      continue;
    }
    if (c == ' ' || c == '\t') { p.blank = true; ++s; continue; }
    if (c == '&') {
      static const struct { const char* name; char ch; } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
      bool found = false;
      for (const auto& e : kEntities) {
        size_t n = std::strlen(e.name);
        if (std::strncmp(s, e.name, n) == 0) { p.Char(e.ch); s += n; found = true; break; }
      }
      if (!found) return kStatusMarkupInvalid;
      continue;
    }
    if (c == '>') return kStatusMarkupInvalid;
    if (c != '<') { p.Char(c); ++s; continue; }
    const char* close = std::strchr(s, '>');
    if (!close) return kStatusMarkupInvalid;
    std::string tag(s + 1, close);
    if (tag.find('<') != std::string::npos) return kStatusMarkupInvalid;
    s = close + 1;
    if (tag == "b") { ++p.bold; p.Restyle(); }
    else if (tag == "/b") { if (p.bold == 0) return kStatusMarkupInvalid; --p.bold; p.Restyle(); }
    else if (tag == "i") { ++p.italic; p.Restyle(); }
    else if (tag == "/i") { if (p.italic == 0) return kStatusMarkupInvalid; --p.italic; p.Restyle(); }
    else if (tag == "p") { p.Break(); }
    else if (tag.compare(0, 2, "a ") == 0) {
      if (p.inLink) return kStatusMarkupInvalid;
      std::string target = Trim(tag.substr(2));
      uint16_t kind = kLinkText;
      if (target.compare(0, 5, "form=") == 0) { kind = kLinkForm; target = Trim(target.substr(5)); }
      if (target.empty()) return kStatusMarkupInvalid;
      if (p.blank && !p.atParagraph) { p.pending += ' '; p.blank = false; }
      p.Flush();
      p.inLink = true;
      p.linkKind = kind;
      p.linkTarget = target;
    } else if (tag == "/a") {
      if (!p.inLink) return kStatusMarkupInvalid;
      if (p.pending.empty()) return kStatusMarkupInvalid;  // a link needs a text
      p.Flush();
      p.inLink = false;
      p.linkKind = kLinkNone;
      p.linkTarget.clear();
    } else {
      return kStatusMarkupInvalid;
    }
  }
  if (p.bold || p.italic || p.inLink) return kStatusMarkupInvalid;
  p.Flush();
  // A trailing paragraph break carries nothing.
  if (!p.pieces.empty() && p.pieces.back().paragraphBreak) p.pieces.pop_back();
  for (const FormattedText::Piece& piece : p.pieces) {
    if (piece.paragraphBreak) out->AddParagraphBreak();
    else if (piece.linkKind != kLinkNone) out->AddLink(piece.text, piece.linkKind, piece.linkTarget, piece.flags & ~kRunLink);
    else out->AddRun(piece.text, piece.flags);
  }
  return kStatusOk;
}
