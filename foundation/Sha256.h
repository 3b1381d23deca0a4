#pragma once
// SHA-256 (FIPS 180-4) of a byte range, as 64 lower-case hex digits.
#include <cstddef>
#include <cstdint>
#include <string>

std::string Sha256Hex(const void* data, size_t size);
