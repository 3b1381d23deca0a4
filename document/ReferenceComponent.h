#pragma once
// The return-scope component 10070: the named references the user saved
// from the reference library, stored with the return behind a version word.
// The list's own stored form (u16 count, then the entries) belongs to the
// reference library; this component keeps it as bytes and hands it over.
//
// Stored form: u16 version (1), then the list's stored form. Another
// version leaves the list empty without error.
#include <cstdint>
#include <vector>

#include "document/DocumentComponent.h"

class ReferenceComponent : public DocumentComponent {
public:
  enum : uint16_t { kKey = 10070, kVersion = 1 };
  ReferenceComponent() = default;
  ReferenceComponent(StatusCode* status, FormDocument* document);

  // The return's component, made when missing (10250 without a return).
  static ReferenceComponent* GetOrCreate(StatusCode& status, FormDocument* document);
  uint16_t GetVersion() const { return version_; }
  // The stored form of the list (empty: an empty list, stored as 00 00).
  const std::vector<uint8_t>& GetListBytes() const { return list_; }
  void SetListBytes(const uint8_t* data, size_t size);

  StatusCode Write(ByteWriter& out) const override;
  StatusCode Read(ByteReader& in, int& keep) override;
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;

private:
  uint16_t version_ = kVersion;
  std::vector<uint8_t> list_;
};

// The return-scope component 10030 of the rendering layer: which report
// entries the user chose (bit n of a 32-bit mask for entry n, so entries
// 0-31) and the entry being walked. A new record chooses every entry.
// Stored form: u32 mask, u16 current. Every change marks the return modified.
class SelectionRecord : public DocumentComponent {
public:
  enum : uint16_t { kKey = 10030, kMaxEntries = 32 };
  enum : uint32_t { kAllChosen = 0xFFFFFFFFu };
  SelectionRecord() = default;
  SelectionRecord(StatusCode* status, FormDocument* document) { AttachToDocument(status, document); }

  // The return's record, made when missing (3 without memory); null when
  // *status is already set or there is no return.
  static SelectionRecord* FindOrCreate(StatusCode* status, FormDocument* document);

  // 1 when entry n is chosen; entries past 31 never are.
  int IsChosen(uint16_t n) const { return n < kMaxEntries && (mask_ >> n & 1u) ? 1 : 0; }
  // Chooses entry n; nothing for entries past 31.
  void Choose(uint16_t n);
  void ClearAll() { SetMask(0); }
  uint32_t GetMask() const { return mask_; }
  uint16_t GetCurrent() const { return current_; }
  void SetMask(uint32_t mask) {
    mask_ = mask;
    MarkDocumentModified();
  }
  void SetCurrent(uint16_t current) {
    current_ = current;
    MarkDocumentModified();
  }
  StatusCode Write(ByteWriter& out) const override;
  StatusCode Read(ByteReader& in, int& keep) override;
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;

private:
  uint32_t mask_ = kAllChosen;
  uint16_t current_ = 0;
};
