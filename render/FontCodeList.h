#pragma once
// The page engine's font codes (RCDATA 6149, compiled from
// data/render/fontcodes.txt): u16 n, n u16 codes, n 12-byte records, u16
// family count, then per family a counted face and four counted full names
// (regular, bold, italic, bold italic). Record bytes: 0 family, 1 style
// (1 bold, 2 italic), 2 point size, 3 tenths of a point, 4 flags, 5 break
// character, 6-7 extra spacing, 8-11 colour (COLORREF).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Status.h"

struct FontFamily {
  std::string face;
  std::string fullNames[4];
};

class FontCodeList {
public:
  enum : uint8_t { kBold = 1, kItalic = 2 };
  static constexpr uint32_t kRecordSize = 12;
  static constexpr uint16_t kResourceId = 6149;

  FontCodeList() = default;
  // Decodes the compiled list; 204 for bytes that do not decode.
  StatusCode Decode(const uint8_t* data, uint32_t size);
  // Compiles the text form; false with "LINE: message".
  static bool Compile(const std::string& text, std::vector<uint8_t>* out, std::string* error);

  uint16_t Count() const { return static_cast<uint16_t>(codes_.size()); }
  uint16_t CodeAt(uint16_t i) const { return i < codes_.size() ? codes_[i] : 0; }
  // The record of a code, null when the list has none.
  const uint8_t* Record(uint16_t code) const;
  // The point size of a code; 10 for a code the list lacks.
  uint8_t GetPointSize(uint16_t code) const;
  const FontFamily* Family(uint8_t index) const {
    return index < families_.size() ? &families_[index] : nullptr;
  }
  // The face and full name of a code's font; false for an unknown code.
  bool FaceOf(uint16_t code, std::string* face, std::string* fullName) const;

private:
  std::vector<uint16_t> codes_;
  std::vector<uint8_t> records_;
  std::vector<FontFamily> families_;
};
