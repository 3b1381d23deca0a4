#pragma once
// The text rules of the drawing services and the interface texts: mnemonic
// marks, colour and rectangle texts, the display colour class. Portable.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Status.h"
#include "render/RectTypes.h"

// Removes the first lone '&' that has a character after it and turns every
// "&&" into "&"; a '&' at the end is kept ("a&&b&c&d" gives "a&bc&d").
void StripMnemonicText(std::string& text);

// The marks of a text drawn with an underlined mnemonic: "&&" gives '&', a
// lone '&' is dropped, a final '&' is kept. false (out untouched) when no '&'
// lies before the last character; otherwise out holds the text and *marked
// the position in out of the character after the first lone mark, or -1.
bool StripMnemonicMarks(const char* text, size_t length, std::string& out, int* marked);

// The delimiters that end the tokens of colour and rectangle texts.
extern const char kValueTextDelimiters[];

// "r,g,b" (at least 5 characters, three decimal tokens read as atoi does):
// PALETTERGB with each component cut to its low 8 bits. 10250, *colour
// unchanged, when too short or a token is missing.
StatusCode ParseColourText(const char* text, size_t length, COLORREF* colour);
// "left,top,right,bottom" (at least 7 characters, four tokens); each value is
// stored as soon as it is read, so a missing token leaves the earlier ones
// set and answers 10250.
StatusCode ParseRectText(const char* text, size_t length, RECT* rect);

// The display colour class: 4 more than 256 colours, 3 256 colours, 2 fewer.
int ComputeColourClass(int rasterCaps, int numColors, int sizePalette, int bitsPixel);
