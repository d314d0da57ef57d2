/*
 * Builds a random two-word name from the fixed word lists in the header.
 */
#include "game/boot/profile/NameGenerator.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Random.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
Tarvik::String* NameGenerator::RandomName()
{
    // The counts size the word arrays as well, so a raised count needs its new word, or the added
    // slot holds a null pointer.
    const int32_t first = ZorvaEngine::Random::Range(0, kFirstCount);
    const int32_t second = ZorvaEngine::Random::Range(0, kSecondCount);
    const std::string name = std::string(kFirstWords[first]) + kSeparator + kSecondWords[second];
    return Tarvik::String::New(name.c_str());
}
} // namespace Game

TARVIK_REGISTER(Game::NameGenerator, Game::kGameImage, "Game", "NameGenerator")
{
    r.Method("RandomName", &Game::NameGenerator::RandomName);
}
