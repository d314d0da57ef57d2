#pragma once
// The level's turn budget. TurnsLeftStep sends the resolution to the out-of-turns state (8) once the
// turns are spent; OutOfTurnsStep keeps the count on the board's signals (a move takes one, a grant adds
// its turns) and, when the level cannot go on, asks the screens and waits for them without a time-out.

#include "game/board/steps/BoardStep.h"
#include "game/ui/windows/LockCounter.h"

#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class LevelData;
class TurnLimit;
class TurnsGrantedSignal;

class TurnsLeftStep final : public BoardStep
{
    TARVIK_CLASS(TurnsLeftStep, BoardStep)

public:
    TurnsLeftStep() = default;
    explicit TurnsLeftStep(TurnLimit* limit) : Limit(limit) {}
    // The board's turn limit.
    void BeginLevel(LevelData* board) override;

    // Reports 8 when no turn is left; always completed.
    Tarvik::Task* Execute() override;

    TurnLimit* Limit = nullptr;
};

class OutOfTurnsStep final : public BoardStep
{
    TARVIK_CLASS(OutOfTurnsStep, BoardStep)

public:
    static constexpr int32_t kLevelOverState = 9; // no state of the table: the controller ends the level

    OutOfTurnsStep() = default;
    explicit OutOfTurnsStep(LevelData* board);
    void BeginLevel(LevelData* board) override;

    Tarvik::Task* Execute() override;
    void CleanUp() override;

    // The screens are done with the out-of-turns signal.
    void OnLockReleased();
    void OnMoveMade();
    void OnTurnsGranted(TurnsGrantedSignal* grant);

    LockCounter* Lock = Tarvik::New<LockCounter>();
    LevelData* Board = nullptr;
    Tarvik::Action<>* m_Release = nullptr;
    Tarvik::Action<>* m_MoveMade = nullptr;
    Tarvik::Action<TurnsGrantedSignal*>* m_Granted = nullptr;

private:
    TurnLimit* Limit();
    Tarvik::Async<> Run();
    Tarvik::Async<> Grant(int32_t delayMs);
    void FireTurnsChanged(bool granted);
};
} // namespace Game
