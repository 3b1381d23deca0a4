/*
 * Reads a tagged message in one pass: ReadHeaderBlock hands the NAME:VALUE lines to a sink, and
 * ReadBody turns the tags into calls on elements. A stack of frames mirrors the open tags. A start
 * tag goes to the innermost element's OnChildStart, which may call Attach to push its new child; a
 * tag nobody took gets a skip frame without an element, so that its content is passed over. Faults
 * in the body's tags are logged and make ReadBody's result nonzero.
 */
#include "finmsg/core/TagReader.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/FmMemory.h"

namespace {
// Character classes, one table look-up a character.
enum : uint8_t { kSpace = 1, kName = 2, kValueStop = 4, kTagOpen = 8 };

// Each class is a bit, so one look-up can test for several at once: a leaf's value is scanned for
// kTagOpen | kValueStop. kValueStop marks the two bytes that keep a value from being copied as it
// stands, "&" and zero.
struct CharClasses {
  uint8_t of[256] = {};
  constexpr CharClasses() {
    for (int c : {' ', '\t', '\r', '\n', '\f', '\v'}) of[c] |= kSpace;
    for (int c = 'A'; c <= 'Z'; ++c) of[c] |= kName;
    for (int c = 'a'; c <= 'z'; ++c) of[c] |= kName;
    for (int c = '0'; c <= '9'; ++c) of[c] |= kName;
    for (int c : {'.', '_', '-'}) of[c] |= kName;
    of[0] |= kValueStop;
    of[int('&')] |= kValueStop;
    of[int('<')] |= kTagOpen;
  }
};
constexpr CharClasses kClasses;

bool Is(char c, uint8_t kind) { return (kClasses.of[static_cast<unsigned char>(c)] & kind) != 0; }
bool IsSpace(char c) { return Is(c, kSpace); }

// The first character in [p, end) of a class in `kinds` (or, with `in`
// false, of none of them), or end; four characters a step.
template <bool in>
const char* FirstOf(const char* p, const char* end, uint8_t kinds) {
  for (; end - p >= 4; p += 4) {
    if (Is(p[0], kinds) == in) return p;
    if (Is(p[1], kinds) == in) return p + 1;
    if (Is(p[2], kinds) == in) return p + 2;
    if (Is(p[3], kinds) == in) return p + 3;
  }
  while (p < end && Is(*p, kinds) != in) ++p;
  return p;
}

const char* Find(const char* p, const char* end, char c) {
  const void* hit = p < end ? std::memchr(p, c, size_t(end - p)) : nullptr;
  return hit ? static_cast<const char*>(hit) : end;
}

// As Find, for what is usually a few bytes away.
const char* FindShort(const char* p, const char* end, char c) {
  const char* stop = end - p > 32 ? p + 32 : end;
  for (; p < stop; ++p)
    if (*p == c) return p;
  return Find(p, end, c);
}

// The first occurrence of "</name>" in [p, end), or end.
const char* FindEndTag(const char* p, const char* end, const char* name, uint32_t length) {
  // The rest must hold "</", the name and ">" before any of it is compared, so a name of 4 needs 7
  // bytes. The match is exact, case included.
  for (const char* q = Find(p, end, '<'); q < end; q = Find(q + 1, end, '<')) {
    if (end - q >= 3 + ptrdiff_t(length) && q[1] == '/' && std::memcmp(q + 2, name, length) == 0 &&
        q[2 + length] == '>')
      return q;
  }
  return end;
}
}  // namespace

TagReader::TagReader() : dictionary_(TagDictionary::Instance()) {}

TagReader::~TagReader() {
  while (depth_ > 0) Pop();
}

// A null end means that at is a terminated string. At most 64 bytes are logged, and each call sets
// problems_, which makes ReadBody return nonzero.
void TagReader::Problem(const char* at, const char* end, uint32_t id) {
  problems_ = true;
  char text[65];
  size_t n = !at ? 0 : end ? (end > at ? size_t(end - at) : 0) : std::strlen(at);
  if (n > 64) n = 64;
  if (n) std::memcpy(text, at, n);
  text[n] = 0;
  DiagnosticLog::Instance().Add(kDiagMarkup, text, "", id, Current());
}

Element* TagReader::Current() const {
  for (uint16_t i = depth_; i > 0; --i)
    if (frames_[i - 1].element) return frames_[i - 1].element;
  return nullptr;
}

// Elements call this through their handler from within OnChildStart. HandleStart compares
// attaches_ to learn whether the child was taken, so a refusal must leave the counter alone; a
// skip frame then follows.
uint16_t TagReader::Attach(Element* element) {
  if (!element) return 0;
  if (depth_ >= kMaxDepth) {
    Problem("nesting too deep", nullptr, element->Kind());
    return 0;
  }
  Frame& f = frames_[depth_++];
  f.element = element;
  f.id = element->Kind();
  f.name.SetEmpty();
  element->SetParseHandler(this);
  ++attaches_;
  return 1;
}

void TagReader::CloseCurrent() {
  if (depth_ > 0 && frames_[depth_ - 1].element) Pop();
}

void TagReader::Pop() {
  // The caller makes sure that depth_ is not 0. The element is only detached from the reader here,
  // not deleted.
  Frame& f = frames_[--depth_];
  if (f.element) f.element->SetParseHandler(nullptr);
  f.element = nullptr;
}

// Keeps the tag's own name, because unknown tags all share id 371 and HandleEnd could not tell
// them apart by id.
void TagReader::PushSkip(uint32_t id, const char* name, uint32_t nameLength) {
  if (depth_ > kMaxDepth) {
    ++overflow_;
    return;
  }
  Frame& f = frames_[depth_++];
  f.element = nullptr;
  f.id = id;
  f.name.SetEmpty();
  char* buffer = f.name.GetBuffer(nameLength + 1);
  if (buffer) {
    std::memcpy(buffer, name, nameLength);
    buffer[nameLength] = 0;
    f.name.ReleaseBuffer();
  }
}

inline void TagReader::CopyPlain(char* out, const char* p, const char* stop, bool trimLeading) {
  const char* last = stop;
  while (last > p && IsSpace(last[-1])) --last;
  const char* first = p;
  while (trimLeading && first < last && IsSpace(*first)) ++first;
  const uint32_t length = uint32_t(last - first);
  std::memcpy(out, first, length);
  out[length] = 0;
  value_.ReleaseBuffer(length);
}

// False only when the value is too long or gets no memory, and value_ is then set to an empty
// text; a broken entity is logged but still gives true. With plain set the caller vouches that no
// "&" or zero byte is inside. Decoded text is never longer than its source, so n + 1 bytes
// suffice.
bool TagReader::Decode(const char* p, uint32_t n, bool trimLeading, bool plain) {
  char* out = n <= TagString::kMaxLength ? value_.GetBuffer(n + 1) : nullptr;
  if (!out) {
    value_.Set("");
    return false;
  }
  // Most values hold neither an "&" nor a zero byte: they are copied as
  // they stand, without their white space.
  const char* const stop = p + n;
  const char* scan = plain ? stop : p;
  while (scan < stop && !Is(*scan, kValueStop)) ++scan;
  if (scan == stop) {
    CopyPlain(out, p, stop, trimLeading);
    return true;
  }
  uint32_t w = uint32_t(scan - p);
  std::memcpy(out, p, w);
  uint32_t i = w;
  // A value ends at a zero byte.
  uint32_t limit = n;
  bool bad = false;
  if (i < n) {
    if (const void* zero = std::memchr(p + i, 0, n - i)) limit = uint32_t(static_cast<const char*>(zero) - p);
  }
  while (i < limit) {
    // The characters up to the next "&" are copied as they stand.
    const char* amp = static_cast<const char*>(std::memchr(p + i, '&', limit - i));
    const uint32_t run = amp ? uint32_t(amp - (p + i)) : limit - i;
    std::memcpy(out + w, p + i, run);
    w += run;
    i += run;
    if (!amp) break;
    // The ";" is looked for within 8 bytes from the "&", enough for "&quot;" and "&#255;", so a
    // stray "&" does not pair with a distant one. In "&amp;" it stands at offset 4: len is 3, and
    // i moves on by len + 2 = 5.
    const char* semi = static_cast<const char*>(std::memchr(p + i, ';', limit - i < 8 ? limit - i : 8));
    uint32_t len = semi ? uint32_t(semi - (p + i) - 1) : 0;
    const char* name = p + i + 1;
    int decoded = -1;
    if (len == 2 && std::memcmp(name, "lt", 2) == 0) decoded = '<';
    else if (len == 2 && std::memcmp(name, "gt", 2) == 0) decoded = '>';
    else if (len == 3 && std::memcmp(name, "amp", 3) == 0) decoded = '&';
    else if (len == 4 && std::memcmp(name, "quot", 4) == 0) decoded = '"';
    else if (len >= 2 && name[0] == '#') {
      // len is at most 6 here, so at most 5 digits follow the "#" and v cannot overflow. "&#160;"
      // gives the byte 160; 0 and values over 255 are refused.
      int v = 0;
      uint32_t k = 1;
      for (; k < len && name[k] >= '0' && name[k] <= '9'; ++k) v = v * 10 + (name[k] - '0');
      if (k == len && v >= 1 && v <= 255) decoded = v;
    }
    if (decoded < 0) {
      // The "&" is kept as text and the scan goes on right behind it, so "A&B" stays "A&B".
      bad = true;
      out[w++] = '&';
      ++i;
    } else {
      out[w++] = char(decoded);
      i += len + 2;
    }
  }
  if (limit < n) Problem("zero byte in a value", nullptr, 371);
  while (w > 0 && IsSpace(out[w - 1])) --w;
  // Trimming comes after decoding, so white space written as an entity goes too: "&#32;A&#32;"
  // ends as "A" when trimLeading is set.
  uint32_t start = 0;
  while (trimLeading && start < w && IsSpace(out[start])) ++start;
  if (start) std::memmove(out, out + start, w - start);
  out[w - start] = 0;
  value_.ReleaseBuffer();
  if (bad) {
    TagString raw;
    char* r = raw.GetBuffer(n + 1);
    if (r) {
      std::memcpy(r, p, n);
      r[n] = 0;
      raw.ReleaseBuffer();
    }
    DiagnosticLog::Instance().Add(kDiagBadValue, raw.Text(), "", 371, nullptr);
  }
  return true;
}

// Returns the number of bytes used, so the body begins there: at the first "<" that starts a line,
// or behind the blank line that ends the block. dropped is only ever set to true, so the caller
// must clear it first. Without a sink the NAME:VALUE lines are passed over.
uint32_t TagReader::ReadHeaderBlock(const char* data, uint32_t size, HeaderSink* sink, bool* dropped) {
  const char* p = data;
  const char* end = data + size;
  while (p < end && IsSpace(*p)) ++p;
  while (p < end && *p != '<') {
    while (p < end && *p != '\n' && IsSpace(*p)) ++p;
    if (p < end && *p == '<') break;
    const char* eol = Find(p, end, '\n');
    const char* lineEnd = eol;
    while (lineEnd > p && IsSpace(lineEnd[-1])) --lineEnd;
    const char* next = eol < end ? eol + 1 : end;
    if (lineEnd == p) {  // the blank line ends the block
      p = next;
      break;
    }
    // Only the first colon divides the line: "A:B:C" gives the name "A" and the value "B:C". A
    // line without one is logged and skipped.
    const char* colon = Find(p, lineEnd, ':');
    if (colon == lineEnd) {
      TagString text;
      size_t n = size_t(lineEnd - p) > 64 ? 64 : size_t(lineEnd - p);
      char* t = text.GetBuffer(uint32_t(n) + 1);
      if (t) {
        std::memcpy(t, p, n);
        t[n] = 0;
        text.ReleaseBuffer();
      }
      DiagnosticLog::Instance().Add(kDiagMarkup, text.Text(), "", 371, nullptr);
    } else if (sink) {
      TagString name, value;
      uint32_t nameLength = uint32_t(colon - p), valueLength = uint32_t(lineEnd - colon - 1);
      // Texts end at a zero byte (logged); the value without its trailing
      // white space.
      bool zero = false;
      if (const void* z = std::memchr(p, 0, nameLength)) {
        nameLength = uint32_t(static_cast<const char*>(z) - p);
        zero = true;
      }
      if (const void* z = std::memchr(colon + 1, 0, valueLength)) {
        valueLength = uint32_t(static_cast<const char*>(z) - (colon + 1));
        zero = true;
      }
      if (zero) DiagnosticLog::Instance().Add(kDiagMarkup, "zero byte in a header line", "", 371, nullptr);
      while (valueLength > 0 && IsSpace(colon[valueLength])) --valueLength;
      // Leading white space is taken off the name alone; "A: B" gives the value " B".
      const char* nameStart = p;
      while (nameLength > 0 && IsSpace(*nameStart)) ++nameStart, --nameLength;
      while (nameLength > 0 && IsSpace(nameStart[nameLength - 1])) --nameLength;
      char* n = name.GetBuffer(nameLength + 1);
      char* v = value.GetBuffer(valueLength + 1);
      if (n && v) {
        std::memcpy(n, nameStart, nameLength);
        n[nameLength] = 0;
        std::memcpy(v, colon + 1, valueLength);
        v[valueLength] = 0;
        name.ReleaseBuffer();
        value.ReleaseBuffer();
        sink->OnHeader(name, value);
      } else {
        char what[64];
        std::snprintf(what, sizeof what, "header line of %lu bytes dropped",
                      static_cast<unsigned long>(lineEnd - p));
        DiagnosticLog::Instance().Add(kDiagMarkup, what, "", 371, nullptr);
        if (dropped) *dropped = true;
      }
    }
    p = next;
  }
  return uint32_t(p - data);
}

// Returns 0 for a read without problems, 1 after a problem, and kReadValueDropped when a leaf was
// lost, which takes precedence. Null data or a null top also gives 0, with nothing read. Frames
// and flags left by an earlier read are cleared first.
int32_t TagReader::ReadBody(const char* data, uint32_t size, Element* top) {
  problems_ = false;
  dropped_ = false;
  overflow_ = 0;
  while (depth_ > 0) Pop();
  if (!top || !data) return 0;
  // The elements and texts of a read mostly live and go together.
  FmArenaScope arena;
  Attach(top);
  const char* p = data;
  const char* end = data + size;
  while (p < end) {
    while (p < end && IsSpace(*p)) ++p;
    if (p >= end) break;
    if (*p != '<') {
      const char* next = Find(p, end, '<');
      Problem(p, next, 371);
      p = next;
      continue;
    }
    bool isEnd = p + 1 < end && p[1] == '/';
    // Messages repeat their tag sequences: when the start tag that followed
    // the previous one last time stands here whole (its name, then ">"), it
    // is taken without scanning its name.
    if (!isEnd && depth_ > 0) {
      // The slot comes from the low 8 bits of the last start id, so ids 371 and 627 share slot
      // 115; guess.after holds the full id and tells them apart. The length test must come before
      // name[guess.length] is read, to keep the look ahead within the data.
      const Successor& guess = successors_[lastStart_ & 255];
      const char* name = p + 1;
      if (guess.pair && guess.after == lastStart_ && end - name > ptrdiff_t(guess.length) &&
          name[guess.length] == '>' && SameTagBytes(guess.pair->name, name, guess.length)) {
        lastStart_ = guess.pair->id;
        p = name + guess.length + 1;
        HandleStart(guess.pair, name, guess.length, p, end);
        continue;
      }
    }
    // The name first: a ">" right behind it is the tag's end ('>' is no name
    // character), otherwise the first ">" is searched for.
    const char* name = p + (isEnd ? 2 : 1);
    const char* nameEnd = FirstOf<false>(name, end, kName);
    const char* close = nameEnd < end && *nameEnd == '>' ? nameEnd : Find(p + 1, end, '>');
    if (close == end) {
      Problem(p, end, 371);
      break;
    }
    // A name must be followed by ">" or white space: "<A B>" is read as A, while "<A/>" and "<>"
    // are logged and skipped.
    if (nameEnd == name || (nameEnd != close && !IsSpace(*nameEnd))) {
      Problem(p, close + 1, 371);
      p = close + 1;
      continue;
    }
    p = close + 1;
    if (depth_ == 0) {
      Problem(name - (isEnd ? 2 : 1), p, 371);
      continue;
    }
    if (isEnd)
      HandleEnd(name, uint32_t(nameEnd - name));
    else
      HandleStart(FindStartTag(name, uint32_t(nameEnd - name)), name, uint32_t(nameEnd - name), p, end);
  }
  // Tags still open inside the top element are problems, but a missing end tag of the top itself,
  // popped after this loop, is not.
  while (depth_ > 1) {
    Frame& f = frames_[depth_ - 1];
    Problem(f.element ? dictionary_.NameOf(f.id) : f.name.Text(),
            nullptr, f.id);
    Pop();
  }
  if (depth_ == 1) Pop();
  overflow_ = 0;
  return dropped_ ? kReadValueDropped : problems_ ? 1 : 0;
}

const TagPair* TagReader::FindStartTag(const char* name, uint32_t nameLength) {
  // The entry is a guess whose name is compared each time, so one left from an earlier read can at
  // worst miss. An unknown tag sets lastStart_ to 371, and the known tag behind it is then learned
  // under that id.
  Successor& guess = successors_[lastStart_ & 255];
  if (guess.pair && guess.after == lastStart_ && guess.length == nameLength &&
      SameTagBytes(guess.pair->name, name, nameLength)) {
    lastStart_ = guess.pair->id;
    return guess.pair;
  }
  const TagPair* pair = dictionary_.FindName(name, nameLength);
  if (pair && pair->name) guess = Successor{lastStart_, pair, nameLength};
  lastStart_ = pair ? pair->id : 371;
  return pair;
}

// p comes in right behind the start tag's ">" and leaves where the next tag is to be read. The
// caller must have a frame open, because the innermost one decides who gets the tag.
void TagReader::HandleStart(const TagPair* pair, const char* name, uint32_t nameLength, const char*& p,
                            const char* end) {
  uint32_t id = pair ? pair->id : 371;
  uint8_t content = pair ? pair->content : uint8_t(kContentUnknown);
  // The tag text, terminated: the dictionary's own for a known tag (it matched
  // byte for byte), else on the stack, in a string only when it is long.
  char shortText[64];
  TagString longText(nullptr);
  const char* tagText = "";
  if (pair && pair->name) {
    tagText = pair->name;
  } else if (nameLength < sizeof shortText) {
    std::memcpy(shortText, name, nameLength);
    shortText[nameLength] = 0;
    tagText = shortText;
  } else if (char* t = longText.GetBuffer(nameLength + 1)) {
    std::memcpy(t, name, nameLength);
    t[nameLength] = 0;
    longText.ReleaseBuffer();
    tagText = longText.Text();
  }
  Token token{id, tagText};

  const char* valueEnd;
  const char* next;
  bool plain = false;
  if (content == kContentText) {
    // Without its end tag the text takes all the remaining data. Otherwise next skips 3 +
    // nameLength bytes for "</", the name and ">".
    valueEnd = FindEndTag(p, end, name, nameLength);
    if (valueEnd == end) Problem(name - 1, name + nameLength, id);
    next = valueEnd == end ? end : valueEnd + 3 + nameLength;
  } else if (content == kContentLeaf) {
    // A known leaf's value: one pass finds its end and whether it needs
    // decoding.
    const char* q = FirstOf<true>(p, end, kTagOpen | kValueStop);
    plain = q == end || *q == '<';
    valueEnd = next = plain ? q : FindShort(q, end, '<');
  } else {
    valueEnd = next = FindShort(p, end, '<');
  }
  const char* v = p;
  const char* ve = valueEnd;
  // A known leaf's value is trimmed as it is decoded.
  if (content != kContentLeaf)
    while (ve > v && IsSpace(ve[-1])) --ve;
  // "<X>5<Y>" makes an X of unknown content a leaf with the value 5; in "<X><Y>", or with white
  // space alone between the two, X is handled as an aggregate.
  if (content == kContentUnknown && ve > v) content = kContentLeaf;

  bool skipping = frames_[depth_ - 1].element == nullptr;
  if (content == kContentLeaf || content == kContentText) {
    p = next;
    if (skipping) return;
    const uint32_t n = uint32_t(valueEnd - v);
    char* out = plain && n <= TagString::kMaxLength ? value_.GetBuffer(n + 1) : nullptr;
    if (out) {
      // A known leaf's plain value, copied here without a call.
      CopyPlain(out, v, valueEnd, true);
    } else if (!Decode(v, n, content != kContentText, plain)) {
      // Too long to hold (or no memory for it): the leaf is not handed on.
      char what[80];
      std::snprintf(what, sizeof what, "%.40s: value of %lu bytes dropped", tagText,
                    static_cast<unsigned long>(valueEnd - v));
      Problem(what, nullptr, id);
      dropped_ = true;
      return;
    }
    // Not skipping: the element being read is the innermost frame's.
    Element* current = frames_[depth_ - 1].element;
    if (current) {
      // Set only during the call. value_ is reused for the next leaf, so the receiver must not
      // keep a pointer to its text.
      leafValue_ = &value_;
      current->OnLeaf(token, value_.Text() ? value_.Text() : "");
      leafValue_ = nullptr;
    }
    return;
  }
  while (v < ve && IsSpace(*v)) ++v;
  if (ve > v) Problem(v, ve, id);
  p = next;
  if (skipping) {
    PushSkip(id, name, nameLength);
    return;
  }
  // OnChildStart's return value is not used: only a call of Attach counts as taking the child.
  // Without one a skip frame goes up, so that the child's content and end tag still have a frame
  // to match.
  uint32_t before = attaches_;
  Element* current = frames_[depth_ - 1].element;
  if (current) current->OnChildStart(token);
  if (attaches_ == before) PushSkip(id, name, nameLength);
}

void TagReader::HandleEnd(const char* name, uint32_t nameLength) {
  // Mostly the end tag of the element being read.
  const TagPair* pair = nullptr;
  if (overflow_ == 0 && depth_ > 0 && frames_[depth_ - 1].element)
    pair = dictionary_.PairIfNamed(frames_[depth_ - 1].element->Kind(), name, nameLength);
  if (!pair) pair = dictionary_.FindName(name, nameLength);
  uint32_t id = pair ? pair->id : 371;
  // Tags for which the stack had no room were only counted, so their end tags are counted off
  // before a frame may close. Known leaves were not counted, so their end tags change nothing.
  if (overflow_ > 0) {
    if (!pair || pair->content != kContentLeaf) --overflow_;
    return;
  }
  // An element matches by id, a skip frame by its stored name, since two different unknown tags
  // both have id 371.
  auto matches = [&](const Frame& f) {
    if (f.element) return id != 371 && f.element->Kind() == id;
    return f.name.Length() == nameLength && std::memcmp(f.name.Text(), name, nameLength) == 0;
  };
  uint16_t at = depth_;
  while (at > 0 && !matches(frames_[at - 1])) --at;
  if (at == 0) {
    // Leaves written with an end tag, as some senders do, are taken as they are.
    if (!pair || pair->content != kContentLeaf) Problem(name - 2, name + nameLength + 1, id);
    return;
  }
  // Elements above the matching one were left open.
  while (depth_ > at) {
    // With elements A, B and C open, "</A>" logs and closes C, then B; skip frames go without a
    // log entry.
    Frame& f = frames_[depth_ - 1];
    if (f.element) Problem(dictionary_.NameOf(f.id), nullptr, f.id);
    Pop();
  }
  Frame& f = frames_[depth_ - 1];
  if (!f.element) {
    Pop();
    return;
  }
  Element* e = f.element;
  char text[80];
  uint32_t n = nameLength < 79 ? nameLength : 79;
  std::memcpy(text, name, n);
  text[n] = 0;
  e->CloseIfKind(Token{id, text});
  // If CloseIfKind led to CloseCurrent, the frame is already gone. Both the depth and the element
  // are compared, so that the parent's frame is not popped in its place.
  if (depth_ == at && frames_[depth_ - 1].element == e) Pop();
}
