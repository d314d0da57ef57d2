// System.Text.Encoding for the three encodings script code reaches by name: UTF-8 (65001), ISO-8859-1
// (28591) and ASCII (20127). Characters an encoding cannot hold become "?"; bytes ASCII cannot read become
// "?" too; invalid UTF-8 becomes U+FFFD.
#pragma once

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Tarvik
{
class Encoding final : public Object
{
    TARVIK_CLASS(Encoding, Object)

public:
    Encoding() = default;
    static Encoding* UTF8();
    static Encoding* ASCII();
    static Encoding* Latin1();
    // By web name or alias, compared without case; ArgumentException for a name of no encoding here.
    static Encoding* GetEncoding(String* name);
    // NotSupportedException for another code page.
    static Encoding* GetEncoding(int32_t codePage);

    String* WebName();
    int32_t CodePage() const { return m_CodePage; }
    // ArgumentNullException for null.
    Array<uint8_t>* GetBytes(String* text);
    String* GetString(Array<uint8_t>* bytes);
    String* GetString(const uint8_t* bytes, int32_t count);

    int32_t m_CodePage = 65001;
};
} // namespace Tarvik
