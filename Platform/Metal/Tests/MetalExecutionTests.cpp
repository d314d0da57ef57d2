// The layer's completion thread: what a waiter may rely on when waitUntilCompleted returns, and the thread's life
// from the first commit to the last device.

#include "Platform/Metal/Tests/MetalLayerTestEnv.h"

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
int CountThreads()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir(tasks);
    }
    return count;
}

// Notes, at the end of a destructor that takes a while, whether the waiter had returned by then.
struct SlowToGo
{
    const std::atomic<bool>* waiterReturned;
    std::atomic<int>* goneAfterTheWaiter;
    ~SlowToGo()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (waiterReturned->load())
            ++*goneAfterTheWaiter;
    }
};

TEST(MetalExecution, AWaiterReturnsOnlyOnceTheHandlersAndWhatTheyHeldAreGone)
{
    MetalTestDevice env;
    std::atomic<bool> waiterReturned{false};
    std::atomic<int> goneAfterTheWaiter{0};
    MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
    {
        auto scheduled = std::make_shared<SlowToGo>(SlowToGo{&waiterReturned, &goneAfterTheWaiter});
        auto completed = std::make_shared<SlowToGo>(SlowToGo{&waiterReturned, &goneAfterTheWaiter});
        commandBuffer->addScheduledHandler([scheduled](MTLCommandBuffer*) {});
        commandBuffer->addCompletedHandler([completed](MTLCommandBuffer*) {});
    }
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    waiterReturned.store(true);
    EXPECT_EQ(MTLCommandBufferStatusCompleted, commandBuffer->status());
    MTLExecution::WaitUntilIdle();
    // A waiter may free what the handlers came from (a shut-down engine its memory) as soon as it returns.
    EXPECT_EQ(0, goneAfterTheWaiter.load());
}

TEST(MetalExecution, TheCompletionThreadEndsWithTheLastDeviceAndALaterCommitStartsItAgain)
{
    const int before = CountThreads();
    for (int round = 0; round < 2; ++round)
    {
        {
            MetalTestDevice env;
            MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
            commandBuffer->commit();
            commandBuffer->waitUntilCompleted();
            EXPECT_EQ(before + 1, CountThreads()) << round;
        }
        // The device, its queue and the command buffer are gone: so is the thread, joined.
        EXPECT_EQ(before, CountThreads()) << round;
    }
}
} // namespace
