#include "game/boot/profile/TextFormat.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
Tarvik::String* TextFormat::FormatLong(int64_t value)
{
    // The magnitude as unsigned: the most negative value has no positive counterpart.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i)
    {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += kGroupSeparator;
        text += digits[i];
    }
    return Tarvik::String::New(value < 0 ? "-" + text : text);
}
} // namespace Game

TARVIK_REGISTER(Game::TextFormat, Game::kGameImage, "Game", "TextFormat")
{
    r.Method("FormatInt", &Game::TextFormat::FormatInt);
    r.Method("FormatLong", &Game::TextFormat::FormatLong);
}
