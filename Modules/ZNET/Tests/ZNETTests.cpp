/*
 * Checks the module flag, the shutdown path without a manager, the queue on one and on two
 * threads, the generator's arithmetic and the values a connection reset leaves. The flag and the
 * manager counter are process-wide, so the test that changes them puts them back; the other tests
 * work on local objects.
 */
#include "Modules/ZNET/Public/ZNET.h"

#include "Runtime/Input/TimeManager.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace
{
class ZNETStartedEngine : public EngineTest
{
};

// The engine's module list starts it; nothing else of the test program calls the module's initialise.
TEST_F(ZNETStartedEngine, TheModuleListSetsTheFlag)
{
    EXPECT_TRUE(IsZNETModuleInitialized());
}

TEST(ZNET, RegistrationFlagAndShutdownWithoutManager)
{
    // Remembered because the started-engine test in this same program expects the flag to be set,
    // whichever of the two runs first.
    const bool wasInitialized = IsZNETModuleInitialized();
    InitializeZNETModule();
    EXPECT_TRUE(IsZNETModuleInitialized());
    CleanupZNETModule();
    EXPECT_FALSE(IsZNETModuleInitialized());
    ASSERT_EQ(g_ZNETManager, nullptr);
    // A non-zero value tells the early return apart from a real shutdown, which would set it to 0.
    g_ZNETManagerCounter = 5;
    ZNETManager::Shutdown();
    EXPECT_EQ(g_ZNETManager, nullptr);
    // Nothing to shut down: the counter is left as it was.
    EXPECT_EQ(g_ZNETManagerCounter, 5u);
    g_ZNETManagerCounter = 0;
    // With no manager the host count must not be read; the call only has to return.
    OnApplicationSuspendZNET(true);
    if (wasInitialized)
        InitializeZNETModule();
}

TEST(ZNETMessageQueue, OrderAndNodeReuse)
{
    ZNETMessageQueue queue;
    int values[4];
    for (int& v : values)
        EXPECT_TRUE(queue.Push(&v));
    EXPECT_EQ(queue.Count(), 4u);
    // Five nodes at this point: the dummy and one for each push. The four pops below free four of
    // them, just enough for the second round of pushes.
    const uint32_t allocated = queue.NodesAllocated();
    for (int& v : values)
        EXPECT_EQ(queue.Pop(), &v);
    EXPECT_EQ(queue.Pop(), nullptr);
    EXPECT_EQ(queue.Count(), 0u);
    // Consumed nodes come back: four more pushes allocate nothing.
    for (int& v : values)
        EXPECT_TRUE(queue.Push(&v));
    EXPECT_EQ(queue.NodesAllocated(), allocated);
    EXPECT_EQ(queue.Pop(), &values[0]);
}

TEST(ZNETMessageQueue, OneProducerOneConsumer)
{
    ZNETMessageQueue queue;
    // Payloads are the numbers 1 to kCount cast to pointers. Zero is left out because Pop answers
    // null for an empty queue.
    const uintptr_t kCount = 200000;
    std::thread producer([&]
                         {
                             for (uintptr_t i = 1; i <= kCount; ++i)
                                 while (!queue.Push(reinterpret_cast<void*>(i)))
                                 {
                                 }
                         });
    uintptr_t expected = 1;
    while (expected <= kCount)
    {
        if (void* payload = queue.Pop())
        {
            // Checking each number against the next expected one catches loss, duplication and
            // reordering alike.
            ASSERT_EQ(reinterpret_cast<uintptr_t>(payload), expected);
            ++expected;
        }
    }
    producer.join();
    EXPECT_EQ(queue.Pop(), nullptr);
    // Without any reuse the total would be 200001, the dummy included.
    EXPECT_LT(queue.NodesAllocated(), kCount);
}

TEST(ZNETRandom, XorshiftStepFromAFixedSeed)
{
    ZNETRandomState state{1, 2, 3, 4};
    // t = 1 ^ (1 << 11) = 2049; w = 4 ^ 0 ^ 2049 ^ 8 = 2061.
    EXPECT_EQ(state.Next(), 2061u);
    EXPECT_EQ(state.x, 2u);
    EXPECT_EQ(state.y, 3u);
    EXPECT_EQ(state.z, 4u);
    // t = 2 ^ 4096 = 4098; w = 2061 ^ (2061 >> 19) ^ 4098 ^ (4098 >> 8) = 2061 ^ 0 ^ 4098 ^ 16.
    EXPECT_EQ(state.Next(), 2061u ^ 4098u ^ 16u);
}

TEST(ZNETConnection, ResetValues)
{
    const struct
    {
        // 0 and 5 lie just outside the range of 1 to 4 and must both fall back to 6.
        int variant;
        uint16_t size;
    } cases[] = {{0, 6}, {1, 12}, {2, 16}, {3, 20}, {4, 24}, {5, 6}};
    for (const auto& c : cases)
    {
        ZNETConnection connection{};
        // Start from non-zero values, so the zeros checked below can only come from the reset.
        connection.pending = 7;
        connection.sentCount = 3;
        // Same conversion and offset as in ResetConnection; the readings before and after bracket
        // the one it takes itself.
        const uint32_t before = static_cast<uint32_t>(TimeManager::GetRealTime() * 1000.0) - 1500;
        ResetConnection(connection, c.variant);
        const uint32_t after = static_cast<uint32_t>(TimeManager::GetRealTime() * 1000.0) - 1500;
        EXPECT_EQ(connection.sizeField, c.size) << c.variant;
        EXPECT_GE(connection.lastSent, before);
        EXPECT_LE(connection.lastSent, after);
        EXPECT_EQ(connection.lastReceived, connection.lastSent);
        EXPECT_EQ(connection.sentCount, 0u);
        EXPECT_EQ(connection.pending.load(), 0u);
        for (uint64_t word : connection.acknowledged)
            EXPECT_EQ(word, ~0ull);
        EXPECT_EQ(connection.bufferBits, 8 * sizeof(connection.buffer));
    }
}
} // namespace
