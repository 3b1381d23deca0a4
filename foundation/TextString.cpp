/*
 * Gives the text operations a heap block that grows and can be shared by several strings. A block
 * starts with a two-byte owner count, followed by the characters; Assign shares it by raising the
 * count, and Release lowers the count and frees the block at zero. Editing methods ask for a
 * private block with enough room before they write, so the other owners keep their text. WriteTo
 * and ReadFrom carry a text through a stream as a character count followed by the characters.
 */
#include "foundation/TextString.h"

#include <cstring>

#include "foundation/Memory.h"
#include "foundation/NameKey.h"
#include "foundation/StreamBase.h"

namespace {
// The count is a plain integer changed without locking, so strings that share a block must not be
// copied or released concurrently.
inline uint16_t& Count(unsigned char* block) { return *reinterpret_cast<uint16_t*>(block); }
}  // namespace

// The base starts empty instead of being copied, because copying its text pointer would use the
// block without counting this owner.
TextString::TextString(const TextString& other) : TextBuffer() { Assign(other); }

// A status that already holds a failure is left alone and the string stays empty, so one status
// can serve a row of constructions.
TextString::TextString(StatusCode* status, const char* text) {
  if (*status == kStatusOk) *status = AssignText(text);
}

TextString::TextString(StatusCode* status, int32_t number) {
  if (*status == kStatusOk) *status = AssignLong(number);
}

TextString::TextString(StatusCode* status, const NameKey& key) {
  if (*status == kStatusOk) *status = AssignNameKey(key);
}

TextString::~TextString() { Release(); }

// The fields are reset even when other owners remain, since this string may no longer touch the
// block.
void TextString::Release() {
  if (block_ && --Count(block_) == 0) MemFree(block_);
  block_ = nullptr;
  text_ = nullptr;
  capacity_ = 0;
  length_ = 0;
}

// Gives up the block instead of writing a zero into it, which other owners would see.
void TextString::Clear() { Release(); }

uint16_t TextString::ShareCount() const { return block_ ? Count(block_) : 0; }

// Equal block pointers cover self-assignment, strings already sharing, and two strings without a
// block. Otherwise only the count and this string's fields change; no characters are copied.
void TextString::Assign(const TextString& other) {
  if (block_ == other.block_) return;
  if (!other.block_) {
    Release();
    return;
  }
  ++Count(other.block_);
  unsigned char* block = other.block_;
  char* text = other.text_;
  uint16_t capacity = other.capacity_;
  uint16_t length = other.length_;
  Release();
  block_ = block;
  text_ = text;
  capacity_ = capacity;
  length_ = length;
}

// A new block is taken when the current one is shared or too small; a sole owner with enough
// capacity reuses its own. With keep the old characters are carried over, otherwise the text
// becomes empty. A failed allocation returns before anything changes, so the old text survives.
StatusCode TextString::Reallocate(size_t n, bool keep) {
  if (n > kMaxLength) n = kMaxLength;
  uint16_t c = CapacityFor(n);
  if ((block_ && Count(block_) > 1) || capacity_ < c) {
    // The two extra bytes hold the owner count; c already includes the terminator.
    unsigned char* fresh = static_cast<unsigned char*>(MemAlloc(static_cast<size_t>(c) + 2));
    if (!fresh) return kStatusNoMemory;
    Count(fresh) = 1;
    char* chars = reinterpret_cast<char*>(fresh + 2);
    chars[0] = 0;
    uint16_t length = 0;
    if (keep && block_) {
      length = length_ < c ? length_ : static_cast<uint16_t>(c - 1);
      std::memcpy(chars, text_, length);
      chars[length] = 0;
    }
    // Must follow the copy, because it may free the block that text_ points into.
    Release();
    block_ = fresh;
    text_ = chars;
    capacity_ = c;
    length_ = length;
  } else if (!keep) {
    length_ = 0;
    text_[0] = 0;
  }
  return kStatusOk;
}

// Limits growth to what still fits below kMaxLength, so the sum with length_ stays in range.
size_t TextString::Room(size_t extra) const {
  size_t limit = static_cast<size_t>(kMaxLength - length_);
  return extra < limit ? extra : limit;
}

StatusCode TextString::Unique() { return MakeUnique(0); }

// Tells whether a source pointer lies in this string's own block, which a change of block could
// free while it is still being read.
bool TextString::Holds(const char* p) const {
  return block_ && p >= text_ && p < text_ + capacity_;
}

StatusCode TextString::AssignObject(const TextBuffer& other) {
  if (&other == this) return kStatusOk;
  return AssignText(other.Text());
}

StatusCode TextString::AssignText(const char* text) {
  return AssignBytes(text ? text : kEmptyText, text ? std::strlen(text) : 0);
}

// The count is shortened at the first zero byte before the length limit is tested, so only real
// characters can cause a cut.
StatusCode TextString::AssignBytes(const char* bytes, size_t count) {
  if (!bytes) count = 0;
  const void* zero = count ? std::memchr(bytes, 0, count) : nullptr;
  if (zero) count = static_cast<size_t>(static_cast<const char*>(zero) - bytes);
  StatusCode cut = kStatusOk;
  if (count > kMaxLength) {
    count = kMaxLength;
    cut = kStatusTextCut;
  }
  // A source inside this string's own block must outlive the new buffer.
  TextString keepAlive;
  // The second owner keeps the count above zero when this string lets go of the block, so bytes
  // stays readable for the copy below.
  if (Holds(bytes)) keepAlive.Assign(*this);
  StatusCode status = Reserve(count);
  if (status != kStatusOk) return status;
  if (count) std::memcpy(text_, bytes, count);
  text_[count] = 0;
  length_ = static_cast<uint16_t>(count);
  return cut;
}

StatusCode TextString::AssignNameKey(const NameKey& key) {
  char text[NameKey::kSize + 1];
  key.ToText(text);
  return AssignText(text);
}

// Unshares first, then edits with the base method. The qualified call bypasses virtual dispatch,
// which would otherwise lead back to the same override.
#define TD_EDIT_IN_PLACE(call)                        \
  StatusCode status = Unique();                       \
  if (status != kStatusOk) return status;             \
  return TextBuffer::call

StatusCode TextString::KeepDigits() { TD_EDIT_IN_PLACE(KeepDigits()); }
StatusCode TextString::KeepLetters(bool s) { TD_EDIT_IN_PLACE(KeepLetters(s)); }
StatusCode TextString::KeepLettersDigits(bool s) { TD_EDIT_IN_PLACE(KeepLettersDigits(s)); }
StatusCode TextString::TrimLeft() { TD_EDIT_IN_PLACE(TrimLeft()); }
StatusCode TextString::TrimRight() { TD_EDIT_IN_PLACE(TrimRight()); }
StatusCode TextString::RemoveRange(uint16_t f, uint16_t l) { TD_EDIT_IN_PLACE(RemoveRange(f, l)); }
StatusCode TextString::ToUpper() { TD_EDIT_IN_PLACE(ToUpper()); }
StatusCode TextString::ToLower() { TD_EDIT_IN_PLACE(ToLower()); }
#undef TD_EDIT_IN_PLACE

// Growing from 3 to 8 characters asks for room for 5 more; the base method then finds the target
// within capacity and fills. A text already long enough returns before a shared block is copied.
StatusCode TextString::PadRight(uint16_t target, char fill) {
  if (length_ >= target) return kStatusOk;
  if (target > kMaxLength) return kStatusTextCut;
  StatusCode status = MakeUnique(static_cast<size_t>(target - length_));
  if (status != kStatusOk) return status;
  return TextBuffer::PadRight(target, fill);
}

StatusCode TextString::PadLeft(uint16_t target, char fill) {
  if (length_ >= target) return kStatusOk;
  if (target > kMaxLength) return kStatusTextCut;
  StatusCode status = MakeUnique(static_cast<size_t>(target - length_));
  if (status != kStatusOk) return status;
  return TextBuffer::PadLeft(target, fill);
}

// Appends as much as fits and reports a cut if that is less than the whole piece. A full string
// returns early without taking a new block.
StatusCode TextString::AppendBytes(const char* bytes, size_t count) {
  if (!bytes || count == 0) return kStatusOk;
  const void* zero = std::memchr(bytes, 0, count);
  if (zero) count = static_cast<size_t>(static_cast<const char*>(zero) - bytes);
  if (count == 0) return kStatusOk;
  size_t room = Room(count);
  StatusCode cut = room < count ? kStatusTextCut : kStatusOk;
  if (room == 0) return cut;
  // A piece inside this string's own block must outlive the new buffer.
  TextString keepAlive;
  if (Holds(bytes)) keepAlive.Assign(*this);
  StatusCode status = MakeUnique(room);
  if (status != kStatusOk) return status;
  std::memcpy(text_ + length_, bytes, room);
  length_ = static_cast<uint16_t>(length_ + room);
  text_[length_] = 0;
  return cut;
}

// Inserting 'c' at 2 in "abd" moves two bytes, 'd' and the terminator, up by one. A position past
// the end or a zero character leaves the text unchanged and returns 0.
StatusCode TextString::InsertChar(char ch, uint16_t position) {
  if (length_ >= kMaxLength) return position <= length_ ? kStatusTextCut : kStatusOk;
  StatusCode status = MakeUnique(1);
  if (status != kStatusOk) return status;
  if (position > length_ || ch == 0) return kStatusOk;
  std::memmove(text_ + position + 1, text_ + position, static_cast<size_t>(length_ - position) + 1);
  text_[position] = ch;
  ++length_;
  return kStatusOk;
}

// A count of 0xFFFF means the whole text. Other counts are read as signed, so 0 and 0x8000 to
// 0xFFFE insert nothing, and a count beyond the text is reduced to its length.
StatusCode TextString::InsertText(const char* text, uint16_t position, uint16_t count) {
  if (!text) text = kEmptyText;
  size_t n = count == 0xFFFF ? std::strlen(text) : static_cast<size_t>(count);
  if (count != 0xFFFF && static_cast<int16_t>(count) <= 0) return kStatusOk;
  size_t available = std::strlen(text);
  if (n > available) n = available;
  if (n == 0 || position > length_) return kStatusOk;
  size_t room = Room(n);
  StatusCode cut = room < n ? kStatusTextCut : kStatusOk;
  if (room == 0) return cut;
  TextString keepAlive;
  if (Holds(text)) keepAlive.Assign(*this);
  StatusCode status = MakeUnique(room);
  if (status != kStatusOk) return status;
  // The extra byte moves the terminator with the tail, so none has to be written afterwards.
  std::memmove(text_ + position + room, text_ + position, static_cast<size_t>(length_ - position) + 1);
  std::memcpy(text_ + position, text, room);
  length_ = static_cast<uint16_t>(length_ + room);
  return cut;
}

StatusCode TextString::InsertString(const TextBuffer& other, uint16_t position) {
  return InsertText(other.Text(), position, other.Length());
}

// A zero character is ignored because it would end the text before length_.
StatusCode TextString::SetCharAt(char ch, uint16_t position) {
  StatusCode status = Unique();
  if (status != kStatusOk) return status;
  if (position < length_ && ch != 0) text_[position] = ch;
  return kStatusOk;
}

// Returns 0xFFFF when nothing is found, including when start is at or past the end.
uint16_t TextString::FindChar(char ch, uint16_t start) const {
  if (!block_) return 0xFFFF;
  for (uint16_t i = start; i < length_; ++i)
    if (text_[i] == ch) return i;
  return 0xFFFF;
}

StatusCode TextString::WriteTo(StreamBase& out) const {
  out << static_cast<uint32_t>(std::strlen(Text()));
  StatusCode st = out.GetError();
  if (st) return st;
  out << Text();
  return out.GetError();
}

// The old text is dropped before the count is read, so a later failure leaves an empty or partial
// text. A count above kMaxLength is refused before any characters are read.
StatusCode TextString::ReadFrom(StreamBase& in) {
  StatusCode st = in.GetError();
  if (st) return st;
  if ((st = AssignBytes("", 0))) return st;
  uint32_t n = 0;
  in >> n;
  if (!in.LastReadComplete()) return in.GetError() ? in.GetError() : StatusCode{kStatusTextShort};
  if (n > kMaxLength) return kStatusTextCut;
  char block[255];
  while (n > 0) {
    // A count of 600 is read as blocks of 255, 255 and 90.
    uint32_t want = n < sizeof block ? n : static_cast<uint32_t>(sizeof block);
    ByteBlock b{want, block};
    in.ReadBlock(b);
    if (b.count > 0 && (st = AppendBytes(block, b.count))) return st;
    n -= b.count;
    st = in.GetError();
    // End of file alone is no failure here, since the last block may be complete; the test below
    // catches a short one.
    if (st && st != kStatusEndOfFile) return st;
    if (b.count < want) return kStatusTextShort;
  }
  return kStatusOk;
}
