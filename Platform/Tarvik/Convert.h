// System.Convert as far as script code uses it (bytes to the standard Base64 text, with padding), and the casts
// of floating-point values to integers as script code makes them ((int)x, (long)x, (uint)x): truncation
// toward zero; NaN and values outside the type give the lowest value of the type, as the conversion
// instructions of this processor do. Unsigned 32-bit casts go through the 64-bit one and keep its low bits.
// Defined for every input, unlike the C++ casts.
#pragma once

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Tarvik
{
class Convert final : public Object
{
    TARVIK_CLASS(Convert, Object)

public:
    // ArgumentNullException ("inArray") for null.
    static String* ToBase64String(Array<uint8_t>* inArray);

    // The same on plain bytes, for engine code.
    static std::string ToBase64(std::string_view bytes);
};

inline int32_t TruncateToInt32(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

inline int64_t TruncateToInt64(double value)
{
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

inline uint32_t TruncateToUInt32(double value)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(TruncateToInt64(value)));
}

} // namespace Tarvik
