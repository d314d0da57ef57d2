#pragma once
// Binary-to-text helpers (hex and base64) and the UTF-16 string holder of the text and GUI code.

#include <cstddef>
#include <cstdint>

// Two lowercase hex digits per byte, high nibble first; writes exactly 2 * count characters and no
// terminator.
void BytesToHexString(const void* data, size_t count, char* output);
// Reads 2 * count characters, high nibble first. Not validated: '0'-'9' count 0-9, 'A'-'Z' count
// from 10, any other character c counts c - 87 (so 'a' is 10).
void HexStringToBytes(const char* text, size_t count, void* output);

// Decodes standard base64 ('=' padding; blanks skipped anywhere). Returns the bytes written, or 0
// when the text holds a character outside the alphabet or the output is too small. With a null
// text it returns an upper bound for textLength characters; with no output, the exact length.
size_t Base64Decode(const char* text, size_t textLength, void* output, size_t outputSize);
