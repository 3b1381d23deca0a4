#pragma once
// Why a field refuses typing, as a string-table id chosen from the field's
// value-type code, kind and flag words. The base rules answer the generic
// texts (10547-10566, 10603, 10604); the return wording replaces them with
// the business-return texts (20508-20529). 10568 means no text.
#include <cstdint>

enum : uint16_t { kFieldStatusTextNone = 10568 };

// The first rule that applies: second-flag bit 0x10, then the flag bits
// 0x80, 0x200, 0x400, 0x20, 0x04, 0x08, 0x10, then type 22, the override
// flag, flag bit 0x02 or editable 0, then the id of the type. Only the low
// 8 bits of type, kind and second flags and the low 16 of flags count.
uint16_t BaseFieldStatusText(uint32_t type, uint32_t kind, uint32_t flags, uint32_t flags2, int editable,
                             int override);

// The return's wording of a base id; `state` (0-2) chooses among the three
// texts of 10563. Ids without a return wording come back unchanged.
uint16_t ReturnFieldStatusText(uint16_t baseId, int32_t state);

// The return state a library's flags give: 0x10000 -> 0, 0x20000 -> 1,
// 0x40000 -> 2 (tested in that order, the last that is set wins); none of
// them keeps `previous`.
int32_t ReturnStateOfLibrary(uint32_t libraryFlags, int32_t previous);
