/*
 * Turns item kinds, levels and guide entries into localised text by building or choosing a key and
 * looking it up in the localisation table. Nothing is cached, so each call makes a fresh lookup.
 */
#include "game/boot/TextKeys.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Localization/LocalizationTable.h"

#include "Tarvik/Registration.h"

#include <cstdio>
#include <string>

namespace Game
{
namespace
{
// The format must hold exactly one %d. The longest key, a description with an eleven-character
// negative number, takes 28 characters, so 64 leaves ample room.
Tarvik::String* Numbered(const char* format, int32_t number)
{
    char key[64];
    std::snprintf(key, sizeof key, format, number);
    return Zorva::Kits::LocalizationTable::Text(key);
}
} // namespace

Tarvik::String* TextKeys::ItemName(int32_t kind)
{
    return Numbered(kItemNameFormat, kind);
}

Tarvik::String* TextKeys::ItemDescription(int32_t kind)
{
    return Numbered(kItemDescriptionFormat, kind);
}

Tarvik::String* TextKeys::ItemLevel(int32_t level)
{
    // Only the word is translated; the number always follows it after a space. If the text is
    // "Level", level 3 gives "Level 3".
    const std::string line =
        Zorva::Kits::LocalizationTable::Text(kItemLevelKey)->ToUtf8() + " " + std::to_string(level);
    return Tarvik::String::New(line.c_str());
}

Tarvik::String* TextKeys::GuideTitle(int32_t entry)
{
    return Numbered(kGuideTitleFormat, entry);
}

Tarvik::String* TextKeys::GuideTextA(int32_t entry)
{
    return Zorva::Kits::LocalizationTable::Text(IsSpecialEntry(entry) ? kGuideTextASpecial : kGuideTextA);
}

Tarvik::String* TextKeys::GuideTextB(int32_t entry)
{
    return Zorva::Kits::LocalizationTable::Text(IsSpecialEntry(entry) ? kGuideTextBSpecial : kGuideTextB);
}
} // namespace Game

TARVIK_REGISTER(Game::TextKeys, Game::kGameImage, "Game", "TextKeys")
{
    using Game::TextKeys;
    r.Method("IsSpecialEntry", &TextKeys::IsSpecialEntry);
    r.Method("ItemName", &TextKeys::ItemName);
    r.Method("ItemDescription", &TextKeys::ItemDescription);
    r.Method("ItemLevel", &TextKeys::ItemLevel);
    r.Method("GuideTitle", &TextKeys::GuideTitle);
    r.Method("GuideTextA", &TextKeys::GuideTextA);
    r.Method("GuideTextB", &TextKeys::GuideTextB);
}
