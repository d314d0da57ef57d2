/*
 * Default stream behaviour built on position and length: a forward skip and the count of bytes
 * left.
 */
#include "Platform/Enlighten/GeoStream.h"

#include <cstdint>

namespace Geo
{
bool IGeoInputStream::Skip(int64_t bytes)
{
    if (bytes < 0)
        return false;
    const uint64_t position = GetPosition();
    // Refuses a skip whose target would wrap past 64 bits and land earlier in the stream.
    if (uint64_t(bytes) > UINT64_MAX - position)
        return false;
    return SetPosition(position + uint64_t(bytes));
}

int64_t IGeoStream::GetLength() const
{
    return -1;
}

int64_t GetRemainingLength(const IGeoStream& stream)
{
    const int64_t length = stream.GetLength();
    if (length < 0)
        return INT64_MAX;
    const uint64_t position = stream.GetPosition();
    return position >= uint64_t(length) ? 0 : int64_t(uint64_t(length) - position);
}
} // namespace Geo
