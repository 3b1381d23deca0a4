// Decoding a compiled page layout, checked against its items' sizes.
#include "render/PageLayout.h"

#include <cstring>

namespace {

using pagerec::Get16;

// The record count of an item, when its records fit the item exactly.
bool Count(const uint8_t* data, uint32_t size, uint32_t record, uint16_t* n) {
  *n = 0;
  // A missing item is valid only with size 0 and counts as no records; this is how a layout may
  // come without tables or texts.
  if (!data) return size == 0;
  if (size < 2) return false;
  *n = Get16(data);
  // The match is exact, so trailing bytes fail as well as missing ones. With records of 12 bytes,
  // a count of 3 needs 2 + 36 = 38 bytes. The readers below rely on this and do not check the size
  // again.
  return 2u + uint32_t(*n) * record == size;
}

void ReadBox(const uint8_t* p, int16_t* x, int16_t* y, int16_t* w, int16_t* h) {
  *x = static_cast<int16_t>(Get16(p));
  *y = static_cast<int16_t>(Get16(p + 2));
  *w = static_cast<int16_t>(Get16(p + 4));
  *h = static_cast<int16_t>(Get16(p + 6));
}

}  // namespace

// Checks the items while filling the layout. A failure returns at once and leaves what was decoded
// so far, so the content may be used only after kStatusOk.
StatusCode PageLayout::Decode(const PageLayoutItems& items, uint16_t fieldCount,
                              uint16_t groupCount) {
  cells_.clear();
  tables_.clear();
  ops_.clear();
  texts_.clear();
  sheetW_ = sheetH_ = 0;
  pages_ = 1;
  uint16_t nCells, nTables, nOps, nTexts;
  if (!items.cells || !items.ops) return kStatusBadLayout;
  if (!Count(items.cells, items.cellsSize, pagerec::kCellSize, &nCells) ||
      !Count(items.tables, items.tablesSize, pagerec::kCellSize, &nTables) ||
      !Count(items.ops, items.opsSize, pagerec::kOpSize, &nOps) ||
      !Count(items.texts, items.textsSize, pagerec::kTextSize, &nTexts))
    return kStatusBadLayout;
  // Each field needs a cell record, even an empty one, while groups at the end may lack a table
  // record. At least one operation is needed for the sheet.
  if (nCells != fieldCount || nTables > groupCount || nOps == 0) return kStatusBadLayout;

  // The sheet comes first and gives the bounds everything else must keep to.
  const uint8_t* p = items.ops + 2;
  if (p[0] != pagerec::kOpSheet) return kStatusBadLayout;
  int16_t x, y, w, h;
  ReadBox(p + 2, &x, &y, &w, &h);
  if (w <= 0 || h <= 0) return kStatusBadLayout;
  // Past one page the sheet stacks its printed pages down, each h / pages.
  const uint8_t pages = p[11] > 1 ? p[11] : 1;
  // The pages must be equally tall: a height of 2400 with 2 pages gives 1200 each, and 2401 is
  // refused.
  if (h % pages != 0) return kStatusBadLayout;
  sheetW_ = w;
  sheetH_ = h;
  pages_ = pages;
  defaultFont_ = p[10];
  // The sums are made in 32 bits, so 30000 + 10000 cannot wrap round to a value that seems to fit.
  auto inside = [this](int16_t bx, int16_t by, int16_t bw, int16_t bh) {
    return bx >= 0 && by >= 0 && bw >= 0 && bh >= 0 && int32_t(bx) + bw <= sheetW_ &&
           int32_t(by) + bh <= sheetH_;
  };

  cells_.resize(nCells);
  for (uint16_t i = 0; i < nCells; ++i) {
    const uint8_t* c = items.cells + 2 + uint32_t(i) * pagerec::kCellSize;
    CellLayout& cell = cells_[i];
    ReadBox(c, &cell.x, &cell.y, &cell.w, &cell.h);
    cell.font = c[8];
    cell.flags = c[9];
    cell.extra = c[10];
    cell.mode = c[11];
    // A width of 0 marks a field without a cell. Its record keeps its place, because cells_ is
    // indexed by field number, and the rest of it is not checked.
    if (cell.w == 0) continue;
    if (!inside(cell.x, cell.y, cell.w, cell.h) || cell.h == 0 || cell.mode > 4)
      return kStatusBadLayout;
  }
  tables_.resize(nTables);
  for (uint16_t i = 0; i < nTables; ++i) {
    const uint8_t* t = items.tables + 2 + uint32_t(i) * pagerec::kCellSize;
    TableLayout& table = tables_[i];
    ReadBox(t, &table.x, &table.y, &table.w, &table.h);
    table.rows = t[8];
    table.flags = t[9] & pagerec::kTableFlagBits;
    // The flags byte is shared: its upper bits hold the number of rows shown on the screen.
    const uint8_t screen = static_cast<uint8_t>(t[9] >> pagerec::kTableScreenShift);
    table.headerH = t[10];
    table.overflow = t[11];
    if (table.rows == 0) continue;  // the group has no table
    if (!inside(table.x, table.y, table.w, table.h) || table.Pitch() <= 0 || table.overflow > 1 ||
        screen > table.rows)
      return kStatusBadLayout;
    // A stored 0 means that the screen shows all rows.
    table.screenRows = screen ? screen : table.rows;
  }

  // Text records: each chain ends at a record without the continued flag.
  for (uint16_t i = 0; i < nTexts;) {
    PageText text;
    const uint8_t* r = items.texts + 2 + uint32_t(i) * pagerec::kTextSize;
    // The first record of a chain sets font and colour for the whole text; later records add only
    // characters.
    text.font = r[129];
    text.white = (r[130] & pagerec::kTextWhite) != 0;
    while (true) {
      // Checked before the append, so a bad length cannot read past the record's characters.
      if (r[0] > pagerec::kTextChars) return kStatusBadLayout;
      text.text.append(reinterpret_cast<const char*>(r + 1), r[0]);
      bool more = (r[130] & pagerec::kTextContinued) != 0;
      ++i;
      if (!more) break;
      // The last record must not announce another one.
      if (i >= nTexts) return kStatusBadLayout;
      r = items.texts + 2 + uint32_t(i) * pagerec::kTextSize;
    }
    texts_.push_back(std::move(text));
  }

  uint16_t nextText = 0;
  ops_.reserve(nOps);
  for (uint16_t i = 0; i < nOps; ++i) {
    const uint8_t* o = items.ops + 2 + uint32_t(i) * pagerec::kOpSize;
    PageOp op;
    op.op = o[0];
    op.flags = o[1];
    ReadBox(o + 2, &op.x, &op.y, &op.w, &op.h);
    op.a = o[10];
    op.b = o[11];
    // The sheet is allowed only as the first operation, because the bounds were taken from it.
    if (op.op > pagerec::kOpLast || (i > 0 && op.op == pagerec::kOpSheet))
      return kStatusBadLayout;
    if (i > 0 && !inside(op.x, op.y, op.w, op.h)) return kStatusBadLayout;
    if (op.op == pagerec::kOpText) {
      if (nextText >= texts_.size()) return kStatusBadLayout;
      // Operations do not name their text: the first text operation takes text 0, the next takes
      // 1, and so on.
      op.text = nextText++;
    }
    ops_.push_back(op);
  }
  // Texts left over mean that operations and texts do not match, so the pairing above cannot be
  // relied on.
  if (nextText != texts_.size()) return kStatusBadLayout;
  return kStatusOk;
}

const CellLayout* PageLayout::Cell(uint16_t field) const {
  // Field numbers start at 1, so field 1 is cells_[0]. The pointer is valid until the next Decode.
  if (field == 0 || field > cells_.size()) return nullptr;
  const CellLayout& c = cells_[field - 1u];
  return c.Present() ? &c : nullptr;
}

const TableLayout* PageLayout::Table(uint16_t group) const {
  // Groups count from 0, unlike fields. A group past the last record is treated like one with no
  // rows.
  if (group >= tables_.size() || tables_[group].rows == 0) return nullptr;
  return &tables_[group];
}
