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

// The return-scope component 10030 of the rendering layer: a 32-bit choice
// mask (bit n for entry n) and the current entry. Stored form: u32 mask,
// u16 current.
class SelectionRecord : public DocumentComponent {
public:
  enum : uint16_t { kKey = 10030 };
  SelectionRecord() = default;
  SelectionRecord(StatusCode* status, FormDocument* document) { AttachToDocument(status, document); }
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
  uint32_t mask_ = 0;
  uint16_t current_ = 0;
};
