/*
 * Runs the stream buffer with a std::thread as writer and the test's own thread as reader, then
 * compares what came out with what went in. Packet sizes are not sent along: both sides derive
 * them from equal seeds or constants, so a difference in padding or wrapping shows up as wrong
 * bytes or as a hang. The last two tests use a single thread, which lets them check exact offsets
 * and sizes.
 */
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <vector>

namespace
{
// Takes the running hash as input, so hashing packet by packet gives the same result as hashing
// the whole stream at once. Each byte is mixed in before the multiply, which makes the result
// depend on byte order as well as on content.
uint64_t Mix(uint64_t hash, const unsigned char* data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 0x100000001B3ull;
    return hash;
}

// 16 MB through a 4 KB ring (4,096 laps) in packets of random size up to the maximum packet size; both sides draw
// the same sizes from the same seed, as writer and reader of one stream agree on what they exchange.
TEST(ThreadedStreamBuffer, RandomPacketsThroughASmallRingArriveIntact)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 4096, kMemThread);
    // A threaded buffer accepts packets up to half its size: 4096 / 2.
    ASSERT_EQ(2048u, stream.GetMaxPacketSize());
    const uint64_t kTotal = 16ull * 1024 * 1024;
    uint64_t writtenHash = 0xCBF29CE484222325ull, readHash = 0xCBF29CE484222325ull;

    std::thread writer(
        [&]
        {
            // The contents have a generator of their own, so the reader can replay the sizes
            // without drawing the bytes.
            std::mt19937 sizes(7), bytes(99);
            std::vector<unsigned char> packet(2048);
            for (uint64_t sent = 0; sent < kTotal;)
            {
                // Draws 1 to 2048 bytes. The last packet is cut to what is left, so both loops
                // stop at exactly kTotal.
                uint32_t size = (uint32_t)std::min<uint64_t>(1 + sizes() % 2048, kTotal - sent);
                for (uint32_t i = 0; i < size; ++i)
                    packet[i] = (unsigned char)bytes();
                stream.WritePacket(packet.data(), size);
                stream.WriteSubmitData();
                writtenHash = Mix(writtenHash, packet.data(), size);
                sent += size;
            }
        });
    std::mt19937 sizes(7);
    std::vector<unsigned char> packet(2048);
    for (uint64_t received = 0; received < kTotal;)
    {
        uint32_t size = (uint32_t)std::min<uint64_t>(1 + sizes() % 2048, kTotal - received);
        stream.ReadPacket(packet.data(), size);
        stream.ReadReleaseData();
        // ReadPacket copied the bytes out, so hashing them after the release is fine even if the
        // writer already reuses the space.
        readHash = Mix(readHash, packet.data(), size);
        received += size;
    }
    // writtenHash is a plain variable of the writer thread; the join makes its final value visible
    // here.
    writer.join();
    EXPECT_EQ(writtenHash, readHash);
}

// Mixed alignments: padding before aligned packets must be applied alike on both sides, wraps included.
TEST(ThreadedStreamBuffer, MixedAlignmentsKeepBothSidesInStep)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 2048, kMemThread);
    const int kPackets = 20000;
    const uint32_t kAlignments[] = {4, 8, 16, 64};
    std::thread writer(
        [&]
        {
            std::mt19937 random(5);
            for (int i = 0; i < kPackets; ++i)
            {
                // Size first, then alignment: the reader has to draw in this order too, or the two
                // sequences drift apart.
                uint32_t size = 1 + random() % 700;
                uint32_t alignment = kAlignments[random() % 4];
                unsigned char* p = static_cast<unsigned char*>(stream.GetWritePointer(size, alignment));
                // Offsets are rounded up to the alignment and the buffer itself is allocated on a
                // 64-byte boundary, so addresses are aligned up to 64.
                EXPECT_EQ(0u, (uintptr_t)p % alignment);
                memset(p, (unsigned char)i, size);
                stream.WriteSubmitData();
            }
        });
    std::mt19937 random(5);
    int wrong = 0;
    for (int i = 0; i < kPackets; ++i)
    {
        uint32_t size = 1 + random() % 700;
        uint32_t alignment = kAlignments[random() % 4];
        const unsigned char* p = static_cast<const unsigned char*>(stream.GetReadPointer(size, alignment));
        // Looks at the bytes in place, so it must come before the release, after which the writer
        // may overwrite them. The fill value is i cut to a byte, as in the writer.
        wrong += p[0] != (unsigned char)i || p[size - 1] != (unsigned char)i;
        stream.ReadReleaseData();
    }
    writer.join();
    EXPECT_EQ(0, wrong);
}

// Globals, because the callbacks are plain function pointers and their lambdas cannot capture. The
// wait callback runs on the reading thread, here the test's own, so the vector needs no lock.
std::vector<int> g_ReaderWaits;
std::atomic<int> g_Polls{0};
std::atomic<int> g_HookCalls{0};

TEST(ThreadedStreamBuffer, WaitingReaderPollsThenSleepsAroundItsWaitCallback)
{
    g_ReaderWaits.clear();
    g_Polls = 0;
    g_HookCalls = 0;
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256, kMemThread);
    stream.SetReaderWaitCallback([](int sleeping) { g_ReaderWaits.push_back(sleeping); });
    // fetch_add returns the old count, which is not below 0 here, so the callback reports false
    // and the reader's spin count runs on towards sleep.
    stream.SetReaderPollCallback([] { return g_Polls.fetch_add(1) < 0; });
    stream.SetReaderHook([](ThreadedStreamBuffer*) { g_HookCalls.fetch_add(1); });
    std::thread writer(
        [&]
        {
            // Long enough for the reader to use up its spin passes and go to sleep before the
            // value arrives.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            stream.WriteValueType<int>(77);
            stream.WriteSubmitData();
        });
    EXPECT_EQ(77, stream.ReadValueType<int>());
    writer.join();
    // One sleep, entered and left.
    EXPECT_EQ((std::vector<int>{1, 0}), g_ReaderWaits);
    EXPECT_GE(g_Polls.load(), ThreadedStreamBuffer::kSpinPasses);
    // The hook runs once in each pass of the wait loop and twice more around the sleep: 10000
    // spinning passes, the pass that sleeps, and 2 make 10003, above the bound of 10002.
    EXPECT_GE(g_HookCalls.load(), ThreadedStreamBuffer::kSpinPasses + 2);
}

TEST(ThreadedStreamBuffer, StreamingDataInChunksAndValuesBetween)
{
    // Chunks of 512 are the largest packets this ring takes. The block goes through as 19 full
    // chunks and one of 272 bytes, about ten times the ring's size.
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024, kMemThread);
    std::vector<unsigned char> block(10000);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (unsigned char)(i * 31);
    std::thread writer(
        [&]
        {
            stream.WriteValueType<uint64_t>(0x1122334455667788ull);
            stream.WriteStreamingData(block.data(), (uint32_t)block.size(), true, 4, 512);
            // Not submitted on its own: the streaming call that follows publishes it together with
            // its length word.
            stream.WriteValueType<int>(-5);
            stream.WriteStreamingData(nullptr, 0, true, 4, 512);
            stream.WriteSubmitData();
        });
    EXPECT_EQ(0x1122334455667788ull, stream.ReadValueType<uint64_t>());
    std::vector<unsigned char> out(block.size());
    stream.ReadStreamingData(out.data(), (uint32_t)out.size(), true, 4, 512);
    EXPECT_EQ(block, out);
    EXPECT_EQ(-5, stream.ReadValueType<int>());
    // An empty block still has a length word, which the reader must consume to stay in step.
    stream.ReadStreamingData(nullptr, 0, true, 4, 512);
    stream.ReadReleaseData();
    writer.join();
}

TEST(ThreadedStreamBuffer, PacketEndingAtTheBufferEndDoesNotWrapOneMoreDoes)
{
    // Single-threaded through the ring: the reader releases before the writer needs the space.
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64, kMemThread);
    // 32 bytes is the maximum packet size of a 64-byte ring.
    char in[32], out[32];
    for (int i = 0; i < 32; ++i)
        in[i] = (char)i;
    stream.WritePacket(in, 32);
    stream.WritePacket(in, 32); // ends exactly at 64
    stream.WriteSubmitData();
    EXPECT_EQ(stream.GetBuffer(), stream.GetReadPointer(32));
    EXPECT_EQ((char*)stream.GetBuffer() + 32, stream.GetReadPointer(32));
    // Without this release the next write would wait for space that only this same thread could
    // give back.
    stream.ReadReleaseData();
    stream.WritePacket(in, 4);
    stream.WritePacket(in + 4, 28);
    stream.WriteSubmitData();
    EXPECT_EQ(stream.GetBuffer(), stream.GetReadPointer(4)); // wrapped to offset 0 at the same packet
    stream.ReadPacket(out, 28);
    EXPECT_EQ(0, memcmp(in + 4, out, 28));
    stream.ReadReleaseData();
}

TEST(ThreadedStreamBuffer, GrowableRecordingDoublesAndReadsBackAsAView)
{
    ThreadedStreamBuffer recording(kMemThread);
    // Size 0 allocates nothing; the first write below brings in a buffer of 4096 bytes.
    recording.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    recording.WriteValueType<int>(1);
    std::vector<int> values(2000);
    for (int i = 0; i < 2000; ++i)
        values[i] = i * 3;
    // This packet ends at 4 + 8000 = 8004, beyond 4096, so the buffer doubles to 8192 and the int
    // already written has to survive the move.
    recording.WritePacket(values.data(), (uint32_t)(values.size() * sizeof(int)));
    EXPECT_EQ(4u + 8000u, recording.GetAllocatedSize());
    recording.WriteSubmitData();

    // The view borrows the recording's memory, so the recording must neither grow nor be destroyed
    // while the view is read.
    ThreadedStreamBuffer view(recording.GetBuffer(), recording.GetAllocatedSize());
    EXPECT_EQ(1, view.ReadValueType<int>());
    std::vector<int> out(2000);
    view.ReadPacket(out.data(), 8000);
    EXPECT_EQ(values, out);

    // Rewinds the write position and keeps the memory for the next recording.
    recording.ResetWriter();
    EXPECT_EQ(0u, recording.GetAllocatedSize());
}
} // namespace
