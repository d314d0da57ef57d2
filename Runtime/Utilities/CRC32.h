#pragma once
// CRC-32 (IEEE 802.3, reflected polynomial 0xEDB88320), table driven. A running value starts at
// Crc32Begin() and is inverted by Crc32End(); over "123456789" that gives 0xCBF43926.

#include <cstddef>
#include <cstdint>

inline uint32_t Crc32Begin()
{
    return 0xFFFFFFFFu;
}
inline uint32_t Crc32End(uint32_t crc)
{
    return ~crc;
}

// Advances crc over the bytes [begin, end); no inversion inside.
void Crc32Update(uint32_t& crc, const void* begin, const void* end);
uint32_t Crc32Append(uint32_t crc, const void* data, size_t length);
// The whole CRC-32 of a buffer.
inline uint32_t Crc32Compute(const void* data, size_t length)
{
    return Crc32End(Crc32Append(Crc32Begin(), data, length));
}
