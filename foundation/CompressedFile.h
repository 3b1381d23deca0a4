#pragma once
// Compressed files: a byte stream cut into blocks of at most 65000 bytes, each
// packed with the block codec (mode 4) or stored unchanged when packing does
// not make it smaller. The layout is described in CompressedFile.md beside
// this file; stored blocks carry no check value.
//
// PackedFileWriter and PackedFileReader are binary buffered streams whose
// 65000-byte buffer is exactly one block; PackFile and UnpackFile convert
// whole files.
#include <cstdint>

#include "foundation/Status.h"
#include "foundation/StdioFile.h"
#include "foundation/StreamBase.h"

class FilePath;

enum : StatusCode {
  kStatusBadBlock = 120,        // a block type other than packed or stored, a size beyond
                                // what its area holds, a block cut off or of no bytes
  kStatusPackFailed = 154,      // the codec refused its arguments while packing
  kStatusUnpackFailed = 155,    // the codec found damaged data or refused its arguments
  kStatusBadBlockCheck = 157,   // an expanded block's check value differs from the stored one
};

// The 16-bit check value of a packed block's uncompressed bytes (a CRC-16 of
// the polynomial 0x1021, starting from 0).
uint16_t BlockCheck(const uint8_t* data, uint32_t count);

// Writes a compressed file. Bytes put into the stream are packed one block at
// a time, when the buffer is full and when the writer is closed.
class PackedFileWriter : public StreamBase {
public:
  enum : uint32_t {
    kBlockSize = 65000,
    kOutputArea = 65300,  // the codec's capacity plus its room past it
    kWorkArea = 0x9000,
  };

  // Opens (creates or empties) the target, binary. *status: 3 when the
  // buffer cannot be allocated, else the open status.
  PackedFileWriter(StatusCode* status, const char* path);
  PackedFileWriter(StatusCode* status, const FilePath& path);
  // Closes the file when still open (writing the last block), with no one to
  // tell of a failure: call Close to learn it.
  ~PackedFileWriter() override;

  // Packs and writes the bytes still buffered as the last block and closes
  // the file. Returns the stream's error (3, 154, or the failed write's
  // status), else the close status. A full disk during the last block is a
  // failure here.
  StatusCode Close();

  // Packs and writes one or more blocks (a count above 65000 is cut into
  // blocks of 65000). Sets and returns the stream's error on failure.
  StatusCode DeviceWrite(const void* buffer, uint32_t count) override;
  // A writer reads nothing: error 4.
  uint32_t DeviceRead(void* buffer, uint32_t count) override;
  StatusCode Seek(uint32_t position) override;  // 4
  uint32_t Tell() override;                     // 0

private:
  void Open(StatusCode* status);
  StatusCode AllocateBuffers();
  bool HasBuffers() const { return output_ && work_; }
  void FreeBuffers();
  StatusCode WriteOrderByte();
  StatusCode WriteOneBlock(const uint8_t* data, uint32_t count);

  StdioFile file_;
  bool orderWritten_ = false;
  uint8_t* output_ = nullptr;
  uint8_t* work_ = nullptr;
  uint32_t lastPackedSize_ = 0;
};

// Reads a compressed file as a stream of its uncompressed bytes. The normal
// end of the data is error 146; a damaged file gives 120, 155 or 157 (see
// above), and a failed file read passes its status through. After an error
// the stream delivers nothing more.
class PackedFileReader : public StreamBase {
public:
  enum : uint32_t {
    kBlockSize = 65000,
    kPackedArea = 65300,
    kWorkArea = 0x9000,
  };

  // Opens the source (it must exist), binary, and reads its first block.
  // *status: 3 when the buffer cannot be allocated, else the open status or
  // the stream's error (146 for an empty file).
  PackedFileReader(StatusCode* status, const char* path);
  PackedFileReader(StatusCode* status, const FilePath& path);
  ~PackedFileReader() override;

  // The compressed file's size.
  uint32_t Size() { return file_.Size(); }

  // Every refill asks the device for a whole block.
  void Refill() override;
  // Delivers the next count bytes of the data, fewer at its end or on a
  // failure; blocks are expanded straight into the buffer while a whole one
  // fits, else into an area of their own from which the rest comes next.
  // 0 with the error set (146 at the end) when nothing is delivered.
  uint32_t DeviceRead(void* buffer, uint32_t count) override;
  StatusCode DeviceWrite(const void* buffer, uint32_t count) override;  // 4
  StatusCode Seek(uint32_t position) override;                          // 4
  uint32_t Tell() override;                                             // 0

private:
  void Open(StatusCode* status);
  StatusCode AllocateBuffers();
  bool HasBuffers() const { return packed_ && work_; }
  void FreeBuffers();
  StatusCode ReadOrderByte();
  // Exactly n bytes; fewer gives 146 at the file's end, another read failure
  // passes through.
  StatusCode ReadExact(void* buffer, uint32_t n);
  // Reads the next block into target (room for a whole block): the number
  // of bytes; 0 with *end set at the normal end, or with the error set.
  uint32_t ReadOneBlock(uint8_t* target, bool* end);
  uint32_t Reversed32(uint32_t v) const;
  uint16_t Reversed16(uint16_t v) const;

  bool reversed_ = false;
  StdioFile file_;
  bool orderRead_ = false;
  uint8_t* packed_ = nullptr;
  uint8_t* work_ = nullptr;
  uint32_t packedSize_ = 0;
  // A block delivered in parts: its bytes and how far they were delivered.
  uint8_t* pending_ = nullptr;
  uint32_t pendingAt_ = 0;
  uint32_t pendingEnd_ = 0;
};

// Holds no state; PackFile and UnpackFile are free functions beside it.
class PackUtility {
public:
  PackUtility() = default;
  ~PackUtility() = default;
};

// Packs the whole source file into the target (created or emptied). Returns
// 3, the open or read status of the source, or the writer's status including
// the writing of the last block.
StatusCode PackFile(const char* source, const char* target);

// Expands the whole compressed source into the target (created or emptied).
// Returns 3, the open status, the reader's error (120, 155, 157 or a read
// failure; its normal end counts as success), or the status of writing,
// flushing and closing the target.
StatusCode UnpackFile(const char* source, const char* target);
