// The .page compiler: layout sources to the items of render/PageRecords.h,
// the generated worksheet layout, and the dump back to primitive source.
#include "tools/formlib/PageSource.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "fields/value/PlacementRecords.h"
#include "render/PageRecords.h"

namespace {

using namespace pagerec;

// A bare word or a quoted text. The quoted mark lets a statement demand a real text where a word
// will not do, and tells a label "narrow" from the option narrow.
struct Tok {
  std::string text;
  bool quoted = false;
};

// One statement and the line it starts on. Split stores a statement only when it has at least one
// token, so code that takes one from the list reads t[0] without a length check.
struct Stmt {
  uint32_t line = 0;
  std::vector<Tok> t;
};

// Splits a source into statements: `;` and line ends separate them, `#`
// starts a comment outside a quoted text.
bool Split(const std::string& file, const std::string& text, std::vector<Stmt>* out,
           std::string* error) {
  uint32_t line = 1;
  Stmt cur;
  cur.line = 1;
  // Ends the current statement. Blank lines, comment lines and doubled semicolons leave cur
  // without tokens, and those are dropped here instead of reaching the compiler.
  auto flush = [&]() {
    if (!cur.t.empty()) out->push_back(cur);
    cur = Stmt();
    cur.line = line;
  };
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '\n') {
      flush();
      ++line;
      // flush ran before the count went up and stamped the old line number, so the new statement
      // is stamped again; fault messages would otherwise point one line too high.
      cur.line = line;
      ++i;
    } else if (c == ';') {
      // A statement after a semicolon keeps the same line number, so several statements on one
      // line report the same place.
      flush();
      ++i;
    } else if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      // The carriage return counts as a blank, so sources with CR LF line ends split like those
      // with LF alone.
      ++i;
    } else if (c == '"') {
      Tok t;
      t.quoted = true;
      ++i;
      bool closed = false;
      // A quoted text has to close on its own line. A line break inside it is written as the
      // escape \n.
      while (i < text.size() && text[i] != '\n') {
        char d = text[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\' && i < text.size()) {
          char e = text[i++];
          d = e == 'n' ? '\n' : e == 't' ? '\t' : e;
        }
        t.text.push_back(d);
      }
      if (!closed) {
        *error = file + ":" + std::to_string(line) + ": unterminated text";
        return false;
      }
      cur.t.push_back(t);
    } else {
      // A word runs up to a blank, a semicolon, a # or a quote. Commas and dots stay inside it, so
      // 57.5,20 arrives as one token for Pair to take apart.
      Tok t;
      while (i < text.size() && !std::strchr(" \t\r\n;#\"", text[i])) t.text.push_back(text[i++]);
      cur.t.push_back(t);
    }
  }
  // The last line may lack a line end, so its statement is stored here.
  flush();
  return true;
}

// Changes ASCII letters only, whatever the locale, so bytes above 127 keep their value. Field and
// group names from a source pass through here before they are looked up, which makes them
// case-insensitive.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// "57.5" in units to 575 fine units; one decimal at most.
bool Fine(const std::string& s, int32_t* out) {
  if (s.empty()) return false;
  int32_t whole = 0, tenth = 0;
  size_t i = 0;
  bool digits = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    whole = whole * 10 + (s[i] - '0');
    digits = true;
    // Tested after each digit, so a long row of digits is refused long before the sum could
    // overflow.
    if (whole > 3276) return false;
  }
  if (i < s.size()) {
    // What follows the whole number must be exactly a dot and one digit. In "57.5" the dot is at 2
    // and the length is 4, which fits; "57.", "57.25" and "57x" are refused.
    if (s[i] != '.' || i + 2 != s.size() || s[i + 1] < '0' || s[i + 1] > '9') return false;
    tenth = s[i + 1] - '0';
  }
  // ".5" gets past the fraction test without a whole digit and is refused here. A minus sign fails
  // too, so coordinates in a source are never negative.
  if (!digits) return false;
  *out = whole * 10 + tenth;
  return true;
}

// Reads "57.5,20" as 575 and 200. A second comma falls into the second part, where Fine refuses
// it. The first number may be written even when the second fails, so the outputs count only on
// success.
bool Pair(const std::string& s, int32_t* a, int32_t* b) {
  size_t comma = s.find(',');
  return comma != std::string::npos && Fine(s.substr(0, comma), a) && Fine(s.substr(comma + 1), b);
}

// Accepts a decimal number from lo to hi with nothing after it; *out stays untouched on failure. A
// number too long for a long comes back from strtol as the largest or smallest long, which the
// narrow ranges used by the callers refuse.
bool Int(const std::string& s, long lo, long hi, long* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// The limit of 8 comes from the placement record, where Items gives form and source names a fixed
// field of 8 bytes.
bool ValidName(const std::string& n) {
  if (n.empty() || n.size() > 8) return false;
  for (char c : n)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// The reverse of Fine for values from zero up: 575 gives "57.5" and 570 gives "57", so a dumped
// number compiles back to the same value.
std::string FineText(int32_t v) {
  std::string s = std::to_string(v / 10);
  if (v % 10) s += "." + std::to_string(v % 10);
  return s;
}

// The reverse of the escapes in Split. A line break has to be escaped because a quoted text cannot
// run over the line end.
std::string Quote(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') q.push_back('\\');
    if (c == '\n') q += "\\n";
    else if (c == '\t') q += "\\t";
    else q.push_back(c);
  }
  return q + "\"";
}

// Place and look of one field's cell, in fine units. A width of 0 means the field has no cell yet,
// a test that AddCell, CheckPlaces and the dump rely on. extra holds the comb's cell count or the
// line count, as flags tells; line serves fault messages only.
struct Cell {
  int32_t x = 0, y = 0, w = 0, h = 0;
  uint8_t font = 0, flags = 0, extra = 0, mode = kAlignByKind;
  uint32_t line = 0;
};

// The printed rows of one repeat group, in fine units. rows of 0 means the group has no table. y
// is the top of the first row: a heading of height header lies above it, outside the box.
struct Table {
  int32_t x = 0, y = 0, w = 0, h = 0;
  uint8_t rows = 0, flags = 0, header = 0, overflow = kOverflowStatement;
  uint8_t screen = 0;  // rows shown on screen (0: every row)
};

// One drawing step. The meaning of a and b depends on op: font and page count for the sheet, align
// and valign for a text, cell count and kind for a comb, low and high byte of the id for a bitmap.
struct Op {
  uint8_t op = 0, flags = 0;
  int32_t x = 0, y = 0, w = 0, h = 0;
  uint8_t a = 0, b = 0;
};

// The words of a text op. No index ties the two together: the first Text belongs to the first text
// op in ops_, the second to the second, so both lists must grow in step.
struct Text {
  uint8_t font = 0;
  bool white = false;
  std::string text;
};

// A display or button placement, or a field given a place in the tab order.
struct Place {
  // The field's number, counted from 1.
  uint16_t field = 0;
  uint8_t kind = placerec::kKindByCode;
  uint16_t tab = 0;
  std::string form, source;
  uint16_t caption = placerec::kNoCaption;
  uint32_t line = 0;
};

// A named column of a columns block, kept until a lines block asks for it by name. x and w are in
// fine units.
struct Column {
  std::string name;
  int32_t x = 0, w = 0;
  uint8_t font = 0, align = kAlignLeft;
  bool leaders = false;
};

// The position of a word in these lists is the value stored in the record, and the dump prints
// words by the same index. Reordering a list would change the meaning of layouts already compiled.
const char* kAlignNames[] = {"left", "right", "centre", "split", "kind"};
const char* kVAlignNames[] = {"bottom", "top", "middle"};
const char* kShadeNames[] = {"white", "10", "25", "black"};

// The match is exact, case included. n may be less than the list's length: a text's align takes
// the first 3 words of kAlignNames, a cell's align all 5.
int Lookup(const std::string& s, const char* const* names, int n) {
  for (int i = 0; i < n; ++i)
    if (s == names[i]) return i;
  return -1;
}

// The layout of one form being built.
class Layout {
public:
  // Makes an empty cell for each field and an empty table for each repeat group at once, so field
  // n is at index n - 1 from the start. The layout keeps a reference to the form and pointers to
  // its fields, so the form must outlive it.
  Layout(const FormSource& form, const std::string& file) : form_(form), file_(file) {
    fields_ = form.Fields();
    cells_.resize(fields_.size());
    tables_.resize(form.groups.size());
  }

  // Stores the message and returns false, so a caller can fail with a single return. A later call
  // replaces the message.
  bool Fail(uint32_t line, const std::string& message) {
    error_ = file_ + ":" + std::to_string(line) + ": " + message;
    return false;
  }
  const std::string& Error() const { return error_; }

  // A sheet of `pages` printed pages of w x h each, stacked down: the sheet
  // op holds the whole height and, past one page, the page count in b.
  void Sheet(int32_t w, int32_t h, uint8_t font, uint8_t pages = 1) {
    Op op;
    op.op = kOpSheet;
    op.w = w;
    op.h = h * pages;
    op.a = font;
    // A single page is stored as 0, which the dump reads back as one page.
    op.b = pages > 1 ? pages : 0;
    // The sheet goes to the front because DumpPageLayout refuses a layout whose first op is
    // another kind.
    ops_.insert(ops_.begin(), op);
    sheetW_ = w;
    sheetH_ = h * pages;
    pageH_ = h;
    pages_ = pages;
  }
  bool HasSheet() const { return sheetW_ > 0; }
  // Statements after the n-th `pagebreak` place their Y on page n + 1.
  bool NextPage(uint32_t line) {
    // page_ counts from 0, so a sheet of 3 pages allows two page breaks and a sheet of one page
    // allows none.
    if (page_ + 1 >= pages_)
      return Fail(line, "pagebreak past the last of the sheet's " + std::to_string(pages_) + " pages");
    ++page_;
    return true;
  }
  // The offset of the current page. AddOp, AddCell and SetTable each add it to the y they are
  // given, so callers must pass y as measured on the page: with pages 660 high, y 50 on the second
  // page becomes 710.
  int32_t Top() const { return page_ * pageH_; }

  // A box may touch the right and bottom edge of the sheet; one fine unit more is outside.
  bool Inside(int32_t x, int32_t y, int32_t w, int32_t h) const {
    return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= sheetW_ && y + h <= sheetH_;
  }
  // Empty when the box (inside the sheet) lies on one page, else the fault.
  std::string Across(int32_t y, int32_t h) const {
    // Compares the page of the first and last unit of the box. With pages 660 high, y 650 and
    // height 10 ends at 659 and fits; height 20 ends at 669, on the next page. A level line has
    // height 0 and cannot cross.
    if (h == 0 || y / pageH_ == (y + h - 1) / pageH_) return "";
    return " crosses the foot of page " + std::to_string(y / pageH_ + 1);
  }

  bool AddOp(uint32_t line, uint8_t kind, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t a = 0,
             uint8_t b = 0, uint8_t flags = 0) {
    y += Top();
    // This test comes first because Across expects a box inside the sheet.
    if (!Inside(x, y, w, h)) return Fail(line, "drawing outside the sheet");
    if (!Across(y, h).empty()) return Fail(line, "a drawing" + Across(y, h));
    Op op;
    op.op = kind;
    op.flags = flags;
    op.x = x;
    op.y = y;
    op.w = w;
    op.h = h;
    op.a = a;
    op.b = b;
    ops_.push_back(op);
    return true;
  }

  bool AddText(uint32_t line, int32_t x, int32_t y, int32_t w, int32_t h, const std::string& text,
               uint8_t font, uint8_t align, uint8_t valign, uint8_t flags, bool white) {
    // The op is added first: when it is refused, no text may be stored, or each later text would
    // be paired with the wrong op. Align and valign travel in the op, font and colour in the text
    // record.
    if (!AddOp(line, kOpText, x, y, w, h, align, valign, flags)) return false;
    texts_.push_back(Text{font, white, text});
    return true;
  }

  // The field's number, 0 with an error for an unknown one.
  uint16_t Field(uint32_t line, const std::string& name) {
    // Zero can mean unknown because field numbers start at 1. The fault is already stored at that
    // point, so callers just return false.
    uint16_t n = form_.FieldNumber(Upper(name));
    if (!n) Fail(line, "form " + form_.name + " has no field " + Upper(name));
    return n;
  }
  // The repeat group (index + 1) of field n, 0 outside every group.
  uint16_t GroupOf(uint16_t n) const {
    // first and last are field numbers and both belong to the group.
    for (size_t g = 0; g < form_.groups.size(); ++g)
      if (n >= form_.groups[g].first && n <= form_.groups[g].last) return static_cast<uint16_t>(g + 1);
    return 0;
  }

  bool AddCell(uint32_t line, uint16_t n, Cell cell) {
    // From here on y counts from the top of the whole sheet, as the y of the tables does, so the
    // two can be compared below.
    cell.y += Top();
    Cell& c = cells_[n - 1u];
    // A width marks the slot as taken. That is also why a cell of width 0 is refused below: it
    // would look like no cell at all.
    if (c.w) {
      return Fail(line, "field " + fields_[n - 1u]->name + " has a cell already (line " +
                            std::to_string(c.line) + ")");
    }
    if (cell.w <= 0 || cell.h <= 0) return Fail(line, "a cell needs a width and a height");
    if (!Inside(cell.x, cell.y, cell.w, cell.h))
      return Fail(line, "the cell of " + fields_[n - 1u]->name + " lies outside the sheet");
    if (!Across(cell.y, cell.h).empty()) return Fail(line, "the cell of " + fields_[n - 1u]->name + Across(cell.y, cell.h));
    // A field of a repeat group must lie in the first row of its table. A table 100 high with 5
    // rows allows cells in its top 20 units. The table therefore has to be set before the cells of
    // its group.
    if (uint16_t g = GroupOf(n)) {
      const Table& t = tables_[g - 1u];
      if (!t.rows || cell.x < t.x || cell.y < t.y || cell.x + cell.w > t.x + t.w ||
          cell.y + cell.h > t.y + t.h / t.rows)
        return Fail(line, "field " + fields_[n - 1u]->name + " of repeat group " +
                              form_.groups[g - 1u].name + " lies outside its table");
    }
    c = cell;
    c.line = line;
    return true;
  }

  // The field's placement record, made on first use.
  Place& PlaceOf(uint16_t n) {
    // A linear search keeps one record per field. The returned reference points into places_ and
    // may dangle once another call adds a record, so it must not be held across one.
    for (Place& p : places_)
      if (p.field == n) return p;
    places_.push_back(Place());
    places_.back().field = n;
    return places_.back();
  }
  // Gives a field its role as display or button, once. A tab rank set earlier does not stand in
  // the way, because AddTab leaves the kind as it was.
  bool SetKind(uint32_t line, uint16_t n, uint8_t kind) {
    Place& p = PlaceOf(n);
    if (p.kind != placerec::kKindByCode)
      return Fail(line, "field " + fields_[n - 1u]->name + " is placed already (line " + std::to_string(p.line) + ")");
    p.kind = kind;
    p.line = line;
    return true;
  }
  bool AddTab(uint32_t line, uint16_t n) {
    Place& p = PlaceOf(n);
    if (p.tab) return Fail(line, "field " + fields_[n - 1u]->name + " is in the tab order already");
    // Ranks count from 1 across all tab statements; 0 means the field has no rank.
    p.tab = ++tabs_;
    // A line set by a show, button or place statement is kept, so faults about the field point
    // there.
    if (!p.line) p.line = line;
    return true;
  }
  // Equals the index that the next text op will get, counting text ops only. The button statement
  // uses it to point at its caption.
  uint16_t TextOpCount() const {
    uint16_t n = 0;
    for (const Op& op : ops_) n += op.op == kOpText ? 1 : 0;
    return n;
  }
  // Every placed or ranked field needs a cell.
  bool CheckPlaces() {
    // Can run only after the last statement, because a tab or place statement may come before the
    // cell of its field.
    for (const Place& p : places_)
      if (!cells_[p.field - 1u].w) return Fail(p.line, "field " + fields_[p.field - 1u]->name + " has no cell on the page");
    return true;
  }

  bool SetTable(uint32_t line, const std::string& name, Table table) {
    // Moves the table onto the current page before the tests below, which work in sheet
    // coordinates.
    table.y += Top();
    size_t g = 0;
    while (g < form_.groups.size() && form_.groups[g].name != Upper(name)) ++g;
    if (g == form_.groups.size()) return Fail(line, "form " + form_.name + " has no repeat group " + Upper(name));
    if (tables_[g].rows) return Fail(line, "repeat group " + Upper(name) + " has a table already");
    const GroupSource& group = form_.groups[g];
    // Refusing 0 rows here also protects the division by the row count further down.
    if (table.rows == 0 || table.rows > group.repeat)
      return Fail(line, "table " + group.name + ": " + std::to_string(table.rows) +
                            " rows, but the group repeats " + std::to_string(group.repeat) + " times");
    // Rows that do not fit go to a statement. Without one, a group that repeats 6 times needs a
    // table of 6 rows.
    if (table.overflow == kOverflowNone && table.rows != group.repeat)
      return Fail(line, "table " + group.name + ": without a statement every one of its " +
                            std::to_string(group.repeat) + " rows must show");
    if (table.screen > table.rows)
      return Fail(line, "table " + group.name + ": " + std::to_string(table.screen) +
                            " rows on screen, but it has " + std::to_string(table.rows));
    // The second test refuses a table whose rows would come out less than one fine unit high, such
    // as 5 high with 6 rows.
    if (!Inside(table.x, table.y, table.w, table.h) || table.h / table.rows <= 0)
      return Fail(line, "table " + group.name + " lies outside the sheet");
    if (!Across(table.y, table.h).empty()) return Fail(line, "table " + group.name + Across(table.y, table.h));
    tables_[g] = table;
    lastTable_ = g;
    return true;
  }

  // Turns the finished layout into resource items keyed by type. Each item is a 16-bit count
  // followed by records of fixed size, the form in which DumpPageLayout reads them back, so a
  // change to a record here needs the same change there.
  std::map<uint16_t, std::vector<uint8_t>> Items() const {
    std::map<uint16_t, std::vector<uint8_t>> items;
    // Writes four 16-bit numbers, low byte first.
    auto box = [](std::vector<uint8_t>& d, int32_t x, int32_t y, int32_t w, int32_t h) {
      for (int32_t v : {x, y, w, h}) {
        d.push_back(static_cast<uint8_t>(v));
        d.push_back(static_cast<uint8_t>(v >> 8));
      }
    };
    std::vector<uint8_t>& c = items[kTypeCells];
    // Holds room for the count, which is filled in through Put16; the records follow.
    c.resize(2);
    Put16(c.data(), static_cast<uint16_t>(cells_.size()));
    // Fields without a cell are written too, with width 0. Records carry no field number, so their
    // position has to give it.
    for (const Cell& cell : cells_) {
      box(c, cell.x, cell.y, cell.w, cell.h);
      for (uint8_t b : {cell.font, cell.flags, cell.extra, cell.mode}) c.push_back(b);
    }
    // A form without repeat groups gets no table item. Otherwise there is one record per group,
    // with 0 rows where no table was set.
    if (!tables_.empty()) {
      std::vector<uint8_t>& t = items[kTypeTables];
      t.resize(2);
      Put16(t.data(), static_cast<uint16_t>(tables_.size()));
      for (const Table& table : tables_) {
        box(t, table.x, table.y, table.w, table.h);
        // The number of screen rows shares the byte with the flags, in the bits above them. The
        // table statements limit it to kTableScreenMax.
        const uint8_t flags = static_cast<uint8_t>(table.flags | (table.screen << kTableScreenShift));
        for (uint8_t b : {table.rows, flags, table.header, table.overflow}) t.push_back(b);
      }
    }
    std::vector<uint8_t>& o = items[kTypeOps];
    o.resize(2);
    Put16(o.data(), static_cast<uint16_t>(ops_.size()));
    for (const Op& op : ops_) {
      o.push_back(op.op);
      o.push_back(op.flags);
      box(o, op.x, op.y, op.w, op.h);
      o.push_back(op.a);
      o.push_back(op.b);
    }
    std::vector<uint8_t> x(2);
    uint16_t records = 0;
    for (const Text& text : texts_) {
      size_t at = 0;
      // Cuts a text into records of at most 128 characters: 300 characters make records of 128,
      // 128 and 44. The loop tests at its end so that an empty text still gets its one record,
      // which its op needs.
      do {
        size_t n = std::min<size_t>(kTextChars, text.text.size() - at);
        std::vector<uint8_t> r(kTextSize, 0);
        r[0] = static_cast<uint8_t>(n);
        std::memcpy(r.data() + 1, text.text.data() + at, n);
        at += n;
        r[129] = text.font;
        // at has moved on already, so the continued mark is set on each record except the last of
        // its text. The dump joins records until it meets one without the mark.
        r[130] = static_cast<uint8_t>((text.white ? kTextWhite : 0) |
                                      (at < text.text.size() ? kTextContinued : 0));
        x.insert(x.end(), r.begin(), r.end());
        ++records;
      } while (at < text.text.size());
    }
    // The count is of records, not of texts, since a long text takes several.
    Put16(x.data(), records);
    if (records) items[kTypeTexts] = x;
    if (!places_.empty()) {
      std::vector<uint8_t>& p = items[placerec::kTypePlacements];
      p.resize(2);
      Put16(p.data(), static_cast<uint16_t>(places_.size()));
      auto put16 = [&p](uint16_t v) {
        p.push_back(static_cast<uint8_t>(v));
        p.push_back(static_cast<uint8_t>(v >> 8));
      };
      // Fills names up to 8 bytes with spaces. An empty name becomes 8 spaces, which the dump
      // takes as not given.
      auto name = [&p](const std::string& n) {
        for (size_t i = 0; i < 8; ++i) p.push_back(static_cast<uint8_t>(i < n.size() ? n[i] : ' '));
      };
      // A record has 24 bytes: field at 0, kind at 2, a zero byte at 3, tab rank at 4, form at 6,
      // source at 14 and caption at 22. The dump reads these offsets directly.
      for (const Place& place : places_) {
        put16(place.field);
        p.push_back(place.kind);
        p.push_back(0);
        put16(place.tab);
        name(place.form);
        name(place.source);
        put16(place.caption);
      }
    }
    return items;
  }

  const FormSource& form_;
  std::string file_;
  std::vector<const FieldSource*> fields_;
  std::vector<Cell> cells_;
  std::vector<Table> tables_;
  std::vector<Op> ops_;
  std::vector<Text> texts_;
  std::map<std::string, std::vector<Column>> columns_;
  std::vector<Place> places_;
  // The highest tab rank given so far.
  uint16_t tabs_ = 0;
  // pageH_ starts above zero because Across divides by it.
  int32_t sheetW_ = 0, sheetH_ = 0, pageH_ = 660, pages_ = 1, page_ = 0;
  size_t lastTable_ = 0;
  std::string error_;
};

// Options of a statement after its fixed words: `word` or `word value`.
class Options {
public:
  // Reads on from token `from` of the statement, which it keeps by reference, so the statement
  // must outlive it.
  Options(const Stmt& s, size_t from) : s_(s), i_(from) {}
  bool Done() const { return i_ >= s_.t.size(); }
  const Tok& Peek() const { return s_.t[i_]; }
  // Does not test the end; callers ask Done or HasValue first.
  const Tok& Take() { return s_.t[i_++]; }
  bool HasValue() const { return i_ < s_.t.size(); }

private:
  const Stmt& s_;
  size_t i_;
};

// Text-op options shared by text, band and columns.
struct TextStyle {
  // A shade of 0xFF means that no fill was asked for.
  uint8_t font = 2, align = kAlignLeft, valign = kVAlignMiddle, flags = 0, shade = 0xFF;
  bool white = false;
};

class Compiler {
public:
  Compiler(Layout& layout) : L(layout) {}

  // `next` comes in as the index of the statement after s. A block statement reads its body from
  // there and moves it past the block's end; other statements leave it alone.
  bool Statement(const Stmt& s, const std::vector<Stmt>& all, size_t* next);

private:
  bool Need(const Stmt& s, size_t n, const char* form) {
    if (s.t.size() < n) return L.Fail(s.line, std::string("expected ") + form);
    return true;
  }
  // Reads tokens i and i + 1 as two pairs. The second pair need not be a size: the line statement
  // uses it for the end point.
  bool Box(const Stmt& s, size_t i, int32_t* x, int32_t* y, int32_t* w, int32_t* h,
           const char* form) {
    if (i + 1 >= s.t.size() || !Pair(s.t[i].text, x, y) || !Pair(s.t[i + 1].text, w, h))
      return L.Fail(s.line, std::string("expected ") + form);
    return true;
  }
  bool Style(const Stmt& s, Options& o, TextStyle* st);
  bool LineKind(const Stmt& s, Options& o, uint8_t* kind);
  bool CellOptions(const Stmt& s, Options& o, Cell* c);
  bool Lines(const Stmt& head, const std::vector<Stmt>& all, size_t* next);
  bool TableBlock(const Stmt& head, const std::vector<Stmt>& all, size_t* next);
  bool ColumnsBlock(const Stmt& head, const std::vector<Stmt>& all, size_t* next);

  Layout& L;
};

bool Compiler::Style(const Stmt& s, Options& o, TextStyle* st) {
  while (!o.Done()) {
    std::string w = o.Take().text;
    long v = 0;
    // The value is taken inside the condition. When it is not a number from 0 to 254 the test
    // fails and the chain runs down to the unknown word message, which names the option.
    if (w == "font" && o.HasValue() && Int(o.Take().text, 0, 254, &v)) {
      st->font = static_cast<uint8_t>(v);
    } else if (w == "align" && o.HasValue()) {
      // Only the first three words are allowed here; split and kind are for cells.
      int a = Lookup(o.Take().text, kAlignNames, 3);
      if (a < 0) return L.Fail(s.line, "align is left, right or centre");
      st->align = static_cast<uint8_t>(a);
    } else if (w == "valign" && o.HasValue()) {
      int a = Lookup(o.Take().text, kVAlignNames, 3);
      if (a < 0) return L.Fail(s.line, "valign is bottom, top or middle");
      st->valign = static_cast<uint8_t>(a);
    } else if (w == "fill" && o.HasValue()) {
      int a = Lookup(o.Take().text, kShadeNames, 4);
      if (a < 0) return L.Fail(s.line, "a shade is white, 10, 25 or black");
      st->shade = static_cast<uint8_t>(a);
    } else if (w == "rotate") {
      st->flags |= kTextRotate;
    } else if (w == "leaders") {
      st->flags |= kTextLeaders;
    } else if (w == "wrap") {
      st->flags |= kTextWrap;
    } else if (w == "white") {
      st->white = true;
    } else {
      return L.Fail(s.line, "unknown word '" + w + "'");
    }
  }
  return true;
}

bool Compiler::LineKind(const Stmt& s, Options& o, uint8_t* kind) {
  while (!o.Done()) {
    std::string w = o.Take().text;
    long v = 0;
    if (w == "kind" && o.HasValue() && Int(o.Take().text, 0, 255, &v)) *kind = static_cast<uint8_t>(v);
    else return L.Fail(s.line, "unknown word '" + w + "'");
  }
  return true;
}

// Reads the options of a cell for the cell, show and table statements. A table sets place, width
// and height itself afterwards, so w and h have no effect there.
bool Compiler::CellOptions(const Stmt& s, Options& o, Cell* c) {
  while (!o.Done()) {
    std::string w = o.Take().text;
    long v = 0;
    int32_t f = 0;
    if (w == "w" && o.HasValue() && Fine(o.Take().text, &f)) {
      c->w = f;
    } else if (w == "h" && o.HasValue() && Fine(o.Take().text, &f)) {
      c->h = f;
    } else if (w == "font" && o.HasValue() && Int(o.Take().text, 0, 254, &v)) {
      c->font = static_cast<uint8_t>(v);
    } else if (w == "align" && o.HasValue()) {
      int a = Lookup(o.Take().text, kAlignNames, 5);
      if (a < 0) return L.Fail(s.line, "a cell's align is left, right, centre, split or kind");
      c->mode = static_cast<uint8_t>(a);
    } else if (w == "comb" && o.HasValue() && Int(o.Take().text, 1, 255, &v)) {
      c->flags |= kCellComb;
      c->extra = static_cast<uint8_t>(v);
    } else if (w == "lines" && o.HasValue() && Int(o.Take().text, 1, 255, &v)) {
      c->flags |= kCellMultiLine;
      c->extra = static_cast<uint8_t>(v);
    } else {
      return L.Fail(s.line, "unknown word '" + w + "'");
    }
  }
  return true;
}

bool Compiler::ColumnsBlock(const Stmt& head, const std::vector<Stmt>& all, size_t* next) {
  if (!Need(head, 2, "columns NAME")) return false;
  std::vector<Column> cols;
  for (size_t i = *next; i < all.size(); ++i) {
    const Stmt& s = all[i];
    if (s.t[0].text == "end") {
      *next = i + 1;
      // Stored under the name as written, case included. A later block of the same name replaces
      // this one.
      L.columns_[head.t[1].text] = cols;
      return true;
    }
    Column c;
    c.name = s.t[0].text;
    int32_t to = 0;
    if (s.t.size() < 4 || s.t[1].text != "at" || !Fine(s.t[2].text, &c.x))
      return L.Fail(s.line, "expected NAME at X w W | to X2");
    // The width is given directly or by the right edge: "at 10 to 60" gives x 100 and a width of
    // 500 fine units.
    size_t j = 3;
    if (s.t[j].text == "w" && j + 1 < s.t.size() && Fine(s.t[j + 1].text, &c.w)) j += 2;
    else if (s.t[j].text == "to" && j + 1 < s.t.size() && Fine(s.t[j + 1].text, &to) && to > c.x) {
      c.w = to - c.x;
      j += 2;
    } else {
      return L.Fail(s.line, "expected NAME at X w W | to X2");
    }
    // The column takes its words from the text options and keeps font, align and leaders.
    Options o(s, j);
    TextStyle st;
    if (!Style(s, o, &st)) return false;
    c.font = st.font;
    c.align = st.align;
    c.leaders = (st.flags & kTextLeaders) != 0;
    cols.push_back(c);
  }
  return L.Fail(head.line, "columns " + head.t[1].text + " has no end");
}

// lines COLS row Y [step S]: each row is NUM "label" (COLUMN FIELD)...
bool Compiler::Lines(const Stmt& head, const std::vector<Stmt>& all, size_t* next) {
  // Both are in fine units, so rows lie one unit apart unless the head gives a step.
  int32_t row = 0, step = 10;
  if (head.t.size() < 4 || head.t[2].text != "row" || !Fine(head.t[3].text, &row))
    return L.Fail(head.line, "expected lines COLUMNS row Y [step S]");
  if (head.t.size() == 6 && head.t[4].text == "step" && Fine(head.t[5].text, &step) && step > 0) {
  } else if (head.t.size() != 4) {
    return L.Fail(head.line, "expected lines COLUMNS row Y [step S]");
  }
  auto found = L.columns_.find(head.t[1].text);
  if (found == L.columns_.end()) return L.Fail(head.line, "no columns " + head.t[1].text);
  const std::vector<Column>& cols = found->second;
  auto col = [&](const std::string& n) -> const Column* {
    for (const Column& c : cols)
      if (c.name == n) return &c;
    return nullptr;
  };
  // These four names have a special role. Each may be missing from the columns block, and the part
  // of the row it serves is then left out.
  const Column* num = col("num");
  const Column* label = col("label");
  const Column* tag = col("tag");
  const Column* amount = col("amount");
  // Each statement of the block moves down one step, whether or not it has a number or fields.
  for (size_t i = *next; i < all.size(); ++i, row += step) {
    const Stmt& s = all[i];
    if (s.t[0].text == "end") {
      *next = i + 1;
      return true;
    }
    // A trailing `narrow` sets a long label in the narrow face (font 9).
    const bool narrow = s.t.size() > 2 && s.t.back().text == "narrow" && !s.t.back().quoted;
    const size_t end = s.t.size() - (narrow ? 1 : 0);
    // After number and label the rest must come in pairs, so the count is even: 7 "Wages" amount
    // L7 has 4 tokens. Without this test the pair loop could read past the statement.
    if (end < 2 || !s.t[1].quoted || end % 2)
      return L.Fail(s.line, "expected NUM \"label\" followed by COLUMN FIELD pairs");
    const std::string& n = s.t[0].text;
    // A dash in place of the number gives a row without number and tags.
    const bool hasNum = n != "-";
    if (hasNum && num && !L.AddText(s.line, num->x, row, num->w, step, n, num->font, num->align,
                                     kVAlignMiddle, 0, false))
      return false;
    if (label && !L.AddText(s.line, label->x, row, label->w, step, s.t[1].text, narrow ? 9 : label->font,
                            kAlignLeft, kVAlignMiddle, label->leaders ? kTextLeaders : 0, false))
      return false;
    bool inAmount = false;
    for (size_t j = 2; j < end; j += 2) {
      const Column* c = col(s.t[j].text);
      if (!c) return L.Fail(s.line, "no column " + s.t[j].text + " in columns " + head.t[1].text);
      uint16_t f = L.Field(s.line, s.t[j + 1].text);
      if (!f) return false;
      inAmount = inAmount || c == amount;
      // An inner box carries its own number tag at its left.
      if (c != amount && hasNum && tag) {
        // The tag box ends where the inner box starts: for a column at 600 and a tag width of 30
        // it covers 570 to 600.
        if (!L.AddOp(s.line, kOpFrame, c->x - tag->w, row, tag->w, step, 0) ||
            !L.AddText(s.line, c->x - tag->w, row, tag->w, step, n, tag->font, kAlignCentre,
                       kVAlignMiddle, 0, false))
          return false;
      }
      if (!L.AddOp(s.line, kOpFrame, c->x, row, c->w, step, 0)) return false;
      // The cell takes the same box as the frame just drawn, so the value lies inside it.
      Cell cell;
      cell.x = c->x;
      cell.y = row;
      cell.w = c->w;
      cell.h = step;
      if (!L.AddCell(s.line, f, cell)) return false;
    }
    if (amount && tag) {
      // A number tag beside the amount column is drawn only when the row has a field there. Rows
      // whose fields all lie in inner columns, and rows without fields, take the other branch.
      if (inAmount && hasNum) {
        if (!L.AddOp(s.line, kOpFrame, tag->x, row, tag->w, step, 0) ||
            !L.AddText(s.line, tag->x, row, tag->w, step, n, tag->font, kAlignCentre,
                       kVAlignMiddle, 0, false))
          return false;
      } else if (!inAmount) {
        // The unused amount box of a row with inner amounts is shaded.
        if (!L.AddOp(s.line, kOpFill, tag->x, row, amount->x + amount->w - tag->x, step, kShade25) ||
            !L.AddOp(s.line, kOpFrame, tag->x, row, amount->x + amount->w - tag->x, step, 0))
          return false;
      }
    }
  }
  return L.Fail(head.line, "lines has no end");
}

// table GROUP rows N at X,Y pitch P [frame] [overflow statement|none] with
// `column FIELD w W ["heading"] [align A] [font F]` lines and `end`.
bool Compiler::TableBlock(const Stmt& head, const std::vector<Stmt>& all, size_t* next) {
  long rows = 0;
  int32_t x = 0, y = 0, pitch = 0;
  if (head.t.size() < 8 || head.t[2].text != "rows" || !Int(head.t[3].text, 1, 255, &rows) ||
      head.t[4].text != "at" || !Pair(head.t[5].text, &x, &y) || head.t[6].text != "pitch" ||
      !Fine(head.t[7].text, &pitch) || pitch <= 0)
    return L.Fail(head.line, "expected table GROUP rows N at X,Y pitch P");
  Table table;
  table.rows = static_cast<uint8_t>(rows);
  for (size_t j = 8; j < head.t.size(); ++j) {
    const std::string& w = head.t[j].text;
    long screen = 0;
    if (w == "frame") table.flags |= kTableFrame;
    else if (w == "screen" && j + 1 < head.t.size() && Int(head.t[j + 1].text, 1, kTableScreenMax, &screen)) {
      table.screen = static_cast<uint8_t>(screen);
      ++j;
    } else if (w == "overflow" && j + 1 < head.t.size() && head.t[j + 1].text == "statement") ++j;
    else if (w == "overflow" && j + 1 < head.t.size() && head.t[j + 1].text == "none") {
      table.overflow = kOverflowNone;
      ++j;
    } else {
      return L.Fail(head.line, "unknown word '" + w + "'");
    }
  }
  // The columns are collected first, because the table's width and heading must be known for
  // SetTable, and SetTable must run before AddCell accepts a cell of the group.
  struct Col {
    uint16_t field;
    int32_t w;
    std::string heading;
    Cell cell;
    uint32_t line;
  };
  std::vector<Col> cols;
  size_t i = *next;
  for (; i < all.size() && all[i].t[0].text != "end"; ++i) {
    const Stmt& s = all[i];
    int32_t w = 0;
    if (s.t.size() < 4 || s.t[0].text != "column" || s.t[2].text != "w" || !Fine(s.t[3].text, &w) || w <= 0)
      return L.Fail(s.line, "expected column FIELD w W [\"heading\"] [align A] [font F]");
    uint16_t f = L.Field(s.line, s.t[1].text);
    if (!f) return false;
    Col c{f, w, "", Cell(), s.line};
    size_t j = 4;
    if (j < s.t.size() && s.t[j].quoted) c.heading = s.t[j++].text;
    Options o(s, j);
    if (!CellOptions(s, o, &c.cell)) return false;
    cols.push_back(c);
  }
  if (i == all.size()) return L.Fail(head.line, "table has no end");
  *next = i + 1;
  bool headings = false;
  int32_t width = 0;
  for (const Col& c : cols) {
    headings = headings || !c.heading.empty();
    width += c.w;
  }
  // One heading is enough to give the whole table a heading band of 10 fine units.
  if (headings) {
    table.flags |= kTableHeader;
    table.header = 10;
  }
  table.x = x;
  // The Y of the statement is the top of the heading, while the table record starts at the first
  // row. With Y 200, headings, a pitch of 20 and 5 rows, the table starts at 210, is 100 high, and
  // its frame is 110 high from 200.
  table.y = y + table.header;
  table.w = width;
  table.h = pitch * table.rows;
  if (!L.SetTable(head.line, head.t[1].text, table)) return false;
  if (table.flags & kTableFrame) {
    // The frame around heading and rows, a rule under each row, the column dividers.
    if (!L.AddOp(head.line, kOpFrame, x, y, width, table.header + table.h, 1)) return false;
    // The rule of row r lies on the row's top edge, so the first one parts the heading from the
    // rows; the frame closes the last row.
    for (int32_t r = 0; r < table.rows; ++r)
      if (!L.AddOp(head.line, kOpLine, x, table.y + r * pitch, width, 0, 0)) return false;
    int32_t dx = x;
    // Stops one column short, since the frame already draws the right edge.
    for (size_t c = 0; c + 1 < cols.size(); ++c) {
      dx += cols[c].w;
      if (!L.AddOp(head.line, kOpLine, dx, y, 0, table.header + table.h, 0)) return false;
    }
  }
  int32_t cx = x;
  for (const Col& c : cols) {
    if (!c.heading.empty() &&
        !L.AddText(c.line, cx, y, c.w, table.header, c.heading, 10, kAlignCentre, kVAlignMiddle, 0, false))
      return false;
    // One cell in the first row stands for the column. Its height is the pitch, the very row
    // height that AddCell checks it against.
    Cell cell = c.cell;
    cell.x = cx;
    cell.y = table.y;
    cell.w = c.w;
    cell.h = pitch;
    if (!L.AddCell(c.line, c.field, cell)) return false;
    cx += c.w;
  }
  return true;
}

// Compiles one statement by its first word. It returns false once a fault is stored in the layout,
// and the run ends there.
bool Compiler::Statement(const Stmt& s, const std::vector<Stmt>& all, size_t* next) {
  const std::string& k = s.t[0].text;
  if (k == "page") {
    if (L.HasSheet()) return L.Fail(s.line, "page given twice");
    if (s.t.size() < 4 || Upper(s.t[1].text) != L.form_.name || s.t[2].text != "sheet")
      return L.Fail(s.line, "expected page " + L.form_.name + " sheet letter|legal|W,H [font F]");
    // Letter is 85 by 66 units, written here in fine units; legal changes the height alone.
    int32_t w = 850, h = 660;
    if (s.t[3].text == "legal") h = 840;
    else if (s.t[3].text != "letter" && (!Pair(s.t[3].text, &w, &h) || w <= 0 || h <= 0))
      return L.Fail(s.line, "a sheet is letter, legal or W,H");
    long font = 20, pages = 1;
    for (size_t j = 4; j < s.t.size(); j += 2) {
      const bool value = j + 1 < s.t.size();
      if (s.t[j].text == "font" && value && Int(s.t[j + 1].text, 0, 254, &font)) continue;
      if (s.t[j].text == "pages" && value && Int(s.t[j + 1].text, 1, 255, &pages)) continue;
      return L.Fail(s.line, "expected page " + L.form_.name + " sheet letter|legal|W,H [font F] [pages N]");
    }
    // Keeps each y on the sheet within a signed 16-bit number, which is how the dump reads the
    // records. Letter pages of 660 allow 48 pages, 31680 in all; 49 would make 32340.
    if (h * pages > 32000) return L.Fail(s.line, "a sheet of " + std::to_string(pages) + " pages is too tall");
    L.Sheet(w, h, static_cast<uint8_t>(font), static_cast<uint8_t>(pages));
    return true;
  }
  // The bounds of all that follows are tested against the sheet, so it has to be known first.
  if (!L.HasSheet()) return L.Fail(s.line, "a layout starts with its page statement");
  if (k == "pagebreak") {
    if (s.t.size() != 1) return L.Fail(s.line, "expected pagebreak alone");
    return L.NextPage(s.line);
  }
  int32_t x, y, w, h;
  if (k == "columns") return ColumnsBlock(s, all, next);
  if (k == "lines") return Need(s, 2, "lines COLUMNS row Y") && Lines(s, all, next);
  if (k == "table") return Need(s, 2, "table GROUP ...") && TableBlock(s, all, next);
  if (k == "text" || k == "band") {
    if (!Box(s, 1, &x, &y, &w, &h, "text X,Y W,H \"text\"")) return false;
    if (s.t.size() < 4 || !s.t[3].quoted) return L.Fail(s.line, "expected a quoted text");
    TextStyle st;
    // A band is a text with another font and align to start from; its options can still change
    // both.
    if (k == "band") {
      st.font = 4;
      st.align = kAlignCentre;
    }
    Options o(s, 4);
    if (!Style(s, o, &st)) return false;
    // The fill enters the op list ahead of its text, as the ground under it.
    if (st.shade != 0xFF && !L.AddOp(s.line, kOpFill, x, y, w, h, st.shade)) return false;
    return L.AddText(s.line, x, y, w, h, s.t[3].text, st.font, st.align, st.valign, st.flags, st.white);
  }
  if (k == "live" || k == "frame" || k == "fill" || k == "glyph" || k == "comb" || k == "bitmap") {
    if (!Box(s, 1, &x, &y, &w, &h, (k + " X,Y W,H").c_str())) return false;
    uint8_t a = 0, b = 0;
    long v = 0;
    for (size_t j = 3; j < s.t.size(); j += 2) {
      const std::string& word = s.t[j].text;
      // A missing value becomes an empty string, which the number and word tests refuse, so the
      // option ends in the unknown word message.
      const std::string value = j + 1 < s.t.size() ? s.t[j + 1].text : "";
      if (word == "kind" && (k == "frame" || k == "comb") && Int(value, 0, 255, &v)) {
        (k == "comb" ? b : a) = static_cast<uint8_t>(v);
      } else if (word == "shade" && k == "fill" && Lookup(value, kShadeNames, 4) >= 0) {
        a = static_cast<uint8_t>(Lookup(value, kShadeNames, 4));
      } else if (word == "cells" && k == "comb" && Int(value, 1, 255, &v)) {
        a = static_cast<uint8_t>(v);
      } else if (word == "id" && k == "bitmap" && Int(value, 1, 65535, &v)) {
        // The id needs 16 bits and is split over a and b: 300 is stored as 44 and 1. The dump
        // joins them again.
        a = static_cast<uint8_t>(v);
        b = static_cast<uint8_t>(v >> 8);
      } else if (word == "glyph" && k == "glyph" && Int(value, 0, 255, &v)) {
        a = static_cast<uint8_t>(v);
      } else {
        return L.Fail(s.line, "unknown word '" + word + "'");
      }
    }
    uint8_t op = k == "live" ? kOpLive : k == "frame" ? kOpFrame : k == "fill" ? kOpFill
               : k == "glyph" ? kOpGlyph : k == "comb" ? kOpComb : kOpBitmap;
    return L.AddOp(s.line, op, x, y, w, h, a, b);
  }
  if (k == "line") {
    int32_t x2, y2;
    if (!Box(s, 1, &x, &y, &x2, &y2, "line X,Y X2,Y2")) return false;
    // A slanted line is refused, and so is one that runs left or up, because the record holds a
    // width and a height that must not be negative.
    if ((x2 != x && y2 != y) || x2 < x || y2 < y)
      return L.Fail(s.line, "a line runs right or down from its start");
    uint8_t kind = 0;
    Options o(s, 3);
    return LineKind(s, o, &kind) && L.AddOp(s.line, kOpLine, x, y, x2 - x, y2 - y, kind);
  }
  if (k == "checkbox") {  // a check box that is only drawn
    int32_t size;
    if (s.t.size() != 4 || !Pair(s.t[1].text, &x, &y) || s.t[2].text != "size" || !Fine(s.t[3].text, &size))
      return L.Fail(s.line, "expected checkbox X,Y size S");
    return L.AddOp(s.line, kOpCheck, x, y, size, size);
  }
  if (k == "check") {
    int32_t size;
    if (s.t.size() != 6 || s.t[2].text != "at" || !Pair(s.t[3].text, &x, &y) || s.t[4].text != "size" ||
        !Fine(s.t[5].text, &size) || size <= 0)
      return L.Fail(s.line, "expected check FIELD at X,Y size S");
    uint16_t f = L.Field(s.line, s.t[1].text);
    // Draws the box and gives the field a cell of the same square, unlike the checkbox statement,
    // which has no field.
    if (!f || !L.AddOp(s.line, kOpCheck, x, y, size, size)) return false;
    Cell cell;
    cell.x = x;
    cell.y = y;
    cell.w = cell.h = size;
    return L.AddCell(s.line, f, cell);
  }
  if (k == "cell") {
    if (s.t.size() < 4 || s.t[2].text != "at" || !Pair(s.t[3].text, &x, &y))
      return L.Fail(s.line, "expected cell FIELD at X,Y w W h H");
    uint16_t f = L.Field(s.line, s.t[1].text);
    if (!f) return false;
    Cell cell;
    cell.x = x;
    cell.y = y;
    // A cell is one unit high unless h is given. Its width has no default, so AddCell refuses a
    // cell without w.
    cell.h = 10;
    Options o(s, 4);
    return CellOptions(s, o, &cell) && L.AddCell(s.line, f, cell);
  }
  if (k == "show") {  // a display placement: another form's value shown here
    if (s.t.size() < 6 || s.t[2].text != "from" || s.t[4].text != "at" || !Pair(s.t[5].text, &x, &y))
      return L.Fail(s.line, "expected show FIELD from FORM.FIELD at X,Y w W h H");
    const std::string from = Upper(s.t[3].text);
    const size_t dot = from.find('.');
    // The name test also refuses a second dot, since a dot is not allowed in a name.
    if (dot == std::string::npos || !ValidName(from.substr(0, dot)) || !ValidName(from.substr(dot + 1)))
      return L.Fail(s.line, "a display source is FORM.FIELD, names of at most 8 letters, digits or _");
    uint16_t f = L.Field(s.line, s.t[1].text);
    if (!f) return false;
    if (L.GroupOf(f)) return L.Fail(s.line, "field " + Upper(s.t[1].text) + " of a repeat group cannot be shown from another form");
    Cell cell;
    cell.x = x;
    cell.y = y;
    cell.h = 10;
    Options o(s, 6);
    if (!CellOptions(s, o, &cell) || !L.AddCell(s.line, f, cell) || !L.SetKind(s.line, f, placerec::kKindDisplay))
      return false;
    // Fetched after SetKind has made the record. form and source are set together, which the dump
    // shows as from FORM.FIELD.
    Place& p = L.PlaceOf(f);
    p.form = from.substr(0, dot);
    p.source = from.substr(dot + 1);
    return true;
  }
  if (k == "button") {  // a push button on the page: its frame, caption and cell
    // `for LINE`: the line whose detail the button opens (default: its own field's).
    const size_t at = s.t.size() > 4 && s.t[3].text == "for" ? 5 : 3;
    if (s.t.size() != at + 6 || !s.t[2].quoted || s.t[at].text != "at" || !Pair(s.t[at + 1].text, &x, &y) ||
        s.t[at + 2].text != "w" || !Fine(s.t[at + 3].text, &w) || s.t[at + 4].text != "h" ||
        !Fine(s.t[at + 5].text, &h))
      return L.Fail(s.line, "expected button FIELD \"caption\" [for LINE] at X,Y w W h H");
    uint16_t f = L.Field(s.line, s.t[1].text);
    if (!f) return false;
    uint16_t line = 0;
    if (at == 5 && !(line = L.Field(s.line, s.t[4].text))) return false;
    if (L.fields_[f - 1u]->code != 23)
      return L.Fail(s.line, "a button's field has code 23, and " + L.fields_[f - 1u]->name + " has " +
                                std::to_string(L.fields_[f - 1u]->code));
    if (s.t[2].text.empty() || s.t[2].text.size() > kTextChars) return L.Fail(s.line, "a button's caption has 1 to 128 characters");
    Cell cell;
    cell.x = x;
    cell.y = y;
    cell.w = w;
    cell.h = h;
    cell.mode = kAlignCentre;
    // Must be taken before the button adds its own text: with three text ops so far the caption is
    // number 3, the index this button's text is about to get.
    const uint16_t caption = L.TextOpCount();
    // A white ground keeps leader dots and rules out of the button.
    if (!L.AddCell(s.line, f, cell) || !L.AddOp(s.line, kOpFill, x, y, w, h, kShadeWhite) ||
        !L.AddOp(s.line, kOpFrame, x, y, w, h, 1) ||
        !L.AddText(s.line, x, y, w, h, s.t[2].text, 3, kAlignCentre, kVAlignMiddle, 0, false) ||
        !L.SetKind(s.line, f, placerec::kKindButton))
      return false;
    L.PlaceOf(f).caption = caption;
    // Only source is set and form stays blank. The dump tells `for` from `from` by that blank
    // form.
    if (line) L.PlaceOf(f).source = L.fields_[line - 1u]->name;
    return true;
  }
  if (k == "place") {  // a placement record, as the dump writes it
    uint16_t f = s.t.size() >= 4 && s.t[2].text == "kind" ? L.Field(s.line, s.t[1].text) : 0;
    // Zero has two causes. For an unknown field the message is already stored and must not be
    // overwritten; for a wrong shape it is written here.
    if (!f) return s.t.size() >= 4 && s.t[2].text == "kind" ? false
                                   : L.Fail(s.line, "expected place FIELD kind code|display|button ...");
    const char* kinds[] = {"code", "display", "button"};
    const int kind = Lookup(s.t[3].text, kinds, 3);
    if (kind < 0) return L.Fail(s.line, "a placement's kind is code, display or button");
    // Kind code is a record without a role, such as one that holds just a tab rank, so there is
    // nothing for SetKind to claim.
    if (kind != placerec::kKindByCode && !L.SetKind(s.line, f, static_cast<uint8_t>(kind))) return false;
    Place& p = L.PlaceOf(f);
    p.line = s.line;
    for (size_t j = 4; j < s.t.size(); j += 2) {
      const std::string& word = s.t[j].text;
      const std::string value = j + 1 < s.t.size() ? Upper(s.t[j + 1].text) : "";
      long v = 0;
      const size_t dot = value.find('.');
      if (word == "from" && dot != std::string::npos && ValidName(value.substr(0, dot)) &&
          ValidName(value.substr(dot + 1))) {
        p.form = value.substr(0, dot);
        p.source = value.substr(dot + 1);
      } else if (word == "for" && kind == placerec::kKindButton && L.Field(s.line, value)) {
        p.source = value;
      } else if (word == "caption" && Int(value, 0, 65534, &v)) {
        p.caption = static_cast<uint16_t>(v);
      } else if (word == "tab" && Int(value, 1, 65535, &v)) {
        p.tab = static_cast<uint16_t>(v);
        // Raises the counter so that a later tab statement goes on after the highest rank given by
        // hand.
        L.tabs_ = std::max<uint16_t>(L.tabs_, p.tab);
      } else {
        return L.Fail(s.line, "unknown word '" + word + "'");
      }
    }
    return true;
  }
  if (k == "tab") {  // fields in the order Tab visits them; the rest follow
    if (s.t.size() < 2) return L.Fail(s.line, "expected tab FIELD...");
    // Ranks follow the order of the words and carry on over several tab statements. A field named
    // twice is a fault.
    for (size_t j = 1; j < s.t.size(); ++j) {
      uint16_t f = L.Field(s.line, s.t[j].text);
      if (!f || !L.AddTab(s.line, f)) return false;
    }
    return true;
  }
  if (k == "tablebox") {  // a table's visible rows, as the dump writes them
    long rows = 0, header = 0;
    if (s.t.size() < 9 || s.t[2].text != "at" || !Pair(s.t[3].text, &x, &y) || s.t[4].text != "w" ||
        !Fine(s.t[5].text, &w) || s.t[6].text != "h" || !Fine(s.t[7].text, &h) ||
        s.t[8].text != "rows" || s.t.size() < 10 || !Int(s.t[9].text, 1, 255, &rows))
      return L.Fail(s.line, "expected tablebox GROUP at X,Y w W h H rows N");
    // Unlike the table statement, the Y here is the top of the first row and the header height is
    // given outright, so the values go into the record as they stand.
    Table table;
    table.x = x;
    table.y = y;
    table.w = w;
    table.h = h;
    table.rows = static_cast<uint8_t>(rows);
    for (size_t j = 10; j < s.t.size(); ++j) {
      const std::string& word = s.t[j].text;
      long screen = 0;
      // Sets the flag and draws nothing. The dump writes the frame and rules as statements of
      // their own.
      if (word == "frame") table.flags |= kTableFrame;
      else if (word == "screen" && j + 1 < s.t.size() && Int(s.t[j + 1].text, 1, kTableScreenMax, &screen)) {
        table.screen = static_cast<uint8_t>(screen);
        ++j;
      } else if (word == "header" && j + 1 < s.t.size() && Int(s.t[j + 1].text, 0, 255, &header)) {
        table.flags |= kTableHeader;
        table.header = static_cast<uint8_t>(header);
        ++j;
      } else if (word == "overflow" && j + 1 < s.t.size() && (s.t[j + 1].text == "none" || s.t[j + 1].text == "statement")) {
        table.overflow = s.t[j + 1].text == "none" ? kOverflowNone : kOverflowStatement;
        ++j;
      } else {
        return L.Fail(s.line, "unknown word '" + word + "'");
      }
    }
    return L.SetTable(s.line, s.t[1].text, table);
  }
  return L.Fail(s.line, "unknown statement '" + k + "'");
}

// Only a regular file counts, so a directory with the same name does not.
bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadFile(const std::string& path, std::string* out) {
  // Binary mode keeps the bytes as they are; Split deals with carriage returns.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return true;
}

}  // namespace

bool CompilePageSource(const FormSource& form, const std::string& file, const std::string& text,
                       std::map<uint16_t, std::vector<uint8_t>>* items, std::string* error) {
  // Splits the whole text first, since block statements read ahead in the list, then compiles in
  // order and stops at the first fault. *items is written only when everything has passed.
  std::vector<Stmt> all;
  if (!Split(file, text, &all, error)) return false;
  Layout layout(form, file);
  Compiler compiler(layout);
  for (size_t i = 0; i < all.size();) {
    size_t next = i + 1;
    if (!compiler.Statement(all[i], all, &next)) {
      *error = layout.Error();
      return false;
    }
    // A block has moved next past its end line, so its body is not compiled a second time as
    // statements.
    i = next;
  }
  // Reached by a source with no statements at all; any other first statement has failed already.
  if (!layout.HasSheet()) {
    *error = file + ":1: a layout starts with its page statement";
    return false;
  }
  if (!layout.CheckPlaces()) {
    *error = layout.Error();
    return false;
  }
  *items = layout.Items();
  return true;
}

void WorksheetLayout(const FormSource& form, std::map<uint16_t, std::vector<uint8_t>>* items) {
  Layout layout(form, form.file);
  std::vector<const FieldSource*> fields = form.Fields();
  // Rows: the title, the banner, a blank line, then one per field and, for
  // each repeat group, a heading line and its rows.
  int32_t rows = 4;
  // Fields of a group take no line of their own. With 80 fields outside groups and one group that
  // repeats 12 times this gives 4 + 80 + 2 + 10 = 96 rows and a sheet (96 + 3) * 10 = 990 high.
  for (size_t i = 0; i < fields.size(); ++i) rows += layout.GroupOf(static_cast<uint16_t>(i + 1)) ? 0 : 1;
  for (const GroupSource& g : form.groups) rows += 2 + std::min<int32_t>(g.repeat, 10);
  int32_t height = std::max<int32_t>(660, (rows + 3) * 10);
  // On a sheet cut to this height, the loops below leave out fields and groups that no longer fit.
  if (height > 32000) height = 32000;
  layout.Sheet(850, height, 20);
  const std::string title = form.descriptor.count(6) ? form.descriptor.at(6) : form.name;
  layout.AddText(0, 50, 10, 750, 20, title, 6, kAlignLeft, kVAlignMiddle, 0, false);
  layout.AddText(0, 50, 30, 750, 10, "Worksheet \x97 not an IRS form image", 51, kAlignLeft,
                 kVAlignMiddle, 0, false);
  int32_t y = 50;
  for (size_t i = 0; i < fields.size() && y + 10 <= height; ++i) {
    uint16_t n = static_cast<uint16_t>(i + 1);
    // Fields of a repeat group are placed in the tables after this loop.
    if (layout.GroupOf(n)) continue;
    const FieldSource& f = *fields[i];
    layout.AddText(0, 50, y, 540, 10, f.hasText ? f.text : f.name, 2, kAlignLeft, kVAlignMiddle,
                   kTextLeaders, false);
    if (f.code == 1 || f.code == 2) {  // an option group's head has no cell
      y += 10;
      continue;
    }
    Cell cell;
    // A field with code 3 gets a check box one unit square; other fields get a framed box 20 units
    // wide at the same left edge.
    if (f.code == 3) {
      cell.x = 600;
      cell.w = cell.h = 10;
      layout.AddOp(0, kOpCheck, 600, y, 10, 10);
    } else {
      cell.x = 600;
      cell.w = 200;
      cell.h = 10;
      layout.AddOp(0, kOpFrame, 600, y, 200, 10);
    }
    cell.y = y;
    layout.AddCell(0, n, cell);
    y += 10;
  }
  for (size_t g = 0; g < form.groups.size(); ++g) {
    const GroupSource& group = form.groups[g];
    const uint16_t count = static_cast<uint16_t>(group.last - group.first + 1);
    int32_t shown = std::min<int32_t>(group.repeat, 10);
    // A group needs a blank line, a heading and its rows: 10 shown rows take 120 fine units. A
    // group that does not fit is skipped whole, and a smaller one after it may still find room.
    if (count == 0 || shown <= 0 || y + 10 * (shown + 2) > height) continue;
    y += 10;
    Table table;
    table.x = 50;
    table.y = y + 10;
    table.w = 750;
    table.h = 10 * shown;
    table.rows = static_cast<uint8_t>(shown);
    table.flags = kTableFrame | kTableHeader;
    table.header = 10;
    // SetTable accepts a table without a statement only when all rows show, so a group of more
    // than 10 has to name one.
    table.overflow = shown == group.repeat ? kOverflowNone : kOverflowStatement;
    // Has to come before the cells, which AddCell checks against the table.
    layout.SetTable(0, group.name, table);
    // Whole division: 4 columns get 187 each, 748 in all, and the last 2 fine units stay empty at
    // the right.
    int32_t cw = 750 / count, cx = 50;
    for (uint16_t n = group.first; n <= group.last; ++n, cx += cw) {
      const FieldSource& f = *fields[n - 1u];
      layout.AddText(0, cx, y, cw, 10, f.hasText ? f.text : f.name, 4, kAlignCentre, kVAlignMiddle,
                     0, false);
      Cell cell;
      cell.x = cx;
      cell.y = table.y;
      cell.w = cw;
      cell.h = 10;
      layout.AddCell(0, n, cell);
    }
    // y is still the heading's top, so the frame takes in the heading and the rows.
    layout.AddOp(0, kOpFrame, 50, y, 750, 10 * (shown + 1));
    y += 10 * (shown + 1);
  }
  *items = layout.Items();
}

// Looks for NAME.page in the folder of the form's own source and falls back to the worksheet when
// there is none. The items are added to out only after the layout has succeeded.
bool AddPageLayout(const FormSource& form, ResourceSource* out, std::string* error) {
  std::string dir = form.file;
  size_t slash = dir.rfind('/');
  // A path without a slash means the current folder.
  dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
  const std::string path = dir + "/" + form.name + ".page";
  std::map<uint16_t, std::vector<uint8_t>> items;
  if (FileExists(path)) {
    std::string text;
    if (!ReadFile(path, &text)) {
      *error = path + ": cannot read";
      return false;
    }
    // A page file with a fault ends the run with its message; the worksheet stands in only for a
    // missing file.
    if (!CompilePageSource(form, path, text, &items, error)) return false;
  } else {
    WorksheetLayout(form, &items);
  }
  for (auto& item : items) {
    SourceItem s;
    s.type = item.first;
    s.subId = form.subId;
    s.data = std::move(item.second);
    out->items.push_back(std::move(s));
  }
  return true;
}

bool DumpPageLayout(const FormSource& form, const std::map<uint16_t, std::vector<uint8_t>>& items,
                    std::string* out, std::string* error) {
  // Finds an item and returns its first record, past the count. The answer is null when the item
  // is missing or its length is not exactly 2 bytes plus count times record size.
  auto get = [&](uint16_t type, uint32_t record, uint16_t* n) -> const uint8_t* {
    auto found = items.find(type);
    *n = 0;
    if (found == items.end() || found->second.size() < 2) return nullptr;
    *n = Get16(found->second.data());
    if (found->second.size() != 2u + uint32_t(*n) * record) return nullptr;
    return found->second.data() + 2;
  };
  uint16_t nc, nt, no, nx;
  const uint8_t* cells = get(kTypeCells, kCellSize, &nc);
  // Table records have the size of cell records: a box of four 16-bit numbers and four single
  // bytes.
  const uint8_t* tables = get(kTypeTables, kCellSize, &nt);
  const uint8_t* ops = get(kTypeOps, kOpSize, &no);
  const uint8_t* texts = get(kTypeTexts, kTextSize, &nx);
  std::vector<const FieldSource*> fields = form.Fields();
  // Cells and ops must be present, while tables and texts may be missing. Cell records are matched
  // to fields by position, so their count has to equal the form's.
  if (!cells || !ops || no == 0 || ops[0] != kOpSheet || nc != fields.size() ||
      nt > form.groups.size()) {
    *error = "form " + form.name + ": its layout items do not decode";
    return false;
  }
  std::ostringstream s;
  auto box = [](const uint8_t* p, int32_t v[4]) {
    for (int i = 0; i < 4; ++i) v[i] = static_cast<int16_t>(Get16(p + 2 * i));
  };
  int32_t v[4];
  box(ops + 2, v);
  // Undoes what Sheet did: the record holds the height of all pages, and the statement needs the
  // height of one. No pagebreak is dumped, so the Y values below count from the top of the whole
  // sheet and compile back unchanged.
  const int pages = ops[11] > 1 ? ops[11] : 1;
  s << "page " << form.name << " sheet " << FineText(v[2]) << "," << FineText(v[3] / pages) << " font "
    << int(ops[10]);
  if (pages > 1) s << " pages " << pages;
  s << "\n";
  // Index of the next text record. It runs on across the ops, since nothing but order ties texts
  // to them.
  uint16_t text = 0;
  // Starts at 1 because op 0 is the sheet. In each record byte 0 is the kind, 1 the flags, 2 to 9
  // the box, 10 and 11 a and b.
  for (uint16_t i = 1; i < no; ++i) {
    const uint8_t* o = ops + uint32_t(i) * kOpSize;
    box(o + 2, v);
    std::string at = FineText(v[0]) + "," + FineText(v[1]) + " " + FineText(v[2]) + "," + FineText(v[3]);
    switch (o[0]) {
      case kOpLine:
        // The record holds a width and a height, but the statement wants the end point, so they
        // are added to the start.
        s << "line " << FineText(v[0]) << "," << FineText(v[1]) << " " << FineText(v[0] + v[2])
          << "," << FineText(v[1] + v[3]) << " kind " << int(o[10]) << "\n";
        break;
      case kOpFrame: s << "frame " << at << " kind " << int(o[10]) << "\n"; break;
      case kOpFill:
        // A value beyond the list is shown as "?", which the compiler refuses when the dump is fed
        // back to it.
        s << "fill " << at << " shade " << (o[10] < 4 ? kShadeNames[o[10]] : "?") << "\n";
        break;
      case kOpCheck: s << "checkbox " << FineText(v[0]) << "," << FineText(v[1]) << " size " << FineText(v[2]) << "\n"; break;
      case kOpComb: s << "comb " << at << " cells " << int(o[10]) << " kind " << int(o[11]) << "\n"; break;
      case kOpGlyph: s << "glyph " << at << " glyph " << int(o[10]) << "\n"; break;
      case kOpBitmap: s << "bitmap " << at << " id " << (o[10] | (o[11] << 8)) << "\n"; break;
      case kOpLive: s << "live " << at << "\n"; break;
      case kOpText: {
        std::string body;
        uint8_t font = 0, flags = 0;
        // Joins the records of one text up to the first without the continued mark. Font and
        // colour come from the last record; Items writes the same ones into each.
        do {
          if (!texts || text >= nx) {
            *error = "form " + form.name + ": a text op without its text";
            return false;
          }
          const uint8_t* r = texts + uint32_t(text++) * kTextSize;
          // The length byte can say up to 255, so it is cut to the text part of the record.
          body.append(reinterpret_cast<const char*>(r + 1), std::min<uint32_t>(r[0], kTextChars));
          font = r[129];
          flags = r[130];
          if (!(flags & kTextContinued)) break;
        } while (true);
        s << "text " << at << " " << Quote(body) << " font " << int(font) << " align "
          << (o[10] < 3 ? kAlignNames[o[10]] : "?") << " valign " << (o[11] < 3 ? kVAlignNames[o[11]] : "?");
        if (o[1] & kTextRotate) s << " rotate";
        if (o[1] & kTextLeaders) s << " leaders";
        if (o[1] & kTextWrap) s << " wrap";
        if (flags & kTextWhite) s << " white";
        s << "\n";
        break;
      }
      default:
        *error = "form " + form.name + ": unknown op " + std::to_string(o[0]);
        return false;
    }
  }
  // Tables come before the cells in the dump because AddCell accepts a cell of a repeat group only
  // once its table is set.
  for (uint16_t g = 0; g < nt; ++g) {
    const uint8_t* t = tables + uint32_t(g) * kCellSize;
    if (!t[8]) continue;
    box(t, v);
    s << "tablebox " << form.groups[g].name << " at " << FineText(v[0]) << "," << FineText(v[1])
      << " w " << FineText(v[2]) << " h " << FineText(v[3]) << " rows " << int(t[8]);
    if (t[9] & kTableFrame) s << " frame";
    if (t[9] & kTableHeader) s << " header " << int(t[10]);
    s << " overflow " << (t[11] == kOverflowNone ? "none" : "statement");
    if (t[9] >> kTableScreenShift) s << " screen " << int(t[9] >> kTableScreenShift);
    s << "\n";
  }
  for (uint16_t i = 0; i < nc; ++i) {
    const uint8_t* c = cells + uint32_t(i) * kCellSize;
    box(c, v);
    // Width 0 is a field without a cell, which a cell statement could not express.
    if (v[2] == 0) continue;
    s << "cell " << fields[i]->name << " at " << FineText(v[0]) << "," << FineText(v[1]) << " w "
      << FineText(v[2]) << " h " << FineText(v[3]);
    if (c[8]) s << " font " << int(c[8]);
    if (c[11] != kAlignByKind) s << " align " << (c[11] < 5 ? kAlignNames[c[11]] : "?");
    if (c[9] & kCellComb) s << " comb " << int(c[10]);
    if (c[9] & kCellMultiLine) s << " lines " << int(c[10]);
    s << "\n";
  }
  auto placed = items.find(placerec::kTypePlacements);
  if (placed != items.end()) {
    const std::vector<uint8_t>& d = placed->second;
    const uint16_t n = d.size() >= 2 ? Get16(d.data()) : 0;
    if (d.size() < 2 || d.size() != 2u + uint32_t(n) * placerec::kPlacementSize) {
      *error = "form " + form.name + ": its placements do not decode";
      return false;
    }
    const char* kinds[] = {"code", "display", "button"};
    for (uint16_t i = 0; i < n; ++i) {
      const uint8_t* r = d.data() + 2 + uint32_t(i) * placerec::kPlacementSize;
      const uint16_t field = Get16(r);
      // The field number and the kind are used as indexes just below, so a record with either out
      // of range ends the dump.
      if (field == 0 || field > fields.size() || r[2] > placerec::kKindButton) {
        *error = "form " + form.name + ": a placement of no field";
        return false;
      }
      s << "place " << fields[field - 1u]->name << " kind " << kinds[r[2]];
      auto name = [](const uint8_t* p) {
        std::string t(reinterpret_cast<const char*>(p), 8);
        // A name of the full 8 bytes has no space; find then returns npos and substr keeps it
        // whole.
        return t.substr(0, t.find(' '));
      };
      // A filled form means a display source. A blank form with a filled source is the line named
      // by a button's `for`.
      if (r[6] != ' ') s << " from " << name(r + 6) << "." << name(r + 14);
      else if (r[14] != ' ') s << " for " << name(r + 14);
      // The number stays right when the dump is compiled again, because text ops are dumped in
      // their order and a dump has no button statements that would add more.
      if (Get16(r + 22) != placerec::kNoCaption) s << " caption " << Get16(r + 22);
      if (Get16(r + 4)) s << " tab " << Get16(r + 4);
      s << "\n";
    }
  }
  *out = s.str();
  return true;
}
