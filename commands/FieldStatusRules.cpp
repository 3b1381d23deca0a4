/*
 * Picks the text number that describes a field's status, and translates it for returns.
 */
#include "commands/FieldStatusRules.h"

uint16_t BaseFieldStatusText(uint32_t type, uint32_t kind, uint32_t flags, uint32_t flags2, int editable,
                             int override) {
  const uint8_t t = static_cast<uint8_t>(type);
  const uint8_t k = static_cast<uint8_t>(kind);
  const uint16_t f = static_cast<uint16_t>(flags);
  // This flag outranks all the others.
  if (static_cast<uint8_t>(flags2) & 0x10) return 10560;
  static const struct {
    uint16_t bit, id;
  } kBits[] = {{0x80, 10561}, {0x200, 10603}, {0x400, 10604}, {0x20, 10562},
               {0x04, 10563}, {0x08, 10564},  {0x10, 10565}};
  // The first match in table order wins, not the lowest bit: flags 0x24 hold 0x20 and 0x04 and
  // give 10562.
  for (const auto& b : kBits) {
    if (f & b.bit) return b.id;
  }
  if (t == 22) return 10566;
  if (override != 0) return 10547;
  if ((f & 0x02) != 0 || editable == 0) return 10559;
  switch (t) {
    case 1: case 2: case 3: return 10548;
    case 4: return 10551;
    case 5: return 10549;
    case 6: return 10550;
    case 7: return 10552;
    case 8: return 10553;
    case 9: return 10554;
    case 21:
      return k == 1 ? 10556 : k == 2 ? 10557 : k == 3 ? 10558 : kFieldStatusTextNone;
    default:
      return t >= 10 && t <= 20 ? 10555 : kFieldStatusTextNone;
  }
}

// The range 10547 to 10562 shifts to 20508 to 20523, so 10550 becomes 20511. Only 10563 depends on
// the state; unknown numbers pass through unchanged.
uint16_t ReturnFieldStatusText(uint16_t baseId, int32_t state) {
  if (baseId == 10563) return state == 1 ? 20525 : state == 2 ? 20526 : 20524;
  if (baseId >= 10547 && baseId <= 10562) return static_cast<uint16_t>(baseId - 10547 + 20508);
  if (baseId == 10564) return 20527;
  if (baseId == 10565) return 20528;
  if (baseId == 10566) return 20529;
  return baseId;
}

// Later tests override earlier ones, so 0x50000 gives 2. With none of the three bits set, the
// previous state stays.
int32_t ReturnStateOfLibrary(uint32_t libraryFlags, int32_t previous) {
  int32_t state = previous;
  if (libraryFlags & 0x10000) state = 0;
  if (libraryFlags & 0x20000) state = 1;
  if (libraryFlags & 0x40000) state = 2;
  return state;
}
