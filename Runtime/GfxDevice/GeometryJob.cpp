/*
 * Runs geometry jobs under fence numbers: a number is allocated, its entry filled and its job
 * scheduled, and completion waits for the job and then ends the buffer writes or uploads the
 * block. The entries array grows under the write lock before scheduling. Scheduling and completion
 * then take only the read lock, which keeps the array in place while they refer to it but does not
 * keep others from changing the same entry, so one number must not be scheduled from two threads
 * at once. Completions are serialised by a mutex of their own.
 */
#include "Runtime/GfxDevice/GeometryJob.h"


#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<GeometryJobTasks> s_GeometryJobTasks(kMemGfxDevice, alignof(GeometryJobTasks), "GfxDevice",
                                                   "GeometryJobTasks");

// Rounds up to a multiple of the alignment, which need not be a power of two: 13 with 12 gives 24.
// An alignment of 0 or 1 returns the value unchanged, which also avoids a division by zero.
uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}
} // namespace

GeometryJobTasks& GetGeometryJobTasks()
{
    return *s_GeometryJobTasks;
}

GeometryJobTasks::GeometryJobTasks() : m_Entries(kMemGfxDevice) {}

int32_t GeometryJobTasks::AllocateFence(GfxDevice* mainThreadDevice, bool onMainThread)
{
    // An entry is not reused while the render thread may still complete it.
    const uint32_t cpuFence = GetCPUFence();
    // Clearing the stored fence lets later numbers skip the wait until SetCPUFence stores a new
    // one. Other threads neither wait nor clear it.
    if (onMainThread && cpuFence != 0)
    {
        if (mainThreadDevice != nullptr)
            mainThreadDevice->WaitOnCPUFence(cpuFence);
        SetCPUFence(0);
    }
    // Returns the value before the increment, so numbers run from 0 without gaps and SyncAll can
    // walk them with a plain count.
    return m_NextFence.fetch_add(1, std::memory_order_acq_rel);
}

void GeometryJobTasks::Grow(uint32_t highestFence)
{
    // The fence is an index, so one entry more than its value is needed: fence 130 asks for 131
    // entries and gets 256.
    const size_t wanted = AlignUp(highestFence + 1, kGrowStep);
    {
        ReadWriteSpinLock::AutoReadLock read(m_EntriesLock);
        if (m_Entries.size() >= wanted)
            return;
    }
    // Another thread may have grown the array between the two locks. Without the second test, a
    // smaller request could cut off the entries of a larger one.
    ReadWriteSpinLock::AutoWriteLock write(m_EntriesLock);
    if (m_Entries.size() < wanted)
        m_Entries.resize_initialized(wanted, Entry());
}

size_t GeometryJobTasks::GetEntryCount()
{
    ReadWriteSpinLock::AutoReadLock read(m_EntriesLock);
    return m_Entries.size();
}

GeometryJobTasks::Entry GeometryJobTasks::GetEntry(int32_t fence)
{
    ReadWriteSpinLock::AutoReadLock read(m_EntriesLock);
    // The result is a copy, so a later growth cannot move it away from the caller. A number out of
    // range gives an empty entry that is not pending.
    return fence >= 0 && size_t(fence) < m_Entries.size() ? m_Entries[fence] : Entry();
}

void GeometryJobTasks::ScheduleGeometryJobs(GfxDevice& device, GeometryJobFunc* function,
                                            const GeometryJobInstruction* requests, int count)
{
    if (count <= 0)
        return;
    GrowForRequests(requests, count);

    JobKickBatch batch;
    {
        // Held for as long as references into m_Entries are in use, because growth may move the
        // entries and needs the write lock.
        ReadWriteSpinLock::AutoReadLock read(m_EntriesLock);
        for (int i = 0; i < count; ++i)
        {
            const GeometryJobInstruction& request = requests[i];
            Entry& entry = m_Entries[request.fence];
            entry.kind = kKindInPlace;
            entry.pending = true;
            GeometryJobData* data = static_cast<GeometryJobData*>(request.jobData);
            // A pointer stays null when no buffer was given or the mapping failed, while the sizes
            // are filled in regardless, so a job function must test the pointers and not the
            // sizes.
            data->vertexData = nullptr;
            data->indexData = nullptr;
            data->vertexSize = request.vertexSize;
            data->indexSize = request.indexSize;
            if (request.vertexBuffer != nullptr)
            {
                data->vertexData =
                    device.BeginBufferWrite(request.vertexBuffer, request.vertexOffset, request.vertexSize);
                if (data->vertexData != nullptr)
                {
                    // Recorded only for a mapping that succeeded, since completion calls
                    // EndBufferWrite for a destination that is not null.
                    entry.vertexDestination = request.vertexBuffer;
                    entry.vertexBytes = request.vertexSize;
                }
            }
            if (request.indexBuffer != nullptr)
            {
                data->indexData = device.BeginBufferWrite(request.indexBuffer, request.indexOffset, request.indexSize);
                if (data->indexData != nullptr)
                {
                    entry.indexDestination = request.indexBuffer;
                    entry.indexBytes = request.indexSize;
                }
            }
            // The dependency is empty, so nothing holds the job back once it is kicked; its
            // pointers and sizes must be in place by now.
            batch.ScheduleJobDepends(entry.fence, function, request.jobData, JobFence());
        }
    }
    batch.Kick();
}

void GeometryJobTasks::ScheduleGeometryJobsToBlocks(GeometryJobFunc* function, GeometryJobPostFunc* post,
                                                    const GeometryJobBlockInstruction* requests, int count)
{
    if (count <= 0)
        return;
    GrowForRequests(requests, count);

    JobKickBatch batch;
    {
        ReadWriteSpinLock::AutoReadLock read(m_EntriesLock);
        for (int i = 0; i < count; ++i)
        {
            const GeometryJobBlockInstruction& request = requests[i];
            Entry& entry = m_Entries[request.fence];
            entry.kind = kKindBlock;
            entry.pending = true;
            // The entry owns this block until CompleteGeometryJob uploads and frees it, so each
            // number scheduled here has to be completed.
            void* block = AllocateWithLabel(request.size, 16, kMemTempJobAlloc, 0,
                                            "./Runtime/GfxDevice/GeometryJob.cpp", __LINE__);
            entry.vertexDestination = request.destination;
            // For block jobs this field holds the source block, not an index buffer; completion
            // tells the two uses apart by kind.
            entry.indexDestination = block;
            entry.vertexBytes = request.size;
            *static_cast<void**>(request.jobData) = block;
            batch.ScheduleJobDepends(entry.fence, function, request.jobData, JobFence());
            // The hook runs under the read lock, so it must not schedule a number that makes the
            // array grow: the write lock would wait for this one.
            if (post != nullptr)
                post(entry.fence);
        }
    }
    batch.Kick();
}

void GeometryJobTasks::ScheduleDynamicVBOGeometryJobs(GfxDevice& device, int32_t fence,
                                                      GeometryJobForEachFunc* function, GeometryJobFunc* combine,
                                                      GeometryJobPostFunc* post, DynamicVBOGeometryJobRecord* records,
                                                      int count, const DynamicBufferHandle* vertexChunk,
                                                      const DynamicBufferHandle* indexChunk)
{
    if (count <= 0 || fence < 0)
        return;
    Grow(uint32_t(fence));

    // Each record starts at a multiple of its own stride, so its offset is a whole number of
    // elements. Three vertices of 12 bytes and then two of 16 take bytes 0 to 36 and 48 to 80, a
    // total of 80.
    uint32_t vertexTotal = 0, indexTotal = 0;
    for (int i = 0; i < count; ++i)
    {
        vertexTotal = AlignUp(vertexTotal, records[i].vertexStride) + records[i].vertexCount * records[i].vertexStride;
        indexTotal = AlignUp(indexTotal, records[i].indexStride) + records[i].indexCount * records[i].indexStride;
    }
    // A mapped standalone buffer is written directly; a shared one at the calling thread's chunk offset.
    auto base = [&device](const DynamicBufferHandle* chunk, uint32_t total) -> uint8_t*
    {
        if (chunk == nullptr)
            return nullptr;
        if (chunk->mapped != nullptr)
            return static_cast<uint8_t*>(chunk->mapped);
        if (chunk->buffer != nullptr)
            return static_cast<uint8_t*>(device.BeginBufferWrite(chunk->buffer, GetDynamicBufferOffset(*chunk), total));
        return nullptr;
    };
    uint8_t* vertexBase = base(vertexChunk, vertexTotal);
    uint8_t* indexBase = base(indexChunk, indexTotal);
    // This pass must repeat the alignment and sums of the first one exactly, or the last records
    // would run past the mapped total.
    uint32_t vertexOffset = 0, indexOffset = 0;
    for (int i = 0; i < count; ++i)
    {
        DynamicVBOGeometryJobRecord& record = records[i];
        vertexOffset = AlignUp(vertexOffset, record.vertexStride);
        indexOffset = AlignUp(indexOffset, record.indexStride);
        record.vertexData = record.vertexCount != 0 && vertexBase != nullptr ? vertexBase + vertexOffset : nullptr;
        record.indexData = record.indexCount != 0 && indexBase != nullptr ? indexBase + indexOffset : nullptr;
        vertexOffset += record.vertexCount * record.vertexStride;
        indexOffset += record.indexCount * record.indexStride;
    }

    JobKickBatch batch;
    {
        ReadWriteSpinLock::AutoReadLock read(m_EntriesLock);
        Entry& entry = m_Entries[fence];
        entry.kind = kKindInPlace;
        entry.pending = true;
        // Only buffers this call mapped are ended at completion.
        if (vertexChunk != nullptr && vertexChunk->mapped == nullptr && vertexBase != nullptr)
        {
            // The whole group shares one entry, so its write is ended once, with the total over
            // all records.
            entry.vertexDestination = vertexChunk->buffer;
            entry.vertexBytes = vertexTotal;
        }
        if (indexChunk != nullptr && indexChunk->mapped == nullptr && indexBase != nullptr)
        {
            entry.indexDestination = indexChunk->buffer;
            entry.indexBytes = indexTotal;
        }
        if (JobQueueExists())
            batch.ScheduleJobForEachDepends(entry.fence, function, records, unsigned(count), combine, JobFence());
        else
        {
            // Without a job system the jobs run here; completion still ends the buffer writes.
            for (int i = 0; i < count; ++i)
                function(records, unsigned(i));
            if (combine != nullptr)
                combine(records);
        }
        if (post != nullptr)
            post(entry.fence);
    }
    batch.Kick();
}

void GeometryJobTasks::CompleteGeometryJob(GfxDevice& device, int32_t fence)
{
    // Held through the entire completion, so a second caller for the same number waits and then
    // finds the entry no longer pending, rather than ending the write twice.
    Mutex::AutoLock completion(m_CompletionLock);
    Entry entry;
    {
        ReadWriteSpinLock::AutoReadLock read(m_EntriesLock);
        // Synchronisation completes every number handed out, scheduled or not.
        if (fence < 0 || size_t(fence) >= m_Entries.size() || !m_Entries[fence].pending)
            return;
        // Taken as a copy, because the wait and the device calls below run without the entries
        // lock and the array may grow meanwhile.
        entry = m_Entries[fence];
    }
    // The job must have finished writing before its mapping is ended or its block is uploaded and
    // freed. A group that ran inline has nothing to wait for.
    if (!entry.fence.IsEmpty())
        CompleteFence(entry.fence);
    if (entry.kind == kKindBlock)
    {
        if (entry.vertexDestination != nullptr)
            device.SetComputeBufferData(entry.vertexDestination, entry.indexDestination, entry.vertexBytes, 0);
        // Freed even when there was no destination to upload to.
        FreeWithLabel(entry.indexDestination, kMemTempJobAlloc);
    }
    else
    {
        if (entry.vertexDestination != nullptr)
            device.EndBufferWrite(entry.vertexDestination, entry.vertexBytes);
        if (entry.indexDestination != nullptr)
            device.EndBufferWrite(static_cast<GfxBuffer*>(entry.indexDestination), entry.indexBytes);
    }
    ReadWriteSpinLock::AutoReadLock read(m_EntriesLock);
    // Indexed anew, since the array may have moved. The reset clears pending and both
    // destinations, so the number can be scheduled again in a later frame.
    m_Entries[fence] = Entry();
}

void GeometryJobTasks::SyncAll(GfxDevice& device, int32_t count)
{
    for (int32_t fence = 0; fence < count; ++fence)
        CompleteGeometryJob(device, fence);
}

// The device's geometry-job operations are thin calls into the process-wide record.

void GfxDevice::ScheduleGeometryJobs(GeometryJobFunc* function, const GeometryJobInstruction* jobs, int32_t count)
{
    GetGeometryJobTasks().ScheduleGeometryJobs(*this, function, jobs, count);
}

void GfxDevice::ScheduleGeometryJobsToBlocks(GeometryJobFunc* function, GeometryJobPostFunc* post,
                                             const GeometryJobBlockInstruction* requests, int32_t count)
{
    GetGeometryJobTasks().ScheduleGeometryJobsToBlocks(function, post, requests, count);
}

void GfxDevice::ScheduleDynamicVBOGeometryJobs(uint32_t fenceNumber, GeometryJobForEachFunc* function,
                                               GeometryJobFunc* completion, GeometryJobPostFunc* post,
                                               DynamicVBOGeometryJobRecord* jobs, int32_t count,
                                               DynamicBufferHandle* vertexChunk, DynamicBufferHandle* indexChunk)
{
    GetGeometryJobTasks().ScheduleDynamicVBOGeometryJobs(*this, int32_t(fenceNumber), function, completion, post, jobs,
                                                         count, vertexChunk, indexChunk);
}

void GfxDevice::CompleteGeometryJob(uint32_t& fenceNumber)
{
    // uint32_t(-1) marks a number that is absent or already completed. It is written back below,
    // so a caller's stale variable cannot complete the same number after a later frame has reused
    // it.
    if (fenceNumber == uint32_t(-1))
        return;
    GetGeometryJobTasks().CompleteGeometryJob(*this, int32_t(fenceNumber));
    fenceNumber = uint32_t(-1);
}

void GfxDevice::SyncAllGeometryJobs(uint32_t fenceCount)
{
    GetGeometryJobTasks().SyncAll(*this, int32_t(fenceCount));
}
