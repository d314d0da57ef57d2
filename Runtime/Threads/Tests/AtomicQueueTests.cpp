#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>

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

bool IsOdd(void* payload)
{
    return (reinterpret_cast<uintptr_t>(payload) & 1) != 0;
}

// A conditional dequeue takes only the front, and only while its payload passes: a node that fails stays first.
TEST(AtomicQueue, DequeueIfTakesTheFrontOnlyWhileItPasses)
{
    AtomicQueue* queue = AtomicQueue::Create(kMemThread);
    EXPECT_EQ(nullptr, queue->DequeueIf(&IsOdd));
    const uintptr_t payloads[4] = {0x11, 0x13, 0x20, 0x31};
    for (uintptr_t payload : payloads)
    {
        AtomicNode* node = static_cast<AtomicNode*>(ZORVA_MALLOC(kMemThread, sizeof(AtomicNode)));
        node->SetData(0, reinterpret_cast<void*>(payload));
        queue->Enqueue(node);
    }
    std::vector<uintptr_t> taken;
    while (AtomicNode* out = queue->DequeueIf(&IsOdd))
    {
        taken.push_back(reinterpret_cast<uintptr_t>(out->Data(0)));
        ZORVA_FREE(kMemThread, out);
    }
    EXPECT_EQ((std::vector<uintptr_t>{0x11, 0x13}), taken);
    // The even payload blocks the odd one behind it; a plain dequeue then takes both in order.
    for (uintptr_t expected : {uintptr_t(0x20), uintptr_t(0x31)})
    {
        AtomicNode* out = queue->Dequeue();
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(expected, reinterpret_cast<uintptr_t>(out->Data(0)));
        ZORVA_FREE(kMemThread, out);
    }
    EXPECT_TRUE(queue->IsEmpty());
    AtomicQueue::Destroy(queue, kMemThread);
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

TEST(MultiWriterSingleReaderAtomicCircularBuffer, ALaterCommitPublishesAtOnceAndIsReadAfterTheEarlierOne)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(128);
    uint32_t* first = ring.ReserveSpaceForData(4);
    uint32_t* second = ring.ReserveSpaceForData(8);
    // The later writer does not wait for the earlier one, and the reader does not pass the earlier one.
    ring.CommitWrite(second, "BBBBbbbb", 0, 8);
    char out[8];
    EXPECT_EQ(0u, ring.GetNextMessageSize());
    EXPECT_FALSE(ring.ReadNextMessage(out));
    ring.CommitWrite(first, "AAAA", 0, 4);
    EXPECT_EQ(4u, ring.GetNextMessageSize());
    ASSERT_TRUE(ring.ReadNextMessage(out));
    EXPECT_EQ(0, memcmp("AAAA", out, 4));
    EXPECT_EQ(8u, ring.GetNextMessageSize());
    ASSERT_TRUE(ring.ReadNextMessage(out));
    EXPECT_EQ(0, memcmp("BBBBbbbb", out, 8));
    EXPECT_FALSE(ring.ReadNextMessage(out));
}

// Writers of messages of many lengths through a small ring that wraps thousands of times, read while they
// write: every message arrives once, whole and in its writer's order. Bytes left from an earlier lap must
// never pass for a published message, and the reader must give the space back wherever it stops.
TEST(MultiWriterSingleReaderAtomicCircularBuffer, WritersAcrossManyLapsArriveOnceWholeAndInTheirOrder)
{
    constexpr int kWriters = 4;
    constexpr uint32_t kEach = 20000;
    MultiWriterSingleReaderAtomicCircularBuffer ring(256);
    auto lengthOf = [](uint32_t index) { return 8 + index % 23; };
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back(
            [&, w]
            {
                uint8_t data[32];
                for (uint32_t i = 0; i < kEach; ++i)
                {
                    const uint32_t length = lengthOf(i);
                    // Writer and index, then bytes derived from both.
                    data[0] = uint8_t(w);
                    memcpy(data + 1, &i, 4);
                    for (uint32_t b = 5; b < length; ++b)
                        data[b] = uint8_t(w * 31 + i * 7 + b);
                    uint32_t* message;
                    while ((message = ring.ReserveSpaceForData(length)) == nullptr)
                        std::this_thread::yield();
                    ring.CommitWrite(message, data, 0, length);
                }
            });
    std::vector<uint32_t> next(kWriters, 0);
    int faults = 0;
    // After a fault the reader still drains, so that no writer waits for room forever.
    for (uint32_t received = 0; received < kWriters * kEach;)
    {
        // Every message here has data: a length of 0 means nothing published yet.
        const uint32_t length = ring.GetNextMessageSize();
        if (length == 0)
        {
            std::this_thread::yield();
            continue;
        }
        uint8_t out[32];
        if (!ring.ReadNextMessage(out))
        {
            if (faults++ == 0)
                ADD_FAILURE() << "a message of " << length << " bytes that could not be read";
            continue;
        }
        ++received;
        const int w = out[0];
        uint32_t i;
        memcpy(&i, out + 1, 4);
        if (w >= kWriters || i != next[w] || length != lengthOf(i))
        {
            if (faults++ == 0)
                ADD_FAILURE() << "message " << received << ": writer " << w << " index " << i << " length " << length;
            continue;
        }
        ++next[w];
        for (uint32_t b = 5; b < length; ++b)
            faults += out[b] != uint8_t(w * 31 + i * 7 + b);
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(0, faults);
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(kEach, next[w]) << "writer " << w;
    EXPECT_EQ(0u, ring.GetNextMessageSize());
}
} // namespace
