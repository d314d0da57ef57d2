#pragma once
// Opens a level: puts the board's backdrop in front of the camera, fits it to the board's rows and stage,
// then, after a short pause, opens the first battle screen. The backdrop is a pooled view; cleaning the step
// up hands it back.

#include "game/board/steps/BoardStep.h"

#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class LevelData;
class UnitView;

class BoardBackdropStep final : public BoardStep
{
    TARVIK_CLASS(BoardBackdropStep, BoardStep)

public:
    static constexpr const char* kBackdropKey = "Board/Backdrop";
    static constexpr int32_t kScreenPauseMs = 10;

    BoardBackdropStep() = default;
    explicit BoardBackdropStep(LevelData* board) : Board(board) {}
    // The backdrop went back with the clean-up.
    void BeginLevel(LevelData* board) override;

    Tarvik::Task* Execute() override;
    // Hands the backdrop back; nothing before Execute made one.
    void CleanUp() override;

    LevelData* Board = nullptr;
    UnitView* Backdrop = nullptr;

private:
    Tarvik::Async<> Run();

    // The last wait's delay: the runner awaits each before this step runs again, so it starts again as the next.
    Tarvik::Task* m_Delay = nullptr;
};
} // namespace Game
