/*
 * The writer cuts a byte stream into blocks and puts each into the file behind a small header,
 * packed or stored; the reader turns those blocks back into the same bytes. Both do their work in
 * DeviceWrite and DeviceRead, beneath the buffering of StreamBase, and allocate their codec areas
 * on the first such call. A single order byte precedes the first block and tells the reader how
 * header numbers are laid out. Once error_ is set, both device calls do nothing more. PackFile and
 * UnpackFile pair one of these streams with a plain file stream and pump the data through
 * Transfer.
 */
#include "foundation/CompressedFile.h"

#include <cstring>

#include "foundation/BlockCodec.h"
#include "foundation/Memory.h"
#include "foundation/SystemError.h"

namespace {

const uint8_t kPackedType = 0xF0;
const uint8_t kStoredType = 0x0F;
const int kCodecMode = 4;

// CRC-16 table of the polynomial 0x1021 (most significant bit first).
struct CheckTable {
  uint16_t v[256];
  // Each entry is its index shifted through eight steps of the polynomial. Entry 1 is 0x1021: the
  // bit reaches the top after seven shifts and is replaced by the polynomial on the eighth.
  constexpr CheckTable() : v() {
    for (int i = 0; i < 256; ++i) {
      uint16_t crc = static_cast<uint16_t>(i << 8);
      for (int bit = 0; bit < 8; ++bit) {
        crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
      }
      v[i] = crc;
    }
  }
};
constexpr CheckTable kCheckTable;

void PutLittle(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLittle(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// Runs while the base class is being constructed, so *status must be set before the constructor is
// called; a failure already in it skips the allocation.
uint8_t* AllocBlockBuffer(const StatusCode* status) {
  return *status == kStatusOk ? static_cast<uint8_t*>(MemAlloc(PackedFileWriter::kBlockSize))
                              : nullptr;
}

}  // namespace

uint16_t BlockCheck(const uint8_t* data, uint32_t count) {
  uint16_t crc = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // The data byte enters at the low end and not through the table index, so it takes two more
    // bytes to reach the index: 01 alone gives 0x0001, while 01 00 00 gives 0x1021. The common
    // form that mixes the byte into the index gives other values and would reject existing files.
    crc = static_cast<uint16_t>(kCheckTable.v[crc >> 8] ^ (crc << 8) ^ data[i]);
  }
  return crc;
}

// ------------------------------------------------------------------ writer

PackedFileWriter::PackedFileWriter(StatusCode* status, const char* path)
    : StreamBase(AllocBlockBuffer(status), kBlockSize, kBinary | kWritable), file_(status, path) {
  Open(status);
}

PackedFileWriter::PackedFileWriter(StatusCode* status, const FilePath& path)
    : StreamBase(AllocBlockBuffer(status), kBlockSize, kBinary | kWritable), file_(status, path) {
  Open(status);
}

void PackedFileWriter::Open(StatusCode* status) {
  if (*status == kStatusOk && !buffer_) *status = kStatusNoMemory;
  if (*status == kStatusOk) *status = file_.Open(StdioFile::kOpenWrite, true);
  if (*status != kStatusOk) {
    SetError(*status);
    // The base was given kBlockSize whether or not the allocation succeeded, so the size is
    // brought into line with the null buffer.
    if (!buffer_) size_ = 0;
    return;
  }
  Refill();
  *status = error_;
}

PackedFileWriter::~PackedFileWriter() {
  // Close must come first, because packing the last block still needs the areas released below.
  if (file_.IsOpen()) Close();
  FreeBuffers();
  MemFree(buffer_);
}

StatusCode PackedFileWriter::Close() {
  if (!file_.IsOpen()) return error_;
  Refill();
  // The file is closed even if the last block failed, and that earlier error then takes precedence
  // over the close status.
  StatusCode closed = file_.Close();
  return error_ != kStatusOk ? error_ : closed;
}

StatusCode PackedFileWriter::AllocateBuffers() {
  output_ = static_cast<uint8_t*>(MemAlloc(kOutputArea));
  work_ = static_cast<uint8_t*>(MemAlloc(kWorkArea));
  if (HasBuffers()) return kStatusOk;
  // One of the two allocations may have succeeded; resetting both means half a pair is not kept.
  FreeBuffers();
  return kStatusNoMemory;
}

void PackedFileWriter::FreeBuffers() {
  MemFree(output_);
  MemFree(work_);
  output_ = work_ = nullptr;
}

StatusCode PackedFileWriter::WriteOrderByte() {
  // Zero tells the reader that numbers are stored low byte first, as PutLittle writes them.
  const uint8_t order = 0;
  StatusCode status = file_.Write(&order, 1);
  if (status == kStatusOk) orderWritten_ = true;
  return status;
}

StatusCode PackedFileWriter::DeviceWrite(const void* buffer, uint32_t count) {
  if (error_ != kStatusOk) return error_;
  if (!HasBuffers() && AllocateBuffers() != kStatusOk) {
    SetError(kStatusNoMemory);
    return error_;
  }
  // A count of 0 gets as far as allocating the areas but writes nothing, not even the order byte.
  // A file that receives no data thus stays at zero bytes, which the reader accepts as an empty
  // one.
  if (count == 0) return kStatusOk;
  if (!orderWritten_) {
    StatusCode status = WriteOrderByte();
    if (status != kStatusOk) {
      SetError(status);
      return error_;
    }
  }
  const uint8_t* data = static_cast<const uint8_t*>(buffer);
  // A count of 130001 becomes blocks of 65000, 65000 and 1.
  while (count > 0) {
    uint32_t n = count < kBlockSize ? count : kBlockSize;
    StatusCode status = WriteOneBlock(data, n);
    if (status != kStatusOk) {
      SetError(status);
      return error_;
    }
    data += n;
    count -= n;
  }
  return kStatusOk;
}

StatusCode PackedFileWriter::WriteOneBlock(const uint8_t* data, uint32_t count) {
  // The capacity of 65000 plus the codec's slack of 300 is exactly kOutputArea.
  uint16_t packed = BlockCodec::Compress(kCodecMode, output_, kBlockSize, data, count, work_,
                                         kWorkArea);
  if (packed >= BlockCodec::kBadWork && packed <= BlockCodec::kBadMode) return kStatusPackFailed;
  lastPackedSize_ = packed;
  uint8_t head[7];
  // Compress returns count itself when nothing was gained, and output_ is then useless. The two
  // extra header bytes of the packed form are not weighed: saving a single byte still selects it.
  // A packed size of 300 gives the header F0 2C 01 00 00, followed by the check value of the
  // unpacked bytes.
  if (packed < count) {
    head[0] = kPackedType;
    PutLittle(head + 1, packed, 4);
    PutLittle(head + 5, BlockCheck(data, count), 2);
    StatusCode status = file_.Write(head, 7);
    return status != kStatusOk ? status : file_.Write(output_, packed);
  }
  head[0] = kStoredType;
  PutLittle(head + 1, count, 4);
  StatusCode status = file_.Write(head, 5);
  return status != kStatusOk ? status : file_.Write(data, count);
}

uint32_t PackedFileWriter::DeviceRead(void*, uint32_t) {
  SetError(kStatusBadMode);
  return 0;
}

StatusCode PackedFileWriter::Seek(uint32_t) { return kStatusBadMode; }

uint32_t PackedFileWriter::Tell() { return 0; }

// ------------------------------------------------------------------ reader

PackedFileReader::PackedFileReader(StatusCode* status, const char* path)
    : StreamBase(AllocBlockBuffer(status), kBlockSize, kBinary | kReadable), file_(status, path) {
  Open(status);
}

PackedFileReader::PackedFileReader(StatusCode* status, const FilePath& path)
    : StreamBase(AllocBlockBuffer(status), kBlockSize, kBinary | kReadable), file_(status, path) {
  Open(status);
}

void PackedFileReader::Open(StatusCode* status) {
  if (*status == kStatusOk && !buffer_) *status = kStatusNoMemory;
  if (*status == kStatusOk) *status = file_.Open(StdioFile::kOpenRead, true);
  if (*status != kStatusOk) {
    SetError(*status);
    size_ = 0;
    return;
  }
  // Reading the first block now lets an empty file or a damaged first block show in the
  // constructor's status.
  Refill();
  *status = error_;
}

PackedFileReader::~PackedFileReader() {
  if (file_.IsOpen()) file_.Close();
  FreeBuffers();
  MemFree(pending_);
  MemFree(buffer_);
}

StatusCode PackedFileReader::AllocateBuffers() {
  packed_ = static_cast<uint8_t*>(MemAlloc(kPackedArea));
  work_ = static_cast<uint8_t*>(MemAlloc(kWorkArea));
  if (HasBuffers()) return kStatusOk;
  FreeBuffers();
  return kStatusNoMemory;
}

void PackedFileReader::FreeBuffers() {
  MemFree(packed_);
  MemFree(work_);
  packed_ = work_ = nullptr;
}

void PackedFileReader::Refill() {
  // A request for the full 65000 bytes lets DeviceRead expand straight into the buffer; a smaller
  // one would take the detour through pending_.
  if (buffer_) size_ = kBlockSize;
  StreamBase::Refill();
}

StatusCode PackedFileReader::ReadExact(void* buffer, uint32_t n) {
  uint32_t got = 0;
  // The count read is dropped because a short read already shows in the status.
  return file_.Read(buffer, n, &got);
}

StatusCode PackedFileReader::ReadOrderByte() {
  uint8_t order;
  StatusCode status = ReadExact(&order, 1);
  if (status != kStatusOk) return status;
  // Any nonzero value selects the reversed layout.
  reversed_ = order != 0;
  orderRead_ = true;
  return kStatusOk;
}

uint32_t PackedFileReader::Reversed32(uint32_t v) const {
  // A size of 300 stored high byte first, 00 00 01 2C, is read by GetLittle as 0x2C010000 and
  // turned back into 0x0000012C here.
  return reversed_ ? (v >> 24) | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | (v << 24) : v;
}

uint16_t PackedFileReader::Reversed16(uint16_t v) const {
  return reversed_ ? static_cast<uint16_t>(v >> 8 | v << 8) : v;
}

uint32_t PackedFileReader::DeviceRead(void* buffer, uint32_t count) {
  if (error_ != kStatusOk) return 0;
  if (!HasBuffers() && AllocateBuffers() != kStatusOk) {
    SetError(kStatusNoMemory);
    return 0;
  }
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t delivered = 0;
  bool end = false;
  // Bytes left over from an earlier block go out first, which keeps the data in order. If 100
  // bytes are asked for and the next block holds 250, one pass parks the block in pending_ and the
  // next copies 100; the following call resumes at pendingAt_ 100.
  while (delivered < count && !end && error_ == kStatusOk) {
    if (pendingAt_ < pendingEnd_) {
      uint32_t n = pendingEnd_ - pendingAt_;
      if (n > count - delivered) n = count - delivered;
      std::memcpy(out + delivered, pending_ + pendingAt_, n);
      pendingAt_ += n;
      delivered += n;
    } else if (count - delivered >= kBlockSize) {
      // At least 65000 bytes of room remain, the most that one block may expand to.
      delivered += ReadOneBlock(out + delivered, &end);
    } else {
      // Less room than a block: the block waits in its own area.
      if (!pending_) pending_ = static_cast<uint8_t*>(MemAlloc(kBlockSize));
      if (!pending_) {
        SetError(kStatusNoMemory);
        break;
      }
      pendingAt_ = 0;
      // At the end or on an error this is 0, so the pending range is empty and the loop stops.
      pendingEnd_ = ReadOneBlock(pending_, &end);
    }
  }
  // The end shows once nothing more is delivered, as with a plain file.
  if (end && delivered == 0) SetError(kStatusEndOfFile);
  return delivered;
}

uint32_t PackedFileReader::ReadOneBlock(uint8_t* target, bool* end) {
  if (!orderRead_) {
    StatusCode status = ReadOrderByte();
    if (status == kStatusEndOfFile) {
      *end = true;  // an empty file
      return 0;
    }
    if (status != kStatusOk) {
      SetError(status);
      return 0;
    }
  }
  uint8_t type;
  StatusCode status = ReadExact(&type, 1);
  if (status == kStatusEndOfFile) {
    *end = true;  // the normal end of the data
    return 0;
  }
  if (status != kStatusOk) {
    SetError(status);
    return 0;
  }
  // Inside a block the end of the file cuts it off.
  auto inBlock = [](StatusCode s) { return s == kStatusEndOfFile ? StatusCode{kStatusBadBlock} : s; };
  uint8_t head[6];
  if (type == kPackedType) {
    status = ReadExact(head, 6);
    if (status != kStatusOk) {
      SetError(inBlock(status));
      return 0;
    }
    packedSize_ = Reversed32(GetLittle(head, 4));
    uint16_t check = Reversed16(static_cast<uint16_t>(GetLittle(head + 4, 2)));
    // The size comes from the file, so it is held against the area before anything is read into
    // packed_.
    if (packedSize_ > kPackedArea) {
      SetError(kStatusBadBlock);
      return 0;
    }
    status = ReadExact(packed_, packedSize_);
    if (status != kStatusOk) {
      SetError(inBlock(status));
      return 0;
    }
    uint16_t n = BlockCodec::Expand(target, kBlockSize, packed_, packedSize_, work_, kWorkArea);
    // The codec's error results start at 0xFFFC, or 65532, so this one comparison separates them
    // from lengths.
    if (n > kBlockSize) {
      SetError(kStatusUnpackFailed);
      return 0;
    }
    // The check is taken over the expanded bytes, so it also catches damage that still decodes.
    if (BlockCheck(target, n) != check) {
      SetError(kStatusBadBlockCheck);
      return 0;
    }
    // A result of 0 is kept for the end or an error, so a block that expands to nothing has to set
    // one.
    if (n == 0) SetError(kStatusBadBlock);
    return n;
  }
  if (type == kStoredType) {
    status = ReadExact(head, 4);
    if (status != kStatusOk) {
      SetError(inBlock(status));
      return 0;
    }
    uint32_t n = Reversed32(GetLittle(head, 4));
    if (n == 0 || n > kBlockSize) {
      SetError(kStatusBadBlock);
      return 0;
    }
    status = ReadExact(target, n);
    if (status != kStatusOk) {
      SetError(inBlock(status));
      return 0;
    }
    return n;
  }
  SetError(kStatusBadBlock);
  return 0;
}

StatusCode PackedFileReader::DeviceWrite(const void*, uint32_t) { return kStatusBadMode; }

StatusCode PackedFileReader::Seek(uint32_t) { return kStatusBadMode; }

uint32_t PackedFileReader::Tell() { return 0; }

// ------------------------------------------------------------ whole files

namespace {

// Moves a file's bytes in blocks of 65000 from one stream to another; the
// input's normal end counts as success.
StatusCode Transfer(StreamBase& in, StreamBase& out, uint8_t* buffer) {
  auto status = [](const StreamBase& s) {
    return s.GetError() == kStatusEndOfFile ? StatusCode{kStatusOk} : s.GetError();
  };
  for (;;) {
    // Rebuilt on each pass, since count holds the number of bytes actually read after ReadBlock.
    ByteBlock block = {PackedFileWriter::kBlockSize, buffer};
    in.ReadBlock(block);
    StatusCode result = status(in);
    // Bytes that arrive together with a read error are not written.
    if (result == kStatusOk && block.count > 0) {
      out.WriteBlock(block);
      result = status(out);
    }
    // A short block marks the end of the input. An input of 130000 bytes therefore takes a third
    // pass, which reads 0 bytes and writes nothing.
    if (result != kStatusOk || block.count < PackedFileWriter::kBlockSize) return result;
  }
}

}  // namespace

StatusCode PackFile(const char* source, const char* target) {
  uint8_t* buffer = static_cast<uint8_t*>(MemAlloc(PackedFileWriter::kBlockSize));
  if (!buffer) return kStatusNoMemory;
  StatusCode status = kStatusOk;
  {
    FileInputStream in(&status, source, StreamBase::kBinary);
    if (status == kStatusEndOfFile) status = kStatusOk;  // an empty source
    if (status == kStatusOk) {
      // The target is opened only once the source is, so a missing source leaves an existing
      // target untouched.
      PackedFileWriter out(&status, target);
      if (status == kStatusOk) status = Transfer(in, out, buffer);
      // Close packs the last block, so its status matters even after a successful transfer; an
      // earlier failure is kept in preference to it.
      StatusCode closed = out.Close();
      if (status == kStatusOk) status = closed;
    }
  }
  MemFree(buffer);
  return status;
}

StatusCode UnpackFile(const char* source, const char* target) {
  uint8_t* buffer = static_cast<uint8_t*>(MemAlloc(PackedFileWriter::kBlockSize));
  if (!buffer) return kStatusNoMemory;
  StatusCode status = kStatusOk;
  {
    // The constructor already expands the first block, so damage there is found before the target
    // is emptied; damage further on is found only afterwards.
    PackedFileReader in(&status, source);
    if (status == kStatusEndOfFile) status = kStatusOk;  // an empty compressed file
    if (status == kStatusOk) {
      FileOutputStream out(&status, target, StreamBase::kBinary, StdioFile::kOpenWrite);
      if (status == kStatusOk) status = Transfer(in, out, buffer);
      StatusCode closed = out.Close();
      if (status == kStatusOk) status = closed;
    }
  }
  MemFree(buffer);
  return status;
}
