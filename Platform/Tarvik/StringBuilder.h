// System.Text.StringBuilder: growable UTF-16 text. The units live in one collector block without
// references, replaced by a larger one (twice the size at least) when an append does not fit.
#pragma once

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>
#include <string_view>

namespace Tarvik
{

class String;

class StringBuilder final : public Object
{
    TARVIK_CLASS(StringBuilder, Object)

public:
    StringBuilder() = default;
    // ArgumentOutOfRangeException ("capacity") for a negative capacity.
    explicit StringBuilder(int32_t capacity);

    int32_t get_Length() const { return m_length; }
    // A shorter length cuts the text, a longer one pads it with NUL units; ArgumentOutOfRangeException
    // ("value") for a negative length.
    void set_Length(int32_t length);
    int32_t get_Capacity() const { return m_capacity; }

    // A null string appends nothing.
    StringBuilder* Append(String* text);
    StringBuilder* Append(char16_t unit);
    StringBuilder* Append(std::u16string_view units);
    // Text from C++ code: UTF-8, converted as String::New converts it.
    StringBuilder* AppendUtf8(std::string_view utf8);
    // ArgumentOutOfRangeException when the range is not inside the text.
    StringBuilder* Remove(int32_t startIndex, int32_t length);

    std::u16string_view View() const { return {m_chars, static_cast<std::size_t>(m_length)}; }
    String* ToString() override;

private:
    // Room for `more` units after the text; OutOfMemoryException beyond the largest string.
    char16_t* Reserve(int64_t more);

    char16_t* m_chars = nullptr; // collector block, not scanned
    int32_t m_length = 0;
    int32_t m_capacity = 0;
};

} // namespace Tarvik
