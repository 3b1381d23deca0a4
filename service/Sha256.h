#pragma once
// SHA-256 of a byte run, as 64 lower-case hex digits.
#include <cstddef>
#include <string>

std::string Sha256Hex(const void* data, size_t size);
