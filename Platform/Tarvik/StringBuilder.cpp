/*
 * Edits text in a buffer whose first m_length units are in use and whose size is m_capacity.
 * Appends call Reserve, write at the tail it returns and raise the length last, so an append
 * refused for size leaves the text as it was. ToString copies the units, so later edits do not
 * reach strings already made.
 */
#include "Tarvik/StringBuilder.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstring>

namespace Tarvik
{

namespace
{
constexpr int64_t kMaxUnits = 0x3FFFFFDF; // the longest string the runtime makes
}

StringBuilder::StringBuilder(int32_t capacity)
{
    if (capacity < 0)
        Throw<ArgumentOutOfRangeException>("capacity");
    if (capacity > 0)
        Reserve(capacity);
}

// Leaves m_length alone; the caller raises it after writing. With capacity 16 and length 10, 7
// more units need 17 and get 32, while 40 more need 50 and get exactly 50.
char16_t* StringBuilder::Reserve(int64_t more)
{
    const int64_t needed = static_cast<int64_t>(m_length) + more;
    if (needed > kMaxUnits)
        Throw<OutOfMemoryException>();
    if (needed > m_capacity)
    {
        int64_t capacity = m_capacity < 16 ? 16 : static_cast<int64_t>(m_capacity) * 2;
        if (capacity < needed)
            capacity = needed;
        // This cannot cut below what is needed, which was checked against the same limit above.
        if (capacity > kMaxUnits)
            capacity = kMaxUnits;
        auto* chars = static_cast<char16_t*>(GC::AllocAtomic(static_cast<std::size_t>(capacity) * sizeof(char16_t)));
        if (m_length > 0)
            std::memcpy(chars, m_chars, static_cast<std::size_t>(m_length) * sizeof(char16_t));
        // The old block is not freed here, and views taken earlier still point at it.
        m_chars = chars;
        m_capacity = static_cast<int32_t>(capacity);
    }
    return m_chars + m_length;
}

void StringBuilder::set_Length(int32_t length)
{
    if (length < 0)
        Throw<ArgumentOutOfRangeException>("value");
    if (length > m_length)
    {
        char16_t* tail = Reserve(length - m_length);
        // Clearing matters because shortening leaves old units behind: "abc" cut to 1 and
        // lengthened to 3 must read a, NUL, NUL.
        std::memset(tail, 0, static_cast<std::size_t>(length - m_length) * sizeof(char16_t));
    }
    m_length = length;
}

StringBuilder* StringBuilder::Append(String* text)
{
    if (text != nullptr)
        Append(text->View());
    return this;
}

StringBuilder* StringBuilder::Append(char16_t unit)
{
    *Reserve(1) = unit;
    ++m_length;
    return this;
}

StringBuilder* StringBuilder::Append(std::u16string_view units)
{
    if (units.empty())
        return this;
    char16_t* tail = Reserve(static_cast<int64_t>(units.size()));
    std::memcpy(tail, units.data(), units.size() * sizeof(char16_t));
    m_length += static_cast<int32_t>(units.size());
    return this;
}

StringBuilder* StringBuilder::AppendUtf8(std::string_view utf8)
{
    const std::size_t count = Utf8ToUtf16Length(utf8.data(), utf8.size());
    if (count == 0)
        return this;
    Utf8ToUtf16(utf8.data(), utf8.size(), Reserve(static_cast<int64_t>(count)));
    m_length += static_cast<int32_t>(count);
    return this;
}

StringBuilder* StringBuilder::Remove(int32_t startIndex, int32_t length)
{
    if (startIndex < 0)
        Throw<ArgumentOutOfRangeException>("startIndex");
    // Subtracting avoids the overflow that startIndex + length could cause. With 5 units and start
    // 3, length 2 passes (3 > 3 is false) and length 3 is refused.
    if (length < 0 || startIndex > m_length - length)
        Throw<ArgumentOutOfRangeException>("length");
    // The ranges can overlap, which memmove allows and memcpy does not. Capacity stays the same.
    std::memmove(m_chars + startIndex, m_chars + startIndex + length,
                 static_cast<std::size_t>(m_length - startIndex - length) * sizeof(char16_t));
    m_length -= length;
    return this;
}

String* StringBuilder::ToString()
{
    return String::NewUtf16(m_chars, m_length);
}

} // namespace Tarvik

TARVIK_REGISTER(Tarvik::StringBuilder, "mscorlib.dll", "System.Text", "StringBuilder")
{
    using Tarvik::StringBuilder;
    r.Constructor<int32_t>();
    r.Method("get_Length", &StringBuilder::get_Length);
    r.Method("set_Length", &StringBuilder::set_Length);
    r.Method("get_Capacity", &StringBuilder::get_Capacity);
    // The casts pick one overload each; the view and UTF-8 appends are not registered.
    r.Method("Append", static_cast<StringBuilder* (StringBuilder::*)(Tarvik::String*)>(&StringBuilder::Append));
    r.Method("Append", static_cast<StringBuilder* (StringBuilder::*)(char16_t)>(&StringBuilder::Append));
    r.Method("Remove", &StringBuilder::Remove);
    r.Method("ToString", &StringBuilder::ToString);
}
