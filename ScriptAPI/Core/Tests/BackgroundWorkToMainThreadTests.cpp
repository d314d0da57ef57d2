// The main thread's synchronization context: work handed over from any thread runs in the next drain, in
// order, with failures logged; the scripting start installs it and the player loop drains it.
#include "ScriptAPI/Core/Tests/ScriptLoggingFixture.h"

#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"
#include "artifacts/iOS/codegenerator/CoreManagedCallbackInvokers.h"

#include "Tarvik/Domain.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace scriptlogging
{
namespace
{
using Tarvik::List;
using Tarvik::SendOrPostCallback;
using Tarvik::SynchronizationContext;
using ZorvaEngine::ZorvaSynchronizationContext;

// A callback that appends its tag to the run list; a negative tag throws after appending.
SendOrPostCallback* Recording(List<int32_t>* runs, int32_t tag)
{
    return Tarvik::SendOrPostCallbackBase::FromLambda<SendOrPostCallback>(
        [runs, tag](Tarvik::Object*)
        {
            runs->Add(tag);
            if (tag < 0)
                Tarvik::Throw<Tarvik::InvalidOperationException>("work failed");
        });
}

int32_t PendingWork(ZorvaSynchronizationContext* context)
{
    Tarvik::Monitor::Lock lock(context->m_AsyncWorkQueue);
    return context->m_AsyncWorkQueue->Count();
}

// Waits (bounded) until the context holds that much pending work.
bool WaitForPendingWork(ZorvaSynchronizationContext* context, int32_t count)
{
    for (int i = 0; i < 2000 && PendingWork(context) < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return PendingWork(context) == count;
}
} // namespace

class SynchronizationContextTest : public ScriptLoggingTest
{
protected:
    void SetUp() override
    {
        ScriptLoggingTest::SetUp();
        SynchronizationContext::SetSynchronizationContext(nullptr);
        ZorvaSynchronizationContext::InitializeSynchronizationContext();
        m_Context = Tarvik::As<ZorvaSynchronizationContext>(SynchronizationContext::get_Current());
        m_Runs = Tarvik::New<List<int32_t>>();
    }
    void TearDown() override
    {
        SynchronizationContext::SetSynchronizationContext(nullptr);
        ScriptLoggingTest::TearDown();
    }

    ZorvaSynchronizationContext* m_Context = nullptr;
    List<int32_t>* m_Runs = nullptr;
};

TEST_F(SynchronizationContextTest, InstalledOnceForTheMainThread)
{
    ASSERT_NE(nullptr, m_Context);
    EXPECT_EQ(Tarvik::CurrentManagedThreadId(), m_Context->m_MainThreadID);
    ZorvaSynchronizationContext::InitializeSynchronizationContext();
    EXPECT_EQ(m_Context, SynchronizationContext::get_Current());
    // A copy feeds the same queue.
    auto* copy = Tarvik::As<ZorvaSynchronizationContext>(m_Context->CreateCopy());
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(m_Context, copy);
    copy->Post(Recording(m_Runs, 1), nullptr);
    ZorvaSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(1, m_Runs->Count());
}

TEST_F(SynchronizationContextTest, PostFromTheMainThreadRunsAtTheNextDrainInOrder)
{
    m_Context->Post(Recording(m_Runs, 1), nullptr);
    m_Context->Post(Recording(m_Runs, 2), nullptr);
    EXPECT_EQ(0, m_Runs->Count()); // never inline
    ZorvaSynchronizationContext::ExecuteTasks();
    ASSERT_EQ(2, m_Runs->Count());
    EXPECT_EQ(1, (*m_Runs)[0]);
    EXPECT_EQ(2, (*m_Runs)[1]);
    ZorvaSynchronizationContext::ExecuteTasks(); // drained work does not run twice
    EXPECT_EQ(2, m_Runs->Count());
    // A Send from the main thread runs at once.
    m_Context->Send(Recording(m_Runs, 3), nullptr);
    EXPECT_EQ(3, m_Runs->Count());
}

TEST_F(SynchronizationContextTest, WorkPostedDuringADrainWaitsForTheNextFrame)
{
    ZorvaSynchronizationContext* context = m_Context;
    List<int32_t>* runs = m_Runs;
    m_Context->Post(Tarvik::SendOrPostCallbackBase::FromLambda<SendOrPostCallback>(
                        [context, runs](Tarvik::Object*)
                        {
                            runs->Add(1);
                            context->Post(Recording(runs, 2), nullptr);
                        }),
                    nullptr);
    ZorvaSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(1, m_Runs->Count());
    ZorvaSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(2, m_Runs->Count());
}

TEST_F(SynchronizationContextTest, AThrowingCallbackIsLoggedTheFrameGoesOnAndTheSenderIsReleased)
{
    std::atomic<bool> sendReturned{false};
    std::thread worker(
        [&]
        {
            Tarvik::ThreadAttach(nullptr);
            m_Context->Send(Recording(m_Runs, -1), nullptr);
            sendReturned = true;
        });
    ASSERT_TRUE(WaitForPendingWork(m_Context, 1));
    m_Context->Post(Recording(m_Runs, 2), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(sendReturned.load()); // waits for the main thread
    ZorvaSynchronizationContext::ExecuteTasks();
    worker.join();
    EXPECT_TRUE(sendReturned.load());
    ASSERT_EQ(2, m_Runs->Count());
    EXPECT_EQ(-1, (*m_Runs)[0]);
    EXPECT_EQ(2, (*m_Runs)[1]);
    EXPECT_EQ(1, m_Log->Count("work failed"));
    // A null callback is a failure of its own request only.
    m_Context->Post(nullptr, nullptr);
    m_Context->Post(Recording(m_Runs, 3), nullptr);
    ZorvaSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(3, m_Runs->Count());
    EXPECT_EQ(1, m_Log->Count("NullReferenceException"));
}

TEST_F(SynchronizationContextTest, ASendFromAWorkerRunsOnTheMainThread)
{
    std::atomic<int32_t> ranOn{0};
    std::atomic<bool> sendReturned{false};
    std::thread worker(
        [&]
        {
            Tarvik::ThreadAttach(nullptr);
            m_Context->Send(Tarvik::SendOrPostCallbackBase::FromLambda<SendOrPostCallback>(
                                [&ranOn](Tarvik::Object*) { ranOn = Tarvik::CurrentManagedThreadId(); }),
                            nullptr);
            sendReturned = true;
        });
    ASSERT_TRUE(WaitForPendingWork(m_Context, 1));
    EXPECT_EQ(0, ranOn.load());
    ZorvaSynchronizationContext::ExecuteTasks();
    worker.join();
    EXPECT_TRUE(sendReturned.load());
    EXPECT_EQ(m_Context->m_MainThreadID, ranOn.load());
}

// The main thread's own posts are kept apart from other threads' queue: a drain still runs them all in the order
// they were posted, whenever one post is known to come after another (a worker posting after being told of a main
// thread's post, the main thread posting after a worker it waited for). Each letter is a post: M by the main
// thread, W by a worker that posts it and ends before the next letter, C by the main thread through a copy; a bar
// is a drain.
TEST_F(SynchronizationContextTest, MainThreadAndWorkerPostsRunInTheOrderTheyWereMade)
{
    struct Case
    {
        const char* posts;
    };
    // The last two drain the main thread's posts alone first, then posts of both.
    const Case cases[] = {{"MWM"},     {"WMW"},   {"MMWWMM"},    {"WWMMWW"}, {"MCWCM"},
                          {"MW|WM|M"}, {"W|MW|"}, {"CWMWC|WWM"}, {"MM|WM"},  {"M|C|MWM|W"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.posts);
        m_Runs->Clear();
        auto* copy = Tarvik::As<ZorvaSynchronizationContext>(m_Context->CreateCopy());
        std::vector<int32_t> expected;
        std::vector<int32_t> ran;
        int32_t tag = 0;
        for (const char* p = c.posts; *p != '\0'; ++p)
        {
            if (*p == '|')
            {
                ZorvaSynchronizationContext::ExecuteTasks();
                continue;
            }
            ++tag;
            expected.push_back(tag);
            SendOrPostCallback* work = Recording(m_Runs, tag);
            if (*p == 'W')
            {
                std::thread worker(
                    [&]
                    {
                        Tarvik::ThreadAttach(nullptr);
                        m_Context->Post(work, nullptr);
                        Tarvik::ThreadDetach();
                    });
                worker.join();
            }
            else
                (*p == 'C' ? copy : m_Context)->Post(work, nullptr);
        }
        ZorvaSynchronizationContext::ExecuteTasks();
        for (int32_t i = 0; i < m_Runs->Count(); ++i)
            ran.push_back((*m_Runs)[i]);
        EXPECT_EQ(expected, ran);
        EXPECT_EQ(0, ZorvaSynchronizationContext::ExecuteTasksCounted());
    }
}

// A drain on another thread (its current context the main thread's) runs the queued work of other threads and
// leaves the main thread's own posts, in their place, to the main thread's next drain.
TEST_F(SynchronizationContextTest, ADrainOnAnotherThreadLeavesTheMainThreadsPostsInPlace)
{
    m_Context->Post(Recording(m_Runs, 1), nullptr);
    int32_t drainedThere = -1;
    std::thread worker(
        [&]
        {
            Tarvik::ThreadAttach(nullptr);
            m_Context->Post(Recording(m_Runs, 2), nullptr);
            SynchronizationContext::SetSynchronizationContext(m_Context);
            drainedThere = ZorvaSynchronizationContext::ExecuteTasksCounted();
            SynchronizationContext::SetSynchronizationContext(nullptr);
            Tarvik::ThreadDetach();
        });
    worker.join();
    EXPECT_EQ(1, drainedThere);
    m_Context->Post(Recording(m_Runs, 3), nullptr);
    EXPECT_EQ(2, ZorvaSynchronizationContext::ExecuteTasksCounted());
    ASSERT_EQ(3, m_Runs->Count());
    EXPECT_EQ(2, (*m_Runs)[0]);
    EXPECT_EQ(1, (*m_Runs)[1]);
    EXPECT_EQ(3, (*m_Runs)[2]);
}

namespace
{
// Another context class: the per-frame drain must leave it alone.
class OtherContext final : public SynchronizationContext
{
    TARVIK_CLASS(OtherContext, SynchronizationContext)

public:
    OtherContext() = default;
};
} // namespace

TEST_F(SynchronizationContextTest, TheEngineReachesItThroughTheCoreTableAndThePlayerLoop)
{
    InitPlayerLoopCallbacks();
    PlayerLoopFunction system = GetPlayerLoopCallbacks().systems[kPlayerLoop_Update_ScriptRunDelayedTasks];
    ASSERT_NE(nullptr, system);
    m_Context->Post(Recording(m_Runs, 1), nullptr);
    system();
    EXPECT_EQ(1, m_Runs->Count());

    // The scripting start's invoker installs a context when none is there.
    SynchronizationContext::SetSynchronizationContext(nullptr);
    Invoke_ZorvaSynchronizationContext_InitializeSynchronizationContext();
    auto* installed = Tarvik::As<ZorvaSynchronizationContext>(SynchronizationContext::get_Current());
    ASSERT_NE(nullptr, installed);
    installed->Post(Recording(m_Runs, 2), nullptr);
    Invoke_ZorvaSynchronizationContext_ExecuteTasks();
    EXPECT_EQ(2, m_Runs->Count());

    // Another class's context is not drained.
    installed->Post(Recording(m_Runs, 3), nullptr);
    SynchronizationContext::SetSynchronizationContext(Tarvik::New<OtherContext>());
    system();
    EXPECT_EQ(2, m_Runs->Count());
    CleanupPlayerLoopCallbacks();
}

// Drains that find nothing posted since their last look skip the queue's lock: posts racing them from other threads
// (and through a copy) each run once, and a drain after the posters are done finds every one still waiting.
TEST_F(SynchronizationContextTest, PostsRacingTheDrainsEachRunOnceAndNoneIsLeftBehind)
{
    constexpr int32_t kWorkers = 3;
    constexpr int32_t kPostsEach = 2000;
    auto* copy = Tarvik::As<ZorvaSynchronizationContext>(m_Context->CreateCopy());
    std::atomic<int32_t> ran{0};
    auto* counting = Tarvik::SendOrPostCallbackBase::FromLambda<SendOrPostCallback>(
        [&ran](Tarvik::Object*) { ran.fetch_add(1, std::memory_order_relaxed); });
    std::atomic<int32_t> finished{0};
    std::vector<std::thread> workers;
    for (int32_t w = 0; w < kWorkers; ++w)
        workers.emplace_back(
            [&, w]
            {
                Tarvik::ThreadAttach(nullptr);
                ZorvaSynchronizationContext* target = w == 0 ? copy : m_Context;
                for (int32_t i = 0; i < kPostsEach; ++i)
                    target->Post(counting, nullptr);
                finished.fetch_add(1);
                Tarvik::ThreadDetach();
            });
    int32_t drained = 0;
    while (finished.load() < kWorkers) // drains race the posts all along
        drained += ZorvaSynchronizationContext::ExecuteTasksCounted();
    for (std::thread& worker : workers)
        worker.join();
    drained += ZorvaSynchronizationContext::ExecuteTasksCounted();
    EXPECT_EQ(kWorkers * kPostsEach, ran.load());
    EXPECT_EQ(kWorkers * kPostsEach, drained);
    EXPECT_EQ(0, PendingWork(m_Context));
    EXPECT_EQ(0, ZorvaSynchronizationContext::ExecuteTasksCounted());
}
// Main-thread posts made while workers post and drains run: every post runs once, each thread's in the order it
// made them.
TEST_F(SynchronizationContextTest, MainThreadPostsRacingWorkerPostsKeepEachThreadsOrder)
{
    constexpr int32_t kWorkers = 2;
    constexpr int32_t kPostsEach = 1500;
    // Written by the callbacks, which all run on this thread.
    std::vector<std::vector<int32_t>> ranBy(kWorkers + 1);
    const auto numbered = [&ranBy](int32_t source, int32_t number)
    {
        return Tarvik::SendOrPostCallbackBase::FromLambda<SendOrPostCallback>(
            [&ranBy, source, number](Tarvik::Object*) { ranBy[static_cast<std::size_t>(source)].push_back(number); });
    };
    std::atomic<int32_t> finished{0};
    std::vector<std::thread> workers;
    for (int32_t w = 1; w <= kWorkers; ++w)
        workers.emplace_back(
            [&, w]
            {
                Tarvik::ThreadAttach(nullptr);
                for (int32_t i = 0; i < kPostsEach; ++i)
                    m_Context->Post(numbered(w, i), nullptr);
                finished.fetch_add(1);
                Tarvik::ThreadDetach();
            });
    int32_t posted = 0;
    while (finished.load() < kWorkers || posted < kPostsEach)
    {
        for (int32_t i = 0; i < 3 && posted < kPostsEach; ++i)
            m_Context->Post(numbered(0, posted++), nullptr);
        ZorvaSynchronizationContext::ExecuteTasks();
    }
    for (std::thread& worker : workers)
        worker.join();
    ZorvaSynchronizationContext::ExecuteTasks();
    std::vector<int32_t> inOrder(kPostsEach);
    for (int32_t i = 0; i < kPostsEach; ++i)
        inOrder[static_cast<std::size_t>(i)] = i;
    for (int32_t source = 0; source <= kWorkers; ++source)
        EXPECT_EQ(inOrder, ranBy[static_cast<std::size_t>(source)]) << "source " << source;
}
} // namespace scriptlogging

TARVIK_REGISTER(scriptlogging::OtherContext, scriptlogging::kTestImage, "Tests", "OtherContext") {}
