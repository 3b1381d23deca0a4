/*
 * Loads and saves a reference list as one block of bytes. Loading reads the whole file before
 * ReadListBytes decodes it, and saving encodes the whole list before a file is touched.
 */
#include "reference/OwnSavedList.h"

#include <cstdio>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "document/DocumentBytes.h"

namespace {

bool ReplaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

StatusCode LoadOwnListFile(const std::string& path, NamedReferenceList& list) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return kStatusOwnListOpen;
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  // fread returns 0 at the end and on an error alike, so the stream is asked before it is closed.
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return kStatusOwnListOpen;
  return ReadListBytes(list, bytes.data(), bytes.size());
}

StatusCode SaveOwnListFile(const std::string& path, const NamedReferenceList& list) {
  ByteWriter out;
  StatusCode st = list.Write(out);
  if (st) return st;
  std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return kStatusOwnListOpen;
  bool ok = std::fwrite(out.Data(), 1, out.Size(), f) == out.Size();
  // Buffered bytes may fail only here or in fclose, so both results count, and both run even after
  // a short write.
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok || !ReplaceFile(temp, path)) {
    std::remove(temp.c_str());
    return kStatusOwnListWrite;
  }
  return kStatusOk;
}
