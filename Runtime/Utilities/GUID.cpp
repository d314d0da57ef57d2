/*
 * Makes random identifiers and writes them as text. The system's random bytes are packed into four
 * words, and each word is printed low nibble first, so 0x12345678 reads "87654321".
 */
#include "Runtime/Utilities/GUID.h"

#include <cstring>
#include <sys/random.h>

GUID GenerateGUID()
{
    uint8_t bytes[16];
    size_t filled = 0;
    while (filled < sizeof(bytes))
    {
        // A call may give fewer bytes than asked, so filled moves on by the count and the loop
        // asks for the rest.
        const ssize_t n = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (n > 0)
            filled += static_cast<size_t>(n);
    }
    // RFC 4122 version 4, variant 1, as the system's UUID service makes them.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);

    // With this packing the version nibble becomes character 13 of the text, counted from 0, which
    // is therefore '4'.
    GUID guid;
    for (int w = 0; w < 4; ++w)
    {
        guid.data[w] = uint32_t(bytes[4 * w]) | uint32_t(bytes[4 * w + 1]) << 8 | uint32_t(bytes[4 * w + 2]) << 16 |
                       uint32_t(bytes[4 * w + 3]) << 24;
    }
    return guid;
}

void GUIDToString(const GUID& guid, char* output)
{
    static const char kDigits[] = "0123456789abcdef";
    for (int w = 0; w < 4; ++w)
    {
        for (int nibble = 0; nibble < 8; ++nibble)
            output[8 * w + nibble] = kDigits[(guid.data[w] >> (4 * nibble)) & 15];
    }
}

core::string GUIDToString(const GUID& guid)
{
    char text[kGUIDStringLength];
    GUIDToString(guid, text);
    return core::string(text, kGUIDStringLength, kMemString);
}
