// The lock counter as a flow awaits it: it resumes on the first fall from one to zero and never again, and
// a release that finds no activity does not fulfil it.

#include "game/Tests/GameTestFixture.h"

#include "game/ui/windows/LockCounter.h"

#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include <string>
#include <vector>

namespace lockcountertest
{
std::vector<bool>& Resumed()
{
    static std::vector<bool> resumed;
    return resumed;
}

Tarvik::Async<> AwaitCounter(Game::LockCounter* counter)
{
    const bool result = co_await counter->get_Notifier();
    Resumed().push_back(result);
}
} // namespace lockcountertest

namespace
{
using Game::LockCounter;

class LockCounterTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
        lockcountertest::Resumed().clear();
    }
    // Starts a waiter on the counter and runs the main thread's queue; the results seen so far.
    static std::vector<bool> Drain()
    {
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
        return lockcountertest::Resumed();
    }
};

TEST_F(LockCounterTest, ResumesOnTheLastReleaseOnlyAndStaysDone)
{
    auto* counter = Tarvik::New<LockCounter>();
    EXPECT_EQ(counter, counter->Acquire()->Acquire());
    Tarvik::Task::Forget(lockcountertest::AwaitCounter(counter));
    counter->Release();
    EXPECT_TRUE(Drain().empty()) << "one activity is still running";
    counter->Release();
    EXPECT_EQ(std::vector<bool>{true}, Drain());

    // Done is final: another pair is silent, and a new waiter continues at once.
    counter->Acquire();
    counter->Release();
    EXPECT_EQ(std::vector<bool>{true}, Drain());
    Tarvik::Task::Forget(lockcountertest::AwaitCounter(counter));
    EXPECT_EQ((std::vector<bool>{true, true}), Drain());
}

TEST_F(LockCounterTest, ReleaseWithoutAcquireOrNoActivityAtAllNeverFulfils)
{
    auto* fresh = Tarvik::New<LockCounter>();
    Tarvik::Task::Forget(lockcountertest::AwaitCounter(fresh));
    fresh->Release();
    EXPECT_EQ(-1, fresh->count);
    fresh->Acquire();
    EXPECT_EQ(0, fresh->count);
    EXPECT_TRUE(Drain().empty());
    EXPECT_FALSE(fresh->get_Notifier()->get_IsCompleted());

    auto* idle = Tarvik::New<LockCounter>();
    Tarvik::Task::Forget(lockcountertest::AwaitCounter(idle));
    EXPECT_TRUE(Drain().empty());
}
} // namespace
