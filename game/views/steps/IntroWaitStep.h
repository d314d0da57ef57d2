#pragma once
// Holds the opening of a level until its introduction is answered: Run announces the board and waits for
// the answer, which may also come before Run starts. With no answer the level never opens (no time-out).

#include "game/board/steps/BoardStep.h"
#include "game/ui/windows/LockCounter.h"

#include "Tarvik/Task.h"

namespace Game
{
class IntroAnswerSignal;
class LevelData;

class IntroWaitStep final : public BoardStep
{
    TARVIK_CLASS(IntroWaitStep, BoardStep)

public:
    static constexpr const char* kAnswerSound = "IntroAnswered";

    IntroWaitStep() = default;
    // Subscribes to the intro answer for the step's life.
    IntroWaitStep(LevelData* context, Tarvik::Object* levelSource);
    // The board as the context, no level source, as the table makes it.
    void BeginLevel(LevelData* board) override;

    // Arms the gate once.
    Tarvik::Task* Enter() override;
    // Fires BoardReadySignal, then waits for the gate.
    Tarvik::Task* Execute() override;
    void CleanUp() override;
    void OnIntroAnswer(IntroAnswerSignal* signal);

    LockCounter* Gate = Tarvik::New<LockCounter>();
    LevelData* Context = nullptr;
    Tarvik::Object* LevelSource = nullptr;
    Tarvik::Action<IntroAnswerSignal*>* m_Answer = nullptr;

private:
    Tarvik::Async<> Run();
};
} // namespace Game
