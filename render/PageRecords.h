#pragma once
// The compiled page layout of a form (written by tools/formlib from .page
// sources, read by PageLayout). Little-endian; coordinates are fine units,
// 1/100 inch across and 1/60 inch down (a tenth of a 10 x 6 per inch grid).
//
//   9106  u16 n, n x 12-byte cells, entry i = field i + 1 (w = 0: no cell)
//   9131  u16 n, n x 12-byte tables, entry i = repeat group i
//   9140  u16 n, n x 12-byte drawing ops, the first the sheet
//   9141  u16 n, n x 131-byte texts of the text ops, in op order
#include <cstdint>

namespace pagerec {

constexpr uint16_t kTypeCells = 9106;
constexpr uint16_t kTypeTables = 9131;
constexpr uint16_t kTypeOps = 9140;
constexpr uint16_t kTypeTexts = 9141;
constexpr uint32_t kCellSize = 12;
constexpr uint32_t kOpSize = 12;
constexpr uint32_t kTextSize = 131;
constexpr uint32_t kTextChars = 128;
constexpr int kFinePerUnit = 10;

// Cell flags (byte 9 of a cell).
constexpr uint8_t kCellComb = 1;
constexpr uint8_t kCellMultiLine = 2;
// Cell modes (byte 11).
enum : uint8_t { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2, kAlignSplit = 3, kAlignByKind = 4 };

// Table flags (byte 9 of a table).
constexpr uint8_t kTableFrame = 1;
constexpr uint8_t kTableHeader = 2;
// The rows a view shows on screen sit in the high six bits of the flags
// (0: every row); printing always draws every row.
constexpr uint8_t kTableFlagBits = 0x03;
constexpr uint8_t kTableScreenShift = 2;
constexpr uint8_t kTableScreenMax = 63;
// Table overflow (byte 11).
constexpr uint8_t kOverflowStatement = 0;
constexpr uint8_t kOverflowNone = 1;

// Drawing ops (byte 0).
enum : uint8_t {
  kOpSheet = 0,   // w, h; a = the default field font; b = pages stacked down (0, 1: one)
  kOpLine = 1,    // a = line kind; w or h is 0
  kOpFrame = 2,   // a = line kind
  kOpFill = 3,    // a = shade
  kOpText = 4,    // a = align, b = vertical align; flags below
  kOpCheck = 5,   // a = line kind
  kOpComb = 6,    // a = cells, b = line kind
  kOpGlyph = 7,   // a = glyph (0: the right-pointing triangle)
  kOpBitmap = 8,  // a, b = bitmap id (low, high)
  kOpLive = 9,    // the area fields may occupy
  kOpLast = 9
};
// Shades of a fill.
enum : uint8_t { kShadeWhite = 0, kShade10 = 1, kShade25 = 2, kShadeBlack = 3 };
// Text op flags (byte 1).
constexpr uint8_t kTextRotate = 1;
constexpr uint8_t kTextLeaders = 2;
constexpr uint8_t kTextWrap = 4;
// Vertical alignment of a text op (byte 11).
enum : uint8_t { kVAlignBottom = 0, kVAlignTop = 1, kVAlignMiddle = 2 };
// Text record flags (byte 130).
constexpr uint8_t kTextWhite = 0x80;
constexpr uint8_t kTextContinued = 0x40;

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace pagerec
