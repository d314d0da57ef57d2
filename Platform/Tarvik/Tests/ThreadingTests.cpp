// Monitor locks, manual-reset events, managed thread IDs and the per-thread synchronization context.
#include "Tarvik/Domain.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Task.h"
#include "Tarvik/Threading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace Tarvik;

namespace
{
// Runs the call and returns the full class name of the script exception it raises, or an empty
// string when it raises none. Other C++ exceptions pass through.
template <class F> std::string ThreadingRaised(F call)
{
    try
    {
        call();
    }
    catch (const ThrownException& e)
    {
        return e.Get()->GetClass()->FullName();
    }
    return "";
}
} // namespace

TEST(Monitor, KeepsOtherThreadsOutUntilTheLastExit)
{
    ThreadAttach(nullptr);
    Object* gate = New<Object>();
    Monitor::Enter(gate);
    Monitor::Enter(gate); // the owner enters again
    std::atomic<bool> entered{false};
    std::thread other(
        [&]
        {
            ThreadAttach(nullptr);
            Monitor::Lock lock(gate);
            entered = true;
        });
    // Undoes one of the two entries, so this thread still owns the gate.
    Monitor::Exit(gate);
    // Gives the other thread time to reach the lock. However slowly it starts, it cannot set
    // entered while the gate is held, so timing alone cannot make the next check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(entered.load()); // still held once
    EXPECT_TRUE(Monitor::IsEntered(gate));
    // The last exit must come before the join, or the other thread would wait for the gate and
    // this one for the thread.
    Monitor::Exit(gate);
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_FALSE(Monitor::IsEntered(gate));
}

// Four threads add 2000 each. Two of them inside the lock at once could lose an addition and leave
// the sum below 8000.
TEST(Monitor, CountsStayExactUnderContention)
{
    ThreadAttach(nullptr);
    Object* gate = New<Object>();
    int counter = 0; // not atomic: the monitor is what protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                ThreadAttach(nullptr);
                for (int i = 0; i < 2000; ++i)
                {
                    Monitor::Lock lock(gate);
                    ++counter;
                }
            });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(8000, counter);
}

TEST(Monitor, MisuseRaises)
{
    ThreadAttach(nullptr);
    Object* gate = New<Object>();
    EXPECT_EQ("System.Threading.SynchronizationLockException", ThreadingRaised([&] { Monitor::Exit(gate); }));
    EXPECT_EQ("System.ArgumentNullException", ThreadingRaised([] { Monitor::Enter(nullptr); }));
    // A lock held by another thread is not this thread's to leave.
    std::atomic<int> step{0};
    std::thread owner(
        [&]
        {
            ThreadAttach(nullptr);
            Monitor::Enter(gate);
            step = 1;
            while (step.load() != 2)
                std::this_thread::yield();
            Monitor::Exit(gate);
        });
    // Without this wait TryEnter could come before the owner and take the free gate.
    while (step.load() != 1)
        std::this_thread::yield();
    // TryEnter has to give up at once here: the owner lets go only after step 2, which this thread
    // sets further down.
    EXPECT_FALSE(Monitor::TryEnter(gate));
    EXPECT_EQ("System.Threading.SynchronizationLockException", ThreadingRaised([&] { Monitor::Exit(gate); }));
    step = 2;
    owner.join();
    EXPECT_TRUE(Monitor::TryEnter(gate));
    Monitor::Exit(gate);
    // A lock left by an exception is free again.
    Object* other = New<Object>();
    // The Lock's destructor runs while the exception unwinds the lambda, before ThreadingRaised
    // catches it.
    EXPECT_EQ("System.InvalidOperationException", ThreadingRaised(
                                                      [&]
                                                      {
                                                          Monitor::Lock lock(other);
                                                          Throw<InvalidOperationException>("inside");
                                                      }));
    EXPECT_FALSE(Monitor::IsEntered(other));
}

// More objects than the table keeps idle records for, locked in turn, two at a time and all at once: each
// lock keeps its own count exact, and none stays entered.
TEST(Monitor, ManyObjectsLockedInTurnNestedAndAllAtOnceStayExclusive)
{
    ThreadAttach(nullptr);
    constexpr int kObjects = 20;
    auto* gates = Array<Object*>::New(kObjects);
    for (int i = 0; i < kObjects; ++i)
        (*gates)[i] = New<Object>();
    int counters[kObjects] = {}; // each protected by its gate alone
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                ThreadAttach(nullptr);
                for (int i = 0; i < 1500; ++i)
                {
                    // The second index lies 1 to 5 places after the first, round a ring of 20, so
                    // the two are never equal. For i = 3 and t = 1 the first is 22 % 20 = 2 and
                    // the second (2 + 1 + 3) % 20 = 6: gate 2 is taken, then gate 6.
                    const int first = (i * 7 + t) % kObjects;
                    const int second = (first + 1 + i % 5) % kObjects;
                    // The lower index first, so that two threads never wait for each other.
                    Monitor::Lock outer((*gates)[std::min(first, second)]);
                    ++counters[std::min(first, second)];
                    // True for 500 of the 1500 rounds. The inner lock is left at the end of this
                    // block, before the outer one.
                    if (i % 3 == 0)
                    {
                        Monitor::Lock inner((*gates)[std::max(first, second)]);
                        ++counters[std::max(first, second)];
                    }
                }
            });
    for (std::thread& t : threads)
        t.join();
    int total = 0;
    for (int i = 0; i < kObjects; ++i)
    {
        total += counters[i];
        EXPECT_FALSE(Monitor::IsEntered((*gates)[i])) << i;
    }
    // Each of the four threads counts 1500 times under an outer lock and 500 times under an inner
    // one, 8000 in all.
    EXPECT_EQ(4 * (1500 + 500), total);
    // One thread now holds all 20 gates at once, so none of their records can be idle.
    for (int i = 0; i < kObjects; ++i)
        Monitor::Enter((*gates)[i]);
    for (int i = 0; i < kObjects; ++i)
        EXPECT_TRUE(Monitor::IsEntered((*gates)[i])) << i;
    for (int i = kObjects - 1; i >= 0; --i)
        Monitor::Exit((*gates)[i]);
    for (int i = 0; i < kObjects; ++i)
    {
        EXPECT_FALSE(Monitor::IsEntered((*gates)[i])) << i;
        // One exit too many must raise. If an entry had been counted twice, this exit would pass
        // quietly.
        EXPECT_EQ("System.Threading.SynchronizationLockException", ThreadingRaised([&] { Monitor::Exit((*gates)[i]); }))
            << i;
    }
}

TEST(ManualResetEvent, ReleasesEveryWaiterUntilReset)
{
    ThreadAttach(nullptr);
    ManualResetEvent* ready = New<ManualResetEvent>(false);
    // Nobody has set the event, so the wait runs out after 10 ms and returns false.
    EXPECT_FALSE(ready->WaitOne(10));
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int t = 0; t < 3; ++t)
        waiters.emplace_back(
            [&]
            {
                ThreadAttach(nullptr);
                ready->WaitOne();
                ++released;
            });
    // Some waiters may not be waiting yet. The event stays set, so a late one passes straight
    // through; a Reset before the joins could leave it waiting for good.
    ready->Set();
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(3, released.load());
    EXPECT_TRUE(ready->WaitOne(0)); // stays signalled
    ready->Reset();
    EXPECT_FALSE(ready->WaitOne(0));
    ready->Dispose();
    EXPECT_EQ("System.ObjectDisposedException", ThreadingRaised([&] { ready->Set(); }));
    EXPECT_EQ("System.ObjectDisposedException", ThreadingRaised([&] { ready->WaitOne(); }));
}

TEST(Thread, ManagedIdsAreStablePerThreadAndDistinct)
{
    const int32_t mine = CurrentManagedThreadId();
    EXPECT_EQ(mine, CurrentManagedThreadId());
    EXPECT_EQ(mine, Thread::get_CurrentThread()->get_ManagedThreadId());
    // Starts out equal to this thread's ID, so the check below fails if the other thread never
    // writes it.
    int32_t theirs = mine;
    std::thread other([&] { theirs = CurrentManagedThreadId(); }); // attaches on first use
    other.join();
    EXPECT_NE(mine, theirs);
    EXPECT_GT(theirs, 0);
}

namespace
{
// 0 until the callback runs, then 1 if it was given a state object or -1 if it was given null.
int g_SentState = 0;
void SetSentState(Object* state)
{
    g_SentState = state == nullptr ? -1 : 1;
}
} // namespace

TEST(SynchronizationContext, CurrentIsPerThreadAndTheBaseRunsSendInline)
{
    ThreadAttach(nullptr);
    // Put back at the end, because the context stays current on this thread. The await test
    // further down asserts that its thread has none.
    SynchronizationContext* saved = SynchronizationContext::get_Current();
    SynchronizationContext* context = New<SynchronizationContext>();
    SynchronizationContext::SetSynchronizationContext(context);
    EXPECT_EQ(context, SynchronizationContext::get_Current());
    // Starts out non-null, so that the null seen later must come from the other thread's read.
    SynchronizationContext* seenByOther = context;
    std::thread other([&] { seenByOther = SynchronizationContext::get_Current(); });
    other.join();
    EXPECT_EQ(nullptr, seenByOther);

    SendOrPostCallback* callback = SendOrPostCallbackBase::Create<SendOrPostCallback>(&SetSentState);
    g_SentState = 0;
    // Send calls the callback on this thread before it returns, so the plain int can be read on
    // the next line.
    context->Send(callback, New<Object>());
    EXPECT_EQ(1, g_SentState);
    // The base class has no queue to post to, so Post raises instead of running the callback.
    EXPECT_EQ("System.NotSupportedException", ThreadingRaised([&] { context->Post(callback, nullptr); }));
    EXPECT_EQ("System.NullReferenceException", ThreadingRaised([&] { context->Send(nullptr, nullptr); }));
    SynchronizationContext::SetSynchronizationContext(saved);
}

// Static constructors on several threads: one running does not stop another thread from initialising an
// other class (a constructor may wait on a lock that thread holds), and a thread using the class meanwhile
// waits until the constructor is done.
namespace ClassInitTests
{
// The constructor of SlowStatics sets s_started once it runs, the test sets s_otherDone once the
// other class is ready, and s_sawOther records whether the constructor saw that in time.
std::atomic<bool> s_started{false};
std::atomic<bool> s_otherDone{false};
std::atomic<bool> s_sawOther{false};

class SlowStatics : public Tarvik::Object
{
    TARVIK_CLASS(SlowStatics, Tarvik::Object)

public:
    // Stays inside the constructor until the other class is initialised. The limit of 5 seconds
    // turns a runtime that blocks other classes into a failed check instead of a hang.
    static void StaticConstructor()
    {
        s_started = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!s_otherDone && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        s_sawOther = s_otherDone.load();
        // Set last, so that a thread reading 7 knows the constructor has got to its end; one let
        // in early would read 0.
        s_value = 7;
    }
    static std::atomic<int32_t> s_value;
};
std::atomic<int32_t> SlowStatics::s_value{0};

class OtherStatics : public Tarvik::Object
{
    TARVIK_CLASS(OtherStatics, Tarvik::Object)

public:
    static void StaticConstructor() { s_ran = true; }
    static std::atomic<bool> s_ran;
};
std::atomic<bool> OtherStatics::s_ran{false};
} // namespace ClassInitTests

TARVIK_REGISTER(ClassInitTests::SlowStatics, "TarvikTests.dll", "Tests", "SlowStatics")
{
    r.StaticConstructor(&ClassInitTests::SlowStatics::StaticConstructor);
}
TARVIK_REGISTER(ClassInitTests::OtherStatics, "TarvikTests.dll", "Tests", "OtherStatics")
{
    r.StaticConstructor(&ClassInitTests::OtherStatics::StaticConstructor);
}

TEST(Threading, AStaticConstructorRunningBlocksNeitherOtherClassesNorLetsItsOwnClassBeUsedEarly)
{
    using namespace ClassInitTests;
    std::thread runner([] { EnsureClassInitialized<SlowStatics>(); });
    // The steps below mean something only while the constructor is running, so wait until it has
    // begun.
    while (!s_started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int32_t seenByUser = -1;
    // Asks for the class while its constructor is likely still running on the other thread, and
    // must not get past the call before it is done.
    std::thread user(
        [&seenByUser]
        {
            EnsureClassInitialized<SlowStatics>();
            seenByUser = SlowStatics::s_value;
        });
    EnsureClassInitialized<OtherStatics>();
    EXPECT_TRUE(OtherStatics::s_ran);
    // Lets the slow constructor finish. It must come before the joins, since both threads wait for
    // that constructor.
    s_otherDone = true;
    runner.join();
    user.join();
    EXPECT_TRUE(s_sawOther) << "the other class waited for the running constructor";
    EXPECT_EQ(7, seenByUser) << "a user of the class ran before its constructor finished";
}

namespace
{
// The awaiting kind of waiter. The counter comes by pointer and has to outlive the coroutine; the
// test joins the completing threads before its counters go out of scope.
Async<> CountWhenDone(Task* awaited, std::atomic<int>* resumed)
{
    co_await awaited;
    ++*resumed;
}
} // namespace

// Two threads race to complete each task while this one registers its waiters, the first await and a
// callback: exactly one completer wins each task, and every waiter runs once, before or after the
// completion.
TEST(Task, EachWaiterRunsOnceWhileOtherThreadsRaceToCompleteTheTask)
{
    ThreadAttach(nullptr);
    ASSERT_EQ(nullptr, SynchronizationContext::get_Current()); // an await resumes on the completing thread
    constexpr int kTasks = 3000;
    auto* tasks = Array<Task*>::New(kTasks);
    for (int i = 0; i < kTasks; ++i)
        (*tasks)[i] = New<Task>();
    std::atomic<int> claimed{0};
    std::atomic<int> resumed{0};
    std::atomic<int> called{0};
    // Holds both completers back until the callback is made, so that they start on the tasks
    // together with this thread.
    std::atomic<bool> go{false};
    std::vector<std::thread> completers;
    for (int t = 0; t < 2; ++t)
        completers.emplace_back(
            [&]
            {
                ThreadAttach(nullptr);
                while (!go.load())
                    std::this_thread::yield();
                // Both threads try every task. TryBeginCompletion returns true to just one of
                // them, and that one alone goes on to FinishCompletion.
                for (int i = 0; i < kTasks; ++i)
                    if ((*tasks)[i]->TryBeginCompletion())
                    {
                        ++claimed;
                        (*tasks)[i]->FinishCompletion(nullptr);
                    }
            });
    Action<Task*>* count = Action<Task*>::FromLambda([&called](Task*) { ++called; });
    go = true;
    // Goes through the tasks in the same order as the completers, so a waiter may arrive before,
    // during or after the completion. The counters are atomic because the waiters can run on
    // different threads.
    for (int i = 0; i < kTasks; ++i)
    {
        CountWhenDone((*tasks)[i], &resumed);
        (*tasks)[i]->ContinueWith(count);
    }
    // Once both completers have ended, no completion is still under way and the three counts are
    // final.
    for (std::thread& t : completers)
        t.join();
    EXPECT_EQ(kTasks, claimed.load());
    EXPECT_EQ(kTasks, resumed.load());
    EXPECT_EQ(kTasks, called.load());
    for (int i = 0; i < kTasks; ++i)
    {
        EXPECT_TRUE((*tasks)[i]->get_IsCompletedSuccessfully()) << i;
        // A finished task cannot be claimed a second time.
        EXPECT_FALSE((*tasks)[i]->TryBeginCompletion()) << i;
    }
}
