#pragma once
// Carries out the player's swap of two neighbouring elements. A swap request on the signal bus is kept
// (one at a time: requests while one waits are dropped) and played when the player's state runs the step:
// the swap is checked, the two elements change cells in the model, both views move, and after a pause the
// board goes on to resolve the move when a run formed, or both elements go back. Main thread only.

#include "game/board/steps/BoardStep.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class BoardModeSignal;
class LevelData;
class SwapRequestSignal;

class SwapStep final : public BoardStep
{
    TARVIK_CLASS(SwapStep, BoardStep)

public:
    static constexpr float kMoveSeconds = 0.2f;
    static constexpr int32_t kPauseMs = 200;
    static constexpr const char* kSwapSound = "Swap";
    static constexpr const char* kSwapEffectKey = "Effects/Swap";
    static constexpr const char* kReactionClip = "Refuse";

    SwapStep() = default;
    // Listens for board modes and swap requests for the step's life.
    explicit SwapStep(LevelData* board);
    void BeginLevel(LevelData* board) override;

    void CleanUp() override;
    Tarvik::Task* Execute() override;

    void OnBoardMode(BoardModeSignal* signal);
    void OnSwapRequest(SwapRequestSignal* request);
    // Checks the swap from the source cell and, when allowed, exchanges the two elements in the model.
    bool TrySwap(ZorvaEngine::Vector2Int direction);
    void MoveElementView(BoardCell* cell, ZorvaEngine::Vector2Int point);
    void MarkElement(BoardCell* cell, bool flag);

    LevelData* Board = nullptr;
    BoardCell* Source = nullptr;
    BoardCell* Target = nullptr;
    bool Pending = false;
    SwapRequestSignal* Request = nullptr;
    Tarvik::Action<BoardModeSignal*>* m_Mode = nullptr;
    Tarvik::Action<SwapRequestSignal*>* m_Request = nullptr;

private:
    Tarvik::Async<> Run();
    Tarvik::Async<> SwapRoutine(ZorvaEngine::Vector2Int direction);
    void React(BoardCell* cell);
    ZorvaEngine::Vector2Int PositionOf(BoardCell* cell);

    // The last pause's delay: a swap awaits its pauses one after the other, and the runner each swap.
    Tarvik::Task* m_Delay = nullptr;
};
} // namespace Game
