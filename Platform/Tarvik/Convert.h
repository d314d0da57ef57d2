// System.Convert, as far as script code uses it: bytes to the standard Base64 text (with padding).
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
} // namespace Tarvik
