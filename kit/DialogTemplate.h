#pragma once
// A dialog template read into items: the program's panels and screens are laid
// out from dialog resources (DLGTEMPLATE or DLGTEMPLATEEX, as windres and the
// system write them). Coordinates are kept as written: panels are laid out in
// pixels, never converted from dialog units.
//
// Panels live as RT_DIALOG resources named "PANEL<n>"; screens and dialogs
// under their numeric id. Parse is portable; Load and LoadPanel are Win32.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Status.h"
#include "foundation/TextString.h"

#if defined(_WIN32)
#include <windows.h>

#include "framework/Geometry.h"
#endif

enum : StatusCode {
  kStatusTemplateMissing = 149,     // no dialog resource of that id or name
  kStatusTemplateBad = 10250,       // the bytes are not a whole dialog template
};

// The predefined control classes, as the template's class atoms.
enum : uint16_t {
  kAtomButton = 0x80,
  kAtomEdit = 0x81,
  kAtomStatic = 0x82,
  kAtomListBox = 0x83,
  kAtomScrollBar = 0x84,
  kAtomComboBox = 0x85,
};

struct TemplateItem {
  // A button item with BS_OWNERDRAW uses cx as its bitmap id and cy as its
  // tip string id.
  uint16_t x = 0, y = 0, cx = 0, cy = 0;
  uint16_t id = 0;
  uint32_t style = 0, exStyle = 0, helpId = 0;
  // 0x80..0x85 for the predefined classes (a class named "BUTTON", "EDIT",
  // "STATIC", "LISTBOX", "SCROLLBAR" or "COMBOBOX" folds to its atom); 0 when
  // the class is named, and then className holds the name. Any other atom
  // is kept with an empty name.
  uint16_t atom = 0;
  TextString className;
  TextString text;
  uint16_t textOrdinal = 0xFFFF;    // an ordinal title (an icon's id), else 0xFFFF
  uint16_t extraSize = 0;           // bytes of creation data, skipped

  // True when the item's class is the named one (case ignored); an atom
  // matches its class's name.
  bool IsClass(const char* name) const;
#if defined(_WIN32)
  CRect Rect() const { return CRect(int16_t(x), int16_t(y), int16_t(x) + int16_t(cx), int16_t(y) + int16_t(cy)); }
#endif
};

class DialogTemplate {
 public:
  static constexpr uint16_t kMaxItems = 2048;

  // Reads a whole template. 0, 10250 when the bytes end early, announce more
  // than kMaxItems items or hold an unterminated string, 3 without memory.
  // On failure the object is left empty.
  StatusCode Parse(const uint8_t* data, size_t size);
#if defined(_WIN32)
  // RT_DIALOG of that id in the module (null: the program's own): 149 when
  // missing, else Parse's answer.
  StatusCode Load(HMODULE module, uint16_t id);
  // RT_DIALOG named "PANEL<id>".
  StatusCode LoadPanel(HMODULE module, uint16_t id);
  CRect HeaderRect() const { return CRect(x_, y_, x_ + cx_, y_ + cy_); }
#endif
  void Clear();

  bool IsExtended() const { return extended_; }
  uint32_t Style() const { return style_; }
  uint32_t ExStyle() const { return exStyle_; }
  int16_t X() const { return x_; }
  int16_t Y() const { return y_; }
  int16_t Width() const { return cx_; }
  int16_t Height() const { return cy_; }
  const TextString& Caption() const { return caption_; }
  const TextString& FontName() const { return fontName_; }
  uint16_t PointSize() const { return pointSize_; }
  uint16_t Count() const { return uint16_t(items_.size()); }
  const TemplateItem& At(uint16_t index) const { return items_[index]; }

 private:
  bool extended_ = false;
  uint32_t style_ = 0, exStyle_ = 0;
  int16_t x_ = 0, y_ = 0, cx_ = 0, cy_ = 0;
  TextString caption_, fontName_;
  uint16_t pointSize_ = 0;
  std::vector<TemplateItem> items_;
};
