#pragma once
// Steps and a state for the tests of the board's turn machinery: each step notes its phases in one journal
// ("<name> <phase>"), may report a state from Execute and may end Execute only after a board wait.

#include "game/board/model/BoardCell.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/steps/BoardStepSequence.h"

#include <string>
#include <vector>

namespace steptest
{
std::vector<std::string>& Journal();

class RecordingStep final : public Game::BoardStep
{
    TARVIK_CLASS(RecordingStep, Game::BoardStep)

public:
    RecordingStep() = default;
    RecordingStep(const char* name, int32_t report = -1, int32_t waitMs = 0)
        : Name(name), Report(report), WaitMs(waitMs)
    {
    }

    Tarvik::Task* Enter() override
    {
        Journal().push_back(std::string(Name) + " enter");
        return BoardStep::Enter();
    }
    Tarvik::Task* Execute() override
    {
        ++Executions;
        Journal().push_back(std::string(Name) + " execute");
        if (Report >= 0)
            get_OnCompleted()->Invoke(Report);
        if (WaitMs == 0 && Until == nullptr)
            return BoardStep::Execute();
        return FinishLater();
    }
    Tarvik::Task* Exit() override
    {
        Journal().push_back(std::string(Name) + " exit");
        return BoardStep::Exit();
    }
    void CleanUp() override
    {
        BoardStep::CleanUp();
        Journal().push_back(std::string(Name) + " cleanup");
    }
    void BeginLevel(Game::LevelData* board) override
    {
        BoardStep::BeginLevel(board);
        Journal().push_back(std::string(Name) + " begin");
    }
    // Every cell, unless the step is set to accept only the one at (AcceptRow, AcceptColumn) or none (-2).
    bool AcceptsCell(Game::BoardCell* cell) override
    {
        return AcceptRow == -1 || (cell->Position.m_Y == AcceptRow && cell->Position.m_X == AcceptColumn);
    }

    const char* Name = "";
    int32_t Report = -1;
    int32_t WaitMs = 0;
    int32_t Executions = 0;
    int32_t AcceptRow = -1;
    int32_t AcceptColumn = -1;
    // When set, Execute ends once this task has, instead of after a board wait.
    Tarvik::Task* Until = nullptr;

private:
    Tarvik::Async<> FinishLater()
    {
        if (Until != nullptr)
            co_await Until;
        else
            co_await Game::BoardDelay::Wait(WaitMs);
        Journal().push_back(std::string(Name) + " done");
    }
};

// A state numbered 4 whose default next state is 3.
class TestState final : public Game::BoardStepSequence
{
    TARVIK_CLASS(TestState, Game::BoardStepSequence)

public:
    explicit TestState(Tarvik::Array<Game::BoardStep*>* steps) : BoardStepSequence(steps) {}
    int32_t get_StateId() override { return 4; }
    int32_t get_NextState() override { return Next; }
    void set_NextState(int32_t state) override { Next = state; }
    void BeginLevel(Tarvik::List<Game::BoardStep*>* steps) override
    {
        Next = 3;
        BoardStepSequence::BeginLevel(steps);
    }
    int32_t Next = 3;
};
} // namespace steptest
