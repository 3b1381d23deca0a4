#pragma once
// Test helpers: scratch folders, file copies and indexed resource files
// written from a list of items, all in the run time's own path form.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#endif

#include "foundation/FilePath.h"
#include "foundation/IndexedFileHandle.h"
#include "foundation/MemoryBlock.h"

namespace restest {

inline std::string Join(const std::string& folder, const std::string& name) {
#ifdef _WIN32
  return folder + "\\" + name;
#else
  return folder + "/" + name;
#endif
}

inline void MakeFolder(const std::string& path) {
#ifdef _WIN32
  _mkdir(path.c_str());
#else
  mkdir(path.c_str(), 0755);
#endif
}

// A fresh folder in the scratch area.
inline std::string ScratchFolder(const std::string& name) {
  std::string path = Join(TD_TEST_OUT, name);
  MakeFolder(path);
  return path;
}

inline bool ReadBytes(const std::string& path, std::vector<uint8_t>* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out->clear();
  uint8_t chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->insert(out->end(), chunk, chunk + n);
  std::fclose(f);
  return true;
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

inline bool CopyFile(const std::string& from, const std::string& to) {
  std::vector<uint8_t> bytes;
  return ReadBytes(from, &bytes) && WriteBytes(to, bytes);
}

inline bool Exists(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// The path as the foundation takes it: natively the Z:\ form of a host path.
inline std::string ProgramPath(const std::string& path) {
#ifdef _WIN32
  return path;
#else
  std::string out = "Z:";
  for (char c : path) out += c == '/' ? '\\' : c;
  return out;
#endif
}

struct Item {
  uint16_t type;
  uint16_t subId;
  std::vector<uint8_t> data;
};

// Writes an indexed resource file holding the items (the file is replaced).
inline StatusCode WriteResourceFile(const std::string& path, const std::vector<Item>& items,
                                    uint8_t order = 0) {
  std::remove(path.c_str());
  StatusCode s = 0;
  FilePath filePath(&s, ProgramPath(path).c_str());
  IndexedFileHandle handle(&s, filePath);
  if (s) return s;
  s = handle.CreateIndexedFile(order);
  if (!s) s = handle.OpenReadWrite();
  for (const Item& item : items) {
    MemoryBlock block;
    if (!s) s = item.data.empty() ? block.Resize(0) : block.SetData(static_cast<uint32_t>(item.data.size()), item.data.data());
    if (!s) s = handle.WriteItem(item.type, item.subId, block);
  }
  StatusCode closed = handle.IsOpen() ? handle.Close() : 0;
  return s ? s : closed;
}

inline void Put16(std::vector<uint8_t>& d, uint16_t v) {
  d.push_back(static_cast<uint8_t>(v));
  d.push_back(static_cast<uint8_t>(v >> 8));
}

inline void PutCounted(std::vector<uint8_t>& d, const std::string& t) {
  d.push_back(static_cast<uint8_t>(t.size()));
  d.insert(d.end(), t.begin(), t.end());
}

// A kind-0 table of counted texts.
inline std::vector<uint8_t> Strings(const std::vector<std::string>& rows) {
  std::vector<uint8_t> d;
  Put16(d, static_cast<uint16_t>(rows.size()));
  for (const std::string& r : rows) PutCounted(d, r);
  return d;
}

}  // namespace restest
