#include "document/ComponentSection.h"

#include <cstring>

#include "document/DocumentStatus.h"

namespace {

constexpr uint8_t kComponentRecordTag = 0xCC;

// Kept records answer no class key.
ComponentClassInfo retainedRecord = {"", 0, kScopeFile, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Reads one record's head: tag, name and (for field records) the field
// position. 510 when it cannot be used.
StatusCode ReadRecordHead(ByteReader& r, bool fields, char (&name)[kComponentNameLimit + 1], uint16_t& field,
                          uint16_t& sub) {
  uint8_t tag = r.U8();
  uint8_t length = r.U8();
  if (r.Failed() || tag != kComponentRecordTag || length > kComponentNameLimit) return kStatusBadComponent;
  const uint8_t* bytes = r.Take(length);
  if (!bytes) return kStatusBadComponent;
  std::memcpy(name, bytes, length);
  name[length] = 0;
  if (std::memchr(name, 0, length)) return kStatusBadComponent;
  field = 0;
  sub = 0;
  if (fields) {
    field = r.U16();
    sub = r.U16();
    if (r.Failed() || field == 0) return kStatusBadComponent;
  }
  return kStatusOk;
}

}  // namespace

StatusCode WriteComponentBlock(const ComponentList& list, ByteWriter& out, bool fieldPositions) {
  size_t start = out.Size();
  size_t n = list.Count();
  if (n > 0x7FFF) return kStatusBadComponent;
  out.U16(static_cast<uint16_t>(2 * n));
  size_t marksAt = out.Size();
  for (size_t k = 0; k < 2 * n; ++k) out.U32(0);
  for (size_t i = 0; i < n; ++i) {
    const DocumentComponent* c = list.Items()[i];
    const char* name = c->StoredName();
    size_t length = std::strlen(name);
    if (length > kComponentNameLimit) return kStatusBadComponent;
    out.PatchU32(marksAt + 8 * i, static_cast<uint32_t>(out.Size() - start));
    out.U8(kComponentRecordTag);
    out.U8(static_cast<uint8_t>(length));
    out.Bytes(name, length);
    if (fieldPositions) {
      out.U16(c->GetFieldNumber());
      out.U16(c->GetSubPosition());
    }
    StatusCode st = c->Write(out);
    if (st) return st;
    out.PatchU32(marksAt + 8 * i + 4, static_cast<uint32_t>(out.Size() - start));
  }
  return kStatusOk;
}

bool IsComponentDamage(StatusCode status) {
  return status == kStatusBadComponent || status == kStatusRecordSkipped || status == kStatusOddMarks ||
         status == kStatusDocCorrupt;
}

StatusCode ReadComponentBlock(const uint8_t* data, size_t size, bool reversed, DocumentFile* file,
                              FormDocument* document) {
  return ReadComponentBlock(data, size, reversed, document ? ComponentTarget::Return(document) : ComponentTarget::File(file));
}

StatusCode ReadComponentBlock(const uint8_t* data, size_t size, bool reversed, const ComponentTarget& target) {
  ByteReader head(data, size, reversed);
  uint16_t marks = head.U16();
  if (head.Failed()) return kStatusDocCorrupt;
  if (marks & 1) return kStatusOddMarks;
  // Every mark is checked before any record is read.
  size_t first = 2 + 4 * static_cast<size_t>(marks);
  if (first > size) return kStatusDocCorrupt;
  for (uint16_t m = 0; m < marks; m += 2) {
    uint32_t begin = head.U32();
    uint32_t end = head.U32();
    if (begin < first || end < begin || end > size) return kStatusDocCorrupt;
  }
  StatusCode result = kStatusOk;
  ByteReader table(data + 2, first - 2, reversed);
  for (uint16_t i = 0; i < marks / 2; ++i) {
    uint32_t begin = table.U32();
    uint32_t end = table.U32();
    ByteReader r(data + begin, end - begin, reversed);
    char name[kComponentNameLimit + 1];
    uint16_t field = 0, sub = 0;
    StatusCode st = ReadRecordHead(r, target.fields, name, field, sub);
    if (!st) {
      DocumentComponent* c = ComponentClassInfo::CreateComponent(
          &st, name, target.file, target.document, target.instance, field, sub);
      if (st == kStatusNoMemory) return st;
      if (st == kStatusUnknownComponent && !reversed) {
        // A class of a newer version: its bytes go back unchanged on saving.
        auto* kept = new RetainedComponent(name, data + begin + r.Position(), r.Remaining());
        if (!kept) return kStatusNoMemory;
        StatusCode as = kStatusOk;
        kept->Attach(&as, target, field, sub);
        if (as) {
          delete kept;
          if (as == kStatusNoMemory) return as;
        }
      } else if (c) {
        int keep = 1;
        StatusCode rs = c->Read(r, keep);
        if (rs == kStatusNoMemory) {
          delete c;
          return rs;
        }
        if (rs || r.Failed()) {
          // A half-read component is not kept.
          delete c;
          st = kStatusRecordSkipped;
        } else if (keep != 1) {
          delete c;
        }
      }
    }
    if (st && !result) result = st;
  }
  return result;
}

RetainedComponent::RetainedComponent(const char* name, const uint8_t* body, size_t size)
    : name_(name), body_(body, body + size) {}

void RetainedComponent::Attach(StatusCode* status, const ComponentTarget& target, uint16_t field, uint16_t sub) {
  if (target.document) {
    AttachToDocument(status, target.document);
  } else if (target.instance && target.fields) {
    AttachToField(status, target.instance, field, sub);
  } else if (target.instance) {
    AttachToInstance(status, target.instance);
  } else {
    AttachToFile(status, target.file);
  }
}

StatusCode RetainedComponent::Write(ByteWriter& out) const {
  out.Bytes(body_.data(), body_.size());
  return kStatusOk;
}

const ComponentClassInfo* RetainedComponent::GetClassInfo() const { return &retainedRecord; }
