#pragma once
// Special elements brought onto the board in limited numbers. EmitterStep: after a move, every emitter cell
// (CellEffectKind10) gets a new walker (kind 3) whose view slides in from the cell downstream, within the
// level's walker limits (`RamData`: `MaxOnBoard` at once, `Limit` over the level, which the limited-spawn
// mission sets). LimitedSpawnerStep: the refill cells drop kind-4 pieces while the `ScoutData` limits allow
// (`MaxOnBoard` at once, `Total` over the level, `Weight` 0 turns it off). The kind-4 count is taken again
// when the actors' turn opens, and no kind-4 piece drops from then until the player's next turn.

#include "game/views/steps/SpawnerStep.h"

#include "Tarvik/Delegate.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class BoardStateSignal;
class FlagSetSignal;
class LevelData;

class EmitterStep final : public BoardStep
{
    TARVIK_CLASS(EmitterStep, BoardStep)

public:
    static constexpr int32_t kWalkerKind = 3;
    static constexpr float kSlideSeconds = 0.15f;

    EmitterStep() = default;
    explicit EmitterStep(LevelData* context);
    void BeginLevel(LevelData* board) override;

    void CleanUp() override;
    Tarvik::Task* Execute() override;
    // A walker is defeated: it still stands, so the count that frees a place leaves it out.
    void OnElementSignal(FlagSetSignal* signal);

    LevelData* Context = nullptr;
    bool CanSpawn = false;
    Tarvik::Action<FlagSetSignal*>* m_OnElement = nullptr;

private:
    // Counts the emitted units of the board against its limit, then subscribes.
    void Start();
};

class LimitedSpawnerStep final : public SpawnerStep
{
    TARVIK_CLASS(LimitedSpawnerStep, SpawnerStep)

public:
    static constexpr int32_t kScoutKind = 4;

    LimitedSpawnerStep() = default;
    explicit LimitedSpawnerStep(LevelData* context);
    void BeginLevel(LevelData* board) override;

    bool AcceptsCell(BoardCell* cell) override;
    // Its answer is the same for every cell.
    int32_t FirstAcceptedAfter(LevelData*, const UnitCensus*, std::span<BoardCell* const>) override { return -1; }
    // Catches up with the board changes and the count it skipped while disabled.
    void Enable() override;
    void CleanUp() override;
    Tarvik::Task* Execute() override;
    void ClearBlock();
    void RecountAndBlock();
    // Nothing on the way downstream from the cell can fall any more.
    bool IsChainSettled(BoardCell* cell);

    LevelData* Context = nullptr;
    bool CanSpawn = false;
    bool BlockedThisTurn = false;
    Tarvik::Action<BoardStateSignal*>* m_OnState = nullptr;

private:
    // Counts the scouts of the board against its limit, then subscribes.
    void Start();
    void OnState(BoardStateSignal* signal);
    void OnBoardChange();

    // Board changes heard and a recount skipped while disabled.
    bool m_RefillsStale = false;
    bool m_CountStale = false;
};
} // namespace Game
