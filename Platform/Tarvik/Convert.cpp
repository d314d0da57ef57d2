/*
 * Encodes bytes as padded Base64, three bytes to four digits, with a script entry point that
 * checks for null and wraps the plain-byte encoder.
 */
#include "Tarvik/Convert.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Tarvik
{
std::string Convert::ToBase64(std::string_view bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3)
    {
        // The cast to uint8_t comes first because char may be signed, and a sign-extended byte
        // would overwrite the other bits of the group.
        const uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16 |
                               static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8 |
                               static_cast<uint8_t>(bytes[i + 2]);
        text += kDigits[group >> 18];
        text += kDigits[(group >> 12) & 63];
        text += kDigits[(group >> 6) & 63];
        text += kDigits[group & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0)
    {
        // The missing bytes count as zero bits. The single byte 0x4D gives digits 19 and 16, so
        // the text is "TQ=="; two bytes give three digits and one '='.
        uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
        if (rest == 2)
            group |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        text += kDigits[group >> 18];
        text += kDigits[(group >> 12) & 63];
        text += rest == 2 ? kDigits[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

String* Convert::ToBase64String(Array<uint8_t>* inArray)
{
    if (inArray == nullptr)
        Throw<ArgumentNullException>("inArray");
    return String::New(
        ToBase64({reinterpret_cast<const char*>(inArray->Items()), static_cast<size_t>(inArray->Length())}));
}
} // namespace Tarvik

TARVIK_REGISTER(Tarvik::Convert, "mscorlib.dll", "System", "Convert")
{
    r.Method("ToBase64String", &Tarvik::Convert::ToBase64String);
}
