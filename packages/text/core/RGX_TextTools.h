#pragma once
// The string half of the text tools: case folds, name hashes and hexadecimal values. Asset, style and
// sprite names are hashed with PlainHash; the seeded hash folds case with its own table. The hexadecimal
// digit rule lives here once: markup value parsing uses it too.

#include "packages/text/core/TextImage.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string_view>

namespace Zorva::Text
{
class RGX_TextTools final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_TextTools, Tarvik::Object)

public:
    // Table T: the fold of tag-name comparisons. Units past the table fold to themselves.
    static int32_t FoldTagCase(int32_t unit);
    // Table H: the fold of the seeded hash.
    static int32_t FoldHashCase(int32_t unit);
    // h = (h * 33) xor unit from 0, wrapping at 32 bits.
    static int32_t PlainHash(Tarvik::String* text);
    static int32_t PlainHash(std::u16string_view text);
    // The same from 5381 over table H.
    static uint32_t SeededFoldedHash(Tarvik::String* text);
    // '0'..'9' 0..9, 'A'..'F' and 'a'..'f' 10..15, any other unit 15.
    static int32_t HexDigitValue(int32_t unit);
    // Digit i weighs trunc(16^(n-1-i)) computed in single precision; sums wrap at 32 bits.
    static int32_t HexStringValue(Tarvik::String* text);
};
} // namespace Zorva::Text
