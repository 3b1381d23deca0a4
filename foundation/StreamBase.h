#pragma once
// Buffered byte streams with formatted operators for the built-in number
// types: in text mode numbers travel as decimal text, in binary mode as
// fixed-width bytes, most significant first. FileInputStream and
// FileOutputStream bind a stream to a StdioFile.
//
// A stream is text (kText) or binary (kBinary), and readable (kReadable) or
// writable (kWritable); operators do nothing on a stream without a mode bit.
// The error is sticky: once non-zero every operator and block transfer does
// nothing (reads leave their targets unchanged) until a seek clears the end
// of input (146); other errors stay for the stream's life.
//
// Errors: 3 no memory for the buffer; 4 an operation that does not fit the
// mode (a block in text mode, a device call the kind does not support); 107
// writing the buffer or a block to the device failed; 114 a text number that
// converts nothing; 115 a number token of 79 characters or more; 146 end of
// input; any status of StdioFile::Read for file input.
//
// Reading takes the last byte of the input normally and sets 146 at once
// (the buffer is refilled as soon as it is used up).
#include <cstddef>
#include <cstdint>

#include "foundation/Status.h"
#include "foundation/StdioFile.h"
#include "foundation/SystemError.h"

class FilePath;

// A counted byte block for the block transfers.
struct ByteBlock {
  uint32_t count;
  void* bytes;
};

class StreamBase {
public:
  enum : uint32_t {
    kText = 0x01,
    kBinary = 0x02,
    kReadable = 0x04,
    kWritable = 0x08,
    kOwnBuffer = 0x10,
    kCallerBuffer = 0x20,
  };
  static constexpr uint32_t kBufferSize = 2048;
  static constexpr size_t kTokenRoom = 80;

  // An own buffer of kBufferSize bytes; out of memory sets 3 in the error
  // and in *status.
  StreamBase(StatusCode* status, uint32_t flags);
  // Over the caller's buffer: a readable stream reads its size bytes, then
  // ends; a writable one fails with 107 once it is full.
  StreamBase(void* buffer, uint32_t size, uint32_t flags);
  virtual ~StreamBase();
  StreamBase(const StreamBase&) = delete;
  StreamBase& operator=(const StreamBase&) = delete;

  // A failed allocation yields null; the constructor is then not run.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  // Absolute position; the base answers 4.
  virtual StatusCode Seek(uint32_t position);
  // The logical position.
  virtual uint32_t Tell();
  // Readable: fills the buffer from the device (at most the current buffer
  // size); nothing read with no error gives 146. Writable: writes the
  // buffered bytes to the device (107 on failure). The position becomes 0.
  virtual void Refill();
  virtual void PutChar(char c);
  // The next byte; 0 without moving once the error is set.
  virtual char GetChar();
  // The byte at the position without moving; 0 when the buffer is used up.
  virtual char PeekChar();
  // Device read: the count read. The base has no device: 0.
  virtual uint32_t DeviceRead(void* buffer, uint32_t count);
  // Device write; the base has no device: 4.
  virtual StatusCode DeviceWrite(const void* buffer, uint32_t count);

  StreamBase& operator<<(char value);
  StreamBase& operator<<(unsigned char value);
  StreamBase& operator<<(short value);
  StreamBase& operator<<(unsigned short value);
  StreamBase& operator<<(int value);
  StreamBase& operator<<(unsigned value);
  StreamBase& operator<<(long value);
  StreamBase& operator<<(unsigned long value);
  // Text mode writes the shortest text that reads back to the same value.
  StreamBase& operator<<(float value);
  StreamBase& operator<<(double value);
  // The characters, no terminator.
  StreamBase& operator<<(const char* text);

  // Text mode reads a number token at the current position (nothing is
  // skipped): an optional minus (not for unsigned types), digits, and for
  // floating types one decimal point with digits and an exponent.
  StreamBase& operator>>(char& value);
  StreamBase& operator>>(unsigned char& value);
  StreamBase& operator>>(short& value);
  StreamBase& operator>>(unsigned short& value);
  StreamBase& operator>>(int& value);
  StreamBase& operator>>(unsigned& value);
  StreamBase& operator>>(long& value);
  StreamBase& operator>>(unsigned long& value);
  StreamBase& operator>>(float& value);
  StreamBase& operator>>(double& value);

  // Binary writable streams only (else error 4). A block larger than the
  // buffer goes straight to the device after the buffered bytes.
  void WriteBlock(const ByteBlock& block);
  // Binary readable streams only (else error 4). block.count is the number
  // wanted on entry and the number read on return; a short count at the end
  // of input sets no error.
  void ReadBlock(ByteBlock& block);

  // Reads up to a carriage return or line feed (neither stored); at most
  // n - 1 characters are kept, the rest of a longer line is dropped; the text
  // is terminated when n > 0. Returns the count stored.
  uint16_t ReadLine(char* buffer, uint16_t n);
  uint16_t GetLine(char* buffer, uint16_t n) { return ReadLine(buffer, n); }
  void SkipLine();

  StatusCode GetError() const { return error_; }
  uint32_t Flags() const { return flags_; }
  // The last input operator stored a whole value (also when it took the
  // input's last byte and so set 146 at the same time).
  bool LastReadComplete() const { return lastComplete_; }

protected:
  bool CanWrite() const;
  bool CanRead() const;
  void SetError(StatusCode error) {
    if (error_ == kStatusOk) error_ = error;
  }
  // A bad token outweighs the end of input met while reading it.
  void SetTokenError(StatusCode error) {
    if (error_ == kStatusOk || error_ == kStatusEndOfFile) error_ = error;
  }
  // Takes the next byte; false once the error is set.
  bool TakeChar(char* c);
  void PutText(const char* text);
  void PutBigEndian(uint64_t value, int bytes);
  template <typename T> void PutInteger(T value, const char* format);
  bool GetBigEndian(uint64_t* value, int bytes);
  // Reads a number token into token_; false when it converts nothing (114)
  // or is too long (115).
  enum class Token { kSigned, kUnsigned, kFloating };
  bool ReadToken(Token kind);
  bool ReadFloating(double* value);
  template <typename T> void ReadSigned(T& value);
  template <typename T> void ReadUnsigned(T& value);

  uint32_t flags_;
  StatusCode error_ = kStatusOk;
  char* buffer_ = nullptr;
  uint32_t size_ = 0;
  uint32_t position_ = 0;
  bool lastComplete_ = false;
  char token_[kTokenRoom];
};

// A path's full text (FilePath::ToString) on a stream, and a path read back as
// the rest of the line (at most 512 characters) parsed on top of the path.
StreamBase& operator<<(StreamBase& stream, const FilePath& path);
StreamBase& operator>>(StreamBase& stream, FilePath& path);

// A readable stream over a file opened with type 1 (binary when the flags
// hold kBinary); the buffer is filled at once.
class FileInputStream : public StreamBase {
public:
  FileInputStream(StatusCode* status, const char* path, uint32_t flags);
  FileInputStream(StatusCode* status, const FilePath& path, uint32_t flags);
  ~FileInputStream() override;

  StatusCode FileName(TextString& out) const { return file_.FullName(out); }
  // The file could not be opened for writing (at construction).
  bool IsReadOnly() const { return readOnly_; }
  uint32_t Size() { return file_.Size(); }
  // Positions the file, clears an end of input and refills the buffer.
  StatusCode Seek(uint32_t position) override;
  uint32_t Tell() override;
  // Refills a used-up buffer first; 0xFF at the end of input.
  char PeekChar() override;
  uint32_t DeviceRead(void* buffer, uint32_t count) override;
  StatusCode DeviceWrite(const void* buffer, uint32_t count) override;

private:
  void Open(StatusCode* status);

  StdioFile file_;
  bool readOnly_ = false;
};

// A writable stream over a file opened with the given type (callers use 3,
// StdioFile::kOpenWrite; binary when the flags hold kBinary).
//
// Flush or Close before the stream goes: both report a failed write. The
// destructor writes out what is still buffered and closes the file as a
// best effort, with no one to tell of a failure.
class FileOutputStream : public StreamBase {
public:
  FileOutputStream(StatusCode* status, const char* path, uint32_t flags,
                   int32_t openType = StdioFile::kOpenWrite);
  FileOutputStream(StatusCode* status, const FilePath& path, uint32_t flags,
                   int32_t openType = StdioFile::kOpenWrite);
  ~FileOutputStream() override;

  StatusCode FileName(TextString& out) const { return file_.FullName(out); }
  // Writes the buffer out, then positions the file; clears an end of input.
  StatusCode Seek(uint32_t position) override;
  // Writes the buffer out, then the file position.
  uint32_t Tell() override;
  // Writes the buffer out and flushes the file; the stream's error (107 when
  // either failed).
  StatusCode Flush();
  // Flush, then close the file; the first failure.
  StatusCode Close();
  uint32_t DeviceRead(void* buffer, uint32_t count) override;
  StatusCode DeviceWrite(const void* buffer, uint32_t count) override;

private:
  void Open(StatusCode* status, int32_t openType);

  StdioFile file_;
};
