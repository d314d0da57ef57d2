#pragma once
// Geometry jobs: renderers that generate geometry every frame fill device buffers from job workers. Each job
// is scheduled under a per-frame fence number; the process-wide tasks record keeps one entry per number,
// maps the destination buffers (or allocates a temporary block) before the job runs, and ends the writes
// (or uploads the block) when the number is completed. Numbers start from 0 each frame; the device's
// graphics-jobs sync point completes every number handed out.

#include <atomic>
#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

// What a job function's data begins with for in-place jobs.
struct GeometryJobData
{
    void* vertexData;
    void* indexData;
    uint32_t vertexSize;
    uint32_t indexSize;
};

// One in-place job: the vertex and index ranges it writes.
struct GeometryJobInstruction
{
    int32_t fence;
    void* jobData;
    GfxBuffer* vertexBuffer;
    uint32_t vertexOffset;
    uint32_t vertexSize;
    GfxBuffer* indexBuffer;
    uint32_t indexOffset;
    uint32_t indexSize;
};
static_assert(sizeof(GeometryJobInstruction) == 48, "job requests are 48 bytes");

// One block job: the job writes a temporary block (its data begins with the block pointer) that is
// uploaded into the destination buffer at completion.
struct GeometryJobBlockInstruction
{
    int32_t fence;
    void* jobData;
    GfxBuffer* destination;
    uint32_t size;
};
static_assert(sizeof(GeometryJobBlockInstruction) == 32, "block job requests are 32 bytes");

// One record of a dynamic-buffer job group; the write pointers are filled in before the jobs run.
struct DynamicVBOGeometryJobRecord
{
    void* vertexData;
    void* indexData;
    int32_t vertexCount;
    int32_t indexCount;
    int32_t vertexStride;
    int32_t indexStride;
};
static_assert(sizeof(DynamicVBOGeometryJobRecord) == 32, "dynamic-buffer job records are 32 bytes");

class GeometryJobTasks
{
public:
    enum Kind
    {
        kKindInPlace = 0,
        kKindBlock = 1,
    };
    struct Entry
    {
        int32_t kind;
        JobFence fence;
        bool pending;
        GfxBuffer* vertexDestination;
        void* indexDestination;
        uint32_t vertexBytes;
        uint32_t indexBytes;
    };
    static constexpr uint32_t kGrowStep = 128;

    GeometryJobTasks();

    // On the main thread the first number of a frame waits (on the main-thread device, when there is one)
    // for the CPU fence of the last synchronisation.
    int32_t AllocateFence(GfxDevice* mainThreadDevice, bool onMainThread);
    void ScheduleGeometryJobs(GfxDevice& device, GeometryJobFunc* function, const GeometryJobInstruction* requests,
                              int count);
    void ScheduleGeometryJobsToBlocks(GeometryJobFunc* function, GeometryJobPostFunc* post,
                                      const GeometryJobBlockInstruction* requests, int count);
    void ScheduleDynamicVBOGeometryJobs(GfxDevice& device, int32_t fence, GeometryJobForEachFunc* function,
                                        GeometryJobFunc* combine, GeometryJobPostFunc* post,
                                        DynamicVBOGeometryJobRecord* records, int count,
                                        const DynamicBufferHandle* vertexChunk,
                                        const DynamicBufferHandle* indexChunk);
    // Numbers never scheduled, beyond the entries or already completed do nothing.
    void CompleteGeometryJob(GfxDevice& device, int32_t fence);
    void SyncAll(GfxDevice& device, int32_t count);

    // The numbers handed out this frame; the count starts over from 0.
    int32_t TakeFenceCount() { return m_NextFence.exchange(0, std::memory_order_acq_rel); }
    void SetCPUFence(uint32_t fence) { m_CPUFence.store(fence, std::memory_order_release); }
    uint32_t GetCPUFence() const { return m_CPUFence.load(std::memory_order_acquire); }
    size_t GetEntryCount();
    Entry GetEntry(int32_t fence);

private:
    void Grow(uint32_t highestFence);
    // Entries for the highest fence of a batch of requests, grown once before the batch is scheduled.
    template <class Request> void GrowForRequests(const Request* requests, int count)
    {
        int32_t highest = 0;
        for (int i = 0; i < count; ++i)
            highest = requests[i].fence > highest ? requests[i].fence : highest;
        Grow(uint32_t(highest));
    }

    dynamic_array<Entry> m_Entries;
    std::atomic<int32_t> m_NextFence{0};
    std::atomic<uint32_t> m_CPUFence{0};
    ReadWriteSpinLock m_EntriesLock;
    Mutex m_CompletionLock;
};
static_assert(sizeof(GeometryJobTasks::Entry) == 56, "job entries are 56 bytes");

GeometryJobTasks& GetGeometryJobTasks();
