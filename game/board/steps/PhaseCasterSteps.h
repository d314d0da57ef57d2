#pragma once
// The phase caster (kind 107) hexes the elements of the cells the level tags for it, one tag set per phase,
// first those left of its column, then the rest; it casts on the first pass that finds it, four passes later
// and every five passes after, alternating the two phases of its life. Its first lethal hit makes it fall:
// its hexes are lifted and, at the end of the next settle (state 1), the rebirth step raises it with more
// health to cast its second life's phases.

#include "game/board/steps/ElementKindStep.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class BossKind107;
class BossSignal;
class CellEffectKind102;
class LockCounter;

class PhaseCasterStep : public ElementKindStep
{
    TARVIK_CLASS(PhaseCasterStep, ElementKindStep)

public:
    static constexpr int32_t kSideMs = 900;
    static constexpr int32_t kRecastPasses = 5;
    static constexpr int32_t kHexKind = 2;

    PhaseCasterStep() = default;
    explicit PhaseCasterStep(LevelData* board);
    void ResetKind() override;

    int32_t get_Kind() override { return 107; }
    void SetUp() override;
    void CleanUp() override;
    Tarvik::Task* ActAsync(UnitPositions* units) override;

    // The phase after a cast, and the level of the hexes, of a caster's life.
    static int32_t NextPhase(BossKind107* caster);
    static int32_t HexLevel(BossKind107* caster);
    Tarvik::Task* CastAsync(BossKind107* caster, int32_t phase, LockCounter* busy);
    Tarvik::Task* RecastAsync(BossKind107* caster, LockCounter* busy);
    void ApplyHex(int32_t casterId, ElementBase* target, int32_t level);
    void OnUnitFallen(BossSignal* signal);

    Tarvik::Dictionary<CellEffectKind102*, BoardCell*>* TaggedCells = nullptr;
    Tarvik::Dictionary<int32_t, int32_t>* PassCounter = nullptr;
    Tarvik::Dictionary<int32_t, Tarvik::List<ElementBase*>*>* Victims = nullptr;
    Tarvik::List<UnitElement*>* Fallen = nullptr;
    Tarvik::Action<BossSignal*>* m_Fallen = nullptr;

protected:
    ZorvaEngine::Vector2Int PositionOf(UnitElement* unit);

private:
    Tarvik::Async<> Act(UnitPositions* units);
    Tarvik::Async<> Cast(BossKind107* caster, int32_t phase, LockCounter* busy);
    Tarvik::Async<> Recast(BossKind107* caster, LockCounter* busy);
};

// Raises the fallen casters at the end of the settle state; it takes part in every level.
class PhaseCasterRebirthStep final : public PhaseCasterStep
{
    TARVIK_CLASS(PhaseCasterRebirthStep, PhaseCasterStep)

public:
    static constexpr int32_t kStartMs = 300;
    static constexpr int32_t kRiseMs = 1000;

    PhaseCasterRebirthStep() = default;
    explicit PhaseCasterRebirthStep(LevelData* board) : PhaseCasterStep(board) {}

    bool AcceptsCell(BoardCell*) override { return true; }
    Tarvik::Task* Execute() override { return Tarvik::Task::get_CompletedTask(); }
    Tarvik::Task* Exit() override;

private:
    Tarvik::Async<> Revive();
};
} // namespace Game
