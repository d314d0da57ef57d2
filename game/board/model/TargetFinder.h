#pragma once
// What an attacking unit can hit from its cell, nearest first: elements, the damageable overlays on
// elements, damageable cell effects and breakable barricades of the current stage. Colours 1, 2 and 6 go
// by distance and kind and cannot strike through a barricade at their side; colours 3, 4 and 5 take the
// level's mission targets first. Positions are stage-local.

#include "game/board/model/BoardCell.h"
#include "game/board/model/LevelData.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class IDamageable;

class AttackTarget final : public Tarvik::Object
{
    TARVIK_CLASS(AttackTarget, Tarvik::Object)

public:
    enum Kinds : int32_t
    {
        kElement = 0,
        kOverlay = 1,
        kEffect = 2,
        kBarricade = 3,
    };

    AttackTarget() = default;
    AttackTarget(Tarvik::Object* subject, BoardCell* cell, float distance, int32_t kind)
        : Subject(subject), Cell(cell), Distance(distance), Kind(kind)
    {
    }

    // The subject seen as damageable (every target's subject is).
    IDamageable* get_Damageable();

    Tarvik::Object* Subject = nullptr;
    BoardCell* Cell = nullptr;
    float Distance = 0.0f;
    int32_t Kind = 0;
};

class TargetFinder final : public Tarvik::Object
{
    TARVIK_CLASS(TargetFinder, Tarvik::Object)

public:
    // Zones apply unless ignored or the battle runs in fast mode.
    static Tarvik::List<AttackTarget*>* FindTargets(LevelData* board, ZorvaEngine::Vector2Int attacker, int32_t colour,
                                                    bool ignoreZones);
    // The target a cell offers at the distance, or none.
    static AttackTarget* MakeTarget(BoardCell* cell, bool secondGroup, float distance);
    // The registered view that shows the target, or none.
    static Tarvik::Object* Resolve(AttackTarget* target, LevelData* board);
    // Both cells without a zone, or both in zones of the same id.
    static bool SameZone(BoardCell* a, BoardCell* b);
    // Nearer first; distances equal within the engine's approximate comparison go by kind.
    static bool DistanceOrder(AttackTarget* a, AttackTarget* b);
    // Smaller first: overlay types 1, 9, 4, 2, then every other type.
    static int32_t OverlayPriority(int32_t typeId);
};
} // namespace Game
