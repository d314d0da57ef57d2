// Tasks and delays when a second thread takes them up: the first thread works on them unlocked only while it is
// alone, so a second thread's first completion, wait or delay must find every earlier change and leave every
// thread taking the locks. Each case runs in a process of its own, where the hand-over happens during the case.
#include "Tarvik/Array.h"
#include "Tarvik/Domain.h"
#include "Tarvik/Task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace Tarvik;

namespace
{
std::atomic<int32_t> s_Continued{0};

Action<Task*>* CountContinuation()
{
    return Action<Task*>::FromLambda([](Task*) { s_Continued.fetch_add(1, std::memory_order_relaxed); });
}

// The main thread waits on completion sources that workers complete as soon as each is handed to them: they
// race on every task, first while the main thread still works alone, then in rounds after the hand-over. Every
// waiter runs exactly once.
int RaceWaitsAgainstAWorkersCompletions()
{
    constexpr int32_t kTasks = 20000;
    Action<Task*>* counted = CountContinuation();
    // Alone: the main thread's own completions and waits.
    auto* first = New<TaskCompletionSource<bool>>();
    first->get_Task()->ContinueWith(counted);
    first->TrySetResult(true);
    if (s_Continued.load() != 1)
        return 2;
    s_Continued = 0;

    for (int32_t round = 0; round < 3; ++round)
    {
        s_Continued = 0;
        auto* sources = Array<TaskCompletionSource<bool>*>::New(kTasks);
        for (int32_t i = 0; i < kTasks; ++i)
            (*sources)[i] = New<TaskCompletionSource<bool>>();
        std::atomic<int32_t> handed{0};
        // Two workers, taking every other task: both may come to tasks while the first hand-over is under way.
        const auto complete = [&](int32_t from)
        {
            ThreadAttach(GetRootDomain());
            for (int32_t i = from; i < kTasks; i += 2)
            {
                while (handed.load(std::memory_order_acquire) <= i)
                    std::this_thread::yield();
                (*sources)[i]->TrySetResult(true);
            }
            ThreadDetach();
        };
        std::thread even(complete, 0);
        std::thread odd(complete, 1);
        for (int32_t i = 0; i < kTasks; ++i)
        {
            handed.store(i + 1, std::memory_order_release);
            (*sources)[i]->get_Task()->ContinueWith(counted);
        }
        even.join();
        odd.join();
        for (int32_t i = 0; i < kTasks; ++i)
            if (!(*sources)[i]->get_Task()->get_IsCompletedSuccessfully())
                return 3;
        if (s_Continued.load() != kTasks)
            return 4;
    }
    return 0;
}

// Delays on the monotonic clock: the first one starts the timer thread, which fires them while the main thread
// goes on making more. Every delay completes and its waiter runs once.
int RaceDelaysAgainstTheTimerThread()
{
    constexpr int32_t kDelays = 300;
    Action<Task*>* counted = CountContinuation();
    auto* delays = Array<Task*>::New(kDelays);
    for (int32_t i = 0; i < kDelays; ++i)
    {
        (*delays)[i] = Task::Delay(1 + i % 3);
        (*delays)[i]->ContinueWith(counted);
        if (i % 50 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (s_Continued.load() < kDelays && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int32_t i = 0; i < kDelays; ++i)
        if (!(*delays)[i]->get_IsCompletedSuccessfully())
            return 5;
    return s_Continued.load() == kDelays ? 0 : 6;
}
} // namespace

TEST(TaskThreadDeathTest, ASecondThreadFindsTheFirstThreadsWorkAndEveryWaiterRunsOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(RaceWaitsAgainstAWorkersCompletions()), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(RaceDelaysAgainstTheTimerThread()), ::testing::ExitedWithCode(0), "");
}
