#pragma once
// A game item as the screens hand it around: its kind, level and count, and the content definition it was
// linked to. The item signal tells the HUD and the item catalogue what happened to one (kind 0 used, 1
// shown on the battle screen, 2 selected or granted); the used-item signal goes with kind 0.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Sprite;
}

namespace Game
{
class ItemDefinition;

class GameItem : public Tarvik::Object
{
    TARVIK_CLASS(GameItem, Tarvik::Object)

public:
    GameItem() = default;
    GameItem(int32_t itemKind, int32_t itemLevel, int32_t itemCount = 1)
        : kind(itemKind), level(itemLevel), count(itemCount)
    {
    }
    static GameItem* Create(int32_t kind, int32_t level);

    virtual int32_t get_Kind() { return kind; }
    int32_t get_Level() const { return level; }
    int32_t get_Count() const { return count; }
    void set_Count(int32_t value) { count = value; }
    bool get_IsFree() const { return isFree; }
    void set_IsFree(bool value) { isFree = value; }
    // The picture the slots show; none until the reward sprites give one.
    ZorvaEngine::Sprite* get_Icon() const { return icon; }
    // The localised name of the kind ("item.name.<kind>").
    virtual Tarvik::String* get_Name();
    virtual void SetDefinition(ItemDefinition* value) { definition = value; }
    ItemDefinition* get_Definition() const { return definition; }

    int32_t kind = 0;
    int32_t level = 0;
    int32_t count = 1;
    bool isFree = false;
    ZorvaEngine::Sprite* icon = nullptr;
    ItemDefinition* definition = nullptr;
};

class ItemSignal final : public Tarvik::Object
{
    TARVIK_CLASS(ItemSignal, Tarvik::Object)

public:
    static constexpr int32_t kUsed = 0;
    static constexpr int32_t kShown = 1;
    static constexpr int32_t kSelected = 2;

    ItemSignal() = default;
    ItemSignal(int32_t signalKind, GameItem* signalItem) : Kind(signalKind), Item(signalItem) {}

    int32_t get_Kind() const { return Kind; }
    GameItem* get_Item() const { return Item; }

    int32_t Kind = 0;
    GameItem* Item = nullptr;
};

class ItemUsedSignal final : public Tarvik::Object
{
    TARVIK_CLASS(ItemUsedSignal, Tarvik::Object)

public:
    ItemUsedSignal() = default;
    explicit ItemUsedSignal(GameItem* usedItem) : Item(usedItem) {}

    GameItem* Item = nullptr;
};
} // namespace Game
