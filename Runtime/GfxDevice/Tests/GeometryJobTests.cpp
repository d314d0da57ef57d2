/*
 * Follows geometry jobs from scheduling to completion on a recording device whose buffers are
 * backed by real memory, and checks the bookkeeping of the dynamic scale manager. Scheduling hands
 * the jobs their memory, the jobs fill it, and completing a fence number ends the buffer write or
 * uploads the block. The tests therefore read the written bytes only after completion. The block
 * test goes through the device and the global task list, while the others keep a task list of
 * their own.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/DynamicScaleManager.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <cstring>
#include <vector>

namespace
{
// Buffers map into memory of their own, so jobs really write.
class MappingDevice : public RecordingGfxDevice
{
public:
    // The returned pointer holds only until the next mapping, because assign may move the vector's
    // memory. Use one mapping at a time with this device.
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        RecordingGfxDevice::BeginBufferWrite(buffer, offset, size);
        mapped.assign(size, 0);
        return mapped.data();
    }
    // Copies the bytes during the call, so the test can compare them later whatever happens to the
    // source block.
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override
    {
        RecordingGfxDevice::SetComputeBufferData(buffer, data, size, offset);
        uploaded.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
    std::vector<uint8_t> mapped;
    std::vector<uint8_t> uploaded;
};

// The scheduler gets this struct as an untyped pointer and stores the mapped addresses through it,
// so out has to stay the first member.
struct FillData
{
    GeometryJobData out;
    uint8_t value;
};

// Without a vertex mapping there is nowhere to write, so a null pointer makes the job do nothing.
void FillVertices(void* jobData)
{
    FillData* data = static_cast<FillData*>(jobData);
    if (data->out.vertexData != nullptr)
        std::memset(data->out.vertexData, data->value, data->out.vertexSize);
}

// The test leaves block null and scheduling fills it in through the untyped job pointer, so block
// has to stay the first member.
struct BlockData
{
    void* block;
    uint32_t size;
};

void FillBlock(void* jobData)
{
    BlockData* data = static_cast<BlockData*>(jobData);
    std::memset(data->block, 0x5A, data->size);
}

// Each test gets a job queue of its own, created before the body schedules anything and destroyed
// after it.
class GeometryJobTest : public testing::Test
{
protected:
    void SetUp() override { JobQueue::CreateGlobal("Job", "Worker", 2); }
    void TearDown() override { JobQueue::DestroyGlobal(); }
};

TEST_F(GeometryJobTest, EntriesGrowInStepsOf128AndCompletionEndsTheWritesOnce)
{
    MappingDevice device;
    GeometryJobTasks tasks;
    GfxBuffer vertices(GfxBufferDesc{64, kGfxBufferTargetVertex, kGfxBufferUsageDynamic, 16});
    FillData data = {};
    data.value = 7;
    // Fence number 200, the job's data, then 64 bytes from offset 0 of the vertex buffer; the
    // index part stays empty.
    const GeometryJobInstruction request = {200, &data, &vertices, 0, 64, nullptr, 0, 0};
    tasks.ScheduleGeometryJobs(device, &FillVertices, &request, 1);
    // Number 200 does not fit into 128 entries, so the table grows to 2 x 128 = 256.
    EXPECT_EQ(256u, tasks.GetEntryCount());
    EXPECT_EQ(nullptr, data.out.indexData) << "no index buffer, nothing mapped for it";
    EXPECT_TRUE(tasks.GetEntry(200).pending);

    tasks.CompleteGeometryJob(device, 200);
    EXPECT_EQ(std::vector<uint8_t>(64, 7), device.mapped);
    EXPECT_EQ(1u, device.CountCalls(kGfxOpEndBufferWrite));
    EXPECT_EQ("ptr, 64", device.LastArguments(kGfxOpEndBufferWrite));
    // A second completion, a number never scheduled and one beyond the entries do nothing.
    tasks.CompleteGeometryJob(device, 200);
    tasks.CompleteGeometryJob(device, 3);
    tasks.CompleteGeometryJob(device, 100000);
    EXPECT_EQ(1u, device.CountCalls(kGfxOpEndBufferWrite));
}

TEST_F(GeometryJobTest, BlockJobsUploadTheirBlockAtCompletion)
{
    MappingDevice device;
    GfxBuffer compute(GfxBufferDesc{32, kGfxBufferTargetStructured, kGfxBufferUsageDynamic, 4});
    BlockData data = {nullptr, 32};
    // Static because the callback below is a lambda without captures; the reset keeps a repeated
    // run of the test from starting at the old count.
    static int posted = 0;
    posted = 0;
    const uint32_t fence = AllocateGeometryJobFenceNumber();
    const GeometryJobBlockInstruction request = {int32_t(fence), &data, &compute, 32};
    // The callback counts only a fence that is not empty, so a count of 1 also shows that it
    // received a real job fence.
    device.ScheduleGeometryJobsToBlocks(
        &FillBlock, [](const JobFence& f) { posted += f.IsEmpty() ? 0 : 1; }, &request, 1);
    EXPECT_EQ(1, posted);
    uint32_t handle = fence;
    // The handle is passed by reference and comes back as uint32_t(-1), so the caller cannot
    // complete the same number through it again.
    device.CompleteGeometryJob(handle);
    EXPECT_EQ(uint32_t(-1), handle);
    EXPECT_EQ(std::vector<uint8_t>(32, 0x5A), device.uploaded);
    EXPECT_EQ(1u, device.CountCalls(kGfxOpSetComputeBufferData));
    // The synchronisation completes every number handed out; this one is done already.
    device.SyncAllGeometryJobs(fence + 1);
    EXPECT_EQ(1u, device.CountCalls(kGfxOpSetComputeBufferData));
    // Numbers count from 0, so after number fence was handed out the count is fence + 1.
    EXPECT_EQ(int32_t(fence + 1), GetGeometryJobTasks().TakeFenceCount());
}

TEST_F(GeometryJobTest, DynamicBufferRecordsStartAtTheirStrideAlignment)
{
    MappingDevice device;
    GeometryJobTasks tasks;
    alignas(16) uint8_t vertexMemory[256] = {};
    // A standalone buffer kept mapped, and one mapped for the write.
    DynamicBufferHandle vertexChunk = {nullptr, 1, kDynamicBufferVertex, nullptr, vertexMemory};
    GfxBuffer indexBuffer(GfxBufferDesc{64, kGfxBufferTargetIndex, kGfxBufferUsageDynamic, 2});
    DynamicBufferHandle indexChunk = {&indexBuffer, 1, kDynamicBufferIndex, nullptr, nullptr};
    // After the two pointers that scheduling fills in come the vertex count, index count, vertex
    // stride and index size. The indices need 3 x 2 + 0 + 4 x 2 = 14 bytes.
    DynamicVBOGeometryJobRecord records[3] = {
        {nullptr, nullptr, 3, 3, 12, 2},
        {nullptr, nullptr, 2, 0, 16, 2},
        {nullptr, nullptr, 0, 4, 16, 2},
    };
    // The job itself does nothing, since only the placement of the records is under test.
    tasks.ScheduleDynamicVBOGeometryJobs(
        device, 0, [](void*, unsigned) {}, nullptr, nullptr, records, 3, &vertexChunk, &indexChunk);
    // 3 x 12 = 36 bytes, so the 16-byte record starts at 48; a record without vertices gets none.
    EXPECT_EQ(vertexMemory, records[0].vertexData);
    EXPECT_EQ(vertexMemory + 48, records[1].vertexData);
    EXPECT_EQ(nullptr, records[2].vertexData);
    EXPECT_EQ(nullptr, records[1].indexData);
    // The index chunk was mapped from its buffer's start for 14 bytes.
    EXPECT_EQ("ptr, 0, 14", device.LastArguments(kGfxOpBeginBufferWrite));
    ASSERT_NE(nullptr, records[2].indexData);
    // Record 0 takes 3 x 2 = 6 index bytes and record 1 none, so record 2 follows directly without
    // padding.
    EXPECT_EQ(6, static_cast<uint8_t*>(records[2].indexData) - static_cast<uint8_t*>(records[0].indexData));
    tasks.CompleteGeometryJob(device, 0);
    // Only the buffer this call mapped is ended.
    EXPECT_EQ("ptr, 14", device.LastArguments(kGfxOpEndBufferWrite));
    EXPECT_EQ(1u, device.CountCalls(kGfxOpEndBufferWrite));
}

// A new manager has already taken one snapshot. Two more bring the index from 1 to 0, so it wraps
// round instead of growing with every frame.
TEST(DynamicScaleManagerTest, FactorsStartAtOneAndSurfacesAreKeptOnce)
{
    DynamicScaleManager manager;
    EXPECT_EQ(1.0f, manager.GetWidthScale());
    EXPECT_EQ(1.0f, manager.GetHeightScale());
    EXPECT_EQ(1u, manager.GetSnapshotIndex()) << "construction took the first snapshot";
    const FrameTimingSettings* snapshot = manager.TakeFrameSnapshot();
    EXPECT_EQ(1.0f, snapshot->widthScale);
    EXPECT_EQ(0u, snapshot->value);
    manager.TakeFrameSnapshot();
    EXPECT_EQ(0u, manager.GetSnapshotIndex());

    // The address is made up and points at no surface, so the test holds only while the manager
    // treats surfaces as plain keys and reads nothing through them.
    RenderSurfaceBase* surface = reinterpret_cast<RenderSurfaceBase*>(uintptr_t(0x1000));
    manager.RegisterSurface(surface);
    manager.RegisterSurface(surface);
    EXPECT_EQ(1u, manager.GetSurfaceCount());
    // Unregistering a surface that was never registered must leave the list as it is.
    manager.UnregisterSurface(reinterpret_cast<RenderSurfaceBase*>(uintptr_t(0x2000)), true);
    EXPECT_EQ(1u, manager.GetSurfaceCount());
    manager.UnregisterSurface(surface, true);
    EXPECT_EQ(0u, manager.GetSurfaceCount());
}
} // namespace
