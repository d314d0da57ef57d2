#pragma once
// Matched units leave the board and attack: each picks its first target, deals its damage at once in the
// model (criticals, colour bonus, removals), and the views replay every attack on its own track in three
// timed phases (launch, hit, finish), the tracks starting 50 ms apart.

#include "game/board/model/TargetFinder.h"
#include "game/board/steps/BoardStep.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Tarvik
{
class Exception;
class SendOrPostCallback;
class SynchronizationContext;
} // namespace Tarvik

namespace Game
{
class AttackTrack;
class BattleProgress;
class BoardCell;
class LevelData;

// One view call of an attack's replay, kept as plain data until its phase comes (defined beside the step).
struct QueuedCall;
// The block the calls of a pass are queued in, with the count of replays reading it.
struct QueuedCalls;
// The replay routines kept for the places of a pass's tracks (defined beside the step).
struct ReplayPlaces;

// The damage and the critical flag of one attack: a value of the attack's own, made on the stack.
struct AttackInfo
{
    int32_t Damage = 0;
    bool Critical = false;
};

class UnitAttackStep : public BoardStep
{
    TARVIK_CLASS(UnitAttackStep, BoardStep)

public:
    UnitAttackStep() = default;
    explicit UnitAttackStep(LevelData* board);
    // The board, the tracks kept as spares, and a new critical countdown drawn as the constructor draws it.
    void BeginLevel(LevelData* board) override;

    // Announces every group, then the attack pass.
    Tarvik::Task* Execute() override;
    // Every attacker of every group in order: attacks prepared, cells emptied, then the replay.
    Tarvik::Task* AttackPass();

    virtual int32_t AttackDurationMs() { return 350; }
    // How far apart the replays of the attacks start.
    virtual int32_t TrackStartMs() { return AttackDurationMs() / 7; }
    virtual void PrepareAttack(BoardCell* cell, int32_t index, int32_t power);
    // Picks the first target and decides the critical hit.
    virtual void ComputeAttack(ZorvaEngine::Vector2Int position, BoardCell* cell, int32_t power, int32_t colour,
                               int32_t index);
    // Applies the damage in the model and queues the views' replay; true when an attack was queued.
    bool ApplyAttack(int32_t damage, int32_t colour, BoardCell* cell, AttackTarget* target, int32_t index,
                     bool critical);
    // ApplyAttack on a target as its search found it (none: null).
    bool ApplyAttackOn(int32_t damage, int32_t colour, BoardCell* cell, const FoundTarget* target, int32_t index,
                       bool critical);
    // Moves the attacker's view to the point at launch.
    virtual void QueueLaunch(BoardCell* cell, int32_t index, float x, float y);
    virtual Tarvik::Task* RunAttacks();
    Tarvik::Task* RunTrack(AttackTrack* track);
    // An empty track: one that an earlier pass used, or a new one.
    AttackTrack* NewTrack();
    // Made beside the track's class, which this header only names.
    static Tarvik::List<AttackTrack*>* NewTrackList();

    LevelData* Board = nullptr;
    Tarvik::List<AttackTrack*>* Tracks = NewTrackList();
    int32_t CritCountdown = -1;
    int32_t GroupSize = 0;
    int32_t CritCount = -1;
    bool Attacked = false;
    // The tracks of the passes before, for later passes and levels: a turn's attacks make no new tracks.
    Tarvik::List<AttackTrack*>* SpareTracks = NewTrackList();

protected:
    BattleProgress* Progress();
    // Empties the cell as the attacks do: the searches after it keep their index.
    void TakeElement(BoardCell* cell);
    // After a change of the board the step made itself, when the stamp stood at `before`; `emptied` is the cell
    // it emptied, if it emptied one. The step's indexes follow it.
    virtual void Followed(uint64_t before, BoardCell* emptied);

    // What the searches of this step's attacks found worth walking; the step's own removals carry it along.
    StageTargets m_Targets;

private:
    void TryAttack(BoardCell* cell, int32_t index, int32_t power);
    void QueueRelease(BoardCell* cell, int32_t index);
    // A new call for the track's phase, placed after the actions others added to that phase so far.
    QueuedCall& Queue(AttackTrack* track, int32_t phase, int32_t call);
    // The calls of the next pass start again: in the same block unless a replay still reads it.
    void RestartCalls();
    void RunCall(const QueuedCall& call);
    // The track's phase: its queued calls (from its first, `first`) and its own actions, in the order they were
    // added.
    void RunPhase(const QueuedCalls* calls, int32_t first, AttackTrack* track, int32_t phase);
    // The replay of the pass: on the step's kept pass routine while no other run is live, else on a routine of
    // its own (RunBeside). Its task ends when the pass's last replay has played.
    Tarvik::Task* RunAll();
    Tarvik::Async<> RunBeside();
    // The routine of the step's own passes: one pass after another, each handed over by RunAll, which resumes it.
    Tarvik::Async<> PassRoutine();
    // The track's replay from the calls of its pass: a replay that starts after the step moved on keeps them.
    // `slot` is the place of the track's delay among the step's kept ones; -1 for none.
    Tarvik::Task* StartReplay(AttackTrack* track, const QueuedCalls* calls, int32_t slot);
    // The replay's routine, for a track with a launch or a hit; `first` is the track's first call.
    Tarvik::Async<> Replay(AttackTrack* track, const QueuedCalls* calls, int32_t first, int32_t slot);
    // A timed wait from the delay kept in the slot, which starts again when no one waits on it any more.
    Tarvik::Task* WaitIn(int32_t slot, int32_t milliseconds);
    // The replay of the track at its place in the step's own pass: played as StartReplay plays it, by the
    // routine kept for the place (a new one the first time), and counted until its finish.
    void ReplayInPlace(int32_t place, AttackTrack* track, const QueuedCalls* calls);
    // The routine of a place: one replay after another, each handed over by ReplayInPlace, which resumes it.
    Tarvik::Async<> PlaceRoutine(int32_t place);
    // The failure of the first place of the pass whose replay failed; null when none did.
    Tarvik::Exception* FirstFailure() const;
    // The pass routine, resumed through the context it waited on once its pass's last replay has played, as a
    // task's waiter is.
    static void ResumePass(Tarvik::Object* step);
    static Tarvik::SendOrPostCallback* PassCallback();

    // The view calls queued for this pass's replays, in collector memory: no delegate or closure per call.
    QueuedCalls* m_Calls = nullptr;
    // The replays under way, over all levels.
    int32_t m_LiveRuns = 0;
    // The delays the replays and the track starts waited on last, kept for their next waits: slot 0 the
    // starts', then one for each track of a pass by its place.
    Tarvik::List<Tarvik::Task*>* m_Delays = Tarvik::New<Tarvik::List<Tarvik::Task*>>();
    // The step's own pass (no other run live): its places' routines and the replays still playing; the pass
    // routine waiting for them once every track has started (null until then, and when none was playing), the
    // context it waits on, and the failure it resumes with.
    ReplayPlaces* m_Places = nullptr;
    int32_t m_PassCount = 0;
    int32_t m_PassLeft = 0;
    void* m_PassWaiter = nullptr;
    Tarvik::SynchronizationContext* m_PassContext = nullptr;
    Tarvik::Exception* m_PassFailure = nullptr;
    // The pass routine waiting for its next pass (null before the first and while it plays one), and the task of
    // the pass handed to it.
    void* m_PassRoutine = nullptr;
    Tarvik::Task* m_NextPass = nullptr;
};
} // namespace Game
