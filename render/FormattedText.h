#pragma once
// Formatted text as the text controls, text blocks and print jobs hold it:
// runs of plain, bold, italic, bold italic and link text, and paragraph
// breaks. Portable; the Win32 text blocks lay it out. A link run carries
// its kind (a form link opens a form, a text link looks a key up) and its
// target.
//
// Marked-up text (ParseMarkup):
//   <b>…</b>  <i>…</i>        bold, italic (nestable, in any order)
//   <a KEY>…</a>               a text link to KEY
//   <a form=NAME>…</a>         a form link to the form NAME
//   <p> or an empty line       a paragraph break
//   &lt; &gt; &amp;            <, > and &
// Other line breaks and runs of blanks read as one blank.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Status.h"

enum : uint8_t { kRunBold = 1, kRunItalic = 2, kRunLink = 4 };

// Link kinds of a run.
enum : uint16_t { kLinkNone = 0, kLinkForm = 1258, kLinkText = 1259 };

// The marked-up text is not well formed: an unknown or unclosed tag, a
// closing tag without its opening one, a link inside a link, a bad entity.
enum : StatusCode { kStatusMarkupInvalid = 25330 };

class FormattedText {
 public:
  struct Piece {
    std::string text;
    uint8_t flags = 0;
    bool paragraphBreak = false;  // a break, no text
    uint16_t linkKind = kLinkNone;
    std::string linkTarget;       // form name or text key of a link run
  };
  void AddRun(const std::string& text, uint8_t flags = 0) { pieces_.push_back({text, flags, false, kLinkNone, {}}); }
  void AddLink(const std::string& text, uint16_t kind, const std::string& target, uint8_t flags = 0) {
    pieces_.push_back({text, static_cast<uint8_t>(flags | kRunLink), false, kind, target});
  }
  void AddParagraphBreak() { pieces_.push_back({std::string(), 0, true, kLinkNone, {}}); }
  const std::vector<Piece>& Pieces() const { return pieces_; }
  bool Empty() const { return pieces_.empty(); }
  void Clear() { pieces_.clear(); }
  // The text without marks: runs as they stand, a paragraph break as "\n".
  std::string PlainText() const;

 private:
  std::vector<Piece> pieces_;
};

// Parses marked-up text into `out` (appended; on failure `out` is left as it
// was and the status says why). Adjacent text of the same style is one run.
StatusCode ParseMarkup(const char* text, FormattedText* out);
