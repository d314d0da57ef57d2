/*
 * Converts between script strings and byte arrays for three code pages and lets script code look
 * the encodings up. Each encoding is an Encoding object that differs only in m_CodePage, and the
 * conversions branch on that number. Both GetEncoding overloads end in the shared objects made by
 * UTF8, ASCII and Latin1, so repeated lookups give the same pointer. The registration at the end
 * ties the methods to their script names.
 */
#include "Tarvik/Encoding.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace Tarvik
{
namespace
{
Encoding* Make(int32_t codePage)
{
    Encoding* encoding = New<Encoding>();
    encoding->m_CodePage = codePage;
    return encoding;
}

struct Name
{
    const char* name;
    int32_t codePage;
};
// Several aliases share one code page. Case is ignored by the lookup, so lower case entries are
// enough, but blanks are not trimmed: "Latin1" matches and " latin1" does not.
const Name kNames[] = {{"utf-8", 65001},      {"utf8", 65001},       {"iso-8859-1", 28591}, {"latin1", 28591},
                       {"iso_8859-1", 28591}, {"l1", 28591},         {"us-ascii", 20127},   {"ascii", 20127},
                       {"iso-ir-6", 20127},   {"iso-8859-1:1987", 28591}};
} // namespace

Encoding* Encoding::UTF8()
{
    static Encoding* const utf8 = Make(65001); // static data: seen by the collector
    return utf8;
}

Encoding* Encoding::ASCII()
{
    static Encoding* const ascii = Make(20127);
    return ascii;
}

Encoding* Encoding::Latin1()
{
    static Encoding* const latin1 = Make(28591);
    return latin1;
}

Encoding* Encoding::GetEncoding(int32_t codePage)
{
    switch (codePage)
    {
    case 65001: return UTF8();
    case 28591: return Latin1();
    case 20127: return ASCII();
    default: break;
    }
    // Throw does not return, which is why no return statement follows.
    Throw<NotSupportedException>(("No data is available for encoding " + std::to_string(codePage) + ".").c_str());
}

Encoding* Encoding::GetEncoding(String* name)
{
    if (name == nullptr)
        Throw<ArgumentNullException>("name");
    const std::string text = name->ToUtf8();
    for (const Name& entry : kNames)
        if (strcasecmp(entry.name, text.c_str()) == 0)
            return GetEncoding(entry.codePage);
    Throw<ArgumentException>(("'" + text + "' is not a supported encoding name.").c_str(), "name");
}

String* Encoding::WebName()
{
    // Any code page other than 28591 and 20127 is named "utf-8", which fits the default value of
    // m_CodePage.
    return String::New(m_CodePage == 28591 ? "iso-8859-1" : m_CodePage == 20127 ? "us-ascii" : "utf-8");
}

Array<uint8_t>* Encoding::GetBytes(String* text)
{
    if (text == nullptr)
        Throw<ArgumentNullException>("s");
    if (m_CodePage == 65001)
    {
        const std::string utf8 = text->ToUtf8();
        Array<uint8_t>* bytes = Array<uint8_t>::New(static_cast<int32_t>(utf8.size()));
        memcpy(bytes->Data(), utf8.data(), utf8.size());
        return bytes;
    }
    // The highest unit that fits in one byte: U+00E9 is written as E9 under 28591 but as "?" under
    // 20127.
    const char16_t limit = m_CodePage == 28591 ? 0xFF : 0x7F;
    const std::u16string_view units = text->View();
    // One byte a character: a surrogate pair is one character, written as one "?".
    int32_t count = 0;
    // This pass only sizes the array. For "a", a surrogate pair and "b", four units give a count
    // of 3. A lone surrogate counts as one.
    for (size_t i = 0; i < units.size(); ++i, ++count)
        if (units[i] >= 0xD800 && units[i] < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000)
            ++i;
    Array<uint8_t>* bytes = Array<uint8_t>::New(count);
    uint8_t* out = static_cast<uint8_t*>(bytes->Data());
    for (size_t i = 0; i < units.size(); ++i)
    {
        const char16_t unit = units[i];
        *out++ = unit <= limit ? static_cast<uint8_t>(unit) : '?';
        // The pair test must stay the same as in the counting loop, or the writes would no longer
        // match the array's length. The high half has already been written as "?", so only the low
        // half is skipped.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
            ++i;
    }
    return bytes;
}

String* Encoding::GetString(Array<uint8_t>* bytes)
{
    if (bytes == nullptr)
        Throw<ArgumentNullException>("bytes");
    return GetString(static_cast<const uint8_t*>(bytes->Data()), bytes->Length());
}

String* Encoding::GetString(const uint8_t* bytes, int32_t count)
{
    if (m_CodePage == 65001)
        return String::NewLen(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    String* text = String::Allocate(count);
    char16_t* units = text->Chars();
    // ISO-8859-1 bytes equal the first 256 Unicode values, so widening decodes them: E9 becomes
    // U+00E9. Under 20127 the same byte becomes "?".
    for (int32_t i = 0; i < count; ++i)
        units[i] = m_CodePage == 20127 && bytes[i] > 0x7F ? u'?' : static_cast<char16_t>(bytes[i]);
    return text;
}
} // namespace Tarvik

TARVIK_REGISTER(Tarvik::Encoding, "mscorlib.dll", "System.Text", "Encoding")
{
    r.Method("get_UTF8", &Tarvik::Encoding::UTF8);
    r.Method("get_ASCII", &Tarvik::Encoding::ASCII);
    r.Method("get_WebName", &Tarvik::Encoding::WebName);
    r.Method("get_CodePage", &Tarvik::Encoding::CodePage);
    // The cast picks one of the two overloads; only the lookup by name is registered here.
    r.Method("GetEncoding", static_cast<Tarvik::Encoding* (*)(Tarvik::String*)>(&Tarvik::Encoding::GetEncoding));
    r.Method("GetBytes", &Tarvik::Encoding::GetBytes);
    r.Method("GetString", static_cast<Tarvik::String* (Tarvik::Encoding::*)(Tarvik::Array<uint8_t>*)>(&Tarvik::Encoding::GetString));
}
