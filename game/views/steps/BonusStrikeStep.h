#pragma once
// Large matches earn extra strikes: for every group of four or more cells (not one a special made), one to
// three more strikes, or a volley for a group of seven, thrown by further board pieces of the group's colour.
// Where none is left, a piece is conjured beside the board, alternately left and right, stepping down every
// two launches over the whole level. Thrown pieces leave their cells when they fly, not before.

#include "game/board/steps/UnitAttackStep.h"

#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class AttackTarget;
class BoardCell;
class LevelData;
class MatchGroup;

// One throw as the views see it: where it flies, from which pivot, in which colour; equal records count once.
class StrikeRecord final : public Tarvik::Object
{
    TARVIK_CLASS(StrikeRecord, Tarvik::Object)

public:
    StrikeRecord() = default;
    StrikeRecord(ZorvaEngine::Vector2 target, ZorvaEngine::Vector2 origin, int32_t colour)
        : Target(target), Origin(origin), Colour(colour)
    {
    }
    bool SameAs(const StrikeRecord* other) const;

    ZorvaEngine::Vector2 Target{0.0f, 0.0f};
    ZorvaEngine::Vector2 Origin{0.0f, 0.0f};
    int32_t Colour = 0;
};

class BonusStrikeStep final : public UnitAttackStep
{
    TARVIK_CLASS(BonusStrikeStep, UnitAttackStep)

public:
    static constexpr int32_t kSignalPauseMs = 700;
    static constexpr float kConjureOffset = 6.0f;
    static constexpr float kConjureStep = -0.5f;
    static constexpr const char* kThrowEffectKey = "Effects/Throw";

    BonusStrikeStep() = default;
    explicit BonusStrikeStep(LevelData* board) : UnitAttackStep(board) {}
    void BeginLevel(LevelData* board) override;

    Tarvik::Task* Execute() override;
    // The launch hook of every strike: records the throw and queues it at the strike's launch.
    void QueueLaunch(BoardCell* cell, int32_t index, float x, float y) override;

    int32_t LaunchExtra(int32_t count, MatchGroup* group, int32_t index);
    int32_t LaunchSeven(MatchGroup* group, int32_t index);
    void ThrowProjectile(StrikeRecord* record, int32_t index);
    ZorvaEngine::Vector3 ConjurePoint();
    // Standard pieces of the colour that may be thrown, rows outer and columns inner: the first `wanted` of them,
    // or all with a negative count. The list is the step's own, filled anew by each call.
    Tarvik::List<BoardCell*>* Candidates(int32_t colour, int32_t wanted = -1);

    Tarvik::List<StrikeRecord*>* StrikeRecords = Tarvik::New<Tarvik::List<StrikeRecord*>>();
    Tarvik::List<BoardCell*>* ChosenCells = Tarvik::New<Tarvik::List<BoardCell*>>();
    MatchGroup* CurrentGroup = nullptr;
    int32_t LaunchCount = 0;

private:
    Tarvik::Async<> PlayAsync();
    bool LaunchAt(MatchGroup* group, AttackTarget* target, int32_t index);

    Tarvik::List<BoardCell*>* m_Candidates = Tarvik::New<Tarvik::List<BoardCell*>>();
    // The last wait's delay: the runner awaits each before this step runs again, so it starts again as the next.
    Tarvik::Task* m_Delay = nullptr;
};
} // namespace Game
