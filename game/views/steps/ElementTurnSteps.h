#pragma once
// Three small turn-end steps of single element classes. ToggleStep flips every switch (a kind-13 element,
// `Shielded` its on state) and redraws it with its indicator. WanderStep moves each wanderer (ElementKind17)
// standing on a roam cell (CellEffectKind3) to a random free roam cell beside it. ElementEffectStep lets
// every kind-113 element play the effect the board's rules give it, one at a time.

#include "game/board/steps/BoardStep.h"

#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class BoardEffect;
class ElementKind13;
class LevelData;

class ToggleStep final : public BoardStep
{
    TARVIK_CLASS(ToggleStep, BoardStep)

public:
    static constexpr int32_t kSwitchUnit = 13; // the unit id of every switch (ElementKind13)
    static constexpr int32_t kWaitMs = 300;
    static constexpr const char* kIndicatorKey = "Indicators/Switch";

    ToggleStep() = default;
    // Draws every switch's state, so that the board shows the level's states before the first turn.
    explicit ToggleStep(LevelData* context);
    void BeginLevel(LevelData* board) override;

    Tarvik::Task* Execute() override;
    void ShowState(ElementKind13* element);

    LevelData* Grid = nullptr;

private:
    void ShowStates();

    // The last wait's delay: the runner awaits each before this step runs again, so it starts again as the next.
    Tarvik::Task* m_Delay = nullptr;
};

class WanderStep final : public BoardStep
{
    TARVIK_CLASS(WanderStep, BoardStep)

public:
    static constexpr int32_t kWandererUnit = 17; // the unit id of every wanderer (ElementKind17)
    static constexpr int32_t kWaitMs = 300;
    static constexpr float kMoveSeconds = 0.3f;

    WanderStep() = default;
    explicit WanderStep(LevelData* context);
    void BeginLevel(LevelData* board) override;

    bool AcceptsCell(BoardCell* cell) override;
    // None when the census of its board holds no wanderer.
    int32_t FirstAcceptedAfter(LevelData* board, const UnitCensus* census, std::span<BoardCell* const> cells) override;
    Tarvik::Task* Execute() override;
    void Collect(BoardCell* cell);
    // The cell's free roam neighbours not yet in the list, up, left, down, right.
    void Candidates(Tarvik::List<BoardCell*>* list, BoardCell* cell);
    // Moves each collected wanderer with a free roam cell beside it; true when one moved.
    bool MoveAll();

    LevelData* Context = nullptr;
    Tarvik::List<BoardCell*>* Wanderers = nullptr;
    bool HasWanderers = false;

private:
    Tarvik::List<BoardCell*>* m_Options = nullptr;
    // The last wait's delay: the runner awaits each before this step runs again, so it starts again as the next.
    Tarvik::Task* m_Delay = nullptr;
};

class ElementEffectStep final : public BoardStep
{
    TARVIK_CLASS(ElementEffectStep, BoardStep)

public:
    static constexpr int32_t kWaitMs = 300;

    ElementEffectStep() = default;
    explicit ElementEffectStep(LevelData* context);
    void BeginLevel(LevelData* board) override;

    Tarvik::Task* Execute() override;

    LevelData* Context = nullptr;
    BoardEffect* Current = nullptr;

private:
    Tarvik::Async<> Run();

    // The last wait's delay: the runner awaits each before this step runs again, so it starts again as the next.
    Tarvik::Task* m_Delay = nullptr;
};
} // namespace Game
