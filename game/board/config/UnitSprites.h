#pragma once
// The pictures of the units by kind and id: a settings asset of the built-in resources, reached through a
// service of the project-wide container that loads it on first use. A lookup answers the first matching
// entry, and none for a unit no entry covers or when the resources hold no table.

#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Sprite.h"

#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class UnitSpriteEntry final : public Tarvik::Object
{
    TARVIK_CLASS(UnitSpriteEntry, Tarvik::Object)

public:
    ZorvaEngine::Sprite* Sprite = nullptr;
    int32_t UnitKind = 0;
    int32_t UnitId = 0;
};

class UnitSpriteTable final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(UnitSpriteTable, ZorvaEngine::ScriptableObject)

public:
    UnitSpriteTable() : Entries(Tarvik::New<Tarvik::List<UnitSpriteEntry*>>()) {}

    Tarvik::List<UnitSpriteEntry*>* Entries = nullptr;
};

class UnitSpriteLookup final : public Tarvik::Object
{
    TARVIK_CLASS(UnitSpriteLookup, Tarvik::Object)

public:
    UnitSpriteLookup();
    static Tarvik::String* ResourcePath();

    ZorvaEngine::Sprite* Find(int32_t unitKind, int32_t unitId);

    UnitSpriteTable* m_Table = nullptr;
};
} // namespace Game
