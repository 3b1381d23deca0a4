/*
 * Stores a text as its length and bytes, and checks a length read back against the input left
 * before copying.
 */
#include "document/TextForm.h"

#include <cstring>

void WriteText(ByteWriter& out, const TextString& text) {
  size_t n = std::strlen(text.Text());
  out.U32(static_cast<uint32_t>(n));
  out.Bytes(text.Text(), n);
}

StatusCode ReadText(ByteReader& in, TextString& text) {
  StatusCode st = text.AssignBytes("", 0);
  if (st) return st;
  uint32_t n = in.U32();
  if (in.Failed()) return kStatusTextShort;
  if (n > in.Remaining()) {
    // Uses up the rest, so that no later read starts inside a broken text.
    in.Take(in.Remaining());
    return kStatusTextShort;
  }
  const uint8_t* bytes = in.Take(n);
  return text.AssignBytes(reinterpret_cast<const char*>(bytes), n);
}
