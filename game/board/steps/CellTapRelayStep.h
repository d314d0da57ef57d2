#pragma once
// Relays the last piece tap the board views reported as a tapped cell when the player's state runs the
// step; taps in between replace each other, so only the last one is relayed.

#include "game/board/steps/BoardStep.h"

#include "Tarvik/Task.h"

#include "Tarvik/Delegate.h"

namespace Game
{
class LevelData;
class PieceTappedSignal;

class CellTapRelayStep final : public BoardStep
{
    TARVIK_CLASS(CellTapRelayStep, BoardStep)

public:
    CellTapRelayStep() = default;
    // Listens for piece taps for the step's life.
    explicit CellTapRelayStep(LevelData* board);
    void BeginLevel(LevelData* board) override;

    void CleanUp() override;
    Tarvik::Task* Execute() override;
    void OnPieceTapped(PieceTappedSignal* signal);

    LevelData* Board = nullptr;
    bool Pending = false;
    PieceTappedSignal* LastTap = nullptr;
    Tarvik::Action<PieceTappedSignal*>* m_Tapped = nullptr;
};
} // namespace Game
