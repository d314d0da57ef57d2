/*
 * Folds ASCII case, hashes strings and reads hexadecimal text, and registers these helpers with
 * the caret, hit-test and geometry methods of the same class. The hashes share one loop and differ
 * only in seed and folding. Both folds go through 128-entry tables built at compile time. Null
 * strings are read as empty by the hashes and the hex reader.
 */
#include "packages/text/core/RGX_TextTools.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/text/components/RGX_TextBase.h"

#include "Tarvik/Registration.h"

#include <array>
#include <cmath>

namespace Zorva::Text
{
namespace
{
// Table T folds small ASCII letters to capitals, table H capitals to small letters; both cover ASCII only,
// so every unit from 128 on folds to itself.
constexpr std::array<char16_t, 128> MakeFold(char16_t from, char16_t to)
{
    std::array<char16_t, 128> table{};
    // The identity pass must run first, since the second pass overwrites just the 26 letters: for
    // kTagFold, entry 97 ('a') becomes 65 ('A').
    for (int i = 0; i < 128; ++i)
        table[size_t(i)] = char16_t(i);
    for (int i = 0; i < 26; ++i)
        table[size_t(from + i)] = char16_t(to + i);
    return table;
}
constexpr std::array<char16_t, 128> kTagFold = MakeFold(u'a', u'A');
constexpr std::array<char16_t, 128> kHashFold = MakeFold(u'A', u'a');

int32_t Fold(const std::array<char16_t, 128>& table, int32_t unit)
{
    // The range test precedes the cast to size_t, which would turn a negative unit into a huge
    // index.
    return unit < 0 || unit > int32_t(table.size()) - 1 ? unit : int32_t(table[size_t(unit)]);
}

template <class F> uint32_t Hash(uint32_t seed, std::u16string_view text, F fold)
{
    uint32_t h = seed;
    // The arithmetic is unsigned, so overflow wraps at 32 bits. With seed 0 and no folding "ab"
    // gives 97, then (97 * 33) xor 98 = 3299. That is the same step as MarkupValueStep, so the two
    // must change together to keep matching.
    for (char16_t c : text)
        h = (h * 33u) ^ uint32_t(fold(int32_t(c)));
    return h;
}

std::u16string_view ViewOf(Tarvik::String* text)
{
    // The view borrows the string's units and must not outlive it.
    return text != nullptr ? text->View() : std::u16string_view();
}

// The truncation of a single-precision power to an int: out of range gives the integer indefinite value,
// as the hardware conversion does.
uint32_t TruncatedPower(int32_t exponent)
{
    const float power = std::pow(16.0f, float(exponent));
    // 16 to the 7th is 268435456 and fits; the 8th is 4294967296 and takes the fixed value. The
    // test comes before the cast because converting an out-of-range float is undefined in C++.
    return power >= 2147483648.0f ? 0x80000000u : uint32_t(int32_t(power));
}
} // namespace

int32_t RGX_TextTools::FoldTagCase(int32_t unit)
{
    return Fold(kTagFold, unit);
}

int32_t RGX_TextTools::FoldHashCase(int32_t unit)
{
    return Fold(kHashFold, unit);
}

int32_t RGX_TextTools::PlainHash(Tarvik::String* text)
{
    return PlainHash(ViewOf(text));
}

int32_t RGX_TextTools::PlainHash(std::u16string_view text)
{
    // No folding, so the hash is case-sensitive; empty or null text gives 0.
    return int32_t(Hash(0, text, [](int32_t c) { return c; }));
}

uint32_t RGX_TextTools::SeededFoldedHash(Tarvik::String* text)
{
    // "A" and "a" both give (5381 * 33) xor 97 = 177604, and empty or null text gives the seed
    // itself.
    return Hash(5381, ViewOf(text), &FoldHashCase);
}

int32_t RGX_TextTools::HexDigitValue(int32_t unit)
{
    if (unit >= '0' && unit <= '9')
        return unit - '0';
    if (unit >= 'A' && unit <= 'F')
        return unit - 'A' + 10;
    if (unit >= 'a' && unit <= 'f')
        return unit - 'a' + 10;
    // Anything that is not a hex digit counts as 15, just like F, so the result alone cannot tell
    // a caller that the input was invalid.
    return 15;
}

int32_t RGX_TextTools::HexStringValue(Tarvik::String* text)
{
    const std::u16string_view units = ViewOf(text);
    const int32_t n = int32_t(units.size());
    uint32_t sum = 0;
    // The leftmost digit has the highest power: "1F" gives 1 * 16 + 15 = 31. The sum wraps at 32
    // bits, so "FFFFFFFF" comes out as -1. With nine digits the leading one is multiplied by
    // 0x80000000, so "100000000" gives the lowest int.
    for (int32_t i = 0; i < n; ++i)
        sum += uint32_t(HexDigitValue(units[size_t(i)])) * TruncatedPower(n - 1 - i);
    return int32_t(sum);
}
} // namespace Zorva::Text

using Zorva::Text::RGX_CaretSide;
using Zorva::Text::RGX_TextTools;

TARVIK_REGISTER_ENUM(RGX_CaretSide, Zorva::Text::kTextImage, "Zorva.Text", "RGX_CaretSide");

TARVIK_REGISTER(RGX_TextTools, Zorva::Text::kTextImage, "Zorva.Text", "RGX_TextTools")
{
    r.Method("FoldTagCase", &RGX_TextTools::FoldTagCase);
    r.Method("FoldHashCase", &RGX_TextTools::FoldHashCase);
    // PlainHash is overloaded, so the cast selects the String form; the view form is not
    // registered.
    r.Method("PlainHash", static_cast<int32_t (*)(Tarvik::String*)>(&RGX_TextTools::PlainHash));
    r.Method("SeededFoldedHash", &RGX_TextTools::SeededFoldedHash);
    r.Method("HexDigitValue", &RGX_TextTools::HexDigitValue);
    r.Method("HexStringValue", &RGX_TextTools::HexStringValue);

    using ZorvaEngine::Camera;
    using ZorvaEngine::Vector3;
    using Zorva::Text::RGX_TextBase;
    r.StaticConstructor(&RGX_TextTools::InitializeClass);
    r.StaticField("s_rectWorldCorners", &RGX_TextTools::s_rectWorldCorners);
    r.Method("CursorIndexAt",
             static_cast<int32_t (*)(RGX_TextBase*, Vector3, Camera*)>(&RGX_TextTools::CursorIndexAt));
    // The casts tell the two overloads apart under one registered name. Out counts parameters from
    // 0, so 3 marks the caret side reference; inserting a parameter before it means changing that
    // number.
    r.Method("CursorIndexAt", static_cast<int32_t (*)(RGX_TextBase*, Vector3, Camera*, RGX_CaretSide&)>(
                                  &RGX_TextTools::CursorIndexAt))
        .Out(3);
    r.Method("NearestLine", &RGX_TextTools::NearestLine);
    r.Method("NearestCharacterOnLine", &RGX_TextTools::NearestCharacterOnLine);
    r.Method("IsPointInRect", &RGX_TextTools::IsPointInRect);
    r.Method("CharacterAt", &RGX_TextTools::CharacterAt);
    r.Method("NearestCharacter", &RGX_TextTools::NearestCharacter);
    r.Method("WordAt", &RGX_TextTools::WordAt);
    r.Method("NearestWord", &RGX_TextTools::NearestWord);
    r.Method("LineAt", &RGX_TextTools::LineAt);
    r.Method("LinkAt", &RGX_TextTools::LinkAt);
    r.Method("NearestLink", &RGX_TextTools::NearestLink);
    r.Method("ScreenToPlanePoint", &RGX_TextTools::ScreenToPlanePoint).Out(3);
    r.Method("PointInQuad", &RGX_TextTools::PointInQuad);
    r.Method("SegmentDistanceSquared", &RGX_TextTools::SegmentDistanceSquared);
    r.Method("SegmentPlaneIntersection", &RGX_TextTools::SegmentPlaneIntersection).Out(4);
}
