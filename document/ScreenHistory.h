#pragma once
// The file-scope component 10004: the screens the user visited, each entry a
// screen code, the index of its return's library name in the file's name
// table, and a value. The workspace pushes an entry when it shows a screen
// and steps back through the list.
//
// Stored form: u16 version (2), u16 count, then count 6-byte entries, each
// 16-bit value least significant byte first. Version 1 reads as empty.
#include <cstdint>

#include "document/DocumentComponent.h"

class FormDocument;

enum : StatusCode { kStatusNoWorkspace = 10250 };

// What Push needs of the workspace: its current return and the index of a
// library name in the file's name table (0xFFFF and a status on failure).
class ScreenHistoryWorkspace {
public:
  virtual ~ScreenHistoryWorkspace() = default;
  virtual FormDocument* GetFormDocument() = 0;
  virtual uint16_t FindOrAddName(StatusCode& status, const char* name) = 0;
};

struct ScreenHistoryEntry {
  uint16_t screen;
  uint16_t libraryIndex;
  uint16_t value;
};

class ScreenHistory : public DocumentComponent {
public:
  enum : uint16_t { kKey = 10004, kVersion = 2, kGrowStep = 25 };
  ScreenHistory() = default;
  ScreenHistory(StatusCode* status, DocumentFile* file);
  ~ScreenHistory() override;

  // The file's history, made empty when missing (10250 without a file).
  static ScreenHistory* GetOrCreate(StatusCode& status, DocumentFile* file);

  const ScreenHistoryEntry* GetCurrent() const { return count_ ? &entries_[count_ - 1] : nullptr; }
  // Without a workspace: 10250. The same screen and library as the last
  // entry stores nothing.
  StatusCode Push(ScreenHistoryWorkspace* workspace, uint16_t screen, FormDocument* document, uint16_t value);
  // Null with fewer than two entries; else drops the last entry and answers
  // the new last one.
  const ScreenHistoryEntry* GoBack();
  static bool IsLongBackRun() { return backCounter_ > 4; }
  static void CountBackStep() { ++backCounter_; }
  static void ResetBackRun() { backCounter_ = 0; }
  // The value of the last entry; nothing without one.
  void SetCurrentValue(uint16_t value) {
    if (count_) entries_[count_ - 1].value = value;
  }
  static uint16_t GetMark() { return mark_; }
  static void SetMark(uint16_t mark) {
    mark_ = mark;
    backCounter_ = 0;
  }
  void Clear();
  StatusCode Grow(uint16_t n);

  uint16_t GetCount() const { return count_; }
  uint16_t GetCapacity() const { return capacity_; }
  uint16_t GetVersion() const { return version_; }
  const ScreenHistoryEntry* GetEntry(uint16_t i) const { return i < count_ ? &entries_[i] : nullptr; }

  StatusCode Write(ByteWriter& out) const override;
  StatusCode Read(ByteReader& in, int& keep) override;
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;

private:
  uint16_t capacity_ = 0;
  uint16_t version_ = kVersion;
  uint16_t count_ = 0;
  ScreenHistoryEntry* entries_ = nullptr;
  static uint16_t backCounter_;
  static uint16_t mark_;
};
