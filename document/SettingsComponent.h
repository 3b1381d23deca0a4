#pragma once
// The file-scope component 10005: the list screens' choices kept with the
// document file (a mode 1 to 3, a name and two values).
//
// Stored form: u16 version, the name (TextString::WriteTo), u16 mode, i16 first value,
// then from version 2 on i16 second value. A version 1 layout keeps its
// version and the second value's default; writing always puts both values.
#include <cstdint>

#include "document/DocumentComponent.h"
#include "foundation/TextString.h"

extern const char* const kSettingsDefaultName;  // "Items"

class SettingsComponent10005 : public DocumentComponent {
public:
  enum : uint16_t { kKey = 10005, kVersion = 2 };
  // The first value once the file's return was handed on: imported values
  // are then only typed over after a question.
  enum : int16_t { kHandedOn = 1 };
  SettingsComponent10005();
  SettingsComponent10005(StatusCode* status, DocumentFile* file);

  // The file's component, made with the defaults when missing (10250
  // without a file, 3 when memory runs out).
  static SettingsComponent10005* GetOrCreate(StatusCode& status, DocumentFile* file);
  static SettingsComponent10005* Find(DocumentFile* file);
  static uint32_t GetMode(DocumentFile* file);
  static StatusCode GetName(TextString& out, DocumentFile* file);
  static int16_t GetFirstValue(DocumentFile* file);
  static int16_t GetSecondValue(DocumentFile* file);
  static int16_t SetFirstValue(int16_t value, DocumentFile* file);
  static int16_t SetSecondValue(int16_t value, DocumentFile* file);

  void SetMode(uint32_t mode) { mode_ = mode; }
  StatusCode SetName(const char* text) { return name_.AssignText(text); }
  uint16_t GetVersion() const { return version_; }
  uint32_t Mode() const { return mode_; }
  const TextString& Name() const { return name_; }
  int16_t FirstValue() const { return first_; }
  int16_t SecondValue() const { return second_; }

  StatusCode Write(ByteWriter& out) const override;
  StatusCode Read(ByteReader& in, int& keep) override;
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;

private:
  uint16_t version_ = kVersion;
  uint32_t mode_ = 0;
  TextString name_;
  int16_t first_ = 0;
  int16_t second_ = 1;
};
