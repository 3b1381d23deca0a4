#include "render/StyleTable.h"

#include <string>

#include "render/TextRules.h"

StyleTable::~StyleTable() {
  if (cells_ != nullptr) {
    cells_->DeleteAll();
    delete cells_;
  }
  if (colours_ != nullptr) {
    colours_->DeleteAll();
    delete colours_;
  }
}

namespace {

int AddTo(ItemArray*& list, RootObject* item) {
  if (item == nullptr) return 0;
  if (list == nullptr) list = new ItemArray(true, 10, 10);
  if (list == nullptr || list->Append(item) != kStatusOk) {
    delete item;
    return 0;
  }
  return 1;
}

}  // namespace

int StyleTable::AddCell(const RECT& rect, uint32_t id) { return AddTo(cells_, new StyleCell(rect, id)); }

int StyleTable::AddColour(COLORREF colour, uint32_t id) {
  return AddTo(colours_, new StyleColour(colour, id));
}

const StyleCell* StyleTable::CellAt(uint16_t i) const {
  return cells_ && i < cells_->Count() ? static_cast<const StyleCell*>(cells_->At(i)) : nullptr;
}

int StyleTable::FindCell(uint32_t id, RECT* rect, int n) const {
  if (cells_ == nullptr || n <= 0) return 0;
  int seen = 0;
  for (uint16_t i = 0; i < cells_->Count(); ++i) {
    const StyleCell* c = static_cast<const StyleCell*>(cells_->At(i));
    if (c->id_ == id && ++seen == n) {
      *rect = c->rect_;
      return 1;
    }
  }
  return 0;
}

int StyleTable::CountCells(uint32_t id) const {
  int n = 0;
  for (uint16_t i = 0; cells_ && i < cells_->Count(); ++i)
    n += static_cast<const StyleCell*>(cells_->At(i))->id_ == id;
  return n;
}

int StyleTable::FindColour(uint32_t id, COLORREF* colour, int n) const {
  if (colours_ == nullptr || n <= 0) return 0;
  int seen = 0;
  for (uint16_t i = 0; i < colours_->Count(); ++i) {
    const StyleColour* c = static_cast<const StyleColour*>(colours_->At(i));
    if (c->id_ == id && ++seen == n) {
      *colour = c->colour_;
      return 1;
    }
  }
  return 0;
}

int StyleTable::CountColours(uint32_t id) const {
  int n = 0;
  for (uint16_t i = 0; colours_ && i < colours_->Count(); ++i)
    n += static_cast<const StyleColour*>(colours_->At(i))->id_ == id;
  return n;
}

namespace {

class TokenReader {
public:
  TokenReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool Word(uint16_t* w) {
    if (end_ - p_ < 2) return false;
    *w = static_cast<uint16_t>(p_[0] | (p_[1] << 8));
    p_ += 2;
    return true;
  }
  bool Text(std::string& out) {
    out.clear();
    for (;;) {
      uint16_t c;
      if (!Word(&c)) return false;
      if ((c & 0xFF) == 0) return true;
      out.push_back(static_cast<char>(c & 0xFF));
    }
  }

private:
  const uint8_t* p_;
  const uint8_t* end_;
};

bool ParseGrid(TokenReader& in, StyleTable& table, const BitmapSizeQuery& bitmapSize) {
  uint16_t ids[99];
  int count = 0, rows = 0, columns = 0, inRow = 0;
  bool newRow = false;
  for (;;) {
    uint16_t w;
    if (!in.Word(&w)) return false;
    if (w == kStyleGridEnd) break;
    if (w == kStyleEnd || w == kStyleRectsEnd || w == kStyleColoursEnd) return false;
    if (w == kStyleNewRow) {
      if (newRow) return false;
      newRow = true;
      continue;
    }
    if (count == 99) return false;
    if (count == 0 || (newRow && count > 0)) {
      if (count > 0) {
        if (rows == 1) {
          columns = inRow;
        } else if (inRow != columns) {
          return false;
        }
      }
      ++rows;
      inRow = 0;
    }
    newRow = false;
    ++inRow;
    if (columns != 0 && inRow > columns) return false;
    ids[count++] = w;
  }
  if (count == 0) return true;
  if (rows == 1) columns = inRow;
  int32_t width = 0, height = 0;
  if (!bitmapSize || !bitmapSize(&width, &height)) return false;
  int32_t cw = width / columns, ch = height / rows;
  for (int i = 0; i < count; ++i) {
    int32_t c = i % columns, r = i / columns;
    RECT rect = MakeRect(c * cw, r * ch, c * cw + cw, r * ch + ch);
    if (!table.AddCell(rect, ids[i])) return false;
  }
  return true;
}

bool ParsePairs(TokenReader& in, StyleTable& table, bool colours) {
  const uint16_t end = colours ? kStyleColoursEnd : kStyleRectsEnd;
  std::string text;
  for (;;) {
    uint16_t id;
    if (!in.Word(&id)) return false;
    if (id == end) return true;
    if (id == kStyleEnd || id == kStyleGridEnd || id == kStyleRectsEnd || id == kStyleColoursEnd)
      return false;
    if (!in.Text(text)) return false;
    if (colours) {
      COLORREF colour = 0;
      if (ParseColourText(text.data(), text.size(), &colour) != kStatusOk) return false;
      if (!table.AddColour(colour, id)) return false;
    } else {
      RECT rect = MakeRect(0, 0, 0, 0);
      if (ParseRectText(text.data(), text.size(), &rect) != kStatusOk) return false;
      if (!table.AddCell(rect, id)) return false;
    }
  }
}

}  // namespace

bool ParseStyleTable(const uint8_t* data, size_t size, StyleTable& table,
                     const BitmapSizeQuery& bitmapSize) {
  TokenReader in(data, size);
  bool gridSeen = false;
  for (;;) {
    uint16_t w;
    if (!in.Word(&w)) return false;
    switch (w) {
      case kStyleEnd:
        return true;
      case kStyleGrid:
        if (gridSeen) return false;
        gridSeen = true;
        if (!ParseGrid(in, table, bitmapSize)) return false;
        break;
      case kStyleRects:
        if (!ParsePairs(in, table, false)) return false;
        break;
      case kStyleColours:
        if (!ParsePairs(in, table, true)) return false;
        break;
      default:
        return false;
    }
  }
}
