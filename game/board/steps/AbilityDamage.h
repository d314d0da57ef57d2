#pragma once
// How the volley and the chain hurt what they hit: the amount goes to the target, its health view shows the
// hit, and a target left with no health is taken off the board (the element off its cell, an overlay off
// its element, an item off its cell, a barricade off the level) with its view handed back to the pool.

#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class AttackTarget;
class BoardCell;
class LevelData;
class UnitView;

class AbilityDamage final : public Tarvik::Object
{
    TARVIK_CLASS(AbilityDamage, Tarvik::Object)

public:
    // Nothing for a null target. OwnCell clears the element and takes the item from the target's own cell
    // (the volley's rule) instead of the anchor of a large element.
    static void ApplyTargetDamage(LevelData* grid, BoardCell* cell, AttackTarget* target, int32_t amount,
                                  bool ownCell = false);
    // The damage of abilities: the ability's power times the player's average unit power.
    static int32_t Amount(int32_t power, int32_t unitPower) { return power * unitPower; }
    // A headless effect view from the pool under the key, standing at the board point.
    static UnitView* ShowEffect(const char* key, ZorvaEngine::Vector2 point);
    static UnitView* ShowEffect(Tarvik::String* key, ZorvaEngine::Vector2 point);
};
} // namespace Game
