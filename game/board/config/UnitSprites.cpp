/*
 * Loads the table of unit pictures once, when the lookup is constructed, and then answers searches
 * from it by unit kind and id.
 */
#include "game/board/config/UnitSprites.h"

#include "game/util/AssetAttributes.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

namespace
{
constexpr char kUnitSpriteMenu[] = "Sprite Resolver/Units";
// Matches the last part of ResourcePath; the constructor doesn't find a table stored under another
// name.
constexpr char kUnitSpriteName[] = "UnitSpriteTable";
} // namespace

namespace Game
{
Tarvik::String* UnitSpriteLookup::ResourcePath()
{
    return Tarvik::String::New("Settings/UnitSpriteTable");
}

// A failed load isn't reported here: m_Table stays null and Find answers null for every unit.
UnitSpriteLookup::UnitSpriteLookup()
    : m_Table(
          Tarvik::As<UnitSpriteTable>(ZorvaEngine::Resources::Load(ResourcePath(), Tarvik::TypeOf<UnitSpriteTable>())))
{
}

// Walks the entries in order and skips null ones. Kind and id must both match, so an entry for
// kind 1, id 5 doesn't serve kind 2, id 5. A matching entry without a picture ends the search too,
// and its null looks the same as no match.
ZorvaEngine::Sprite* UnitSpriteLookup::Find(int32_t unitKind, int32_t unitId)
{
    for (int32_t i = 0; m_Table != nullptr && m_Table->Entries != nullptr && i < m_Table->Entries->Count(); ++i)
        if (UnitSpriteEntry* entry = (*m_Table->Entries)[i])
            if (entry->UnitKind == unitKind && entry->UnitId == unitId)
                return entry->Sprite;
    return nullptr;
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(UnitSpriteEntry, kGameImage, "Game", "UnitSpriteEntry")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Sprite", &UnitSpriteEntry::Sprite);
    r.Field("UnitKind", &UnitSpriteEntry::UnitKind);
    r.Field("UnitId", &UnitSpriteEntry::UnitId);
}
TARVIK_REGISTER(UnitSpriteTable, kGameImage, "Game", "UnitSpriteTable")
{
    r.Attribute<AssetCreationMenuAttribute>(&AssetMenu<kUnitSpriteMenu, kUnitSpriteName>);
    r.Field("Entries", &UnitSpriteTable::Entries);
}
TARVIK_REGISTER(UnitSpriteLookup, kGameImage, "Game", "UnitSpriteLookup")
{
    r.Method("Find", &UnitSpriteLookup::Find);
}
