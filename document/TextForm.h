#pragma once
// The stored form of a text: u32 length (most significant byte first), then
// its characters without terminator.
#include "document/DocumentBytes.h"
#include "foundation/TextString.h"

enum : StatusCode { kStatusTextShort = 140 };

void WriteText(ByteWriter& out, const TextString& text);
// 140 when fewer bytes remain than the length announces (checked before the
// text grows); 3 when memory runs out. The text is emptied first.
StatusCode ReadText(ByteReader& in, TextString& text);
