#pragma once
// The component hashes of the script value types: a float hashes as its bit pattern read as a signed
// integer (+0 and -0 both as 0), an integer as itself; the hash formulas shift left with wrap-around and
// right arithmetically.

#include "Tarvik/Equality.h"

#include <bit>
#include <cstdint>

namespace ZorvaEngine
{
inline int32_t FloatHash(float value)
{
    return value == 0.0f ? 0 : std::bit_cast<int32_t>(value);
}
// The runtime's hash of a boxed System.IntPtr: the hash of its bytes.
inline int32_t IntPtrHash(const void* value)
{
    return Tarvik::detail::HashBytes(&value, sizeof(value));
}
inline int32_t HashShl(int32_t value, int bits)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) << bits);
}
inline int32_t HashShr(int32_t value, int bits)
{
    return value >> bits;
}
// System.Single.Equals: equal values, or both NaN.
inline bool SingleEquals(float a, float b)
{
    return a == b || (a != a && b != b);
}
} // namespace ZorvaEngine
