/*
 * Reads two on/off switches from one INI section, falls back to the built-in defaults for a value
 * that does not parse, and keeps the result for the whole program from the first request on.
 */
#include "fields/FieldEntryOptions.h"

#include "foundation/TextString.h"
#include "render/ResourceString.h"

namespace {

const char kSection[] = "Field Entry";
const char kSideButtonsKey[] = "SideButtons";
const char kOpenListsKey[] = "OpenLists";

bool g_read = false;
FieldEntryOptions g_options;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

uint16_t ReadSwitch(const char* iniFile, const char* key, uint16_t fallback) {
  StatusCode st = 0;
  TextString file = iniFile != nullptr ? TextString(&st, iniFile) : TextString();
  ProfileString value(file, TextString(&st, kSection), TextString(&st, key), kNoStringId);
  return FieldEntryOptions::ParseSwitch(value.Text(), fallback);
}

}  // namespace

// After the digit only blanks may follow: " 1 " gives 1, while "10" or "1x" gives the fallback, as
// does an empty or null text.
uint16_t FieldEntryOptions::ParseSwitch(const char* text, uint16_t fallback) {
  if (text == nullptr) return fallback;
  while (IsBlank(*text)) ++text;
  if (*text != '0' && *text != '1') return fallback;
  const uint16_t value = static_cast<uint16_t>(*text - '0');
  ++text;
  while (IsBlank(*text)) ++text;
  return *text == '\0' ? value : fallback;
}

FieldEntryOptions FieldEntryOptions::Read(const char* iniFile) {
  FieldEntryOptions options;
  options.sideButtons = ReadSwitch(iniFile, kSideButtonsKey, options.sideButtons);
  options.openLists = ReadSwitch(iniFile, kOpenListsKey, options.openLists);
  return options;
}

const FieldEntryOptions& GetFieldEntryOptions() {
  if (!g_read) {
    g_options = FieldEntryOptions::Read();
    g_read = true;
  }
  return g_options;
}

// Marks the options as read, so a later GetFieldEntryOptions does not load the INI file over them.
void SetFieldEntryOptions(const FieldEntryOptions& options) {
  g_options = options;
  g_read = true;
}
