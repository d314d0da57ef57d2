#pragma once
// Units that throw themselves at plain pieces of their zone: the minion spawner (kind 100) turns two pieces
// into minions every pass; the summoner (kind 102) keeps one squad of four minions and calls a new one only
// a pass after the last of the old one is gone; the status thrower (kind 103) puts its status on three
// pieces on the first pass that finds it and every third pass after.

#include "game/board/steps/ElementKindStep.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class MinionSpawnerStep final : public ElementKindStep
{
    TARVIK_CLASS(MinionSpawnerStep, ElementKindStep)

public:
    static constexpr int32_t kAttempts = 2;
    static constexpr int32_t kThrowMs = 300;

    MinionSpawnerStep() = default;
    explicit MinionSpawnerStep(LevelData* board) : ElementKindStep(board) {}

    int32_t get_Kind() override { return 100; }
    Tarvik::Task* ActAsync(UnitPositions* units) override;

private:
    Tarvik::Async<> Act(UnitPositions* units);
};

class MinionSummonerStep final : public ElementKindStep
{
    TARVIK_CLASS(MinionSummonerStep, ElementKindStep)

public:
    static constexpr int32_t kAttempts = 4;
    static constexpr int32_t kThrowMs = 150;
    static constexpr int32_t kFirstCooldown = 2;

    MinionSummonerStep() = default;
    explicit MinionSummonerStep(LevelData* board);
    void ResetKind() override;

    int32_t get_Kind() override { return 102; }
    Tarvik::Task* ActAsync(UnitPositions* units) override;
    // A squad whose minions are all dead is forgotten at the end of the pass.
    Tarvik::Task* Exit() override;

    Tarvik::Dictionary<int32_t, Tarvik::List<ElementBase*>*>* Squads = nullptr;
    Tarvik::Dictionary<int32_t, int32_t>* Cooldown = nullptr;

private:
    Tarvik::Async<> Act(UnitPositions* units);
    void ShowSquad(UnitElement* unit, bool hasSquad);
};

class StatusThrowerStep final : public ElementKindStep
{
    TARVIK_CLASS(StatusThrowerStep, ElementKindStep)

public:
    static constexpr int32_t kAttempts = 3;
    static constexpr int32_t kCastMs = 1200;
    static constexpr int32_t kReleaseMs = 600;
    static constexpr int32_t kThrowMs = 360;
    static constexpr int32_t kFirstCooldown = 3;

    StatusThrowerStep() = default;
    explicit StatusThrowerStep(LevelData* board);
    void ResetKind() override;

    int32_t get_Kind() override { return 103; }
    Tarvik::Task* ActAsync(UnitPositions* units) override;

    Tarvik::Dictionary<int32_t, int32_t>* Cooldown = nullptr;

private:
    Tarvik::Async<> Act(UnitPositions* units);
    void ApplyStatus(UnitElement* unit, BoardCell* target);
};
} // namespace Game
