#include "resources/VariantTable.h"

#include <string>

#include "resources/ResourceStatus.h"

namespace {

NameKey NameAt(const uint8_t* p) {
  std::string text(reinterpret_cast<const char*>(p), NameKey::kSize);
  const size_t end = text.find_last_not_of(" \0", std::string::npos, 2);
  text.resize(end == std::string::npos ? 0 : end + 1);
  return NameKey(text.c_str());
}

uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

StatusCode ParseVariantTable(const uint8_t* data, size_t size, std::vector<VariantRow>& rows) {
  rows.clear();
  if (!data || size < 2) return kStatusResCorrupt;
  const uint16_t count = U16At(data);
  size_t at = 2;
  for (uint16_t r = 0; r < count; ++r) {
    if (size - at < NameKey::kSize + 2u) break;
    VariantRow row;
    row.form = NameAt(data + at);
    const uint16_t n = U16At(data + at + NameKey::kSize);
    at += NameKey::kSize + 2;
    if ((size - at) / NameKey::kSize < n) break;
    for (uint16_t i = 0; i < n; ++i, at += NameKey::kSize) row.variants.push_back(NameAt(data + at));
    rows.push_back(std::move(row));
  }
  if (rows.size() != count) {
    rows.clear();
    return kStatusResCorrupt;
  }
  return kStatusOk;
}

StatusCode FindVariants(const uint8_t* data, size_t size, const NameKey& form, std::vector<NameKey>& out) {
  out.clear();
  std::vector<VariantRow> rows;
  const StatusCode st = ParseVariantTable(data, size, rows);
  if (st) return st;
  for (VariantRow& row : rows) {
    if (row.form == form) {
      out = std::move(row.variants);
      break;
    }
  }
  return kStatusOk;
}
