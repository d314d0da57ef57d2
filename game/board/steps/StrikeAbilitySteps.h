#pragma once
// The board strike (30 damage to every barricade and every target of the stage, each with a short hit
// effect) and the cell strike (while armed and charged, empties its marked cell completely, one charge per
// run). The strikeable item of a cell is its first damageable cell effect.

#include "game/board/steps/TargetedAbilityStep.h"

#include <cstdint>

namespace Game
{
class AttackTarget;
class BoardElementBase;
class DamageableEffect;
class IDamageable;
class UnitView;

class BoardStrikeStep final : public TargetedAbilityStep
{
    TARVIK_CLASS(BoardStrikeStep, TargetedAbilityStep)

public:
    static constexpr int32_t kDamage = 30;

    BoardStrikeStep() = default;
    explicit BoardStrikeStep(LevelData* grid);

    int32_t get_AbilityId() override { return 99; }
    Tarvik::Object* BlockReason(ZorvaEngine::Vector2Int /*position*/) override { return nullptr; }
    Tarvik::Task* ExecuteAsync() override;

    void StrikeBarricades(int32_t amount);
    void StrikeTarget(int32_t amount, AttackTarget* record);
    void StrikeElement(BoardCell* cell, int32_t amount);
    void StrikeOverlays(BoardCell* cell, int32_t amount);
    void StrikeItem(BoardCell* cell, int32_t amount);
    void RemoveOverlay(BoardCell* cell, BoardElementBase* overlay);
    // The hit effect at the board point, gone after 0.4 s.
    void ShowHit(float x, float y);
    static void HitDamageable(int32_t amount, IDamageable* target, UnitView* view);

    Tarvik::String* HitEffectName = nullptr;
};

class CellStrikeStep final : public TargetedAbilityStep
{
    TARVIK_CLASS(CellStrikeStep, TargetedAbilityStep)

public:
    CellStrikeStep() = default;
    explicit CellStrikeStep(LevelData* grid) : TargetedAbilityStep(grid) {}
    void BeginLevel(LevelData* board) override;

    int32_t get_AbilityId() override { return 102; }
    Tarvik::Object* BlockReason(ZorvaEngine::Vector2Int /*position*/) override { return nullptr; }
    // Arms the strike at the first cell marked for it, then the base rule.
    void OnActivated(AbilityActivated* message) override;
    // Armed, still worth striking and charged: one charge (the last disarms), then the strike. No
    // AbilityUsed on this path.
    Tarvik::Task* UseChargeAsync() override;
    Tarvik::Task* ExecuteAsync() override;

    bool IsStillValid();
    void StripOverlays();
    void BreakBarricadesAround();
    void KillElement();
    void RemoveStrikeableItem();
    void ShowStrike(float x, float y);

    bool StrikeArmed = false;
    BoardCell* MarkedCell = nullptr;

private:
    Tarvik::Async<> UseCharge();
    Tarvik::Async<> Strike();
};
} // namespace Game
