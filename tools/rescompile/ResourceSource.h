#pragma once
// The resource compiler's text source (see FORMAT.md beside this file):
// parsing into items and writing them as an indexed resource file.
#include <cstdint>
#include <string>
#include <vector>

struct SourceItem {
  uint16_t type = 0;
  uint16_t subId = 0;
  uint32_t line = 0;  // the line of its `item` statement
  std::vector<uint8_t> data;
};

struct ResourceSource {
  uint8_t orderByte = 0;  // 0 little-endian, 1 big-endian
  std::vector<SourceItem> items;
};

// Reads a whole file's bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out);

// Parses source text. `folder` is where `file` statements look for relative
// names (empty: the current folder). On failure returns false and sets
// *error to "LINE: message" for the first faulty line; *out is then partial.
bool ParseResourceSource(const std::string& text, const std::string& folder, ResourceSource* out,
                         std::string* error);

// Creates `path` (which must not exist) as an indexed resource file holding
// the parsed items, through the foundation's indexed-file writer. Returns the
// writer's status: 0 on success.
uint16_t WriteResourceFile(const ResourceSource& source, const std::string& path);
