// Feeds arbitrary bytes as a compressed file to UnpackFile and to a
// PackedFileReader read in pieces whose size the first byte picks. Both must
// end with a status, and the reader must deliver the same bytes as UnpackFile.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/CompressedFile.h"
#include "foundation/SystemError.h"

namespace {
const char kInput[] = "packed_file_fuzz.in";
const char kOutput[] = "packed_file_fuzz.out";

void Check(bool ok) {
  if (!ok) std::abort();
}

bool WriteAll(const char* path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

std::string ReadAll(const char* path) {
  std::string s;
  FILE* f = std::fopen(path, "rb");
  if (!f) return s;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) s.append(chunk, n);
  std::fclose(f);
  return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const uint32_t kPieces[4] = {1, 777, 65000, 100000};
  const uint32_t piece = kPieces[data[0] & 3];
  Check(WriteAll(kInput, data + 1, size - 1));

  StatusCode unpacked = UnpackFile(kInput, kOutput);
  const std::string out = unpacked == kStatusOk ? ReadAll(kOutput) : std::string();

  StatusCode status = kStatusOk;
  PackedFileReader reader(&status, kInput);
  std::string got;
  std::vector<char> buffer(piece);
  while (reader.GetError() == kStatusOk) {
    ByteBlock block = {piece, buffer.data()};
    reader.ReadBlock(block);
    got.append(buffer.data(), block.count);
    if (block.count == 0) break;
  }
  StatusCode end = reader.GetError();
  Check(end != kStatusOk);
  if (unpacked == kStatusOk) Check(end == kStatusEndOfFile && got == out);
  if (end == kStatusEndOfFile) Check(unpacked == kStatusOk);
  std::remove(kInput);
  std::remove(kOutput);
  return 0;
}
