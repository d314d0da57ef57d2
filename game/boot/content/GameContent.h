#pragma once
// The game content file: the records the screens read beside the levels. It is read and deserialised again
// on every Load, so a content update is seen by the next reader; a missing file raises.

#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class LevelTable;

// One purchasable item: its kind and level, its price in coins and the level id that unlocks it.
class ItemDefinition final : public Tarvik::Object
{
    TARVIK_CLASS(ItemDefinition, Tarvik::Object)

public:
    ItemDefinition() = default;
    ItemDefinition(int32_t kind, int32_t level, int32_t price, int32_t unlockAt)
        : Kind(kind), Level(level), Price(price), UnlockAt(unlockAt)
    {
    }

    int32_t Kind = 0;
    int32_t Level = 0;
    int32_t Price = 0;
    int32_t UnlockAt = 0;
};

class GameContent final : public Tarvik::Object
{
    TARVIK_CLASS(GameContent, Tarvik::Object)

public:
    static constexpr const char* kFileName = "gamecontent.json";

    GameContent() : ItemDefinitions(Tarvik::New<Tarvik::List<ItemDefinition*>>()) {}

    // FileNotFoundException when the file is missing; the serializer's error for a file it cannot read.
    // A file without definitions reads as an empty list.
    static GameContent* Load();
    static Tarvik::String* get_Path();
    // What Load does with the file's text.
    static GameContent* Parse(Tarvik::String* text);

    Tarvik::List<ItemDefinition*>* get_ItemDefinitions() { return ItemDefinitions; }

    Tarvik::List<ItemDefinition*>* ItemDefinitions = nullptr;
    // The unit level table: per level, each unit's experience need; none when the file holds none.
    Game::LevelTable* LevelTable = nullptr;
};
} // namespace Game
