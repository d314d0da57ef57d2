/*
 * Reduces floats to integers and feeds their bytes to SpookyHash, so that nearly equal inputs
 * mostly give equal keys. HashQuantized passes each value through QuantizeForHash first, while
 * CombineHashes works on finished hashes.
 */
#include "Runtime/GI/QuantizedHash.h"

#include "Runtime/Utilities/SpookyHash.h"

#include <cmath>
#include <limits>

int32_t QuantizeForHash(float value)
{
    // Single precision, as the keys were always made.
    const float scaled = value * 1000.0f + 0.5f;
    // NaN and out-of-range values must be caught before the cast at the end, which is undefined
    // for them.
    if (std::isnan(scaled))
        return 0;
    // 2^31 is the first float past the largest int32.
    if (scaled >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (scaled <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(scaled);
}

namespace
{
namespace quantized_hash
{
Hash128 HashQuantized(const float* values, int count)
{
    // Room for a 4 by 4 matrix; `count` must not exceed 16.
    int32_t quantized[16];
    for (int i = 0; i < count; ++i)
        quantized[i] = QuantizeForHash(values[i]);
    Hash128 hash;
    SpookyHash128(quantized, size_t(count) * sizeof(int32_t), hash);
    return hash;
}
} // namespace quantized_hash
} // namespace

Hash128 HashMatrixQuantized(const float matrix[16])
{
    using namespace quantized_hash;
    return HashQuantized(matrix, 16);
}

Hash128 HashVectorQuantized(const float vector[3])
{
    using namespace quantized_hash;
    return HashQuantized(vector, 3);
}

Hash128 CombineHashes(const Hash128& seed, const Hash128& a, const Hash128& b)
{
    Hash128 hash = seed;
    // `hash` is both seed and result, so the order of A and B matters.
    SpookyHash128(a.bytes, sizeof(a.bytes), hash);
    SpookyHash128(b.bytes, sizeof(b.bytes), hash);
    return hash;
}
