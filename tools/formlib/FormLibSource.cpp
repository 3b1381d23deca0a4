#include "tools/formlib/FormLibSource.h"
#include "tools/formlib/InterviewSource.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

#include "engine/calc/CalcCompiler.h"
#include "resources/VariantTable.h"
#include "tools/formlib/PageSource.h"

namespace {

struct Token {
  std::string text;
  bool quoted = false;
};

struct Line {
  uint32_t number = 0;
  std::vector<Token> tokens;
};

bool Tokenize(const std::string& text, uint32_t number, Line* out, std::string* error) {
  out->number = number;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < text.size()) {
        char d = text[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\' && i < text.size()) {
          char e = text[i++];
          d = e == 'n' ? '\n' : e == 't' ? '\t' : e;
        }
        t.text += d;
      }
      if (!closed) {
        *error = std::to_string(number) + ": unterminated text";
        return false;
      }
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') t.text += text[i++];
    }
    out->tokens.push_back(t);
  }
  return true;
}

class Cursor {
public:
  Cursor(const std::string& file, const std::string& text) : file_(file) {
    uint32_t n = 0;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      raw_.push_back(text.substr(start, end - start));
      start = end + 1;
      ++n;
    }
  }
  // The next non-empty line; false at the end or on a fault (error set).
  bool Next(Line* line) {
    while (at_ < raw_.size()) {
      Line l;
      if (!Tokenize(raw_[at_], static_cast<uint32_t>(at_ + 1), &l, &error_)) {
        error_ = file_ + ":" + error_;
        ++at_;
        return false;
      }
      ++at_;
      if (!l.tokens.empty()) {
        *line = l;
        return true;
      }
    }
    return false;
  }
  bool Fail(const Line& line, const std::string& message) {
    error_ = file_ + ":" + std::to_string(line.number) + ": " + message;
    return false;
  }
  const std::string& Error() const { return error_; }
  const std::string& File() const { return file_; }

private:
  std::string file_;
  std::vector<std::string> raw_;
  size_t at_ = 0;
  std::string error_;
};

void Put16(std::vector<uint8_t>& d, uint32_t v) {
  d.push_back(static_cast<uint8_t>(v));
  d.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& d, uint32_t v) {
  Put16(d, v & 0xFFFF);
  Put16(d, v >> 16);
}
void PutCounted(std::vector<uint8_t>& d, const std::string& t) {
  if (t.size() < 255) {
    d.push_back(static_cast<uint8_t>(t.size()));
  } else {
    d.push_back(255);
    Put16(d, static_cast<uint32_t>(t.size()));
  }
  d.insert(d.end(), t.begin(), t.end());
}
void PutName(std::vector<uint8_t>& d, const std::string& name) {
  for (int i = 0; i < 8; ++i) {
    char c = i < static_cast<int>(name.size()) ? name[i] : ' ';
    d.push_back(static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(c))));
  }
}
void PutCountedName(std::vector<uint8_t>& d, const std::string& name) {
  std::string n = name == "-" ? "" : name;
  std::transform(n.begin(), n.end(), n.begin(), ::toupper);
  d.push_back(static_cast<uint8_t>(n.size()));
  d.insert(d.end(), n.begin(), n.end());
}

bool Number(const std::string& t, long min, long max, long* out) {
  if (t.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, 0);
  if (*end != 0 || v < min || v > max) return false;
  *out = v;
  return true;
}

bool ValidName(const std::string& n) {
  if (n.empty() || n.size() > 8) return false;
  for (char c : n)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), ::toupper);
  return s;
}

// A string table: u16 count, counted texts.
std::vector<uint8_t> StringTable(const std::vector<std::string>& rows) {
  std::vector<uint8_t> d;
  Put16(d, static_cast<uint32_t>(rows.size()));
  for (const std::string& r : rows) PutCounted(d, r);
  return d;
}

// A kind-1 table: u16 count, u16 offsets from the start, the rows.
std::vector<uint8_t> IndexedTable(const std::vector<std::vector<uint8_t>>& rows) {
  std::vector<uint8_t> d;
  Put16(d, static_cast<uint32_t>(rows.size()));
  uint32_t offset = 2 + 2 * static_cast<uint32_t>(rows.size());
  for (const auto& r : rows) {
    Put16(d, offset);
    offset += static_cast<uint32_t>(r.size());
  }
  for (const auto& r : rows) d.insert(d.end(), r.begin(), r.end());
  return d;
}

struct ListSource {
  uint16_t number;
  std::string title;
  std::vector<std::pair<uint16_t, std::string>> rows;
};

// Parses one table statement (the first token names it) and its block.
// Returns 1 when handled, 0 when the statement is not a table, -1 on a fault.
int ParseTable(Cursor& in, const Line& line, std::vector<TableSource>& tables,
               std::vector<ListSource>& lists) {
  const std::vector<Token>& t = line.tokens;
  const std::string& word = t[0].text;
  static const char* kWords[] = {"strings", "list", "keytable", "formpair", "formpairs",
                                 "sections", "names", "namevalues", "namepair", "raw", "support",
                                 "variants"};
  bool known = false;
  for (const char* w : kWords) known = known || word == w;
  if (!known) return 0;
  long type = 0;
  if (t.size() < 2 || !Number(t[1].text, 1, 65535, &type))
    return in.Fail(line, word + ": a resource type (1-65535) must follow") ? 1 : -1;
  TableSource table;
  table.type = static_cast<uint16_t>(type);
  std::vector<uint8_t>& d = table.data;
  bool block = word != "formpair" && word != "names" && word != "namepair";
  if (word == "variants" && type != kVariantTableType)
    return in.Fail(line, "variants: the table's type is 1420") ? 1 : -1;
  if (word == "list") {
    if (type > 99) return in.Fail(line, "list: numbers run from 1 to 99") ? 1 : -1;
    if (t.size() != 3 || !t[2].quoted) return in.Fail(line, "list N \"title\"") ? 1 : -1;
  }
  if (word == "formpair") {
    if (t.size() != 5 || !t[4].quoted) return in.Fail(line, "formpair TYPE FIRST SECOND \"text\"") ? 1 : -1;
    PutCountedName(d, t[2].text);
    PutCountedName(d, t[3].text);
    PutCounted(d, t[4].text);
  } else if (word == "names") {
    Put16(d, static_cast<uint32_t>(t.size() - 2));
    for (size_t i = 2; i < t.size(); ++i) PutName(d, t[i].text);
  } else if (word == "namepair") {
    if (t.size() != 4) return in.Fail(line, "namepair TYPE FIRST SECOND") ? 1 : -1;
    PutName(d, t[2].text);
    PutName(d, t[3].text);
  }
  if (!block) {
    tables.push_back(table);
    return 1;
  }
  // support T tests FLAGS form FORM field FIELD: the header words.
  long supportTests = 0;
  if (word == "support" &&
      (t.size() != 8 || t[2].text != "tests" || !Number(t[3].text, 0, 65535, &supportTests) ||
       t[4].text != "form" || !ValidName(t[5].text) || t[6].text != "field" || !ValidName(t[7].text)))
    return in.Fail(line, "support TYPE tests FLAGS form FORM field FIELD") ? 1 : -1;
  std::vector<std::string> supportTexts;
  std::vector<std::vector<uint8_t>> supportLists[2];
  std::vector<std::string> strings;
  std::vector<std::vector<uint8_t>> rows;
  std::vector<std::vector<std::string>> sections;
  struct KeyRow {
    uint16_t key;
    uint8_t sub;
    std::vector<uint8_t> bytes;
  };
  std::vector<KeyRow> keyRows;
  ListSource list;
  list.number = static_cast<uint16_t>(type);
  if (word == "list") list.title = t[2].text;
  uint32_t count = 0;
  Line l;
  bool ended = false;
  while (in.Next(&l)) {
    const std::vector<Token>& u = l.tokens;
    if (u.size() == 1 && u[0].text == "end" && !u[0].quoted) {
      ended = true;
      break;
    }
    if (word == "strings") {
      for (const Token& tok : u) {
        if (!tok.quoted) return in.Fail(l, "strings: rows are quoted texts") ? 1 : -1;
        strings.push_back(tok.text);
      }
    } else if (word == "list") {
      long key = 0;
      if (u.size() != 2 || !Number(u[0].text, 0, 65535, &key) || !u[1].quoted)
        return in.Fail(l, "list row: KEY \"text\"") ? 1 : -1;
      list.rows.push_back({static_cast<uint16_t>(key), u[1].text});
    } else if (word == "formpairs") {
      if (u.size() != 3 || !u[0].quoted) return in.Fail(l, "formpairs row: \"text\" FIRST SECOND") ? 1 : -1;
      std::vector<uint8_t> r;
      PutCounted(r, u[0].text);
      PutCountedName(r, u[1].text);
      PutCountedName(r, u[2].text);
      rows.push_back(r);
    } else if (word == "sections") {
      if (u.size() == 1 && u[0].text == "section" && !u[0].quoted) {
        sections.emplace_back();
        continue;
      }
      if (sections.empty()) return in.Fail(l, "sections: a section line comes first") ? 1 : -1;
      for (const Token& tok : u) {
        if (!tok.quoted) return in.Fail(l, "sections: rows are quoted texts") ? 1 : -1;
        sections.back().push_back(tok.text);
      }
    } else if (word == "namevalues") {
      long v = 0;
      if (u.size() != 2 || !ValidName(u[0].text) || !Number(u[1].text, 0, 65535, &v))
        return in.Fail(l, "namevalues row: NAME VALUE") ? 1 : -1;
      PutName(rows.emplace_back(), u[0].text);
      Put16(rows.back(), static_cast<uint32_t>(v));
    } else if (word == "variants") {
      bool names = u.size() >= 2;
      for (const Token& tok : u) names = names && !tok.quoted && ValidName(tok.text);
      if (!names) return in.Fail(l, "variants row: FORM VARIANT...") ? 1 : -1;
      std::vector<uint8_t>& r = rows.emplace_back();
      PutName(r, u[0].text);
      Put16(r, static_cast<uint32_t>(u.size() - 1));
      for (size_t i = 1; i < u.size(); ++i) PutName(r, u[i].text);
    } else if (word == "keytable") {
      // row KEY SUB FIRST SECOND THIRD "t1" "t2" "t3" "t4" [NAME=VALUE...]
      long key = 0, sub = 0;
      if (u.size() < 10 || u[0].text != "row" || !Number(u[1].text, 0, 65535, &key) ||
          !Number(u[2].text, 0, 255, &sub) || !u[6].quoted || !u[7].quoted || !u[8].quoted ||
          !u[9].quoted)
        return in.Fail(l, "keytable row: row KEY SUB FIRST SECOND THIRD \"t1\" \"t2\" \"t3\" \"t4\"") ? 1 : -1;
      uint8_t fixed[16] = {};
      fixed[3] = static_cast<uint8_t>(key);
      fixed[4] = static_cast<uint8_t>(key >> 8);
      fixed[10] = static_cast<uint8_t>(sub);
      std::vector<uint16_t> nested;
      for (size_t i = 10; i < u.size(); ++i) {
        size_t eq = u[i].text.find('=');
        long v = 0;
        std::string name = u[i].text.substr(0, eq);
        if (eq == std::string::npos) return in.Fail(l, "keytable: NAME=VALUE expected") ? 1 : -1;
        std::string value = u[i].text.substr(eq + 1);
        if (name == "nested") {
          size_t start = 0;
          while (start <= value.size()) {
            size_t comma = value.find(',', start);
            if (comma == std::string::npos) comma = value.size();
            if (!Number(value.substr(start, comma - start), 0, 65535, &v))
              return in.Fail(l, "keytable: nested=V,V,...") ? 1 : -1;
            nested.push_back(static_cast<uint16_t>(v));
            start = comma + 1;
          }
          continue;
        }
        if (!Number(value, 0, 65535, &v)) return in.Fail(l, "keytable: bad value of " + name) ? 1 : -1;
        if (name == "word7") {
          fixed[7] = static_cast<uint8_t>(v);
          fixed[8] = static_cast<uint8_t>(v >> 8);
        } else if (name.rfind("attr", 0) == 0) {
          long at = 0;
          if (!Number(name.substr(4), 5, 15, &at) || at == 7 || at == 8 || at == 10 || v > 255)
            return in.Fail(l, "keytable: attr5, 6, 9 or 11-15 with a byte value") ? 1 : -1;
          fixed[at] = static_cast<uint8_t>(v);
        } else {
          return in.Fail(l, "keytable: unknown column " + name) ? 1 : -1;
        }
      }
      std::vector<uint8_t> r(fixed, fixed + 16);
      PutCountedName(r, u[3].text);
      PutCountedName(r, u[4].text);
      PutCountedName(r, u[5].text);
      for (int i = 6; i < 10; ++i) PutCounted(r, u[i].text);
      std::vector<std::vector<uint8_t>> nestedRows;
      for (uint16_t v : nested) {
        nestedRows.emplace_back();
        Put16(nestedRows.back(), v);
      }
      std::vector<uint8_t> n = IndexedTable(nestedRows);
      r.insert(r.end(), n.begin(), n.end());
      if (r.size() > 16 + 255) return in.Fail(l, "keytable: a row holds at most 271 bytes") ? 1 : -1;
      r[0] = static_cast<uint8_t>(r.size() - 16);
      keyRows.push_back({static_cast<uint16_t>(key), static_cast<uint8_t>(sub), r});
    } else if (word == "support") {
      long n = 0;
      if (u.size() == 3 && u[0].text == "text" && !u[0].quoted && Number(u[1].text, 0, 15, &n) && u[2].quoted) {
        if (supportTexts.size() <= static_cast<size_t>(n)) supportTexts.resize(static_cast<size_t>(n) + 1);
        supportTexts[static_cast<size_t>(n)] = u[2].text;
      } else if (u.size() == 5 && u[0].text == "entry" && !u[0].quoted && Number(u[1].text, 1, 2, &n) &&
                 ValidName(u[2].text) && ValidName(u[3].text) && u[4].quoted) {
        std::vector<uint8_t>& r = supportLists[n - 1].emplace_back();
        PutName(r, u[2].text);
        PutName(r, u[3].text);
        PutCounted(r, u[4].text);
      } else {
        return in.Fail(l, "support row: text N \"text\" or entry 1|2 FORM FIELD \"text\"") ? 1 : -1;
      }
    } else if (word == "raw") {
      const std::string& op = u[0].text;
      for (size_t i = 1; i < u.size(); ++i) {
        long v = 0;
        if (op == "byte" && Number(u[i].text, -128, 255, &v)) {
          d.push_back(static_cast<uint8_t>(v));
        } else if (op == "word" && Number(u[i].text, -32768, 65535, &v)) {
          Put16(d, static_cast<uint32_t>(v));
        } else if (op == "long" && Number(u[i].text, -2147483647L - 1, 2147483647L, &v)) {
          Put32(d, static_cast<uint32_t>(v));
        } else if (op == "name" && !u[i].quoted) {
          PutName(d, u[i].text);
        } else if (op == "counted" && u[i].quoted) {
          PutCounted(d, u[i].text);
        } else if (op == "text" && u[i].quoted) {
          d.insert(d.end(), u[i].text.begin(), u[i].text.end());
        } else {
          return in.Fail(l, "raw: byte, word, long, name, counted or text with fitting values") ? 1 : -1;
        }
      }
    }
    ++count;
  }
  if (!ended) {
    if (!in.Error().empty()) return -1;
    return in.Fail(line, word + ": no end") ? 1 : -1;
  }
  if (word == "strings") {
    d = StringTable(strings);
  } else if (word == "support") {
    Put16(d, 1);
    Put16(d, static_cast<uint32_t>(supportTests));
    PutName(d, t[5].text);
    PutName(d, t[7].text);
    std::vector<uint8_t> texts = StringTable(supportTexts);
    d.insert(d.end(), texts.begin(), texts.end());
    for (const auto& list : supportLists) {
      Put16(d, static_cast<uint32_t>(list.size()));
      for (const auto& r : list) d.insert(d.end(), r.begin(), r.end());
    }
  } else if (word == "formpairs" || word == "namevalues" || word == "variants") {
    Put16(d, static_cast<uint32_t>(rows.size()));
    for (const auto& r : rows) d.insert(d.end(), r.begin(), r.end());
  } else if (word == "sections") {
    std::vector<std::vector<uint8_t>> parts;
    for (const auto& s : sections) parts.push_back(StringTable(s));
    d = IndexedTable(parts);
  } else if (word == "keytable") {
    // orderLink of position i: the row holding the i-th smallest (key, sub).
    std::vector<size_t> order(keyRows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return keyRows[a].key != keyRows[b].key ? keyRows[a].key < keyRows[b].key
                                              : keyRows[a].sub < keyRows[b].sub;
    });
    std::vector<std::vector<uint8_t>> all;
    for (size_t i = 0; i < keyRows.size(); ++i) {
      keyRows[i].bytes[1] = static_cast<uint8_t>(order[i]);
      keyRows[i].bytes[2] = static_cast<uint8_t>(order[i] >> 8);
      all.push_back(keyRows[i].bytes);
    }
    d = IndexedTable(all);
  } else if (word == "list") {
    std::sort(list.rows.begin(), list.rows.end());
    lists.push_back(list);
    return 1;
  }
  tables.push_back(table);
  return 1;
}

// The tables of the keyed text lists of a set (5500+n, 5600+n, 5750+n, 5800).
void AddLists(const std::vector<ListSource>& lists, std::vector<TableSource>& tables) {
  if (lists.empty()) return;
  std::vector<std::string> numbers;
  for (const ListSource& l : lists) {
    numbers.push_back(std::to_string(l.number));
    TableSource split;
    split.type = static_cast<uint16_t>(5500 + l.number);
    Put16(split.data, 2);
    PutCounted(split.data, l.title);
    Put16(split.data, 5600u + l.number);
    Put16(split.data, 1);
    Put16(split.data, l.rows.empty() ? 0 : static_cast<uint32_t>(l.rows.size() - 1));
    tables.push_back(split);
    std::vector<std::string> texts;
    TableSource keys;
    keys.type = static_cast<uint16_t>(5750 + l.number);
    Put16(keys.data, static_cast<uint32_t>(l.rows.size()));
    for (size_t i = 0; i < l.rows.size(); ++i) {
      Put16(keys.data, l.rows[i].first);
      Put16(keys.data, static_cast<uint32_t>(i));
      texts.push_back(l.rows[i].second);
    }
    tables.push_back(keys);
    tables.push_back({static_cast<uint16_t>(5600 + l.number), StringTable(texts)});
  }
  tables.push_back({5800, StringTable(numbers)});
}

bool ReadText(const std::string& path, std::string* out) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes)) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

std::string g_fieldMapFolder;

// fieldmap N "TITLE" [PREFIX]: the collection's map is read here; the list
// is made once the library's forms are known. The list number is taken.
bool ParseFieldMap(Cursor& in, const Line& line, const std::vector<ListSource>& lists, LibrarySource* out) {
  const std::vector<Token>& t = line.tokens;
  long number = 0;
  if ((t.size() != 3 && t.size() != 4) || !Number(t[1].text, 1, 99, &number) || !t[2].quoted ||
      (t.size() == 4 && t[3].quoted))
    return in.Fail(line, "fieldmap N \"title\" [PREFIX] (N 1-99)");
  for (const ListSource& l : lists)
    if (l.number == number) return in.Fail(line, "fieldmap: list " + t[1].text + " is already given");
  for (const FieldMapSource& m : out->fieldMaps)
    if (m.number == number) return in.Fail(line, "fieldmap: list " + t[1].text + " is already given");
  if (g_fieldMapFolder.empty())
    return in.Fail(line, "fieldmap: no field-map folder (formlib --field-maps DIR)");
  FieldMapSource map;
  map.number = static_cast<uint16_t>(number);
  map.title = t[2].text;
  map.prefix = t.size() == 4 ? t[3].text : std::string();
  map.line = line.number;
  const std::string path = g_fieldMapFolder + "/" + map.title + ".fields";
  std::string text;
  if (!ReadText(path, &text)) return in.Fail(line, "fieldmap: cannot read " + path);
  std::istringstream lines(text);
  std::string row;
  for (uint32_t n = 1; std::getline(lines, row); ++n) {
    std::istringstream words(row);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    if (w.size() != 3) return in.Fail(line, "fieldmap: " + path + ":" + std::to_string(n) + ": FORM FIELD item");
    map.lines.push_back(w);
  }
  out->fieldMaps.push_back(map);
  return true;
}

ListSource FieldMapList(const LibrarySource& library, const FieldMapSource& map) {
  ListSource list;
  list.number = map.number;
  list.title = map.title;
  std::vector<std::string> rows = FieldMapRows(library, map);
  for (size_t i = 0; i < rows.size(); ++i) list.rows.push_back({static_cast<uint16_t>(i + 1), rows[i]});
  return list;
}

// descriptor N "text"
bool ParseDescriptor(Cursor& in, const Line& line, std::map<int, std::string>& descriptor) {
  long n = 0;
  if (line.tokens.size() != 3 || !Number(line.tokens[1].text, 0, 30, &n) || !line.tokens[2].quoted)
    return in.Fail(line, "descriptor N \"text\" (N 0-30)");
  descriptor[static_cast<int>(n)] = line.tokens[2].text;
  return true;
}

// choices NAME, then rows "value" "display", then end.
bool ParseChoices(Cursor& in, const Line& head, std::vector<ChoiceListSource>& lists) {
  const std::vector<Token>& t = head.tokens;
  if (t.size() != 2 || !ValidName(t[1].text)) return in.Fail(head, "choices NAME");
  ChoiceListSource list;
  list.name = Upper(t[1].text);
  list.line = head.number;
  for (const ChoiceListSource& other : lists)
    if (other.name == list.name) return in.Fail(head, "choices " + list.name + " defined twice");
  Line l;
  while (in.Next(&l)) {
    const std::vector<Token>& u = l.tokens;
    if (u.size() == 1 && !u[0].quoted && u[0].text == "end") {
      lists.push_back(list);
      return true;
    }
    if (u.size() != 2 || !u[0].quoted || !u[1].quoted || u[0].text.empty() ||
        u[0].text.find('\t') != std::string::npos || u[1].text.find('\t') != std::string::npos)
      return in.Fail(l, "choices " + list.name + ": rows \"value\" \"display\" (no tabs)");
    for (const auto& row : list.rows)
      if (row.first == u[0].text) return in.Fail(l, "choices " + list.name + ": value \"" + u[0].text + "\" twice");
    list.rows.push_back({u[0].text, u[1].text});
  }
  if (!in.Error().empty()) return false;
  return in.Fail(head, "choices " + list.name + ": no end");
}

// The words after `rules` on a field line; answers the index of the first
// word that is not a rule word.
size_t ParseRuleWords(const std::vector<Token>& t, size_t i, FieldSource* f, std::string* bad) {
  f->hasRules = true;
  for (; i < t.size(); ++i) {
    const std::string& w = t[i].text;
    if (t[i].quoted) return i;
    if (w == "overridable") f->ruleFlags |= 1;
    else if (w == "statement") f->ruleFlags |= 2;
    else if (w == "required") f->ruleFlags |= 4;
    else if (w == "dynamic") f->ruleFlags |= 8;
    else if (w == "command") f->ruleFlags |= 0x10;
    else if (w.compare(0, 4, "min=") == 0 || w.compare(0, 4, "max=") == 0) {
      std::string v = w.substr(4);
      bool ok = !v.empty() && v.size() < 32;
      for (char c : v) ok = ok && (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.');
      if (!ok) {
        *bad = w;
        return i;
      }
      (w[1] == 'i' ? f->minText : f->maxText) = v;
    } else if (w.compare(0, 7, "maxlen=") == 0) {
      long n = 0;
      if (!Number(w.substr(7), 1, 1024, &n)) {
        *bad = w;
        return i;
      }
      f->maxLength = static_cast<uint16_t>(n);
    } else {
      return i;
    }
  }
  return i;
}

bool ParseField(Cursor& in, const Line& line, FieldSource* f) {
  const std::vector<Token>& t = line.tokens;
  if (t.size() < 4 || !ValidName(t[1].text) || t[2].text != "code")
    return in.Fail(line, "field NAME code C[.K] ...");
  f->name = Upper(t[1].text);
  f->line = line.number;
  std::string code = t[3].text, kind;
  size_t dot = code.find('.');
  if (dot != std::string::npos) {
    kind = code.substr(dot + 1);
    code = code.substr(0, dot);
  }
  long c = 0, k = 0;
  if (!Number(code, 1, 23, &c) || (!kind.empty() && !Number(kind, 0, 255, &k)))
    return in.Fail(line, "field " + f->name + ": value-type code 1-23, optionally .kind");
  f->code = static_cast<uint8_t>(c);
  f->kind = static_cast<uint8_t>(k);
  for (size_t i = 4; i < t.size(); ++i) {
    const std::string& w = t[i].text;
    bool hasValue = i + 1 < t.size();
    long v = 0;
    if (w == "text" && hasValue && t[i + 1].quoted) {
      f->text = t[++i].text;
      f->hasText = true;
    } else if (w == "note" && hasValue && t[i + 1].quoted) {
      f->note = t[++i].text;
      f->hasNote = true;
    } else if (w == "flags" && hasValue && Number(t[i + 1].text, 0, 0x7FFFFFFF, &v)) {
      f->flags = (f->flags & kFieldMarkerFlag) | (static_cast<uint32_t>(v) & ~(0x40u | kFieldMarkerFlag));
      ++i;
    } else if (w == "marker") {
      // A value the program keeps for itself: it has no cell and never prints.
      f->flags |= kFieldMarkerFlag;
    } else if (w == "link" && hasValue) {
      std::string target = Upper(t[++i].text);
      size_t d = target.find('.');
      if (d == std::string::npos || !ValidName(target.substr(0, d)) || !ValidName(target.substr(d + 1)))
        return in.Fail(line, "field " + f->name + ": link FORM.FIELD");
      f->linkForm = target.substr(0, d);
      f->linkField = target.substr(d + 1);
    } else if (w == "linkflags" && hasValue && Number(t[i + 1].text, 0, 255, &v)) {
      f->linkFlags = static_cast<uint8_t>(v);
      ++i;
    } else if (w == "rules") {
      std::string bad;
      size_t next = ParseRuleWords(t, i + 1, f, &bad);
      if (!bad.empty()) return in.Fail(line, "field " + f->name + ": bad rule '" + bad + "'");
      i = next - 1;
    } else if (w == "choices" && hasValue && ValidName(t[i + 1].text)) {
      f->choices = Upper(t[++i].text);
      f->hasRules = true;
    } else {
      return in.Fail(line, "field " + f->name + ": unknown or incomplete '" + w + "'");
    }
  }
  return true;
}

bool ParseForm(Cursor& in, const Line& head, FormSource* form, std::vector<ListSource>& lists) {
  const std::vector<Token>& t = head.tokens;
  if (t.size() < 2 || !ValidName(t[1].text)) return in.Fail(head, "form NAME ...");
  form->name = Upper(t[1].text);
  form->line = head.number;
  form->descriptor[0] = form->name;
  form->descriptor[2] = "0";
  form->descriptor[4] = "0";
  form->descriptor[5] = "0";
  form->descriptor[10] = "0";
  for (size_t i = 2; i + 1 < t.size(); i += 2) {
    const std::string& w = t[i].text;
    long v = 0;
    bool number = Number(t[i + 1].text, 0, 0x7FFFFFFF, &v);
    if (w == "number" && number && v > 0 && v <= 65535) form->descriptor[2] = std::to_string(v);
    else if (w == "kind" && number && v <= 65535) form->descriptor[5] = std::to_string(v);
    else if (w == "copies" && number && v <= 65535) form->descriptor[10] = std::to_string(v);
    else if (w == "flags" && number) form->descriptor[4] = std::to_string(v);
    else if (w == "title" && t[i + 1].quoted) form->descriptor[6] = t[i + 1].text;
    else if (w == "short" && t[i + 1].quoted) form->descriptor[7] = t[i + 1].text;
    else return in.Fail(head, "form " + form->name + ": unknown or bad '" + w + "'");
  }
  if ((t.size() - 2) % 2) return in.Fail(head, "form " + form->name + ": a word without its value");
  if (form->descriptor[2] == "0") return in.Fail(head, "form " + form->name + ": number 1-65535 is required");
  bool inPart2 = false;
  GroupSource* group = nullptr;
  Line l;
  while (in.Next(&l)) {
    const std::string& w = l.tokens[0].text;
    std::vector<FieldSource>& fields = inPart2 ? form->part2 : form->part1;
    uint16_t nextNumber = static_cast<uint16_t>(form->part1.size() + form->part2.size() + 1);
    if (w == "end") {
      if (group) {
        if (group->first == nextNumber) return in.Fail(l, "group " + group->name + " holds no field");
        group->last = static_cast<uint16_t>(nextNumber - 1);
        group = nullptr;
        continue;
      }
      for (const FieldSource* a : form->Fields()) {
        int seen = 0;
        for (const FieldSource* b : form->Fields()) seen += a->name == b->name;
        if (seen > 1) {
          Line at;
          at.number = a->line;
          return in.Fail(at, "form " + form->name + ": field " + a->name + " defined twice");
        }
      }
      return true;
    }
    if (w == "field") {
      FieldSource f;
      if (!ParseField(in, l, &f)) return false;
      if (group) f.flags |= 0x40;
      fields.push_back(f);
    } else if (w == "group") {
      long repeat = 0;
      const std::vector<Token>& u = l.tokens;
      if (group) return in.Fail(l, "groups do not nest");
      if (u.size() < 6 || !ValidName(u[1].text) || u[2].text != "repeat" ||
          !Number(u[3].text, 1, 32767, &repeat) || u[4].text != "base" || u[5].text.size() != 1 ||
          !std::isalnum(static_cast<unsigned char>(u[5].text[0])))
        return in.Fail(l, "group NAME repeat N base C [link FIRST SECOND]");
      GroupSource g;
      g.name = Upper(u[1].text);
      g.repeat = static_cast<int16_t>(repeat);
      g.base = u[5].text[0];
      g.first = nextNumber;
      g.part2 = inPart2;
      if (u.size() == 9 && u[6].text == "link") {
        g.linkFirst = Upper(u[7].text);
        g.linkSecond = Upper(u[8].text);
      } else if (u.size() != 6) {
        return in.Fail(l, "group NAME repeat N base C [link FIRST SECOND]");
      }
      form->groups.push_back(g);
      group = &form->groups.back();
    } else if (w == "part2") {
      if (group) return in.Fail(l, "part2 inside a group");
      inPart2 = true;
    } else if (w == "descriptor") {
      if (!ParseDescriptor(in, l, form->descriptor)) return false;
    } else if (w == "choices") {
      if (!ParseChoices(in, l, form->choices)) return false;
    } else {
      int handled = ParseTable(in, l, form->tables, lists);
      if (handled < 0) return false;
      if (handled == 0) return in.Fail(l, "form " + form->name + ": unknown statement '" + w + "'");
    }
  }
  if (!in.Error().empty()) return false;
  return in.Fail(head, "form " + form->name + ": no end");
}

}  // namespace

std::vector<const FieldSource*> FormSource::Fields() const {
  std::vector<const FieldSource*> all;
  for (const FieldSource& f : part1) all.push_back(&f);
  for (const FieldSource& f : part2) all.push_back(&f);
  return all;
}

uint16_t FormSource::FieldNumber(const std::string& field) const {
  std::vector<const FieldSource*> all = Fields();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i]->name == field) return static_cast<uint16_t>(i + 1);
  return 0;
}

const FormSource* LibrarySource::FindForm(const std::string& name) const {
  for (const FormSource& f : forms)
    if (f.name == name) return &f;
  return nullptr;
}

namespace {

std::string NameAt(const std::vector<uint8_t>& d, size_t at) {
  std::string n(reinterpret_cast<const char*>(&d[at]), 8);
  return n.substr(0, n.find_last_not_of(' ') + 1);
}

// The library's variants table (type 1420): each row's form and variants are
// forms of the library, a variant is not its own form, a form has one row,
// and the row's form carries flag 0x40 as does every form with a row.
bool CheckVariants(const LibrarySource& lib, const std::string& libPath, std::string* error) {
  std::set<std::string> withRow;
  for (const TableSource& t : lib.tables) {
    if (t.type != kVariantTableType) continue;
    const std::vector<uint8_t>& d = t.data;
    size_t at = 2;
    for (uint32_t row = 0, rows = d[0] | d[1] << 8; row < rows; ++row) {
      const std::string form = NameAt(d, at);
      const uint32_t n = d[at + 8] | d[at + 9] << 8;
      at += 10;
      const FormSource* f = lib.FindForm(form);
      std::string fault;
      if (!f) fault = "form " + form + " is no form of the library";
      else if (!withRow.insert(form).second) fault = "form " + form + " has two rows";
      else if (!(std::stoul(f->descriptor.at(4)) & kVariantFormFlag)) fault = "form " + form + " lacks flags 0x40";
      for (uint32_t i = 0; i < n && fault.empty(); ++i, at += 8) {
        const std::string v = NameAt(d, at);
        if (v == form) fault = "form " + form + " names itself";
        else if (!lib.FindForm(v)) fault = "variant " + v + " of " + form + " is no form of the library";
      }
      if (!fault.empty()) {
        *error = libPath + ": variants: " + fault;
        return false;
      }
    }
  }
  for (const FormSource& f : lib.forms) {
    if ((std::stoul(f.descriptor.at(4)) & kVariantFormFlag) && !withRow.count(f.name)) {
      *error = f.file + ": form " + f.name + " has flags 0x40 but no row in the library's variants table";
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseLibraryFolder(const std::string& folder, LibrarySource* out, std::string* error) {
  out->folder = folder;
  std::string libPath = folder + "/library.lib";
  std::string text;
  if (!ReadText(libPath, &text)) {
    *error = libPath + ": cannot read";
    return false;
  }
  std::vector<ListSource> lists;
  struct Include {
    std::string folder, form;
    Line line;
  };
  std::vector<Include> includes;
  Cursor in(libPath, text);
  Line l;
  bool head = false;
  while (in.Next(&l)) {
    const std::vector<Token>& t = l.tokens;
    const std::string& w = t[0].text;
    if (!head) {
      if (w != "library" || t.size() < 2 || !ValidName(t[1].text)) {
        in.Fail(l, "the file begins with: library NAME ...");
        break;
      }
      head = true;
      out->name = Upper(t[1].text);
      out->fileName = out->name + ".RES";
      out->descriptor[1] = out->name;
      out->descriptor[2] = "0";
      out->descriptor[3] = "0";
      out->descriptor[7] = "FORMLIB";
      bool ok = (t.size() - 2) % 2 == 0;
      for (size_t i = 2; ok && i + 1 < t.size(); i += 2) {
        long v = 0;
        const std::string& k = t[i].text;
        const Token& value = t[i + 1];
        bool number = Number(value.text, 0, 0x7FFFFFFF, &v);
        if (k == "number" && number && v > 0 && v <= 65535) out->descriptor[3] = std::to_string(v);
        else if (k == "flags" && number) out->descriptor[2] = std::to_string(v);
        else if (k == "title" && value.quoted) out->descriptor[6] = value.text;
        else if (k == "file" && !value.quoted) out->fileName = value.text;
        else if (k == "links" && ValidName(value.text)) out->links = Upper(value.text);
        else if (k == "order" && (value.text == "big" || value.text == "little"))
          out->orderByte = value.text == "big" ? 1 : 0;
        else ok = false;
      }
      if (!ok) {
        in.Fail(l, "library NAME [number N] [flags N] [title \"..\"] [file NAME] [links LIB] [order big|little]");
        break;
      }
      if (out->descriptor[3] == "0") {
        in.Fail(l, "library " + out->name + ": number 1-65535 is required");
        break;
      }
      continue;
    }
    if (w == "descriptor") {
      if (!ParseDescriptor(in, l, out->descriptor)) break;
      continue;
    }
    if (w == "choices") {
      if (!ParseChoices(in, l, out->choices)) break;
      continue;
    }
    if (w == "include") {
      // include FOLDER FORM...: shared forms of a folder beside this one.
      bool ok = t.size() >= 3 && !t[1].quoted && !t[1].text.empty() &&
                t[1].text.find_first_of("/\\.") == std::string::npos;
      for (size_t i = 2; ok && i < t.size(); ++i) ok = !t[i].quoted && ValidName(t[i].text);
      if (!ok) {
        in.Fail(l, "include FOLDER FORM... (a folder beside this library's, then form names)");
        break;
      }
      const size_t slash = folder.find_last_of("/\\");
      const std::string parent = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
      for (size_t i = 2; i < t.size(); ++i) {
        for (const Include& other : includes)
          if (other.form == Upper(t[i].text)) ok = false;
        if (!ok) {
          in.Fail(l, "include: form " + Upper(t[i].text) + " included twice");
          break;
        }
        includes.push_back({parent + "/" + t[1].text, Upper(t[i].text), l});
      }
      if (!ok) break;
      continue;
    }
    if (w == "fieldmap") {
      if (!ParseFieldMap(in, l, lists, out)) break;
      continue;
    }
    int handled = ParseTable(in, l, out->tables, lists);
    if (handled < 0) break;
    if (handled == 0) {
      in.Fail(l, "unknown statement '" + w + "'");
      break;
    }
  }
  if (!in.Error().empty()) {
    *error = in.Error();
    return false;
  }
  if (!head) {
    *error = libPath + ": no library statement";
    return false;
  }

  // Every *.form file of the folder, in name order, and its one *.calc file.
  std::vector<std::string> names, calcs;
  auto endsWith = [](const std::string& n, const char* suffix) {
    const size_t k = std::strlen(suffix);
    return n.size() > k && n.compare(n.size() - k, k, suffix) == 0;
  };
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      std::string n = e->d_name;
      if (endsWith(n, ".form")) names.push_back(n);
      else if (endsWith(n, ".calc")) calcs.push_back(n);
    }
    closedir(dir);
  }
  std::sort(calcs.begin(), calcs.end());
  // The included forms take their place among the folder's own by file name.
  struct FormFile {
    std::string name, path, included;  // included: the form a shared file holds
    bool operator<(const FormFile& o) const { return name < o.name; }
  };
  std::vector<FormFile> files;
  for (const std::string& n : names) files.push_back({n, folder + "/" + n, std::string()});
  for (const Include& inc : includes) {
    const std::string n = inc.form + ".form";
    const std::string path = inc.folder + "/" + n;
    std::string probe;
    if (!ReadText(path, &probe)) {
      *error = libPath + ":" + std::to_string(inc.line.number) + ": include: cannot read " + path;
      return false;
    }
    for (const FormFile& own : files)
      if (own.name == n) {
        *error = libPath + ":" + std::to_string(inc.line.number) + ": include: " + n +
                 " is also in the library's own folder";
        return false;
      }
    files.push_back({n, path, inc.form});
    // The form's rules, when the shared folder has them (f4562.calc for F4562).
    std::string lower = inc.form;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    const std::string calcPath = inc.folder + "/" + lower + ".calc";
    std::string calcText;
    if (ReadText(calcPath, &calcText)) out->sharedCalcs.push_back({calcPath, calcText});
  }
  std::sort(files.begin(), files.end());
  if (calcs.size() > 1) {
    *error = folder + "/" + calcs[1] + ": a library has one .calc file (" + calcs[0] + " is there)";
    return false;
  }
  {
    const std::string interview = folder + "/interview.ivw";
    std::string script;
    if (ReadText(interview, &script)) {
      out->interviewFile = interview;
      out->interviewText = script;
    }
  }
  if (!calcs.empty()) {
    out->calcFile = folder + "/" + calcs[0];
    if (!ReadText(out->calcFile, &out->calcText)) {
      *error = out->calcFile + ": cannot read";
      return false;
    }
  }
  for (const FormFile& file : files) {
    const std::string& path = file.path;
    if (!ReadText(path, &text)) {
      *error = path + ": cannot read";
      return false;
    }
    Cursor form(path, text);
    std::vector<ListSource> formLists;
    while (form.Next(&l)) {
      if (l.tokens[0].text != "form") {
        form.Fail(l, "a form file holds form ... end blocks");
        break;
      }
      FormSource f;
      f.file = path;
      if (!ParseForm(form, l, &f, formLists)) break;
      if (!file.included.empty() && f.name != file.included) {
        form.Fail(l, "a shared form's file holds that form only (" + file.included + ")");
        break;
      }
      if (out->FindForm(f.name)) {
        form.Fail(l, "form " + f.name + " defined twice in library " + out->name);
        break;
      }
      out->forms.push_back(f);
    }
    if (!form.Error().empty()) {
      *error = form.Error();
      return false;
    }
    if (!formLists.empty() && !out->forms.empty()) AddLists(formLists, out->forms.back().tables);
  }
  uint16_t sub = 2;
  for (FormSource& f : out->forms) f.subId = sub++;
  for (const FieldMapSource& map : out->fieldMaps) lists.push_back(FieldMapList(*out, map));
  AddLists(lists, out->tables);
  return CheckVariants(*out, libPath, error);
}

void SetFieldMapFolder(const std::string& folder) { g_fieldMapFolder = folder; }

std::vector<std::string> FieldMapRows(const LibrarySource& library, const FieldMapSource& map) {
  std::vector<std::pair<std::string, std::string>> order;  // (form field, item)
  for (const std::vector<std::string>& line : map.lines) {
    const FormSource* form = library.FindForm(line[0]);
    if (!form || form->FieldNumber(line[1]) == 0) continue;
    const std::string key = line[0] + " " + line[1];
    auto it = std::find_if(order.begin(), order.end(), [&](const auto& e) { return e.first == key; });
    if (it == order.end()) {
      order.push_back({key, line[2]});
    } else if (!map.prefix.empty() && line[2].compare(0, map.prefix.size(), map.prefix) == 0 &&
               it->second.compare(0, map.prefix.size(), map.prefix) != 0) {
      it->second = line[2];
    }
  }
  std::vector<std::string> rows;
  for (const auto& e : order) rows.push_back(e.first + " " + e.second);
  return rows;
}

bool CheckFieldMaps(const std::vector<LibrarySource>& all, std::string* error) {
  for (const LibrarySource& library : all) {
    for (const FieldMapSource& map : library.fieldMaps) {
      for (const std::vector<std::string>& line : map.lines) {
        bool found = false;
        for (const LibrarySource& other : all) {
          bool maps = false;
          for (const FieldMapSource& m : other.fieldMaps) maps = maps || m.title == map.title;
          const FormSource* form = maps ? other.FindForm(line[0]) : nullptr;
          found = found || (form && form->FieldNumber(line[1]) != 0);
        }
        if (!found) {
          *error = library.folder + "/library.lib:" + std::to_string(map.line) + ": fieldmap \"" + map.title +
                   "\": " + line[0] + " " + line[1] + " (" + line[2] + ") is a field of no library mapping " +
                   map.title;
          return false;
        }
      }
    }
  }
  return true;
}

namespace {
// At least `count` rows; a descriptor text given past them lengthens the table.
std::vector<uint8_t> Descriptor(const std::map<int, std::string>& texts, int count) {
  if (!texts.empty()) count = std::max(count, texts.rbegin()->first + 1);
  std::vector<std::string> rows(static_cast<size_t>(count));
  for (const auto& kv : texts) rows[static_cast<size_t>(kv.first)] = kv.second;
  return StringTable(rows);
}

void AddItem(ResourceSource* out, uint16_t type, uint16_t subId, std::vector<uint8_t> data) {
  SourceItem item;
  item.type = type;
  item.subId = subId;
  item.data = std::move(data);
  out->items.push_back(std::move(item));
}

std::vector<uint8_t> KeyedTexts(const std::vector<std::pair<uint16_t, std::string>>& rows) {
  std::vector<std::vector<uint8_t>> encoded;
  for (const auto& r : rows) {
    encoded.emplace_back();
    Put16(encoded.back(), r.first);
    PutCounted(encoded.back(), r.second);
  }
  return IndexedTable(encoded);
}

// Type 2120: an indexed table of rows u16 list id, u16 n, n counted
// "value<TAB>display" texts.
std::vector<uint8_t> ChoiceItem(const std::vector<ChoiceListSource>& lists, uint16_t firstId) {
  std::vector<std::vector<uint8_t>> rows;
  for (size_t i = 0; i < lists.size(); ++i) {
    rows.emplace_back();
    Put16(rows.back(), static_cast<uint32_t>(firstId + i));
    Put16(rows.back(), static_cast<uint32_t>(lists[i].rows.size()));
    for (const auto& r : lists[i].rows) PutCounted(rows.back(), r.first + "\t" + r.second);
  }
  return IndexedTable(rows);
}

// Type 2110 row: u16 field, u8 flags, u16 choice-list id, u16 maximum
// length, counted lower and upper limit texts.
std::vector<uint8_t> RuleRow(uint16_t field, const FieldSource& f, uint16_t listId) {
  std::vector<uint8_t> r;
  Put16(r, field);
  r.push_back(f.ruleFlags);
  Put16(r, listId);
  Put16(r, f.maxLength);
  PutCounted(r, f.minText);
  PutCounted(r, f.maxText);
  return r;
}
}  // namespace

namespace {
// Compiles the library's calculations against its forms' field directories
// into the library's calculation image (type 6100) and its declarations
// (6102 entries, 6103 transfers, 6104 reports, when it has them).
// The directory flag of an engine field: a field its calc rule sets.
constexpr uint32_t kFlagEngineField = 0x80;

// Also answers the engine fields: (form index, field number) of every calc
// rule's target.
bool BuildCalculations(const LibrarySource& lib, ResourceSource* out, std::string* error,
                       std::set<std::pair<size_t, uint16_t>>* engineFields) {
  if (lib.calcFile.empty() && lib.sharedCalcs.empty()) return true;
  CalcDirectory dir;
  for (const FormSource& f : lib.forms) {
    dir.forms.push_back(CalcFormEntry{f.name, {}});
    for (const FieldSource* fs : f.Fields()) dir.forms.back().fields.push_back(CalcFieldEntry{fs->name, fs->code});
    for (const GroupSource& g : f.groups)  // a table line has a sub-position per row
      for (uint16_t n = g.first; n <= g.last && n <= dir.forms.back().fields.size(); ++n)
        dir.forms.back().fields[n - 1].rows = static_cast<uint16_t>(g.repeat);
  }
  CalcLibrary calc;
  std::vector<CalcDiagnostic> diags;
  std::vector<CalcSource> sources;
  if (!lib.calcFile.empty()) sources.push_back({lib.calcFile, lib.calcText});
  for (const auto& shared : lib.sharedCalcs) sources.push_back({shared.first, shared.second});
  const std::string calcFiles = lib.calcFile.empty() ? sources[0].file : lib.calcFile;
  if (CompileCalc(dir, sources, calc, diags) != kStatusOk) {
    error->clear();
    for (const CalcDiagnostic& d : diags) {
      // The compiler words a finding "line N: text"; the file goes first here.
      std::string text = d.text;
      const std::string prefix = "line " + std::to_string(d.line) + ": ";
      if (d.line > 0 && text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
      if (!error->empty()) *error += "\n";
      *error += (d.file.empty() ? calcFiles : d.file) + ":" + std::to_string(d.line) + ": " + text;
    }
    if (error->empty()) *error = calcFiles + ": the calculations were refused";
    return false;
  }
  for (size_t f = 0; f < calc.forms.size(); ++f)
    for (const CalcRule& r : calc.forms[f].rules)
      if (r.kind == CalcRuleKind::Calc) engineFields->insert({f, r.target});
  // A field marked as an engine field in its form must have a calc rule:
  // else the user could never type into it and nothing would fill it.
  for (size_t f = 0; f < lib.forms.size(); ++f) {
    const std::vector<const FieldSource*> fields = lib.forms[f].Fields();
    for (size_t n = 0; n < fields.size(); ++n) {
      if ((fields[n]->flags & kFlagEngineField) && !engineFields->count({f, static_cast<uint16_t>(n + 1)})) {
        *error = lib.forms[f].file + ":" + std::to_string(fields[n]->line) + ": field " + fields[n]->name +
                 " has flag 0x80 (engine field) but no calc rule in " + calcFiles;
        return false;
      }
    }
  }
  AddItem(out, kTypeCalcPrograms, lib.subId, WriteCalcLibrary(calc));
  for (uint16_t type : {kTypeCalcEntries, kTypeCalcTransfers, kTypeCalcReports}) {
    std::vector<uint8_t> declarations = WriteCalcDeclarations(type, calc);
    if (!declarations.empty()) AddItem(out, type, lib.subId, std::move(declarations));
  }
  return true;
}
}  // namespace

bool BuildLibrary(const LibrarySource& lib, const std::vector<LibrarySource>& all,
                  ResourceSource* out, std::string* error) {
  out->orderByte = lib.orderByte;
  const LibrarySource* target = nullptr;
  for (const LibrarySource& other : all)
    if (other.name == lib.links) target = &other;

  std::vector<uint8_t> catalogue;
  Put16(catalogue, 1);
  Put16(catalogue, static_cast<uint32_t>(1 + lib.forms.size()));
  Put16(catalogue, 1100);
  Put16(catalogue, lib.subId);
  Put16(catalogue, 0xFFFF);
  for (const FormSource& f : lib.forms) {
    Put16(catalogue, 1200);
    Put16(catalogue, f.subId);
    Put16(catalogue, lib.subId);
  }
  AddItem(out, 1000, 0, catalogue);
  std::set<std::pair<size_t, uint16_t>> engineFields;
  if (!BuildCalculations(lib, out, error, &engineFields)) return false;
  // Rows 0-7 always; more when a higher descriptor text is given (9: the form code).
  const int descriptorRows = std::max(8, lib.descriptor.empty() ? 0 : lib.descriptor.rbegin()->first + 1);
  AddItem(out, 1100, lib.subId, Descriptor(lib.descriptor, descriptorRows));
  for (const TableSource& t : lib.tables) AddItem(out, t.type, lib.subId, t.data);
  // Choice-list ids run through the library: its own lists, then each form's.
  std::map<std::string, uint16_t> libraryLists;
  uint16_t nextListId = 1;
  if (!lib.choices.empty()) AddItem(out, 2120, lib.subId, ChoiceItem(lib.choices, nextListId));
  for (const ChoiceListSource& c : lib.choices) libraryLists[c.name] = nextListId++;

  for (const FormSource& f : lib.forms) {
    std::map<int, std::string> d = f.descriptor;
    d[16] = "FORMDEF";
    AddItem(out, 1200, f.subId, Descriptor(d, 17));
    std::vector<const FieldSource*> fields = f.Fields();
    for (int part = 0; part < 2; ++part) {
      const std::vector<FieldSource>& list = part ? f.part2 : f.part1;
      if (list.empty()) continue;
      std::vector<uint8_t> dir;
      Put16(dir, static_cast<uint32_t>(list.size()));
      const size_t formIndex = static_cast<size_t>(&f - lib.forms.data());
      uint16_t number = static_cast<uint16_t>(part ? f.part1.size() : 0);
      for (const FieldSource& fs : list) {
        ++number;
        PutName(dir, fs.name);
        dir.push_back(fs.code);
        dir.push_back(fs.kind);
        Put32(dir, fs.flags | (engineFields.count({formIndex, number}) ? kFlagEngineField : 0));
      }
      AddItem(out, static_cast<uint16_t>(1900 + part), f.subId, dir);
      std::vector<uint8_t> groups;
      uint16_t count = 0;
      for (const GroupSource& g : f.groups) count += g.part2 == (part == 1);
      if (count) {
        Put16(groups, count);
        for (const GroupSource& g : f.groups) {
          if (g.part2 != (part == 1)) continue;
          PutName(groups, g.name);
          Put16(groups, g.first);
          Put16(groups, g.last);
          Put16(groups, static_cast<uint16_t>(g.repeat));
          groups.push_back(static_cast<uint8_t>(g.base));
          groups.push_back(0);
        }
        AddItem(out, static_cast<uint16_t>(2000 + part), f.subId, groups);
      }
    }
    std::vector<std::pair<uint16_t, std::string>> texts, notes;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (fields[i]->hasText) texts.push_back({static_cast<uint16_t>(i + 1), fields[i]->text});
      if (fields[i]->hasNote) notes.push_back({static_cast<uint16_t>(i + 1), fields[i]->note});
    }
    if (!texts.empty()) AddItem(out, 2100, f.subId, KeyedTexts(texts));
    if (!notes.empty()) AddItem(out, 2102, f.subId, KeyedTexts(notes));

    std::vector<std::pair<uint16_t, const GroupSource*>> linkedGroups;
    for (const GroupSource& g : f.groups)
      if (!g.linkFirst.empty()) linkedGroups.push_back({g.first, &g});
    std::sort(linkedGroups.begin(), linkedGroups.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!linkedGroups.empty()) {
      std::vector<uint8_t> links;
      Put16(links, static_cast<uint32_t>(linkedGroups.size()));
      for (const auto& g : linkedGroups) {
        Put16(links, g.first);
        PutName(links, g.second->linkFirst);
        PutName(links, g.second->linkSecond);
      }
      AddItem(out, 2150, f.subId, links);
    }

    // Field links into the linked or base library.
    std::vector<std::string> linkForms;
    bool anyLink = false;
    for (const FieldSource* fs : fields) anyLink = anyLink || !fs->linkForm.empty();
    if (anyLink) {
      if (!target) {
        *error = f.file + ": form " + f.name + " has field links but library " + lib.name +
                 " names no known library to link into (links LIB)";
        return false;
      }
      std::vector<uint8_t> entries;
      for (const FieldSource* fs : fields) {
        if (fs->linkForm.empty()) {
          Put16(entries, 0xFFFF);
          Put16(entries, 0);
          entries.push_back(0);
          continue;
        }
        const FormSource* tf = target->FindForm(fs->linkForm);
        uint16_t number = tf ? tf->FieldNumber(fs->linkField) : 0;
        if (!number) {
          *error = f.file + ":" + std::to_string(fs->line) + ": field " + fs->name + ": " +
                   target->name + " has no field " + fs->linkForm + "." + fs->linkField;
          return false;
        }
        size_t index = std::find(linkForms.begin(), linkForms.end(), fs->linkForm) - linkForms.begin();
        if (index == linkForms.size()) linkForms.push_back(fs->linkForm);
        Put16(entries, static_cast<uint32_t>(index));
        Put16(entries, number);
        entries.push_back(fs->linkFlags);
      }
      std::vector<uint8_t> item;
      Put16(item, static_cast<uint32_t>(linkForms.size()));
      for (const std::string& name : linkForms) {
        PutName(item, name);
        item.push_back(0);
        Put16(item, 0);
      }
      Put16(item, static_cast<uint32_t>(fields.size()));
      item.insert(item.end(), entries.begin(), entries.end());
      AddItem(out, 1500, f.subId, item);
    }
    std::map<std::string, uint16_t> formLists = libraryLists;
    if (!f.choices.empty()) AddItem(out, 2120, f.subId, ChoiceItem(f.choices, nextListId));
    for (const ChoiceListSource& c : f.choices) formLists[c.name] = nextListId++;
    std::vector<std::vector<uint8_t>> rules;
    for (size_t i = 0; i < fields.size(); ++i) {
      const FieldSource& fs = *fields[i];
      if (!fs.hasRules) continue;
      uint16_t listId = 0;
      if (!fs.choices.empty()) {
        auto found = formLists.find(fs.choices);
        if (found == formLists.end()) {
          *error = f.file + ":" + std::to_string(fs.line) + ": field " + fs.name + ": no choices " + fs.choices;
          return false;
        }
        listId = found->second;
      }
      rules.push_back(RuleRow(static_cast<uint16_t>(i + 1), fs, listId));
    }
    if (!rules.empty()) AddItem(out, 2110, f.subId, IndexedTable(rules));
    if (!AddPageLayout(f, out, error)) return false;
    for (const TableSource& t : f.tables) AddItem(out, t.type, f.subId, t.data);
  }
  if (!lib.interviewText.empty()) {
    std::vector<uint8_t> script;
    if (!CompileInterview(lib.interviewFile, lib.interviewText, lib, &script, error)) return false;
    AddItem(out, 4600, lib.subId, std::move(script));
  }
  // A type may be given once per set.
  std::vector<std::pair<uint16_t, uint16_t>> keys;
  for (const SourceItem& item : out->items) keys.push_back({item.type, item.subId});
  std::sort(keys.begin(), keys.end());
  for (size_t i = 1; i < keys.size(); ++i) {
    if (keys[i] == keys[i - 1]) {
      *error = lib.folder + ": resource type " + std::to_string(keys[i].first) +
               " given twice for one set of library " + lib.name;
      return false;
    }
  }
  return true;
}
