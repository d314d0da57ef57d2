// The threaded client's dynamic vertex buffer in front of a device whose buffers are memory: staged chunks
// travel to the render thread (10133, 10134), empty releases send nothing, large chunks stream through the
// ring, ownership sends calls straight to the real buffer, and recorded dynamic-geometry draws and geometry
// jobs resolve their chunks on the render thread.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Tests/Support/MemoryBufferGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
GfxDevice* MakeMemoryBufferDevice(int32_t)
{
    return ZORVA_NEW(MemoryBufferGfxDevice, kMemGfxDevice)();
}

class ThreadedDynamicVBOTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousMode = GetGfxThreadingMode();
        SetGfxThreadingMode(kGfxThreadingModeThreaded);
        SetRealGfxDeviceFactoryForTests(&MakeMemoryBufferDevice);
        m_Client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererOpenGLES3x, 0));
        ASSERT_NE(nullptr, m_Client);
        ASSERT_TRUE(m_Client->IsThreaded());
    }
    void TearDown() override
    {
        if (m_Client != nullptr)
            ZORVA_DELETE(m_Client, kMemGfxDevice);
        SetRealGfxDeviceFactoryForTests(nullptr);
        SetGfxThreadingMode(m_PreviousMode);
    }
    // The render thread has executed everything written so far when this returns.
    MemoryBufferGfxDevice& Real()
    {
        if (m_Client->IsSerializing())
            m_Client->FinishCommands();
        return *static_cast<MemoryBufferGfxDevice*>(m_Client->GetRealDevice());
    }
    DynamicVBO& VBO() { return *m_Client->GetDynamicVBO(); }

    GfxDeviceClient* m_Client = nullptr;
    int32_t m_PreviousMode = 0;
    const DynamicVBOChunkDrawParams m_Params = {nullptr, 1, 1};
};
} // namespace

TEST_F(ThreadedDynamicVBOTest, AStagedChunkIsDrawnByTheRenderThread)
{
    ASSERT_NE(nullptr, dynamic_cast<ThreadedDynamicVBO*>(&VBO()));
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(VBO().GetChunkWith16BitIndices(4, 6, 3, kDynamicVBOTriangles, &vertices, &indices));
    ASSERT_NE(nullptr, vertices);
    ASSERT_NE(nullptr, indices);
    const uint32_t values[6] = {10, 11, 12, 13, 14, 15};
    std::memcpy(vertices, values, sizeof(values));
    const uint16_t triangle[3] = {2, 0, 1};
    std::memcpy(indices, triangle, sizeof(triangle));
    // Fewer vertices than asked for: only those travel.
    VBO().ReleaseChunk(3, 3);
    VBO().DrawChunk(m_Params);
    MemoryBufferGfxDevice& real = Real();
    ASSERT_EQ(1u, real.draws.size());
    EXPECT_EQ(std::vector<uint32_t>({2, 0, 1}), real.draws[0].indices);
    EXPECT_EQ(3u, real.draws[0].ranges[0].vertexCount);
    const std::vector<uint8_t>& bytes = MemoryBufferGfxDevice::AsBuffer(real.draws[0].streams[0])->bytes;
    EXPECT_EQ(0, std::memcmp(bytes.data(), values, 12));
    EXPECT_EQ(0, bytes[12]) << "the unreleased vertices stayed behind";
}

TEST_F(ThreadedDynamicVBOTest, EmptyReleasesSendNothingAndTheirDrawsNeither)
{
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(VBO().GetChunkWith16BitIndices(4, 3, 0, kDynamicVBOTriangles, &vertices, &indices));
    EXPECT_EQ(nullptr, indices) << "only the vertex pointer is set";
    VBO().ReleaseChunk(0, 0);
    VBO().DrawChunk(m_Params);
    // Indices staged but none released: dropped as well.
    ASSERT_TRUE(VBO().GetChunkWith16BitIndices(4, 3, 3, kDynamicVBOTriangles, &vertices, &indices));
    VBO().ReleaseChunk(3, 0);
    VBO().DrawChunk(m_Params);
    // Both counts 0: no staging at all.
    ASSERT_TRUE(VBO().GetChunkWith16BitIndices(4, 0, 0, kDynamicVBOTriangles, &vertices, &indices));
    EXPECT_EQ(nullptr, vertices);
    MemoryBufferGfxDevice& real = Real();
    EXPECT_TRUE(real.draws.empty());
    EXPECT_TRUE(real.writesEnded.empty()) << "the real buffer was never written";
}

TEST_F(ThreadedDynamicVBOTest, AChunkLargerThanHalfTheRingStreamsThrough)
{
    const uint32_t count = 5 * 1024 * 1024 / 16;
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(VBO().GetChunkWith16BitIndices(16, count, 0, kDynamicVBOPoints, &vertices, &indices));
    uint32_t* words = static_cast<uint32_t*>(vertices);
    for (uint32_t i = 0; i < count * 4; ++i)
        words[i] = i * 2654435761u;
    VBO().ReleaseChunk(count, 0);
    VBO().DrawChunk(m_Params);
    MemoryBufferGfxDevice& real = Real();
    ASSERT_EQ(1u, real.draws.size());
    EXPECT_EQ(count, real.draws[0].ranges[0].vertexCount);
    const std::vector<uint8_t>& bytes = MemoryBufferGfxDevice::AsBuffer(real.draws[0].streams[0])->bytes;
    ASSERT_GE(bytes.size(), size_t(count) * 16);
    bool same = true;
    for (uint32_t i = 0; i < count * 4 && same; ++i)
    {
        uint32_t word;
        std::memcpy(&word, bytes.data() + size_t(i) * 4, 4);
        same = word == i * 2654435761u;
    }
    EXPECT_TRUE(same);
}

TEST_F(ThreadedDynamicVBOTest, WithOwnershipCallsReachTheRealBuffer)
{
    m_Client->AcquireThreadOwnership();
    MemoryBufferGfxDevice& real = *static_cast<MemoryBufferGfxDevice*>(m_Client->GetRealDevice());
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(VBO().GetChunkWith16BitIndices(4, 3, 0, kDynamicVBOTriangles, &vertices, &indices));
    // The pointer lies in this thread's shared buffer of the real device.
    const DynamicBufferHandle handle = ResolveDynamicBufferHandle({nullptr, 0, kDynamicBufferVertex, nullptr, nullptr});
    ASSERT_NE(nullptr, handle.buffer);
    EXPECT_EQ(MemoryBufferGfxDevice::AsBuffer(handle.buffer)->bytes.data(), vertices);
    VBO().ReleaseChunk(3, 0);
    VBO().DrawChunk(m_Params);
    EXPECT_EQ(1u, real.draws.size()) << "drawn at once, on this thread";
    m_Client->ReleaseThreadOwnership();
}

TEST_F(ThreadedDynamicVBOTest, RecordedDynamicGeometryResolvesItsChunksOnTheRenderThread)
{
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(VBO().GetChunkWith16BitIndices(4, 3, 0, kDynamicVBOTriangles, &vertices, &indices));
    VBO().ReleaseChunk(3, 0);
    VBO().DrawChunk(m_Params);
    // A reservation and a draw of the render thread's shared buffer, written on the main thread.
    m_Client->ReserveDynamicBuffer(kDynamicBufferVertex, 3, 4);
    const DynamicBufferHandle shared = {nullptr, 0, kDynamicBufferVertex, nullptr, nullptr};
    const DynamicBufferHandle none = {};
    const DrawRange range = {0, 0, 0, 0, 0, 3, 0};
    m_Client->DrawDynamicGeometry(shared, 4, none, 0, uint32_t(-1), &range, 1, nullptr);
    MemoryBufferGfxDevice& real = Real();
    ASSERT_EQ(2u, real.draws.size());
    EXPECT_NE(nullptr, real.draws[1].streams[0]);
    EXPECT_EQ(real.draws[0].streams[0], real.draws[1].streams[0]) << "one shared buffer on the render thread";
    EXPECT_EQ(nullptr, real.draws[1].indexBuffer);
    // 10135: the render thread deletes its shared buffers.
    const int deleted = real.deletedBuffers;
    VBO().ReleaseAllThreadBuffers();
    EXPECT_EQ(deleted + 1, Real().deletedBuffers);
}

// Each record's job writes its vertices as words of its own index, then its indices as 0, 1, 2, ...
void FillDynamicRecord(void* records, unsigned index)
{
    DynamicVBOGeometryJobRecord& record = static_cast<DynamicVBOGeometryJobRecord*>(records)[index];
    uint32_t* words = static_cast<uint32_t*>(record.vertexData);
    for (int32_t i = 0; words != nullptr && i < record.vertexCount * record.vertexStride / 4; ++i)
        words[i] = 100 + index;
    uint16_t* indices = static_cast<uint16_t*>(record.indexData);
    for (int32_t i = 0; indices != nullptr && i < record.indexCount; ++i)
        indices[i] = uint16_t(i);
}

// 10049: the jobs of a group recorded on the main thread write the render thread's shared buffers, which the
// recorded draw then reads.
TEST_F(ThreadedDynamicVBOTest, RecordedGeometryJobsWriteTheRenderThreadsSharedBuffers)
{
    JobQueue::CreateGlobal("Job", "Worker", 2);
    m_Client->ReserveDynamicBuffer(kDynamicBufferVertex, 5, 4);
    m_Client->ReserveDynamicBuffer(kDynamicBufferIndex, 3, 2);
    DynamicBufferHandle vertices = {nullptr, 0, kDynamicBufferVertex, nullptr, nullptr};
    DynamicBufferHandle indices = {nullptr, 0, kDynamicBufferIndex, nullptr, nullptr};
    static DynamicVBOGeometryJobRecord records[2];
    records[0] = {nullptr, nullptr, 2, 3, 4, 2};
    records[1] = {nullptr, nullptr, 3, 0, 4, 2};
    uint32_t fence = AllocateGeometryJobFenceNumber();
    m_Client->ScheduleDynamicVBOGeometryJobs(fence, &FillDynamicRecord, nullptr, nullptr, records, 2, &vertices,
                                             &indices);
    m_Client->CompleteGeometryJob(fence);
    const DrawRange range = {0, 0, 3, 0, 0, 5, 0};
    m_Client->DrawDynamicGeometry(vertices, 4, indices, 0, uint32_t(-1), &range, 1, nullptr);
    MemoryBufferGfxDevice& real = Real();
    ASSERT_EQ(1u, real.draws.size());
    ASSERT_NE(nullptr, real.draws[0].streams[0]);
    const std::vector<uint8_t>& bytes = MemoryBufferGfxDevice::AsBuffer(real.draws[0].streams[0])->bytes;
    std::vector<uint32_t> words(5);
    std::memcpy(words.data(), bytes.data(), 20);
    EXPECT_EQ(std::vector<uint32_t>({100, 100, 101, 101, 101}), words);
    EXPECT_EQ(std::vector<uint32_t>({0, 1, 2}), real.draws[0].indices);
    // Both writes the render thread mapped were ended with the group's totals.
    std::vector<size_t> ended;
    for (const auto& write : real.writesEnded)
        ended.push_back(write.second);
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(std::vector<size_t>({6, 20}), ended);
    JobQueue::DestroyGlobal();
}
