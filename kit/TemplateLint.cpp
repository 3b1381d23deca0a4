#include "kit/TemplateLint.h"

#include <cstdio>
#include <cstring>

#include "kit/DialogTemplate.h"
#include "kit/classnames.h"

namespace {

const char* const kKnownClasses[] = {
    TDK_ITEM_PANEL, TDK_MONITOR_PANEL, TDK_FIRST_AREA, TDK_PANE_AREA, TDK_THIRD_AREA, TDK_FIRST_OFFSET,
    TDK_PANE_OFFSET, TDK_THIRD_OFFSET, TDK_PICTURE, TDK_PICTURE_PANEL, TDK_PICTURE_AREA, TDK_DISPLAY,
    TDK_SELECTOR, TDK_SELECTOR_ENTRY, TDK_MARGINS, TDK_SIZE, TDK_LIBRARY_PANE, TDK_LIBRARY_BUTTON,
    // System classes the templates may name.
    "msctls_progress32", "msctls_trackbar32", "msctls_updown32", "SysListView32", "SysTreeView32",
    "SysTabControl32", "SysDateTimePick32", "SysAnimate32",
};

bool KnownClass(const TemplateItem& item) {
  for (const char* name : kKnownClasses) {
    if (item.IsClass(name)) return true;
  }
  return false;
}

void Add(LintFindings& out, const std::string& name, int index, unsigned id, const char* problem) {
  char line[256];
  snprintf(line, sizeof line, "%s: item %d (id %u): %s", name.c_str(), index, id, problem);
  out.push_back(line);
}

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// A name or ordinal field of a .res header; false when it runs off the end.
bool ReadName(const uint8_t* data, size_t end, size_t& pos, std::string& text, int& ordinal) {
  ordinal = -1;
  text.clear();
  if (pos + 2 > end) return false;
  if (U16(data + pos) == 0xFFFF) {
    if (pos + 4 > end) return false;
    ordinal = U16(data + pos + 2);
    pos += 4;
    return true;
  }
  for (;;) {
    if (pos + 2 > end) return false;
    uint16_t unit = U16(data + pos);
    pos += 2;
    if (unit == 0) return true;
    text.push_back(char(unit & 0xFF));
  }
}

}  // namespace

void LintTemplate(const std::string& name, const uint8_t* data, size_t size, LintFindings& out) {
  DialogTemplate tpl;
  if (tpl.Parse(data, size) != kStatusOk) {
    Add(out, name, -1, 0, "not a whole dialog template");
    return;
  }
  int right = tpl.Width(), bottom = tpl.Height();
  for (uint16_t i = 0; i < tpl.Count(); ++i) {
    const TemplateItem& item = tpl.At(i);
    bool ownerDraw = item.atom == kAtomButton && (item.style & 0x0F) == 0x0B;
    // cy holds a bitmap id; a library button's x and y count from the bottom-right.
    bool positionOnly = ownerDraw || item.IsClass(TDK_PICTURE) || item.IsClass(TDK_LIBRARY_BUTTON);
    if (item.atom == kAtomButton && (item.style & 0x0F) == 0x09) {
      Add(out, name, i, item.id, "AUTORADIOBUTTON: use RADIOBUTTON");
    }
    if (item.atom == 0 && !KnownClass(item)) {
      std::string problem = "unknown class \"" + std::string(item.className.Text()) + "\"";
      Add(out, name, i, item.id, problem.c_str());
    }
    int x = int16_t(item.x), y = int16_t(item.y);
    int x2 = positionOnly ? x : x + int16_t(item.cx), y2 = positionOnly ? y : y + int16_t(item.cy);
    if (x < 0 || y < 0 || x2 > right || y2 > bottom || x > right || y > bottom) {
      Add(out, name, i, item.id, "outside the template's rectangle");
    }
  }
}

void LintResourceFile(const uint8_t* data, size_t size, LintFindings& out) {
  size_t pos = 0;
  while (pos + 8 <= size) {
    uint32_t dataSize = U32(data + pos), headerSize = U32(data + pos + 4);
    if (headerSize < 8 || headerSize > size - pos || dataSize > size - pos - headerSize) {
      out.push_back("resource file: a header runs past the end");
      return;
    }
    size_t p = pos + 8, headerEnd = pos + headerSize;
    std::string typeName, name;
    int type = -1, ordinal = -1;
    if (!ReadName(data, headerEnd, p, typeName, type) || !ReadName(data, headerEnd, p, name, ordinal)) {
      out.push_back("resource file: a bad resource header");
      return;
    }
    if (type == 5) {
      std::string shown = ordinal >= 0 ? "dialog " + std::to_string(ordinal) : name;
      LintTemplate(shown, data + pos + headerSize, dataSize, out);
    }
    pos += headerSize + dataSize;
    pos = (pos + 3) & ~size_t(3);
  }
}
