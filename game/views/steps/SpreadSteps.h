#pragma once
// Features that act on their own at the end of a turn. SpreadStep: a spreading layer (a type-9 overlay, level
// 1 or 2) thickens on the elements that carry it and spreads to neighbouring plain pieces and empty cells, a
// weighted-random number of actions per turn (weights from the game data). GrowerStep: growers count down
// and turn into a new element; shooters (kind 14) fire every `Interval` turns at a random plain piece and
// mark it with a shot layer (a type-4 overlay).
//
// Which board classes play which role: a spreading layer is OverlayKind9, an element that keeps its layer
// from spreading carries an OverlayKind8, the element a spread brings into an empty cell is ElementKind11, a
// grower carries an OverlayKind1 that names a type (`Current` the counter, `Total` the type it grows into, `Tier`
// its level).

#include "game/board/steps/BoardStep.h"

#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class LevelData;
class OverlayKind1;

class SpreadStep final : public BoardStep
{
    TARVIK_CLASS(SpreadStep, BoardStep)

public:
    static constexpr const char* kSpreadKey = "Overlays/Spread";
    static constexpr int32_t kMaxLevel = 2;

    SpreadStep() = default;
    explicit SpreadStep(LevelData* context);
    void BeginLevel(LevelData* board) override;

    bool AcceptsCell(BoardCell* cell) override;
    // None when the map's census holds no spread.
    int32_t FirstAcceptedAfter(LevelData* board, const UnitCensus* census, std::span<BoardCell* const> cells) override;
    Tarvik::Task* Execute() override;

    // The number of actions a draw in [0, sum of weights) gives: the weights added until they reach it.
    static int32_t ActionsFor(Tarvik::List<int32_t>* weights, int32_t draw);

    LevelData* Context = nullptr;
    Tarvik::List<int32_t>* ActionWeights = Tarvik::New<Tarvik::List<int32_t>>();

private:
    // The action weights of the units' stats table.
    void ReadWeights();
    void ShowLayer(BoardCell* cell);

    Tarvik::List<BoardCell*>* m_Sources = nullptr;
    Tarvik::List<BoardCell*>* m_Targets = nullptr;
    Tarvik::List<BoardCell*>* m_Upgrades = nullptr;
};

class GrowerStep final : public BoardStep
{
    TARVIK_CLASS(GrowerStep, BoardStep)

public:
    static constexpr int32_t kWaitMs = 300;
    static constexpr const char* kGrowEffectKey = "Effects/Grow";
    static constexpr const char* kShotKey = "Overlays/Shot";
    static constexpr const char* kGrowSound = "Grow";
    static constexpr const char* kShotSound = "Shot";
    static constexpr const char* kImpactSound = "ShotImpact";

    GrowerStep() = default;
    explicit GrowerStep(LevelData* context);
    // The lists stay: every pass empties them first.
    void BeginLevel(LevelData* board) override;

    Tarvik::Task* Execute() override;
    // The shooter in the source marks the target's element; nothing without a target.
    void Shoot(BoardCell* source, BoardCell* target);
    // The stage's growing elements and its shooters that fire this turn (their counts stepped on).
    void Collect();

    LevelData* Context = nullptr;
    Tarvik::List<BoardCell*>* Growers = nullptr;
    Tarvik::List<BoardCell*>* FiringShooters = nullptr;

private:
    Tarvik::Async<> Run();
    Tarvik::Async<> Grow();
    Tarvik::Async<> TransformElement(BoardCell* cell, OverlayKind1* feature);
};
} // namespace Game
