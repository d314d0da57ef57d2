#pragma once
// Binary-to-text helpers (hex and base64) and the UTF-16 string holder of the text and GUI code.

#include "Runtime/Allocator/MemoryLabels.h"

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

// UTF-16 text for the text and GUI code: either owned (allocated under its label) or borrowed from
// someone who keeps the characters alive, such as a script string.
class UTF16String
{
public:
    explicit UTF16String(MemLabelId label = kMemUTF16String) : m_Label(label) {}
    UTF16String(const char* utf8, MemLabelId label = kMemUTF16String);
    UTF16String(const UTF16String& other, MemLabelId label);
    UTF16String(const UTF16String& other) : UTF16String(other, other.m_Label) {}
    ~UTF16String() { FreeOwned(); }

    UTF16String& operator=(const UTF16String& other)
    {
        CopyFrom(other);
        return *this;
    }
    // Frees owned text, then converts byteCount bytes of UTF-8 (empty text gives an empty value).
    void AssignUTF8(const char* utf8, size_t byteCount);
    // Frees owned text, then owns a copy of the other's units under this value's label.
    void CopyFrom(const UTF16String& other);
    // Frees owned text, then borrows characters that the caller keeps alive (a script string's text);
    // they are never freed here.
    void BorrowExternal(const uint16_t* characters, int length);
    // Frees owned text, then owns a copy of length units (a copy of its own text keeps it as it is).
    void AssignUnits(const uint16_t* characters, int length);
    // Frees owned text; the value is empty after it.
    void Clear() { FreeOwned(); }
    bool IsEmpty() const { return m_Length == 0; }

    const uint16_t* GetText() const { return m_Text; }
    int GetLength() const { return m_Length; }
    bool OwnsText() const { return m_Owns; }

private:
    void FreeOwned();
    void CopyUnits(const uint16_t* characters, int length);

    uint16_t* m_Text = nullptr;
    int m_Length = 0;
    bool m_Owns = false;
    MemLabelId m_Label;
};
