#pragma once
// A library's variants table (type 1420, sub-id 1): the forms a form can be
// replaced by. Layout, least significant byte first: u16 row count; each
// row an 8-byte form name (blank-padded), u16 n and n 8-byte variant names.
// A form with a row carries form flag 0x40.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/NameKey.h"
#include "foundation/Status.h"

constexpr uint16_t kVariantTableType = 1420;
constexpr uint32_t kVariantFormFlag = 0x40;

struct VariantRow {
  NameKey form;
  std::vector<NameKey> variants;
};

// The rows of the table; 204 (rows emptied) when a count runs past the end.
StatusCode ParseVariantTable(const uint8_t* data, size_t size, std::vector<VariantRow>& rows);

// The variants of `form` in row order; none when it has no row. A damaged
// table gives its status and no variants.
StatusCode FindVariants(const uint8_t* data, size_t size, const NameKey& form, std::vector<NameKey>& out);
