#pragma once
// The swap the input layer arms: while armed, the player's pending move of the battle (filled by the input
// layer) is played in the player's state, or claims the reward of a full power meter instead; with no turns
// left the board goes to its hold state. A pending move whose second cell lies off the board is dropped.

#include "game/board/steps/BoardStep.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class LevelData;
class MeterRewardSignal;
class PopupService;

class ArmedSwapStep final : public BoardStep
{
    TARVIK_CLASS(ArmedSwapStep, BoardStep)

public:
    static constexpr float kMoveSeconds = 0.2f;
    static constexpr int32_t kPauseMs = 200;
    static constexpr int32_t kRewardPauseMs = 500;
    static constexpr int32_t kRewardScreen = 2;

    ArmedSwapStep() = default;
    // Listens for the input layer's toggle for the step's life.
    explicit ArmedSwapStep(LevelData* board);
    void BeginLevel(LevelData* board) override;

    void CleanUp() override;
    void Disarm() override;
    void ToggleArmed();
    Tarvik::Task* Execute() override;

    LevelData* Board = nullptr;
    PopupService* Screens = nullptr;
    MeterRewardSignal* Reward = nullptr;
    BoardCell* FirstCell = nullptr;
    BoardCell* SecondCell = nullptr;
    Tarvik::Action<>* m_Toggle = nullptr;

private:
    void Publish();
    Tarvik::Async<> Swap();
    void MoveElementView(BoardCell* cell, BoardCell* to);
};
} // namespace Game
