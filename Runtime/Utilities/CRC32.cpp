/*
 * Carries a running CRC-32 over bytes through a 256-entry table built at compile time. The running
 * value goes in and comes out, so a buffer fed in consecutive pieces gives the same result as one
 * call.
 */
#include "Runtime/Utilities/CRC32.h"

#include <array>

namespace
{
// Built by the compiler, so the checksum is right even for callers that run before start-up.
constexpr std::array<uint32_t, 256> BuildTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        // Entry i is byte i after eight shifts, low bit first: entry 0 stays 0, entry 1 becomes
        // 0x77073096.
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrc32Table = BuildTable();
} // namespace

uint32_t Crc32Append(uint32_t crc, const void* data, size_t length)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // A zero length returns crc unchanged.
    for (size_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ kCrc32Table[(crc ^ p[i]) & 0xFFu];
    return crc;
}

void Crc32Update(uint32_t& crc, const void* begin, const void* end)
{
    const unsigned char* first = static_cast<const unsigned char*>(begin);
    const unsigned char* last = static_cast<const unsigned char*>(end);
    crc = Crc32Append(crc, first, static_cast<size_t>(last - first));
}
