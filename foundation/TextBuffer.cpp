/*
 * Keeps a zero-terminated text inside a character array whose size is fixed at construction.
 * Assignments empty the text and then append, so cutting to the room left is decided in
 * AppendBytes, while the Keep methods and TrimLeft share the single pass of Filter. Each edit must
 * leave length_ and the terminator in step, because searches and comparisons read up to the zero
 * while loops and appends rely on length_.
 */
#include "foundation/TextBuffer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const char g_empty[1] = {0};

// The character-class functions accept only unsigned char values or EOF, so a char that may be
// negative is converted first.
inline unsigned char U(char c) { return static_cast<unsigned char>(c); }
inline char Lower(char c) { return static_cast<char>(std::tolower(U(c))); }

// strcoll may return an int of any size. Narrowing it directly to int16_t could turn 65536 into 0,
// a false match.
int16_t Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// strcoll needs terminated strings, so each character becomes a one-character text. A zero
// character becomes an empty text.
int16_t CollateChars(char a, char b) {
  char x[2] = {a, 0};
  char y[2] = {b, 0};
  return Sign(std::strcoll(x, y));
}
}  // namespace

const char* const kEmptyText = g_empty;

// A capacity of 0 has no room even for the terminator, so it is treated as having no buffer.
TextBuffer::TextBuffer(char* buffer, uint16_t capacity)
    : text_(buffer), capacity_(buffer ? capacity : 0), length_(0) {
  if (text_ && capacity_ == 0) text_ = nullptr;
  if (text_) text_[0] = 0;
}

// The cast is unchecked: other must point to a TextBuffer or a class derived from it.
int16_t TextBuffer::Compare(const RootObject* other) const {
  return CompareText(static_cast<const TextBuffer*>(other)->Text());
}

const char* TextBuffer::Text() const { return text_ ? text_ : kEmptyText; }

// Without the self test, AssignText would clear the text before copying it.
StatusCode TextBuffer::AssignObject(const TextBuffer& other) {
  if (&other == this) return kStatusOk;
  return AssignText(other.Text());
}

// Clear overwrites the first character before the copy, so bytes must not point into this buffer.
StatusCode TextBuffer::AssignBytes(const char* bytes, size_t count) {
  Clear();
  return AppendBytes(bytes, count);
}

StatusCode TextBuffer::AssignText(const char* text) {
  Clear();
  return AppendText(text);
}

// The longest result, -2147483648, takes 11 characters and a terminator, well within work.
StatusCode TextBuffer::AssignLong(int32_t value) {
  char work[32];
  std::snprintf(work, sizeof work, "%ld", static_cast<long>(value));
  return AssignText(work);
}

StatusCode TextBuffer::AssignCounted(const unsigned char* counted) {
  if (!counted) return AssignText(nullptr);
  return AssignBytes(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

StatusCode TextBuffer::AppendText(const char* text) {
  if (!text) return kStatusOk;
  return AppendBytes(text, std::strlen(text));
}

StatusCode TextBuffer::AppendLong(int32_t value) {
  char work[32];
  std::snprintf(work, sizeof work, "%ld", static_cast<long>(value));
  return AppendText(work);
}

// Stopping at a zero byte keeps length_ equal to what strlen finds. With capacity 8 and length 5,
// room is 3: four characters are cut to two, leaving one byte for the terminator.
StatusCode TextBuffer::AppendBytes(const char* bytes, size_t count) {
  if (!bytes || count == 0) return kStatusOk;
  const void* zero = std::memchr(bytes, 0, count);
  if (zero) count = static_cast<size_t>(static_cast<const char*>(zero) - bytes);
  if (count == 0) return kStatusOk;
  // Checked after the empty cases, so appending nothing succeeds even without a buffer.
  if (!text_) return kStatusTextCut;
  StatusCode status = kStatusOk;
  size_t room = static_cast<size_t>(capacity_ - length_);
  if (count >= room) {
    status = kStatusTextCut;
    // The invariant length_ < capacity_ makes room at least 1, so this cannot wrap. A full buffer
    // gives 0.
    count = room - 1;
  }
  if (count > 0) {
    std::memcpy(text_ + length_, bytes, count);
    length_ = static_cast<uint16_t>(length_ + count);
    text_[length_] = 0;
  }
  return status;
}

StatusCode TextBuffer::InsertChar(char, uint16_t) { return kStatusOk; }

void TextBuffer::Clear() {
  if (text_) text_[0] = 0;
  length_ = 0;
}

char TextBuffer::CharAt(uint16_t position) const {
  return position < length_ ? text_[position] : 0;
}

uint16_t TextBuffer::CountChar(char ch) const {
  uint16_t n = 0;
  for (uint16_t i = 0; i < length_; ++i)
    if (text_[i] == ch) ++n;
  return n;
}

// A null or empty search text matches at the start.
const char* TextBuffer::FindText(const char* text) const {
  if (!text) text = kEmptyText;
  return std::strstr(Text(), text);
}

void TextBuffer::ToCounted(unsigned char* out) const { ToCountedMax(out, 255); }

// out needs max + 1 bytes, and no terminator is written.
void TextBuffer::ToCountedMax(unsigned char* out, uint8_t max) const {
  if (!out) return;
  uint8_t n = length_ < max ? static_cast<uint8_t>(length_) : max;
  out[0] = n;
  std::memcpy(out + 1, Text(), n);
}

int32_t TextBuffer::ToLong() const {
  if (!text_) return 0;
  return static_cast<int32_t>(std::strtol(text_, nullptr, 10));
}

// Needs a buffer, which callers check. The write position never passes the read position, so no
// unread character is overwritten: keeping digits of "a1b2" gives "12". The predicate also
// receives the original position, which TrimLeft uses.
template <typename Keep> void TextBuffer::Filter(Keep keep) {
  uint16_t to = 0;
  for (uint16_t from = 0; from < length_; ++from) {
    char c = text_[from];
    if (keep(c, from)) text_[to++] = c;
  }
  text_[to] = 0;
  length_ = to;
}

StatusCode TextBuffer::KeepDigits() {
  if (!text_) return kStatusOk;
  Filter([](char c, uint16_t) { return std::isdigit(U(c)) != 0; });
  return kStatusOk;
}

StatusCode TextBuffer::KeepLetters(bool keepSpaces) {
  if (!text_) return kStatusOk;
  Filter([keepSpaces](char c, uint16_t) {
    return std::isalpha(U(c)) || (keepSpaces && std::isspace(U(c)));
  });
  return kStatusOk;
}

StatusCode TextBuffer::KeepLettersDigits(bool keepSpaces) {
  if (!text_) return kStatusOk;
  Filter([keepSpaces](char c, uint16_t) {
    return std::isalnum(U(c)) || (keepSpaces && std::isspace(U(c)));
  });
  return kStatusOk;
}

StatusCode TextBuffer::TrimLeft() {
  if (!text_ || !std::isspace(U(text_[0]))) return kStatusOk;
  uint16_t skip = 0;
  while (skip < length_ && std::isspace(U(text_[skip]))) ++skip;
  // Selecting by position rather than by character keeps the spaces inside the text.
  Filter([skip](char, uint16_t pos) { return pos >= skip; });
  return kStatusOk;
}

StatusCode TextBuffer::TrimRight() {
  if (!text_) return kStatusOk;
  while (length_ > 0 && std::isspace(U(text_[length_ - 1]))) --length_;
  text_[length_] = 0;
  return kStatusOk;
}

// Removing 1..2 from "abcdef" moves 6 - 2 = 4 bytes, "def" and its terminator, and leaves length
// 4. When last reaches the final character or beyond, the text simply ends at first.
StatusCode TextBuffer::RemoveRange(uint16_t first, uint16_t last) {
  if (last < first) return kStatusBadIndex;
  if (!text_ || first >= length_) return kStatusOk;
  if (last < length_ - 1) {
    std::memmove(text_ + first, text_ + last + 1, static_cast<size_t>(length_ - last));
    length_ = static_cast<uint16_t>(length_ - (last - first + 1));
  } else {
    length_ = first;
  }
  text_[length_] = 0;
  return kStatusOk;
}

StatusCode TextBuffer::PadRight(uint16_t target, char fill) {
  if (!text_ || length_ >= target) return kStatusOk;
  if (target >= capacity_) return kStatusTextCut;
  std::memset(text_ + length_, fill, static_cast<size_t>(target - length_));
  length_ = target;
  text_[length_] = 0;
  return kStatusOk;
}

// The text moves before the fill overwrites its old place. Padding "42" to 5 with '0' shifts three
// bytes, terminator included, by 3 and gives "00042".
StatusCode TextBuffer::PadLeft(uint16_t target, char fill) {
  if (!text_ || length_ >= target) return kStatusOk;
  if (target >= capacity_) return kStatusTextCut;
  size_t d = static_cast<size_t>(target - length_);
  std::memmove(text_ + d, text_, static_cast<size_t>(length_) + 1);
  std::memset(text_, fill, d);
  length_ = target;
  return kStatusOk;
}

StatusCode TextBuffer::ToUpper() {
  for (uint16_t i = 0; text_ && i < length_; ++i)
    text_[i] = static_cast<char>(std::toupper(U(text_[i])));
  return kStatusOk;
}

StatusCode TextBuffer::ToLower() {
  for (uint16_t i = 0; text_ && i < length_; ++i) text_[i] = Lower(text_[i]);
  return kStatusOk;
}

// Each search resumes behind the previous match in the source, so replacements are not scanned
// again: "aaa" with "aa" replaced by "b" gives "ba". A null replacement deletes the matches. An
// empty pattern is treated as no match, since it would match without advancing.
StatusCode TextBuffer::Replace(const char* pattern, const char* replacement,
                               TextBuffer& out) const {
  const char* hit = (text_ && pattern && *pattern) ? std::strstr(text_, pattern) : nullptr;
  if (!hit) return out.AssignObject(*this);
  size_t patternLength = std::strlen(pattern);
  const char* rest = text_;
  StatusCode status = out.AssignBytes(rest, static_cast<size_t>(hit - rest));
  while (status == kStatusOk) {
    status = out.AppendText(replacement);
    if (status != kStatusOk) break;
    rest = hit + patternLength;
    hit = std::strstr(rest, pattern);
    if (!hit) {
      status = out.AppendText(rest);
      break;
    }
    status = out.AppendBytes(rest, static_cast<size_t>(hit - rest));
  }
  return status;
}

bool TextBuffer::Equals(const char* text) const {
  return std::strcmp(Text(), text ? text : kEmptyText) == 0;
}

// If text is shorter, its zero differs from the current character and the loop returns before
// reading past it. The final test catches a longer text.
bool TextBuffer::EqualsNoCase(const char* text) const {
  if (!text_) return !text || !*text;
  if (!text) return length_ == 0;
  const char* a = text_;
  for (; *a; ++a, ++text)
    if (Lower(*a) != Lower(*text)) return false;
  return *text == 0;
}

int16_t TextBuffer::CompareText(const char* text) const {
  return Sign(std::strcoll(Text(), text ? text : kEmptyText));
}

// The first pair that collates differently decides. Where one text ends first, its zero collates
// as an empty text, so "ab" comes before "abc".
int16_t TextBuffer::CompareNoCase(const char* text) const {
  if (!text) text = kEmptyText;
  if (!text_) return *text ? -1 : 0;
  const char* a = text_;
  for (;; ++a, ++text) {
    if (!*a && !*text) return 0;
    int16_t order = CollateChars(Lower(*a), Lower(*text));
    if (order != 0) return order;
  }
}
