/*
 * Turns line-based source text into items of raw bytes. The text is cut at newlines and each line
 * goes, with its number, to a single Parser, which splits it into tokens and appends data to the
 * item opened by the last `item` until `end`. Faults travel as a thrown LineError and are turned
 * into an error text with the line number in one place, the loop in ParseResourceSource. Finish
 * has to follow the last line, since an item left open shows only there. Numbers become bytes as
 * they are read, so the byte order must be settled before the first item.
 */
#include "tools/rescompile/ResourceSource.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "foundation/ResourceFileFormat.h"

namespace {

// The flag keeps a quoted "end" or "12" from passing as a keyword or number, and lets an empty
// text "" still count as a token.
struct Token {
  std::string text;
  bool quoted = false;
};

// Carries the message alone; the catching loop adds the line number. It has no standard exception
// base, so a handler for std::exception would not catch it.
class LineError {
public:
  explicit LineError(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }

private:
  std::string message_;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits a line into words and quoted texts; '#' outside a text ends the line.
std::vector<Token> Tokenize(const std::string& line) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token t;
    if (c != '"') {
      // A word also stops at a quote or '#', so text"ab" without a space still gives two tokens,
      // and 5#x gives the word 5.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
             line[i] != '#' && line[i] != '"')
        t.text += line[i++];
      tokens.push_back(t);
      continue;
    }
    t.quoted = true;
    ++i;
    bool closed = false;
    while (i < line.size()) {
      char ch = line[i++];
      if (ch == '"') {
        closed = true;
        break;
      }
      if (ch != '\\') {
        t.text += ch;
        continue;
      }
      // A backslash as the last character leaves the text unclosed, and the check after the loop
      // reports it.
      if (i >= line.size()) break;
      char e = line[i++];
      switch (e) {
        case 'n': t.text += '\n'; break;
        case 'r': t.text += '\r'; break;
        case 't': t.text += '\t'; break;
        // Takes a single 0, not an octal number: \012 gives a zero byte followed by "12". The
        // string keeps the zero byte because its length is stored apart.
        case '0': t.text += '\0'; break;
        case '\\': t.text += '\\'; break;
        case '"': t.text += '"'; break;
        case 'x': {
          // Exactly two digits are taken, so \x41B is "A" followed by "B". The bounds tests keep a
          // line that ends early from being read past its end.
          int hi = i < line.size() ? HexDigit(line[i]) : -1;
          int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
          if (hi < 0 || lo < 0) throw LineError("\\x needs two hex digits");
          t.text += static_cast<char>(hi * 16 + lo);
          i += 2;
          break;
        }
        default: throw LineError(std::string("unknown escape \\") + e);
      }
    }
    if (!closed) throw LineError("text not closed by a quote");
    tokens.push_back(t);
  }
  return tokens;
}

// A decimal or 0x-hex number, optionally negative, within [low, high].
int64_t ParseNumber(const Token& t, int64_t low, int64_t high, const char* what) {
  if (t.quoted) throw LineError(std::string(what) + " expected, found a text");
  const std::string& s = t.text;
  size_t i = 0;
  bool negative = false;
  // The sign comes before the prefix: -0x10 is read as -16.
  if (i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  int base = 10;
  if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Catches a lone "-" or "0x", which would otherwise pass as 0.
  if (i >= s.size()) throw LineError(std::string(what) + " expected, found '" + s + "'");
  int64_t value = 0;
  for (; i < s.size(); ++i) {
    int d = base == 16 ? HexDigit(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
    if (d < 0) throw LineError(std::string(what) + " expected, found '" + s + "'");
    value = value * base + d;
    // Testing after each digit keeps the value from overflowing 64 bits however long the number
    // is. The bound lies above the highest limit a caller passes, 4294967295, so no valid number
    // is lost.
    if (value > (int64_t(1) << 33)) throw LineError(std::string(what) + " out of range: " + s);
  }
  if (negative) value = -value;
  if (value < low || value > high) throw LineError(std::string(what) + " out of range: " + s);
  return value;
}

void Append(std::vector<uint8_t>& data, const std::string& bytes) {
  data.insert(data.end(), bytes.begin(), bytes.end());
}

// Must run before bytes are added. Subtracting from the limit avoids a sum that could wrap, and
// holds as long as every append is checked first, because the data then never exceeds the limit.
void CheckDataRoom(const std::vector<uint8_t>& data, size_t more) {
  // The item's total (data size + 10) must fit 32 bits.
  if (more > 0xFFFFFFF5u - data.size()) throw LineError("item too large");
}

// Keeps its state between lines, so one object must see all lines of a source in order. It writes
// straight into *out, which is why a failed parse leaves the earlier items there.
class Parser {
public:
  Parser(const std::string& folder, ResourceSource* out) : folder_(folder), out_(out) {}

  void Line(uint32_t number, const std::string& line) {
    std::vector<Token> tokens = Tokenize(line);
    // Blank and comment lines are skipped inside an item as well, but still count in the line
    // numbers.
    if (tokens.empty()) return;
    const Token& head = tokens[0];
    if (head.quoted) throw LineError("a statement must begin with a word");
    const std::string& word = head.text;
    if (!current_) {
      if (word == "order") return Order(tokens);
      if (word == "item") return Item(number, tokens);
      if (word == "end") throw LineError("'end' without an open item");
      throw LineError("unknown statement '" + word + "' outside an item");
    }
    std::vector<uint8_t>& data = current_->data;
    bool reversed = out_->orderByte != 0;
    if (word == "end") {
      Expect(tokens, 1, "end");
      current_ = nullptr;
    } else if (word == "text" || word == "textz") {
      Expect(tokens, 2, word.c_str());
      if (!tokens[1].quoted) throw LineError(word + " needs a quoted text");
      // The extra byte is the closing zero of textz; a plain text asks for the room too, though it
      // adds none.
      CheckDataRoom(data, tokens[1].text.size() + 1);
      Append(data, tokens[1].text);
      if (word == "textz") data.push_back(0);
    } else if (word == "byte" || word == "word" || word == "long") {
      if (tokens.size() < 2) throw LineError(word + " needs at least one number");
      for (size_t i = 1; i < tokens.size(); ++i) {
        uint8_t bytes[4];
        size_t n = word == "byte" ? 1 : word == "word" ? 2 : 4;
        CheckDataRoom(data, n);
        if (n == 1) {
          // The ranges accept signed and unsigned spellings of the same bits: -1 and 255 both
          // store FF. The word and long ranges work the same way.
          bytes[0] = static_cast<uint8_t>(ParseNumber(tokens[i], -128, 255, "byte value"));
        } else if (n == 2) {
          resfile::Put16(bytes, static_cast<uint16_t>(ParseNumber(tokens[i], -32768, 65535,
                                                                  "word value")), reversed);
        } else {
          resfile::Put32(bytes, static_cast<uint32_t>(ParseNumber(
                                    tokens[i], -2147483648LL, 4294967295LL, "long value")),
                         reversed);
        }
        data.insert(data.end(), bytes, bytes + n);
      }
    } else if (word == "hex") {
      if (tokens.size() < 2) throw LineError("hex needs at least one byte");
      for (size_t i = 1; i < tokens.size(); ++i) {
        const std::string& s = tokens[i].text;
        // Each group must be even by itself: "0A 1B2C" gives three bytes, while "A B" is refused
        // rather than joined.
        if (tokens[i].quoted || s.size() % 2 != 0)
          throw LineError("hex needs pairs of hex digits, found '" + s + "'");
        CheckDataRoom(data, s.size() / 2);
        for (size_t k = 0; k < s.size(); k += 2) {
          int hi = HexDigit(s[k]), lo = HexDigit(s[k + 1]);
          if (hi < 0 || lo < 0) throw LineError("hex needs pairs of hex digits, found '" + s + "'");
          data.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
      }
    } else if (word == "file") {
      Expect(tokens, 2, "file");
      if (!tokens[1].quoted) throw LineError("file needs a quoted name");
      std::string name = tokens[1].text;
      std::string path = (name.empty() || name[0] == '/' || folder_.empty()) ? name
                                                                             : folder_ + "/" + name;
      std::vector<uint8_t> bytes;
      if (!ReadWholeFile(path, &bytes)) throw LineError("cannot read file '" + path + "'");
      CheckDataRoom(data, bytes.size());
      data.insert(data.end(), bytes.begin(), bytes.end());
    } else if (word == "item" || word == "order") {
      throw LineError("'" + word + "' inside the item opened on line " +
                      std::to_string(current_->line) + " (missing 'end')");
    } else {
      throw LineError("unknown statement '" + word + "'");
    }
  }

  // The error of a source that ends inside an item, else empty.
  std::string Finish(uint32_t* line) {
    // Reports the line that opened the item, as the end of the text would not show which `end` is
    // lacking.
    if (!current_) return std::string();
    *line = current_->line;
    return "item not closed by 'end'";
  }

private:
  // The count includes the statement word, so 1 means no argument and 2 means one. The message
  // covers just these two cases.
  static void Expect(const std::vector<Token>& tokens, size_t count, const char* word) {
    if (tokens.size() != count)
      throw LineError(std::string(word) + (count == 1 ? " takes nothing after it"
                                                      : " takes exactly one argument"));
  }

  void Order(const std::vector<Token>& tokens) {
    Expect(tokens, 2, "order");
    // Data already stored would keep the old byte order. Before the first item, `order` may be
    // repeated and the last one holds.
    if (!out_->items.empty()) throw LineError("'order' must come before the first item");
    if (tokens[1].text == "little" && !tokens[1].quoted) {
      out_->orderByte = 0;
    } else if (tokens[1].text == "big" && !tokens[1].quoted) {
      out_->orderByte = 1;
    } else {
      throw LineError("order is 'little' or 'big'");
    }
  }

  void Item(uint32_t number, const std::vector<Token>& tokens) {
    if (tokens.size() != 3) throw LineError("item takes a type and a sub-id");
    SourceItem item;
    item.type = static_cast<uint16_t>(ParseNumber(tokens[1], 0, 65535, "type"));
    item.subId = static_cast<uint16_t>(ParseNumber(tokens[2], 0, 65535, "sub-id"));
    item.line = number;
    if (item.type == 0 && item.subId == 0) throw LineError("the key 0 0 cannot be stored");
    // Type 1 with sub-id 2 gives 0x00010002, so different pairs never share a key. The cast comes
    // before the shift because a large type would otherwise run into the sign bit of an int.
    uint32_t key = static_cast<uint32_t>(item.type) << 16 | item.subId;
    auto found = lines_.find(key);
    if (found != lines_.end())
      throw LineError("item " + std::to_string(item.type) + " " + std::to_string(item.subId) +
                      " already defined on line " + std::to_string(found->second));
    lines_[key] = number;
    out_->items.push_back(std::move(item));
    // Taken after the push, which may move the whole vector. The pointer holds until the next
    // push, and that cannot come before `end` has cleared it, since `item` is refused while an
    // item is open.
    current_ = &out_->items.back();
  }

  std::string folder_;
  ResourceSource* out_;
  SourceItem* current_ = nullptr;
  // Maps each key to the line that defined it, to find duplicates anywhere in the source and name
  // the earlier line.
  std::map<uint32_t, uint32_t> lines_;
};

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t chunk[4096];
  size_t n;
  out->clear();
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->insert(out->end(), chunk, chunk + n);
  // A read error and the end of the file both end the loop, so the error flag tells them apart. It
  // must be read before the file is closed.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Adds to *out without clearing it, so the caller passes an empty one; items left from before
// would make an `order` statement fail.
bool ParseResourceSource(const std::string& text, const std::string& folder, ResourceSource* out,
                         std::string* error) {
  Parser parser(folder, out);
  uint32_t number = 0;
  size_t start = 0;
  // The "<=" lets the piece after the last newline through, even when it is empty: "a\n" is read
  // as "a" and an empty line. Then start becomes size + 1 and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ++number;
    try {
      parser.Line(number, text.substr(start, end - start));
    } catch (const LineError& e) {
      *error = std::to_string(number) + ": " + e.message();
      return false;
    }
    start = end + 1;
  }
  uint32_t line = 0;
  std::string open = parser.Finish(&line);
  if (!open.empty()) {
    *error = std::to_string(line) + ": " + open;
    return false;
  }
  return true;
}
