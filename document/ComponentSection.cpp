#include "document/ComponentSection.h"

#include <cstring>

#include "document/DocumentComponent.h"
#include "document/DocumentStatus.h"

namespace {
constexpr uint8_t kComponentRecordTag = 0xCC;
}

StatusCode WriteComponentBlock(const ComponentList& list, ByteWriter& out) {
  size_t start = out.Size();
  size_t n = list.Count();
  if (n > 0x7FFF) return kStatusBadComponent;
  out.U16(static_cast<uint16_t>(2 * n));
  size_t marksAt = out.Size();
  for (size_t k = 0; k < 2 * n; ++k) out.U32(0);
  for (size_t i = 0; i < n; ++i) {
    const DocumentComponent* c = list.Items()[i];
    const char* name = c->GetClassInfo()->GetName();
    size_t length = std::strlen(name);
    if (length > kComponentNameLimit) return kStatusBadComponent;
    out.PatchU32(marksAt + 8 * i, static_cast<uint32_t>(out.Size() - start));
    out.U8(kComponentRecordTag);
    out.U8(static_cast<uint8_t>(length));
    out.Bytes(name, length);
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
    StatusCode st = kStatusOk;
    uint8_t tag = r.U8();
    uint8_t length = r.U8();
    char name[kComponentNameLimit + 1];
    if (r.Failed() || tag != kComponentRecordTag || length > kComponentNameLimit) {
      st = kStatusBadComponent;
    } else {
      const uint8_t* bytes = r.Take(length);
      if (!bytes) {
        st = kStatusBadComponent;
      } else {
        std::memcpy(name, bytes, length);
        name[length] = 0;
        if (std::memchr(name, 0, length)) st = kStatusBadComponent;
      }
    }
    if (!st) {
      DocumentComponent* c = ComponentClassInfo::CreateComponent(&st, name, document ? nullptr : file, document,
                                                                 nullptr, 0, 0);
      if (st == kStatusNoMemory) return st;
      if (c) {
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
