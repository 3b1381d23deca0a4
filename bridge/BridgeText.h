#pragma once
// Bounded text copies (portable).
#include <cstddef>

// Copies at most size - 1 characters of src and always terminates (size > 0).
// A null src copies "". Returns 1 when all of src fitted.
int CopyText(char* dst, size_t size, const char* src);
// Appends src to the text in dst within size bytes; same result as CopyText.
int AppendText(char* dst, size_t size, const char* src);
// Copies a text field of fieldSize bytes that may lack its terminator: never
// reads past the field, always terminates dst. Same result as CopyText.
int CopyField(char* dst, size_t size, const char* field, size_t fieldSize);
