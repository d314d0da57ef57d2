#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{
TEST(AtomicStack, PopsInReverseAndPushAllLinksAChain)
{
    AtomicStack* stack = AtomicStack::Create();
    EXPECT_EQ(nullptr, stack->PopAll());
    EXPECT_EQ(nullptr, stack->Pop());
    AtomicNode nodes[4] = {};
    stack->Push(&nodes[0]);
    nodes[1].SetNext(&nodes[2]);
    stack->PushAll(&nodes[1], &nodes[2]);
    EXPECT_EQ(&nodes[1], stack->Pop());
    EXPECT_EQ(&nodes[2], stack->Pop());
    EXPECT_EQ(&nodes[0], stack->Pop());
    EXPECT_TRUE(stack->IsEmpty());
    stack->Push(&nodes[3]);
    stack->Push(&nodes[0]);
    AtomicNode* all = stack->PopAll();
    EXPECT_EQ(&nodes[0], all);
    EXPECT_EQ(&nodes[3], all->Next());
    EXPECT_TRUE(stack->IsEmpty());
    AtomicStack::Destroy(stack);
}

TEST(AtomicQueue, DequeueHandsBackTheOldDummyWithThePayload)
{
    AtomicQueue* queue = AtomicQueue::Create(kMemThread);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(nullptr, queue->Dequeue());
    AtomicNode* node = static_cast<AtomicNode*>(ZORVA_MALLOC(kMemThread, sizeof(AtomicNode)));
    node->SetData(0, (void*)0x11);
    node->SetData(2, (void*)0x33);
    queue->Enqueue(node);
    EXPECT_FALSE(queue->IsEmpty());
    AtomicNode* out = queue->Dequeue();
    ASSERT_NE(nullptr, out);
    EXPECT_NE(node, out);
    EXPECT_EQ((void*)0x11, out->Data(0));
    EXPECT_EQ((void*)0x33, out->Data(2));
    EXPECT_TRUE(queue->IsEmpty());
    ZORVA_FREE(kMemThread, out);
    AtomicQueue::Destroy(queue, kMemThread); // frees the new dummy, the node enqueued above
}

// Threads pop and push the same few nodes: a stack whose pop accepted a recycled top (ABA) loses or
// duplicates nodes, which the final count shows.
TEST(AtomicStack, ContendedPopPushKeepsEveryNodeOnce)
{
    AtomicStack* stack = AtomicStack::Create();
    const int kNodes = 8;
    std::vector<AtomicNode> nodes(kNodes);
    for (auto& n : nodes)
        stack->Push(&n);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back(
            [stack]
            {
                for (int i = 0; i < 100000; ++i)
                {
                    AtomicNode* a = stack->Pop();
                    AtomicNode* b = stack->Pop();
                    if (a)
                        stack->Push(a);
                    if (b)
                        stack->Push(b);
                }
            });
    for (auto& t : threads)
        t.join();
    int count = 0;
    std::vector<bool> seen(kNodes);
    for (AtomicNode* n = stack->PopAll(); n; n = n->Next(), ++count)
    {
        ASSERT_LT(count, kNodes);
        size_t index = (size_t)(n - nodes.data());
        ASSERT_LT(index, (size_t)kNodes);
        EXPECT_FALSE(seen[index]);
        seen[index] = true;
    }
    EXPECT_EQ(kNodes, count);
    AtomicStack::Destroy(stack);
}

TEST(AtomicQueue, ManyProducersOneConsumerKeepEachProducersOrder)
{
    AtomicQueue* queue = AtomicQueue::Create(kMemThread);
    AtomicStack* freeNodes = AtomicStack::Create();
    const int kProducers = 4, kEach = 20000;
    std::vector<AtomicNode> storage(kProducers * kEach + 1);
    for (auto& n : storage)
        freeNodes->Push(&n);
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kEach; ++i)
                {
                    AtomicNode* n;
                    while (!(n = freeNodes->Pop()))
                        std::this_thread::yield();
                    n->SetData(0, (void*)(uintptr_t)p);
                    n->SetData(1, (void*)(uintptr_t)i);
                    queue->Enqueue(n);
                }
            });
    std::vector<int> next(kProducers, 0);
    int received = 0, outOfOrder = 0;
    while (received < kProducers * kEach)
    {
        AtomicNode* n = queue->Dequeue();
        if (!n)
            continue;
        int p = (int)(uintptr_t)n->Data(0);
        int i = (int)(uintptr_t)n->Data(1);
        outOfOrder += next[p] != i;
        next[p] = i + 1;
        ++received;
        // Dummy nodes rotate: the one handed back may be the queue's original dummy.
        if (n >= storage.data() && n < storage.data() + storage.size())
            freeNodes->Push(n);
        else
            ZORVA_FREE(kMemThread, n);
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(0, outOfOrder);
    AtomicNode* dummy = queue->Dequeue();
    EXPECT_EQ(nullptr, dummy);
    // The remaining dummy is one of ours; Destroy must not free it.
    AtomicNode* keep = static_cast<AtomicNode*>(ZORVA_MALLOC(kMemThread, sizeof(AtomicNode)));
    queue->Enqueue(keep);
    AtomicNode* last = queue->Dequeue();
    EXPECT_TRUE(last >= storage.data() && last < storage.data() + storage.size());
    AtomicQueue::Destroy(queue, kMemThread);
    AtomicStack::Destroy(freeNodes);
}

TEST(AtomicTaggedPointer, ClearIfEqualAndPushIfTagFollowTheTag)
{
    AtomicTaggedPointer head;
    AtomicNode a = {}, b = {};
    head.Store(&a, 4);
    EXPECT_EQ(nullptr, head.ClearIfEqual(&a, 5));
    EXPECT_EQ(&a, head.ClearIfEqual(&a, 4));
    EXPECT_EQ(5u, head.LoadTag());
    EXPECT_EQ(nullptr, head.LoadPointer());
    EXPECT_TRUE(head.PushIfTag(&b, &b, 5));
    EXPECT_FALSE(head.PushIfTag(&a, &a, 4));
    EXPECT_EQ(&b, head.StoreTag(6));
    EXPECT_EQ(6u, head.Load().tag);
}

TEST(MultiWriterSingleReaderAtomicCircularBuffer, WrappedMessageReadsBackAndFullRingRefuses)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(64);
    char out[64];
    // 40 bytes in, then out: the next message starts at offset 44 and its data crosses the end.
    uint32_t* m = ring.ReserveSpaceForData(40);
    ASSERT_NE(nullptr, m);
    ring.CommitWrite(m, "0123456789012345678901234567890123456789", 0, 40);
    ASSERT_TRUE(ring.ReadNextMessage(out));
    const char text[] = "abcdefghijklmnopqrstuvwxyz";
    m = ring.ReserveSpaceForData(26);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(0u, ring.GetNextMessageSize());
    ring.CommitWrite(m, text, 0, 26);
    EXPECT_EQ(26u, ring.GetNextMessageSize());
    ASSERT_TRUE(ring.ReadNextMessage(out));
    EXPECT_EQ(0, memcmp(text, out, 26));
    EXPECT_FALSE(ring.ReadNextMessage(out));

    // The read offset is 76 & 63 = 12: a reservation whose end would reach it is refused.
    EXPECT_EQ(nullptr, ring.ReserveSpaceForData(60));
    m = ring.ReserveSpaceForData(56);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(nullptr, ring.ReserveSpaceForData(0));
    ring.CommitWrite(m);
}

TEST(MultiWriterSingleReaderAtomicCircularBuffer, LaterCommitWaitsForTheEarlierReservation)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(128);
    uint32_t* first = ring.ReserveSpaceForData(4);
    uint32_t* second = ring.ReserveSpaceForData(4);
    std::atomic<bool> secondDone{false};
    std::thread later(
        [&]
        {
            ring.CommitWrite(second, "BBBB", 0, 4);
            secondDone = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(secondDone.load());
    EXPECT_EQ(0u, ring.GetNextMessageSize());
    ring.CommitWrite(first, "AAAA", 0, 4);
    later.join();
    char out[4];
    ASSERT_TRUE(ring.ReadNextMessage(out));
    EXPECT_EQ(0, memcmp("AAAA", out, 4));
    ASSERT_TRUE(ring.ReadNextMessage(out));
    EXPECT_EQ(0, memcmp("BBBB", out, 4));
}

// A commit that waits for an earlier writer keeps its thread runnable (it spins, then yields): a sleep in the
// wait would cost every cross-thread message a trip through the scheduler's timers.
TEST(MultiWriterSingleReaderAtomicCircularBuffer, AWaitingCommitNeverSleeps)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(128);
    uint32_t* first = ring.ReserveSpaceForData(4);
    uint32_t* second = ring.ReserveSpaceForData(4);
    std::atomic<bool> waiting{false};
    long sleeps = -1;
    std::thread later(
        [&]
        {
            rusage before, after;
            getrusage(RUSAGE_THREAD, &before);
            waiting = true;
            ring.CommitWrite(second, "BBBB", 0, 4);
            getrusage(RUSAGE_THREAD, &after);
            sleeps = after.ru_nvcsw - before.ru_nvcsw;
        });
    while (!waiting.load())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ring.CommitWrite(first, "AAAA", 0, 4);
    later.join();
    EXPECT_EQ(0, sleeps) << "voluntary context switches of the waiting writer";
    char out[4];
    ASSERT_TRUE(ring.ReadNextMessage(out));
    EXPECT_EQ(0, memcmp("AAAA", out, 4));
    ASSERT_TRUE(ring.ReadNextMessage(out));
    EXPECT_EQ(0, memcmp("BBBB", out, 4));
}
} // namespace
