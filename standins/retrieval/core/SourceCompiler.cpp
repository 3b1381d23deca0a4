/*
 * Compiles marked-up text sources into a CollectionData. Compile reads the collection file, then
 * the volumes it names in order, and ReadVolume splits each into items and paragraphs whose markup
 * Inline turns into runs. Finish comes last, because links, aliases and tables of contents may
 * refer to items from later lines or volumes; it resolves them and lays out the text, blocks, runs
 * and links by offset. The steps share one Impl holding the items so far and the style table, and
 * a fault is reported with file and line and ends the compilation.
 */
#include "standins/retrieval/core/SourceCompiler.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace ret {
namespace {

// Entry k is the code point that byte 0x80 + k stands for, so 0x20AC is stored as 0x80; a zero
// marks a byte with no character.
const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The carriage return is trimmed too, as getline leaves it at the end of a CRLF line.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The widths of "@table W1[,W2[,W3[,W4]]]": one to four whole percentages,
// each read with a bound so that no sum can wrap; false unless they add up
// to 100 or less.
bool ReadWidths(const std::string& text, uint8_t out[4]) {
  // "40, 60" gives 40 and 60 and leaves the other two entries as the caller set them. A trailing
  // comma fails for want of digits, and a fifth number fails on n == 4.
  size_t at = 0, n = 0;
  unsigned sum = 0;
  for (;;) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    unsigned w = 0;
    size_t digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      w = w * 10 + unsigned(text[at++] - '0');
      if (w > 100) return false;
      ++digits;
    }
    if (digits == 0 || n == 4) return false;
    sum += w;
    out[n++] = uint8_t(w);
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (at == text.size()) break;
    if (text[at++] != ',') return false;
  }
  return sum <= 100;
}

// ASCII letters alone are folded; accented cp1252 letters keep their case, so names differing in
// them stay distinct.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// Words of an attribute line; "quoted words" stay whole.
std::vector<std::string> SplitWords(const std::string& s) {
  // Quotes may open inside a word: face="Times New Roman" comes out as the single word face=Times
  // New Roman. An unclosed quote runs to the end of the line.
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    std::string w;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') {
      if (s[i] == '"') {
        size_t close = s.find('"', i + 1);
        if (close == std::string::npos) close = s.size();
        w += s.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        w += s[i++];
      }
    }
    out.push_back(w);
  }
  return out;
}

struct SrcRun {
  std::string text;
  std::string style;      // empty: the paragraph's
  int linkKind = -1;
  std::string target;     // item name, or the text of a text link
};

struct SrcPara {
  uint8_t kind = kBlockPara;
  std::string style;
  std::vector<SrcRun> runs;
  uint8_t widths[4] = {0, 0, 0, 0};
  // A placeholder without runs, which Finish replaces by one link for each direct child.
  bool toc = false;
  int line = 0;
};

struct SrcItem {
  std::string name, title, file;
  int line = 0, level = 1;
  uint16_t volume = 0;
  std::vector<SrcPara> head, body;
  std::vector<std::pair<std::string, std::string>> fields;
  // Index into Impl::items, always below the item's own index; -1 at the top level.
  int32_t parent = -1;
};

}  // namespace

// Decodes UTF-8 and re-encodes each code point as one byte, so that afterwards a byte is a
// character and sizes and offsets count both. Fails on a broken sequence or a character cp1252
// lacks; out then holds the part converted so far.
bool Utf8ToCp1252(const std::string& in, std::string* out) {
  out->clear();
  for (size_t i = 0; i < in.size();) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    uint32_t cp;
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else return false;
    // A sequence cut off by the end of the input must fail here, before its bytes are read.
    if (extra && i + extra >= in.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(in[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = cp << 6 | (d & 0x3F);
    }
    i += extra + 1;
    if (extra && cp < 0x80) return false;  // overlong
    // ASCII and 0xA0 to 0xFF have the same value in cp1252; the rest go through kHigh. E2 82 AC
    // decodes to 0x20AC, entry 0, and is written as 0x80.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out->push_back(char(cp));
      continue;
    }
    int found = -1;
    for (int k = 0; k < 32; ++k)
      if (kHigh[k] && kHigh[k] == cp) found = k;
    if (found < 0) return false;
    out->push_back(char(0x80 + found));
  }
  return true;
}

struct SourceCompiler::Impl {
  std::vector<std::string>& errors;
  CollectionData& d;
  std::vector<SrcItem> items;
  // Maps to an index into d.styles, the number that blocks and runs store.
  std::map<std::string, size_t> styleByName;  // lower-cased
  std::string startName;
  std::vector<std::pair<std::string, std::string>> aliases;
  std::vector<int> aliasLines;
  std::string collectionFile;

  // Built-in styles come first, so a source can use or restyle them. The parser refers to these
  // names itself, and StyleIndex throws on a name that is not defined.
  Impl(std::vector<std::string>& e, CollectionData& data) : errors(e), d(data) {
    Define("Body", kStylePara, "face=\"Times New Roman\" size=10 after=4");
    Define("Title", kStylePara, "face=Arial size=13 bold after=3");
    Define("Header", kStylePara, "face=Arial size=9 italic after=3");
    Define("Bullet", kStylePara, "face=\"Times New Roman\" size=10 after=2 indent=12");
    Define("Table", kStylePara, "face=\"Times New Roman\" size=10 after=1");
    Define("Jump", kStyleLink, "colour=0,0,192 underline");
    Define("Popup", kStyleLink, "colour=0,128,0 underline");
    Define("Command", kStyleLink, "colour=128,0,128 underline");
    Define("Strong", kStyleChar, "bold");
    Define("Emphasis", kStyleChar, "italic");
  }

  void Error(const std::string& file, int line, const std::string& msg) {
    errors.push_back(file + ":" + std::to_string(line) + ": " + msg);
  }

  // Creates the style or changes an existing one in place, touching just the attributes listed, so
  // an @style for Body with bold keeps its face and size. The kind argument applies to a new
  // style; an existing one changes kind through the kind attribute.
  bool Define(const std::string& name, uint8_t kind, const std::string& attrs, const std::string& file = "",
              int line = 0) {
    auto it = styleByName.find(Lower(name));
    if (it == styleByName.end()) {
      Style s;
      s.name = name;
      s.kind = kind;
      it = styleByName.emplace(Lower(name), d.styles.size()).first;
      d.styles.push_back(s);
    }
    Style& s = d.styles[it->second];
    for (const std::string& w : SplitWords(attrs)) {
      size_t eq = w.find('=');
      std::string key = Lower(w.substr(0, eq)), val = eq == std::string::npos ? "" : w.substr(eq + 1);
      int num = std::atoi(val.c_str());
      // Apart from colour, a known key whose value is out of range matches no branch and ends in
      // the error at the bottom. size is kept in tenths: 9.5 becomes 95.
      if (key == "bold") s.bold = 1;
      else if (key == "italic") s.italic = 1;
      else if (key == "underline") s.underline = 1;
      else if (key == "face" && !val.empty() && val.size() < 32) s.face = val;
      else if (key == "size" && num > 0 && num <= 72 && std::atof(val.c_str()) <= 72)
        s.size10 = uint16_t(std::atof(val.c_str()) * 10 + 0.5);
      else if (key == "after" && num >= 0 && num < 100) s.after = uint16_t(num);
      else if (key == "before" && num >= 0 && num < 100) s.before = uint16_t(num);
      else if (key == "indent" && num >= 0 && num < 300) s.indent = int16_t(num);
      else if (key == "align" && (val == "centre" || val == "left")) s.align = val == "centre";
      else if (key == "kind" && (val == "char" || val == "link" || val == "para"))
        s.kind = val == "char" ? kStyleChar : val == "link" ? kStyleLink : kStylePara;
      else if (key == "colour") {
        int r, g, b;
        // The trailing %c makes sscanf return 4 when anything follows the third number, so
        // 0,0,192x is refused.
        char tail;
        if (std::sscanf(val.c_str(), "%d,%d,%d%c", &r, &g, &b, &tail) != 3 || r < 0 || r > 255 || g < 0 ||
            g > 255 || b < 0 || b > 255) {
          Error(file, line, "bad colour \"" + val + "\"");
          return false;
        }
        s.rgb[0] = uint8_t(r); s.rgb[1] = uint8_t(g); s.rgb[2] = uint8_t(b);
        s.hasColour = 1;
      } else {
        Error(file, line, "bad style attribute \"" + w + "\"");
        return false;
      }
    }
    return true;
  }

  bool KnownStyle(const std::string& name) const { return styleByName.count(Lower(name)) != 0; }

  // Inline markup of one paragraph's text into runs.
  bool Inline(const std::string& text, const std::string& file, int line, SrcPara* para) {
    // style is what ** or // has switched on; cur gathers text in that style until flush puts it
    // into the paragraph.
    std::string style;
    SrcRun cur;
    // Drops empty runs, so "a **b** c" gives three: a plain one, a Strong one and a plain one.
    auto flush = [&]() {
      if (!cur.text.empty()) para->runs.push_back(cur);
      cur = SrcRun();
      cur.style = style;
    };
    for (size_t i = 0; i < text.size();) {
      char c = text[i];
      // A backslash takes the next character literally, which is how to write a // or [[ that is
      // not markup; one at the end of the text stands for itself.
      if (c == '\\' && i + 1 < text.size()) {
        cur.text += text[i + 1];
        i += 2;
        continue;
      }
      // One style holds at a time: opening // inside ** moves from Strong to Emphasis, and closing
      // it returns to no style.
      if (text.compare(i, 2, "**") == 0 || text.compare(i, 2, "//") == 0) {
        std::string want = c == '*' ? "Strong" : "Emphasis";
        flush();
        style = style == want ? "" : want;
        cur.style = style;
        i += 2;
        continue;
      }
      if (text.compare(i, 2, "[[") == 0) {
        size_t close = text.find("]]", i + 2);
        if (close == std::string::npos) {
          Error(file, line, "unclosed link");
          return false;
        }
        // [[!text|shown]] may hold "]" in its text: the target ends at the first "|".
        size_t bar = text.find('|', i + 2);
        std::string body = text.substr(i + 2, close - i - 2);
        size_t endAll = close + 2;
        if (bar != std::string::npos && bar > close) {
          size_t close2 = text.find("]]", bar);
          if (close2 == std::string::npos) {
            Error(file, line, "unclosed link");
            return false;
          }
          body = text.substr(i + 2, close2 - i - 2);
          endAll = close2 + 2;
        }
        std::vector<std::string> parts;
        size_t at = 0;
        // The parts are target, shown text and style; [[filing|How to file|Strong]] uses all
        // three, and [[filing]] shows its target.
        for (;;) {
          size_t b = body.find('|', at);
          parts.push_back(body.substr(at, b == std::string::npos ? std::string::npos : b - at));
          if (b == std::string::npos) break;
          at = b + 1;
        }
        flush();
        SrcRun link;
        std::string target = parts[0];
        if (!target.empty() && target[0] == '?') {
          link.linkKind = kLinkPopup;
          target = target.substr(1);
          link.style = "Popup";
        } else if (!target.empty() && target[0] == '!') {
          link.linkKind = kLinkText;
          link.style = "Command";
          const std::string t = target.substr(1);
          // Text targets have to be relative: a .. anywhere, a leading slash or a drive letter
          // such as C: stops the compilation.
          if (t.find("..") != std::string::npos || (!t.empty() && (t[0] == '\\' || t[0] == '/')) ||
              (t.size() > 1 && t[1] == ':')) {
            Error(file, line, "text link names a path outside the data folder: \"" + t + "\"");
            return false;
          }
        } else {
          link.linkKind = kLinkJump;
          link.style = "Jump";
        }
        link.target = target;
        link.text = parts.size() > 1 ? parts[1] : target;
        if (parts.size() > 2) {
          // Checked here because StyleIndex looks the name up with at(), which throws when it is
          // missing.
          if (!KnownStyle(parts[2])) {
            Error(file, line, "unknown style \"" + parts[2] + "\"");
            return false;
          }
          link.style = parts[2];
        }
        if (target.empty() || link.text.empty()) {
          Error(file, line, "empty link");
          return false;
        }
        if (target.size() > 255 || link.text.size() > 255) {
          Error(file, line, "link text over 255 characters");
          return false;
        }
        para->runs.push_back(link);
        i = endAll;
        continue;
      }
      if (c == '{') {
        size_t bar = text.find('|', i);
        size_t close = text.find('}', i);
        // Without a | before the closing brace the { is ordinary text. The styled text is taken as
        // it is, so markup inside it is not read.
        if (bar != std::string::npos && close != std::string::npos && bar < close) {
          std::string name = text.substr(i + 1, bar - i - 1);
          if (!KnownStyle(name)) {
            Error(file, line, "unknown style \"" + name + "\"");
            return false;
          }
          flush();
          SrcRun r;
          r.style = name;
          r.text = text.substr(bar + 1, close - bar - 1);
          para->runs.push_back(r);
          i = close + 1;
          continue;
        }
      }
      cur.text += c;
      ++i;
    }
    flush();
    return true;
  }

  // Reads a volume line by line: directives start with @, items with =, and other lines are
  // paragraphs of the item opened last. d.volumes[volume] must already exist, and items are
  // appended to those of earlier volumes.
  bool ReadVolume(const std::string& file, const std::string& src, uint16_t volume) {
    std::istringstream in(src);
    std::string raw;
    int lineNo = 0;
    bool titled = false;
    std::string nextStyle;
    // One full-width column until the first @table; the widths then hold for the rows after it.
    uint8_t widths[4] = {100, 0, 0, 0};
    // Points into a vector that grows, so it is cleared or set anew whenever a paragraph or item
    // is added.
    SrcPara* open = nullptr;  // paragraph that continuation lines join
    // Runs from the top level down to the current item, with levels strictly rising.
    std::vector<int> stack;   // item indices of the open levels
    size_t firstItem = items.size();
    while (std::getline(in, raw)) {
      ++lineNo;
      std::string line;
      if (!Utf8ToCp1252(raw, &line)) {
        Error(file, lineNo, "character outside cp1252 or bad UTF-8");
        return false;
      }
      // Comments after text are cut on @ lines alone, so " #" can appear in prose.
      size_t hash = line.find(" #");
      if (!line.empty() && line[0] == '@' && hash != std::string::npos) line = line.substr(0, hash);
      std::string t = Trim(line);
      // A blank line ends a paragraph, while a # line is skipped without ending it.
      if (t.empty()) { open = nullptr; continue; }
      if (t[0] == '#' ) continue;
      if (t[0] == '@') {
        open = nullptr;
        std::string key = t.substr(0, t.find(' '));
        std::string rest = key.size() < t.size() ? Trim(t.substr(key.size())) : "";
        if (key == "@volume") {
          if (rest.empty()) { Error(file, lineNo, "empty volume title"); return false; }
          d.volumes[volume].title = rest;
          titled = true;
        } else if (key == "@style") {
          std::string name = rest.substr(0, rest.find(' '));
          std::string attrs = name.size() < rest.size() ? rest.substr(name.size()) : "";
          if (name.empty()) { Error(file, lineNo, "style without a name"); return false; }
          if (!Define(name, kStylePara, attrs, file, lineNo)) return false;
        } else if (key == "@p") {
          if (!KnownStyle(rest)) { Error(file, lineNo, "unknown style \"" + rest + "\""); return false; }
          nextStyle = rest;
        } else if (key == "@table") {
          uint8_t w[4] = {0, 0, 0, 0};
          if (!ReadWidths(rest, w)) { Error(file, lineNo, "bad table widths"); return false; }
          std::copy(w, w + 4, widths);
        } else if (key == "@toc") {
          if (stack.empty()) { Error(file, lineNo, "@toc outside an item"); return false; }
          SrcPara p;
          p.toc = true;
          p.line = lineNo;
          items[stack.back()].body.push_back(p);
        } else {
          Error(file, lineNo, "unknown directive " + key);
          return false;
        }
        continue;
      }
      if (t[0] == '=') {
        open = nullptr;
        // The number of = signs is the level, so == Title is level 2; the first character after
        // them must be a space.
        size_t level = t.find_first_not_of('=');
        if (level == std::string::npos || level > 6 || t[level] != ' ') {
          Error(file, lineNo, "bad item line");
          return false;
        }
        SrcItem it;
        it.file = file;
        it.line = lineNo;
        it.level = int(level);
        it.volume = volume;
        std::string title = Trim(t.substr(level));
        size_t brace = title.rfind("{#");
        if (brace != std::string::npos && title.back() == '}') {
          // For {#filing fields=form:1120,kind:table} the first word names the item, and fields
          // gives the pairs form, 1120 and kind, table.
          std::vector<std::string> words = SplitWords(title.substr(brace + 2, title.size() - brace - 3));
          title = Trim(title.substr(0, brace));
          for (size_t k = 0; k < words.size(); ++k) {
            if (k == 0) { it.name = words[0]; continue; }
            if (words[k].compare(0, 7, "fields=") != 0) {
              Error(file, lineNo, "bad item attribute \"" + words[k] + "\"");
              return false;
            }
            std::string list = words[k].substr(7);
            std::istringstream ls(list);
            std::string f;
            while (std::getline(ls, f, ',')) {
              size_t colon = f.find(':');
              if (colon == std::string::npos || colon == 0 || colon + 1 == f.size()) {
                Error(file, lineNo, "bad field \"" + f + "\"");
                return false;
              }
              it.fields.push_back({f.substr(0, colon), f.substr(colon + 1)});
            }
          }
        }
        if (title.empty() || title.size() > 255) {
          Error(file, lineNo, title.empty() ? "empty title" : "title over 255 characters");
          return false;
        }
        it.title = title;
        while (!stack.empty() && items[stack.back()].level >= it.level) stack.pop_back();
        if (stack.empty() && it.level != 1) {
          Error(file, lineNo, "an item without a parent must be at level 1");
          return false;
        }
        // The stack has been cut back to items with fewer = signs, so its top is the parent. A
        // level may be skipped: === directly under = is a child of it.
        it.parent = stack.empty() ? -1 : stack.back();
        if (it.name.empty()) {
          // A missing name is made from the title: Filing Status (2) under guide becomes
          // guide/filing-status-2. Runs of other characters give one dash, with none at either
          // end. A top-level item takes its volume's name up to the dot as the base.
          std::string slug;
          for (char ch : Lower(title)) {
            if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) slug += ch;
            else if (!slug.empty() && slug.back() != '-') slug += '-';
          }
          while (!slug.empty() && slug.back() == '-') slug.pop_back();
          std::string base = it.parent >= 0 ? items[it.parent].name
                                            : d.volumes[volume].name.substr(0, d.volumes[volume].name.find('.'));
          it.name = base + "/" + slug;
        }
        stack.push_back(int(items.size()));
        items.push_back(std::move(it));
        // The title also opens the head as its first paragraph, so it is part of the head's text
        // and blocks.
        SrcPara title0;
        title0.style = "Title";
        title0.line = lineNo;
        if (!Inline(items.back().title, file, lineNo, &title0)) return false;
        items.back().head.push_back(std::move(title0));
        continue;
      }
      if (stack.empty()) {
        Error(file, lineNo, "text before the first item");
        return false;
      }
      SrcItem& it = items[stack.back()];
      // A line starting with ** starts a new paragraph too, though not a bullet, which needs a
      // space after the star.
      if (open && t[0] != '>' && t[0] != '*' && t[0] != '|' && t != "---") {
        // A continuation line joins the open paragraph with a space.
        SrcPara more;
        // Inline starts each line without a style, so ** opened on one line does not carry over to
        // the next.
        if (!Inline(" " + t, file, lineNo, &more)) return false;
        for (auto& r : more.runs) open->runs.push_back(r);
        continue;
      }
      SrcPara p;
      p.line = lineNo;
      std::string body = t;
      bool head = false;
      if (t[0] == '>') {
        head = true;
        p.style = "Header";
        body = Trim(t.substr(1));
      } else if (t[0] == '*' && t.size() > 1 && t[1] == ' ') {
        p.kind = kBlockBullet;
        p.style = "Bullet";
        // 0x95 is the cp1252 bullet; it becomes part of the stored text and counts in offsets.
        body = "\x95 " + Trim(t.substr(1));
      } else if (t[0] == '|') {
        p.kind = kBlockRow;
        p.style = "Table";
        std::string cells = t.substr(1);
        // The closing bar is optional: "| a | b |" and "| a | b" both join to a, a tab and b.
        if (!cells.empty() && cells.back() == '|') cells.pop_back();
        std::string joined;
        size_t n = 0;
        std::istringstream cs(cells);
        std::string cell;
        while (std::getline(cs, cell, '|')) {
          if (n++) joined += '\t';
          joined += Trim(cell);
        }
        if (n > 4) { Error(file, lineNo, "a table row holds at most 4 cells"); return false; }
        body = joined;
        // Copied into the row, so a later @table leaves it alone.
        std::copy(widths, widths + 4, p.widths);
      } else if (t == "---") {
        p.kind = kBlockRule;
        body.clear();
      } else {
        p.style = "Body";
      }
      // @p serves one paragraph; a rule has no style and leaves it waiting for the next.
      if (!nextStyle.empty() && p.kind != kBlockRule) {
        p.style = nextStyle;
        nextStyle.clear();
      }
      if (!Inline(body, file, lineNo, &p)) return false;
      // Header lines stand alone; body paragraphs and bullets take continuation lines.
      const bool joinable = !head && (p.kind == kBlockPara || p.kind == kBlockBullet);
      auto& list = head ? it.head : it.body;
      list.push_back(std::move(p));
      open = joinable ? &list.back() : nullptr;
    }
    if (!titled) { Error(file, 1, "empty volume title"); return false; }
    if (items.size() == firstItem) { Error(file, 1, "a volume without items"); return false; }
    return true;
  }

  // Throws for an unknown name, so names from the source are checked before they get here.
  uint16_t StyleIndex(const std::string& name) const {
    if (name.empty()) return kNoStyle;
    return uint16_t(styleByName.at(Lower(name)));
  }

  // Runs once after all volumes are read. Item indexes are final by then, so aliases and links can
  // refer to items in any volume.
  bool Finish(std::vector<FieldMapEntry>* fields) {
    std::map<uint32_t, size_t> ids;
    std::map<std::string, size_t> names;
    for (size_t i = 0; i < items.size(); ++i) {
      SrcItem& it = items[i];
      uint32_t id = ItemIdOfName(it.name);
      // Names are compared without case; links and aliases look them up the same way.
      if (!names.emplace(Lower(it.name), i).second) {
        Error(it.file, it.line, "duplicate item name \"" + it.name + "\"");
        return false;
      }
      // Links store the id, not the index, so two names giving the same id would make a target
      // ambiguous.
      if (!ids.emplace(id, i).second) {
        Error(it.file, it.line, "item id of \"" + it.name + "\" equals that of \"" + items[ids[id]].name + "\"");
        return false;
      }
    }
    for (size_t k = 0; k < aliases.size(); ++k) {
      auto it = names.find(Lower(aliases[k].second));
      if (it == names.end()) {
        Error(collectionFile, aliasLines[k], "unknown item \"" + aliases[k].second + "\"");
        return false;
      }
      if (names.count(Lower(aliases[k].first))) {
        Error(collectionFile, aliasLines[k], "alias \"" + aliases[k].first + "\" is an item name");
        return false;
      }
      d.aliases.push_back({Lower(aliases[k].first), uint32_t(it->second)});
    }
    if (!startName.empty()) {
      auto it = names.find(Lower(startName));
      if (it == names.end()) {
        Error(collectionFile, 1, "unknown start item \"" + startName + "\"");
        return false;
      }
      // A named start item is also reachable through the alias start; without @start the first
      // item is used and no alias is added.
      d.start = uint32_t(it->second);
      d.aliases.push_back({"start", d.start});
    } else {
      d.start = 0;
    }
    // Subtree ends (preorder: an item's subtree is every later item until one
    // at its level or above, within the same volume).
    std::vector<uint32_t> ends(items.size(), uint32_t(items.size()));
    // Climbing from j through parents, which have smaller indexes, ends on i if j lies below i.
    // For parents -1, 0, 1, 0 the subtree of item 1 ends at 3, the first j that misses it, and
    // item 0 keeps the default end of 4.
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t j = i + 1; j < items.size(); ++j) {
        int32_t p = items[j].parent;
        while (p > int32_t(i)) p = items[p].parent;
        if (p != int32_t(i)) { ends[i] = uint32_t(j); break; }
      }
    // d.items is filled in the order of items, so the indexes in parent, end, start and the
    // aliases stay right.
    for (size_t i = 0; i < items.size(); ++i) {
      SrcItem& src = items[i];
      Item it;
      it.id = ItemIdOfName(src.name);
      it.name = src.name;
      it.title = src.title;
      it.parent = src.parent;
      it.level = uint16_t(src.level);
      it.volume = src.volume;
      it.end = ends[i];
      for (int part = 0; part < 2; ++part) {
        auto& paras = part == 0 ? src.head : src.body;
        PartRange& r = it.part[part];
        // textOffset is a place in the whole text, but block and run starts count from the start
        // of their part.
        r.textOffset = uint32_t(d.text.size());
        r.blockFirst = uint32_t(d.blocks.size());
        std::string text;
        std::vector<SrcPara> expanded;
        for (auto& p : paras) {
          if (!p.toc) { expanded.push_back(p); continue; }
          // One Body paragraph with a jump link per direct child; deeper descendants are skipped
          // by the parent test.
          for (size_t j = i + 1; j < ends[i]; ++j) {
            if (items[j].parent != int32_t(i)) continue;
            SrcPara e;
            e.style = "Body";
            SrcRun l;
            l.linkKind = kLinkJump;
            l.style = "Jump";
            l.target = items[j].name;
            l.text = items[j].title;
            e.runs.push_back(l);
            expanded.push_back(e);
          }
        }
        for (size_t k = 0; k < expanded.size(); ++k) {
          const SrcPara& p = expanded[k];
          // The newline lies between blocks and belongs to neither: Tax and Form give starts 0 and
          // 4 with lengths 3 and 4.
          if (k) text += '\n';
          Block b;
          b.start = uint32_t(text.size());
          b.style = StyleIndex(p.style);
          b.kind = p.kind;
          std::copy(p.widths, p.widths + 4, b.widths);
          b.runFirst = uint32_t(d.runs.size());
          for (const SrcRun& sr : p.runs) {
            Run run;
            run.start = uint32_t(text.size());
            run.length = uint32_t(sr.text.size());
            run.style = StyleIndex(sr.style);
            if (sr.linkKind >= 0) {
              Link l;
              l.kind = uint8_t(sr.linkKind);
              if (l.kind == kLinkText) {
                l.text = sr.target;
              } else {
                auto t = names.find(Lower(sr.target));
                if (t == names.end()) {
                  Error(src.file, p.line, "unknown link target \"" + sr.target + "\"");
                  return false;
                }
                // The id is taken from the item's own spelling, since the link may differ in case.
                l.target = ItemIdOfName(items[t->second].name);
              }
              run.link = int32_t(d.links.size());
              d.links.push_back(l);
            }
            text += sr.text;
            // Plain text gets no run and takes the block's style; a link is kept even without a
            // style of its own.
            if (run.style != kNoStyle || run.link >= 0) d.runs.push_back(run);
          }
          b.length = uint32_t(text.size()) - b.start;
          b.runCount = uint32_t(d.runs.size()) - b.runFirst;
          d.blocks.push_back(b);
        }
        r.textLength = uint32_t(text.size());
        r.blockCount = uint32_t(d.blocks.size()) - r.blockFirst;
        d.text += text;
      }
      for (auto& f : src.fields) fields->push_back({f.first, f.second, src.name});
      d.items.push_back(std::move(it));
    }
    for (size_t v = 0; v < d.volumes.size(); ++v) {
      // ReadVolume refuses a volume without items, so each volume finds its first one.
      for (size_t i = 0; i < items.size(); ++i)
        if (items[i].volume == v) { d.volumes[v].first = uint32_t(i); break; }
    }
    return true;
  }
};

// Stops at the first fault with the error listed and out partly filled, so out is of use only when
// this returns true.
bool SourceCompiler::Compile(const std::string& name, const ReadFn& read, CollectionData* out,
                             std::vector<FieldMapEntry>* fields) {
  errors_.clear();
  *out = CollectionData();
  fields->clear();
  // Impl adds the built-in styles to *out on construction, so it must follow the reset above.
  Impl im(errors_, *out);
  im.collectionFile = name;
  std::string src;
  if (!read(name, &src)) {
    im.Error(name, 0, "cannot read");
    return false;
  }
  std::istringstream in(src);
  std::string raw;
  int lineNo = 0;
  std::vector<std::string> volumes;
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line;
    if (!Utf8ToCp1252(raw, &line)) {
      im.Error(name, lineNo, "character outside cp1252 or bad UTF-8");
      return false;
    }
    // Here " #" starts a comment on any kind of line, the title included.
    size_t hash = line.find(" #");
    if (hash != std::string::npos) line = line.substr(0, hash);
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    std::string key = t.substr(0, t.find(' '));
    std::string rest = key.size() < t.size() ? Trim(t.substr(key.size())) : "";
    if (key == "@collection") {
      out->title = rest;
    } else if (key == "@start") {
      im.startName = rest;
    } else if (key == "@margin") {
      int m = std::atoi(rest.c_str());
      if (m < 0 || m > 100) { im.Error(name, lineNo, "bad margin"); return false; }
      out->margin = uint32_t(m);
    } else if (key == "@alias") {
      size_t eq = rest.find('=');
      if (eq == std::string::npos) { im.Error(name, lineNo, "bad alias"); return false; }
      im.aliases.push_back({Trim(rest.substr(0, eq)), Trim(rest.substr(eq + 1))});
      im.aliasLines.push_back(lineNo);
    } else if (key == "@volumes") {
      // @volumes may be repeated; the names add up, and their order sets the volume numbers.
      for (const std::string& v : SplitWords(rest)) volumes.push_back(v);
    } else {
      im.Error(name, lineNo, "unknown directive " + key);
      return false;
    }
  }
  if (out->title.empty() || out->title.size() > 255) {
    im.Error(name, 1, "the collection needs a title of at most 255 characters");
    return false;
  }
  if (volumes.empty()) {
    im.Error(name, 1, "no volumes");
    return false;
  }
  for (size_t v = 0; v < volumes.size(); ++v) {
    const std::string& vn = volumes[v];
    size_t dot = vn.rfind('.');
    // tax.src passes, while tax, .src and tax. do not; with slashes refused, read is asked for a
    // plain file name.
    if (dot == std::string::npos || dot == 0 || dot + 1 == vn.size() || vn.find('/') != std::string::npos ||
        vn.find('\\') != std::string::npos || vn.find('"') != std::string::npos) {
      im.Error(name, 1, "volume name \"" + vn + "\" needs a plain name and an extension");
      return false;
    }
    Volume vol;
    vol.name = vn;
    // Added before ReadVolume, which writes the title into this entry and reads its name for item
    // names.
    out->volumes.push_back(vol);
    std::string vsrc;
    if (!read(vn, &vsrc)) {
      im.Error(vn, 0, "cannot read");
      return false;
    }
    if (!im.ReadVolume(vn, vsrc, uint16_t(v))) return false;
  }
  return im.Finish(fields);
}

}  // namespace ret
