/*
 * A CoroutineTask owns a TaskState, which CreateTask makes after ensuring that the shared runner
 * exists. Start hands the state's Wrapper to the runner, and the wrapper steps the caller's
 * routine and reads the running and paused flags between steps. When it ends, its finished event
 * passes through OnStateFinished to the task's own subscribers.
 */
#include "game/boot/profile/CoroutineTask.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

namespace Game
{
TaskRunner* TaskRunner::instance = nullptr;

namespace
{
// The wait is handed to the engine, so pausing the task does not stretch it: the seconds run on,
// and the callback is then held back until Unpause.
Tarvik::Enumerator DelayedCall(Tarvik::Action<>* callback, float seconds)
{
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(seconds);
    if (callback != nullptr)
        callback->Invoke();
}
} // namespace

// Meant to be called once per state: a second call would start another wrapper over the same
// routine, and an earlier stop would still be reported.
void TaskState::Start()
{
    running = true;
    TaskRunner::instance->StartCoroutine(Wrapper());
}

void TaskState::Stop()
{
    // Kept apart from running, which also turns false at a natural end; finished needs to tell the
    // two apart.
    stopped = true;
    running = false;
}

Tarvik::Enumerator TaskState::Wrapper()
{
    // The routine's first step waits for the next frame.
    co_yield nullptr;
    // If Stop follows Start in the same frame, this test fails on the first resume: the routine is
    // never stepped and finished gets true.
    while (running)
    {
        if (paused)
        {
            co_yield nullptr;
            continue;
        }
        // The routine's current value is passed on unchanged, so its own waits work as if the
        // engine ran it directly. A null routine ends here at once, with finished getting false.
        if (routine != nullptr && routine->MoveNext())
            co_yield routine->get_Current();
        else
            running = false;
    }
    if (Tarvik::Action<bool>* handlers = finished)
        handlers->Invoke(stopped);
}

TaskState* TaskRunner::CreateTask(Tarvik::IEnumerator* routine)
{
    // The engine's own test is used because a destroyed component can leave a non-null pointer
    // behind.
    if (!ZorvaEngine::Object::op_Implicit(instance))
    {
        auto* host = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New(kObjectName));
        host->set_isStatic(true);
        instance = host->AddComponent<TaskRunner>();
        ZorvaEngine::Object::DontDestroyOnLoad(instance);
    }
    return Tarvik::New<TaskState>(routine);
}

CoroutineTask::CoroutineTask(Tarvik::IEnumerator* routine, bool autoStart) : state(TaskRunner::CreateTask(routine))
{
    // Attached before any start, so the end cannot be missed. Callers can still add handlers after
    // an automatic start.
    Tarvik::AddHandler(state->finished, Tarvik::Action<bool>::Create(this, &CoroutineTask::OnStateFinished));
    if (autoStart)
        Start();
}

void CoroutineTask::StopIfRunning()
{
    // Without this check, stopping a task that has not started would mark it as stopped before it
    // ever ran.
    if (get_Running())
        Stop();
}

CoroutineTask* CoroutineTask::RunDelayed(Tarvik::Action<>* callback, float seconds)
{
    return Tarvik::New<CoroutineTask>(static_cast<Tarvik::IEnumerator*>(DelayedCall(callback, seconds)), true);
}

void CoroutineTask::OnStateFinished(bool manual)
{
    if (Tarvik::Action<bool>* handlers = finished)
        handlers->Invoke(manual);
}
} // namespace Game

TARVIK_REGISTER(Game::TaskState, Game::kGameImage, "Game", "TaskState")
{
    r.Field("finished", &Game::TaskState::finished);
    r.Field("running", &Game::TaskState::running);
    r.Field("paused", &Game::TaskState::paused);
    r.Field("stopped", &Game::TaskState::stopped);
    r.Method("Start", &Game::TaskState::Start);
    r.Method("Pause", &Game::TaskState::Pause);
    r.Method("Unpause", &Game::TaskState::Unpause);
    r.Method("Stop", &Game::TaskState::Stop);
}
TARVIK_REGISTER(Game::TaskRunner, Game::kGameImage, "Game", "TaskRunner")
{
    r.Method("CreateTask", &Game::TaskRunner::CreateTask);
}
TARVIK_REGISTER(Game::CoroutineTask, Game::kGameImage, "Game", "CoroutineTask")
{
    r.Field("finished", &Game::CoroutineTask::finished);
    r.Field("state", &Game::CoroutineTask::state);
    r.Method("get_Running", &Game::CoroutineTask::get_Running);
    r.Method("get_Paused", &Game::CoroutineTask::get_Paused);
    r.Method("Start", &Game::CoroutineTask::Start);
    r.Method("Pause", &Game::CoroutineTask::Pause);
    r.Method("Unpause", &Game::CoroutineTask::Unpause);
    r.Method("Stop", &Game::CoroutineTask::Stop);
    r.Method("StopIfRunning", &Game::CoroutineTask::StopIfRunning);
    r.Method("RunDelayed", &Game::CoroutineTask::RunDelayed);
    r.Method("add_finished", &Game::CoroutineTask::add_finished);
    r.Method("remove_finished", &Game::CoroutineTask::remove_finished);
}
