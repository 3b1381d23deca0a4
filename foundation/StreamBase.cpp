#include "foundation/StreamBase.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "foundation/FilePath.h"
#include "foundation/Memory.h"
#include "foundation/SystemError.h"

namespace {
constexpr size_t kTokenLimit = StreamBase::kTokenRoom - 1;

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The shortest %g text (up to `digits` significant digits) that reads back
// as the same value.
void FormatShortest(double value, bool single, char* out, size_t size) {
  const int digits = single ? 9 : 17;
  for (int precision = 1; precision <= digits; ++precision) {
    std::snprintf(out, size, "%.*g", precision, value);
    double back = std::strtod(out, nullptr);
    if (single ? static_cast<float>(back) == static_cast<float>(value) : back == value) {
      // Whole numbers below 10^17 keep their plain form (100, not 1e+02).
      const char* e = std::strchr(out, 'e');
      int exponent = e ? std::atoi(e + 1) : -1;
      if (exponent >= precision && exponent < 17) {
        std::snprintf(out, size, "%.*g", exponent + 1, value);
      }
      return;
    }
  }
}
}  // namespace

void* StreamBase::operator new(size_t size) noexcept { return MemAlloc(size); }
void StreamBase::operator delete(void* p) noexcept { MemFree(p); }

StreamBase::StreamBase(StatusCode* status, uint32_t flags) : flags_(flags | kOwnBuffer) {
  token_[0] = 0;
  if (*status != kStatusOk) {
    error_ = *status;
    return;
  }
  buffer_ = static_cast<char*>(MemAlloc(kBufferSize));
  if (!buffer_) {
    error_ = kStatusNoMemory;
    *status = kStatusNoMemory;
    return;
  }
  size_ = kBufferSize;
}

StreamBase::StreamBase(void* buffer, uint32_t size, uint32_t flags)
    : flags_(flags | kCallerBuffer), buffer_(static_cast<char*>(buffer)), size_(size) {
  token_[0] = 0;
}

StreamBase::~StreamBase() {
  if (flags_ & kOwnBuffer) MemFree(buffer_);
}

StatusCode StreamBase::Seek(uint32_t) { return kStatusBadMode; }

uint32_t StreamBase::Tell() { return position_; }

void StreamBase::Refill() {
  if (!buffer_) return;
  if (flags_ & kReadable) {
    uint32_t got = DeviceRead(buffer_, size_);
    size_ = got;
    if (got == 0) SetError(kStatusEndOfFile);
  } else if (flags_ & kWritable) {
    if (position_ > 0 && error_ == kStatusOk && DeviceWrite(buffer_, position_) != kStatusOk) {
      SetError(kStatusWriteFailed);
    }
  }
  position_ = 0;
}

uint32_t StreamBase::DeviceRead(void*, uint32_t) { return 0; }

StatusCode StreamBase::DeviceWrite(const void*, uint32_t) { return kStatusBadMode; }

bool StreamBase::CanWrite() const {
  return buffer_ && error_ == kStatusOk && (flags_ & kWritable) && (flags_ & (kText | kBinary));
}

bool StreamBase::CanRead() const {
  return buffer_ && error_ == kStatusOk && (flags_ & kReadable) && (flags_ & (kText | kBinary));
}

void StreamBase::PutChar(char c) {
  if (position_ >= size_) Refill();
  if (position_ < size_) buffer_[position_++] = c;
}

bool StreamBase::TakeChar(char* c) {
  if (!buffer_) return false;
  if (position_ >= size_) Refill();
  if (error_ != kStatusOk || position_ >= size_) return false;
  *c = buffer_[position_++];
  if (position_ == size_) Refill();
  return true;
}

char StreamBase::GetChar() {
  char c = 0;
  TakeChar(&c);
  return c;
}

char StreamBase::PeekChar() { return position_ < size_ ? buffer_[position_] : 0; }

void StreamBase::PutText(const char* text) {
  for (; *text && error_ == kStatusOk; ++text) PutChar(*text);
}

void StreamBase::PutBigEndian(uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0 && error_ == kStatusOk; --i) {
    PutChar(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

bool StreamBase::GetBigEndian(uint64_t* value, int bytes) {
  uint64_t result = 0;
  for (int i = 0; i < bytes; ++i) {
    char c;
    if (!TakeChar(&c)) return false;
    result = (result << 8) | static_cast<unsigned char>(c);
  }
  *value = result;
  return true;
}

StreamBase& StreamBase::operator<<(char value) {
  if (CanWrite()) PutChar(value);
  return *this;
}

StreamBase& StreamBase::operator<<(unsigned char value) { return *this << static_cast<char>(value); }

template <typename T>
void StreamBase::PutInteger(T value, const char* format) {
  if (!CanWrite()) return;
  if (flags_ & kBinary) {
    PutBigEndian(static_cast<typename std::make_unsigned<T>::type>(value), sizeof(T));
  } else {
    std::snprintf(token_, sizeof token_, format, value);
    PutText(token_);
  }
}

StreamBase& StreamBase::operator<<(short value) { PutInteger(value, "%d"); return *this; }
StreamBase& StreamBase::operator<<(unsigned short value) { PutInteger(value, "%u"); return *this; }
StreamBase& StreamBase::operator<<(int value) { PutInteger(value, "%d"); return *this; }
StreamBase& StreamBase::operator<<(unsigned value) { PutInteger(value, "%u"); return *this; }
StreamBase& StreamBase::operator<<(long value) { PutInteger(value, "%ld"); return *this; }
StreamBase& StreamBase::operator<<(unsigned long value) { PutInteger(value, "%lu"); return *this; }

StreamBase& StreamBase::operator<<(float value) {
  if (!CanWrite()) return *this;
  if (flags_ & kBinary) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutBigEndian(bits, 4);
  } else {
    FormatShortest(value, true, token_, sizeof token_);
    PutText(token_);
  }
  return *this;
}

StreamBase& StreamBase::operator<<(double value) {
  if (!CanWrite()) return *this;
  if (flags_ & kBinary) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutBigEndian(bits, 8);
  } else {
    FormatShortest(value, false, token_, sizeof token_);
    PutText(token_);
  }
  return *this;
}

StreamBase& StreamBase::operator<<(const char* text) {
  if (CanWrite() && text) PutText(text);
  return *this;
}

bool StreamBase::ReadToken(Token kind) {
  size_t n = 0;
  // Peeks the next byte; false at the end of input or on an error.
  auto peek = [&](char* c) {
    if (error_ != kStatusOk) return false;
    if (position_ >= size_) Refill();
    if (error_ != kStatusOk || position_ >= size_) return false;
    *c = buffer_[position_];
    return true;
  };
  auto take = [&](char c) {
    if (n >= kTokenLimit) {
      SetTokenError(kStatusNumberTooLong);
      return false;
    }
    char skipped;
    TakeChar(&skipped);
    token_[n++] = c;
    return true;
  };
  auto digits = [&] {
    char c;
    while (peek(&c) && IsDigit(c)) {
      if (!take(c)) return false;
    }
    return true;
  };
  char c;
  bool ok = true;
  if (kind != Token::kUnsigned && peek(&c) && c == '-') ok = take(c);
  if (ok) ok = digits();
  if (ok && kind == Token::kFloating && peek(&c) && c == '.') ok = take(c) && digits();
  if (ok && kind == Token::kFloating && n > 0 && peek(&c) && (c == 'e' || c == 'E')) {
    ok = take(c);
    if (ok && peek(&c) && (c == '-' || c == '+')) ok = take(c);
    if (ok) ok = digits();
  }
  token_[n] = 0;
  if (!ok) return false;
  // What the conversion takes is checked by the caller.
  return true;
}

template <typename T>
void StreamBase::ReadSigned(T& value) {
  lastComplete_ = false;
  if (!CanRead()) return;
  if (flags_ & kBinary) {
    uint64_t bits;
    if (GetBigEndian(&bits, sizeof(T))) {
      value = static_cast<T>(bits);
      lastComplete_ = true;
    }
    return;
  }
  if (!ReadToken(Token::kSigned)) return;
  char* end = nullptr;
  long number = std::strtol(token_, &end, 10);
  if (end == token_) {
    SetTokenError(kStatusBadNumber);
    return;
  }
  value = static_cast<T>(number);
  lastComplete_ = true;
}

template <typename T>
void StreamBase::ReadUnsigned(T& value) {
  lastComplete_ = false;
  if (!CanRead()) return;
  if (flags_ & kBinary) {
    uint64_t bits;
    if (GetBigEndian(&bits, sizeof(T))) {
      value = static_cast<T>(bits);
      lastComplete_ = true;
    }
    return;
  }
  if (!ReadToken(Token::kUnsigned)) return;
  char* end = nullptr;
  unsigned long number = std::strtoul(token_, &end, 10);
  if (end == token_) {
    SetTokenError(kStatusBadNumber);
    return;
  }
  value = static_cast<T>(number);
  lastComplete_ = true;
}

StreamBase& StreamBase::operator>>(char& value) {
  char c;
  lastComplete_ = CanRead() && TakeChar(&c);
  if (lastComplete_) value = c;
  return *this;
}

StreamBase& StreamBase::operator>>(unsigned char& value) {
  char c;
  lastComplete_ = CanRead() && TakeChar(&c);
  if (lastComplete_) value = static_cast<unsigned char>(c);
  return *this;
}

StreamBase& StreamBase::operator>>(short& value) { ReadSigned(value); return *this; }
StreamBase& StreamBase::operator>>(int& value) { ReadSigned(value); return *this; }
StreamBase& StreamBase::operator>>(long& value) { ReadSigned(value); return *this; }
StreamBase& StreamBase::operator>>(unsigned short& value) { ReadUnsigned(value); return *this; }
StreamBase& StreamBase::operator>>(unsigned& value) { ReadUnsigned(value); return *this; }
StreamBase& StreamBase::operator>>(unsigned long& value) { ReadUnsigned(value); return *this; }

bool StreamBase::ReadFloating(double* value) {
  if (!ReadToken(Token::kFloating)) return false;
  char* end = nullptr;
  double number = std::strtod(token_, &end);
  if (end == token_) {
    SetTokenError(kStatusBadNumber);
    return false;
  }
  *value = number;
  return true;
}

StreamBase& StreamBase::operator>>(float& value) {
  lastComplete_ = false;
  if (!CanRead()) return *this;
  if (flags_ & kBinary) {
    uint64_t bits;
    if (GetBigEndian(&bits, 4)) {
      uint32_t word = static_cast<uint32_t>(bits);
      std::memcpy(&value, &word, sizeof value);
      lastComplete_ = true;
    }
    return *this;
  }
  double number;
  if (ReadFloating(&number)) {
    value = static_cast<float>(number);
    lastComplete_ = true;
  }
  return *this;
}

StreamBase& StreamBase::operator>>(double& value) {
  lastComplete_ = false;
  if (!CanRead()) return *this;
  if (flags_ & kBinary) {
    uint64_t bits;
    if (GetBigEndian(&bits, 8)) {
      std::memcpy(&value, &bits, sizeof value);
      lastComplete_ = true;
    }
    return *this;
  }
  double number;
  if (ReadFloating(&number)) {
    value = number;
    lastComplete_ = true;
  }
  return *this;
}

void StreamBase::WriteBlock(const ByteBlock& block) {
  if (!buffer_ || error_ != kStatusOk || !(flags_ & kWritable)) return;
  if (!(flags_ & kBinary)) {
    SetError(kStatusBadMode);
    return;
  }
  if (block.count > size_) {
    if (position_ > 0) Refill();
    if (error_ != kStatusOk) return;
    if (DeviceWrite(block.bytes, block.count) != kStatusOk) SetError(kStatusWriteFailed);
    return;
  }
  if (size_ - position_ < block.count) Refill();
  if (error_ != kStatusOk) return;
  std::memcpy(buffer_ + position_, block.bytes, block.count);
  position_ += block.count;
}

void StreamBase::ReadBlock(ByteBlock& block) {
  uint32_t wanted = block.count;
  block.count = 0;
  if (!buffer_ || error_ != kStatusOk || !(flags_ & kReadable)) return;
  if (!(flags_ & kBinary)) {
    SetError(kStatusBadMode);
    return;
  }
  char* out = static_cast<char*>(block.bytes);
  uint32_t buffered = size_ > position_ ? size_ - position_ : 0;
  uint32_t n = buffered < wanted ? buffered : wanted;
  std::memcpy(out, buffer_ + position_, n);
  position_ += n;
  block.count = n;
  if (block.count < wanted) block.count += DeviceRead(out + block.count, wanted - block.count);
}

uint16_t StreamBase::ReadLine(char* buffer, uint16_t n) {
  uint16_t stored = 0;
  char c;
  while (TakeChar(&c)) {
    if (c == '\r' || c == '\n') break;
    if (n != 0 && stored < n - 1) buffer[stored++] = c;
  }
  if (n != 0) buffer[stored] = 0;
  return stored;
}

void StreamBase::SkipLine() { ReadLine(nullptr, 0); }

StreamBase& operator<<(StreamBase& stream, const FilePath& path) {
  TextString text;
  if (path.ToString(text) == kStatusOk) stream << text.Text();
  return stream;
}

StreamBase& operator>>(StreamBase& stream, FilePath& path) {
  char text[FilePath::kTextRoom + 1];
  stream.ReadLine(text, sizeof text);
  path.Parse(text);
  return stream;
}

// File input.

FileInputStream::FileInputStream(StatusCode* status, const char* path, uint32_t flags)
    : StreamBase(status, flags | kReadable), file_(status, path) {
  Open(status);
}

FileInputStream::FileInputStream(StatusCode* status, const FilePath& path, uint32_t flags)
    : StreamBase(status, flags | kReadable), file_(status, path) {
  Open(status);
}

void FileInputStream::Open(StatusCode* status) {
  if (*status == kStatusOk) {
    TextString full;
    *status = file_.FullName(full);
    if (*status == kStatusOk) {
      readOnly_ = IsFileReadOnly(full.Text());
      *status = file_.Open(StdioFile::kOpenRead, (flags_ & kBinary) != 0);
    }
  }
  if (*status != kStatusOk) {
    SetError(*status);
    return;
  }
  Refill();
}

FileInputStream::~FileInputStream() { file_.Close(); }

uint32_t FileInputStream::DeviceRead(void* buffer, uint32_t count) {
  uint32_t got = 0;
  StatusCode status = file_.Read(buffer, count, &got);
  if (status != kStatusOk && !(status == kStatusEndOfFile && got > 0)) SetError(status);
  return got;
}

StatusCode FileInputStream::DeviceWrite(const void*, uint32_t) { return kStatusBadMode; }

StatusCode FileInputStream::Seek(uint32_t position) {
  StatusCode status = file_.Seek(static_cast<int32_t>(position), 0);
  if (status != kStatusOk) return status;
  if (error_ == kStatusEndOfFile) error_ = kStatusOk;
  size_ = kBufferSize;
  Refill();
  return status;
}

uint32_t FileInputStream::Tell() {
  uint32_t unread = size_ > position_ ? size_ - position_ : 0;
  return static_cast<uint32_t>(file_.Tell()) - unread;
}

char FileInputStream::PeekChar() {
  if (position_ >= size_) Refill();
  if (error_ == kStatusEndOfFile || position_ >= size_) return static_cast<char>(0xFF);
  return buffer_[position_];
}

// File output.

FileOutputStream::FileOutputStream(StatusCode* status, const char* path, uint32_t flags,
                                   int32_t openType)
    : StreamBase(status, flags | kWritable), file_(status, path) {
  Open(status, openType);
}

FileOutputStream::FileOutputStream(StatusCode* status, const FilePath& path, uint32_t flags,
                                   int32_t openType)
    : StreamBase(status, flags | kWritable), file_(status, path) {
  Open(status, openType);
}

void FileOutputStream::Open(StatusCode* status, int32_t openType) {
  if (*status == kStatusOk) *status = file_.Open(openType, (flags_ & kBinary) != 0);
  if (*status != kStatusOk) {
    SetError(*status);
    return;
  }
  *status = Flush();
}

FileOutputStream::~FileOutputStream() {
  if (file_.IsOpen()) Close();
}

uint32_t FileOutputStream::DeviceRead(void*, uint32_t) {
  SetError(kStatusBadMode);
  return 0;
}

StatusCode FileOutputStream::DeviceWrite(const void* buffer, uint32_t count) {
  return file_.Write(buffer, count);
}

uint32_t FileOutputStream::Tell() {
  Refill();
  return static_cast<uint32_t>(file_.Tell());
}

StatusCode FileOutputStream::Seek(uint32_t position) {
  Refill();
  StatusCode status = file_.Seek(static_cast<int32_t>(position), 0);
  if (status != kStatusOk) return status;
  if (error_ == kStatusEndOfFile) error_ = kStatusOk;
  size_ = kBufferSize;
  position_ = 0;
  return status;
}

StatusCode FileOutputStream::Flush() {
  if (!buffer_) return error_;
  Refill();
  if (error_ == kStatusOk && file_.IsOpen() && file_.Flush() != kStatusOk) {
    SetError(kStatusWriteFailed);
  }
  return error_;
}

StatusCode FileOutputStream::Close() {
  if (!file_.IsOpen()) return error_;
  StatusCode status = Flush();
  StatusCode closed = file_.Close();
  return status != kStatusOk ? status : closed;
}
