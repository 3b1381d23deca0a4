#pragma once
// Win32 only. ResourceString: the program's string for string-table texts,
// with mnemonic stripping and clipboard transfer. ProfileString: a
// ResourceString whose text is one value of a private INI file (by default
// the program's own, named by string 9042).
#include <windows.h>

#include <cstdint>

#include "foundation/NameKey.h"
#include "foundation/TextString.h"
#include "framework/AfxString.h"

enum : StatusCode {
  kStatusNoClipboardText = 25006,  // nothing to paste, or the clipboard's text cannot be had
  kStatusClipboardMemory = 25007,  // no memory for the copy
  kStatusClipboardRefused = 25008, // the clipboard did not take the copy
};

enum : uint16_t {
  kNoStringId = 0xFFFF,
  kStringProgramIni = 9042,  // the program's INI file name
};

// Removes the first lone '&' that a character follows and turns "&&" into "&".
void StripMnemonic(CString& text);

class ResourceString : public TextString {
public:
  ResourceString() = default;
  explicit ResourceString(uint16_t stringId);
  ResourceString(const TextString& other) : TextString(other) {}  // NOLINT: shares the text
  ResourceString(const ResourceString& other) : TextString(other) {}
  ResourceString(StatusCode* status, const char* text) : TextString(status, text) {}
  ResourceString(StatusCode* status, int32_t number) : TextString(status, number) {}
  ResourceString(StatusCode* status, const NameKey& key) : TextString(status, key) {}

  ResourceString& operator=(const TextString& other) {
    TextString::operator=(other);
    return *this;
  }
  ResourceString& operator=(const ResourceString& other) {
    TextString::operator=(other);
    return *this;
  }

  // The entry of the current resource module (a ResourceScope may have
  // switched it); 0xFFFF or a missing entry gives the empty text. 0, or 3
  // when memory ran out.
  StatusCode Load(uint16_t stringId);
  StatusCode StripMnemonic();
  // The program's texts hold none of the patterns these replaced: identity.
  StatusCode ReplaceFixedA() { return kStatusOk; }
  StatusCode ReplaceFixedB() { return kStatusOk; }
  // The clipboard's CF_TEXT, owner the main window: 25006 when there is no
  // text or the clipboard will not open (the text is then unchanged).
  StatusCode PasteFromClipboard();
  // Empties the clipboard and puts the text on it: 25007 without memory,
  // 25008 when the clipboard does not open or refuses it.
  StatusCode CopyToClipboard() const;
};

class ProfileString : public ResourceString {
public:
  // An empty file name becomes string 9042; then Read (key, defaultId), its
  // status not kept (the value is empty when it failed).
  ProfileString(TextString fileName, TextString section, TextString key, uint16_t defaultId);
  ProfileString(const ProfileString&) = delete;
  ProfileString& operator=(const ProfileString&) = delete;

  // GetPrivateProfileString with the default text of defaultId (0xFFFF:
  // empty); values longer than 254 characters come back cut at 254.
  StatusCode Read(const TextString& key, uint16_t defaultId);
  // keyId 0xFFFF keeps the key; else the key becomes that text. Then Read.
  StatusCode Reload(uint16_t keyId, uint16_t defaultId);
  // Ids other than 0xFFFF replace the key or section for good; then
  // WriteEntry. 1 when the system took the write, else 0.
  int Write(uint16_t keyId, uint16_t sectionId);
  int WriteEntry(const TextString& key, const TextString& section);

  // Setters change only the text in memory; they return the value read back.
  int32_t SetLong(int32_t value);
  int SetInt(int value);
  uint16_t SetU16(uint32_t value);
  int16_t SetShort(int32_t value);
  int32_t GetLong() const { return ToLong(); }
  int GetInt() const { return ToInt(); }
  uint16_t GetU16() const { return ToUShort(); }
  int16_t GetShort() const { return ToShort(); }

  const TextString& FileName() const { return file_; }
  const TextString& Section() const { return section_; }
  const TextString& Key() const { return key_; }

private:
  ResourceString file_;
  ResourceString section_;
  ResourceString key_;
};
