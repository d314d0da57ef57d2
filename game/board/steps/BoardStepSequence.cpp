#include "game/board/steps/BoardStepSequence.h"

#include "game/board/config/GameSignals.h"
#include "game/board/model/HealthRules.h"
#include "game/board/steps/BoardDelay.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

using namespace Game;

BoardStepSequence::BoardStepSequence(Tarvik::Array<BoardStep*>* steps)
{
    if (steps == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("collection");
    for (int32_t i = 0; i < steps->Length(); ++i)
        m_Steps->Add((*steps)[i]);
    auto* callback = Tarvik::Action<int32_t>::Create(this, &BoardStepSequence::OnStepCompleted);
    for (int32_t i = 0; i < steps->Length(); ++i)
        Tarvik::Ref<BoardStep>((*steps)[i])->set_OnCompleted(callback);
    m_Armed = true;
}

Zorva::Kits::SignalBus* BoardStepSequence::GetSignalBus()
{
    return ResolveSignalBus(m_SignalBus);
}

Tarvik::Task* BoardStepSequence::FirstWait(Phase phase, PhaseCursor& cursor, Tarvik::Task*& pending)
{
    try
    {
        pending = Advance(phase, cursor);
    }
    catch (...)
    {
        // As a routine's task would end.
        return Tarvik::Task::FromException(Tarvik::detail::CurrentExceptionAsScript());
    }
    return pending == nullptr ? Tarvik::Task::get_CompletedTask() : nullptr;
}

Tarvik::Task* BoardStepSequence::RunPhase(Phase phase)
{
    Tarvik::Task* pending = nullptr;
    PhaseCursor cursor{m_Steps->begin(), m_Steps->end()};
    if (Tarvik::Task* done = FirstWait(phase, cursor, pending))
        return done;
    return FinishPhase(phase, cursor, pending);
}

Tarvik::Task* BoardStepSequence::StartPhase(int32_t phase, PhaseRun& run)
{
    run.driving = false;
    if (phase == 0 && (OwnPhaseCalls & kOwnEnterCall) != 0)
        return EnterAsync();
    if (phase == 1 && (OwnPhaseCalls & kOwnExecuteCall) != 0)
        return ExecuteAsync();
    return StartPlainPhase(phase == 0 ? Phase::Enter : phase == 1 ? Phase::Execute : Phase::Exit, run);
}

Tarvik::Task* BoardStepSequence::StartPlainPhase(Phase phase, PhaseRun& run)
{
    run.driving = false;
    run.failure = nullptr;
    // The same first moves as EnterAsync, ExecuteAsync and ExitAsync.
    if (phase == Phase::Execute
            ? !m_Armed
            : MarkOnly(phase == Phase::Enter ? BoardStep::kEnterPhase : BoardStep::kExitPhase, phase == Phase::Enter))
        return Tarvik::Task::get_CompletedTask();
    run.phase = phase;
    run.cursor.emplace(PhaseCursor{m_Steps->begin(), m_Steps->end()});
    Tarvik::Task* pending = nullptr;
    if (Tarvik::Task* done = FirstWait(phase, *run.cursor, pending))
        return done;
    run.driving = true;
    run.Through.Begin();
    return pending;
}

Tarvik::Task* BoardStepSequence::ContinuePhase(PhaseRun& run, Tarvik::Task* finished)
{
    // As FinishPhase goes on after each await: a failure ends the phase with it.
    try
    {
        finished->ThrowIfFaulted();
        return Advance(run.phase, *run.cursor);
    }
    catch (...)
    {
        run.failure = Tarvik::detail::CurrentExceptionAsScript();
        return nullptr;
    }
}

Tarvik::Async<> BoardStepSequence::FinishPhase(Phase phase, PhaseCursor cursor, Tarvik::Task* pending)
{
    while (pending != nullptr)
    {
        co_await pending;
        pending = Advance(phase, cursor);
    }
}

Tarvik::Task* BoardStepSequence::Advance(Phase phase, PhaseCursor& cursor)
{
    const BoardStep::Phase own = phase == Phase::Enter     ? BoardStep::kEnterPhase
                                 : phase == Phase::Execute ? BoardStep::kExecutePhase
                                                           : BoardStep::kExitPhase;
    // A finished task goes on at once (a failed one raises), as awaiting it would.
    const auto wait = [](Tarvik::Task* task) -> Tarvik::Task*
    {
        if (!task->get_IsCompleted())
            return task;
        task->ThrowIfFaulted();
        return nullptr;
    };
    for (; cursor.at != cursor.end; ++cursor.at)
    {
        if (cursor.stage == 0)
        {
            // Cleared while the phase waited: a torn-down level runs none of the old steps after it.
            if (!m_Armed)
                return nullptr;
            cursor.step = *cursor.at;
            cursor.stage = 1;
            if (phase == Phase::Execute && (OwnPhaseCalls & kAroundExecuteCall) != 0)
                if (Tarvik::Task* before = BeforeExecute(cursor.step))
                    if (Tarvik::Task* pending = wait(before))
                        return pending;
        }
        BoardStep* step = cursor.step;
        if (cursor.stage == 1)
        {
            cursor.stage = 2;
            // Steps are plain script objects, which no engine teardown marks destroyed: the null check is all
            // a checked reference would make, without reading the step's class record.
            if (step == nullptr)
                Tarvik::detail::ThrowNullReference();
            BoardStep* const checked = step;
            // A phase the step's class leaves to the base only marks the step: on a running board there is
            // nothing to wait for, so the gate is not asked. A closed gate holds the next step as after any
            // other phase.
            if (!checked->HasOwn(own) && BoardDelay::IsRunning())
            {
                if (phase != Phase::Execute)
                    step->Active = phase == Phase::Enter;
            }
            else
            {
                Tarvik::Task* resumed = BoardDelay::WhenResumed();
                Tarvik::Task* work = phase == Phase::Enter     ? checked->Enter()
                                     : phase == Phase::Execute ? checked->Execute()
                                                               : checked->Exit();
                // Most steps finish at once on an unpaused board: nothing to wait for. On a running board the
                // step's own work is all there is to wait for.
                if (resumed->get_IsCompletedSuccessfully() && work != nullptr && !work->get_IsCompletedSuccessfully())
                {
                    if (Tarvik::Task* pending = wait(work))
                        return pending;
                }
                else if (!resumed->get_IsCompletedSuccessfully() || work == nullptr)
                {
                    auto* both = Tarvik::Array<Tarvik::Task*>::New(2);
                    (*both)[0] = resumed;
                    (*both)[1] = work;
                    if (Tarvik::Task* pending = wait(Tarvik::Task::WhenAll(both)))
                        return pending;
                }
            }
        }
        if (cursor.stage == 2)
        {
            cursor.stage = 3;
            if (phase == Phase::Execute && (OwnPhaseCalls & kAroundExecuteCall) != 0)
                if (Tarvik::Task* after = AfterExecute(step))
                    if (Tarvik::Task* pending = wait(after))
                        return pending;
        }
        cursor.stage = 0;
    }
    return nullptr;
}

bool BoardStepSequence::MarkOnly(BoardStep::Phase own, bool active)
{
    if (!BoardDelay::IsRunning())
        return false;
    // One walk: the steps marked before the first that has work of its own (or is null) are the ones the
    // phase marks first anyway, with nothing run in between, so the phase starts as if none were marked.
    for (BoardStep* step : *m_Steps)
    {
        if (step == nullptr || step->HasOwn(own))
            return false;
        step->Active = active;
    }
    return true;
}

Tarvik::Task* BoardStepSequence::EnterAsync()
{
    if (MarkOnly(BoardStep::kEnterPhase, true))
        return Tarvik::Task::get_CompletedTask();
    return RunPhase(Phase::Enter);
}

Tarvik::Task* BoardStepSequence::ExecuteAsync()
{
    if (!m_Armed)
        return Tarvik::Task::get_CompletedTask();
    return RunPhase(Phase::Execute);
}

Tarvik::Task* BoardStepSequence::ExitAsync()
{
    if (MarkOnly(BoardStep::kExitPhase, false))
        return Tarvik::Task::get_CompletedTask();
    return RunPhase(Phase::Exit);
}

void BoardStepSequence::FireStateSignal()
{
    // Every visit of the state tells the same thing: one record serves them all.
    if (m_StateSignal == nullptr)
        m_StateSignal = Tarvik::New<BoardStateSignal>();
    m_StateSignal->State = get_StateId();
    GetSignalBus()->Fire(m_StateSignal);
}

void BoardStepSequence::Clear()
{
    // As in the phases: a null check, without reading each step's class record for a "destroyed" test.
    for (BoardStep* step : *m_Steps)
    {
        if (step == nullptr)
            Tarvik::detail::ThrowNullReference();
        step->CleanUp();
    }
    // A new list: a phase still awaiting one of the old steps goes on to its next wait, where a torn-down
    // level stops, instead of failing on a list changed under it.
    m_Steps = Tarvik::New<Tarvik::List<BoardStep*>>();
    m_Armed = false;
}

void BoardStepSequence::BeginLevel(Tarvik::List<BoardStep*>* steps)
{
    m_Steps = steps;
    m_Armed = true;
}

TARVIK_REGISTER(BoardStepSequence, kGameImage, "Game", "BoardStepSequence")
{
    r.Field("signalBus", &BoardStepSequence::m_SignalBus);
    r.Field("steps", &BoardStepSequence::m_Steps);
    r.Field("armed", &BoardStepSequence::m_Armed);
    r.Method("get_StateId", &BoardStepSequence::get_StateId);
    r.Method("get_NextState", &BoardStepSequence::get_NextState);
    r.Method("set_NextState", &BoardStepSequence::set_NextState);
    r.Method("get_Steps", &BoardStepSequence::get_Steps);
    r.Method("set_Steps", &BoardStepSequence::set_Steps);
    r.Method("GetSignalBus", &BoardStepSequence::GetSignalBus);
    r.Method("EnterAsync", &BoardStepSequence::EnterAsync);
    r.Method("ExecuteAsync", &BoardStepSequence::ExecuteAsync);
    r.Method("ExitAsync", &BoardStepSequence::ExitAsync);
    r.Method("OnStepCompleted", &BoardStepSequence::OnStepCompleted);
    r.Method("FireStateSignal", &BoardStepSequence::FireStateSignal);
    r.Method("Clear", &BoardStepSequence::Clear);
    r.Method("BeginLevel", &BoardStepSequence::BeginLevel);
}
