// Script tasks on the main thread's synchronization context and a virtual
// clock: delays resume in due order in the main thread's drain, when-all after
// the last, completion sources completed on workers, failures handed to
// awaiters or logged, one-slot semaphores and progress reports in order; under a
// fixed frame step, delays on the frame clock.

#include "Platform/Kits/Tests/KitsTestFixture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include "Tarvik/Domain.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Progress.h"
#include "Tarvik/SemaphoreSlim.h"
#include "Tarvik/Task.h"
#include "Tarvik/Threading.h"

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using Tarvik::Async;
using Tarvik::Task;

std::vector<std::string>& TaskJournal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}
int32_t s_MainThreadId = 0;

// "what" with "@main" when it happens on the main thread, "@worker" elsewhere.
void Note(const std::string& what)
{
    TaskJournal().push_back(what + (Tarvik::CurrentManagedThreadId() == s_MainThreadId ? "@main" : "@worker"));
}

Async<> WaitAndNote(int32_t milliseconds, const char* name)
{
    co_await Task::Delay(milliseconds);
    Note(name);
}

Async<> AwaitAndNote(Task* task, const char* name)
{
    co_await task;
    Note(name);
}

Async<> NoteWhenAll(Tarvik::Array<Task*>* tasks)
{
    co_await Task::WhenAll(tasks);
    Note("all");
}

Async<int32_t> FailLater()
{
    co_await Task::Delay(5);
    Tarvik::Throw<Tarvik::InvalidOperationException>("the board failed");
    co_return 0;
}

Async<> AwaitFailure()
{
    try
    {
        co_await FailLater();
        Note("not reached");
    }
    catch (const Tarvik::ThrownException& e)
    {
        Note(e.Get()->GetMessage()->ToUtf8());
    }
}

Async<> AwaitValue(Tarvik::TaskOf<int32_t>* task)
{
    const int32_t value = co_await task;
    Note("value " + std::to_string(value));
}

Async<> TakeSlot(Tarvik::SemaphoreSlim* slot, const char* name)
{
    co_await slot->WaitAsync();
    Note(name);
}

void RunOnWorker(void (*work)(void*), void* argument)
{
    std::thread(
        [work, argument]
        {
            Tarvik::ThreadAttach(Tarvik::GetRootDomain());
            work(argument);
        })
        .join();
}

class TaskTest : public kitstest::KitsTest
{
protected:
    void SetUp() override
    {
        KitsTest::SetUp();
        TaskJournal().clear();
        s_MainThreadId = Tarvik::CurrentManagedThreadId();
        Tarvik::SetTaskClock(&m_Clock);
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
    }
    void TearDown() override
    {
        Tarvik::SetTaskClock(nullptr);
        KitsTest::TearDown();
    }
    static void Drain() { ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks(); }
    static std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        lines.swap(TaskJournal());
        return lines;
    }

    Tarvik::VirtualTaskClock m_Clock;
};

TEST_F(TaskTest, DelaysResumeInDueOrderInTheMainThreadDrainAndWhenAllAfterTheLast)
{
    Task* d30 = WaitAndNote(30, "30");
    Task* d10 = WaitAndNote(10, "10");
    Task* d20 = WaitAndNote(20, "20");
    auto* tasks = Tarvik::Array<Task*>::New(3);
    (*tasks)[0] = d30;
    (*tasks)[1] = d10;
    (*tasks)[2] = d20;
    NoteWhenAll(tasks);

    m_Clock.Advance(10);
    EXPECT_TRUE(TaskJournal().empty()) << "continuations wait for the drain";
    Drain();
    EXPECT_EQ(std::vector<std::string>{"10@main"}, Take());
    m_Clock.Advance(15);
    Drain();
    EXPECT_EQ(std::vector<std::string>{"20@main"}, Take());
    m_Clock.Advance(5);
    Drain();
    EXPECT_EQ(std::vector<std::string>{"30@main"}, Take());
    // The last delay's routine completed during that drain; the when-all's waiter
    // was posted meanwhile.
    Drain();
    EXPECT_EQ(std::vector<std::string>{"all@main"}, Take());
    EXPECT_TRUE(d30->get_IsCompletedSuccessfully());
}

// Under the fixed frame step a delay counts frames, not wall time: a delay of N steps begun on the first frame
// resumes in the main thread's drain of frame N + 1, whether each frame took far longer than a step of the wall
// clock or next to none of it, and a step of no whole number of milliseconds rounds onto the same frame.
TEST_F(TaskTest, UnderAFixedFrameStepADelayOfNStepsResumesOnTheNthFrameAfterItWhateverTheWallClockDid)
{
    const struct
    {
        double step;
        int wallMillisecondsPerFrame;
        int steps;
    } cases[] = {
        {0.001, 20, 5}, // the wall clock would end the 5 ms on the next frame
        {1.0, 0, 3},    // and leave the 3 s waiting long after the third
        {1.0 / 30.0, 1, 4},
    };
    for (const auto& c : cases)
    {
        TimeManager::SetFrameStep(c.step);
        ScriptingSetTaskDelaysOnFrameClock(true);
        TimeManager::BeginSteppedFrame();
        WaitAndNote(int32_t(std::llround(c.steps * c.step * 1000.0)), "due");
        std::vector<std::pair<int, std::vector<std::string>>> resumed;
        for (int frame = 2; frame <= c.steps + 3; ++frame)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.wallMillisecondsPerFrame));
            TimeManager::BeginSteppedFrame();
            Drain();
            if (std::vector<std::string> lines = Take(); !lines.empty())
                resumed.emplace_back(frame, lines);
        }
        const std::vector<std::pair<int, std::vector<std::string>>> expected = {{c.steps + 1, {"due@main"}}};
        EXPECT_EQ(expected, resumed) << "step " << c.step;
        ScriptingSetTaskDelaysOnFrameClock(false);
        TimeManager::SetFrameStep(0.0);
    }
}

TEST_F(TaskTest, EqualDueTimesResumeInCreationOrderAndZeroDelayIsTheSharedCompletedTask)
{
    WaitAndNote(15, "first");
    WaitAndNote(15, "second");
    WaitAndNote(14, "earlier");
    m_Clock.Advance(15);
    Drain();
    EXPECT_EQ((std::vector<std::string>{"earlier@main", "first@main", "second@main"}), Take());

    EXPECT_EQ(Task::get_CompletedTask(), Task::Delay(0));
    EXPECT_TRUE(Task::get_CompletedTask()->get_IsCompletedSuccessfully());
    // An await of a completed task goes on at once, without the drain.
    WaitAndNote(0, "now");
    EXPECT_EQ(std::vector<std::string>{"now@main"}, Take());
}

// A loop's delay started again is the same task, due from now and after the delays made before it; a task that
// is not a finished, resumed delay of its own is left as it is and a new delay made.
Async<> AwaitTwiceAndNote(int32_t milliseconds, Task** first, Task** second)
{
    *first = Task::DelayAgain(nullptr, milliseconds);
    co_await *first;
    Note("once");
    *second = Task::DelayAgain(*first, milliseconds);
    co_await *second;
    Note("twice");
}

TEST_F(TaskTest, ADelayStartedAgainIsTheSameTaskDueFromNowAndOtherTasksGetANewDelay)
{
    Task* first = nullptr;
    Task* second = nullptr;
    AwaitTwiceAndNote(5, &first, &second);
    m_Clock.Advance(5);
    WaitAndNote(5, "made before");
    Drain();
    EXPECT_EQ(std::vector<std::string>{"once@main"}, Take());
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(first, second) << "the finished delay starts again";
    EXPECT_FALSE(second->get_IsCompleted());
    EXPECT_EQ(10, Tarvik::NextDelayDue());
    m_Clock.Advance(4);
    Drain();
    EXPECT_TRUE(Take().empty()) << "due five from its new start";
    m_Clock.Advance(1);
    Drain();
    EXPECT_EQ((std::vector<std::string>{"made before@main", "twice@main"}), Take()) << "after equal dues made earlier";
    EXPECT_TRUE(second->get_IsCompletedSuccessfully());

    // Tasks that must not start again: each one stays as it was and the call makes a fresh delay.
    Task* pending = Task::Delay(3);
    Task* unresumed = Task::Delay(1);
    AwaitAndNote(unresumed, "unresumed");
    m_Clock.Advance(1); // completed, its awaiter posted and not yet resumed
    Task* faulted = Task::FromException(Tarvik::New<Tarvik::InvalidOperationException>("failed"));
    const struct
    {
        const char* name;
        Task* task;
        bool completed;
    } kCases[] = {
        {"the shared completed task", Task::get_CompletedTask(), true},
        {"a pending delay", pending, false},
        {"a delay whose awaiter is still to resume", unresumed, true},
        {"a faulted task", faulted, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Task* fresh = Task::DelayAgain(c.task, 2);
        EXPECT_NE(c.task, fresh);
        EXPECT_FALSE(fresh->get_IsCompleted());
        EXPECT_EQ(c.completed, c.task->get_IsCompleted());
    }
    EXPECT_TRUE(faulted->get_IsFaulted());
    Drain();
    EXPECT_EQ(std::vector<std::string>{"unresumed@main"}, Take()) << "the posted awaiter still resumes";
    m_Clock.Advance(5);
    Drain();
    EXPECT_TRUE(pending->get_IsCompletedSuccessfully());
    EXPECT_EQ(Task::get_CompletedTask(), Task::DelayAgain(pending, 0));
}

TEST_F(TaskTest, MoreDelaysDueAtOnceThanAFiringTakesAtATimeAllResumeInOrderAndLaterOnesWait)
{
    // Forty delays at one due time, then three due a moment later: the first firing completes all forty.
    static const std::vector<std::string> kNames = []
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < 43; ++i)
            names.push_back(std::to_string(i));
        return names;
    }();
    std::vector<std::string> first;
    std::vector<std::string> later;
    for (int32_t i = 0; i < 43; ++i)
    {
        WaitAndNote(i < 40 ? 5 : 6, kNames[static_cast<std::size_t>(i)].c_str());
        (i < 40 ? first : later).push_back(kNames[static_cast<std::size_t>(i)] + "@main");
    }
    m_Clock.Advance(5);
    EXPECT_EQ(6, Tarvik::NextDelayDue()) << "the later ones still wait";
    Drain();
    EXPECT_EQ(first, Take());
    m_Clock.Advance(1);
    EXPECT_EQ(-1, Tarvik::NextDelayDue());
    Drain();
    EXPECT_EQ(later, Take());
}

TEST_F(TaskTest, WaitersOfOneTaskGoOnInTheOrderTheyBeganWaiting)
{
    // The first awaiter is held by the task itself, the others in its list: all in the order they came, a
    // callback at the completion, the awaiters at the next drain.
    for (const bool callbackFirst : {false, true})
    {
        Task* shared = Task::Delay(10);
        const auto callback = [shared]
        { shared->ContinueWith(Tarvik::Action<Task*>::FromLambda([](Task*) { Note("callback"); })); };
        if (callbackFirst)
            callback();
        AwaitAndNote(shared, "first");
        if (!callbackFirst)
            callback();
        AwaitAndNote(shared, "second");
        AwaitAndNote(shared, "third");
        m_Clock.Advance(10);
        EXPECT_EQ(std::vector<std::string>{"callback@main"}, Take()) << callbackFirst;
        Drain();
        EXPECT_EQ((std::vector<std::string>{"first@main", "second@main", "third@main"}), Take()) << callbackFirst;
        // An await of the finished task goes on at once.
        AwaitAndNote(shared, "late");
        EXPECT_EQ(std::vector<std::string>{"late@main"}, Take()) << callbackFirst;
    }
}

TEST_F(TaskTest, WhenAllOfFinishedTasksIsFinishedAtOnceAndCarriesTheFirstFailure)
{
    auto* done = Tarvik::Array<Task*>::New(2);
    (*done)[0] = Task::get_CompletedTask();
    (*done)[1] = Task::Delay(0);
    NoteWhenAll(done);
    EXPECT_EQ(std::vector<std::string>{"all@main"}, Take()) << "nothing to wait for, so no drain";

    auto* failed = Tarvik::Array<Task*>::New(3);
    (*failed)[0] = Task::get_CompletedTask();
    (*failed)[1] = Task::FromException(Tarvik::New<Tarvik::InvalidOperationException>("first"));
    (*failed)[2] = Task::FromException(Tarvik::New<Tarvik::InvalidOperationException>("second"));
    Task* all = Task::WhenAll(failed);
    ASSERT_TRUE(all->get_IsFaulted());
    EXPECT_EQ("first", all->get_Exception()->GetMessage()->ToUtf8());

    (*done)[1] = nullptr;
    EXPECT_THROW(Task::WhenAll(done), Tarvik::ThrownException);
}

TEST_F(TaskTest, CompletionSourceCompletedOnAWorkerResumesItsAwaiterOnTheMainThreadAtTheNextDrain)
{
    auto* source = Tarvik::New<Tarvik::TaskCompletionSource<int32_t>>();
    AwaitValue(source->get_Task());
    RunOnWorker([](void* s) { static_cast<Tarvik::TaskCompletionSource<int32_t>*>(s)->SetResult(5); }, source);
    EXPECT_TRUE(TaskJournal().empty());
    Drain();
    EXPECT_EQ(std::vector<std::string>{"value 5@main"}, Take());
    EXPECT_FALSE(source->TrySetResult(6));
}

TEST_F(TaskTest, WorkRunsOnARegisteredWorkerThread)
{
    Task* work = Task::Run(Tarvik::Action<>::FromLambda([] { Note("work"); }));
    for (int i = 0; i < 2000 && !work->get_IsCompleted(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(work->get_IsCompletedSuccessfully());
    EXPECT_EQ(std::vector<std::string>{"work@worker"}, Take());
}

TEST_F(TaskTest, FailedTaskHandsItsExceptionToItsAwaiterAndAForgottenOneIsLogged)
{
    AwaitFailure();
    Task* forgotten = FailLater();
    Task::Forget(forgotten);
    m_Clock.Advance(5);
    Drain();
    Drain();
    EXPECT_EQ(std::vector<std::string>{"the board failed@main"}, Take());
    EXPECT_TRUE(forgotten->get_IsFaulted());
    ASSERT_EQ(1u, Logged().size());
    EXPECT_NE(std::string::npos, Logged()[0].find("the board failed")) << Logged()[0];
}

TEST_F(TaskTest, OneSlotSemaphoreGrantsInTurnAndRefusesAnExtraRelease)
{
    auto* slot = Tarvik::New<Tarvik::SemaphoreSlim>(1, 1);
    TakeSlot(slot, "a");
    TakeSlot(slot, "b");
    EXPECT_EQ(std::vector<std::string>{"a@main"}, Take());
    EXPECT_EQ(0, slot->get_CurrentCount());
    slot->Release();
    Drain();
    EXPECT_EQ(std::vector<std::string>{"b@main"}, Take());
    slot->Release();
    EXPECT_EQ(1, slot->get_CurrentCount());
    EXPECT_THROW(slot->Release(), Tarvik::ThrownException);

    // A blocking wait on a worker holds until the main thread releases.
    slot->Wait();
    std::thread worker(
        [slot]
        {
            Tarvik::ThreadAttach(Tarvik::GetRootDomain());
            slot->Wait();
            Note("worker has the slot");
            slot->Release();
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(TaskJournal().empty());
    slot->Release();
    worker.join();
    EXPECT_EQ(std::vector<std::string>{"worker has the slot@worker"}, Take());
    EXPECT_EQ(1, slot->get_CurrentCount());
}

void NoteProgress(float value)
{
    Note("progress " + std::to_string(value).substr(0, 4));
}

TEST_F(TaskTest, ProgressPostsToItsCreatingContextInReportOrder)
{
    auto* progress = Tarvik::New<Tarvik::Progress<float>>(Tarvik::Action<float>::Create(&NoteProgress));
    RunOnWorker(
        [](void* p)
        {
            auto* reporter = static_cast<Tarvik::Progress<float>*>(p);
            for (float value : {0.1f, 0.5f, 1.0f})
                reporter->Report(value);
        },
        progress);
    progress->Report(0.2f);
    EXPECT_TRUE(TaskJournal().empty());
    Drain();
    EXPECT_EQ((std::vector<std::string>{"progress 0.10@main", "progress 0.50@main", "progress 1.00@main",
                                        "progress 0.20@main"}),
              Take());
}
// The same waits, once in a routine awaited by its caller and once by the caller itself through a WaitThrough.
// Collector arrays: the frames and the test hold the tasks where the collector sees them.
Async<> AwaitEach(Tarvik::Array<Task*>* tasks)
{
    for (int32_t i = 0; i < tasks->Length(); ++i)
        co_await (*tasks)[i];
}

Async<> WaitInARoutine(Tarvik::Array<Task*>* tasks)
{
    try
    {
        co_await AwaitEach(tasks);
        Note("routine on");
    }
    catch (const Tarvik::ThrownException&)
    {
        Note("routine failed");
    }
}

Async<> WaitThroughItself(Tarvik::Array<Task*>* tasks)
{
    Tarvik::WaitThrough through;
    through.Begin();
    bool failed = false;
    for (int32_t i = 0; i < tasks->Length(); ++i)
    {
        Task* task = (*tasks)[i];
        co_await through.Await(task);
        if ((failed = task->get_IsFaulted()))
            break;
    }
    co_await through.End();
    Note(failed ? "through failed" : "through on");
}

struct ThroughCase
{
    const char* name;
    std::vector<int32_t> delays; // ms on the virtual clock; 0 the finished task, -2 a failed one
    // The journal, "|" after each frame of one millisecond and its drain.
    std::vector<std::string> expected;
};

TEST_F(TaskTest, AWaitThroughGoesOnWhereTheEndOfARoutineOfTheSameWaitsWouldHaveResumedItsCaller)
{
    const ThroughCase cases[] = {
        {"nothing to wait for", {0, 0}, {"routine on@main", "through on@main", "|", "|", "|", "|"}},
        {"two waits", {1, 2}, {"|", "|", "routine on@main", "through on@main", "|", "|"}},
        {"a finished task after a wait", {1, 0}, {"|", "routine on@main", "through on@main", "|", "|", "|"}},
        {"a failure at once", {-2}, {"routine failed@main", "through failed@main", "|", "|", "|", "|"}},
        {"a failure after a wait", {1, -2}, {"|", "routine failed@main", "through failed@main", "|", "|", "|"}},
    };
    for (const ThroughCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Take();
        auto* tasks = Tarvik::Array<Task*>::New(static_cast<int32_t>(c.delays.size()));
        for (std::size_t i = 0; i < c.delays.size(); ++i)
            (*tasks)[static_cast<int32_t>(i)] =
                c.delays[i] == -2 ? Task::FromException(Tarvik::New<Tarvik::InvalidOperationException>("no"))
                                  : Task::Delay(c.delays[i]);
        // The routine's caller is the first waiter of each task, so it would go on first in any drain.
        WaitInARoutine(tasks);
        WaitThroughItself(tasks);
        for (int frame = 0; frame < 4; ++frame)
        {
            m_Clock.Advance(1);
            Drain();
            TaskJournal().push_back("|");
        }
        EXPECT_EQ(c.expected, Take());
    }
}
} // namespace
