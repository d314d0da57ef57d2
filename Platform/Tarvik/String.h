// System.String: immutable UTF-16 text in one collector block. Layout read by the engine: the 32-bit
// length in UTF-16 units at offset 16, the units from offset 20 (followed by a NUL unit).
// Text crosses to and from C++ as UTF-8: invalid UTF-8 becomes U+FFFD, a surrogate pair becomes one
// 4-byte sequence, and an unpaired surrogate becomes U+FFFD.
#pragma once

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Tarvik
{

class String final : public Object
{
    TARVIK_CLASS(String, Object)

public:
    static constexpr std::size_t kLengthOffset = 16;
    static constexpr std::size_t kCharsOffset = 20;

    // Null text gives null.
    static String* New(const char* utf8);
    static String* NewLen(const char* utf8, std::size_t byteCount);
    static String* New(std::string_view utf8) { return NewLen(utf8.data(), utf8.size()); }
    static String* NewUtf16(const char16_t* units, int32_t length);
    // A new string of `length` units, all zero, to be filled in place before it is shared.
    static String* Allocate(int32_t length);
    static String* Empty();

    int32_t Length() const { return m_length; }
    const char16_t* Chars() const
    {
        return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(this) + kCharsOffset);
    }
    char16_t* Chars() { return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(this) + kCharsOffset); }
    std::u16string_view View() const { return {Chars(), static_cast<std::size_t>(m_length)}; }
    // Bounds-checked: IndexOutOfRangeException.
    char16_t At(int32_t index) const;

    std::string ToUtf8() const;

    static bool Equals(const String* a, const String* b);
    static bool IsNullOrEmpty(const String* s) { return s == nullptr || s->m_length == 0; }
    static String* Concat(const String* a, const String* b);

    bool Equals(Object* other) override;
    int32_t GetHashCode() override;
    String* ToString() override { return this; }

private:
    int32_t m_length;
};

// Where the scratch blocks of long conversions come from (malloc and free unless the engine installs
// its own temporary allocator).
void SetScratchAllocator(void* (*allocate)(std::size_t bytes), void (*release)(void* block));

// The UTF-8 text of a string for the life of this object. Reserves 4 bytes per unit: on the stack up
// to 499 units, in one scratch block from 500 units on. A null string gives empty text.
class Utf8Text
{
public:
    static constexpr int32_t kMaxStackUnits = 499;

    explicit Utf8Text(const String* s);
    ~Utf8Text();
    Utf8Text(const Utf8Text&) = delete;
    Utf8Text& operator=(const Utf8Text&) = delete;

    std::string_view View() const { return {m_data, m_size}; }

private:
    char* m_data = m_stack;
    std::size_t m_size = 0;
    bool m_heap = false;
    alignas(16) char m_stack[(4 * kMaxStackUnits + 15) / 16 * 16];
};

// Marshalling services for code that hands script data to C functions. The marshalling allocator
// is malloc/free.
void* MarshalAlloc(std::size_t bytes);
void MarshalFree(void* block);
// A NUL-terminated UTF-8 copy of the text up to its first NUL unit, from the marshalling allocator;
// null for a null string.
char* StringToUtf8Alloc(const String* s);

} // namespace Tarvik
