#pragma once
// The battle's running totals. ScoreKeeperStep listens on the board's signals from construction on, adds
// the points of each scoring event to the level's score, keeps its stars and announces both; it does nothing
// when its state runs. ColorTallyStep adds every match group of the move to its colour's tally, weighted by
// the colour's multiplier, until the level is decided.

#include "game/board/steps/BoardStep.h"

#include <cstdint>

namespace Game
{
class AbilityActivated;
class AttackGroupSignal;
class FlagSetSignal;
class LevelData;

class ScoreKeeperStep final : public BoardStep
{
    TARVIK_CLASS(ScoreKeeperStep, BoardStep)

public:
    ScoreKeeperStep() = default;
    // Starts the score at 0 (announced) and subscribes to the scoring signals.
    explicit ScoreKeeperStep(LevelData* grid);
    void BeginLevel(LevelData* board) override;

    void CleanUp() override;
    void AddScore(int32_t delta);

    void OnGroupResolved(AttackGroupSignal* signal);
    void OnElementDestroyed(FlagSetSignal* signal);
    void OnAbilityActivated(AbilityActivated* signal);

    LevelData* Grid = nullptr;
    bool TopStarsAnnounced = false;
    Tarvik::Action<AttackGroupSignal*>* m_GroupResolved = nullptr;
    Tarvik::Action<FlagSetSignal*>* m_ElementDestroyed = nullptr;
    Tarvik::Action<AbilityActivated*>* m_AbilityActivated = nullptr;

private:
    // The score at 0, announced, and the subscriptions.
    void Start();
};

class ColorTallyStep final : public BoardStep
{
    TARVIK_CLASS(ColorTallyStep, BoardStep)

public:
    ColorTallyStep() = default;
    // Clears the level's colour tally.
    explicit ColorTallyStep(LevelData* grid);
    void BeginLevel(LevelData* board) override;

    // Always already completed.
    Tarvik::Task* Execute() override;
    // The integer part of the colour's multiplier times the count; a multiplier other than 1 is logged.
    int32_t Weighted(int32_t colour, int32_t count);

    LevelData* Grid = nullptr;
};
} // namespace Game
