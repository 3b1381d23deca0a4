#pragma once
// The placement item of a compiled page layout (written by tools/formlib
// from a .page source's `show`, `button` and `tab` statements, read by the
// field navigator). Little-endian, beside the layout items of the form's
// sub-id; a layout without those statements has none.
//
//   9107  u16 n, n x 24-byte placements:
//         u16 field, u8 kind (PlacementKind), u8 flags (0),
//         u16 tab rank (1...: its place in the tab order; 0: after the
//         ranked ones, in layout order),
//         8 bytes source form name, 8 bytes source field name (blank
//         padded; blank: the field's own value; a button's source field
//         without a form is the line whose detail it opens),
//         u16 the caption's text op (0xFFFF: none)
#include <cstdint>

namespace placerec {

constexpr uint16_t kTypePlacements = 9107;
constexpr uint32_t kPlacementSize = 24;
constexpr uint16_t kNoCaption = 0xFFFF;

// 0: by the field's value type (a check cell for an option, else a value).
enum : uint8_t { kKindByCode = 0, kKindDisplay = 1, kKindButton = 2 };

}  // namespace placerec
