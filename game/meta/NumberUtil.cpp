/*
 * Joins two numbers by their zero-padded decimal texts.
 */
#include "game/meta/NumberUtil.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace Game
{
namespace
{
// A sign, then at least three digits.
std::string ThreeDigits(int32_t value)
{
    // Widened to 64 bits first, because negating the lowest int32_t would overflow in 32 bits.
    const int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
    char digits[24];
    std::snprintf(digits, sizeof(digits), "%03lld", static_cast<long long>(magnitude));
    return (value < 0 ? "-" : "") + std::string(digits);
}
} // namespace

int32_t NumberUtil::ConcatInts(int32_t a, int32_t b)
{
    const std::string text = ThreeDigits(a) + ThreeDigits(b);
    int32_t result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    // Parsing must reach the end of the text: (4, -1) gives "004-001", which stops at the inner
    // minus and yields 0.
    return error == std::errc() && end == text.data() + text.size() ? result : 0;
}
} // namespace Game

TARVIK_REGISTER(Game::NumberUtil, Game::kGameImage, "Game", "NumberUtil")
{
    r.Method("ConcatInts", &Game::NumberUtil::ConcatInts);
}
