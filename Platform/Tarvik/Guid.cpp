/*
 * Converts a 128-bit identifier between its eleven fields, sixteen bytes and text. The bytes, in
 * the order their digits are printed, are the common form: parsing and generation fill them and
 * end in FromBytes, while printing and comparison start from ToBytes. The two helpers must stay
 * exact inverses, or a printed value would not parse back to an equal one. The only state kept
 * between calls is one random engine per thread.
 */
#include "Tarvik/Guid.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstring>
#include <random>
#include <string_view>

namespace Tarvik
{
namespace
{
// The sixteen bytes in text order: _a, _b and _c most significant digit first, then _d to _k.
void ToBytes(const Guid& g, uint8_t out[16])
{
    const uint32_t a = static_cast<uint32_t>(g._a);
    const uint16_t b = static_cast<uint16_t>(g._b);
    const uint16_t c = static_cast<uint16_t>(g._c);
    const uint8_t bytes[16] = {static_cast<uint8_t>(a >> 24), static_cast<uint8_t>(a >> 16),
                               static_cast<uint8_t>(a >> 8),  static_cast<uint8_t>(a),
                               static_cast<uint8_t>(b >> 8),  static_cast<uint8_t>(b),
                               static_cast<uint8_t>(c >> 8),  static_cast<uint8_t>(c),
                               g._d, g._e, g._f, g._g, g._h, g._i, g._j, g._k};
    std::memcpy(out, bytes, 16);
}

Guid FromBytes(const uint8_t in[16])
{
    Guid g{};
    // Each byte is widened to uint32_t first, since it would otherwise promote to int and a
    // leading byte of 0x80 or more would shift into the sign bit.
    g._a = static_cast<int32_t>((uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | in[3]);
    g._b = static_cast<int16_t>((in[4] << 8) | in[5]);
    g._c = static_cast<int16_t>((in[6] << 8) | in[7]);
    uint8_t* tail[8] = {&g._d, &g._e, &g._f, &g._g, &g._h, &g._i, &g._j, &g._k};
    for (int i = 0; i < 8; ++i)
        *tail[i] = in[8 + i];
    return g;
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Writes result only on success, after all sixteen bytes have been read.
bool ParseText(std::u16string_view text, Guid& result)
{
    // The brackets must pair up and enclose the hyphenated form: "{...)" keeps its 38 characters
    // and fails the length test below, as do 32 bare digits in braces (34).
    if (text.size() == 38 && ((text.front() == u'{' && text.back() == u'}') ||
                              (text.front() == u'(' && text.back() == u')')))
        text = text.substr(1, 36);
    const bool hyphens = text.size() == 36;
    if (!hyphens && text.size() != 32)
        return false;
    uint8_t bytes[16] = {};
    std::size_t pos = 0;
    for (int i = 0; i < 16; ++i)
    {
        // Positions count hyphens already passed: four bytes end at 8, the hyphen moves pos to 9,
        // and two more bytes end at 13. The accepted lengths, 32 digits with or without 4 hyphens,
        // keep pos + 1 inside the text.
        if (hyphens && (pos == 8 || pos == 13 || pos == 18 || pos == 23))
        {
            if (text[pos] != u'-')
                return false;
            ++pos;
        }
        const int high = HexValue(text[pos]);
        const int low = HexValue(text[pos + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
        pos += 2;
    }
    result = FromBytes(bytes);
    return true;
}
} // namespace

Guid Guid::NewGuid()
{
    // Seeded at the thread's first call and then reused, so no lock is needed.
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    uint8_t bytes[16];
    const uint64_t first = engine();
    const uint64_t second = engine();
    std::memcpy(bytes, &first, 8);
    std::memcpy(bytes + 8, &second, 8);
    // Version 4, variant 1.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);
    // Keeps the low six bits and forces the top two to 10: 0xff becomes 0xbf, so the fourth group
    // of the text starts with 8, 9, a or b.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);
    return FromBytes(bytes);
}

Guid Guid::Parse(String* input)
{
    if (input == nullptr)
        Throw<ArgumentNullException>("input");
    Guid result{};
    if (!ParseText(input->View(), result))
        Throw<FormatException>("Unrecognized Guid format.");
    return result;
}

bool Guid::TryParse(String* input, Guid& result)
{
    // Cleared first, so null or malformed input leaves the all-zero identifier.
    result = Guid{};
    return input != nullptr && ParseText(input->View(), result);
}

String* Guid::ToString(String* format) const
{
    bool hyphens = true;
    if (format != nullptr && format->Length() != 0)
    {
        const std::u16string_view f = format->View();
        if (f == u"N" || f == u"n")
            hyphens = false;
        else if (f != u"D" && f != u"d")
            Throw<FormatException>("Format string can be only \"D\", \"d\", \"N\" or \"n\".");
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    uint8_t bytes[16];
    ToBytes(*this, bytes);
    // Holds the longest form, 32 digits and 4 hyphens; no terminator is written, as the length is
    // passed along.
    char text[37];
    std::size_t length = 0;
    for (int i = 0; i < 16; ++i)
    {
        if (hyphens && (i == 4 || i == 6 || i == 8 || i == 10))
            text[length++] = '-';
        text[length++] = kDigits[bytes[i] >> 4];
        text[length++] = kDigits[bytes[i] & 15];
    }
    return String::NewLen(text, length);
}

int32_t Guid::GetHashCode() const
{
    // The uint16_t cast stops a negative _c from sign-extending over _b's half: _b = 1 and _c = -1
    // combine to 0x0001ffff. Identifiers that differ only in the fields left out share a hash,
    // while equal ones always agree.
    return _a ^ ((int32_t(_b) << 16) | uint16_t(_c)) ^ ((int32_t(_f) << 24) | _k);
}

bool Guid::operator==(const Guid& other) const
{
    uint8_t a[16];
    uint8_t b[16];
    ToBytes(*this, a);
    ToBytes(other, b);
    return std::memcmp(a, b, 16) == 0;
}
} // namespace Tarvik

// The names are plain strings that the compiler does not check against the members, so a rename
// has to be made in both places.
TARVIK_REGISTER(Tarvik::Guid, "mscorlib.dll", "System", "Guid")
{
    using Tarvik::Guid;
    r.Field("_a", &Guid::_a).Flags(Tarvik::FieldAttributes::Private);
    r.Field("_b", &Guid::_b).Flags(Tarvik::FieldAttributes::Private);
    r.Field("_c", &Guid::_c).Flags(Tarvik::FieldAttributes::Private);
    r.Field("_d", &Guid::_d).Flags(Tarvik::FieldAttributes::Private);
    r.Field("_e", &Guid::_e).Flags(Tarvik::FieldAttributes::Private);
    r.Field("_f", &Guid::_f).Flags(Tarvik::FieldAttributes::Private);
    r.Field("_g", &Guid::_g).Flags(Tarvik::FieldAttributes::Private);
    r.Field("_h", &Guid::_h).Flags(Tarvik::FieldAttributes::Private);
    r.Field("_i", &Guid::_i).Flags(Tarvik::FieldAttributes::Private);
    r.Field("_j", &Guid::_j).Flags(Tarvik::FieldAttributes::Private);
    r.Field("_k", &Guid::_k).Flags(Tarvik::FieldAttributes::Private);
    r.Method("NewGuid", &Guid::NewGuid);
    r.Method("Parse", &Guid::Parse);
}
