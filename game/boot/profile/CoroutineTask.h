#pragma once
// Routines for code that is not a scene component: a task drives its routine on one shared runner component
// that survives scene loads, can be paused, resumed and stopped, and says at its end whether it was stopped.
// The routine never advances in the frame the task starts, so `finished` is never raised inside Start. A stop
// takes effect at the wrapper's next step, also while paused. Main thread only.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/Object.h"

namespace Game
{
// One task's state and the wrapper routine the runner steps.
class TaskState final : public Tarvik::Object
{
    TARVIK_CLASS(TaskState, Tarvik::Object)

public:
    TaskState() = default;
    explicit TaskState(Tarvik::IEnumerator* routine) : routine(routine) {}

    void Start();
    void Pause() { paused = true; }
    void Unpause() { paused = false; }
    void Stop();

    // Raised once, at the end, with whether Stop ended the routine.
    Tarvik::Action<bool>* finished = nullptr;
    Tarvik::IEnumerator* routine = nullptr;
    bool running = false;
    bool paused = false;
    bool stopped = false;

private:
    Tarvik::Enumerator Wrapper();
};

// The component every task runs on; made on first use and kept across scene loads.
class TaskRunner final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(TaskRunner, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kObjectName = "TaskRunner";

    TaskRunner() = default;

    // A new state for the routine, not yet running; makes the runner again when it is gone.
    static TaskState* CreateTask(Tarvik::IEnumerator* routine);

    static TaskRunner* instance;
};

class CoroutineTask final : public Tarvik::Object
{
    TARVIK_CLASS(CoroutineTask, Tarvik::Object)

public:
    CoroutineTask() = default;
    CoroutineTask(Tarvik::IEnumerator* routine, bool autoStart);

    bool get_Running() const { return state->running; }
    bool get_Paused() const { return state->paused; }
    void Start() { state->Start(); }
    void Pause() { state->Pause(); }
    void Unpause() { state->Unpause(); }
    void Stop() { state->Stop(); }
    void StopIfRunning();

    // Waits the seconds in scaled game time, then calls the callback when there is one; already started.
    static CoroutineTask* RunDelayed(Tarvik::Action<>* callback, float seconds);

    void add_finished(Tarvik::Action<bool>* handler) { Tarvik::AddHandler(finished, handler); }
    void remove_finished(Tarvik::Action<bool>* handler) { Tarvik::RemoveHandler(finished, handler); }

    Tarvik::Action<bool>* finished = nullptr;
    TaskState* state = nullptr;

private:
    void OnStateFinished(bool manual);
};
} // namespace Game
